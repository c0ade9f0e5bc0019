// The configuration and key-configuration screens through the game harness: changes kept in
// "score.dat" across a restart or dropped by Esc, the volume rows applied as they change, and the
// joypad's buttons assigned on the key configuration and then driving the menus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "library/sound/sounddata.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

using namespace rdv;
using screens_support::DefaultScoreRecord;
using screens_support::ReadScoreFileOf;
using screens_support::WriteScoreFile;

// The volume a sound handle plays at, in hundredths of a decibel (its first buffer's).
int32_t HandleVolume(int handle) {
    SoundData* sound = GetSoundData(handle);
    if (!sound || !sound->buffers[0].buffer) return 1;
    int32_t v = 1;
    sound->buffers[0].buffer->GetVolume(&v);
    return v;
}

// The library's volume scale: 0..255 to hundredths of a decibel.
int32_t Hundredths(int volume) {
    if (volume <= 0) return -10000;
    return std::max(-10000, static_cast<int32_t>(1000 * std::log10(volume / 255.0)));
}

class Config : public ::testing::Test {
  protected:
    void SetUp() override { Start(game); }
    void Start(gh::Game& g) {
        ASSERT_EQ(g.Start(), 0);
        g.Run(2);
        screens_support::Press(g, kKeyDown, 5);
        screens_support::Press(g, kKeyZ);
        ASSERT_EQ(g.Scene(), 20);
    }
    void Press(int key, int times = 1) { screens_support::Press(game, key, times); }
    // Moves the configuration cursor to a row.
    void ToRow(int row) {
        while (Screens().ConfigCursor < row) Press(kKeyDown);
        while (Screens().ConfigCursor > row) Press(kKeyUp);
    }
    gh::Game game;
};

TEST_F(Config, ChangesAreKeptInTheScoreFileAcrossARestart) {
    ToRow(0);
    Press(kKeyRight);
    ToRow(1);
    Press(kKeyRight);
    ToRow(2);
    Press(kKeyLeft, 3);
    ToRow(3);
    Press(kKeyRight, 2);
    ToRow(4);
    Press(kKeyRight, 7);
    ToRow(7);
    Press(kKeyZ);
    ASSERT_EQ(game.Scene(), 0);
    const ScoreRecord saved = ReadScoreFileOf(game);
    EXPECT_EQ(saved.windowMode, 1);
    EXPECT_EQ(saved.colourDepth, 16);
    EXPECT_EQ(saved.musicVolume, 7);
    EXPECT_EQ(saved.soundEffectVolume, 6);
    EXPECT_EQ(saved.startingLevel, 5);
    const std::vector<uint8_t> file = game.ReadFile("score.dat");
    game.End();

    gh::Game again;
    again.WriteFile("score.dat", file);
    Start(again);
    EXPECT_EQ(ScoreFile().windowMode, 1);
    EXPECT_EQ(ScoreFile().colourDepth, 16);
    EXPECT_EQ(ScoreFile().musicVolume, 7);
    EXPECT_EQ(ScoreFile().soundEffectVolume, 6);
    EXPECT_EQ(ScoreFile().startingLevel, 5);
    // The effects play at level 6's volume from the start, the music at 7 × 25.
    EXPECT_EQ(HandleVolume(Res().moveSound), Hundredths(50));
    EXPECT_EQ(HandleVolume(Res().bgm[0]), Hundredths(175));
}

TEST_F(Config, EscDropsTheChangesSinceTheLastSave) {
    ScoreRecord stored = DefaultScoreRecord();
    stored.musicVolume = 4;
    stored.startingLevel = 2;
    WriteScoreFile(game, stored);
    ToRow(2);
    Press(kKeyRight, 3);
    ToRow(4);
    Press(kKeyRight, 2);
    ToRow(0);
    Press(kKeyRight);
    EXPECT_EQ(ScoreFile().musicVolume, 10);
    Press(kKeyEscape);
    ASSERT_EQ(game.Scene(), 0);
    EXPECT_EQ(ScoreFile().musicVolume, 4);
    EXPECT_EQ(ScoreFile().startingLevel, 2);
    EXPECT_EQ(ScoreFile().windowMode, 0);
    EXPECT_EQ(HandleVolume(Res().bgm[0]), Hundredths(100));
}

// Holding Right on the music row raises the level on the press and every 32 frames after, up to 10,
// and the playing track takes the level's volume every frame on the row.
TEST_F(Config, AHeldKeyRaisesTheMusicLevelAtTheRepeatRate) {
    ToRow(2);
    Press(kKeyLeft, 5);
    ASSERT_EQ(ScoreFile().musicVolume, 5);
    game.Hold(kKeyRight);
    std::vector<int> risesAt;
    for (int frame = 1; frame <= 200; ++frame) {
        const int before = ScoreFile().musicVolume;
        game.Run(1);
        if (ScoreFile().musicVolume != before) risesAt.push_back(frame);
        EXPECT_EQ(HandleVolume(Res().bgm[Shell().CurrentBgm]), Hundredths(ScoreFile().musicVolume * 25));
    }
    game.Release(kKeyRight);
    // The key is read at the end of frame 1 and acts in frame 2.
    EXPECT_EQ(risesAt, (std::vector<int>{2, 34, 66, 98, 130}));
    EXPECT_EQ(ScoreFile().musicVolume, 10);
}

TEST_F(Config, TheDefaultsRowSetsTheEffectsToFive) {
    ToRow(3);
    Press(kKeyLeft, 4);
    ToRow(6);
    Press(kKeyZ);
    EXPECT_EQ(ScoreFile().soundEffectVolume, 5);
    EXPECT_EQ(ScoreFile().musicVolume, 10);
    EXPECT_EQ(ScoreFile().startingLevel, 3);
    EXPECT_EQ(ScoreFile().colourDepth, 32);
    EXPECT_EQ(ScoreFile().windowMode, 0);
    EXPECT_EQ(HandleVolume(Res().decideSound), Hundredths(40));
    EXPECT_EQ(game.Scene(), 20);
}

// The effect volume by level reaches every effect but the echo, which is never played.
TEST_F(Config, TheEffectLevelReachesEveryEffect) {
    const int kVolume[11] = {0, 5, 10, 20, 30, 40, 50, 60, 80, 110, 160};
    ToRow(3);
    Press(kKeyLeft, 10);
    for (int level = 0; level <= 10; ++level) {
        SCOPED_TRACE(level);
        if (level > 0) Press(kKeyRight);
        ASSERT_EQ(ScoreFile().soundEffectVolume, level);
        for (int i = 0; i < kCommonSoundRowCount; ++i) {
            if (kCommonSoundRows[i].handle == &Res().echoSound) continue;
            EXPECT_EQ(HandleVolume(*kCommonSoundRows[i].handle), Hundredths(kVolume[level])) << kCommonSoundRows[i].path;
        }
        for (int h : Res().EnemyShotSoundTable) EXPECT_EQ(HandleVolume(h), Hundredths(kVolume[level]));
        EXPECT_EQ(HandleVolume(Res().echoSound), 0);
    }
}

class KeyConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        gh::Options options;
        options.pad = true;
        game = std::make_unique<gh::Game>(options);
        ASSERT_EQ(game->Start(), 0);
        game->Run(2);
        Press(kKeyDown, 5);
        Press(kKeyZ);
        Press(kKeyDown, 5);
        Press(kKeyZ);
        ASSERT_EQ(game->Scene(), 21);
    }
    void Press(int key, int times = 1) { screens_support::Press(*game, key, times); }
    void Buttons(std::initializer_list<int> numbers) {
        for (int b = 0; b < 32; ++b) input::SetVirtualPadButton(game->PadHook(), b, false);
        for (int n : numbers) input::SetVirtualPadButton(game->PadHook(), n - 1, true);
    }
    std::unique_ptr<gh::Game> game;
};

TEST_F(KeyConfig, ButtonsAreAssignedAndThenDriveTheMenus) {
    // Shot takes button 12, Esc button 2 and 5 held together (the higher one wins).
    Buttons({12});
    game->Run(2);
    EXPECT_EQ(ScoreFile().padButtons[0], 12);
    Buttons({});
    Press(kKeyDown);
    Buttons({2, 5});
    game->Run(2);
    EXPECT_EQ(ScoreFile().padButtons[1], 5);
    Buttons({});
    game->Run(1);

    // The stick: Left adds 10 (1 with Shift), Right takes away, within 1..99.
    Press(kKeyDown, 6);
    ASSERT_EQ(Screens().KeyConfigCursor, 7);
    const int start = ScoreFile().stickThreshold;
    Press(kKeyRight);
    EXPECT_EQ(ScoreFile().stickThreshold, start - 10);
    game->Hold(kKeyLeftShift);
    Press(kKeyLeft, 3);
    game->Release(kKeyLeftShift);
    EXPECT_EQ(ScoreFile().stickThreshold, start - 7);
    Press(kKeyLeft, 12);
    EXPECT_EQ(ScoreFile().stickThreshold, 99);
    Press(kKeyRight, 12);
    EXPECT_EQ(ScoreFile().stickThreshold, 1);

    // Leaving saves the assignment.
    Press(kKeyDown);
    Press(kKeyZ);
    ASSERT_EQ(game->Scene(), 20);
    EXPECT_EQ(screens_support::ReadScoreFileOf(*game).padButtons[0], 12);
    EXPECT_EQ(screens_support::ReadScoreFileOf(*game).padButtons[1], 5);

    // Button 5 is Esc now: back to the title; button 12 is the shot: it chooses the story.
    Buttons({5});
    game->Run(2);
    Buttons({});
    game->Run(1);
    ASSERT_EQ(game->Scene(), 0);
    Press(kKeyUp, 6);
    Buttons({12});
    game->Run(2);
    Buttons({});
    EXPECT_EQ(game->Scene(), 1);
}

} // namespace
