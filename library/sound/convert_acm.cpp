// Compressed sources (kind 1): the MP3 probe and frame header, block conversion with the look-ahead
// decoder that works toward the loop start, and seeking by re-opening or swapping the decoders.
#include <algorithm>
#include <cstring>

#include "library/core/memory.h"
#include "library/sound/convert_internal.h"

namespace {

constexpr int32_t kAcmInputBlock = 2048;    // input bytes per conversion call
constexpr int32_t kLookAheadMargin = 10240; // the look-ahead stops this far before its target

// kbit/s by [MPEG-2][layer][index]; index 0 (free format) and 15 are refused before lookup.
const int16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
const int32_t kSampleRates[2][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}};

// Re-opens a decoder at the start of the data.
codec::Stream* Reopen(SoundConvert* c, codec::Stream* old) {
    codec::CloseStream(old);
    return codec::OpenStream(c->sourceFormat, uint32_t(c->formatChunkSize));
}

} // namespace

int ParseMpegFrameHeader(const uint8_t h[4], MpegFrameHeader* out) {
    if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0) return -2;
    MpegFrameHeader f{};
    f.version = (h[1] & 0x08) ? 1 : 2;
    f.layer = 3 - ((h[1] >> 1) & 3);
    if (f.layer == 3) return -1;
    f.bitRateIndex = h[2] >> 4;
    // Free format (index 0) has no frame size to skip by: refused like the reserved index 15.
    if (f.bitRateIndex == 15 || f.bitRateIndex == 0) return -1;
    f.sampleRateIndex = (h[2] >> 2) & 3;
    if (f.sampleRateIndex == 3) return -1;
    f.padding = (h[2] >> 1) & 1;
    f.channels = (h[3] >> 6) == 3 ? 1 : 2;
    f.bitRate = kBitRates[f.version - 1][f.layer][f.bitRateIndex];
    f.sampleRate = kSampleRates[f.version - 1][f.sampleRateIndex];
    if (f.layer == 0) {
        f.frameBytes = (12000 * f.bitRate / f.sampleRate + f.padding) * 4;
        f.samplesPerFrame = 384;
    } else if (f.layer == 1 || f.version == 1) {
        f.frameBytes = 144000 * f.bitRate / f.sampleRate + f.padding;
        f.samplesPerFrame = 1152;
    } else {
        f.frameBytes = 72000 * f.bitRate / f.sampleRate + f.padding;
        f.samplesPerFrame = 576;
    }
    if (out) *out = f;
    return 0;
}

int SetupMp3Convert(SoundConvert* c) {
    const StreamData* s = &c->source;
    const int64_t fileSize = SourceSize(s);
    SourceSeek(s, 0, kFileSeekSet);
    if (fileSize <= 128) return -1;
    int64_t begin = 0;
    uint8_t id3[10];
    if (SourceRead(s, id3, 10) == 10 && std::memcmp(id3, "ID3", 3) == 0) {
        int64_t size = (int64_t(id3[6] & 0x7F) << 21) | ((id3[7] & 0x7F) << 14) | ((id3[8] & 0x7F) << 7) |
                       (id3[9] & 0x7F);
        begin = 10 + size + ((id3[3] == 4 && (id3[5] & 0x10)) ? 10 : 0);
    }
    int64_t usableEnd = fileSize;
    uint8_t tag[3];
    SourceSeek(s, fileSize - 128, kFileSeekSet);
    if (SourceRead(s, tag, 3) == 3 && std::memcmp(tag, "TAG", 3) == 0) usableEnd = fileSize - 128;

    // Frame scan: every frame's samples from the first frame on.
    int64_t firstFrame = -1, dataEnd = 0, pos = begin;
    int64_t totalSamples = 0;
    MpegFrameHeader first{};
    while (pos < usableEnd) {
        uint8_t h[4];
        if (SourceSeek(s, pos, kFileSeekSet) != 0 || SourceRead(s, h, 1) != 1) break;
        if (h[0] != 0xFF) {
            ++pos;
            continue;
        }
        if (SourceRead(s, h + 1, 1) != 1) break;
        if ((h[1] & 0xF0) != 0xF0) {
            ++pos; // the second byte may itself start a header
            continue;
        }
        MpegFrameHeader f;
        if (SourceRead(s, h + 2, 2) != 2 || ParseMpegFrameHeader(h, &f) != 0 || f.frameBytes < 4) {
            if (firstFrame < 0) return -1;
            // Stray sync bytes after good frames (inside a trailing tag, say) are passed over.
            ++pos;
            continue;
        }
        if (firstFrame < 0) {
            firstFrame = pos;
            first = f;
        }
        totalSamples += f.samplesPerFrame;
        const int64_t frameEnd = pos + f.frameBytes;
        if (frameEnd >= usableEnd) {
            dataEnd = usableEnd;
            break;
        }
        dataEnd = frameEnd;
        pos = frameEnd;
    }
    if (firstFrame < 0) return -1;
    if (totalSamples * 2 * first.channels > 0x7FFFFFFF) return -1;

    uint8_t fmt[30]{};
    WaveFormatEx w{};
    w.formatTag = codec::kTagMpegLayer3;
    w.channels = uint16_t(first.channels);
    w.samplesPerSec = uint32_t(first.sampleRate);
    w.avgBytesPerSec = uint32_t(first.bitRate * 1000 / 8);
    w.blockAlign = 1;
    w.bitsPerSample = 0;
    w.extraSize = 12;
    codec::WriteWaveFormat(w, fmt);
    fmt[18] = 1; // MPEGLAYER3_ID_MPEG
    fmt[20] = uint8_t(first.padding);
    fmt[24] = uint8_t(first.frameBytes);
    fmt[25] = uint8_t(first.frameBytes >> 8);
    fmt[26] = 1;                   // frames per block
    fmt[28] = uint8_t(700 & 0xFF); // codec delay
    fmt[29] = uint8_t(700 >> 8);
    c->dataStart = int32_t(firstFrame);
    c->dataSize = int32_t(dataEnd - firstFrame);
    c->totalSamples = int32_t(totalSamples);
    return OpenAcmSource(c, fmt, sizeof fmt);
}

int ConvertAcmBlock(SoundConvert* c) {
    // The look-ahead decoder first: it keeps converting toward the loop start, so a jump back
    // there finds a decoder that has nearly arrived.
    const int32_t target = c->SoundLoopLookAhead;
    if (c->lookAheadOutputPosition > target) {
        c->lookAheadStream = Reopen(c, c->lookAheadStream);
        c->lookAheadInputPosition = 0;
        c->lookAheadOutputPosition = 0;
    }
    if (c->lookAheadStream && target - kLookAheadMargin > c->lookAheadOutputPosition &&
        c->lookAheadInputPosition < c->inputSize) {
        uint32_t used = 0, made = 0;
        const uint32_t in = uint32_t(std::min(kAcmInputBlock, c->inputSize - c->lookAheadInputPosition));
        const uint32_t room = uint32_t(std::min(c->workSize, target - c->lookAheadOutputPosition));
        if (codec::Convert(c->lookAheadStream, c->inputBuffer + c->lookAheadInputPosition, in,
                           c->lookAheadBuffer, room, &used, &made) == 0) {
            c->lookAheadInputPosition += int32_t(used);
            c->lookAheadOutputPosition += int32_t(made);
        }
    }
    if (!c->acmStream || c->inputPosition >= c->inputSize) return -1;
    uint32_t used = 0, made = 0;
    const uint32_t in = uint32_t(std::min(kAcmInputBlock, c->inputSize - c->inputPosition));
    if (codec::Convert(c->acmStream, c->inputBuffer + c->inputPosition, in, c->workBuffer,
                       uint32_t(c->workSize), &used, &made) != 0 ||
        (used == 0 && made == 0)) {
        // Only a call that does nothing at all ends the data; one that takes input and gives no
        // PCM yet (a decoder filling up) goes on.
        c->inputPosition = c->inputSize;
        return -1;
    }
    c->fill = int32_t(made);
    c->inputPosition += int32_t(used);
    return 0;
}

void SeekAcmConvert(SoundConvert* c, int32_t target) {
    if (target < c->outputPosition) {
        if (target < c->lookAheadOutputPosition || !c->lookAheadStream) {
            c->acmStream = Reopen(c, c->acmStream);
            c->inputPosition = 0;
            c->outputPosition = 0;
        } else {
            // The look-ahead decoder takes over; the old main one starts again as look-ahead.
            codec::Stream* old = c->acmStream;
            c->acmStream = c->lookAheadStream;
            c->inputPosition = c->lookAheadInputPosition;
            c->outputPosition = c->lookAheadOutputPosition;
            c->lookAheadStream = Reopen(c, old);
            c->lookAheadInputPosition = 0;
            c->lookAheadOutputPosition = 0;
        }
        c->fill = 0;
        c->readOffset = 0;
    }
    // Forward from wherever the main decoder stands, dropping whole blocks.
    while (target > c->outputPosition + c->fill) {
        c->outputPosition += c->fill;
        c->fill = 0;
        c->readOffset = 0;
        if (ConvertAcmBlock(c) != 0) {
            c->endFlag = 1;
            return;
        }
    }
    const int32_t skip = target - c->outputPosition;
    c->readOffset += skip;
    c->fill -= skip;
    c->outputPosition = target;
}
