# The program's own tests start the built game as a child process, in a folder with the generated
# data (the harness names it); the RealDisplay tests run again under a virtual X server.
target_link_libraries(${exe} PRIVATE game_harness)
add_dependencies(${exe} sorvantel)
target_compile_definitions(${exe} PRIVATE SV_GAME_EXE="$<TARGET_FILE:sorvantel>")
set(xvfb_filter "*RealDisplay*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
# Time-related: the program's start and end.
set(timing_tests "ProgramTest.*")
if(TEST ${exe}_xvfb)
  set_tests_properties(${exe}_xvfb PROPERTIES LABELS timing)
endif()

# The whole game's long runs (tests/app/long): stories of a hundred thousand frames and more, the
# stored replay played whole and on every render path. Too slow under the sanitizers, they are built
# only with SV_LONG_RUNS, in the optimised build with assertions (preset "e2e") that CI runs them in.
if(SV_LONG_RUNS)
  file(GLOB long_sources CONFIGURE_DEPENDS ${dir}/long/*.cpp)
  file(GLOB long_support CONFIGURE_DEPENDS ${dir}/e2e_*.cpp ${dir}/replay_fixture.cpp)
  add_executable(test_app_long ${long_sources} ${long_support})
  target_link_libraries(test_app_long PRIVATE GTest::gtest GTest::gtest_main game_harness)
  target_include_directories(test_app_long PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_app_long PRIVATE SV_TEST_SOURCE_DIR="${dir}")
  set_target_properties(test_app_long PROPERTIES CROSSCOMPILING_EMULATOR "env;${SV_TEST_ENVIRONMENT}")
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/testwork/app_long)
  gtest_discover_tests(test_app_long
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/testwork/app_long
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 1800 LABELS long)
endif()
