# The libFuzzer harnesses (tests/fuzz/), built when TARVEX_FUZZ is on:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTARVEX_FUZZ=ON -DTARVEX_TESTS=OFF
# tests/fuzz/run_fuzzers.sh does that and runs them. The libraries take their
# coverage flags from tarvex_set_options; only the harnesses link libFuzzer.
if(NOT TARVEX_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "TARVEX_FUZZ needs clang (CC=clang CXX=clang++; Debian: clang libclang-rt-dev)")
endif()

# One harness: tests/fuzz/<name>_fuzzer.cpp, linked with libFuzzer's main.
function(tarvex_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  tarvex_add_executable(${name}_fuzzer SOURCES ${name}_fuzzer.cpp
    LIBRARIES tarvex_fuzz_support ${ARG_LIBRARIES})
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
endfunction()

if(NOT TARGET tarvex_test_doubles)
  add_subdirectory(tests/support)
endif()
add_subdirectory(tests/fuzz)
