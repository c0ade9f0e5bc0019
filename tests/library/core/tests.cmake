# The RealDisplayTest tests again under a virtual X server; they send the close as X does.
target_link_libraries(${exe} PRIVATE X11)
set(xvfb_filter "RealDisplayTest.*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
# Time-related: the lock, the message pump, the network, the threaded reader, the input's
# millisecond, the library's start and end, and the main window's close.
set(timing_tests "Lock.*:MessageTest.*:NetWorkTest.*:ThreadFile.*:InputTest.*:InitTest.*:SecondProcess.*:ProcessEnd.*:FatalExit.*:RealDisplayTest.*")
if(TEST ${exe}_xvfb)
  set_tests_properties(${exe}_xvfb PROPERTIES LABELS timing)
endif()
