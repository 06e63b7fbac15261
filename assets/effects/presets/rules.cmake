# Pictures of shipped presets that are made rather than kept. The fallback preset "plain"
# (assets/catalogue/10-fallback.sql: neutral film, clean FX, no border) shows the painted scene
# as it is: its icon, its banner and a sample photo for the preset editor.
set(preset_out ${effects_work}/presets)
add_custom_command(
  OUTPUT ${preset_out}/icons/plain_icon.png ${preset_out}/banners/plain_banner.png
         ${preset_out}/samples/plain_sample.jpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${preset_out}/icons ${preset_out}/banners ${preset_out}/samples
  COMMAND lutgen --picture 350x350 neutral ${preset_out}/icons/plain_icon.png
  COMMAND lutgen --picture 960x320 neutral ${preset_out}/banners/plain_banner.png
  COMMAND lutgen --picture 900x1200 neutral ${preset_out}/samples/plain_sample.jpg
  DEPENDS lutgen
  COMMENT "Pictures of the preset plain"
  VERBATIM)
effects_add_pictures(presets/icons ${preset_out}/icons/plain_icon.png)
effects_add_pictures(presets/banners ${preset_out}/banners/plain_banner.png)
effects_add_pictures(presets/samples ${preset_out}/samples/plain_sample.jpg)
