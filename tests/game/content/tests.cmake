# The stage runs play a whole stage through the game, record it and play it back: too long for the
# listing's timeout. In the listing they skip themselves; here each runs again as a test of its own
# with room for its length.
set(stage_runs
  Stage4Character0Difficulty1 Stage4Character0Difficulty2 Stage4Character0Difficulty3 Stage4Character0Difficulty4
  Stage4Character1Difficulty1 Stage4Character1Difficulty2 Stage4Character1Difficulty3 Stage4Character1Difficulty4
  Stage5Character0Difficulty1 Stage5Character0Difficulty2 Stage5Character0Difficulty3 Stage5Character0Difficulty4)
foreach(run IN LISTS stage_runs)
  add_test(NAME ${exe}_run_${run}
    COMMAND ${exe} --gtest_filter=*StageRunTest.*/${run}
    WORKING_DIRECTORY ${work})
  set_tests_properties(${exe}_run_${run} PROPERTIES
    ENVIRONMENT "SV_STAGE_RUNS=1;${SV_TEST_ENVIRONMENT}"
    TIMEOUT 1800)
endforeach()
