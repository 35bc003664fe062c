# Shared build helpers: one library target per source folder, tests, benchmarks.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)

set(BULWARK_ASSETS_DIR "${PROJECT_SOURCE_DIR}/assets")

function(bulwark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# bulwark_library(NAME SOURCES a.cpp ... DEPS x y PRIVATE_DEPS z)
function(bulwark_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  bulwark_warnings(${name})
endfunction()

# bulwark_test(NAME SOURCES a.cpp ... LIBS x y)
function(bulwark_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE BULWARK_TEST_ASSETS="${BULWARK_ASSETS_DIR}"
                                             BULWARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  bulwark_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# bulwark_bench(NAME SOURCES a.cpp ... LIBS x y)
function(bulwark_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # Benchmarks share the tests' framework-free support headers and assets.
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE BULWARK_TEST_ASSETS="${BULWARK_ASSETS_DIR}")
  bulwark_warnings(${name})
  # Every case runs in the test suite, so a benchmark that no longer starts fails CI.
  if(BULWARK_TESTS)
    # Twice each, in a shuffled order: a case that leans on what another left behind fails here.
    add_test(NAME ${name}_runs COMMAND ${name} --benchmark_min_time=0.000001 --benchmark_repetitions=2
                                       --benchmark_enable_random_interleaving=true)
    set_tests_properties(${name}_runs PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=offscreen" LABELS bench)
  endif()
endfunction()

# Adds each listed subfolder that exists, in the given (dependency) order.
# BULWARK_ONLY (a ;-list such as "engine/core;reactive") limits a build tree to some folders, so one
# area can build while another is mid-edit.
set(BULWARK_ONLY "" CACHE STRING "Build only these source/test/bench folders (empty: all)")
macro(bulwark_subdirs)
  foreach(d ${ARGN})
    set(_bulwark_skip FALSE)
    if(BULWARK_ONLY AND NOT d IN_LIST BULWARK_ONLY)
      set(_bulwark_skip TRUE)
    endif()
    if(NOT _bulwark_skip AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/CMakeLists.txt")
      add_subdirectory(${d})
    endif()
  endforeach()
endmacro()
