// Sound handles, buffers and silence, start-up and shutdown, the music table, the capture header
// and full paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/core/handle.h"
#include "library/sound/sounddata.h"
#include "library/sound/system.h"
#include "platform/midi/midi.h"
#include "sound_fixtures.h"

namespace {

using namespace soundtest;

using SoundHandles = SoundSystem;

// Fills every one of the kHandleLimitSound slots. The last index checked is 4095, so the table
// holds 4096 entries.
TEST_F(SoundHandles, TableFillsReusesAndShrinks) {
    std::vector<int32_t> handles;
    for (int i = 0; i < kHandleLimitSound; ++i) {
        int32_t h = AddSoundData(-1);
        ASSERT_NE(h, -1) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(handles[0] & 0x7800FFFF, 0x10000000);
    EXPECT_EQ(handles[4095] & 0xFFFF, 4095);
    // With no free slot left, the add fails with -1 and writes the capacity message to the log.
    EXPECT_EQ(AddSoundData(-1), -1);
    EXPECT_TRUE(log_.Has("サウンドの数が許容量を越えました\n"));
    // A freed slot is taken again with a new check number; the stale handle is refused.
    ASSERT_EQ(DeleteSoundHandle(handles[100]), 0);
    // Slot 100 is the only free one, so the new handle must land there. It differs from the old
    // handle only outside the low 16 bits, and that difference is what makes the old handle fail
    // in GetSoundData.
    int32_t again = AddSoundData(-1);
    EXPECT_EQ(again & 0xFFFF, 100);
    EXPECT_NE(again, handles[100]);
    EXPECT_EQ(GetSoundData(handles[100]), nullptr);
    EXPECT_NE(GetSoundData(again), nullptr);
    // A deleted handle comes back as itself; a live one is not taken twice.
    ASSERT_EQ(DeleteSoundHandle(handles[7]), 0);
    // Passing a deleted handle back in restores that exact value. Passing it again while it is
    // live returns -1 rather than giving out a duplicate.
    EXPECT_EQ(AddSoundData(handles[7]), handles[7]);
    EXPECT_EQ(AddSoundData(handles[7]), -1);
    // Deleting from the top moves the used end down past empty slots.
    ASSERT_EQ(DeleteSoundHandle(handles[4094]), 0);
    // Slot 4095 is still live, so the used end stays at 4096 even though slot 4094 is now empty.
    EXPECT_EQ(GetSoundHandleUsedEnd(), 4096);
    ASSERT_EQ(DeleteSoundHandle(handles[4095]), 0);
    // Freeing 4095 makes the scan step down past the already empty 4094. It stops at 4094, the
    // count of slots up to the last live one.
    EXPECT_EQ(GetSoundHandleUsedEnd(), 4094);
    DeleteAllSoundHandles();
    EXPECT_EQ(GetSoundHandleCount(), 0);
    EXPECT_EQ(GetSoundHandleUsedEnd(), 0);
    // After DeleteAllSoundHandles, even the first handle is unknown, so deleting it fails.
    EXPECT_EQ(DeleteSoundHandle(handles[0]), -1);
    EXPECT_EQ(GetSoundData(0x08000000), nullptr); // a graph handle
    EXPECT_EQ(GetSoundData(-1), nullptr);
}

// Each case gives count, streamFlag, duplicate limit, then the expected buffer count and the byte
// size of each buffer.
TEST_F(SoundHandles, BuffersForStaticAndStreamSounds) {
    const WaveFormatEx f = MakePcmFormat(2, 16, 44100);
    struct Case {
        int32_t count, streamFlag, duplicatesAllowed;
        int32_t wantCount;
        uint32_t wantBytes;
    } cases[] = {{3, 0, -1, 3, 4000}, {20, 0, -1, 10, 4000}, {3, 0, 1, 2, 4000}, {1, 1, -1, 1, 6 * 176400}};
    for (const Case& c : cases) {
        int32_t h = AddSoundData(-1);
        // Set around the create call only, so the limit does not leak into DeleteSoundHandle or
        // the next case.
        AudioFailDuplicatesAfter(c.duplicatesAllowed);
        ASSERT_EQ(CreateSoundHandleBuffers(&f, 4000, c.streamFlag, c.count, h), 0);
        AudioFailDuplicatesAfter(-1);
        SoundData* s = GetSoundData(h);
        EXPECT_EQ(s->bufferCount, c.wantCount);
        EXPECT_EQ(s->streamFlag, c.streamFlag);
        for (int i = 0; i < kSoundBufferMax; ++i) {
            // Slots past wantCount must stay invalid; this catches buffers left set from an
            // earlier case in the same handle table.
            ASSERT_EQ(s->buffers[i].valid, i < c.wantCount ? 1 : 0) << i;
            if (i < c.wantCount) {
                EXPECT_EQ(s->buffers[i].buffer->Size(), c.wantBytes);
            }
        }
        if (c.streamFlag) {
            EXPECT_EQ(s->bufferBytes, int32_t(c.wantBytes));
            // A stream sound is linked in right after the list head; the final check shows
            // deleting unlinks it again.
            EXPECT_EQ(StreamSoundListHead()->next, &s->streamNode);
        }
        ASSERT_EQ(DeleteSoundHandle(h), 0);
    }
    EXPECT_EQ(StreamSoundListHead()->next, StreamSoundListTail());
}

// Each case makes the device refuse creation and expects the whole process to exit with code 255
// after logging that case's message.
TEST_F(SoundHandles, BufferTheDeviceRefusesEndsTheProcess) {
    const WaveFormatEx f = MakePcmFormat(2, 16, 44100);
    struct Case {
        int32_t streamFlag;
        const char* message;
    } cases[] = {{0, "DirectSoundBuffer の作成に失敗しました"},
                 {1, "ストリーム風サウンドバッファの作成に失敗しました"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streamFlag);
        // EXPECT_EXIT runs the block in a child process, so the exit does not end the test binary.
        EXPECT_EXIT(
            {
                static std::string want;
                want = SJ(c.message);
                SetLogDebugSink([](const char* t, size_t n) {
                    // The capture-less lambda cannot reach c, so the wanted text sits in a static.
                    // Printing LOGGED to stderr is what the death-test matcher looks for.
                    if (std::string(t, n).find(want) != std::string::npos) std::fputs("LOGGED\n", stderr);
                });
                const int32_t h = AddSoundData(-1);
                AudioSetFaults(kAudioFaultCreate);
                CreateSoundHandleBuffers(&f, 4000, c.streamFlag, 3, h);
                std::exit(3); // not reached
            },
            ::testing::ExitedWithCode(255), "LOGGED");
    }
}

// Each case gives the sample bits, the two region sizes, the bytes asked for, the silence byte and
// how many bytes each region should receive.
TEST_F(SoundHandles, SilenceStaysInsideTheRegions) {
    struct Case {
        uint16_t bits;
        uint32_t bytes1, bytes2, asked;
        uint8_t value;
        uint32_t written1, written2;
    } cases[] = {{8, 10, 6, 12, 128, 10, 2}, {16, 10, 6, 100, 0, 10, 6}, {16, 10, 0, 4, 0, 4, 0}};
    for (const Case& c : cases) {
        int32_t h = AddSoundData(-1);
        GetSoundData(h)->format = MakePcmFormat(1, c.bits, 8000);
        // Four extra 0x55 guard bytes on each region show any write past the stated length.
        std::vector<uint8_t> a(c.bytes1 + 4, 0x55), b(c.bytes2 + 4, 0x55);
        ASSERT_EQ(FillSoundSilence(h, a.data(), c.bytes1, c.bytes2 ? b.data() : nullptr, c.bytes2, c.asked),
                  0);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], i < c.written1 ? c.value : 0x55) << i;
        for (size_t i = 0; i < b.size(); ++i)
            ASSERT_EQ(b[i], i < c.written2 ? c.value : 0x55) << i;
        DeleteSoundHandle(h);
    }
    // An unknown handle is refused before any pointer is touched, so null regions are harmless
    // here.
    EXPECT_EQ(FillSoundSilence(-1, nullptr, 0, nullptr, 0, 0), -1);
}

TEST_F(SoundHandles, SampleLength) {
    int32_t h = AddSoundData(-1);
    SoundData* s = GetSoundData(h);
    s->format = MakePcmFormat(2, 16, 44100);
    s->pcmSize = 4000;
    // A static sound's length is pcmSize over the block size: 4000 bytes / (2 channels × 2 bytes)
    // = 1000 samples.
    EXPECT_EQ(GetSoundSampleLength(h), 1000);
    s->streamFlag = 1;
    s->totalSamples = 77;
    // For a stream sound the stored totalSamples wins over pcmSize.
    EXPECT_EQ(GetSoundSampleLength(h), 77);
    // Cleared again so the handle deletes as a static sound.
    s->streamFlag = 0;
    EXPECT_EQ(GetSoundSampleLength(-1), -1);
    DeleteSoundHandle(h);
}

TEST_F(SoundHandles, StartUpTwiceAndShutDown) {
    EXPECT_TRUE(log_.Has("DirectSound の初期化を行います\n"));
    EXPECT_TRUE(log_.Has("DirectSound の初期化は正常に終了しました\n"));
    EXPECT_TRUE(log_.Has(" セカンダリ MONO = OK  STEREO = OK \n"));
    EXPECT_TRUE(log_.Has("モジュール名:"));
    // Right after start-up the only live buffer is the silent one kept playing by the system.
    const uint32_t buffers = AudioLiveBufferCount(); // the silent buffer plays all along
    EXPECT_EQ(buffers, 1u);
    // A second start-up is refused and creates no extra buffer.
    EXPECT_EQ(InitializeDirectSound(), -1);
    EXPECT_EQ(AudioLiveBufferCount(), buffers);
    // Handles die with the system.
    int32_t h = AddSoundData(-1);
    const WaveFormatEx f = MakePcmFormat(1, 16, 22050);
    ASSERT_EQ(CreateSoundHandleBuffers(&f, 200, 0, 3, h), 0);
    int32_t m = AddMusicData(-1);
    ASSERT_NE(m, -1);
    // Music handles carry a different value in the masked high bits than sound handles.
    EXPECT_EQ((m & 0x78000000), 0x58000000);
    ASSERT_EQ(TerminateDirectSound(), 0);
    EXPECT_TRUE(log_.Has("DirectSound の終了処理は正常に終了しました\n"));
    // A second shutdown is refused.
    EXPECT_EQ(TerminateDirectSound(), -1);
    EXPECT_EQ(GetSoundData(h), nullptr);
    EXPECT_EQ(CheckMusicPlaying(m), -1);
    EXPECT_EQ(GetSoundHandleCount(), 0);
    EXPECT_EQ(GetMusicHandleCount(), 0);
    EXPECT_EQ(AudioLiveBufferCount(), 0u);
    // Started again so TearDown's TerminateDirectSound and its leak checks run against a live
    // system.
    ASSERT_EQ(InitializeDirectSound(), 0);
}

// Runs without the SoundSystem fixture, so each case starts and stops the system itself under
// overridden device caps.
TEST(SoundStartUp, PrimaryFormatFromTheDeviceCaps) {
    LogCapture log;
    AudioSetManualClock(true);
    struct Case {
        uint32_t flags, maxRate;
        bool formatFails;
        uint16_t channels, bits;
        uint32_t rate;
    } cases[] = {
        {kAudioCapsPrimaryStereo | kAudioCapsPrimary16Bit, 100000, false, 2, 16, 44100},
        {kAudioCapsPrimaryMono | kAudioCapsPrimary16Bit, 48000, false, 1, 16, 44100},
        {kAudioCapsPrimaryStereo | kAudioCapsPrimary8Bit, 22050, true, 2, 8, 22050},
    };
    for (const Case& c : cases) {
        AudioCaps caps{};
        caps.flags = c.flags;
        caps.maxSecondaryRate = c.maxRate;
        caps.minSecondaryRate = 100;
        AudioOverrideCaps(&caps);
        AudioSetFaults(c.formatFails ? uint32_t(kAudioFaultSetFormat) : 0u);
        ASSERT_EQ(InitializeDirectSound(), 0);
        WaveFormatEx p = GetSoundPrimaryFormat();
        EXPECT_EQ(p.channels, c.channels);
        EXPECT_EQ(p.bitsPerSample, c.bits);
        EXPECT_EQ(p.samplesPerSec, c.rate);
        EXPECT_EQ(log.Has("DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n"),
                  c.formatFails);
        TerminateDirectSound();
        AudioSetFaults(0);
        // Faults and caps are reset per case so the next start-up sees only its own settings.
        AudioOverrideCaps(nullptr);
    }
    AudioSetManualClock(false);
}

// With the device failing to open, start-up returns -1 and every later call on sounds or music is
// refused.
TEST(SoundStartUp, NoDeviceLeavesEverySoundCallRefused) {
    LogCapture log;
    AudioSetManualClock(true);
    AudioSetFaults(kAudioFaultOpen);
    EXPECT_EQ(InitializeDirectSound(), -1);
    AudioSetFaults(0);
    EXPECT_TRUE(log.Has("初期化に失敗しました\n"));
    EXPECT_FALSE(SoundSystemIsUp());
    EXPECT_EQ(AddMusicData(-1), -1);
    EXPECT_EQ(GetSoundData(0x10000000), nullptr);
    EXPECT_EQ(GetSoundSampleLength(0x10000000), -1);
    EXPECT_EQ(FillSoundSilence(0x10000000, nullptr, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(TerminateDirectSound(), -1);
    AudioSetManualClock(false);
}

// The capture header is 46 bytes with an 18-byte fmt chunk. With no data the RIFF size is 46 − 8 =
// 38.
TEST(WaveCapture, HeaderBytes) {
    const uint8_t zero[46] = {'R', 'I', 'F', 'F', 38, 0, 0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                              18,  0,   0,   0,   1,  0, 2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1, 2,   0,
                              4,   0,   16,  0,   0,  0, 'd', 'a', 't',  'a',  0,   0,   0,    0};
    uint8_t h[46];
    BuildWaveCaptureHeader(0, h);
    EXPECT_EQ(std::vector<uint8_t>(h, h + 46), std::vector<uint8_t>(zero, zero + 46));
    // 1000 stereo 16-bit frames are 1000 × 4 = 4000 data bytes, so the RIFF size becomes 4000 + 38
    // = 4038.
    BuildWaveCaptureHeader(1000, h);
    std::vector<uint8_t> thousand(zero, zero + 46);
    thousand[4] = 0xC6; // 4038
    thousand[5] = 0x0F;
    thousand[42] = 0xA0; // 4000
    thousand[43] = 0x0F;
    EXPECT_EQ(std::vector<uint8_t>(h, h + 46), thousand);
    // The file: frames, then the header written over the start at the finish.
    EXPECT_EQ(FinishWaveCapture(), -1);
    ASSERT_EQ(StartWaveCapture("capture.wav"), 0);
    std::vector<int16_t> frames(2 * 1000, 7);
    ASSERT_EQ(AddWaveCaptureFrames(frames.data(), 1000), 0);
    ASSERT_EQ(FinishWaveCapture(), 0);
    FILE* f = std::fopen("capture.wav", "rb");
    ASSERT_NE(f, nullptr);
    // The read asks for 10 bytes more than expected, so a longer file would be caught by the size
    // check.
    std::vector<uint8_t> file(46 + 4000 + 10);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    std::remove("capture.wav");
    ASSERT_EQ(file.size(), 46u + 4000);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 46), thousand);
}

// Each case gives relative path, base, expected result and expected output. Both slash kinds
// separate, and a leading separator makes the path absolute. ".." clamps at the root, and an empty
// relative path gives the base. A doubled or trailing separator is refused.
TEST(FullPath, Table) {
    struct Case {
        const char* relative;
        const char* base;
        int result;
        const char* out;
    } cases[] = {
        {"a/b.txt", "/home/u", 0, "/home/u/a/b.txt"},
        {"a\\b.txt", "/home/u/", 0, "/home/u/a/b.txt"},
        {"/etc/x", "/home/u", 0, "/etc/x"},
        {"\\etc\\x", "/home/u", 0, "/etc/x"},
        {"../x", "/home/u", 0, "/home/x"},
        {"../../../x", "/home/u", 0, "/x"},
        {"./a/./b", "/home", 0, "/home/a/b"},
        {"..", "/", 0, "/"},
        {"", "/home/u", 0, "/home/u"},
        {"a//b", "/home", -1, ""},
        {"a/", "/home", -1, ""},
        // "ソ" is 0x83 0x5C in Shift-JIS: its trail byte is no separator.
        {"\x83\x5C/x", "/d", 0, "/d/\x83\x5C/x"},
    };
    for (const Case& c : cases) {
        char out[64] = "unchanged";
        ASSERT_EQ(BuildFullPath(c.relative, out, sizeof out, c.base), c.result) << c.relative;
        if (c.result == 0) {
            EXPECT_STREQ(out, c.out) << c.relative;
        }
    }
    char tiny[8];
    // The full path "/abcdefgh" needs 9 characters plus the terminator, more than 8 bytes, so it
    // fails.
    EXPECT_EQ(BuildFullPath("abcdefgh", tiny, sizeof tiny, "/"), -1);
    char cwd[512];
    // A null base takes the working directory, which must come out absolute.
    ASSERT_EQ(BuildFullPath("x", cwd, sizeof cwd, nullptr), 0);
    EXPECT_EQ(cwd[0], '/');
}

using MusicHandles = SoundSystem;

// After each finish, RefreshMusicPlayFlags must start a looping MIDI device again. Stopping the
// handle closes the device and zeroes its id.
TEST_F(MusicHandles, NotifyRestartsALoopingMusicAndStopCloses) {
    // A one-note MIDI file played as the music device.
    std::vector<uint8_t> track = {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    // A standard MIDI file header with one track of 480 ticks per quarter note. The single-byte
    // length field holds the 12-byte track.
    std::vector<uint8_t> smf = {'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
                                1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    smf.insert(smf.end(), track.begin(), track.end());
    FILE* f = std::fopen("music.mid", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(smf.data(), 1, smf.size(), f);
    std::fclose(f);
    int32_t m = AddMusicData(-1);
    MciMusicState& mci = GetMciMusicState();
    mci.deviceId = midi::Open("music.mid");
    ASSERT_GT(mci.deviceId, 0);
    mci.loop = 1;
    // The notify handler starts the first play itself, so the handle reports playing.
    HandleMciMusicNotify(); // the first play
    EXPECT_EQ(CheckMusicPlaying(m), 1);
    int restarts = 0;
    // Mixes at most 40 rounds of 4410 frames on the manual clock. A round where the device reports
    // finished counts as a restart, and the refresh right after must leave it playing.
    for (int i = 0; i < 40 && restarts < 2; ++i) {
        Mix(4410);
        if (midi::IsPlaying(mci.deviceId) == 0) ++restarts;
        RefreshMusicPlayFlags();
        EXPECT_EQ(midi::IsPlaying(mci.deviceId), 1);
    }
    EXPECT_EQ(restarts, 2);
    ASSERT_EQ(StopMusicHandle(m), 0);
    EXPECT_EQ(CheckMusicPlaying(m), 0);
    EXPECT_EQ(mci.deviceId, 0);
    EXPECT_EQ(DeleteMusicHandle(m), 0);
    // Once deleted, the handle is unknown and gives -1.
    EXPECT_EQ(CheckMusicPlaying(m), -1);
    std::remove("music.mid");
}

} // namespace
