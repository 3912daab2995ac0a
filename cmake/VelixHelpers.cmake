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

# velix_test_suites(TARGET ENVIRONMENT VALUES...): registers TARGET as one
# CTest test of its name, every suite of the executable in one process: a
# sanitised process takes about half a second to start and end, which once
# per suite cost the default tests some 360 starts. GoogleTest's summary at
# the end of the output names every failed case (`ctest --output-on-failure`
# shows it, and a long output is cut in the middle, not at the end);
# --gtest_filter on the executable runs single suites or cases.
function(velix_test_suites target)
  cmake_parse_arguments(arg "" "" "ENVIRONMENT" ${ARGN})
  velix_ceiling(timeout 1800)
  # An executable whose cases were all skipped counts as skipped; one that
  # also has a failure ends with the failure's lines, so the expression no
  # longer matches.
  set(all_skipped [==[\[  PASSED  \] 0 tests\.
\[  SKIPPED \] [0-9]+ tests?, listed below:(
\[  SKIPPED \] [^
]*)*
*$]==])
  add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # The executables run longer than most end-to-end cells: a COST starts
  # them early rather than leave one to the end.
  set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${arg_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "${all_skipped}" COST 50)
endfunction()

# velix_long_cases(TARGET PATTERNS): the GoogleTest cases that PATTERNS match
# (GoogleTest's filter syntax, patterns joined by ':') leave TARGET's default
# test for a test TARGET.long with the label long, which only `make test-all`
# runs: cases that take a minute under the sanitizers because of their sheer
# size, where smaller cases of the same test stay in the default slice.
function(velix_long_cases target patterns)
  get_test_property(${target} ENVIRONMENT environment)
  set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${patterns}")
  add_test(NAME ${target}.long COMMAND ${target} --gtest_filter=${patterns}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  get_test_property(${target} TIMEOUT timeout)
  set_tests_properties(${target}.long PROPERTIES LABELS long TIMEOUT ${timeout} ENVIRONMENT "${environment}")
endfunction()

# velix_long_only(TARGET): TARGET is built only for the tests labelled long,
# by `make test-all` (the target long_tests), not by the default build.
function(velix_long_only target)
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  add_dependencies(long_tests ${target})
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

# Where the test build puts the CUDA stand-in's runtime libraries
# (tests/cuda_standin), and velix_link_cuda_standin(): the tests of the
# calling folder find them there when they build programs with the stand-in.
set(VELIX_CUDA_STANDIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/cuda_standin/runtime)
function(velix_link_cuda_standin)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT VELIX_CUDA_STANDIN_LIBRARIES=${VELIX_CUDA_STANDIN_LIBRARIES})
endfunction()
