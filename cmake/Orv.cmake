# orv_include_root(TARGET DIR ROOT)
#   Headers are included by their path below ROOT ("engine/base/Ref.h"), but a library must
#   reach only its own headers and those of the libraries it links. So each library exports a
#   folder of its own in the build tree that holds one link, to DIR, at DIR's place below ROOT;
#   a header of a library that is not linked is then not found.
function(orv_include_root target dir root)
  file(RELATIVE_PATH folder ${root} ${dir})
  set(include_root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${include_root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${dir} ${include_root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${include_root})
  else()
    target_include_directories(${target} PUBLIC ${include_root})
  endif()
endfunction()

# orv_module(NAME [DEPS target...] [PUBLIC_DEPS target...])
#   A static library of every .cpp in the calling folder and its subfolders. DEPS are linked
#   and included privately: a library that uses this one reaches them only by naming them
#   itself. PUBLIC_DEPS are the libraries whose headers this library's own headers include.
#   A folder of headers only is an interface library.
function(orv_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  endif()
  string(FIND ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/ in_tools)
  if(in_tools EQUAL 0)
    orv_include_root(${name} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools)
  else()
    orv_include_root(${name} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  endif()
endfunction()

# orv_test(NAME [LIBS target...])
#   A GoogleTest program of every .cpp in the calling folder. The programs hold process-wide
#   state (the application's singletons), so each case is registered as its own process and
#   the test main refuses to run more than one case in a process.
function(orv_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport testmain GTest::gtest GTest::gmock)
  if(ORV_SANITIZE)
    # The test main's dlclose, which keeps libraries loaded for the leak check (TestMain.cpp).
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
  # Test processes run through `env` with a fixed environment (a list cannot go through
  # gtest_discover_tests' PROPERTIES): llvmpipe starts a render thread per core in every
  # process, and many GL tests at once would oversubscribe the machine, so each gets two;
  # audio and video use SDL's dummy drivers.
  set(environment /usr/bin/env LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
    ORV_BUILD_DIR=${CMAKE_BINARY_DIR} ORV_SOURCE_DIR=${CMAKE_SOURCE_DIR} ${ORV_TEST_ENVIRONMENT})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${environment}")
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
