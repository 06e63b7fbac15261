# Fuzz targets. Each target is tests/fuzz/NAME_fuzzer.cpp defining LLVMFuzzerTestOneInput, with
# its seed corpus in tests/fuzz/corpus/NAME/.
#
# -DORV_FUZZ=ON (clang only) builds every library with AddressSanitizer, UndefinedBehavior-
# Sanitizer and libFuzzer's coverage, and each target as fuzz_NAME, a libFuzzer program
# (scripts/fuzz.sh runs one). In every other build each target is linked with a small replay
# main instead and registered as the test fuzz.NAME, which runs the target on every input of
# its corpus: a crash once found and added to the corpus stays fixed.
option(ORV_FUZZ "Build the fuzz targets as libFuzzer programs (clang), with ASan and UBSan" OFF)

if(ORV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORV_FUZZ needs clang (configure with CC=clang CXX=clang++; scripts/fuzz.sh does)")
  endif()
  # A fuzzing build is a sanitizer build (ORV_SANITIZE, set up after this file) in which
  # everything, libraries included, also carries the coverage that guides libFuzzer; the
  # fuzzer's own main is linked into the targets alone.
  set(ORV_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/ignorelist.txt)
endif()

# orv_fuzz_target(NAME LIBS target...)
function(orv_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(source ${CMAKE_SOURCE_DIR}/tests/fuzz/${name}_fuzzer.cpp)
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(ORV_FUZZ)
    add_executable(fuzz_${name} ${source})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${source} ${CMAKE_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
    add_test(NAME fuzz.${name} COMMAND fuzz_${name} ${corpus})
    # The same fixed environment as the other test programs (see orv_test).
    set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT
      "LP_NUM_THREADS=2;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;${ORV_TEST_ENVIRONMENT}")
  endif()
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
endfunction()
