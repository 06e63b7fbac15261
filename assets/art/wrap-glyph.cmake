# cmake -DTEMPLATE=<kind>.svg.in -DGLYPH=<glyph>.svg -DOUTPUT=<out>.svg -P wrap-glyph.cmake
# Puts the drawing of a glyph (everything inside its <svg> element) where the template has
# the comment "<!-- glyph -->". The glyph's own root attributes are dropped: the template sets colour and stroke.
cmake_minimum_required(VERSION 3.25)
file(READ ${GLYPH} glyph)
string(REGEX REPLACE "^.*<svg[^>]*>" "" glyph "${glyph}")
string(REGEX REPLACE "</svg>.*$" "" glyph "${glyph}")
string(STRIP "${glyph}" glyph)
if(glyph STREQUAL "")
  message(FATAL_ERROR "${GLYPH}: no drawing inside <svg>")
endif()
file(READ ${TEMPLATE} template)
string(FIND "${template}" "<!-- glyph -->" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TEMPLATE}: no <!-- glyph --> to replace")
endif()
string(REPLACE "<!-- glyph -->" "${glyph}" svg "${template}")
file(WRITE ${OUTPUT} "${svg}")
