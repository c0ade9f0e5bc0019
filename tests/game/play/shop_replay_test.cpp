// A recorded story run through stage 1's end, the shop (with a pause in it) and stage 2, played back
// from stage 2's snapshot and from the start: the play state must be the same after every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

// The globals as raw bytes, to say which ones differ when the hashes do.
struct Globals {
    PlayState play;
    PlayerState player;
};

struct Frame {
    uint64_t hash;
    Globals globals;
};

Globals TakeGlobals() {
    Globals g;
    std::memcpy(&g.play, &Play(), sizeof g.play);
    std::memcpy(&g.player, &Player(), sizeof g.player);
    return g;
}

std::string DifferingWords(const Globals& a, const Globals& b) {
    std::string out;
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof(Globals); i += 4) {
        if (std::memcmp(x + i, y + i, 4) == 0) continue;
        int32_t u, v;
        std::memcpy(&u, x + i, 4);
        std::memcpy(&v, y + i, 4);
        const bool inPlay = i < sizeof(PlayState);
        out += std::string(inPlay ? " play+" : " player+") +
               std::to_string(inPlay ? i : i - offsetof(Globals, player)) + ": " + std::to_string(u) +
               " recorded, " + std::to_string(v) + " played;";
    }
    return out;
}

// A pass of the recording; a frame that went into the replay is logged.
void RecordingPass(gh::Game& game, std::vector<Frame>& log) {
    const int32_t before = ReplayHeaderGet(kHeaderStreamLength);
    game.Pass();
    if (ReplayHeaderGet(kHeaderStreamLength) == before + 2) log.push_back({game.Hash(), TakeGlobals()});
}

void RecordUntil(gh::Game& game, std::vector<Frame>& log, bool (*done)(), int maxPasses) {
    for (int i = 0; i < maxPasses && !done() && game.Scene() == 101; ++i)
        RecordingPass(game, log);
}

// A key held until the play state says it acted, then released until it says so again.
void PressUntil(gh::Game& game, std::vector<Frame>& log, int key, bool (*down)(), bool (*up)()) {
    game.Hold(key);
    RecordUntil(game, log, down, 100);
    game.Release(key);
    RecordUntil(game, log, up, 100);
}

int g_row = 0; // the shop row being walked to

// The same start for the recording and a playback from stage 1: money for the shop and weapon
// stocks that the keep-alive seam's hits cannot run below zero.
void TopUp() {
    Player().money = 110;
    Play().MoneyEarned = 110;
    for (int32_t& stock : Player().weaponStock)
        stock = 60;
}

bool StartRun(int playback, int startStage) {
    Play().Difficulty = 2;
    Player().PlayerCharacter = 0;
    Play().practiceStage = 0;
    Shell().ReplayPlayback = playback;
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    Shell().PlaybackStartStage = startStage;
    if (!StartGameSession()) return false;
    Shell().SceneNumber = 101;
    return true;
}

::testing::AssertionResult PlaysBack(gh::Game& game, const std::vector<Frame>& log, size_t first) {
    for (size_t f = first; f < log.size(); ++f) {
        game.Pass();
        if (game.Scene() != 101) return ::testing::AssertionFailure() << "the playback left play at " << f;
        if (game.Hash() != log[f].hash)
            return ::testing::AssertionFailure()
                   << "recorded frame " << f << " (stage " << Play().stage << ", StageFrame "
                   << Play().StageFrame << ") differs:" << DifferingWords(log[f].globals, TakeGlobals());
    }
    return ::testing::AssertionSuccess();
}

TEST(ShopReplay, AStageEndTheShopAndTheNextStagePlayBackFrameForFrame) {
    gh::Options options;
    options.draw = false;
    options.keepPlayerAlive = true;
    gh::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    gh::ScriptedPlayer player;
    gh::Watchdog watchdog;
    game.Add(&player);
    game.Add(&watchdog);

    // Stage 1 played to its end: the scripted player fires and sweeps, the boss's phases run out.
    ASSERT_TRUE(StartRun(0, 1));
    TopUp();
    std::vector<Frame> log;
    RecordUntil(
        game, log, [] { return Play().BetweenStagesFlag == 1; }, 30000);
    ASSERT_EQ(Play().BetweenStagesFlag, 1) << "stage 1 did not end";
    player.shoot = player.sweep = false;

    // The shop: paused while it fades in, then an upgrade bought and the next-stage row taken.
    PressUntil(
        game, log, rdv::kKeyEscape, [] { return Play().PauseState == 1; },
        [] { return Play().PauseState == 2; });
    for (int i = 0; i < 25; ++i)
        RecordingPass(game, log);
    PressUntil(
        game, log, rdv::kKeyEscape, [] { return Play().PauseState == 3; },
        [] { return Play().PauseState == 0; });
    RecordUntil(
        game, log, [] { return Play().StageFrame >= 100124; }, 200);
    const auto downReleased = [] { return Shell().playRepeat[kPlayRepeatDown] == -1; };
    const auto zReleased = [] { return Shell().playRepeat[kPlayRepeatZ] == -1; };
    PressUntil(
        game, log, rdv::kKeyDown, [] { return Play().ShopCursor == 1; }, downReleased);
    const int32_t money = Player().money;
    PressUntil(
        game, log, rdv::kKeyZ, [] { return Player().upgradeLevel[0] == 7; }, zReleased);
    EXPECT_EQ(Player().money, money - 10) << "the upgrade cost 10";
    for (g_row = 2; g_row <= 5; ++g_row)
        PressUntil(
            game, log, rdv::kKeyDown, [] { return Play().ShopCursor == g_row; }, downReleased);
    ASSERT_EQ(Play().ShopCursor, 5);
    PressUntil(
        game, log, rdv::kKeyZ, [] { return Play().stage == 2; }, [] { return true; });
    ASSERT_EQ(Play().stage, 2);
    ASSERT_EQ(Play().BetweenStagesFlag, 0);

    // Stage 2 recorded for 900 frames.
    player.shoot = player.sweep = true;
    for (int f = 0; f < 900; ++f)
        RecordingPass(game, log);
    ASSERT_EQ(game.Scene(), 101);
    const int32_t snapshotLength = ReplayHeaderGet(HeaderByStage(kHeaderStageStreamLength, 1));
    FinishReplayRecording();
    SaveReplayFile();
    ASSERT_TRUE(game.FileExists("replay01.dat"));

    player.shoot = player.sweep = player.ctrlThroughDialogue = false;
    // From stage 2's snapshot: the frames after the one in which the shop was left.
    ASSERT_TRUE(StartRun(1, 2));
    EXPECT_TRUE(PlaysBack(game, log, size_t(snapshotLength + 2) / 2));
    // From the start: stage 1, the shop with its pause left out, stage 2.
    ASSERT_TRUE(StartRun(1, 1));
    TopUp();
    EXPECT_TRUE(PlaysBack(game, log, 0));
}

} // namespace
