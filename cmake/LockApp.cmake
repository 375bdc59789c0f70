# Shared build helpers: one library per source folder, one test program per test folder.

include(${CMAKE_CURRENT_LIST_DIR}/LinkRules.cmake)

# The source folders, lowest layer first. A folder is added once it has a CMakeLists.txt.
set(LOCKAPP_SOURCE_DIRS
  Platform/Foundation
  Platform/UIKit
  Platform/Bluetooth
  Platform/Services
  Utils
  Classes/Ble/Codec
  Classes/Core
  Classes/Ble
  Classes/Views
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
endmacro()

# lockapp_library(NAME [DEPS lib...]): a static library of every .cpp below the current folder.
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
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# lockapp_test(NAME [DEPS lib...]): a GoogleTest program of every .cpp in the current folder,
# run by ctest as one test. Tests get a fresh home and the virtual clock from tests/support.
function(lockapp_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE testsupport ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "LOCKAPP_SOURCE_DIR=${CMAKE_SOURCE_DIR};LOCKAPP_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# lockapp_benchmark(NAME SOURCES... DEPS lib...): a Google Benchmark program.
function(lockapp_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  add_dependencies(programs ${name})
endfunction()

# lockapp_fuzzer(NAME SOURCE DEPS lib... [FORBID lib...]): a libFuzzer target. The clang build
# (LOCKAPP_FUZZ_ONLY) makes it; the test build registers a bounded run of it as a ctest test when
# LOCKAPP_FUZZ_DIR is set. Seeds live in fuzz/seeds/NAME; new inputs go to a corpus folder in the
# build tree. FORBID: libraries its DEPS must never reach (checked in every build).
function(lockapp_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS;FORBID" ${ARGN})
  if(ARG_FORBID)
    lockapp_forbid_links("fuzzer ${name}" LIBS ${ARG_DEPS} FORBID ${ARG_FORBID})
  endif()
  if(LOCKAPP_FUZZ_ONLY)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
  elseif(LOCKAPP_FUZZ_DIR)
    set(corpus ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    set(seeds ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name})
    if(NOT EXISTS ${seeds})
      set(seeds "")
    endif()
    add_test(NAME ${name}
      COMMAND ${LOCKAPP_FUZZ_DIR}/fuzz/${name} -max_total_time=${LOCKAPP_FUZZ_SECONDS} -rss_limit_mb=2048
              -print_final_stats=0 ${corpus} ${seeds})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS fuzz)
  endif()
endfunction()
