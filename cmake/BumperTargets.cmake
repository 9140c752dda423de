# Warnings are errors on our own code only; third-party headers come in as SYSTEM.
set(BUMPER_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O3 reports impossible overlaps inside std::string's own copies (-Wrestrict, GCC
# bugs 105329 and 105651), so a Release build would fail on correct code; it stays a warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND BUMPER_WARNINGS -Wno-error=restrict)
endif()

# bumper_layer_library(NAME folder PUBLIC deps...): one library from every .cpp under the folder.
function(bumper_layer_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${BUMPER_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# bumper_executable(NAME sources... LIBS libs...)
function(bumper_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${BUMPER_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# bumper_test_suite(NAME folder LABEL label PATTERN glob LIBS libs... [FIXTURES names...]): one
# gtest binary per layer and kind; every test case runs as its own ctest entry, after the setup of
# the ctest fixtures named.
function(bumper_test_suite name folder)
  cmake_parse_arguments(ARG "" "LABEL;PATTERN;TIMEOUT" "LIBS;EXCLUDE;FIXTURES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/${ARG_PATTERN}")
  foreach(exclude IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${exclude}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${BUMPER_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BUMPER_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BUMPER_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(fixtures)
  if(ARG_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${fixtures})
endfunction()
