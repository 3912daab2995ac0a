# Runs a fuzzer on RUNS inputs, from a fixed seed, over the seed folders
# (SEEDS, separated by ","): bounded by count, not time, so that a busy
# machine tests as much as a quiet one and a failure repeats. New inputs go
# into a scratch folder that is emptied first, so the sources stay untouched.
string(REPLACE "," ";" seed_folders "${SEEDS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=4096 -timeout=${CEILING} -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${seed_folders}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzzer ${FUZZER} failed (${result}); the input is in ${WORK}/artifacts")
endif()
