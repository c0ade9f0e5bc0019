// Loading and playing through the public functions, with the manual clock and captured output:
// buffer rotation, volume, frequency, looping, loop points turned into stream sounds, the end of a
// stream, stop and resume, and the refusals of stream sources.
#include "library/sound/api.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "library/core/api.h"
#include "library/sound/playback.h"
#include "library/sound/sounddata.h"
#include "platform/codec/encoded_fixtures.h"
#include "platform/sys/clock.h"
#include "sound_fixtures.h"

namespace {

using namespace soundtest;

// 16-bit stereo frames whose every sample differs from its neighbours: frame i holds
// (i & 0x7FFF, -(i & 0x7FFF) - 1) shifted by the seed.
std::vector<uint8_t> Frames(int count, int seed = 0) {
    std::vector<uint8_t> pcm;
    for (int i = 0; i < count; ++i) {
        // Left is ((i + seed) * 7) kept to 15 bits, so 0..32767; right is -(((i + seed) * 3) &
        // 0x7FFF) - 1, so -32768..-1. Right is always negative and left never is, so the two
        // channels cannot be confused. Example: i = 2, seed = 0 gives left 14 and right -7.
        int16_t l = int16_t(((i + seed) * 7) & 0x7FFF);
        int16_t r = int16_t(-(((i + seed) * 3) & 0x7FFF) - 1);
        // Each frame is appended as left then right, four bytes in all, so frame i starts at byte
        // 4 * i. The tests' byte offsets (i * 4, pcm.size() / 4, 500 * 4) all rely on that layout.
        Put16(pcm, uint16_t(l));
        Put16(pcm, uint16_t(r));
    }
    return pcm;
}

// The defaults match what Frames builds: 16-bit stereo at 44100 Hz. StreamSourceRefusals reuses
// the same bytes with channels 1 to get a second, mismatching format.
std::vector<uint8_t> Wav(const std::vector<uint8_t>& pcm, uint16_t channels = 2, uint16_t bits = 16,
                         uint32_t rate = 44100) {
    return Riff({{"fmt ", FmtBody(1, channels, rate, bits, 16)}, {"data", pcm}});
}

// The ASSERT_NE returns only from this helper, not from the calling test. If the file cannot be
// opened, nothing is written and the caller goes on to a load that is then expected to fail.
void WriteFile(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class Playback : public SoundSystem {
  public:
    // File functions are selected before the base fixture's own SetUp runs, and every Playback
    // test starts from that state.
    void SetUp() override {
        SelectFileFunctions(nullptr);
        SoundSystem::SetUp();
    }
    // Loads bytes written to a file of the test's own.
    int Load(const std::vector<uint8_t>& file, int count = 3) {
        // Each test runs in its own process beside others in the same folder: the name is its own.
        const std::string path = "sound" + std::to_string(getpid()) + "_" + std::to_string(files_++) + ".wav";
        // The file only has to exist while LoadSoundFile runs; it is removed straight after. A
        // failed load's -1 is passed through to the caller unchanged.
        WriteFile(path.c_str(), file);
        int h = LoadSoundFile(path.c_str(), count, -1);
        std::remove(path.c_str());
        return h;
    }
    // The frames of a capture as bytes, comparable with the source PCM.
    static std::vector<uint8_t> AsBytes(const std::vector<int16_t>& frames) {
        std::vector<uint8_t> out;
        for (int16_t v : frames)
            Put16(out, uint16_t(v));
        return out;
    }
    // Mixes in uneven steps of 5 to 300 ms with a refill pass before each, as the game does; with
    // pump set the pass is the library's own message pump.
    static void Run(double seconds, unsigned seed = 7, bool pump = false) {
        // A fixed seed makes the uneven steps repeat from run to run. Callers pass different
        // seeds, as StreamStopAndResumeIsSeamless does, to vary where step boundaries fall.
        std::mt19937 rng(seed);
        // The length is truncated to whole frames: Run(2.5) mixes 110250 frames.
        uint32_t left = uint32_t(seconds * 44100);
        while (left > 0) {
            if (pump) {
                // On failure this ASSERT leaves Run early, but the calling test continues.
                ASSERT_EQ(ProcessMessage(), 0);
            } else {
                ProcessStreamSounds();
            }
            // Steps are 220 to 13219 frames, about 5 to 300 ms at 44100 Hz. The last step is cut
            // to what is left, so the total is exact.
            uint32_t n = std::min<uint32_t>(left, 220 + rng() % 13000);
            Mix(n);
            left -= n;
        }
    }
    // Counts loads in this process, so two Load calls in one test never write to the same file
    // name.
    int files_ = 0;
};

TEST_F(Playback, BuffersRotateAndRestartOnlyFromTheTop) {
    const std::vector<uint8_t> pcm = Frames(1000);
    int h = Load(Wav(pcm));
    ASSERT_NE(h, -1);
    SoundData* s = GetSoundData(h);
    // The default count of 3 gives three buffers to rotate through.
    ASSERT_EQ(s->bufferCount, 3);
    // Four plays start buffers 1, 2, 0, 1; the fourth, with buffer 1 still sounding and from the
    // top 0, restarts nothing.
    std::vector<int> used;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        // nextBuffer is read after each play, so it names the buffer that play used.
        used.push_back(s->nextBuffer);
        Mix(100);
    }
    EXPECT_EQ(used, (std::vector<int>{1, 2, 0}));
    uint32_t before = 0, after = 0;
    // Buffer 1 is still sounding from its play 200 frames earlier. If its position did not change
    // across the next play, that play did not restart it.
    GetSoundBufferPosition(&s->buffers[1], &before);
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    EXPECT_EQ(s->nextBuffer, 1);
    GetSoundBufferPosition(&s->buffers[1], &after);
    EXPECT_EQ(after, before);
    // From the top 1 restarts it at 0.
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0); // buffer 2, still sounding: left alone
    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0); // buffer 0, restarted
    GetSoundBufferPosition(&s->buffers[0], &after);
    EXPECT_EQ(after, 0u);
    // Three sounding copies, each its own cursor: the output is their sum.
    AudioTakeCapture();
    // A single stop silences every sounding copy at once.
    ASSERT_EQ(StopSoundHandle(h), 0);
    EXPECT_EQ(CheckSoundHandlePlaying(h), 0);
}

TEST_F(Playback, OneBufferResumesWhereItStopped) {
    const std::vector<uint8_t> pcm = Frames(2000);
    // A count of 1 leaves a single buffer, so the second play resumes that buffer instead of
    // starting a fresh copy.
    int h = Load(Wav(pcm), 1);
    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
    Mix(500);
    ASSERT_EQ(StopSoundHandle(h), 0);
    Mix(100);
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    Mix(600);
    std::vector<uint8_t> got = AsBytes(AudioTakeCapture());
    std::vector<uint8_t> want(pcm.begin(), pcm.begin() + 500 * 4);
    // The 100 frames mixed while stopped come out as 400 zero bytes, between the first 500 frames
    // and frames 500..1099.
    want.insert(want.end(), 100 * 4, 0);
    want.insert(want.end(), pcm.begin() + 500 * 4, pcm.begin() + 1100 * 4);
    EXPECT_EQ(got, want);
}

TEST_F(Playback, VolumeTableAndTheMixedLevel) {
    struct Case {
        int volume;
        int32_t db;
    } cases[] = {{255, 0}, {128, -299}, {1, -2406}, {0, -10000}, {-5, -10000}, {300, 0}};
    std::vector<uint8_t> pcm;
    // A constant ±20000 signal makes the mixed level easy to read: the output divided by 20000 is
    // the gain.
    for (int i = 0; i < 4000; ++i) {
        Put16(pcm, 20000);
        Put16(pcm, uint16_t(-20000));
    }
    int h = Load(Wav(pcm));
    SoundData* s = GetSoundData(h);
    for (const Case& c : cases) {
        EXPECT_EQ(SoundVolumeToHundredthsDb(c.volume), c.db) << c.volume;
        ASSERT_EQ(SetSoundHandleVolume(c.volume, h), 0);
        for (int i = 0; i < s->bufferCount; ++i) {
            // Starting at 1 rather than 0 means a GetVolume that wrote nothing cannot pass for the
            // 0 dB case.
            int32_t v = 1;
            s->buffers[i].buffer->GetVolume(&v);
            EXPECT_EQ(v, c.db) << c.volume;
        }
        AudioTakeCapture();
        PlaySoundHandle(h, 1, 1);
        std::vector<int16_t> out = Mix(10);
        StopSoundHandle(h);
        // The audible gain is the square root of volume / 255.
        const double gain = c.db <= -10000 ? 0.0 : std::pow(10.0, c.db / 2000.0);
        // Samples 4 and 5 are the left and right of the third frame. The tolerance is 1% plus
        // 1e-4, which also lets the zero-gain cases pass.
        EXPECT_NEAR(out[4] / 20000.0, gain, gain * 0.01 + 1e-4) << c.volume;
        EXPECT_NEAR(out[5] / -20000.0, gain, gain * 0.01 + 1e-4) << c.volume;
    }
    // A handle of -1 is refused rather than ignored.
    EXPECT_EQ(SetSoundHandleVolume(100, -1), -1);
}

TEST_F(Playback, LoopingSoundWrapsWithoutAClickAndFrequencyChangesSpeed) {
    // At 3001 frames the wraps never line up with the 4000- and 5003-frame mix steps. The 9003
    // frames captured are exactly three whole passes.
    const std::vector<uint8_t> pcm = Frames(3001, 11);
    int h = Load(Wav(pcm));
    ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
    Mix(4000);
    Mix(5003);
    std::vector<uint8_t> got = AsBytes(AudioTakeCapture());
    ASSERT_EQ(got.size(), 9003u * 4);
    for (size_t i = 0; i < 9003; ++i) {
        ASSERT_EQ(std::memcmp(&got[i * 4], &pcm[(i % 3001) * 4], 4), 0) << "frame " << i;
    }
    // Half the rate: half the cursor speed; -1 gives the sound's own rate again.
    SoundData* s = GetSoundData(h);
    // b is the buffer the play above used, read through nextBuffer.
    const int b = s->nextBuffer;
    ASSERT_EQ(SetSoundHandleFrequency(22050, h), 0);
    uint32_t p0 = 0, p1 = 0;
    GetSoundBufferPosition(&s->buffers[b], &p0);
    Mix(1000);
    GetSoundBufferPosition(&s->buffers[b], &p1);
    // The ring is 3001 * 4 bytes, and adding it before the modulo keeps a wrapped cursor positive.
    // At 22050 Hz, mixing 1000 frames moves the cursor 500 frames, which is 2000 bytes.
    EXPECT_EQ((p1 + 3001 * 4 - p0) % (3001 * 4), 500u * 4);
    ASSERT_EQ(SetSoundHandleFrequency(-1, h), 0);
    uint32_t hz = 0;
    s->buffers[b].buffer->GetFrequency(&hz);
    EXPECT_EQ(hz, 44100u);
    // The pause menu's 100 Hz still moves the cursor.
    ASSERT_EQ(SetSoundHandleFrequency(100, h), 0);
    GetSoundBufferPosition(&s->buffers[b], &p0);
    // One second of output at 100 Hz moves the cursor 100 frames, which is 400 bytes.
    Mix(44100);
    GetSoundBufferPosition(&s->buffers[b], &p1);
    EXPECT_EQ((p1 + 3001 * 4 - p0) % (3001 * 4), 100u * 4);
}

TEST_F(Playback, LoadRefusalsAndCounts) {
    const std::vector<uint8_t> pcm = Frames(100);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int count;
        // Only loads that succeed are checked for their buffer count; counts above 10 are expected
        // to give 10.
        int buffers; // -1: the load fails
    } cases[] = {
        {"count 20", Wav(pcm), 20, 10},
        {"count 0", Wav(pcm), 0, 0},
        {"count -3", Wav(pcm), -3, 0},
        {"empty data", Wav({}), 3, -1},
        {"channels 0", Riff({{"fmt ", FmtBody(1, 0, 44100, 16, 16, 4)}, {"data", pcm}}), 3, -1},
        {"not a sound", std::vector<uint8_t>(1000, 0x41), 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int h = Load(c.file, c.count);
        if (c.buffers < 0) {
            EXPECT_EQ(h, -1);
            EXPECT_TRUE(log_.Has("右記の音声ファイルのロードに失敗しました_2："));
            continue;
        }
        ASSERT_NE(h, -1);
        EXPECT_EQ(GetSoundData(h)->bufferCount, c.buffers);
        // A sound with no buffers still loads, but every play of it is refused and leaves
        // nextBuffer at 0.
        if (c.buffers == 0) {
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(PlaySoundHandle(h, 1, 1), -1);
            EXPECT_EQ(GetSoundData(h)->nextBuffer, 0);
        }
        StopSoundHandle(h);
        DeleteSoundHandle(h);
    }
    // These log lines build up across the loop, so they are checked once, after every case has
    // run.
    EXPECT_TRUE(log_.Has("音声ファイルのＰＣＭへの変換に失敗しました"));
    EXPECT_TRUE(log_.Has("音声ファイルを格納するメモリ領域の確保に失敗しました")); // the empty one
    EXPECT_EQ(LoadSoundFile("no/such/file.wav", 3, -1), -1);
    // The path of the missing file is appended to the log line.
    EXPECT_TRUE(log_.Has("右記の音声ファイルのロードに失敗しました_1：no/such/file.wav"));
}

TEST_F(Playback, CopyIntoTheBuffersFailingReleasesEverythingOnce) {
    const std::vector<uint8_t> wav = Wav(Frames(100));
    struct Case {
        uint32_t fault;
        const char* line;
    } cases[] = {{kAudioFaultLock, "サウンドデータの転送に失敗しました_1"},
                 {kAudioFaultUnlock, "サウンドデータの転送に失敗しました_2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The handle count taken before the load must come back unchanged after the failure,
        // showing that the half-made handle was released.
        const int32_t handles = GetSoundHandleCount();
        // The fault stays set only around this one load, so the checks after it run normally.
        AudioSetFaults(c.fault);
        EXPECT_EQ(Load(wav), -1);
        AudioSetFaults(0);
        EXPECT_TRUE(log_.Has(c.line));
        EXPECT_TRUE(log_.Has("右記の音声ファイルのロードに失敗しました_2："));
        EXPECT_EQ(GetSoundHandleCount(), handles);
        EXPECT_EQ(AudioLiveBufferCount(), 1u) << "only the silent buffer";
    }
}

TEST_F(Playback, LoadsMp3AndOgg) {
    fixtures::Mp3 mp3 = fixtures::MakeMp3(44100, 2, 20000, 128);
    WriteFile("effect.mp3", mp3.bytes);
    int h = LoadSoundFile("effect.mp3", 3, -1);
    std::remove("effect.mp3");
    ASSERT_NE(h, -1);
    // Each MP3 frame carries 1152 samples, so the length is the frame count times 1152.
    EXPECT_EQ(GetSoundSampleLength(h), mp3.frames * 1152);
    int o = Load(fixtures::MakeOgg(44100, 1, 5000));
    ASSERT_NE(o, -1);
    EXPECT_EQ(GetSoundSampleLength(o), 5000);
    // The Ogg handle is never deleted here; only the play call's result is checked.
    EXPECT_EQ(PlaySoundHandle(o, 1, 1), 0);
}

// Plays a track with a loop point and checks the captured output against the data followed by
// data[s..] repeated, across several wraps of the six-second ring.
void CheckLoopedTrack(Playback* t, int playType, int32_t loopStart, int frames, double seconds,
                      bool pump = false) {
    // Seed 5 keeps this data distinct from Frames' other callers.
    const std::vector<uint8_t> pcm = Frames(frames, 5);
    int h = t->Load(Wav(pcm));
    ASSERT_NE(h, -1);
    const int32_t length = GetSoundSampleLength(h);
    ASSERT_EQ(SetSoundLoopPosition(loopStart, h), 0);
    // Setting the loop point turns the sound into a stream sound (streamFlag 1) under the same
    // handle. Its reported length stays the same.
    EXPECT_EQ(GetSoundSampleLength(h), length) << "same handle, same length";
    EXPECT_EQ(GetSoundData(h)->streamFlag, 1);
    ASSERT_EQ(SetSoundHandleVolume(255, h), 0);
    AudioTakeCapture();
    ASSERT_EQ(PlaySoundHandle(h, playType, 1), 0);
    t->Run(seconds, 7, pump);
    std::vector<uint8_t> got = t->AsBytes(AudioTakeCapture());
    const size_t n = size_t(frames) * 4, s = size_t(loopStart) * 4;
    for (size_t i = 0; i < got.size(); i += 4) {
        // Output byte i matches source byte i up to the end. After that it cycles through bytes
        // s..n-1. Example: 1000 frames with loop start 999 gives n 4000 and s 3996, so every byte
        // from 4000 on maps to 3996, the last frame.
        const size_t at = i < n ? i : s + (i - n) % (n - s);
        ASSERT_EQ(std::memcmp(&got[i], &pcm[at], 4), 0) << "frame " << i / 4;
    }
    // A looping stream is still playing when the run ends, however long the run.
    EXPECT_EQ(CheckSoundHandlePlaying(h), 1);
    DeleteSoundHandle(h);
}

TEST_F(Playback, LoopPointRepeatsByteForByteAcrossRingWraps) {
    // Each 13-second run is more than two rounds of the six-second ring. The first case loops from
    // one second into a 2.5-second track. The second uses play type 1 and is still expected to
    // repeat from its loop point.
    CheckLoopedTrack(this, 3, 44100, 44100 * 5 / 2, 13.0);
    CheckLoopedTrack(this, 1, 1234, 44100 * 2, 13.0);
    CheckLoopedTrack(this, 3, 0, 44100 * 7, 13.0);
    // Refilled by the message pump itself.
    CheckLoopedTrack(this, 3, 5000, 44100 * 3, 13.0, true);
}

TEST_F(Playback, LoopStartNextToTheEndKeepsLooping) {
    // A loop start one sample before the end: each pass gives one frame, and nothing hangs.
    CheckLoopedTrack(this, 3, 999, 1000, 2.0);
}

TEST_F(Playback, LoopPointRefusalsAndAMove) {
    int h = Load(Wav(Frames(1000)));
    // The loop start must lie inside the data: 1000 equals the length and is refused, like -1, so
    // 0..999 are valid.
    EXPECT_EQ(SetSoundLoopPosition(1000, h), -1);
    EXPECT_EQ(SetSoundLoopPosition(-1, h), -1);
    EXPECT_EQ(GetSoundData(h)->streamFlag, 0) << "left untouched";
    ASSERT_EQ(SetSoundLoopPosition(10, h), 0);
    // A second call moves the loop start instead of adding a source, so sourceCount stays at 1.
    ASSERT_EQ(SetSoundLoopPosition(500, h), 0);
    EXPECT_EQ(GetSoundData(h)->sources[0].loopStart, 500);
    EXPECT_EQ(GetSoundData(h)->sourceCount, 1);
    EXPECT_EQ(SetSoundLoopPosition(5, -1), -1);
}

TEST_F(Playback, FailedLoopConversionsLeaveNoHalfSound) {
    const std::vector<uint8_t> wav = Wav(Frames(1000));
    // The WAV image cannot be made: the sound stays as it was.
    int h = Load(wav);
    // With 0, the very first allocation fails, so the conversion gives up before the sound is
    // changed, and the plain play below still works.
    SetAllocFailAfter(0);
    EXPECT_EQ(SetSoundLoopPosition(10, h), -1);
    SetAllocFailAfter(-1);
    EXPECT_TRUE(log_.Has("ストリームサウンドハンドルの作成に失敗しました\n"));
    EXPECT_EQ(GetSoundData(h)->streamFlag, 0);
    EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);
    // The stream source cannot be read after the old sound is gone: the handle is refused from
    // then on instead of naming an empty record.
    int g = Load(wav);
    SetAllocFailAfter(3); // the image, its stream and the new record; then reading fails
    EXPECT_EQ(SetSoundLoopPosition(10, g), -1);
    SetAllocFailAfter(-1);
    EXPECT_TRUE(log_.Has("音声データの読み込みに失敗しました"));
    // From here on, the handle answers -1 to every call.
    EXPECT_EQ(GetSoundSampleLength(g), -1);
    EXPECT_EQ(PlaySoundHandle(g, 1, 1), -1);
    EXPECT_EQ(SetSoundHandleVolume(10, g), -1);
}

TEST_F(Playback, StreamPlaysOnceThenSilenceThenStops) {
    // The data end inside the ring, exactly at its wrap (an end position of 0, once and after two
    // rounds) and one frame before the wrap.
    for (int frames : {44100 * 2 + 17, 44100 * 6, 44100 * 12, 44100 * 6 - 1}) {
        SCOPED_TRACE(frames);
        const std::vector<uint8_t> pcm = Frames(frames, 3);
        // AddSoundData(-1) makes an empty handle, and the stream source is attached to it next
        // with a repeat count of 0.
        int h = AddSoundData(-1);
        std::vector<uint8_t> wav = Wav(pcm);
        ASSERT_EQ(AddStreamSoundFromWaveImage(wav.data(), int32_t(wav.size()), 0, h, kStreamSourceWhole, -1),
                  0);
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        // One second past the data leaves time for the stream to notice its end and stop.
        Run(frames / 44100.0 + 1.0);
        EXPECT_EQ(CheckSoundHandlePlaying(h), 0) << "stopped soon after the end";
        std::vector<uint8_t> got = AsBytes(AudioTakeCapture());
        ASSERT_GT(got.size(), pcm.size());
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), got.begin()));
        // After the data: silence until the buffer stopped, then nothing is played at all.
        EXPECT_TRUE(std::all_of(got.begin() + long(pcm.size()), got.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(GetSoundData(h)->finished, 1);
        DeleteSoundHandle(h);
    }
    const std::vector<uint8_t> pcm = Frames(44100 * 2 + 17, 3);
    int h = AddSoundData(-1);
    std::vector<uint8_t> wav = Wav(pcm);
    ASSERT_EQ(AddStreamSoundFromWaveImage(wav.data(), int32_t(wav.size()), 0, h, kStreamSourceWhole, -1), 0);
    ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
    Run(3.0);
    AudioTakeCapture();
    ASSERT_EQ(CheckSoundHandlePlaying(h), 0);
    // Played again (even without from-the-top) it starts over.
    ASSERT_EQ(PlaySoundHandle(h, 1, 0), 0);
    Run(1.0);
    const std::vector<uint8_t> got = AsBytes(AudioTakeCapture());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), pcm.begin()));
}

TEST_F(Playback, ASourceWithARepeatCountPlaysItsPassesThenTheNextSource) {
    // Counts from 1 to 254 mean that many repeats after the first pass; each pass starts at the
    // source's loop start (0 here), then the stream moves on.
    for (int repeats : {1, 2}) {
        SCOPED_TRACE(repeats);
        // The two sources have different lengths and seeds, so a pass from the wrong source or of
        // the wrong length would show up in the comparison.
        const std::vector<uint8_t> first = Frames(44100 / 2 + 5, 4), second = Frames(44100 / 3, 8);
        int h = AddSoundData(-1);
        std::vector<uint8_t> a = Wav(first), b = Wav(second);
        ASSERT_EQ(AddStreamSoundFromWaveImage(a.data(), int32_t(a.size()), repeats, h, kStreamSourceWhole, -1), 0);
        ASSERT_EQ(AddStreamSoundFromWaveImage(b.data(), int32_t(b.size()), 0, h, kStreamSourceWhole, -1), 0);
        ASSERT_EQ(PlaySoundHandle(h, 1, 1), 0);
        // With one repeat there are two passes of just over 0.5 s, then 1/3 s of the second
        // source; the extra two seconds cover the stop.
        Run((repeats + 1) * 0.5 + 2.0);
        EXPECT_EQ(CheckSoundHandlePlaying(h), 0) << "the stream ends after its last source";
        std::vector<uint8_t> want;
        for (int i = 0; i <= repeats; ++i) want.insert(want.end(), first.begin(), first.end());
        want.insert(want.end(), second.begin(), second.end());
        const std::vector<uint8_t> got = AsBytes(AudioTakeCapture());
        ASSERT_GE(got.size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
        EXPECT_TRUE(std::all_of(got.begin() + long(want.size()), got.end(), [](uint8_t x) { return x == 0; }));
        DeleteSoundHandle(h);
    }
}

TEST_F(Playback, StreamStopAndResumeIsSeamless) {
    const std::vector<uint8_t> pcm = Frames(44100 * 3, 9);
    int h = Load(Wav(pcm));
    // Loop start 0 makes the whole track repeat, so the joined captures below must match pcm at
    // every i modulo its size.
    ASSERT_EQ(SetSoundLoopPosition(0, h), 0);
    ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
    // 2.5 s of a 3 s track stops before the first wrap. The 4 s after the resume crosses it, which
    // tests the seam at both the stop point and the wrap.
    Run(2.5, 1);
    ASSERT_EQ(StopSoundHandle(h), 0);
    EXPECT_EQ(CheckSoundHandlePlaying(h), 0);
    std::vector<uint8_t> first = AsBytes(AudioTakeCapture());
    Run(0.5, 2);
    // This capture is dropped, so first and second join directly at the stop point.
    AudioTakeCapture(); // silence while stopped
    ASSERT_EQ(PlaySoundHandle(h, 3, 0), 0);
    Run(4.0, 3);
    std::vector<uint8_t> second = AsBytes(AudioTakeCapture());
    first.insert(first.end(), second.begin(), second.end());
    for (size_t i = 0; i < first.size(); i += 4) {
        ASSERT_EQ(std::memcmp(&first[i], &pcm[i % pcm.size()], 4), 0) << "frame " << i / 4;
    }
    // From the top after a loop wrap: from 0 again.
    ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
    Run(0.5, 4);
    std::vector<uint8_t> again = AsBytes(AudioTakeCapture());
    EXPECT_TRUE(std::equal(again.begin(), again.end(), pcm.begin()));
}

TEST_F(Playback, RefillTopsUpToThreeSecondsOrWritesAnEighth) {
    int h = Load(Wav(Frames(44100 * 20)));
    ASSERT_EQ(SetSoundLoopPosition(0, h), 0);
    ASSERT_EQ(PlaySoundHandle(h, 3, 1), 0);
    SoundData* s = GetSoundData(h);
    // a is one second of 16-bit stereo at 44100 Hz: 44100 * 4 = 176400 bytes. The ring is six of
    // those.
    const int32_t a = 176400, size = 6 * a;
    ASSERT_EQ(s->writePosition, 4 * a) << "the first fill";
    ASSERT_EQ(s->safePosition, 0);
    struct Case {
        const char* name;
        int32_t w, ahead; // the cursor lies ahead bytes before w
        int result;
        int32_t written;
    } cases[] = {
        {"more than three seconds ahead", 4 * a, 7 * a / 2, 0, a / 8 / 4 * 4},
        {"exactly three seconds ahead", 4 * a, 3 * a, 0, a / 8 / 4 * 4},
        {"two seconds ahead", 4 * a, 2 * a, 0, a},
        {"nothing ahead", 2 * a, 0, 0, 3 * a},
        {"across the ring's wrap", a, 2 * a, 0, a},
        {"behind the safe position", 4 * a, 5 * a, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // p is the cursor position ahead bytes before w, wrapped into 0..size-1.
        const int32_t p = (c.w - c.ahead + size) % size;
        s->writePosition = c.w;
        // The safe position is set 4a behind the write position, matching the state after the
        // first fill.
        s->safePosition = (c.w - 4 * a + size) % size;
        ASSERT_EQ(SetSoundBufferPosition(&s->buffers[0], uint32_t(p)), 0);
        // The stored cursor is set to p, to match the buffer's position set just above.
        s->previousCursor = p;
        ASSERT_EQ(RefillStreamSound(h), c.result);
        EXPECT_EQ((s->writePosition - c.w + size) % size, c.written);
        // After every case, including the refused one, the safe position must stay 4a behind the
        // write position.
        EXPECT_EQ(s->safePosition, (s->writePosition - 4 * a + size) % size);
    }
}

TEST_F(Playback, PlayedBytesFollowTheCursorAndTheLoopWrap) {
    int h = AddSoundData(-1);
    std::vector<uint8_t> wav = Wav(Frames(1000));
    ASSERT_EQ(AddStreamSoundFromWaveImage(wav.data(), int32_t(wav.size()), 0, h, kStreamSourceWhole, -1), 0);
    SoundData* s = GetSoundData(h);
    const int32_t size = s->bufferBytes;
    // A single one-second source still gets the full six-second ring.
    ASSERT_EQ(size, 6 * 176400);
    struct Case {
        const char* name;
        int32_t q, p, played;
        uint8_t wrapped;
        int32_t loopWrap;
        int32_t wantPlayed;
        uint8_t wantWrapped;
    } cases[] = {
        {"forward", 100, 500, 7, 0, 0, 407, 0},
        {"cursor wrapped", size - 400, 100, 7, 0, 0, 507, 0},
        {"standing still", 300, 300, 7, 1, 200, 7, 1},
        {"passed the loop wrap", 500, 1500, 7, 1, 1000, 500, 0},
        {"loop wrap before the ring's wrap", size - 400, 100, 7, 1, size - 200, 300, 0},
        {"loop wrap after the ring's wrap", size - 400, 2000, 7, 1, 1000, 1000, 0},
        {"loop wrap not reached", 500, 800, 7, 1, 1000, 307, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->previousCursor = c.q;
        s->playedBytes = c.played;
        s->loopWrapped = c.wrapped;
        s->loopWrapPosition = c.loopWrap;
        ASSERT_EQ(UpdateStreamPlayPosition(h, c.p), 0);
        EXPECT_EQ(s->playedBytes, c.wantPlayed);
        EXPECT_EQ(s->loopWrapped, c.wantWrapped);
        EXPECT_EQ(s->previousCursor, c.p);
    }
    // An invalid handle is refused.
    EXPECT_EQ(UpdateStreamPlayPosition(-1, 0), -1);
}

TEST_F(Playback, StreamSourceRefusals) {
    std::vector<uint8_t> a = Wav(Frames(1000)), mono = Wav(Frames(1000), 1, 16, 44100);
    int h = AddSoundData(-1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(AddStreamSoundFromWaveImage(a.data(), int32_t(a.size()), 0, h, kStreamSourceWhole, -1), 0)
            << i;
    }
    // Three sources of 1000 frames each report a combined length of 3000. A fourth source is then
    // refused.
    EXPECT_EQ(GetSoundSampleLength(h), 3000);
    EXPECT_EQ(AddStreamSoundFromWaveImage(a.data(), int32_t(a.size()), 0, h, kStreamSourceWhole, -1), -1);
    EXPECT_TRUE(log_.Has("ストリーム風サウンドの制御データ領域がいっぱいです\n"));
    EXPECT_TRUE(log_.Has("ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n"));
    // A loop point cannot be set on a sound built from more than one source.
    EXPECT_EQ(SetSoundLoopPosition(10, h), -1);
    EXPECT_TRUE(log_.Has(
        "二つ以上の音声ファイルから作成されたサウンドハンドルにループポイントを指定する事は出来ません\n"));

    int g = AddSoundData(-1);
    // The second add is refused because of its differing format, and the third because the stream
    // is already playing; neither changes the sound g plays.
    ASSERT_EQ(AddStreamSoundFromWaveImage(a.data(), int32_t(a.size()), 0, g, kStreamSourceMemory, -1), 0);
    EXPECT_EQ(AddStreamSoundFromWaveImage(mono.data(), int32_t(mono.size()), 0, g, kStreamSourceMemory, -1),
              -1);
    EXPECT_TRUE(log_.Has("フォーマットの違う音声データは同時に使うことは出来ません"));
    ASSERT_EQ(PlaySoundHandle(g, 3, 1), 0);
    EXPECT_EQ(AddStreamSoundFromWaveImage(a.data(), int32_t(a.size()), 0, g, kStreamSourceMemory, -1), -1);
    EXPECT_TRUE(log_.Has("既に再生中のストリームサウンドデータにデータを追加しようとしました\n"));

    int plain = Load(a);
    // A memory stream over the WAV image is handed to AddSreamSound directly. It is closed by the
    // test itself afterwards.
    StreamData dummy{*GetMemoryStreamFunctions(), OpenMemoryStream(a.data(), a.size())};
    // Faking a source count on a static sound sends it down the stream path, where it is refused.
    // The count is reset afterwards so the handle is a plain sound again.
    GetSoundData(plain)->sourceCount = 1; // a static sound that claims a source
    int32_t owned = 0;
    EXPECT_EQ(AddSreamSound(&dummy, 0, plain, kStreamSourceWhole, &owned, -1), -1);
    EXPECT_TRUE(log_.Has("ストリーム風サウンドではないサウンドデータが渡されました in AddSreamSound\n"));
    GetSoundData(plain)->sourceCount = 0;
    CloseMemoryStream(dummy.handle);

    int k = AddSoundData(-1);
    std::vector<uint8_t> junk(500, 7);
    // The same junk bytes are refused with a different log line depending on the source kind:
    // whole or memory.
    EXPECT_EQ(AddStreamSoundFromWaveImage(junk.data(), int32_t(junk.size()), 0, k, kStreamSourceWhole, -1),
              -1);
    EXPECT_TRUE(log_.Has("音声データの変換に失敗しました"));
    EXPECT_EQ(AddStreamSoundFromWaveImage(junk.data(), int32_t(junk.size()), 0, k, kStreamSourceMemory, -1),
              -1);
    EXPECT_TRUE(log_.Has("音声データのオープンに失敗しました"));
    EXPECT_EQ(AddStreamSoundFromWaveFile("no/such.wav", 0, k, kStreamSourceMemory, -1), -1);
    EXPECT_TRUE(log_.Has("右記のＷＡＶファイルのロードに失敗しました：no/such.wav \n"));
    WriteFile("junk.wav", junk);
    // A file that exists but holds no sound gives a setup failure, logged with the file name. A
    // missing file gives a load failure.
    EXPECT_EQ(AddStreamSoundFromWaveFile("junk.wav", 0, k, kStreamSourceCaller, -1), -1);
    std::remove("junk.wav");
    EXPECT_TRUE(log_.Has("右記のＷＡＶファイルのセットアップに失敗しました：junk.wav \n"));
    SetAllocFailAfter(0);
    EXPECT_EQ(AddStreamSoundFromWaveImage(a.data(), int32_t(a.size()), 0, k, kStreamSourceMemory, -1), -1);
    SetAllocFailAfter(-1);
    EXPECT_TRUE(log_.Has("ＷＡＶファイルのストリームイメージハンドルの作成に失敗しました \n"));
    // After every refused add, k still has no sources.
    EXPECT_EQ(GetSoundData(k)->sourceCount, 0);
}

TEST(SoundWithoutDevice, EveryCallIsRefusedAndNothingBreaks) {
    LogCapture log;
    AudioSetManualClock(true);
    // The open fault makes initialisation fail. It is cleared straight away, so only the device
    // stays missing.
    AudioSetFaults(kAudioFaultOpen);
    ASSERT_EQ(InitializeDirectSound(), -1);
    AudioSetFaults(0);
    SelectFileFunctions(nullptr);
    WriteFile("quiet.wav", Wav(Frames(100)));
    EXPECT_EQ(LoadSoundFile("quiet.wav", 3, -1), -1);
    std::remove("quiet.wav");
    // No load returned this handle; each call on it, and every load, is refused while there is no
    // device.
    const int h = 0x10000000;
    EXPECT_EQ(PlaySoundHandle(h, 1, 1), -1);
    EXPECT_EQ(StopSoundHandle(h), -1);
    EXPECT_EQ(SetSoundHandleVolume(100, h), -1);
    EXPECT_EQ(SetSoundHandleFrequency(-1, h), -1);
    EXPECT_EQ(SetSoundLoopPosition(0, h), -1);
    // With no device, the refill pass returns 0.
    EXPECT_EQ(ProcessStreamSounds(), 0);
    AudioSetManualClock(false);
}

} // namespace

namespace {

// Play type 0 on the real device (SDL's dummy driver): the call returns once the sound is over,
// the message pump having run meanwhile.
TEST(SoundOnTheDevice, PlayAndWaitReturnsWhenTheSoundEnds) {
    // An overwrite flag of 0 keeps any SDL_AUDIODRIVER already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    LogCapture log;
    // With the real clock, the play-and-wait below has to let real time pass.
    AudioSetManualClock(false);
    if (InitializeDirectSound() != 0) GTEST_SKIP() << "no SDL audio device";
    SelectFileFunctions(nullptr);
    // 4410 frames of four bytes each: 0.1 s at 44100 Hz.
    std::vector<uint8_t> pcm(4 * 4410, 0); // 0.1 s
    WriteFile("wait.wav", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", pcm}}));
    const int h = LoadSoundFile("wait.wav", 1, -1);
    std::remove("wait.wav");
    ASSERT_NE(h, -1);
    const uint32_t t0 = sys::MilliTime();
    ASSERT_EQ(PlaySoundHandle(h, 0, 1), 0);
    // A 0.1 s sound must block for at least 50 ms. Only a lower bound is checked.
    EXPECT_GE(sys::MilliTime() - t0, 50u);
    EXPECT_EQ(CheckSoundHandlePlaying(h), 0);
    // A stream sound that plays once, waited for the same way.
    const int s = AddSoundData(-1);
    std::vector<uint8_t> wav = Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 16)}, {"data", pcm}});
    ASSERT_EQ(AddStreamSoundFromWaveImage(wav.data(), int32_t(wav.size()), 0, s, kStreamSourceWhole, -1), 0);
    ASSERT_EQ(PlaySoundHandle(s, 0, 1), 0);
    // By the time the wait returns, the stream sound has already stopped.
    EXPECT_EQ(CheckSoundHandlePlaying(s), 0);
    EXPECT_EQ(TerminateDirectSound(), 0);
}

} // namespace
