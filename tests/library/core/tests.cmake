# The RealDisplayTest tests again under a virtual X server; they send the close as X does.
target_link_libraries(${exe} PRIVATE X11)
set(xvfb_filter "RealDisplayTest.*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
