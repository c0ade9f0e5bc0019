// MS-ADPCM and IMA-ADPCM block decoders (the layouts of WAV files, 4 bits a sample).
#include <algorithm>
#include <cstring>

#include "platform/codec/codec.h"

namespace codec {

// Predictor coefficient pairs that a caller may pass as coefs. Each channel's predictor byte in
// the block header picks a pair, which is applied to the last two samples in Q8, since the sum is
// shifted right by 8.
const int16_t kMsAdpcmStandardCoefs[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                             {240, 0}, {460, -208}, {392, -232}};

namespace {

int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

// Little-endian signed 16-bit read: bytes 0x34 0x12 give 0x1234, and 0xFF 0xFF give -1.
int16_t ReadI16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

// Indexed by the raw 4-bit nibble, not its signed value, and applied to delta as a Q8 factor after
// each sample.
const int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                   768, 614, 512, 409, 307, 230, 230, 230};

// Step-index change per nibble. Bit 8, the sign, is ignored, so nibbles n and n+8 move the index
// alike. The step table has 89 entries, hence the index clamp to 0..88.
const int32_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

const int32_t kImaStep[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct MsChannel {
    int32_t coef1, coef2, delta, s1, s2;
    int16_t Next(int nibble) {
        // Nibbles 8..15 count as negative: 9 becomes -7 and 15 becomes -1.
        int32_t signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        // With the pair 256, 0 the prediction is just the previous sample. For example, s1 = 100,
        // delta 20 and nibble 3 give 160, and delta becomes 230 * 20 >> 8 = 17.
        int32_t predicted = (s1 * coef1 + s2 * coef2) >> 8;
        int16_t sample = Clamp16(predicted + signedNibble * delta);
        s2 = s1;
        s1 = sample;
        delta = (kMsAdaptation[nibble] * delta) >> 8;
        // Bounded both ways: a run of large steps in a damaged block must not overflow.
        delta = std::clamp(delta, 16, 0x7FFFFFFF / 768);
        return sample;
    }
};

struct ImaChannel {
    int32_t predictor, index;
    int16_t Next(int nibble) {
        // diff is step/8, plus step/4, step/2 and step for bits 0, 1 and 2, and bit 3 picks the
        // sign. At index 0 (step 7), nibble 5 gives 0 + 1 + 7 = 8, and the index moves up by 4.
        int32_t step = kImaStep[index];
        int32_t diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor = (nibble & 8) ? predictor - diff : predictor + diff;
        predictor = Clamp16(predictor);
        index = std::clamp(index + kImaIndex[nibble], 0, 88);
        return int16_t(predictor);
    }
};

} // namespace

int DecodeMsAdpcmBlock(const uint8_t* block, uint32_t blockBytes, int channels, const int16_t (*coefs)[2],
                       int numCoefs, int samplesPerBlock, int16_t* out) {
    // The header is 7 bytes per channel, each field interleaved by channel: the predictor bytes,
    // then the 16-bit delta, the newest sample s1 and the older sample s2. out must hold
    // samplesPerBlock * channels samples.
    const uint32_t header = 7u * uint32_t(channels);
    if (channels < 1 || channels > 2 || blockBytes < header || samplesPerBlock < 2) return -1;
    MsChannel ch[2]{};
    for (int c = 0; c < channels; ++c) {
        int predictor = block[c];
        // A predictor byte beyond the supplied table rejects the whole block.
        if (predictor >= numCoefs) return -1;
        ch[c].coef1 = coefs[predictor][0];
        ch[c].coef2 = coefs[predictor][1];
        ch[c].delta = ReadI16(block + channels + 2 * c);
        ch[c].s1 = ReadI16(block + 3 * channels + 2 * c);
        ch[c].s2 = ReadI16(block + 5 * channels + 2 * c);
    }
    // The header's two samples come first, the older one first.
    for (int c = 0; c < channels; ++c)
        out[c] = int16_t(ch[c].s2);
    for (int c = 0; c < channels; ++c)
        out[channels + c] = int16_t(ch[c].s1);
    // Then two nibbles a byte, high first; in stereo the high nibble is left, the low right.
    const uint32_t bytes = blockBytes - header;
    // The nibble count is capped by samplesPerBlock as well as by the data. A mono 256-byte block
    // has 249 data bytes, or 498 nibbles, and with 500 samples per block it yields 2 + 498 = 500
    // frames. A shorter block returns fewer.
    const int maxSamples = (samplesPerBlock - 2) * channels;
    int produced = 0;
    for (uint32_t i = 0; i < bytes && produced < maxSamples; ++i) {
        const int nibbles[2] = {block[header + i] >> 4, block[header + i] & 15};
        for (int k = 0; k < 2 && produced < maxSamples; ++k, ++produced) {
            int c = channels == 2 ? produced & 1 : 0;
            out[2 * channels + produced] = ch[c].Next(nibbles[k]);
        }
    }
    // Returns frames, while produced counts samples across all channels.
    return 2 + produced / channels;
}

int DecodeImaAdpcmBlock(const uint8_t* block, uint32_t blockBytes, int channels, int samplesPerBlock,
                        int16_t* out) {
    // The header is 4 bytes per channel: a 16-bit predictor, a step-index byte capped at 88, and a
    // byte that is not read. The predictor is also the block's first frame.
    const uint32_t header = 4u * uint32_t(channels);
    if (channels < 1 || channels > 2 || blockBytes < header || samplesPerBlock < 1) return -1;
    ImaChannel ch[2]{};
    for (int c = 0; c < channels; ++c) {
        ch[c].predictor = ReadI16(block + 4 * c);
        ch[c].index = std::min<int32_t>(block[4 * c + 2], 88);
        out[c] = int16_t(ch[c].predictor);
    }
    // Groups of four bytes (eight samples) per channel, channels taking turns; low nibble first.
    const uint32_t group = 4u * uint32_t(channels);
    // Trailing bytes short of a full group are skipped. A stereo 512-byte block has 8 header bytes
    // and 63 groups, or 504 frames, so with 505 samples per block it returns 505.
    const uint32_t groups = (blockBytes - header) / group;
    const int wanted = samplesPerBlock - 1;
    int decoded = 0;
    for (uint32_t g = 0; g < groups && decoded < wanted; ++g) {
        // The last group is cut short when the wanted count is not a multiple of 8.
        int n = std::min(8, wanted - decoded);
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = block + header + g * group + 4 * c;
            for (int s = 0; s < n; ++s) {
                // Sample s of a group sits in byte s/2. It is written to frame 1 + decoded + s,
                // interleaved by channel, so the header frame keeps indices 0 to channels - 1.
                int nibble = (s & 1) ? p[s >> 1] >> 4 : p[s >> 1] & 15;
                out[(1 + decoded + s) * channels + c] = ch[c].Next(nibble);
            }
        }
        decoded += n;
    }
    return 1 + decoded;
}

} // namespace codec
