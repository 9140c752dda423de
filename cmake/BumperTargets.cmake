# Warnings are errors on our own code only; third-party headers come in as SYSTEM.
set(BUMPER_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O3 reports impossible overlaps and out-of-bounds copies inside std::string's own
# code (-Wrestrict, -Warray-bounds, -Wstringop-overflow; GCC bugs 105329, 105651, 107852), the
# more so with the inlining that batched units allow, so a Release build would fail on correct
# code; they stay warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND BUMPER_WARNINGS -Wno-error=restrict -Wno-error=array-bounds
    -Wno-error=stringop-overflow)
endif()
# Two warnings of clang (the test tree) that g++ has not: a needless capture of a constant and a
# private field not used yet. Code that g++ takes is not refused for them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND BUMPER_WARNINGS -Wno-unused-lambda-capture -Wno-unused-private-field)
endif()

# Most of a unit's time in the sanitizer tree goes to parsing the standard library again; a
# precompiled header per target holds it (and gtest for the tests). Units still include what they
# use: a tree configured with -DBUMPER_PCH=OFF shows a missing include.
option(BUMPER_PCH "Precompile the standard headers of each library and test binary" ON)
set(BUMPER_PCH_HEADERS <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory>
  <optional> <set> <string> <string_view> <unordered_map> <utility> <variant> <vector>)

function(bumper_precompile target)
  if(BUMPER_PCH)
    target_precompile_headers(${target} PRIVATE ${BUMPER_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# Libraries, programs and unit tests compile in batches of units (one compiler run parses the shared
# headers and emits the shared templates once for the batch), which takes a third of the time.
option(BUMPER_UNITY "Compile the units of each target in batches" ON)
# Units that define a file-local name another unit of their library defines too: each is compiled
# alone so that the two never meet in a batch.
set(BUMPER_UNITY_ALONE
  protocol/backend/ErrorCode.cpp
  platform/physics/Rigidbody2D.cpp
  game/cloud/PlayFabPlayerUserCloudStorage.cpp
  game/cloud/PlayfabSocialStorage.cpp
  game/menu/SkillTreePanel.cpp
  game/ui/popups/ShopPopupTemplates.cpp
  services/backend/SchemaMigrations.cpp
  services/backend/SqliteStore.cpp
  services/rooms/Matchmaker.cpp
  apps/bumper-load/RoomsLoad.cpp
  tests/platform/core/CallbackListTest.cpp)

function(bumper_unity target)
  if(NOT BUMPER_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every unit but the first is an included file, where GCC takes a test fixture
    # in an anonymous namespace for one in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(relative IN_LIST BUMPER_UNITY_ALONE)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# bumper_layer_library(NAME folder PUBLIC deps...): one library from every .cpp under the folder.
function(bumper_layer_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${BUMPER_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARGN})
    bumper_precompile(${name})
    bumper_unity(${name} ${sources})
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
  bumper_unity(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# bumper_test_suite(NAME folder LABEL label PATTERN glob LIBS libs... [FIXTURES names...]
# [NO_UNITY]): one
# gtest binary per layer and kind; every test case runs as its own ctest entry, after the setup of
# the ctest fixtures named.
function(bumper_test_suite name folder)
  cmake_parse_arguments(ARG "NO_UNITY" "LABEL;PATTERN;TIMEOUT;PROCESSORS" "LIBS;EXCLUDE;FIXTURES" ${ARGN})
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
  bumper_precompile(${name} <gtest/gtest.h> <filesystem> <fstream> <thread>)
  if(NOT ARG_NO_UNITY)
    bumper_unity(${name} ${sources})
  endif()
  target_compile_definitions(${name} PRIVATE
    BUMPER_SOURCE_DIR="${PROJECT_SOURCE_DIR}" BUMPER_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(fixtures)
  if(ARG_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
  if(NOT ARG_PROCESSORS)
    set(ARG_PROCESSORS 1)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} PROCESSORS ${ARG_PROCESSORS} ${fixtures})
endfunction()
