// Fuzz target: the sound converter on MP3 files: ID3 tags, frame scan and decoding (seeds in
// fuzz/seeds/sound_mp3).
#include "sound_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every 4-byte window as a frame header: a header that decodes has a usable frame size.
    for (size_t i = 0; i + 4 <= size && i < 4096; ++i) {
        MpegFrameHeader h;
        if (ParseMpegFrameHeader(data + i, &h) == 0 &&
            (h.frameBytes < 4 ||
             (h.samplesPerFrame != 384 && h.samplesPerFrame != 576 && h.samplesPerFrame != 1152))) {
            __builtin_trap();
        }
    }
    FuzzSoundConvert(data, size);
    return 0;
}
