# The ScreenshotTest tests again under a virtual X server, where the window really shows the frame.
target_link_libraries(${exe} PRIVATE X11)
set(xvfb_filter "*ScreenshotTest.*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
