# The RealDisplay tests again under a virtual X server.
set(xvfb_filter "RealDisplay.*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
# The window and its events are time-related throughout.
set(timing_tests "*")
if(TEST ${exe}_xvfb)
  set_tests_properties(${exe}_xvfb PROPERTIES LABELS timing)
endif()
