# Runs a fuzzer for SECONDS over the seed folders (SEEDS, separated by ",").
# New inputs go into a scratch folder that is emptied first, so the sources
# stay untouched.
string(REPLACE "," ";" seed_folders "${SEEDS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -max_len=4096 -timeout=60 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${seed_folders}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzzer ${FUZZER} failed (${result}); the input is in ${WORK}/artifacts")
endif()
