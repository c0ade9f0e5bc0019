# The tests write their clips with FFmpeg's encoders and muxers.
target_link_libraries(${exe} PRIVATE PkgConfig::SV_PKG_libavformat PkgConfig::SV_PKG_libavcodec PkgConfig::SV_PKG_libavutil)
# Movies play on a clock and a decoder thread: time-related throughout.
set(timing_tests "*")
