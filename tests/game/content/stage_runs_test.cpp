// Stages 1 to 3 played through the game harness as practice runs, from their start to the stage
// clear, on every difficulty with both characters: invariants on every frame, and the recorded run
// played back with the same state hash on every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/content/stage_run_support.h"
#include "tests/game/harness/harness.h"

namespace {

using namespace stage_run;

// The ship keeps inside the field (x from 156 px on): the sweep turns at 220 and 420 px, across the
// boss's home at 320.
void SweepUnderTheBoss(gh::ScriptedPlayer& player) {
    player.leftEdge = 22000;
    player.rightEdge = 42000;
}

// The longest phase timer of these stages is 3000 frames; the wait after a phase is 180.
constexpr int kLongestStill = 3000 + 200;

// Plays the stage from its start to its clear, recorded, then plays the recording back.
void PlayAndPlayBack(int stage, int difficulty, int character) {
    if (!std::getenv("SV_LONG_RUNS")) GTEST_SKIP() << "a stage run: only in the long-run build";
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    // The laser kinds without a colour of their own show one of their shape.
    EXPECT_GE(Res().BulletGraphTable[108], 0);
    EXPECT_GE(Res().BulletGraphTable[118], 0);

    StartPractice(stage, difficulty, character);
    gh::ScriptedPlayer player;
    SweepUnderTheBoss(player);
    player.extra = ThroughTheShop;
    gh::Watchdog watchdog;
    watchdog.bossPhasePasses = kLongestStill;
    Invariants invariants;
    game.Add(&player);
    game.Add(&watchdog);
    game.Add(&invariants);

    std::vector<uint64_t> recorded;
    bool cleared = false, sawMainBoss = false;
    const bool ended = game.RunUntil(
        [&] {
            if (game.Scene() != kScenePlay) return true;
            recorded.push_back(game.Hash());
            if (Play().BetweenStagesFlag == 1 && Play().StageFrame >= 100000 && Play().stage == stage)
                cleared = true;
            if (Play().StageFrame < 100000 && Play().DialogueStep >= 10000) sawMainBoss = true;
            return false;
        },
        60 * 60 * 20);
    ASSERT_TRUE(ended) << "still playing at stage frame " << Play().StageFrame;
    ASSERT_FALSE(game.Failed());
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(sawMainBoss);

    // The run end wrote the replay; save it into slot 1 and play it back.
    game.Run(2);
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    SaveReplayFile();
    ASSERT_TRUE(game.FileExists("replay01.dat"));

    gh::Game* g = &game;
    Shell().ReplayPlayback = 1;
    Shell().PlaybackStartStage = stage;
    StartGameSession();
    Shell().SceneNumber = kScenePlay;
    size_t frame = 0;
    bool same = true;
    g->RunUntil(
        [&] {
            if (g->Scene() != kScenePlay) return true;
            if (frame < recorded.size() && recorded[frame] != g->Hash() && same) {
                same = false;
                ADD_FAILURE() << "playback differs from the recording at frame " << frame << " (stage frame "
                              << Play().StageFrame << ")";
            }
            ++frame;
            return false;
        },
        static_cast<int>(recorded.size()) + 600);
    EXPECT_TRUE(same);
    EXPECT_GE(frame, recorded.size());
}

// A run that fires nothing: every phase lasts its whole timer, so the frame of each phase start
// follows from the text: the entrance's moment, each phase's timer, the 180-frame wait between.
struct Trace {
    int stage;
    std::vector<std::pair<int, int>> starts; // (StageFrame, phase type); type 0: the boss's end
};

void CheckTrace(const Trace& trace) {
    if (!std::getenv("SV_LONG_RUNS")) GTEST_SKIP() << "a stage run: only in the long-run build";
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    StartPractice(trace.stage, 2, 0);
    gh::ScriptedPlayer player;
    SweepUnderTheBoss(player);
    player.shoot = false;
    player.extra = ThroughTheShop;
    gh::Watchdog watchdog;
    watchdog.bossPhasePasses = kLongestStill;
    game.Add(&player);
    game.Add(&watchdog);

    std::vector<std::pair<int, int>> seen;
    int lastType = 0, lastCount = 0;
    bool inStage = false; // a practice run from stage 2 on opens in the shop before it
    game.RunUntil(
        [&] {
            if (game.Scene() != kScenePlay) return true;
            if (Play().StageFrame >= 100000) return inStage;
            inStage = true;
            const int type = Enemy(0).BehaviourType, count = Play().BossPhaseCount;
            if (type > 10000 && type != lastType) seen.emplace_back(Play().StageFrame, type);
            if (count == 0 && lastCount > 0) seen.emplace_back(Play().StageFrame, 0);
            lastType = type;
            lastCount = count;
            return false;
        },
        60 * 60 * 15);
    EXPECT_EQ(seen, trace.starts);
}

TEST(StageRuns, Stage1PhasesLastTheirTimers) {
    CheckTrace({1,
                {{1726, 10001}, {3106, 10002}, {4186, 0}, {4820, 10003}, {6200, 10004}, {7880, 10005}, {9560, 10006},
                 {11540, 10007}, {13940, 0}}});
}

TEST(StageRuns, Stage2PhasesLastTheirTimers) {
    CheckTrace({2,
                {{1635, 20001}, {3315, 20002}, {4395, 0}, {5400, 20003}, {7380, 20004}, {9360, 20005}, {11340, 20006},
                 {13320, 20007}, {15300, 20008}, {17700, 0}}});
}

// The mid-boss's end moves the clock to 19760.
TEST(StageRuns, Stage3PhasesLastTheirTimers) {
    CheckTrace({3,
                {{2876, 30001}, {4256, 30002}, {5636, 30003}, {19760, 0}, {22220, 30004}, {23900, 30005}, {26180, 30006},
                 {28160, 30007}, {30140, 30008}, {32120, 30009}, {34700, 30010}, {37700, 0}}});
}

// Every stage on every difficulty (1 Easy .. 4 Nightmare) with both characters.
#define STAGE_RUN(stage, difficulty, character)                                   \
    TEST(StageRuns, Stage##stage##Difficulty##difficulty##Character##character) { \
        PlayAndPlayBack(stage, difficulty, character);                            \
    }
#define STAGE_RUNS(stage)                                                     \
    STAGE_RUN(stage, 1, 0) STAGE_RUN(stage, 1, 1) STAGE_RUN(stage, 2, 0)      \
    STAGE_RUN(stage, 2, 1) STAGE_RUN(stage, 3, 0) STAGE_RUN(stage, 3, 1)      \
    STAGE_RUN(stage, 4, 0) STAGE_RUN(stage, 4, 1)
STAGE_RUNS(1)
STAGE_RUNS(2)
STAGE_RUNS(3)

} // namespace
