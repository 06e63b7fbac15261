# orv_module(NAME [DEPS target...])
#   A static library of every .cpp in the calling folder. Headers are included from src/
#   ("engine/base/Ref.h"), so the library exports src/ as its include directory.
function(orv_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orv_test(NAME [LIBS target...])
#   A GoogleTest program of every .cpp in the calling folder. Each test case runs as its own
#   process, so the application's singletons start fresh in every case.
function(orv_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Test processes run through `env` with a fixed environment (a list cannot go through
  # gtest_discover_tests' PROPERTIES): llvmpipe starts a render thread per core in every
  # process, and many GL tests at once would oversubscribe the machine, so each gets two;
  # audio and video use SDL's dummy drivers.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;LP_NUM_THREADS=2;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;ORV_BUILD_DIR=${CMAKE_BINARY_DIR};ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt, so that a new module needs
# no edit of its parent.
function(orv_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
