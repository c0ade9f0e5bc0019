// Fuzz target: the sound converter on WAV files (plain PCM and compressed) (seeds in fuzz/seeds/sound_wav).
#include "sound_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSoundConvert(data, size);
    return 0;
}
