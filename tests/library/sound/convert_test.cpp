// The sound converter: WAV layouts, compressed WAV, MP3 probes and frame headers, Ogg Vorbis
// sizes, random access after seeks, and the WAV file image.
#include "library/sound/convert.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codec/encoded_fixtures.h"
#include "sound_fixtures.h"

namespace {

using namespace soundtest;

// Both results start at -1, so a step that never ran reads like a failure; setup holds the setup
// result and whole holds the conversion result.
struct Converted {
    int setup = -1;
    WaveFormatEx format{};
    std::vector<uint8_t> pcm;
    int whole = -1;
};

// Sets up, converts whole and terminates, checking that nothing stays allocated.
Converted ConvertWhole(const std::vector<uint8_t>& file) {
    Converted out;
    // The allocation count is sampled here and compared at the end, so any block the converter
    // leaves behind fails the test.
    const int blocks = GetAllocCount();
    {
        // The source lives only inside this block, so it is destroyed before the count is
        // compared.
        Source src(file);
        SoundConvert c{};
        out.setup = SetupSoundConvert(&c, src.get());
        if (out.setup == 0) {
            void* pcm = nullptr;
            int32_t size = 0;
            // The PCM buffer is allocated by the converter; it is copied out and released with
            // FreeMemory, or the count check would fail.
            out.whole = ConvertSoundToMemory(&c, &out.format, &pcm, &size);
            if (out.whole == 0) {
                out.pcm.assign(static_cast<uint8_t*>(pcm), static_cast<uint8_t*>(pcm) + size);
                FreeMemory(pcm);
            }
            // The first terminate returns 0 and a second one returns -1, so a repeated terminate
            // is refused rather than run twice.
            EXPECT_EQ(TerminateSoundConvert(&c), 0);
            EXPECT_EQ(TerminateSoundConvert(&c), -1);
        }
    }
    EXPECT_EQ(GetAllocCount(), blocks) << "no block left behind";
    return out;
}

TEST(SoundConvertWave, Layouts) {
    const std::vector<uint8_t> pcm = Bytes(400);
    std::vector<uint8_t> odd = {1, 2, 3};
    // With the bits field at 0, the expected 16 bits per sample matches a block align of 4 over 2
    // channels.
    std::vector<uint8_t> fmt16garbage = FmtBody(1, 2, 22050, 0, 16, 4); // bits field 0: derived
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int setup;
        int whole;
        uint16_t channels, bits;
        uint32_t rate;
        size_t bytes;
    } cases[] = {
        {"16-byte fmt", Riff({{"fmt ", fmt16garbage}, {"data", pcm}}), 0, 0, 2, 16, 22050, 400},
        {"18-byte fmt", Riff({{"fmt ", FmtBody(1, 1, 44100, 16, 18)}, {"data", pcm}}), 0, 0, 1, 16, 44100,
         400},
        {"40-byte fmt", Riff({{"fmt ", FmtBody(1, 2, 44100, 8, 40)}, {"data", pcm}}), 0, 0, 2, 8, 44100, 400},
        {"odd chunk before data",
         Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"LIST", odd}, {"data", pcm}}), 0, 0, 2, 16, 44100,
         400},
        {"data beyond the file", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", pcm, 100000}}), 0, 0,
         2, 16, 44100, 400},
        {"truncated mid-block", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", Bytes(402), 1000}}), 0,
         0, 2, 16, 44100, 400},
        {"empty data", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", {}}}), 0, -1, 0, 0, 0, 0},
        {"channels 0", Riff({{"fmt ", FmtBody(1, 0, 44100, 16, 16, 4)}, {"data", pcm}}), -1, -1, 0, 0, 0, 0},
        {"3 channels", Riff({{"fmt ", FmtBody(1, 3, 44100, 16, 18)}, {"data", pcm}}), -1, -1, 0, 0, 0, 0},
        {"24 bits", Riff({{"fmt ", FmtBody(1, 2, 44100, 24, 18)}, {"data", pcm}}), -1, -1, 0, 0, 0, 0},
        {"rate 50", Riff({{"fmt ", FmtBody(1, 2, 50, 16, 18)}, {"data", pcm}}), -1, -1, 0, 0, 0, 0},
        {"fmt of 14 bytes", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 14)}, {"data", pcm}}), -1, -1, 0, 0, 0,
         0},
        {"huge chunk",
         Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"JUNK", odd, 0xFFFFFFF0u}, {"data", pcm}}), -1, -1, 0,
         0, 0, 0},
        {"huge fmt", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16), 0x7FFFFFF0u}, {"data", pcm}}), -1, -1, 0, 0,
         0, 0},
        {"no data chunk", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"LIST", odd}}), -1, -1, 0, 0, 0, 0},
        {"fmt not first", Riff({{"LIST", odd}, {"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", pcm}}), -1,
         -1, 0, 0, 0, 0},
        {"unknown tag", Riff({{"fmt ", FmtBody(0x99, 2, 44100, 16, 18)}, {"data", pcm}}), -1, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Converted got = ConvertWhole(c.file);
        ASSERT_EQ(got.setup, c.setup);
        // A refused setup, or a failed whole conversion, leaves nothing else to check for that
        // case.
        if (c.setup != 0) continue;
        ASSERT_EQ(got.whole, c.whole);
        if (c.whole != 0) continue;
        EXPECT_EQ(got.format.formatTag, 1);
        EXPECT_EQ(got.format.channels, c.channels);
        EXPECT_EQ(got.format.bitsPerSample, c.bits);
        EXPECT_EQ(got.format.samplesPerSec, c.rate);
        // The derived fields must agree; for 2 channels at 16 bits, blockAlign is 4 and
        // avgBytesPerSec is 44100 x 4 = 176400.
        EXPECT_EQ(got.format.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(got.format.avgBytesPerSec, c.rate * got.format.blockAlign);
        // The data-beyond-the-file case keeps the 400 bytes actually present; the truncated case
        // has 402 bytes present and 1000 declared, and keeps 400, because the 2 trailing bytes are
        // less than a block of 4.
        ASSERT_EQ(got.pcm.size(), c.bytes);
        // Only the truncated case, whose name starts with 't', has data other than pcm, so it is
        // compared against the first 400 bytes of Bytes(402).
        EXPECT_TRUE(
            std::equal(got.pcm.begin(), got.pcm.end(), c.name[0] == 't' ? Bytes(402).begin() : pcm.begin()));
    }
}

TEST(SoundConvertWave, CompressedWaveDecodesThroughTheCodec) {
    // IMA-ADPCM, mono, blocks of 36 bytes: a header and 32 bytes of nibbles, 65 samples each.
    std::vector<uint8_t> fmt = FmtBody(0x11, 1, 8000, 4, 20, 36);
    fmt[16] = 2;  // extra size
    fmt[18] = 65; // samples per block
    std::vector<uint8_t> data;
    for (int b = 0; b < 5; ++b) {
        std::vector<uint8_t> block(36, 0x11);
        // Bytes 0 and 1 hold the block's first sample as the little-endian value b x 10, which is
        // read back after decoding.
        block[0] = uint8_t(b * 10);
        block[1] = 0;
        block[2] = 20;
        block[3] = 0;
        data.insert(data.end(), block.begin(), block.end());
    }
    Converted got = ConvertWhole(Riff({{"fmt ", fmt}, {"data", data}}));
    ASSERT_EQ(got.setup, 0);
    ASSERT_EQ(got.whole, 0);
    EXPECT_EQ(got.format.formatTag, 1);
    EXPECT_EQ(got.format.bitsPerSample, 16);
    EXPECT_EQ(got.format.samplesPerSec, 8000u);
    // Five blocks of 65 samples at 2 bytes each give 650 bytes of 16-bit PCM.
    ASSERT_EQ(got.pcm.size(), 5u * 65 * 2);
    // Each block starts with its header sample.
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(got.pcm[size_t(b) * 130], b * 10);
}

TEST(MpegFrameHeader, Table) {
    struct Case {
        uint8_t h[4];
        int result, layer = 0, version = 0, channels = 0, rate = 0, bitRate = 0, bytes = 0, samples = 0;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, 0, 2, 1, 2, 44100, 128, 417, 1152}, // MPEG-1 layer III
        {{0xFF, 0xFB, 0x92, 0xC4}, 0, 2, 1, 1, 44100, 128, 418, 1152}, // padded, mono
        {{0xFF, 0xFB, 0xE4, 0x00}, 0, 2, 1, 2, 48000, 320, 960, 1152},
        {{0xFF, 0xFD, 0x80, 0x00}, 0, 1, 1, 2, 44100, 128, 417, 1152},   // layer II
        {{0xFF, 0xFF, 0x80, 0x00}, 0, 0, 1, 2, 44100, 256, 69 * 4, 384}, // layer I: (12000*256/44100)*4
        {{0xFF, 0xFF, 0x82, 0x00}, 0, 0, 1, 2, 44100, 256, 70 * 4, 384},
        {{0xFF, 0xF3, 0x80, 0x00}, 0, 2, 2, 2, 22050, 64, 208, 576}, // MPEG-2 layer III
        {{0xFF, 0xF3, 0x42, 0x00}, 0, 2, 2, 2, 22050, 32, 105, 576},
        {{0xFF, 0xF3, 0x88, 0x00}, 0, 2, 2, 2, 16000, 64, 288, 576},
        {{0xFE, 0xFB, 0x90, 0x44}, -2},
        {{0xFF, 0xEB, 0x90, 0x44}, -2},
        {{0xFF, 0xF9, 0x90, 0x44}, -1}, // layer field 00
        {{0xFF, 0xFB, 0xF0, 0x44}, -1}, // bit-rate index 15
        {{0xFF, 0xFB, 0x9C, 0x44}, -1}, // sample-rate index 3
        {{0xFF, 0xFB, 0x00, 0x44}, -1}, // free format
    };
    for (const Case& c : cases) {
        MpegFrameHeader f{};
        // Result -2 is expected when the sync bits are absent and -1 when a field is invalid; on
        // any nonzero result the other fields are not checked.
        ASSERT_EQ(ParseMpegFrameHeader(c.h, &f), c.result) << std::hex << int(c.h[1]) << " " << int(c.h[2]);
        if (c.result != 0) continue;
        EXPECT_EQ(f.layer, c.layer);
        EXPECT_EQ(f.version, c.version);
        EXPECT_EQ(f.channels, c.channels);
        EXPECT_EQ(f.sampleRate, c.rate);
        EXPECT_EQ(f.bitRate, c.bitRate);
        // Frame sizes follow the standard formula: MPEG-1 layer III at 128 kbit/s and 44100 Hz
        // gives 144 x 128000 / 44100 = 417, or 418 with padding, and MPEG-2 layer III at 64 kbit/s
        // and 22050 Hz gives 72 x 64000 / 22050 = 208.
        EXPECT_EQ(f.frameBytes, c.bytes) << std::hex << int(c.h[1]) << " " << int(c.h[2]);
        EXPECT_EQ(f.samplesPerFrame, c.samples);
    }
}

// The ID3v2 size is split into four 7-bit groups, so no size byte has its top bit set; the tag
// takes 10 bytes plus size, or 20 plus size with a footer.
std::vector<uint8_t> Id3v2(int major, uint8_t flags, uint32_t size, bool footer) {
    std::vector<uint8_t> t = {'I',
                              'D',
                              '3',
                              uint8_t(major),
                              0,
                              flags,
                              uint8_t((size >> 21) & 0x7F),
                              uint8_t((size >> 14) & 0x7F),
                              uint8_t((size >> 7) & 0x7F),
                              uint8_t(size & 0x7F)};
    // A body full of sync-like bytes: they must not be taken for frames.
    for (uint32_t i = 0; i < size; ++i)
        t.push_back(i % 2 ? 0xFB : 0xFF);
    if (footer) {
        // The footer repeats the header's version, flags and size bytes under the reversed marker.
        std::vector<uint8_t> f = {'3', 'D', 'I', uint8_t(major), 0, flags, t[6], t[7], t[8], t[9]};
        t.insert(t.end(), f.begin(), f.end());
    }
    return t;
}

TEST(SoundConvertMp3, ProbesCountEveryFrameAndKeepEverySample) {
    const fixtures::Mp3 mp3 = fixtures::MakeMp3(44100, 2, 30000, 128);
    // Each frame gives 1152 samples at 4 bytes each (2 channels of 16 bits).
    const size_t expected = size_t(mp3.frames) * 1152 * 4;
    // A 128-byte ID3v1 trailer starts with "TAG"; the rest is 0xFF, which resembles sync bytes.
    std::vector<uint8_t> trailer(128, 0xFF);
    trailer[0] = 'T';
    trailer[1] = 'A';
    trailer[2] = 'G';
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int setup;
        int32_t dataStart = 0; // where the first frame lies
    } cases[] = {
        {"plain frames", mp3.bytes, 0, 0},
        {"ID3v2.3", join({Id3v2(3, 0, 300, false), mp3.bytes}), 0, 10 + 300},
        {"ID3v2.4 with footer", join({Id3v2(4, 0x10, 301, true), mp3.bytes}), 0, 20 + 301},
        {"ID3v1 trailer", join({mp3.bytes, trailer}), 0, 0},
        {"all three", join({Id3v2(4, 0x10, 64, true), mp3.bytes, trailer}), 0, 20 + 64},
        {"junk before the frames", join({std::vector<uint8_t>(77, 0x20), mp3.bytes}), 0, 77},
        {"stray sync bytes after the frames", join({mp3.bytes, Id3v2(3, 0, 200, false)}), 0, 0},
        {"128 bytes", std::vector<uint8_t>(mp3.bytes.begin(), mp3.bytes.begin() + 128), -1},
        {"free format", join({{0xFF, 0xFB, 0x00, 0x44}, std::vector<uint8_t>(4000, 0)}), -1},
        {"no frame", std::vector<uint8_t>(5000, 0x55), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src(c.file);
        SoundConvert conv{};
        ASSERT_EQ(SetupSoundConvert(&conv, src.get()), c.setup);
        if (c.setup != 0) continue;
        EXPECT_EQ(conv.kind, kSoundConvertAcm);
        // dataStart must skip every leading tag and byte of junk, and dataSize must count only the
        // frames, so tags and the trailer never add samples.
        EXPECT_EQ(conv.dataStart, c.dataStart);
        EXPECT_EQ(conv.dataSize, int32_t(mp3.bytes.size()));
        EXPECT_EQ(conv.totalSamples, mp3.frames * 1152);
        EXPECT_EQ(size_t(GetSoundConvertDestSize(&conv)), expected);
        // The probe converter is ended before ConvertWhole opens its own, so the allocation count
        // sampled inside ConvertWhole is not disturbed.
        TerminateSoundConvert(&conv);
        Converted got = ConvertWhole(c.file);
        ASSERT_EQ(got.whole, 0);
        EXPECT_EQ(got.pcm.size(), expected);
        EXPECT_EQ(got.format.channels, 2);
        EXPECT_EQ(got.format.samplesPerSec, 44100u);
        EXPECT_EQ(got.format.bitsPerSample, 16);
    }
}

TEST(SoundConvertOgg, ConvertsToItsExactSize) {
    for (int channels : {1, 2}) {
        const int frames = 12345;
        std::vector<uint8_t> ogg = fixtures::MakeOgg(22050, channels, frames);
        Source src(ogg);
        SoundConvert c{};
        ASSERT_EQ(SetupSoundConvert(&c, src.get()), 0);
        EXPECT_EQ(c.kind, kSoundConvertOgg);
        // The destination size is frames + 44100 per channel at 2 bytes, larger than the real
        // output: for mono that is (12345 + 44100) x 2 = 112890, against 24690 bytes actually
        // produced.
        EXPECT_EQ(GetSoundConvertDestSize(&c), (frames + 44100) * channels * 2);
        TerminateSoundConvert(&c);
        Converted got = ConvertWhole(ogg);
        ASSERT_EQ(got.whole, 0);
        EXPECT_EQ(got.pcm.size(), size_t(frames) * channels * 2);
        EXPECT_EQ(got.format.samplesPerSec, 22050u);
        EXPECT_EQ(got.format.channels, channels);
    }
    // Chained streams: links of the first link's format play on; the sound ends at a link of
    // another format instead of changing format silently.
    struct Chain {
        int rate2, frames2;
        size_t bytes;
    } chains[] = {{22050, 4000, 7000 * 2}, {44100, 4000, 3000 * 2}};
    for (const Chain& c : chains) {
        std::vector<uint8_t> chained = fixtures::MakeOgg(22050, 1, 3000);
        const std::vector<uint8_t> second = fixtures::MakeOgg(c.rate2, 1, c.frames2, 5678);
        chained.insert(chained.end(), second.begin(), second.end());
        Converted got = ConvertWhole(chained);
        ASSERT_EQ(got.whole, 0) << c.rate2;
        EXPECT_EQ(got.pcm.size(), c.bytes) << c.rate2;
    }
    // A damaged stream is refused, not half-read.
    std::vector<uint8_t> ogg = fixtures::MakeOgg(22050, 1, 1000);
    // A stream cut to 60 bytes must fail at setup, not during conversion.
    ogg.resize(60);
    EXPECT_EQ(ConvertWhole(ogg).setup, -1);
}

// Reading after a seek to sample s gives the bytes from s x block align of the whole conversion.
void CheckRandomAccess(const std::vector<uint8_t>& file, const std::vector<int32_t>& seeks,
                       int32_t loopStart) {
    Converted whole = ConvertWhole(file);
    ASSERT_EQ(whole.whole, 0);
    const int32_t block = whole.format.blockAlign;
    Source src(file);
    SoundConvert c{};
    ASSERT_EQ(SetupSoundConvert(&c, src.get()), 0);
    // The look-ahead is set in bytes, as the loop start in samples times the block size.
    c.SoundLoopLookAhead = loopStart * block;
    std::vector<uint8_t> buf(7000);
    for (int32_t s : seeks) {
        SCOPED_TRACE(s);
        ASSERT_EQ(SeekSoundConvert(&c, s), 0);
        // Read on well past the loop start, so the look-ahead decoder has gone ahead.
        const size_t from = size_t(s) * block;
        size_t at = from;
        // Each seek is followed by up to 20 reads of 7000 bytes, stopping at the end of the data.
        for (int i = 0; i < 20 && at < whole.pcm.size(); ++i) {
            int32_t n = ReadSoundConvert(&c, buf.data(), int32_t(buf.size()));
            ASSERT_GT(n, 0);
            // Every read must match the whole conversion at the same byte offset, whatever decoder
            // served it.
            ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + n, whole.pcm.begin() + at)) << "at " << at;
            at += size_t(n);
        }
    }
    // At the end: 0 and the end flag; a seek then clears it even when it is tiny.
    while (ReadSoundConvert(&c, buf.data(), int32_t(buf.size())) > 0) {
    }
    EXPECT_EQ(c.endFlag, 1);
    EXPECT_EQ(ReadSoundConvert(&c, buf.data(), 100), 0);
    // After the end, a seek to the last sample must clear the end flag, and the next read must
    // return exactly one block.
    const int32_t last = int32_t(whole.pcm.size() / block) - 1;
    ASSERT_EQ(SeekSoundConvert(&c, last), 0);
    EXPECT_EQ(c.endFlag, 0);
    EXPECT_EQ(ReadSoundConvert(&c, buf.data(), 100), block);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + block, whole.pcm.end() - block));
    // Away from the end a move of under 16 bytes changes nothing.
    ASSERT_EQ(SeekSoundConvert(&c, 100), 0);
    ReadSoundConvert(&c, buf.data(), block);
    // Reading one block moves the position by a single block, under 16 bytes, so seeking back to
    // 100 must leave outputPosition as it was.
    const int32_t before = c.outputPosition;
    ASSERT_EQ(SeekSoundConvert(&c, 100), 0);
    EXPECT_EQ(c.outputPosition, before);
    TerminateSoundConvert(&c);
}

TEST(SoundConvertSeek, RandomAccessMatchesTheWholeConversion) {
    {
        SCOPED_TRACE("PCM");
        // 400000 bytes at a block of 4 give 100000 samples, so every seek lands inside the data.
        CheckRandomAccess(Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", Bytes(400000)}}),
                          {0, 5000, 1000, 70000, 3}, 0);
    }
    {
        SCOPED_TRACE("Ogg");
        CheckRandomAccess(fixtures::MakeOgg(44100, 2, 100000), {0, 50000, 1234, 99000, 7}, 0);
    }
    {
        SCOPED_TRACE("MP3 with a loop start");
        // Forward, back to the loop start (the look-ahead takes over), back before the look-ahead's
        // position (a fresh decoder), and forward again.
        fixtures::Mp3 mp3 = fixtures::MakeMp3(44100, 2, 150000, 128);
        // The seeks move forward, back to the loop start at 40000 after passing it, back to 1000
        // before the look-ahead, then forward to 140000.
        CheckRandomAccess(mp3.bytes, {0, 30000, 60000, 40000, 100000, 40000, 1000, 140000}, 40000);
    }
}

TEST(WaveFileImage, BytesAndRoundTrip) {
    uint8_t fmt[18];
    WaveFormatEx f{};
    f.formatTag = 1;
    f.channels = 1;
    f.samplesPerSec = 8000;
    f.avgBytesPerSec = 8000;
    f.blockAlign = 1;
    f.bitsPerSample = 8;
    codec::WriteWaveFormat(f, fmt);
    const uint8_t data[3] = {0x80, 0x90, 0x70};
    void* image = nullptr;
    int32_t size = 0;
    // The image holds a 12-byte RIFF header, an 8-byte fmt header with its 18-byte body, and an
    // 8-byte data header with 3 bytes.
    ASSERT_EQ(BuildWaveFileImage(&image, &size, fmt, 18, data, 3), 0);
    // The RIFF size is 4 + (8 + 18) + (8 + 3) = 41, and 0x1F40 is 8000; no pad byte follows the
    // odd 3-byte data, so the image is 49 bytes.
    const std::vector<uint8_t> want = {'R', 'I', 'F',  'F',  41, 0, 0, 0,    'W',  'A', 'V', 'E',  'f',
                                       'm', 't', ' ',  18,   0,  0, 0, 1,    0,    1,   0,   0x40, 0x1F,
                                       0,   0,   0x40, 0x1F, 0,  0, 1, 0,    8,    0,   0,   0,    'd',
                                       'a', 't', 'a',  3,    0,  0, 0, 0x80, 0x90, 0x70};
    std::vector<uint8_t> got(static_cast<uint8_t*>(image), static_cast<uint8_t*>(image) + size);
    FreeMemory(image);
    EXPECT_EQ(got, want);
    // Converting the image back must return the same three 8-bit samples.
    Converted back = ConvertWhole(got);
    ASSERT_EQ(back.whole, 0);
    EXPECT_EQ(back.pcm, std::vector<uint8_t>(data, data + 3));
}

} // namespace
