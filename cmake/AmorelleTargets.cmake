# Shared helpers so every folder declares its targets the same way.

# Precompiled headers: much of a file's compile time is spent reading the same library headers (the
# standard library, SDL, GoogleTest), so each group of targets reads them once. A group's headers are
# compiled by a target of its own that no one links, carrying only the compile flags every target of
# the group shares: GCC and clang refuse a header compiled with a macro the file being compiled lacks,
# and the targets add their own definitions (AMORELLE_SOURCE_DIR and the like).
#   game          the game's libraries and programs, the tools, the benchmarks and fuzz targets
#   game_tests    the test programs of the game (the game's headers and GoogleTest)
#   server        the game server and the records it shares with the game (no SDL)
#   server_tests  the game server's tests
# nlohmann's JSON stays out: loading it costs a file that never reads JSON more than a small file's
# whole compile, and fewer than half the files read it.
set(amorelle_pch_server <algorithm> <array> <atomic> <chrono> <cstdint> <deque> <filesystem> <fstream>
    <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
    <unordered_map> <utility> <variant> <vector>)
set(amorelle_pch_server_tests ${amorelle_pch_server} <gtest/gtest.h> <gmock/gmock.h>)
set(amorelle_pch_game ${amorelle_pch_server} <SDL.h>)
set(amorelle_pch_game_tests ${amorelle_pch_game} <gtest/gtest.h> <gmock/gmock.h>)
set(amorelle_pch_game_deps PkgConfig::SDL2)
set(amorelle_pch_game_tests_deps ${amorelle_pch_game_deps} GTest::gmock)
set(amorelle_pch_server_deps "")
set(amorelle_pch_server_tests_deps GTest::gmock)

function(amorelle_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${AMORELLE_WERROR}>:-Werror>)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
endfunction()

function(amorelle_precompiled_headers target group)
    set(owner amorelle_pch_${group})
    if(NOT TARGET ${owner})
        # Made where the group is first used, so the imported targets it links are in scope there.
        set(source "${PROJECT_BINARY_DIR}/pch/${group}.cpp")
        if(NOT EXISTS "${source}")
            file(WRITE "${source}" "// Compiles the precompiled headers of the ${group} targets.\n")
        endif()
        add_library(${owner} OBJECT "${source}")
        amorelle_flags(${owner})
        target_link_libraries(${owner} PRIVATE ${amorelle_pch_${group}_deps})
        target_precompile_headers(${owner} PRIVATE ${amorelle_pch_${group}})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# amorelle_defaults(TARGET [PCH GROUP] [UNITY]): the warnings, the include root and the precompiled
# headers of GROUP (game unless given). UNITY, for the libraries and the test programs: with
# AMORELLE_UNITY their files are compiled a few at a time as one, so the headers and templates they
# share are compiled once a batch (clang-tidy reads a compile database without it,
# -DAMORELLE_UNITY=OFF: it names the batches). Each file's own lines still show in diagnostics and
# sanitizer reports: a batch includes the files, it does not copy them.
function(amorelle_defaults target)
    cmake_parse_arguments(ARG "UNITY" "PCH" "" ${ARGN})
    amorelle_flags(${target})
    if(ARG_UNITY AND AMORELLE_UNITY)
        # Batches of eight keep an edited file's rebuild short. A class of one file whose member has
        # a type of that file's anonymous namespace is fine; GCC warns of it only because a batch
        # includes the file like a header.
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    if(AMORELLE_PCH)
        if(NOT ARG_PCH)
            set(ARG_PCH game)
        endif()
        amorelle_precompiled_headers(${target} ${ARG_PCH})
    endif()
endfunction()

# amorelle_library(NAME DIR [PCH GROUP] [DEPS ...]): a static library of every .cpp in DIR.
function(amorelle_library name dir)
    cmake_parse_arguments(ARG "" "PCH" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT sources)
        # A layer with headers only so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    if(ARG_PCH)
        amorelle_defaults(${name} PCH ${ARG_PCH} UNITY)
    else()
        amorelle_defaults(${name} UNITY)
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# amorelle_test_suite(NAME DIR [TIMEOUT SECONDS] [DEPS ...]): one GoogleTest executable of every .cpp
# in DIR, each test registered with CTest (300 s each unless TIMEOUT says otherwise).
function(amorelle_test_suite name dir)
    cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    amorelle_defaults(${name} PCH game_tests UNITY)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} amorelle_test_support GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        AMORELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        AMORELLE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
    if(ARG_ENVIRONMENT)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                             ENVIRONMENT "${ARG_ENVIRONMENT}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
endfunction()
