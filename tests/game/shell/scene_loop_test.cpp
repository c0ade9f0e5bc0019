// The game's start-up and scene loop, run through the game harness.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "platform/window/window.h"
#include "tests/game/harness/harness.h"

namespace {

class SceneLoopOnPath : public ::testing::TestWithParam<gh::RenderPath> {};

// Every render path starts, keeps the 60 Hz rhythm and shows every frame.
TEST_P(SceneLoopOnPath, RunsSixtyPassesAnEmulatedSecond) {
    gh::Options options;
    options.path = GetParam();
    gh::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    EXPECT_EQ(game.ActivePath(), GetParam());
    game.Run(1);
    const double start = game.ClockMs();
    const uint64_t presents = game.Presents();
    EXPECT_EQ(game.Run(600), 600);
    EXPECT_NEAR(game.ClockMs() - start, 10000.0, 1000.0 / 60);
    EXPECT_EQ(game.Presents() - presents, 600u);
    EXPECT_EQ(game.Scene(), 0);
    int w = 0, h = 0;
    EXPECT_EQ(game.Frame(&w, &h).size(), 640u * 480u);
    EXPECT_EQ(w, 640);
}

INSTANTIATE_TEST_SUITE_P(Paths, SceneLoopOnPath, ::testing::ValuesIn(gh::kAllRenderPaths),
                         [](const auto& info) { return std::string(gh::RenderPathName(info.param)); });

class SceneLoop : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(game.Start(), 0); }
    gh::Game game;
};

// 1000 is seen at the top of a pass: the pass that set it still ends its frame, the next does nothing.
TEST_F(SceneLoop, QuitIsSeenAtTheTopOfTheNextPass) {
    game.Run(2);
    Shell().SceneNumber = 1000;
    const uint64_t presents = game.Presents();
    const int frames = Shell().FrameCounter;
    EXPECT_FALSE(game.Pass());
    EXPECT_TRUE(game.LoopEnded());
    EXPECT_EQ(game.Presents(), presents);
    EXPECT_EQ(Shell().FrameCounter, frames);
}

// Numbers outside the table run nothing, and the loop goes on: music switch, messages, frame end.
TEST_F(SceneLoop, NumbersOutsideTheTableKeepTheLoopRunning) {
    for (int scene : {-1, 4, 7, 99, 102, 999, 1001}) {
        SCOPED_TRACE(scene);
        Shell().SceneNumber = scene;
        Shell().RequestedBgm = 3;
        const uint64_t presents = game.Presents();
        EXPECT_EQ(game.Run(3), 3);
        EXPECT_EQ(game.Scene(), scene);
        EXPECT_EQ(game.Presents(), presents + 3);
    }
}

// A closed window ends the loop after the scene's work, before the frame is ended.
TEST_F(SceneLoop, AClosedWindowEndsThePassBeforeTheFrameEnd) {
    game.Run(2);
    const uint64_t presents = game.Presents();
    const int frames = Shell().FrameCounter;
    window::InjectClose();
    EXPECT_FALSE(game.Pass());
    EXPECT_TRUE(game.LoopEnded());
    EXPECT_EQ(game.Presents(), presents);
    EXPECT_EQ(Shell().FrameCounter, frames);
}

TEST_F(SceneLoop, SceneMovesOfTheLoopItself) {
    Shell().SceneNumber = 115;
    game.Run(1);
    EXPECT_EQ(game.Scene(), 0);

    // Scene 5 scans the replay slots once and moves on to the list in the same pass.
    std::vector<uint8_t> slot(kReplayHeaderSize, 0);
    SetHeaderWord(slot.data(), kHeaderVersion, kReplayVersion);
    SetHeaderWord(slot.data(), kHeaderDifficulty, 1);
    SetHeaderWord(slot.data(), HeaderByStage(kHeaderLives, 0), 4321);
    game.WriteFile("replay07.dat", slot);
    Shell().SceneNumber = 5;
    game.Run(1);
    EXPECT_EQ(game.Scene(), 6);
    EXPECT_EQ(Shell().ReplayListScore[6], 4321);
    std::filesystem::remove(game.PathOf("replay07.dat"));
    game.Run(1);
    EXPECT_EQ(Shell().ReplayListScore[6], 4321);

    // The ending starts with the track of the ending it shows and runs its first frame at once.
    for (int wholeScreen : {0, 1}) {
        Play().wholeScreen = wholeScreen;
        Shell().SceneNumber = 30;
        game.Run(1);
        EXPECT_EQ(game.Scene(), 31);
        EXPECT_EQ(Shell().RequestedBgm, wholeScreen ? 18 : 17);
    }

    // The end of a run puts the name-entry cursor on the end cell.
    Shell().SceneNumber = 112;
    game.Run(1);
    EXPECT_EQ(Shell().NameCursorColumn, 15);
    EXPECT_EQ(Shell().NameCursorRow, 5);
}

// The front-end scenes that need the shared play state make it ready once after a run start.
TEST_F(SceneLoop, CommonStateIsEnsuredByItsScenesOnly) {
    for (int scene : {0, 112, 113, 114}) {
        Shell().CommonStateReady = 0;
        Shell().SceneNumber = scene;
        game.Run(1);
        EXPECT_EQ(Shell().CommonStateReady, 1) << scene;
    }
    for (int scene : {1, 2, 3, 6, 10, 11, 20, 21, 101}) {
        Shell().CommonStateReady = 0;
        Shell().SceneNumber = scene;
        game.Run(1);
        EXPECT_EQ(Shell().CommonStateReady, 0) << scene;
    }
}

// Keys held in the library's keyboard reach both buffers at the end of the pass.
TEST_F(SceneLoop, HeldKeysReachTheKeyBuffersThroughTheFrameEnd) {
    game.Hold(rdv::kKeyZ);
    game.Tap(rdv::kKeyEscape);
    game.Run(1);
    EXPECT_EQ(Shell().LiveKeyBuffer[rdv::kKeyZ], 1);
    EXPECT_EQ(Shell().PlayKeyBuffer[rdv::kKeyZ], 1);
    EXPECT_EQ(Shell().LiveKeyBuffer[rdv::kKeyEscape], 1);
    game.Run(1);
    EXPECT_EQ(Shell().LiveKeyBuffer[rdv::kKeyZ], 1);
    EXPECT_EQ(Shell().LiveKeyBuffer[rdv::kKeyEscape], 0);
    game.ReleaseAll();
    game.Run(1);
    EXPECT_EQ(Shell().LiveKeyBuffer[rdv::kKeyZ], 0);
}

} // namespace
