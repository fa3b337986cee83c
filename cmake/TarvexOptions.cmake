# Every target of the project gets its compile options here, so none is
# built differently by accident.
option(TARVEX_WERROR "Treat compiler warnings as errors" OFF)
option(TARVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

option(TARVEX_FUZZ "Build the libFuzzer harnesses (clang only; see cmake/TarvexFuzz.cmake)" OFF)

set(TARVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
# With the fuzzers every library carries libFuzzer's coverage hooks, so the
# search sees into the code under test, not only into the harness.
set(TARVEX_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

function(tarvex_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TARVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TARVEX_SANITIZE)
    target_compile_options(${target} PRIVATE ${TARVEX_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${TARVEX_SANITIZER_FLAGS})
  endif()
  if(TARVEX_FUZZ)
    target_compile_options(${target} PRIVATE ${TARVEX_FUZZ_FLAGS})
    target_link_options(${target} PRIVATE ${TARVEX_FUZZ_FLAGS})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A unit test binary: its sources, the libraries it tests, GoogleTest.
function(tarvex_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  tarvex_set_options(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
