# Included by CTest when a test executable is newer than its list: lists its
# GoogleTest cases and writes OUTPUT, which registers one CTest test per test suite (all the cases
# of a fixture, or all the instances of a parameterised test, in one
# process). A sanitised process takes about half a second to start and end,
# which per case cost the suite more than the cases themselves.
#   TEST_EXECUTABLE, WORKING_DIR, ENVIRONMENT (a list), TIMEOUT, OUTPUT
execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKING_DIR}
                TIMEOUT 600
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# Parameter values in the listing may hold list separators and brackets.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "[" "(" listing "${listing}")
string(REPLACE "]" ")" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# A suite whose cases were all skipped counts as skipped; one that also has a
# failure ends with the failure's lines, so the expression no longer matches.
set(all_skipped [==[\[  PASSED  \] 0 tests\.
\[  SKIPPED \] [0-9]+ tests?, listed below:(
\[  SKIPPED \] [^
]*)*
*$]==])

set(text "")
foreach(line IN LISTS lines)
  # A suite's line: its name and a full stop, maybe a type comment after.
  if(NOT line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    continue()
  endif()
  set(suite ${CMAKE_MATCH_1})
  if(NOT suite MATCHES "^DISABLED_")
    string(APPEND text
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
      " TIMEOUT ${TIMEOUT} ENVIRONMENT [==[${ENVIRONMENT}]==] SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==])\n")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
