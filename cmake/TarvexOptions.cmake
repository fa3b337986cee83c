# Every target of the project gets its compile options here, so none is
# built differently by accident.
option(TARVEX_WERROR "Treat compiler warnings as errors" OFF)
# The benchmarks are built with the tests and run by hand; a build that only
# checks (the sanitizers') can leave them out.
option(TARVEX_BENCHMARKS "Build the benchmarks" ON)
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
endfunction()

# Includes are written from the project's root ("console/screen.h"), but a
# target must see only the folders it links: each target publishes a root of
# its own in the build tree holding a link to its folder, and linking a
# library hands on its root.
function(tarvex_include_root target folder)
  set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# A library of one folder: its sources (listed, never globbed) and the
# libraries it builds on.
#   tarvex_add_library(NAME SOURCES a.cpp b.cpp [LIBRARIES x y] [PRIVATE_LIBRARIES z])
function(tarvex_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;PRIVATE_LIBRARIES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tarvex_set_options(${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  tarvex_include_root(${name} ${folder})
  target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES} PRIVATE ${ARG_PRIVATE_LIBRARIES})
endfunction()

# A program of one folder, seeing its own folder and what it links.
function(tarvex_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tarvex_set_options(${name})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  tarvex_include_root(${name} ${folder})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
endfunction()

# A unit test binary: its sources, the libraries it tests, GoogleTest.
function(tarvex_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  tarvex_add_executable(${name} SOURCES ${ARG_SOURCES}
    LIBRARIES ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    # One run of the whole binary under the emulator: starting Wine once a
    # case would cost more than the cases.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()
