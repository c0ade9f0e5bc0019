// The game harness's own parts that the other game tests rely on: data in the working folder,
// the scripted player, the watchdog, and runs without drawing.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

using namespace rdv;

TEST(Harness, GivesEachGameAFreshFolderWithTheData) {
    std::string first;
    {
        gh::Game game;
        first = game.Folder();
        EXPECT_TRUE(game.FileExists("Data/img/num/numberW0.png"));
        game.WriteFile("score.dat", {1, 2, 3});
        EXPECT_EQ(game.ReadFile("score.dat"), (std::vector<uint8_t>{1, 2, 3}));
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    gh::Options options;
    options.archiveData = true;
    gh::Game packed(options);
    EXPECT_NE(packed.Folder(), first);
    EXPECT_TRUE(packed.FileExists("Data.dat"));
    EXPECT_FALSE(packed.FileExists("Data"));
    EXPECT_FALSE(packed.FileExists("score.dat"));
}

// The drivers play in scene 4, which runs nothing: play's values stay as the test sets them.
constexpr int kStandInPlay = 4;

class HarnessPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.Start(), 0);
        Shell().SceneNumber = 7; // another scene that runs nothing
        player.playScene = kStandInPlay;
        game.Add(&player);
    }
    bool Held(int key) const { return Shell().LiveKeyBuffer[key] != 0; }
    gh::Game game;
    gh::ScriptedPlayer player;
};

TEST_F(HarnessPlay, TheScriptedPlayerShootsSweepsAndHoldsCtrlThroughDialogue) {
    // Outside play it holds nothing.
    game.Run(1);
    EXPECT_FALSE(Held(kKeyZ));

    Shell().SceneNumber = kStandInPlay;
    Player().x = 20000;
    game.Run(1);
    EXPECT_TRUE(Held(kKeyZ));
    EXPECT_TRUE(Held(kKeyLeft));
    EXPECT_FALSE(Held(kKeyRight));
    EXPECT_FALSE(Held(kKeyLeftCtrl));

    // It turns at the edges and keeps its way between them.
    Player().x = player.leftEdge;
    game.Run(1);
    EXPECT_TRUE(Held(kKeyRight));
    Player().x = 20000;
    game.Run(1);
    EXPECT_TRUE(Held(kKeyRight));
    Player().x = player.rightEdge + 1;
    game.Run(1);
    EXPECT_TRUE(Held(kKeyLeft));

    for (int step : {1, 150, 9999}) {
        Play().DialogueStep = step;
        game.Run(1);
        EXPECT_TRUE(Held(kKeyLeftCtrl)) << step;
    }
    Play().DialogueStep = 10000;
    game.Run(1);
    EXPECT_FALSE(Held(kKeyLeftCtrl));

    // The test's own keys on top.
    player.extra = [](gh::Game&, std::set<int>& keys) {
        keys.erase(kKeyZ);
        keys.insert(kKeyV);
    };
    game.Run(1);
    EXPECT_FALSE(Held(kKeyZ));
    EXPECT_TRUE(Held(kKeyV));
}

TEST_F(HarnessPlay, TheWatchdogFailsARunThatStandsStill) {
    gh::Watchdog watchdog;
    watchdog.bossPhasePasses = 20;
    watchdog.dialoguePasses = 10;
    watchdog.playScene = kStandInPlay;
    game.Add(&watchdog);
    Shell().SceneNumber = kStandInPlay;
    // Changing values, and a count of 0 outside a boss, keep it quiet.
    for (int i = 0; i < 30; ++i) {
        Play().BossPhaseCount = i % 2 ? 3 : 4;
        game.Run(1);
    }
    Play().BossPhaseCount = 0;
    EXPECT_EQ(game.Run(40), 40);
    EXPECT_FALSE(game.Failed());

    Play().DialogueStep = 7;
    EXPECT_NONFATAL_FAILURE(game.Run(40), "DialogueStep stood at 7");
    EXPECT_TRUE(game.Failed());
    EXPECT_FALSE(game.Pass()); // a failed run runs no further
}

TEST_F(HarnessPlay, TheWatchdogWatchesTheBossPhaseCount) {
    gh::Watchdog watchdog;
    watchdog.bossPhasePasses = 20;
    watchdog.playScene = kStandInPlay;
    game.Add(&watchdog);
    Shell().SceneNumber = kStandInPlay;
    Play().BossPhaseCount = 5;
    int passes = 0;
    EXPECT_NONFATAL_FAILURE(passes = game.Run(100), "BossPhaseCount stood at 5");
    EXPECT_EQ(passes, 22);
}

// Without drawing, the frame stays as it was while the game still runs and presents.
TEST(Harness, RunsWithoutDrawing) {
    for (bool draw : {true, false}) {
        gh::Options options;
        options.draw = draw;
        gh::Game game(options);
        ASSERT_EQ(game.Start(), 0);
        Shell().SceneNumber = 4;
        Shell().ScreenFlashCounter = 5; // the frame end fills the screen while it runs
        Res().ScreenFlashColor = GetColorCode(65, 65, 105);
        const uint64_t presents = game.Presents();
        game.Run(2);
        EXPECT_EQ(game.Presents(), presents + 2);
        const std::vector<uint32_t> frame = game.Frame();
        ASSERT_FALSE(frame.empty());
        EXPECT_EQ(frame[240 * 640 + 320], draw ? 0x414169u : 0u) << draw;
    }
}

// Stands in for play's frame: each pass of its scene records (or plays back) one frame and moves the
// state by the frame's keys.
class FakePlayFrame : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != kStandInPlay) return;
        uint8_t a = 0, b = 0;
        if (Shell().ReplayPlayback) {
            ReadReplayFrameBytes(&a, &b);
        } else {
            a = uint8_t(frame % 16);
            b = uint8_t(frame % 7);
            AppendReplayFrame(a, b);
        }
        Play().StageFrame += 1;
        Player().x += a * 3 + b;
        ++frame;
    }
    int frame = 0;
};

TEST(Harness, TheHashRecorderMatchesARecordingWithItsPlaybackFrameByFrame) {
    gh::Game game;
    ASSERT_EQ(game.Start(), 0);
    FakePlayFrame play;
    gh::HashRecorder recorded;
    recorded.playScene = kStandInPlay;
    game.Add(&play);
    game.Add(&recorded);
    Play().Difficulty = 2;
    OpenReplayRecording();
    Shell().SceneNumber = kStandInPlay;
    game.Run(50);
    Shell().SceneNumber = 7; // a pass outside play moves nothing
    game.Run(3);
    FinishReplayRecording();
    Shell().ReplayListRow = 2;
    SaveReplayFile();
    EXPECT_EQ(recorded.hashes.size(), 50u); // the trailer that the end writes is no pass of play
    game.End();

    for (bool diverge : {false, true}) {
        gh::Game watch;
        ASSERT_EQ(watch.Start(), 0);
        std::filesystem::copy_file(game.PathOf("replay03.dat"), watch.PathOf("replay03.dat"));
        FakePlayFrame replay;
        gh::HashRecorder played;
        played.playScene = kStandInPlay;
        watch.Add(&replay);
        watch.Add(&played);
        Shell().ReplayPlayback = 1;
        Shell().ReplayListRow = 2;
        Shell().PlaybackStartStage = 1;
        ASSERT_EQ(OpenReplayPlayback(), 0);
        Play().Difficulty = ReplayHeaderGet(kHeaderDifficulty); // as the run start takes it
        Shell().SceneNumber = kStandInPlay;
        watch.Run(20);
        if (diverge) Player().x += 1;
        watch.Run(30);
        int common = 0;
        EXPECT_EQ(gh::FirstDifference(recorded, played, &common), diverge ? 42 : -1);
        EXPECT_EQ(common, 50);
    }
}

TEST(Harness, WritesTheFrameAsPng) {
    gh::Game game;
    ASSERT_EQ(game.Start(), 0);
    game.Run(1);
    const std::string path = game.PathOf("frame.png");
    ASSERT_TRUE(game.WritePng(path));
    const std::vector<uint8_t> png = gh::ReadBytes(path);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
    EXPECT_EQ(png[3], 'G');
}

} // namespace
