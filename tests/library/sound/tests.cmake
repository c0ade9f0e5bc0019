# The tests make their MP3 and Ogg fixtures with LAME and libvorbisenc; only the tests link them.
if(NOT TARGET PkgConfig::SV_PKG_vorbis_encoder)
  pkg_check_modules(SV_PKG_vorbis_encoder REQUIRED IMPORTED_TARGET GLOBAL vorbisenc vorbis ogg)
endif()
target_link_libraries(${exe} PRIVATE mp3lame PkgConfig::SV_PKG_vorbis_encoder)
# The game-data test makes the game's sound files with the placeholder data generator.
if(TARGET tools_datagen_lib)
  target_link_libraries(${exe} PRIVATE tools_datagen_lib)
endif()
# Time-related: the sounds played on SDL's device, whose thread mixes in real time.
set(timing_tests "SoundOnTheDevice.*")
