// Movie streams: opening and refusing files and memory images, frames handed out on the movie's
// clock, seeking, pausing and the pixel formats, on short clips written by the test.
#include "platform/movie/movie.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "clip_writer.h"
#include "movie_clock.h"
#include "wait_until.h"

namespace {

// Eight distinct colours, one frame each at 10 frames a second, so frame i shows from i × 100000
// µs. At 250000 the frame due is index 2, and the clip lasts about 800000 µs.
const std::vector<uint32_t> kColours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                        0x00FFFF, 0xFF00FF, 0x808080, 0xFFFFFF};

struct MovieCloser {
    void operator()(movie::Movie* m) const { movie::Close(m); }
};
using MoviePtr = std::unique_ptr<movie::Movie, MovieCloser>;
using cliptest::ManualMovieClock;

// A time-out for WaitFrame that only a failing test reaches.
const int kGenerousMs = int(kGenerousWait.count());

// The error starts at a failing value, so the check after it shows that Open itself wrote None.
MoviePtr OpenOk(const std::string& path, movie::FrameFormat format = movie::FrameFormat::Xrgb8888) {
    movie::OpenError error = movie::OpenError::CannotOpen;
    MoviePtr m(movie::Open(path.c_str(), format, &error));
    EXPECT_NE(m, nullptr);
    EXPECT_EQ(error, movie::OpenError::None);
    return m;
}

// The colour of the frame's top-left pixel in X8R8G8B8.
uint32_t Pixel(const std::vector<uint8_t>& frame) {
    // The four bytes are read as one native integer. The red frame's bytes 00 00 FF FF give
    // 0xFFFF0000 on a little-endian machine, and the mask drops the unused top byte.
    uint32_t v;
    std::memcpy(&v, frame.data(), 4);
    return v & 0xFFFFFF;
}

// The next frame handed out (Ready) or the end (Ended); Pending only when neither came within a
// generous deadline.
movie::FrameState NextFrame(movie::Movie* m, std::vector<uint8_t>& frame) {
    // s keeps the state of the last poll, so after the deadline it is still Pending.
    movie::FrameState s = movie::FrameState::Pending;
    WaitUntil([&] { return (s = movie::TakeFrame(m, frame.data())) != movie::FrameState::Pending; });
    return s;
}

// On the monotonic clock: the frames handed out while the movie plays to its end, taken with
// WaitFrame; the test fails when the end does not come within a generous deadline.
std::vector<uint32_t> PlayToEnd(movie::Movie* m, std::vector<uint8_t>& frame) {
    // Runs on the clock that is set, which is the real one where no ManualMovieClock exists. Each
    // WaitFrame waits up to 50 ms, and the loop stops on Ended.
    movie::Play(m);
    EXPECT_TRUE(movie::IsPlaying(m));
    std::vector<uint32_t> seen;
    EXPECT_TRUE(WaitUntil([&] {
        const movie::FrameState s = movie::WaitFrame(m, frame.data(), 50);
        if (s == movie::FrameState::Ready) seen.push_back(Pixel(frame));
        return s == movie::FrameState::Ended;
    })) << "the movie did not end";
    return seen;
}

// Frames come in order from the first to the last; a slow poller may miss some in between (the
// newest due frame replaces one not yet taken).
void ExpectInOrder(const std::vector<uint32_t>& seen, const std::vector<uint32_t>& colours) {
    // next only moves forward, so each seen colour must lie at or after the one before it in
    // colours. Traced: red, blue, white passes with the colours between them skipped. Blue then
    // red fails, because after blue next is 3 and red lies at 0.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), colours.front());
    EXPECT_EQ(seen.back(), colours.back());
    size_t next = 0;
    for (uint32_t c : seen) {
        while (next < colours.size() && colours[next] != c)
            ++next;
        ASSERT_LT(next, colours.size()) << "out of order: " << std::hex << c;
        ++next;
    }
}

class MovieTest : public ::testing::Test {
  protected:
    // One clip per test, named after the test so tests never share a file: 16 by 8 pixels at 10
    // frames a second with no sound.
    void SetUp() override {
        clip_ =
            "clip_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".mkv";
        ASSERT_TRUE(cliptest::WriteClip(clip_, 16, 8, kColours, 10, false));
    }
    void TearDown() override { std::remove(clip_.c_str()); }
    std::string clip_;
};

TEST_F(MovieTest, OpensPausedOnItsFirstFrame) {
    MoviePtr m = OpenOk(clip_);
    ASSERT_TRUE(m);
    EXPECT_EQ(movie::Width(m.get()), 16);
    EXPECT_EQ(movie::Height(m.get()), 8);
    // 16 pixels of 4 bytes give a pitch of 64, and one frame at 10 a second lasts 100000 µs.
    EXPECT_EQ(movie::Pitch(m.get()), 64);
    EXPECT_EQ(movie::FrameTime(m.get()), 100000);
    EXPECT_NEAR(double(movie::Duration(m.get())), 800000.0, 100000.0);
    EXPECT_FALSE(movie::HasSound(m.get()));
    EXPECT_FALSE(movie::IsPlaying(m.get()));

    std::vector<uint8_t> frame(size_t(movie::Pitch(m.get())) * 8);
    ASSERT_EQ(movie::WaitFrame(m.get(), frame.data(), kGenerousMs), movie::FrameState::Ready);
    EXPECT_EQ(Pixel(frame), kColours[0]);
    // Paused, the clock stands: no later frame falls due. (A slow machine can only hide a fault here.)
    EXPECT_EQ(movie::WaitFrame(m.get(), frame.data(), 300), movie::FrameState::Pending);
    EXPECT_EQ(movie::Tell(m.get()), 0);
}

TEST_F(MovieTest, PlaysItsFramesInOrderThenEnds) {
    MoviePtr m = OpenOk(clip_);
    ASSERT_TRUE(m);
    std::vector<uint8_t> frame(size_t(movie::Pitch(m.get())) * 8);
    // The first frame is out before the clock runs, however late the decoder thread starts.
    ASSERT_EQ(movie::WaitFrame(m.get(), frame.data(), kGenerousMs), movie::FrameState::Ready);
    std::vector<uint32_t> seen = {Pixel(frame)};
    const std::vector<uint32_t> played = PlayToEnd(m.get(), frame);
    seen.insert(seen.end(), played.begin(), played.end());
    ExpectInOrder(seen, kColours);
    // At the end the clock has passed at least 700000, where the last frame starts.
    EXPECT_GE(movie::Tell(m.get()), 700000);
}

TEST_F(MovieTest, PauseStopsTheClockAndPlayGoesOn) {
    // The clock is made before the movie, and locals are destroyed in reverse order, so the movie
    // is closed before the clock is unset.
    ManualMovieClock clock;
    MoviePtr m = OpenOk(clip_);
    ASSERT_TRUE(m);
    std::vector<uint8_t> frame(size_t(movie::Pitch(m.get())) * 8);
    movie::Play(m.get());
    // Traced: 250000 falls in frame 2 (200000 to 299999), which is blue. Another 250000 while
    // paused leaves Tell at 250000. Play plus 100000 then reaches 350000, which is frame 3.
    clock.Advance(250000);
    movie::Pause(m.get());
    const int64_t stopped = movie::Tell(m.get());
    EXPECT_EQ(stopped, 250000);
    // The newest frame due at the stopped clock is handed out (frames before it may come first,
    // each replacing the one before while not taken), and nothing after it.
    EXPECT_TRUE(WaitUntil([&] {
        return movie::TakeFrame(m.get(), frame.data()) == movie::FrameState::Ready && Pixel(frame) == kColours[2];
    })) << "last shown " << std::hex << Pixel(frame);
    clock.Advance(250000);
    EXPECT_EQ(movie::Tell(m.get()), stopped);
    EXPECT_TRUE(HoldsThroughout(
        [&] { return movie::TakeFrame(m.get(), frame.data()) == movie::FrameState::Pending; },
        std::chrono::milliseconds(50)));
    movie::Play(m.get());
    clock.Advance(100000);
    ASSERT_EQ(NextFrame(m.get(), frame), movie::FrameState::Ready);
    EXPECT_EQ(Pixel(frame), kColours[3]) << std::hex << Pixel(frame);
}

TEST_F(MovieTest, SeekHandsOutTheFrameAtThatTime) {
    ManualMovieClock clock;
    MoviePtr m = OpenOk(clip_);
    ASSERT_TRUE(m);
    std::vector<uint8_t> frame(size_t(movie::Pitch(m.get())) * 8);
    struct Case {
        int64_t micros;
        size_t index;
    };
    // Seeks work while paused. Traced: 450000 is frame 4, 799000 is the last frame 7, 120000 is
    // frame 1, and -5 is taken as 0, which Tell then reports.
    for (const Case c : {Case{450000, 4}, Case{0, 0}, Case{799000, 7}, Case{120000, 1}, Case{-5, 0}}) {
        movie::Seek(m.get(), c.micros);
        ASSERT_EQ(NextFrame(m.get(), frame), movie::FrameState::Ready) << c.micros;
        EXPECT_EQ(Pixel(frame), kColours[c.index]) << c.micros;
        EXPECT_EQ(movie::Tell(m.get()), std::max<int64_t>(c.micros, 0));
    }
    // A seek after the end brings an ended movie back.
    movie::Play(m.get());
    // A second of clock runs past the end at about 800000, so the movie has ended before the seek
    // back to 300000, which is frame 3.
    clock.Advance(1000000);
    ASSERT_TRUE(WaitUntil([&] { return movie::TakeFrame(m.get(), frame.data()) == movie::FrameState::Ended; }));
    movie::Seek(m.get(), 300000);
    ASSERT_EQ(NextFrame(m.get(), frame), movie::FrameState::Ready);
    EXPECT_EQ(Pixel(frame), kColours[3]);
}

TEST_F(MovieTest, FramesArriveInEachPixelFormat) {
    struct Case {
        movie::FrameFormat format;
        int pitch;
        std::vector<uint8_t> firstPixel; // red, the first frame (with the unused byte of 32 bits)
    };
    // The pitch is 16 pixels times the bytes of one pixel: 3, 2 and 4. Red in RGB565 is 0xF800,
    // stored low byte first as 00 F8. BGR24 stores blue, green, then red, and the 32-bit form adds
    // an FF byte after red.
    const Case cases[] = {
        {movie::FrameFormat::Bgr24, 48, {0x00, 0x00, 0xFF}},
        {movie::FrameFormat::Rgb565, 32, {0x00, 0xF8}},
        {movie::FrameFormat::Xrgb8888, 64, {0x00, 0x00, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        MoviePtr m = OpenOk(clip_, c.format);
        ASSERT_TRUE(m);
        EXPECT_EQ(movie::Format(m.get()), c.format);
        ASSERT_EQ(movie::Pitch(m.get()), c.pitch);
        std::vector<uint8_t> frame(size_t(c.pitch) * 8);
        ASSERT_EQ(movie::WaitFrame(m.get(), frame.data(), kGenerousMs), movie::FrameState::Ready);
        // The bytes per pixel follow from the pitch, as 48 / 16 gives 3.
        const size_t bpp = c.pitch / 16;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(0, std::memcmp(frame.data() + y * c.pitch + x * bpp, c.firstPixel.data(),
                                         c.firstPixel.size()))
                    << "format " << int(c.format) << " at " << x << "," << y;
    }
}

TEST(MovieSound, AClipWithSoundPlaysToItsEnd) {
    const std::string path = "clip_sound.mkv";
    ASSERT_TRUE(cliptest::WriteClip(path, 8, 8, {0x102030, 0x405060, 0x708090}, 10, true));
    {
        // Opened in an inner scope, so the movie is closed before its file is removed.
        MoviePtr m = OpenOk(path);
        ASSERT_TRUE(m);
        EXPECT_TRUE(movie::HasSound(m.get()));
        std::vector<uint8_t> frame(size_t(movie::Pitch(m.get())) * 8);
        ASSERT_EQ(movie::WaitFrame(m.get(), frame.data(), kGenerousMs), movie::FrameState::Ready);
        std::vector<uint32_t> seen = {Pixel(frame)};
        const std::vector<uint32_t> played = PlayToEnd(m.get(), frame);
        seen.insert(seen.end(), played.begin(), played.end());
        ExpectInOrder(seen, {0x102030, 0x405060, 0x708090});
    }
    std::remove(path.c_str());
}

TEST(MovieRefusal, FilesWithoutMovingPicturesAreRefused) {
    // The still picture and the sound-only WAV (a width of 0 writes no picture stream) must be
    // refused as not movies. whole.mkv is then cut to a quarter of its bytes and to its first 200
    // bytes.
    ASSERT_TRUE(cliptest::WritePng("still.png", 8, 8, 0x336699));
    ASSERT_TRUE(cliptest::WriteClip("sound_only.wav", 0, 0, {0, 0, 0}, 10, true, "wav"));
    ASSERT_TRUE(cliptest::WriteClip("whole.mkv", 16, 8, kColours, 10, false));
    {
        std::ifstream in("whole.mkv", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream("cut.mkv", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 4));
        std::ofstream("cut_headers.mkv", std::ios::binary).write(bytes.data(), 200);
    }
    {
        std::ofstream noise("noise.bin", std::ios::binary);
        // A linear congruential sequence from a fixed seed, taking the top byte of each step, so
        // the noise is the same on every run.
        uint32_t x = 12345;
        for (int i = 0; i < 4096; ++i)
            noise.put(char((x = x * 1103515245u + 12345u) >> 24));
    }
    struct Case {
        const char* path;
        bool notAMovie; // otherwise: cannot be opened at all (either is a refusal)
    };
    const Case cases[] = {
        {"missing.mkv", false},
        {"noise.bin", false},
        {"still.png", true},
        {"sound_only.wav", true},
    };
    for (const Case& c : cases) {
        movie::OpenError error = movie::OpenError::None;
        EXPECT_EQ(movie::Open(c.path, movie::FrameFormat::Xrgb8888, &error), nullptr) << c.path;
        EXPECT_EQ(error, c.notAMovie ? movie::OpenError::NotAMovie : movie::OpenError::CannotOpen) << c.path;
    }
    // Cut after its headers, a clip has no picture to show; cut later, it plays what it has.
    movie::OpenError error = movie::OpenError::None;
    EXPECT_EQ(movie::Open("cut_headers.mkv", movie::FrameFormat::Xrgb8888, &error), nullptr);
    EXPECT_NE(error, movie::OpenError::None);
    // cut.mkv may be refused or may open. Only when it opens must it play fewer than all eight
    // frames.
    MoviePtr cut(movie::Open("cut.mkv", movie::FrameFormat::Xrgb8888, &error));
    if (cut) {
        std::vector<uint8_t> frame(size_t(movie::Pitch(cut.get())) * 8);
        EXPECT_LT(PlayToEnd(cut.get(), frame).size(), kColours.size());
    }
    for (const char* p :
         {"still.png", "sound_only.wav", "whole.mkv", "cut.mkv", "cut_headers.mkv", "noise.bin"})
        std::remove(p);
}

// Movies opened from memory, with temporary files sent to a folder of the test's own.
class MovieFromMemory : public ::testing::Test {
  protected:
    // TMPDIR is saved and pointed at a new folder named after the process, so TempFiles counts
    // only the files OpenMemory makes. TearDown restores or unsets the variable and deletes the
    // folder with whatever is left in it.
    void SetUp() override {
        const char* old = std::getenv("TMPDIR");
        hadTmp_ = old != nullptr;
        if (old) oldTmp_ = old;
        tmpDir_ = std::filesystem::absolute("memory_tmp_" + std::to_string(getpid()));
        std::filesystem::create_directory(tmpDir_);
        setenv("TMPDIR", tmpDir_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::filesystem::remove_all(tmpDir_);
    }
    int TempFiles() const {
        return int(std::distance(std::filesystem::directory_iterator(tmpDir_),
                                 std::filesystem::directory_iterator()));
    }
    // The file is removed once read, so only its bytes remain.
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        return bytes;
    }
    std::filesystem::path tmpDir_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(MovieFromMemory, PlaysSeeksPausesAndClosesLeavingNoFile) {
    ASSERT_TRUE(cliptest::WriteClip("memory_clip.mkv", 16, 8, kColours, 10, false));
    std::vector<uint8_t> image = Bytes("memory_clip.mkv");
    ManualMovieClock clock;
    movie::OpenError error = movie::OpenError::CannotOpen;
    MoviePtr m(movie::OpenMemory(image.data(), image.size(), movie::FrameFormat::Xrgb8888, &error));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(error, movie::OpenError::None);
    // While open, the memory image sits in exactly one temporary file. Zeroing the caller's bytes
    // next shows that the frames after it do not depend on them.
    EXPECT_EQ(TempFiles(), 1);
    // The movie keeps no hold on the caller's bytes.
    std::fill(image.begin(), image.end(), 0);
    EXPECT_EQ(movie::Width(m.get()), 16);
    EXPECT_EQ(movie::Height(m.get()), 8);

    std::vector<uint8_t> frame(size_t(movie::Pitch(m.get())) * 8);
    // Traced on the manual clock: 450000 is frame 4. Play and 100000 reach 550000, frame 5, where
    // Pause stops Tell. Another 150000 while paused changes nothing. Play and a further second
    // pass the end, so the loop takes frames until Ended and the last one is white.
    movie::Seek(m.get(), 450000);
    ASSERT_EQ(NextFrame(m.get(), frame), movie::FrameState::Ready);
    EXPECT_EQ(Pixel(frame), kColours[4]);
    // Playing goes on from there.
    movie::Play(m.get());
    clock.Advance(100000);
    ASSERT_EQ(NextFrame(m.get(), frame), movie::FrameState::Ready);
    EXPECT_EQ(Pixel(frame), kColours[5]) << std::hex << Pixel(frame);
    movie::Pause(m.get());
    const int64_t stopped = movie::Tell(m.get());
    EXPECT_EQ(stopped, 550000);
    clock.Advance(150000);
    EXPECT_EQ(movie::Tell(m.get()), stopped);
    movie::Play(m.get());
    clock.Advance(1000000);
    std::vector<uint32_t> seen;
    movie::FrameState s = movie::FrameState::Pending;
    while ((s = NextFrame(m.get(), frame)) == movie::FrameState::Ready) seen.push_back(Pixel(frame));
    EXPECT_EQ(s, movie::FrameState::Ended);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), kColours.back());
    m.reset();
    // Closing the movie deletes its temporary file.
    EXPECT_EQ(TempFiles(), 0);
}

TEST_F(MovieFromMemory, ImagesThatAreNoMoviesFailAndLeaveNoFile) {
    ASSERT_TRUE(cliptest::WriteClip("memory_whole.mkv", 16, 8, kColours, 10, false));
    std::vector<uint8_t> cut = Bytes("memory_whole.mkv");
    // Cut to 200 bytes. Its case expects None, which here means that any refusal passes.
    cut.resize(200);
    ASSERT_TRUE(cliptest::WritePng("memory_still.png", 8, 8, 0x336699));
    const std::vector<uint8_t> still = Bytes("memory_still.png");
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    for (auto& b : noise)
        b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    struct Case {
        const char* name;
        const std::vector<uint8_t>& bytes;
        movie::OpenError error; // None: either refusal
    };
    const std::vector<uint8_t> empty;
    const Case cases[] = {
        {"cut after the headers", cut, movie::OpenError::None},
        {"a still picture", still, movie::OpenError::NotAMovie},
        {"noise", noise, movie::OpenError::CannotOpen},
        {"nothing", empty, movie::OpenError::CannotOpen},
    };
    for (const Case& c : cases) {
        movie::OpenError error = movie::OpenError::None;
        EXPECT_EQ(movie::OpenMemory(c.bytes.data(), c.bytes.size(), movie::FrameFormat::Bgr24, &error),
                  nullptr)
            << c.name;
        if (c.error == movie::OpenError::None)
            EXPECT_NE(error, movie::OpenError::None) << c.name;
        else
            EXPECT_EQ(error, c.error) << c.name;
        // A failed open must leave no temporary file behind.
        EXPECT_EQ(TempFiles(), 0) << c.name;
    }
    // No temporary folder to write into: refused before anything is read.
    setenv("TMPDIR", (tmpDir_ / "missing").c_str(), 1);
    // TMPDIR now names a folder that does not exist, so the image has nowhere to be written and
    // the open fails with CannotOpen.
    movie::OpenError error = movie::OpenError::None;
    EXPECT_EQ(movie::OpenMemory(noise.data(), noise.size(), movie::FrameFormat::Bgr24, &error), nullptr);
    EXPECT_EQ(error, movie::OpenError::CannotOpen);
    EXPECT_EQ(TempFiles(), 0);
}

// Each call takes null without failing. Open and OpenMemory give null, TakeFrame reports Ended,
// and Width gives 0.
TEST(MovieRefusal, NullArgumentsAreHarmless) {
    EXPECT_EQ(movie::Open(nullptr, movie::FrameFormat::Bgr24, nullptr), nullptr);
    EXPECT_EQ(movie::OpenMemory(nullptr, 16, movie::FrameFormat::Bgr24, nullptr), nullptr);
    movie::Close(nullptr);
    movie::Play(nullptr);
    movie::Pause(nullptr);
    movie::Seek(nullptr, 0);
    uint8_t buffer[4];
    EXPECT_EQ(movie::TakeFrame(nullptr, buffer), movie::FrameState::Ended);
    EXPECT_EQ(movie::Width(nullptr), 0);
}

} // namespace
