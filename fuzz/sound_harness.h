// The shared body of the sound converter's fuzz targets: set up on the input as a memory stream,
// convert whole, then seek and read about, and release everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/core/fileaccess.h"
#include "library/core/memory.h"
#include "library/sound/convert.h"

inline void FuzzSoundConvert(const uint8_t* data, size_t size) {
    StreamData stream{*GetMemoryStreamFunctions(), OpenMemoryStream(data, size)};
    if (stream.handle == 0) return;
    SoundConvert c{};
    if (SetupSoundConvert(&c, &stream) == 0) {
        WaveFormatEx format{};
        void* pcm = nullptr;
        int32_t bytes = 0;
        if (ConvertSoundToMemory(&c, &format, &pcm, &bytes) == 0) {
            // What whole conversion gave must fit what the size promised.
            if (bytes > GetSoundConvertDestSize(&c) || bytes % format.blockAlign != 0) __builtin_trap();
            FreeMemory(pcm);
        }
        // Seeks back and forth with a loop start, as stream sounds do.
        const int32_t samples = format.blockAlign ? GetSoundConvertDestSize(&c) / format.blockAlign : 0;
        c.SoundLoopLookAhead = samples / 2 * format.blockAlign;
        std::vector<uint8_t> buf(4096);
        const int32_t targets[] = {samples / 3, 0, samples / 2, samples - 1, samples / 2 + 1, samples + 100};
        for (int32_t t : targets) {
            SeekSoundConvert(&c, t);
            for (int i = 0; i < 3; ++i) {
                int32_t n = ReadSoundConvert(&c, buf.data(), int32_t(buf.size()));
                if (n < 0 || n > int32_t(buf.size())) __builtin_trap();
            }
        }
        TerminateSoundConvert(&c);
    }
    CloseMemoryStream(stream.handle);
    if (GetAllocCount() != 0) __builtin_trap(); // nothing left behind
}
