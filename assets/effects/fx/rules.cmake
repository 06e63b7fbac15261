# The FX. A folder fx/<key>/ holds the effect as it is packed: preview_android.fs and
# preview.lua for the camera preview, render.fs and render.lua for the full-size picture; its
# shaders include the snippets of shared/. Its icon (256 x 256, for icons/icons/ of fx.zip) is
# rendered here by fxlook through the real render pipes: the films' painted scene through the
# FX with the neutral film and no border. A folder may describe its icon in fx.txt:
#   icon <file>.png   the icon's file name as the FX's catalogue row gives it (`filename`,
#                     assets/catalogue/; change both together); <key>.png when not given
#   seed <n>          the host's random generator seed, for FX with random parts (1)
set(fx_icon_size 256)

file(GLOB fx_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
file(GLOB fx_icon_inputs CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/../shared/*
  ${CMAKE_CURRENT_LIST_DIR}/../film/neutral/film.txt
  ${CMAKE_CURRENT_LIST_DIR}/../border/none/*
  ${CMAKE_SOURCE_DIR}/assets/static/scripts/*
  ${CMAKE_SOURCE_DIR}/assets/catalogue/schema.sql)
foreach(folder ${fx_folders})
  if(NOT IS_DIRECTORY ${folder})
    continue()
  endif()
  get_filename_component(key ${folder} NAME)
  set(icon ${key}.png)
  set(seed 1)
  set(description ${folder}/fx.txt)
  if(EXISTS ${description})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
    file(STRINGS ${description} lines)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*$" "" line "${line}")
      string(STRIP "${line}" line)
      if(line STREQUAL "")
        continue()
      elseif(line MATCHES "^icon[ \t]+([A-Za-z0-9_.-]+\\.png)$")
        set(icon ${CMAKE_MATCH_1})
      elseif(line MATCHES "^seed[ \t]+([0-9]+)$")
        set(seed ${CMAKE_MATCH_1})
      else()
        message(FATAL_ERROR "${description}: cannot read \"${line}\"")
      endif()
    endforeach()
  endif()

  file(GLOB fx_sources CONFIGURE_DEPENDS ${folder}/*)
  set(picture ${effects_work}/fx/${key}/icon/${icon})
  add_custom_command(
    OUTPUT ${picture}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${effects_work}/fx/${key}/icon
    # llvmpipe starts a thread per core; builds run many commands at once.
    COMMAND ${CMAKE_COMMAND} -E env LP_NUM_THREADS=2
            $<TARGET_FILE:fxlook> --source ${CMAKE_SOURCE_DIR} --icon ${fx_icon_size} --seed ${seed}
            ${key} ${picture}
    DEPENDS fxlook ${fx_sources} ${fx_icon_inputs}
    COMMENT "Icon of FX ${key}"
    VERBATIM)
  effects_add_pictures(icons/icons ${picture})
endforeach()
