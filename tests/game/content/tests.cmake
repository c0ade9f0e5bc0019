# Whole-stage and whole-game runs take minutes each in the sanitizer build: they are built and
# run only where SV_LONG_RUNS is on (the optimised build that the test script runs them in).
if(SV_LONG_RUNS)
# The stage runs play a whole stage through the game, record it and play it back: too long for the
# listing's timeout. In the listing they skip themselves; here each runs again as a test of its own
# with room for its length.
function(sv_add_stage_run run filter)
  add_test(NAME ${exe}_run_${run}
    COMMAND ${exe} --gtest_filter=${filter}
    WORKING_DIRECTORY ${work})
  set_tests_properties(${exe}_run_${run} PROPERTIES
    ENVIRONMENT "${SV_TEST_ENVIRONMENT}"
    LABELS long
    TIMEOUT 1800)
endfunction()
# Stages 4 and 5: stage 4 with each character (its own boss), stage 5, each on every difficulty.
foreach(run
    Stage4Character0Difficulty1 Stage4Character0Difficulty2 Stage4Character0Difficulty3 Stage4Character0Difficulty4
    Stage4Character1Difficulty1 Stage4Character1Difficulty2 Stage4Character1Difficulty3 Stage4Character1Difficulty4
    Stage5Character0Difficulty1 Stage5Character0Difficulty2 Stage5Character0Difficulty3 Stage5Character0Difficulty4)
  sv_add_stage_run(${run} "*StageRunTest.*/${run}")
endforeach()
# Stages 1 to 3: each on every difficulty with both characters, and once firing nothing, where every
# phase lasts its whole timer.
foreach(stage 1 2 3)
  sv_add_stage_run(Stage${stage}PhasesLastTheirTimers StageRuns.Stage${stage}PhasesLastTheirTimers)
  foreach(difficulty 1 2 3 4)
    foreach(character 0 1)
      set(run Stage${stage}Difficulty${difficulty}Character${character})
      sv_add_stage_run(${run} StageRuns.${run})
    endforeach()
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
