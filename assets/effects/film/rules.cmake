# The films. A film's folder film/<key>/ holds film.txt, which names the film's look in lutgen
# (`lutgen --list`) and the file names of its pictures as its catalogue row gives them
# (assets/catalogue/: `filename` is the icon, `bundleimg` the banner; change both together):
#   look <name>
#   icon <file>.png      (optional) icons/icons/ of fx.zip: the painted scene through the look
#   banner <file>.png    (optional) icons/banners/, the same, wide
# The archive's only entry is lut.png, the look's lookup picture, made here at build time.
set(film_icon_size 256x256)
set(film_banner_size 960x320)

file(GLOB film_folders LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
foreach(folder ${film_folders})
  if(NOT IS_DIRECTORY ${folder})
    continue()
  endif()
  get_filename_component(key ${folder} NAME)
  set(description ${folder}/film.txt)
  if(NOT EXISTS ${description})
    message(FATAL_ERROR "film ${key}: ${description} is missing")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
  file(STRINGS ${description} lines)
  unset(look)
  unset(icon)
  unset(banner)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^(look|icon|banner)[ \t]+([A-Za-z0-9_.-]+)$")
      set(${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    else()
      message(FATAL_ERROR "${description}: cannot read \"${line}\"")
    endif()
  endforeach()
  if(NOT DEFINED look)
    message(FATAL_ERROR "${description}: no look")
  endif()

  set(out ${effects_work}/film/${key})
  add_custom_command(
    OUTPUT ${out}/lut.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND lutgen ${look} ${out}/lut.png
    DEPENDS lutgen
    COMMENT "Lookup picture of film ${key}"
    VERBATIM)
  effects_add_generated(film ${key} ${out}/lut.png)

  foreach(kind icon banner)
    if(NOT DEFINED ${kind})
      continue()
    endif()
    set(picture ${out}/${kind}/${${kind}})
    add_custom_command(
      OUTPUT ${picture}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/${kind}
      COMMAND lutgen --picture ${film_${kind}_size} ${look} ${picture}
      DEPENDS lutgen
      COMMENT "${kind} of film ${key}"
      VERBATIM)
    if(kind STREQUAL "icon")
      effects_add_pictures(icons/icons ${picture})
    else()
      effects_add_pictures(icons/banners ${picture})
    endif()
  endforeach()
endforeach()
