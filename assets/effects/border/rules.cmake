# The instant-film borders. frames.json describes each border's card, window and paper; framegen
# draws from it, for every border it lists, the frame pictures of the four render sizes
# (frame_thumb.webp, frame_lo.webp, frame_mid.webp, frame_hi.webp; wholly transparent for the
# borderless print), which join the border's source folder border/<key>/ in its
# archive, and the border's icon for icons/icons/ of fx.zip, named border_<key>.png (or as
# "icon" says) as the border's catalogue row gives it (assets/catalogue/30-borders.sql and
# 10-fallback.sql: change both together), and for a framed border a banner of the same name
# in icons/banners/ (the row's `bundleimg`). A framed border's border.lua is
# `framegen script frames.json <key>`; the borderless one keeps a script of its own.
set(border_description ${CMAKE_CURRENT_LIST_DIR}/frames.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${border_description})
file(READ ${border_description} border_json)
string(JSON border_count ERROR_VARIABLE border_error LENGTH "${border_json}" borders)
if(border_error)
  message(FATAL_ERROR "${border_description}: ${border_error}")
endif()

if(border_count GREATER 0)
  math(EXPR border_last "${border_count} - 1")
  foreach(index RANGE ${border_last})
    string(JSON key MEMBER "${border_json}" borders ${index})
    # framegen names the files the same way (frameFileName, iconFileName).
    string(JSON borderless ERROR_VARIABLE absent GET "${border_json}" borders ${key} borderless)
    # A framed border's script is written from this description and lives beside it; the
    # borderless print's script is the effect host's own.
    if(NOT borderless AND NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/${key}/border.lua)
      message(FATAL_ERROR "border ${key}: frames.json describes it, but ${key}/border.lua is missing")
    endif()
    string(JSON icon_name ERROR_VARIABLE absent GET "${border_json}" borders ${key} icon)
    if(absent OR NOT icon_name)
      set(icon_name border_${key}.png)
    endif()
    set(out ${effects_work}/border/${key})
    set(frames)
    foreach(size thumb lo mid hi)
      list(APPEND frames ${out}/frame_${size}.webp)
    endforeach()
    add_custom_command(
      OUTPUT ${frames}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND framegen frames ${border_description} ${key} ${out}
      DEPENDS framegen ${border_description}
      COMMENT "Frame pictures of border ${key}"
      VERBATIM)
    effects_add_generated(border ${key} ${frames})

    set(icon ${out}/icon/${icon_name})
    add_custom_command(
      OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/icon
      COMMAND framegen icon ${border_description} ${key} ${icon}
      DEPENDS framegen ${border_description}
      COMMENT "Icon of border ${key}"
      VERBATIM)
    effects_add_pictures(icons/icons ${icon})

    # The banner (the row's `bundleimg`) of a framed border: border_<key>.png in icons/banners/.
    if(NOT borderless)
      set(banner ${out}/banner/border_${key}.png)
      add_custom_command(
        OUTPUT ${banner}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/banner
        COMMAND framegen banner ${border_description} ${key} ${banner}
        DEPENDS framegen ${border_description}
        COMMENT "Banner of border ${key}"
        VERBATIM)
      effects_add_pictures(icons/banners ${banner})
    endif()
  endforeach()
endif()
