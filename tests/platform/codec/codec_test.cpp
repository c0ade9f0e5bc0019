// The decoders: MP3 keeps every sample of every frame, fed in small pieces; the ADPCM decoders
// follow a tone that a simple encoder made; format blocks are checked.
#include "platform/codec/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codec/encoded_fixtures.h"

namespace {

// Builds an MP3 format block of the 18-byte header plus 12 zeroed extra bytes (30 in all); the
// byte rate stays 8000 and the block alignment 1 whatever bit rate the fixture is encoded at.
std::vector<uint8_t> Mp3Format(int rate, int channels) {
    std::vector<uint8_t> f(30, 0);
    codec::WaveFormat w;
    w.formatTag = codec::kTagMpegLayer3;
    w.channels = uint16_t(channels);
    w.samplesPerSec = uint32_t(rate);
    w.avgBytesPerSec = 8000;
    w.blockAlign = 1;
    w.extraSize = 12;
    codec::WriteWaveFormat(w, f.data());
    return f;
}

// Drives a stream the way the sound converter does: at most `piece` input bytes a call, from
// where the used bytes end, until all input is used or a call does nothing.
std::vector<int16_t> DecodeAll(codec::Stream* s, const std::vector<uint8_t>& in, uint32_t piece,
                               uint32_t outSize) {
    // Each call's output lands in `work` and is appended, so `outSize` caps a single call, not the
    // whole result.
    std::vector<uint8_t> out;
    std::vector<uint8_t> work(outSize);
    uint32_t pos = 0;
    while (pos < in.size()) {
        uint32_t used = 0, made = 0;
        uint32_t n = std::min<uint32_t>(piece, uint32_t(in.size()) - pos);
        EXPECT_EQ(codec::Convert(s, in.data() + pos, n, work.data(), outSize, &used, &made), 0);
        EXPECT_LE(made, outSize);
        EXPECT_LE(used, n);
        // A call that neither uses input nor makes output ends the loop, so trailing bytes the
        // decoder cannot use cannot spin it forever.
        if (used == 0 && made == 0) break;
        pos += used;
        out.insert(out.end(), work.begin(), work.begin() + made);
    }
    // The bytes are read back as native 16-bit samples; an odd trailing byte is dropped.
    std::vector<int16_t> pcm(out.size() / 2);
    if (!pcm.empty()) std::memcpy(pcm.data(), out.data(), pcm.size() * 2);
    return pcm;
}

// Each case encodes a tone and checks that the sample count, the leading silence and the loudness
// come out right for its rate, channel count, piece size and output size.
TEST(Mp3Decode, EveryFrameGivesAllItsSamples) {
    struct Case {
        int rate, channels, frames, kbps;
        bool info;
        uint32_t piece, outSize;
        int samplesPerFrame;
    } cases[] = {
        {44100, 2, 44100, 128, true, 2048, 176400 * 4 / 3, 1152},
        {44100, 1, 30000, 64, true, 2048, 88200 * 4 / 3, 1152},
        {44100, 2, 20000, 96, false, 2048, 176400, 1152},
        {32000, 2, 10000, 64, true, 300, 4096, 1152},  // small pieces, small output
        {22050, 1, 10000, 64, true, 2048, 44100, 576}, // MPEG-2: 576 samples a frame
    };
    for (const auto& c : cases) {
        fixtures::Mp3 mp3 = fixtures::MakeMp3(c.rate, c.channels, c.frames, c.kbps, c.info);
        std::vector<uint8_t> fmt = Mp3Format(c.rate, c.channels);
        codec::WaveFormat pcm;
        ASSERT_EQ(codec::SuggestPcmFormat(fmt.data(), uint32_t(fmt.size()), &pcm), 0);
        EXPECT_EQ(pcm.formatTag, 1);
        EXPECT_EQ(pcm.bitsPerSample, 16);
        EXPECT_EQ(pcm.blockAlign, 2 * c.channels);
        codec::Stream* s = codec::OpenStream(fmt.data(), uint32_t(fmt.size()));
        ASSERT_NE(s, nullptr);
        std::vector<int16_t> got = DecodeAll(s, mp3.bytes, c.piece, c.outSize);
        // StreamSize for the whole input must be at least what was actually produced.
        EXPECT_LE(got.size() * 2, codec::StreamSize(s, uint32_t(mp3.bytes.size())));
        codec::CloseStream(s);
        // The count covers every frame, the Info frame included: for the 22050 Hz mono case,
        // frames * 576 * 1.
        EXPECT_EQ(got.size(), size_t(mp3.frames) * c.samplesPerFrame * c.channels)
            << c.rate << " Hz, " << c.channels << " ch, piece " << c.piece;
        // The Info frame's samples are the first samplesPerFrame * channels values of the output.
        if (c.info) {
            // The Info frame is heard as silence.
            for (int i = 0; i < c.samplesPerFrame * c.channels; ++i)
                ASSERT_EQ(got[i], 0) << i;
        }
        double energy = 0;
        for (int16_t v : got)
            energy += double(v) * v;
        // The fixture tone peaks at 12000, a root mean square near 8485, so 2000 leaves room for
        // the silent Info frame and encoder delay.
        EXPECT_GT(std::sqrt(energy / got.size()), 2000.0) << "the tone is heard";
    }
}

// Non-MP3 bytes must only end in a return; the test passes as long as DecodeAll finishes without a
// checked failure.
TEST(Mp3Decode, GarbageNeitherHangsNorOverflows) {
    std::vector<uint8_t> fmt = Mp3Format(44100, 2);
    codec::Stream* s = codec::OpenStream(fmt.data(), uint32_t(fmt.size()));
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> junk(20000);
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = uint8_t((i * 2654435761u) >> 13);
    // A 1000-byte output buffer is smaller than one stereo frame, so partial output paths are
    // exercised on junk too.
    std::vector<int16_t> got = DecodeAll(s, junk, 2048, 1000);
    codec::CloseStream(s);
    SUCCEED() << got.size();
}

// A plain IMA-ADPCM encoder for the tests: the decoder must follow what it encoded.
std::vector<uint8_t> EncodeIma(const std::vector<int16_t>& pcm, int channels, int blockAlign) {
    static const int steps[89] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    // Nibble magnitudes 0 to 3 lower the step index by 1; 4 to 7 raise it by 2, 4, 6 or 8.
    static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    // Each channel's 4 header bytes hold the first sample, and every other byte holds two samples;
    // 256 bytes mono gives 252 * 2 + 1 = 505.
    const int spb = (blockAlign - 4 * channels) * 2 / channels + 1;
    const int frames = int(pcm.size()) / channels;
    std::vector<uint8_t> out;
    // The step index carries over from block to block and is written into each header, while the
    // predictor restarts from each block's first sample.
    int pred[2] = {0, 0}, index[2] = {0, 0};
    for (int start = 0; start < frames; start += spb) {
        std::vector<uint8_t> block(blockAlign, 0);
        for (int c = 0; c < channels; ++c) {
            pred[c] = pcm[size_t(start) * channels + c];
            // The header sample is little-endian, then the index byte; the fourth byte stays zero
            // from the block's initialisation.
            block[4 * c] = uint8_t(pred[c]);
            block[4 * c + 1] = uint8_t(pred[c] >> 8);
            block[4 * c + 2] = uint8_t(index[c]);
        }
        for (int s = 1; s < spb; ++s) {
            // Past the end of the input the last frame is repeated, padding the final block.
            int frame = std::min(start + s, frames - 1);
            for (int c = 0; c < channels; ++c) {
                int step = steps[index[c]];
                int diff = pcm[size_t(frame) * channels + c] - pred[c];
                int nib = diff < 0 ? 8 : 0;
                diff = std::abs(diff);
                // The delta is built the same way a decoder rebuilds it, step/8 plus step, step/2
                // and step/4 for each set bit, so the encoder's predictor tracks the decoder's
                // exactly.
                int delta = step >> 3;
                if (diff >= step) {
                    nib |= 4;
                    diff -= step;
                    delta += step;
                }
                if (diff >= step >> 1) {
                    nib |= 2;
                    diff -= step >> 1;
                    delta += step >> 1;
                }
                if (diff >= step >> 2) {
                    nib |= 1;
                    delta += step >> 2;
                }
                pred[c] = std::clamp(nib & 8 ? pred[c] - delta : pred[c] + delta, -32768, 32767);
                index[c] = std::clamp(index[c] + adjust[nib & 7], 0, 88);
                // Data comes in groups of 8 samples per channel, 4 bytes each, channels in turn,
                // low nibble first; in stereo, s = 9, c = 1 lands in byte 8 + 8 + 4 + 0 = 20, low
                // nibble.
                int g = (s - 1) / 8, k = (s - 1) % 8;
                size_t at = size_t(4 * channels + g * 4 * channels + 4 * c + k / 2);
                block[at] |= uint8_t(k & 1 ? nib << 4 : nib);
            }
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// A plain MS-ADPCM encoder with the first standard predictor (the previous sample).
std::vector<uint8_t> EncodeMs(const std::vector<int16_t>& pcm, int channels, int blockAlign) {
    static const int adapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                  768, 614, 512, 409, 307, 230, 230, 230};
    // Each channel's 7 header bytes carry two samples; 256 bytes mono gives 2 + 249 * 2 = 500
    // samples a block.
    const int spb = 2 + (blockAlign - 7 * channels) * 2 / channels;
    const int frames = int(pcm.size()) / channels;
    std::vector<uint8_t> out;
    for (int start = 0; start < frames; start += spb) {
        std::vector<uint8_t> block(blockAlign, 0);
        int s1[2], s2[2], delta[2];
        // Reads past the end repeat the last frame, padding the final block.
        auto at = [&](int f, int c) { return pcm[size_t(std::min(f, frames - 1)) * channels + c]; };
        // Header layout per block: predictor indexes, then deltas, then the second sample, then
        // the first, each 16-bit field little-endian and channels side by side.
        for (int c = 0; c < channels; ++c) {
            delta[c] = 16;
            s2[c] = at(start, c);
            s1[c] = at(start + 1, c);
            block[c] = 0;
            block[channels + 2 * c] = uint8_t(delta[c]);
            block[channels + 2 * c + 1] = uint8_t(delta[c] >> 8);
            block[3 * channels + 2 * c] = uint8_t(s1[c]);
            block[3 * channels + 2 * c + 1] = uint8_t(s1[c] >> 8);
            block[5 * channels + 2 * c] = uint8_t(s2[c]);
            block[5 * channels + 2 * c + 1] = uint8_t(s2[c] >> 8);
        }
        int n = 0;
        for (int s = 2; s < spb; ++s) {
            for (int c = 0; c < channels; ++c, ++n) {
                // With coefficients 256 and 0 the older sample never enters, so the prediction is
                // just s1.
                int predicted = (s1[c] * 256) >> 8;
                int e = (at(start + s, c) - predicted);
                // Rounds the error to the nearest multiple of delta, symmetrically for negative
                // errors.
                int q = e >= 0 ? (e + delta[c] / 2) / delta[c] : -((-e + delta[c] / 2) / delta[c]);
                q = std::clamp(q, -8, 7);
                int sample = std::clamp(predicted + q * delta[c], -32768, 32767);
                s2[c] = s1[c];
                s1[c] = sample;
                // The nibble is the 4-bit two's complement of q: -1 becomes 15, -8 becomes 8.
                int nib = q & 15;
                // The adaptation factors are in 256ths; the delta never falls below 16.
                delta[c] = std::max(16, (adapt[nib] * delta[c]) >> 8);
                size_t byte = size_t(7 * channels + n / 2);
                // The high nibble comes first, and n runs across channels, so stereo alternates
                // left and right nibbles.
                block[byte] |= uint8_t(n & 1 ? nib : nib << 4);
            }
        }
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Writes the 18-byte header, then the extra bytes that each ADPCM tag needs.
std::vector<uint8_t> AdpcmFormat(uint16_t tag, int channels, int blockAlign, int spb) {
    codec::WaveFormat w;
    w.formatTag = tag;
    w.channels = uint16_t(channels);
    w.samplesPerSec = 22050;
    w.blockAlign = uint16_t(blockAlign);
    w.bitsPerSample = 4;
    std::vector<uint8_t> f(18);
    // IMA's 2 extra bytes hold only the samples per block.
    if (tag == codec::kTagImaAdpcm) {
        w.extraSize = 2;
        codec::WriteWaveFormat(w, f.data());
        f.push_back(uint8_t(spb));
        f.push_back(uint8_t(spb >> 8));
    } else {
        // 32 extra bytes: samples per block (2), a coefficient count of 7 (2), and 7 pairs of
        // 16-bit coefficients (28).
        w.extraSize = 32;
        codec::WriteWaveFormat(w, f.data());
        f.push_back(uint8_t(spb));
        f.push_back(uint8_t(spb >> 8));
        f.push_back(7);
        f.push_back(0);
        for (auto& c : codec::kMsAdpcmStandardCoefs) {
            for (int k = 0; k < 2; ++k) {
                f.push_back(uint8_t(c[k]));
                // Negative coefficients go in as 16-bit two's complement, low byte first.
                f.push_back(uint8_t(uint16_t(c[k]) >> 8));
            }
        }
    }
    return f;
}

TEST(AdpcmDecode, FollowsTheEncodedTone) {
    struct Case {
        uint16_t tag;
        int channels, blockAlign;
    } cases[] = {{codec::kTagImaAdpcm, 1, 256},
                 {codec::kTagImaAdpcm, 2, 512},
                 {codec::kTagMsAdpcm, 1, 256},
                 {codec::kTagMsAdpcm, 2, 512}};
    for (const auto& c : cases) {
        const bool ima = c.tag == codec::kTagImaAdpcm;
        // The same samples-per-block formulas the encoders use, so the format block agrees with
        // the data.
        const int spb = ima ? (c.blockAlign - 4 * c.channels) * 2 / c.channels + 1
                            : 2 + (c.blockAlign - 7 * c.channels) * 2 / c.channels;
        const int blocks = 7;
        std::vector<int16_t> tone = fixtures::Tone(22050, c.channels, spb * blocks, 300.0);
        std::vector<uint8_t> data =
            ima ? EncodeIma(tone, c.channels, c.blockAlign) : EncodeMs(tone, c.channels, c.blockAlign);
        // A final block cut short after a third of its bytes.
        data.erase(data.end() - c.blockAlign * 2 / 3, data.end());
        std::vector<uint8_t> fmt = AdpcmFormat(c.tag, c.channels, c.blockAlign, spb);
        codec::Stream* s = codec::OpenStream(fmt.data(), uint32_t(fmt.size()));
        ASSERT_NE(s, nullptr);
        // One second of output per call, enough for many blocks at once.
        std::vector<int16_t> got = DecodeAll(s, data, 2048, 22050 * 2 * c.channels);
        EXPECT_LE(got.size() * 2, codec::StreamSize(s, uint32_t(data.size())));
        codec::CloseStream(s);
        // More than six whole blocks but fewer than seven: the cut final block is decoded only in
        // part.
        ASSERT_GT(got.size(), size_t(spb * (blocks - 1) * c.channels));
        ASSERT_LT(got.size(), size_t(spb * blocks * c.channels));
        double err = 0;
        for (size_t i = 0; i < got.size(); ++i)
            err += std::abs(got[i] - tone[i]);
        // A mean absolute error under 400, against a tone peaking at 12000.
        EXPECT_LT(err / got.size(), 400.0) << c.tag << " " << c.channels;
    }
}

TEST(AdpcmDecode, KnownImaSteps) {
    // Sample 1000 at step index 0 (step 7): nibble 7 goes up 11 to index 8 (step 16), nibble 15
    // goes down 30 to index 16 (step 34), nibble 0 goes up 34 / 8 = 4.
    const uint8_t block[8] = {0xE8, 0x03, 0, 0, 0xF7, 0x00, 0, 0};
    int16_t out[9];
    // Byte 4 holds samples 1 and 2 as low then high nibble; byte 5's low nibble 0 gives sample 3.
    ASSERT_EQ(codec::DecodeImaAdpcmBlock(block, 8, 1, 4, out), 4);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], 1011);
    EXPECT_EQ(out[2], 981);
    EXPECT_EQ(out[3], 985);
    // Three bytes cannot hold the 4-byte header, so the block is refused.
    EXPECT_EQ(codec::DecodeImaAdpcmBlock(block, 3, 1, 4, out), -1);
    // A damaged MS-ADPCM block of nothing but the largest steps: the step size stays bounded
    // and the samples pin at the bottom.
    std::vector<uint8_t> big(7 + 500, 0x88);
    big[0] = 0;
    big[1] = 0xFF;
    big[2] = 0x7F;
    std::vector<int16_t> wide(2 + 1000);
    // 500 data bytes give 1000 nibbles, plus the 2 header samples: 1002.
    ASSERT_EQ(codec::DecodeMsAdpcmBlock(big.data(), uint32_t(big.size()), 1, codec::kMsAdpcmStandardCoefs, 7,
                                        1002, wide.data()),
              1002);
    EXPECT_EQ(wide.back(), -32768);
    const uint8_t ms[7] = {9, 16, 0, 0, 0, 0, 0}; // predictor 9 of 7
    EXPECT_EQ(codec::DecodeMsAdpcmBlock(ms, 7, 1, codec::kMsAdpcmStandardCoefs, 7, 2, out), -1);
}

TEST(AdpcmDecode, LoudTransientsKeepTheImaStepAtTheTopOfItsTable) {
    // Sixteen of the largest rises drive the step index from 0 to the top (88, step 32767) and keep
    // it there; the samples pin at the top. The fall that follows moves by the top step's full
    // difference, 32767 / 8 + 32767 / 4 + 32767 / 2 + 32767 = 61436, and then pins at the bottom.
    // A header naming an index past the table starts at the top too.
    for (uint8_t headerIndex : {uint8_t(0), uint8_t(255)}) {
        SCOPED_TRACE(int(headerIndex));
        // Header sample 0 with the index under test; 8 bytes of 0x77 give 16 nibbles of 7, the
        // largest rise, and 4 bytes of 0xFF give 8 nibbles of 15, the largest fall: 1 + 16 + 8 =
        // 25 samples.
        uint8_t block[4 + 12] = {0, 0, headerIndex, 0};
        for (int i = 4; i < 12; ++i) block[i] = 0x77;
        for (int i = 12; i < 16; ++i) block[i] = 0xFF;
        int16_t out[1 + 24];
        ASSERT_EQ(codec::DecodeImaAdpcmBlock(block, sizeof block, 1, 25, out), 25);
        EXPECT_EQ(out[16], 32767);
        EXPECT_EQ(out[17], 32767 - 61436);
        for (int i = 18; i <= 24; ++i)
            EXPECT_EQ(out[i], -32768) << i;
    }
}

TEST(CodecFormats, SuggestionAndRefusals) {
    struct Case {
        std::vector<uint8_t> fmt;
        int result;
    };
    auto mp3 = [](int rate, int ch) { return Mp3Format(rate, ch); };
    std::vector<uint8_t> pcm = Mp3Format(44100, 2);
    // The first byte of the block is overwritten with 1; this case must be refused by both calls.
    pcm[0] = 1;
    // Stereo with blockAlign 14 is exactly the 2 * 7 header bytes, leaving nothing for nibbles.
    std::vector<uint8_t> msShort = AdpcmFormat(codec::kTagMsAdpcm, 2, 14, 2); // no room past the header
    std::vector<uint8_t> msBadCoefs = AdpcmFormat(codec::kTagMsAdpcm, 1, 256, 500);
    // Byte 20 is the coefficient count's low byte (18 header bytes plus 2 for samples per block);
    // 40 pairs would need 160 bytes, but only 28 follow.
    msBadCoefs[20] = 40; // more coefficients than the block holds
    std::vector<Case> cases = {
        {mp3(44100, 2), 0},
        {mp3(22050, 1), 0},
        {mp3(44100, 0), -1},
        {mp3(44100, 3), -1},
        {mp3(0, 2), -1},
        {mp3(100001, 2), -1},
        {pcm, -1},
        {AdpcmFormat(codec::kTagImaAdpcm, 1, 256, 505), 0},
        {AdpcmFormat(codec::kTagMsAdpcm, 2, 512, 500), 0},
        {msShort, -1},
        {msBadCoefs, -1},
        {std::vector<uint8_t>(10, 0x55), -1},
    };
    // SuggestPcmFormat and OpenStream must agree: each accepts exactly the cases marked 0.
    for (size_t i = 0; i < cases.size(); ++i) {
        codec::WaveFormat out;
        EXPECT_EQ(codec::SuggestPcmFormat(cases[i].fmt.data(), uint32_t(cases[i].fmt.size()), &out),
                  cases[i].result)
            << i;
        codec::Stream* s = codec::OpenStream(cases[i].fmt.data(), uint32_t(cases[i].fmt.size()));
        EXPECT_EQ(s != nullptr, cases[i].result == 0) << i;
        // CloseStream is called here even when OpenStream returned null.
        codec::CloseStream(s);
    }
}

} // namespace
