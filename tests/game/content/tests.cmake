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
    PROPERTIES TIMEOUT 1500)
endif()
