# Shared build helpers: one library per source folder, one test program per test folder.

include(${CMAKE_CURRENT_LIST_DIR}/LinkRules.cmake)

# The source folders, lowest layer first. A folder is added once it has a CMakeLists.txt.
set(LOCKAPP_SOURCE_DIRS
  Platform/Foundation
  Platform/UIKit
  Platform/Bluetooth
  Platform/Services
  Utils
  Protocol
  Classes/Core
  Classes/Ble
  Classes/Views
  Classes/Domain
  Classes/ViewControllers/Account
  Classes/ViewControllers/Home
  Classes/ViewControllers/Bind
  Classes/ViewControllers/Passwords
  Classes/ViewControllers/Keys
  Classes/ViewControllers/LockSettings
  Classes/ViewControllers/Gateway
  Classes/ViewControllers/Update
  Classes/ViewControllers/Test
  Peers/LockSim
  Peers/LockService
)

macro(lockapp_add_source_dirs)
  foreach(dir IN LISTS LOCKAPP_SOURCE_DIRS)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
  lockapp_check_feature_links()
endmacro()

# Headers that nearly every unit parses: a library or test program of several units parses them once,
# as a precompiled header. Whatever links the screen layer also takes the screen layer's header.
set(LOCKAPP_COMMON_PCH <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <vector>
    <nlohmann/json.hpp>)
set(LOCKAPP_SCREEN_PCH ${CMAKE_SOURCE_DIR}/Platform/UIKit/UIKit.h)

# lockapp_precompile(TARGET DEPS lib...): the common headers, and the screen layer's when one of DEPS
# is or reaches platform_uikit, as TARGET's precompiled header; marks TARGET as reaching the screen
# layer in that case, for the targets above it.
function(lockapp_precompile target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(headers ${LOCKAPP_COMMON_PCH})
  foreach(dep IN LISTS ARG_DEPS)
    set(screens OFF)
    if(dep STREQUAL "platform_uikit")
      set(screens ON)
    elseif(TARGET ${dep})
      get_target_property(screens ${dep} LOCKAPP_SCREEN_LAYER)
    endif()
    if(screens)
      list(APPEND headers ${LOCKAPP_SCREEN_PCH})
      set_target_properties(${target} PROPERTIES LOCKAPP_SCREEN_LAYER ON)
      break()
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# lockapp_batch(TARGET SOURCES...): TARGET compiles its units in batches (LOCKAPP_UNITY); a target
# that makes a single compile has no precompiled header, which could only cost more than it saves.
function(lockapp_batch target)
  list(LENGTH ARGN count)
  set(compiles ${count})
  if(LOCKAPP_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LOCKAPP_UNITY_BATCH})
    if(LOCKAPP_UNITY_BATCH EQUAL 0)
      set(compiles 1)
    else()
      math(EXPR compiles "(${count} + ${LOCKAPP_UNITY_BATCH} - 1) / ${LOCKAPP_UNITY_BATCH}")
    endif()
  endif()
  if(compiles LESS 2)
    set_target_properties(${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# lockapp_library(NAME [DEPS lib...] [EXCLUDE regex...]): a static library of every .cpp below the
# current folder.
function(lockapp_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A folder whose code has not come yet: an interface target keeps its dependants linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    lockapp_precompile(${name} DEPS ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  lockapp_batch(${name} ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lockapp_precompile(${name} DEPS ${ARG_DEPS})
endfunction()

# What nearly every test unit includes besides the common headers.
set(LOCKAPP_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <chrono> <filesystem>
    ${CMAKE_SOURCE_DIR}/tests/support/LockAppTest.h ${CMAKE_SOURCE_DIR}/Platform/Foundation/RunLoop.h)

# lockapp_test(NAME [DEPS lib...] [TIMEOUT seconds] [SHARDS n] [ENVIRONMENT VAR=value...]): a
# GoogleTest program of every .cpp in the current folder, run by ctest as one test, or with SHARDS as
# n tests NAME/1..NAME/n that each run their share of its cases, side by side under ctest -j. Tests get
# a fresh home and the virtual clock from tests/support.
function(lockapp_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "DEPS;ENVIRONMENT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  lockapp_batch(${name} ${sources})
  # The tests' warnings are errors in the clang build (LOCKAPP_SANITIZE=1); g++ only reports them,
  # and never flags a file's unnamed-namespace fixtures that a unity build joins with another file.
  # A dangling else stays an error: GoogleTest's macros under an unbraced `if` make one, which clang
  # does not see (scripts/check-test-braces.py finds them where no g++ build compiles the tests).
  # Unoptimised: they run briefly, and optimising them would cost a cold run more than they gain.
  target_compile_options(${name} PRIVATE
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-error -Werror=dangling-else -Wno-subobject-linkage -O0>)
  target_link_libraries(${name} PRIVATE testsupport ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  lockapp_precompile(${name} DEPS ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${LOCKAPP_TEST_PCH})
  # Only a guard against a hung program (each wait on another thread has its own hang guard): a
  # sanitizer slows a program several times, and a machine with every core busy several times more
  # (test_home took 262 s beside a build and four busy loops).
  if(NOT ARG_TIMEOUT AND (LOCKAPP_SANITIZE OR LOCKAPP_TSAN))
    set(ARG_TIMEOUT 900)
  elseif(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(environment LOCKAPP_SOURCE_DIR=${CMAKE_SOURCE_DIR} LOCKAPP_BINARY_DIR=${CMAKE_BINARY_DIR} ${ARG_ENVIRONMENT})
  if(NOT ARG_SHARDS)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
    return()
  endif()
  # A test is sharded for being long: its shards start first (COST orders ctest -j where it has no
  # times of its own yet, as in a fresh clone), and the short tests fill the cores at the end.
  foreach(shard RANGE 1 ${ARG_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}/${shard} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}/${shard} PROPERTIES TIMEOUT ${ARG_TIMEOUT} COST ${ARG_TIMEOUT}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# lockapp_benchmark(NAME SOURCES... DEPS lib...): a Google Benchmark program.
function(lockapp_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(programs ${name})
  # A smoke run: every benchmark once, briefly, so a broken one fails the build's tests. A benchmark
  # that skips with an error still exits 0, so its report line fails the test.
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.001)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS bench FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
endfunction()

# lockapp_fuzzer(NAME SOURCE DEPS lib... [FORBID lib...]): a fuzz target, run as a ctest test (label
# fuzz) over its seeds (fuzz/seeds/NAME) and every input that ever crashed it (fuzz/crashes/NAME).
# With LOCKAPP_FUZZERS (clang) it is a libFuzzer program that then fuzzes for a bounded time, new
# inputs going to a corpus folder in the build tree; otherwise a plain program that replays the
# inputs once (fuzz/Replay.cpp), so that every build compiles the targets and replays what broke them.
# FORBID: libraries its DEPS must never reach (checked in every build).
function(lockapp_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS;FORBID" ${ARGN})
  if(ARG_FORBID)
    lockapp_forbid_links("fuzzer ${name}" LIBS ${ARG_DEPS} FORBID ${ARG_FORBID})
  endif()
  set(inputs "")
  foreach(folder seeds crashes)
    if(EXISTS ${CMAKE_SOURCE_DIR}/fuzz/${folder}/${name})
      list(APPEND inputs ${CMAKE_SOURCE_DIR}/fuzz/${folder}/${name})
    endif()
  endforeach()
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  add_dependencies(fuzzers ${name})
  if(LOCKAPP_FUZZERS)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${name}
      COMMAND ${name} -max_total_time=${LOCKAPP_FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=0
              ${corpus} ${inputs})
  else()
    target_link_libraries(${name} PRIVATE fuzz_replay)
    add_test(NAME ${name} COMMAND ${name} ${inputs})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()
