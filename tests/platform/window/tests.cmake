# The RealDisplay tests again under a virtual X server.
set(xvfb_filter "RealDisplay.*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
