# One place for the language level and warnings; every target links ringlova_options.
add_library(ringlova_options INTERFACE)
target_compile_features(ringlova_options INTERFACE cxx_std_20)
target_compile_options(ringlova_options INTERFACE
  -Wall -Wextra -pedantic -Wold-style-cast -Wnon-virtual-dtor)
# Warnings as errors, for the builds that check the code (the clang build).
option(RINGLOVA_WERROR "Treat warnings as errors" OFF)
if(RINGLOVA_WERROR)
  target_compile_options(ringlova_options INTERFACE -Werror)
endif()

# Test executables: GoogleTest, discovered at test time so that the environment of
# ctest (offscreen Qt, the test sound server) applies to discovery as well. Their
# tests carry the label "unit" (below the windows) or "widgets" (`ctest -L unit`).
function(ringlova_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ringlova_options ${ARG_LIBS} ringlova_test_support GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS unit ${ARG_PROPERTIES})
endfunction()

# Widget tests: like ringlova_add_gtest, with a main() that creates the QApplication.
function(ringlova_add_qt_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ringlova_options ${ARG_LIBS} ringlova_test_support
    ringlova_qt_test_main GTest::gtest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen LABELS widgets ${ARG_PROPERTIES})
endfunction()

# `make sanitize`: every target built with AddressSanitizer (LeakSanitizer with
# it) and UndefinedBehaviorSanitizer; undefined behaviour ends the program.
# RINGLOVA_SANITIZED tells the few tests that leave the sanitizers' runtime no
# room to work (every file descriptor used up) to skip.
option(RINGLOVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(RINGLOVA_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(ringlova_options INTERFACE ${sanitizers})
  target_compile_definitions(ringlova_options INTERFACE RINGLOVA_SANITIZED)
  target_link_options(ringlova_options INTERFACE ${sanitizers})
endif()
