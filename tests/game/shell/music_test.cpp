// The music through the game harness, with the mixer on its manual clock: the music room plays every
// unlocked track and no locked one, each track is loaded once with the tracks it brings along, and a
// track loops at its loop point without a gap.
#include <gtest/gtest.h>

#include <cstring>

#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "library/sound/sounddata.h"
#include "platform/audio/audio.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

using namespace rdv;

class Music : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioSetManualClock(true);
        ASSERT_EQ(game.Start(), 0);
        AudioSetCapture(true);
        game.Run(2);
    }
    void TearDown() override {
        game.End();
        AudioSetCapture(false);
        AudioSetManualClock(false);
    }
    void Press(int key, int times = 1) { screens_support::Press(game, key, times); }
    static std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        AudioMixFrames(out.data(), frames);
        return out;
    }
    static bool Sounds(const std::vector<int16_t>& pcm) {
        for (int16_t s : pcm)
            if (s != 0) return true;
        return false;
    }
    gh::Game game;
};

TEST_F(Music, TheMusicRoomPlaysEveryUnlockedTrackAndNoLockedOne) {
    for (uint8_t& unlocked : ScoreFile().musicUnlocked) unlocked = 1;
    ScoreFile().musicUnlocked[5] = 0;
    Press(kKeyDown, 4);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 11);
    game.Run(1);
    for (int track = 0; track < 19; ++track) {
        SCOPED_TRACE(track);
        while (Screens().MusicRoomRow != track / 2) Press(kKeyDown);
        if (Screens().MusicRoomColumn != track % 2) Press(kKeyRight);
        ASSERT_EQ(Screens().MusicRoomColumn + 2 * Screens().MusicRoomRow, track);
        const int before = Shell().CurrentBgm;
        Press(kKeyZ);
        AudioTakeCapture();
        if (track == 5) {
            EXPECT_EQ(Shell().CurrentBgm, before) << "a locked track cannot be played";
            continue;
        }
        if (track != before) {
            EXPECT_EQ(Screens().MusicPreviousTrack, before);
            EXPECT_GT(Screens().MusicFadeCounter, 0);
        }
        EXPECT_EQ(Shell().CurrentBgm, track);
        EXPECT_EQ(Shell().RequestedBgm, track);
        EXPECT_GT(Res().bgm[track], 0);
        // Past the opening silence of the music, whatever its length.
        bool heard = false;
        for (int i = 0; i < 30 && !heard; ++i) {
            game.Run(1);
            heard = Sounds(Mix(4410));
        }
        EXPECT_TRUE(heard);
    }
    // The crossfade of the pictures lasts 51 frames.
    Press(kKeyUp);
    Press(kKeyZ);
    int frames = 0;
    while (Screens().MusicFadeCounter > 0 && frames < 100) {
        game.Run(1);
        ++frames;
    }
    EXPECT_EQ(frames, 50) << "the counter is 255 after the press's frame and falls 5 a frame";
}

// Each track is loaded once: track 7 brings 8 and 9 along and sets no loop point, a later request
// for 8 loads nothing more.
TEST_F(Music, ATrackIsLoadedOnceWithTheTracksItBringsAlong) {
    Shell().SceneNumber = 4; // no screen that asks for its own track
    Shell().RequestedBgm = 7;
    game.Run(1);
    EXPECT_GT(Res().bgm[7], 0);
    EXPECT_GT(Res().bgm[8], 0);
    EXPECT_GT(Res().bgm[9], 0);
    EXPECT_EQ(Res().bgm[10], 0);
    const int eight = Res().bgm[8];
    Shell().RequestedBgm = 8;
    game.Run(1);
    EXPECT_EQ(Res().bgm[8], eight);
    EXPECT_EQ(Shell().CurrentBgm, 8);
    EXPECT_EQ(ScoreFile().musicUnlocked[7], 1);
    EXPECT_EQ(ScoreFile().musicUnlocked[8], 1);
    EXPECT_EQ(ScoreFile().musicUnlocked[9], 0);
}

// Stage 1's track plays through its end and goes on from its loop point, sample for sample.
TEST_F(Music, ATrackLoopsAtItsLoopPointWithoutAGap) {
    Shell().SceneNumber = 4; // no screen that asks for its own track
    Shell().RequestedBgm = 1;
    game.Run(1);
    ASSERT_EQ(Shell().CurrentBgm, 1);
    const int handle = Res().bgm[1];
    // The track's samples, from a second load of its file that keeps them.
    const int reference = LoadSoundFile(BgmTrackPath(1), 1, -1);
    SoundData* sound = GetSoundData(reference);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->pcm, nullptr);
    ASSERT_EQ(sound->format.channels, 2);
    const uint8_t* pcm = static_cast<const uint8_t*>(sound->pcm);
    const size_t n = size_t(sound->pcmSize), loop = size_t(44100) * 4;
    // Full volume, so that the mixer gives the samples back unchanged; from the top.
    SetSoundHandleVolume(255, handle);
    PlaySoundHandle(handle, kPlayLoop, 1);
    AudioTakeCapture();
    const size_t frames = n / 4 + 44100;
    for (size_t done = 0; done < frames; done += 735) {
        game.Run(1);
        Mix(735);
    }
    const std::vector<int16_t> got = AudioTakeCapture();
    ASSERT_GE(got.size() * 2, n + 44100 * 4);
    for (size_t i = 0; i < got.size() * 2; i += 4) {
        const size_t at = i < n ? i : loop + (i - n) % (n - loop);
        ASSERT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(got.data()) + i, pcm + at, 4), 0)
            << "frame " << i / 4 << " of " << n / 4;
    }
    DeleteSoundHandle(reference);
}

} // namespace
