# Shared helpers so every folder declares its targets the same way.

function(amorelle_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${AMORELLE_WERROR}>:-Werror>)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
endfunction()

# amorelle_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR.
function(amorelle_library name dir)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
    if(NOT sources)
        # A layer with headers only so far.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    amorelle_defaults(${name})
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
    amorelle_defaults(${name})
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
