# The stage runs play a whole stage (recorded, then played back): they get more time than the
# folder's default. A ctest script read after the discovered tests raises their timeout.
set(long_runs ${CMAKE_CURRENT_BINARY_DIR}/${exe}_long_runs.cmake)
file(WRITE ${long_runs} "foreach(stage 1 2 3)
  set_tests_properties(StageRuns.Stage\${stage}PhasesLastTheirTimers PROPERTIES TIMEOUT 1200)
  foreach(difficulty 1 2 3 4)
    foreach(character 0 1)
      set_tests_properties(StageRuns.Stage\${stage}Difficulty\${difficulty}Character\${character}
        PROPERTIES TIMEOUT 1200)
    endforeach()
  endforeach()
endforeach()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${long_runs})
