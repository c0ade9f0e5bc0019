// Decoders of compressed audio to 16-bit PCM, in the manner of the audio compression manager:
// MPEG audio (tag 0x55, and 0x50 for layers I and II) through libmpg123, MS-ADPCM (tag 2) and
// IMA-ADPCM (tag 0x11) of our own.
#pragma once

#include <cstdint>
#include <vector>

namespace codec {

constexpr uint16_t kTagPcm = 0x0001;
constexpr uint16_t kTagMsAdpcm = 0x0002;
constexpr uint16_t kTagImaAdpcm = 0x0011;
constexpr uint16_t kTagMpeg = 0x0050;
constexpr uint16_t kTagMpegLayer3 = 0x0055;

// The 18 bytes of WAVEFORMATEX.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// Reads the first 18 bytes of a format block (missing bytes count as 0); the extra bytes follow.
WaveFormat ReadWaveFormat(const uint8_t* bytes, uint32_t size);
void WriteWaveFormat(const WaveFormat& format, uint8_t out[18]);

// The largest format block any decoder takes (acmMetrics MAX_SIZE_FORMAT).
constexpr uint32_t kMaxFormatSize = 64;

// The PCM format a source decodes to: its channels and rate, 16 bits. -1 for a source format no
// decoder takes (unknown tag, channels outside 1..2, a rate outside 1..100000, a bad block size).
int SuggestPcmFormat(const uint8_t* sourceFormat, uint32_t formatSize, WaveFormat* pcm);

struct Stream;

// A decoder from the source format (the whole format block) to SuggestPcmFormat's format, or null.
Stream* OpenStream(const uint8_t* sourceFormat, uint32_t formatSize);
void CloseStream(Stream* stream);

// An upper bound of the PCM bytes that sourceBytes of input give.
uint32_t StreamSize(const Stream* stream, uint32_t sourceBytes);

// Converts: input is offered contiguously, each call starting where the bytes reported used by the
// previous call end. Output never exceeds outSize. The decoder may hold back decoded PCM it could
// not hand out; it then reports fewer input bytes used (at least one byte stays unreported until
// its PCM is out), so a caller that stops when all input is used loses nothing. A call that used no
// input and gave no output means the data are done. 0, or -1 for a broken stream.
int Convert(Stream* stream, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
            uint32_t* inUsed, uint32_t* outUsed);

// ADPCM block decoders (exposed for tests): decode one block of blockBytes (a final block may be
// shorter) into interleaved 16-bit samples; the number of sample frames, or -1 for a block too
// short to hold its header.
int DecodeMsAdpcmBlock(const uint8_t* block, uint32_t blockBytes, int channels, const int16_t (*coefs)[2],
                       int numCoefs, int samplesPerBlock, int16_t* out);
int DecodeImaAdpcmBlock(const uint8_t* block, uint32_t blockBytes, int channels, int samplesPerBlock,
                        int16_t* out);

// The seven standard MS-ADPCM coefficient pairs.
extern const int16_t kMsAdpcmStandardCoefs[7][2];

} // namespace codec
