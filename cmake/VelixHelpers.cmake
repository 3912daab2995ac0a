# velix_library(NAME DIR): one static library from every .cpp of a folder.
# Files are globbed so that adding a class family needs no CMake edit.
function(velix_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
endfunction()

# The tests' wall-time limits are ceilings for hangs, never measures of
# speed: generous, and stretched by VELIX_TIMEOUT_SCALE (a whole factor) on
# machines slower or busier still. The harnesses read the same factor from
# the environment for their own limits; `make test` passes it to both.
set(VELIX_TIMEOUT_SCALE 1 CACHE STRING "Factor of every test's wall-time ceiling")
if(NOT VELIX_TIMEOUT_SCALE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "VELIX_TIMEOUT_SCALE must be a whole number from 1, not '${VELIX_TIMEOUT_SCALE}'")
endif()

# velix_ceiling(VAR SECONDS): SECONDS stretched by the factor, into VAR.
function(velix_ceiling var seconds)
  math(EXPR scaled "${seconds} * ${VELIX_TIMEOUT_SCALE}")
  set(${var} ${scaled} PARENT_SCOPE)
endfunction()

# velix_test_suites(TARGET ENVIRONMENT VALUES...): registers one CTest test
# per GoogleTest suite of TARGET, run in the current binary folder. CTest
# lists the suites (GTestSuites.cmake) when the executable is newer than
# the list.
set(VELIX_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuites.cmake)
function(velix_test_suites target)
  cmake_parse_arguments(arg "" "" "ENVIRONMENT" ${ARGN})
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  velix_ceiling(timeout 1800)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake CONTENT
"set(executable [==[$<TARGET_FILE:${target}>]==])
if(NOT EXISTS \"\${executable}\")
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS [==[${suites}]==] OR \"\${executable}\" IS_NEWER_THAN [==[${suites}]==]
   OR [==[${VELIX_GTEST_SUITES_SCRIPT}]==] IS_NEWER_THAN [==[${suites}]==])
  set(TEST_EXECUTABLE \"\${executable}\")
  set(WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
  set(ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
  set(TIMEOUT ${timeout})
  set(OUTPUT [==[${suites}]==])
  include([==[${VELIX_GTEST_SUITES_SCRIPT}]==])
endif()
include([==[${suites}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
endfunction()

# velix_test_dir(NAME LIBS...): one GoogleTest executable from every .cpp of
# the current test folder, its suites registered with CTest.
function(velix_test_dir name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} velix_test_support GTest::gtest_main)
  velix_test_suites(${name}
    ENVIRONMENT QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1)
endfunction()
