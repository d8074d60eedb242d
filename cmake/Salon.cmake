# Helpers shared by every folder: one library per folder, one test program per module, benchmarks.

# salon_library(NAME SOURCES a.cpp ... [DEPS target ...] [PRIVATE_DEPS target ...])
# An INTERFACE library when no source is given.
function(salon_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    if(ARG_SOURCES)
        add_library(${name} STATIC ${ARG_SOURCES})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS} salon_warnings PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# salon_test(NAME SOURCES a_test.cpp ... DEPS target ...): a GoogleTest program registered with ctest.
function(salon_test name)
    if(NOT SALON_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main salon_warnings)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}"
        ENVIRONMENT "SALON_TEST_CONTENT=${PROJECT_SOURCE_DIR}/content;SALON_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# salon_bench(NAME SOURCES a_bench.cpp ... DEPS target ...): a Google Benchmark program (not run by ctest).
function(salon_bench name)
    if(NOT SALON_BENCH)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main salon_warnings)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, so folders join the build by existing.
function(salon_add_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
