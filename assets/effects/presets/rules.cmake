# Pictures of shipped presets that are made rather than kept.
#
# The fallback preset "plain" (assets/catalogue/10-fallback.sql: neutral film, clean FX, no
# border) shows the painted scene as it is: its icon, its banner and a sample photo for the
# preset editor.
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

# Two more sample photos for the preset editor beside the plain one, of the scene's sides in
# other light: the meadow with a tree in warm light and the figure off-centre on a cool
# morning. Portrait 900 x 1200 like the plain sample, so the three sit alike on their pages.
add_custom_command(
  OUTPUT ${preset_out}/samples/meadow_sample.jpg ${preset_out}/samples/morning_sample.jpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${preset_out}/samples
  COMMAND lutgen --picture 900x1200 warm ${preset_out}/samples/meadow_sample.jpg --left 1800
  COMMAND lutgen --picture 900x1200 cool ${preset_out}/samples/morning_sample.jpg --left 300
  DEPENDS lutgen
  COMMENT "Sample photos of the preset editor"
  VERBATIM)
effects_add_pictures(presets/samples ${preset_out}/samples/meadow_sample.jpg ${preset_out}/samples/morning_sample.jpg)

# The looks (assets/catalogue/40-presets.sql, one row a line) are developed through the real
# pipeline, `presetgen develop` being the application's develop command:
#   icon    the preset editor's icon: the painted scene (the sample photo, 900 x 1200) developed
#           at "lo" through the preset's film, FX and border, the print fitted into 350 x 350
#   banner  the wide painted scene (960 x 320) developed through the preset's film and FX with
#           the build's banner border (tools/presetgen/banner), which frames nothing
# Their sample is the plain preset's: samples are the photos the editor develops through
# whatever the user picks, so a developed one would be developed twice.
# The random parts of FX are seeded (presetgen develop --seed 1): the same bytes every build.
#
# The develop command works on an asset root with a catalogue and fx.zip, and fx.zip is what
# these pictures go into, so they are developed on an asset root of their own: the static
# configuration and scripts, the catalogue from the same sources plus the banner border, and an
# fx.zip of the effect archives alone.
set(preset_dev ${CMAKE_CURRENT_BINARY_DIR}/presets-develop)
set(preset_dev_assets ${preset_dev}/assets)
set(preset_rows_file ${CMAKE_SOURCE_DIR}/assets/catalogue/40-presets.sql)
set(preset_banner_src ${CMAKE_SOURCE_DIR}/tools/presetgen/banner)

# The effect archives as the packing rules of assets/effects/CMakeLists.txt name them: a
# source folder or generated content makes an effect (effects_keys). This file is included
# before those rules are written, so it asks for the list itself.
set(preset_zph_dir ${CMAKE_CURRENT_BINARY_DIR}/zph)
set(preset_stage_commands)
set(preset_stage_inputs)
foreach(kind ${effects_kinds})
  effects_keys(${kind} keys)
  set(archives)
  foreach(key ${keys})
    list(APPEND archives ${preset_zph_dir}/${kind}/${key}.zph)
  endforeach()
  list(APPEND preset_stage_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${preset_dev}/stage/${kind})
  if(archives)
    list(APPEND preset_stage_commands COMMAND ${CMAKE_COMMAND} -E copy ${archives} ${preset_dev}/stage/${kind}/)
    list(APPEND preset_stage_inputs ${archives})
  endif()
endforeach()

file(GLOB preset_catalogue_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/catalogue/*.sql)
file(GLOB preset_static_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/static/scripts/*)
add_custom_command(
  OUTPUT ${preset_dev_assets}/fx.zip ${preset_dev_assets}/orvelline.db
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${preset_dev}/stage ${preset_dev}/catalogue ${preset_dev}/banner ${preset_dev_assets}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${preset_dev}/banner ${preset_dev}/catalogue ${preset_dev_assets}/scripts
  # The banner border: its script and a transparent frame the size of a banner.
  COMMAND ${CMAKE_COMMAND} -E copy ${preset_banner_src}/border.lua ${preset_dev}/banner/
  COMMAND presetgen clear 960x320 ${preset_dev}/banner/frame.png
  ${preset_stage_commands}
  COMMAND fxpack effect ${preset_dev}/banner banner ${preset_dev}/stage/border/banner.zph
  COMMAND fxpack fxzip ${preset_dev}/stage ${preset_dev_assets}/fx.zip
  COMMAND ${CMAKE_COMMAND} -E copy ${preset_catalogue_sources} ${preset_banner_src}/banner.sql ${preset_dev}/catalogue/
  COMMAND dbbuild ${preset_dev_assets}/orvelline.db ${preset_dev}/catalogue
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/static/config.json ${preset_dev_assets}/
  COMMAND ${CMAKE_COMMAND} -E copy ${preset_static_scripts} ${preset_dev_assets}/scripts/
  DEPENDS presetgen fxpack dbbuild ${preset_stage_inputs} ${preset_catalogue_sources}
          ${preset_banner_src}/border.lua ${preset_banner_src}/banner.sql
          ${CMAKE_SOURCE_DIR}/assets/static/config.json ${preset_static_scripts}
  COMMENT "Asset root for developing the presets' pictures"
  VERBATIM)

add_custom_command(
  OUTPUT ${preset_dev}/scene.png ${preset_dev}/scene_wide.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${preset_dev}
  COMMAND lutgen --picture 900x1200 neutral ${preset_dev}/scene.png
  COMMAND lutgen --picture 960x320 neutral ${preset_dev}/scene_wide.png
  DEPENDS lutgen
  COMMENT "Scenes for the presets' pictures"
  VERBATIM)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${preset_rows_file})
file(STRINGS ${preset_rows_file} preset_lines)
set(preset_text "'(([^']|'')*)'")
set(preset_name "([A-Za-z0-9_.-]+)")
foreach(line IN LISTS preset_lines)
  if(NOT line MATCHES "^\\(")
    continue()
  endif()
  if(NOT line MATCHES "^\\('${preset_name}', *[0-9]+, *[0-9]+, *[0-9]+, *${preset_text}, *1, *'${preset_name}', *'${preset_name}', *'${preset_name}'\\)[,;]$")
    message(FATAL_ERROR "${preset_rows_file}: cannot read the row \"${line}\" (one factory preset a line: id, film, fx, border, name, 1, icon, banner, sample)")
  endif()
  set(id ${CMAKE_MATCH_1})
  set(icon ${CMAKE_MATCH_4})
  set(banner ${CMAKE_MATCH_5})
  set(sample ${CMAKE_MATCH_6})
  if(NOT sample STREQUAL "plain_sample.jpg")
    message(FATAL_ERROR "${preset_rows_file}: ${id}: the factory presets share the sample photo plain_sample.jpg")
  endif()
  set(work ${preset_dev}/work/${id})
  set(develop presetgen develop --seed 1 --preset ${id} --size lo --data-dir ${work}/data --assets ${preset_dev_assets})
  add_custom_command(
    OUTPUT ${preset_out}/icons/${icon} ${preset_out}/banners/${banner}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${preset_out}/icons ${preset_out}/banners
    COMMAND ${develop} ${preset_dev}/scene.png -o ${work}/print.png
    COMMAND presetgen icon ${work}/print.png ${preset_out}/icons/${icon}
    COMMAND ${develop} --border banner ${preset_dev}/scene_wide.png -o ${preset_out}/banners/${banner}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${work}
    DEPENDS presetgen ${preset_dev_assets}/fx.zip ${preset_dev_assets}/orvelline.db
            ${preset_dev}/scene.png ${preset_dev}/scene_wide.png
    COMMENT "Pictures of the preset ${id}"
    VERBATIM)
  effects_add_pictures(presets/icons ${preset_out}/icons/${icon})
  effects_add_pictures(presets/banners ${preset_out}/banners/${banner})
endforeach()
