// The mixer with the manual clock: formats, cursors, looping, volume, frequency, duplicates and
// locks, checked on captured output.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "wait_until.h"

namespace {

// blockAlign and avgBytesPerSec follow from the other fields, so a case that needs a mismatch
// edits them afterwards.
AudioFormat Pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
    AudioFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

class Mixer : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioSetManualClock(true);
        // The device opens under the manual clock, so output only advances when the test calls
        // Mix.
        ASSERT_EQ(AudioOpenDevice(), 0);
        AudioSetCapture(true);
    }
    void TearDown() override {
        // Buffers collected in made_ are released before the device closes; the live count must
        // then be zero.
        for (AudioBuffer* b : made_)
            AudioReleaseBuffer(b);
        AudioSetCapture(false);
        AudioSetFaults(0);
        AudioCloseDevice();
        AudioSetManualClock(false);
        EXPECT_EQ(AudioLiveBufferCount(), 0u);
    }
    // A 16-bit stereo buffer holding the given frames (left, right).
    AudioBuffer* Stereo(const std::vector<int16_t>& lr, uint32_t rate = 44100) {
        // The byte size is lr.size() × 2, since lr holds 16-bit values, two per frame.
        AudioBuffer* b = AudioCreateBuffer(Pcm(2, 16, rate), uint32_t(lr.size() * 2), 0x80E2);
        EXPECT_NE(b, nullptr);
        Fill(b, 0, lr.data(), uint32_t(lr.size() * 2));
        made_.push_back(b);
        return b;
    }
    // Writes through Lock so a range that wraps past the end is split into both returned regions.
    static void Fill(AudioBuffer* b, uint32_t offset, const void* src, uint32_t bytes) {
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(b->Lock(offset, bytes, &p1, &n1, &p2, &n2), 0);
        std::memcpy(p1, src, n1);
        if (n2) std::memcpy(p2, static_cast<const uint8_t*>(src) + n1, n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), 0);
    }
    // Mix returns interleaved left and right samples, two int16 values per frame.
    static std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        AudioMixFrames(out.data(), frames);
        return out;
    }
    // The left and right ramps step by +7 and −5, so a wrong offset or swapped channel shows in
    // the output.
    static std::vector<int16_t> Ramp(uint32_t frames) {
        std::vector<int16_t> v;
        for (uint32_t i = 0; i < frames; ++i) {
            v.push_back(int16_t(i * 7 - 3000));
            v.push_back(int16_t(-int(i) * 5 + 2000));
        }
        return v;
    }
    std::vector<AudioBuffer*> made_;
};

// Accepted: 1 or 2 channels, 8 or 16 bits, 100 to 100000 Hz, format tag 1, blockAlign equal to
// channels × bits / 8, and a non-zero size that is a multiple of blockAlign. 3 bytes fails for a
// 4-byte block; 99 and 100001 Hz fall just outside.
TEST_F(Mixer, CreationRefusesWhatCannotPlay) {
    struct Case {
        AudioFormat format;
        uint32_t bytes;
        bool ok;
    } cases[] = {
        {Pcm(2, 16, 44100), 4, true},
        {Pcm(1, 8, 100), 1, true},
        {Pcm(1, 16, 100000), 2, true},
        {Pcm(2, 16, 44100), 0, false},
        {Pcm(2, 16, 44100), 3, false},
        {Pcm(0, 16, 44100), 4, false},
        {Pcm(3, 16, 44100), 6, false},
        {Pcm(2, 24, 44100), 6, false},
        {Pcm(2, 16, 99), 4, false},
        {Pcm(2, 16, 100001), 4, false},
        {[] {
             auto f = Pcm(2, 16, 44100);
             f.blockAlign = 2;
             return f;
         }(),
         4, false},
        {[] {
             auto f = Pcm(2, 16, 44100);
             f.formatTag = 2;
             return f;
         }(),
         4, false},
    };
    for (const Case& c : cases) {
        AudioBuffer* b = AudioCreateBuffer(c.format, c.bytes, 0);
        EXPECT_EQ(b != nullptr, c.ok) << c.format.channels << " ch " << c.format.bitsPerSample << " bits "
                                      << c.format.samplesPerSec << " Hz " << c.bytes;
        // Also called with the null from a refused create.
        AudioReleaseBuffer(b);
    }
}

TEST_F(Mixer, LoopingBufferWrapsSampleExact) {
    std::vector<int16_t> data = Ramp(1000);
    AudioBuffer* b = Stereo(data);
    ASSERT_EQ(b->Play(true), 0);
    Mix(700);
    Mix(1800); // crosses the end twice, in uneven pieces
    Mix(13);
    std::vector<int16_t> got = AudioTakeCapture();
    // 700 + 1800 + 13 = 2513 frames were captured, and each must equal source frame i mod 1000.
    ASSERT_EQ(got.size(), 2513u * 2);
    for (size_t i = 0; i < 2513; ++i) {
        ASSERT_EQ(got[2 * i], data[2 * (i % 1000)]) << i;
        ASSERT_EQ(got[2 * i + 1], data[2 * (i % 1000) + 1]) << i;
    }
    uint32_t status = 0, play = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, kAudioStatusPlaying | kAudioStatusLooping);
    b->GetCurrentPosition(&play, nullptr);
    // The cursor ends at 2513 mod 1000 = 513 frames, 513 × 4 bytes.
    EXPECT_EQ(play, 513u * 4);
}

TEST_F(Mixer, OnceStopsAtItsEndAndRewinds) {
    std::vector<int16_t> data = Ramp(300);
    AudioBuffer* b = Stereo(data);
    b->Play(false);
    std::vector<int16_t> got = Mix(500);
    for (size_t i = 0; i < 300 * 2; ++i)
        ASSERT_EQ(got[i], data[i]) << i;
    // Past the 300 frames the one-shot buffer contributes nothing, so the mix is pure silence.
    for (size_t i = 300 * 2; i < got.size(); ++i)
        ASSERT_EQ(got[i], 0) << i;
    uint32_t status = 1, play = 1;
    b->GetStatus(&status);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(status, 0u);
    // Reaching the end clears the status and puts the cursor back to 0.
    EXPECT_EQ(play, 0u);
}

TEST_F(Mixer, StopKeepsTheCursorAndPlayResumes) {
    std::vector<int16_t> data = Ramp(1000);
    AudioBuffer* b = Stereo(data);
    b->Play(false);
    Mix(250);
    b->Stop();
    Mix(100); // silence while stopped
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 250u * 4);
    b->Play(false);
    Mix(100);
    // 163 is not a multiple of the 4-byte frame, so the cursor drops to 160, frame 40.
    ASSERT_EQ(b->SetCurrentPosition(40 * 4 + 3), 0); // inside a block: the block's start
    Mix(10);
    // A position equal to the buffer size, 4000 bytes, is out of range.
    EXPECT_EQ(b->SetCurrentPosition(1000 * 4), -1);
    std::vector<int16_t> got = AudioTakeCapture();
    // Captured frames: 250 played, 100 silent, 100 resumed, 10 after the seek, 460 in all.
    ASSERT_EQ(got.size(), 460u * 2);
    EXPECT_EQ(got[2 * 249], data[2 * 249]);
    EXPECT_EQ(got[2 * 250], 0);
    EXPECT_EQ(got[2 * 349], 0);
    // Output frame 350 resumes at source frame 250, where Stop left the cursor.
    EXPECT_EQ(got[2 * 350], data[2 * 250]);
    EXPECT_EQ(got[2 * 449], data[2 * 349]);
    // Output frame 450 is the first after the seek, so it plays source frame 40.
    EXPECT_EQ(got[2 * 450], data[2 * 40]);
}

TEST_F(Mixer, VolumeScalesByTenToTheHundredthsOverTwoThousand) {
    struct Case {
        int32_t volume;
        double gain;
    } cases[] = {{0, 1.0}, {-299, 0.7086}, {-2406, 0.0627}, {-600, 0.5012}, {-10000, 0.0}};
    for (const Case& c : cases) {
        std::vector<int16_t> data(2 * 64, 20000);
        AudioBuffer* b = Stereo(data);
        ASSERT_EQ(b->SetVolume(c.volume), 0);
        int32_t back = 1;
        b->GetVolume(&back);
        EXPECT_EQ(back, c.volume);
        b->Play(true);
        std::vector<int16_t> got = Mix(64);
        // got[10] is the left sample of frame 5, well inside the 64-frame buffer.
        EXPECT_NEAR(got[10] / 20000.0, c.gain, c.gain * 0.01 + 1e-4) << c.volume;
        b->Stop();
    }
    AudioBuffer* b = made_.back();
    // Valid volumes run from 0 down to −10000; one step past either end is refused.
    EXPECT_EQ(b->SetVolume(1), -1);
    EXPECT_EQ(b->SetVolume(-10001), -1);
}

TEST_F(Mixer, FrequencyResamplesAndMovesTheCursor) {
    struct Case {
        uint32_t hz;
        uint32_t mixed;
        uint32_t expectFrames; // source frames passed
    } cases[] = {{22050, 1000, 500}, {88200, 1000, 2000}, {100, 44100, 100}, {0, 300, 300}};
    for (const Case& c : cases) {
        AudioBuffer* b = Stereo(Ramp(4000), 44100);
        ASSERT_EQ(b->SetFrequency(c.hz), 0);
        b->Play(true);
        Mix(c.mixed);
        uint32_t play = 0;
        b->GetCurrentPosition(&play, nullptr);
        EXPECT_EQ(play, c.expectFrames * 4) << c.hz;
        b->Stop();
    }
    // Discards the capture of the cases above so the next mix starts fresh.
    AudioTakeCapture();
    // At half speed each source frame is held, the frame between two is interpolated.
    std::vector<int16_t> data = {0, 0, 1000, -1000, 2000, -2000, 3000, -3000};
    AudioBuffer* b = Stereo(data);
    b->SetFrequency(22050);
    b->Play(false);
    std::vector<int16_t> got = Mix(6);
    // Even output frames are source frames 0 to 2. Odd ones are midpoints, such as (0 + 1000) / 2
    // = 500.
    std::vector<int16_t> want = {0, 0, 500, -500, 1000, -1000, 1500, -1500, 2000, -2000, 2500, -2500};
    EXPECT_EQ(got, want);
    EXPECT_EQ(b->SetFrequency(99), -1);
    EXPECT_EQ(b->SetFrequency(100001), -1);
    uint32_t hz = 0;
    b->SetFrequency(0);
    b->GetFrequency(&hz);
    // Setting 0 reports the buffer's creation rate back, not 0.
    EXPECT_EQ(hz, 44100u);
}

TEST_F(Mixer, VectorAndPlainLoopsGiveTheSameOutput) {
    struct Case {
        uint32_t hz;
        int32_t volume;
    } cases[] = {{44100, 0}, {44100, -700}, {22050, 0}, {31234, -1500}, {96001, -10}, {100, -3000}};
    std::vector<int16_t> data;
    for (int i = 0; i < 5000; ++i) {
        // Pseudo-random full-range samples, so rounding or overflow differences between the paths
        // cannot cancel out.
        data.push_back(int16_t((i * 7919) % 65536 - 32768));
        data.push_back(int16_t((i * 104729) % 65536 - 32768));
    }
    for (const Case& c : cases) {
        std::vector<int16_t> out[2];
        for (int simd = 0; simd < 2; ++simd) {
            AudioUseSimd(simd == 1);
            AudioBuffer* b = Stereo(data);
            b->SetFrequency(c.hz);
            b->SetVolume(c.volume);
            // An odd starting frame and odd mix lengths (3001, 17001) keep the vector loop from
            // working only on aligned blocks.
            b->SetCurrentPosition(4 * 13);
            b->Play(true);
            out[simd] = Mix(3001);
            std::vector<int16_t> more = Mix(17001);
            out[simd].insert(out[simd].end(), more.begin(), more.end());
            b->Stop();
        }
        EXPECT_EQ(out[0], out[1]) << c.hz << " Hz, " << c.volume;
    }
    // Leaves the SIMD path on for later tests.
    AudioUseSimd(true);
}

TEST_F(Mixer, EightBitAndMonoReachBothChannels) {
    AudioBuffer* b8 = AudioCreateBuffer(Pcm(1, 8, 44100), 4, 0);
    made_.push_back(b8);
    const uint8_t bytes[4] = {128, 255, 0, 192};
    Fill(b8, 0, bytes, 4);
    b8->Play(false);
    std::vector<int16_t> got = Mix(4);
    // Unsigned 8-bit samples are centred on 128 and shifted left by 8: 255 gives 127 << 8, 0 gives
    // −128 << 8 = −32768. The mono value goes to both channels.
    std::vector<int16_t> want = {0, 0, 127 << 8, 127 << 8, -32768, -32768, 64 << 8, 64 << 8};
    EXPECT_EQ(got, want);
}

TEST_F(Mixer, SumsAndClamps) {
    AudioBuffer* a = Stereo(std::vector<int16_t>(20, 30000));
    AudioBuffer* b = Stereo(std::vector<int16_t>(20, 10000));
    AudioBuffer* c = Stereo(std::vector<int16_t>(20, -25000));
    a->Play(false);
    b->Play(false);
    std::vector<int16_t> got = Mix(2);
    // 30000 + 10000 = 40000 clamps to 32767.
    EXPECT_EQ(got[0], 32767);
    c->Play(false);
    got = Mix(2);
    // 30000 + 10000 − 25000 = 15000 unclamped, so the clamp applies only to the final sum.
    // Clamping after each buffer would give 32767 − 25000 = 7767.
    EXPECT_EQ(got[0], 15000);
}

TEST_F(Mixer, DuplicateSharesMemoryButPlaysOnItsOwn) {
    std::vector<int16_t> data = Ramp(400);
    AudioBuffer* src = Stereo(data);
    // The duplicate starts stopped at position 0, whatever the source's state.
    AudioBuffer* dup = AudioDuplicateBuffer(src);
    ASSERT_NE(dup, nullptr);
    made_.push_back(dup);
    uint32_t status = 1, play = 1;
    dup->GetStatus(&status);
    dup->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(play, 0u);
    // A write through the source is heard through the duplicate.
    const int16_t marker[2] = {1234, -1234};
    Fill(src, 100 * 4, marker, 4);
    dup->SetVolume(-600);
    src->Play(false);
    Mix(50);
    dup->Play(false);
    std::vector<int16_t> got = Mix(100);
    uint32_t ps = 0, pd = 0;
    src->GetCurrentPosition(&ps, nullptr);
    dup->GetCurrentPosition(&pd, nullptr);
    // The source played 50 + 100 frames and the duplicate only the last 100, so each keeps its own
    // cursor.
    EXPECT_EQ(ps, 150u * 4);
    EXPECT_EQ(pd, 100u * 4);
    // Frame 50 of the second mix: the source at 100 (the marker), the duplicate at 50, quieter.
    int32_t want = 1234 + ((int32_t(data[100]) * int32_t(AudioVolumeToGain(-600))) >> 16);
    EXPECT_EQ(got[100], want);
    // Releasing the source leaves the duplicate's memory alive.
    AudioReleaseBuffer(src);
    made_.erase(made_.begin());
    // The duplicate was at frame 100 of 400, so 400 more frames take it past its end and it stops.
    Mix(400);
    dup->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(Mixer, LockGivesTwoRegionsWhenTheRangeWraps) {
    AudioBuffer* b = Stereo(std::vector<int16_t>(200, 0)); // 400 bytes
    struct Case {
        uint32_t offset, bytes, n1, n2;
        int result;
    } cases[] = {{0, 400, 400, 0, 0}, {100, 100, 100, 0, 0}, {300, 200, 100, 100, 0}, {396, 400, 4, 396, 0},
                 {400, 4, 0, 0, -1},  {0, 401, 0, 0, -1},    {0, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        ASSERT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2), c.result) << c.offset;
        if (c.result != 0) continue;
        EXPECT_EQ(n1, c.n1);
        EXPECT_EQ(n2, c.n2);
        EXPECT_EQ(p2 == nullptr, c.n2 == 0);
        std::memset(p1, 0x11, n1);
        if (p2) std::memset(p2, 0x22, n2);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), 0);
    }
    // The last case wrote 4 bytes of 0x11 at 396 and 0x22 over 0..395.
    b->SetCurrentPosition(98 * 4);
    b->Play(false);
    std::vector<int16_t> got = Mix(2);
    EXPECT_EQ(uint16_t(got[0]), 0x2222);
    EXPECT_EQ(uint16_t(got[2]), 0x1111);
    // Writes are not heard before Unlock; a second Lock before Unlock is refused.
    void *p1, *p2;
    uint32_t n1, n2;
    b->SetCurrentPosition(0);
    ASSERT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2), 0);
    std::memset(p1, 0, n1);
    // A second Lock while the first is open returns -1.
    EXPECT_EQ(b->Lock(0, 8, &p1, &n1, &p2, &n2), -1);
    got = Mix(1);
    // The zeroes written through the open lock are not yet heard; the old 0x2222 still plays.
    EXPECT_EQ(uint16_t(got[0]), 0x2222);
    b->Unlock(p1, n1, p2, n2);
    got = Mix(1);
    EXPECT_EQ(got[0], 0);
}

TEST_F(Mixer, FaultsAndCapsHooks) {
    AudioSetFaults(kAudioFaultCreate);
    EXPECT_EQ(AudioCreateBuffer(Pcm(2, 16, 44100), 400, 0), nullptr);
    AudioSetFaults(0);
    AudioBuffer* b = Stereo(std::vector<int16_t>(8, 0));
    // One duplicate is allowed; the next attempt returns null until the limit is reset with −1.
    AudioFailDuplicatesAfter(1);
    AudioBuffer* d1 = AudioDuplicateBuffer(b);
    EXPECT_NE(d1, nullptr);
    EXPECT_EQ(AudioDuplicateBuffer(b), nullptr);
    AudioFailDuplicatesAfter(-1);
    AudioReleaseBuffer(d1);
    AudioCaps caps{};
    ASSERT_EQ(AudioGetCaps(&caps), 0);
    EXPECT_TRUE(caps.flags & kAudioCapsPrimaryStereo);
    AudioCaps mono{};
    mono.flags = kAudioCapsPrimaryMono | kAudioCapsPrimary16Bit;
    mono.maxSecondaryRate = 48000;
    AudioOverrideCaps(&mono);
    AudioGetCaps(&caps);
    // The override replaces the caps AudioGetCaps reports until it is cleared with nullptr.
    EXPECT_EQ(caps.maxSecondaryRate, 48000u);
    AudioOverrideCaps(nullptr);
    AudioSetFaults(kAudioFaultSetFormat);
    EXPECT_EQ(AudioSetPrimaryFormat(Pcm(2, 16, 44100)), -1);
    AudioSetFaults(0);
    EXPECT_EQ(AudioSetPrimaryFormat(Pcm(2, 16, 44100)), 0);
    EXPECT_EQ(AudioOpenDevice(), -1); // already open
    EXPECT_FALSE(AudioEnumerateDevices().empty());
}

// The real device (SDL's dummy driver under the tests) mixes on its own thread.
TEST(AudioDevice, SdlDeviceAdvancesTheCursor) {
    // The last argument 0 keeps a driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0); // no sound card needed
    AudioSetManualClock(false);
    // Skips rather than fails where SDL cannot open any device.
    if (AudioOpenDevice() != 0) GTEST_SKIP() << "no SDL audio device";
    AudioBuffer* b = AudioCreateBuffer(Pcm(2, 16, 44100), 44100 * 4, 0);
    ASSERT_NE(b, nullptr);
    b->Play(true);
    uint32_t play = 0;
    EXPECT_TRUE(WaitUntil([&] {
        b->GetCurrentPosition(&play, nullptr);
        return play > 0;
    }));
    // The cursor moves in whole 4-byte frames.
    EXPECT_EQ(play % 4, 0u);
    AudioReleaseBuffer(b);
    AudioCloseDevice();
}

} // namespace
