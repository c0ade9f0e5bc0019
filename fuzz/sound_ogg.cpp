// Fuzz target: the sound converter on Ogg Vorbis files (seeds in fuzz/seeds/sound_ogg).
#include "sound_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundConvert(data, size);
    return 0;
}
