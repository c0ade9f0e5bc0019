# The ScreenshotTest tests again under a virtual X server, where the window really shows the frame.
target_link_libraries(${exe} PRIVATE X11)
set(xvfb_filter "*ScreenshotTest.*")
include(${PROJECT_SOURCE_DIR}/tests/xvfb.cmake)
# The movies are time-related.
set(timing_tests "Paths/GraphMovieTest.*")
# The movie tests write their clips with FFmpeg's encoders and muxers.
target_link_libraries(${exe} PRIVATE PkgConfig::SV_PKG_libavformat PkgConfig::SV_PKG_libavcodec PkgConfig::SV_PKG_libavutil)
