# Whole-stage and whole-game runs take minutes each in the sanitizer build: they are built and
# run only where SV_LONG_RUNS is on (the optimised build that the test script runs them in).
if(SV_LONG_RUNS)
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
    ENVIRONMENT "${SV_TEST_ENVIRONMENT}"
    LABELS long
    TIMEOUT 1800)
endforeach()
# Stages 1 to 3: each on every difficulty with both characters, and once firing nothing, where every
# phase lasts its whole timer.
foreach(stage 1 2 3)
  set(stage_runs_123 Stage${stage}PhasesLastTheirTimers)
  foreach(difficulty 1 2 3 4)
    list(APPEND stage_runs_123 Stage${stage}Difficulty${difficulty}Character0 Stage${stage}Difficulty${difficulty}Character1)
  endforeach()
  foreach(run IN LISTS stage_runs_123)
    add_test(NAME ${exe}_run_${run}
      COMMAND ${exe} --gtest_filter=StageRuns.${run}
      WORKING_DIRECTORY ${work})
    set_tests_properties(${exe}_run_${run} PROPERTIES
      ENVIRONMENT "${SV_TEST_ENVIRONMENT}"
      LABELS long
      TIMEOUT 1800)
  endforeach()
endforeach()
# Whole runs through the game (stages 6 and 7 as practice runs, story runs of both characters recorded
# and played back) take minutes each: they are a test program of their own with a longer time limit.
file(GLOB runs_sources CONFIGURE_DEPENDS ${dir}/runs/*.cpp)
if(runs_sources)
  set(runs_exe ${exe}_runs)
  add_executable(${runs_exe} ${runs_sources})
  # The game libraries call one another: the linker goes round them until nothing is left open.
  target_link_libraries(${runs_exe} PRIVATE GTest::gtest GTest::gtest_main game_harness
    "$<LINK_GROUP:RESCAN,game_content,game_play,game_shell>")
  target_include_directories(${runs_exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${runs_exe} PROPERTIES CROSSCOMPILING_EMULATOR "env;${SV_TEST_ENVIRONMENT}")
  set(runs_work ${CMAKE_CURRENT_BINARY_DIR}/testwork/${runs_exe})
  file(MAKE_DIRECTORY ${runs_work})
  gtest_discover_tests(${runs_exe}
    WORKING_DIRECTORY ${runs_work}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 1500 LABELS long)
endif()
endif()
