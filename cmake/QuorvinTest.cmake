# add_quorvin_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>])
# One executable per unit, one CTest entry per executable. Widget tests need no
# display: on Linux every test runs on Qt's offscreen platform. In the Windows
# build the tests run under Wine, inside one Wine session that the fixture
# "wine" opens and closes around them, and the window tests use Qt's real
# Windows platform on the session's virtual screen, one at a time.

set(QUORVIN_WINE_TESTS OFF)
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(QUORVIN_WINE_TESTS ON)
endif()

if(QUORVIN_WINE_TESTS)
    # Debian ships GoogleTest for other targets only as source.
    set(QUORVIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(${QUORVIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

    add_library(quorvin_wine_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/winemain.cpp)
    target_link_libraries(quorvin_wine_main PUBLIC GTest::gtest)
    set(quorvin_test_main quorvin_wine_main)

    add_test(NAME wine_session_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start)
    add_test(NAME wine_session_end COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --end)
    set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
    set_tests_properties(wine_session_end PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
else()
    find_package(GTest REQUIRED)
    set(quorvin_test_main GTest::gtest_main)
endif()

# Fakes and the in-memory registry, for any test that stands in for the outside.
add_quorvin_library(quorvin_test_support STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/fakes.h
    ${PROJECT_SOURCE_DIR}/tests/support/fakeservices.h
    ${PROJECT_SOURCE_DIR}/tests/support/keyvaluecases.h
    ${PROJECT_SOURCE_DIR}/tests/support/memoryregistry.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/memoryregistry.h
)
target_link_libraries(quorvin_test_support PUBLIC quorvin_platform)

function(add_quorvin_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LIBS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest ${quorvin_test_main} quorvin_warnings)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT})
    if(NOT QUORVIN_WINE_TESTS)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        return()
    endif()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    if(quorvin_widget_test_env IN_LIST arg_LIBS)
        # Two window tests at once would take the keyboard focus from each other.
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=windows" RESOURCE_LOCK wine_screen)
    endif()
endfunction()
