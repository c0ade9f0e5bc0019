// Stages 1 to 3 played through the game harness as practice runs, from their start to the stage
// clear, on every difficulty with both characters: invariants on every frame, and the recorded run
// played back with the same state hash on every frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdint>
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

struct PracticeRun {
    int stage, difficulty, character;
};

std::string Name(const testing::TestParamInfo<PracticeRun>& info) {
    return "Stage" + std::to_string(info.param.stage) + "D" + std::to_string(info.param.difficulty) + "C" +
           std::to_string(info.param.character);
}

class StageRun : public testing::TestWithParam<PracticeRun> {};

// The longest phase timer of these stages is 3000 frames; the wait after a phase is 180.
constexpr int kLongestStill = 3000 + 200;

TEST_P(StageRun, FromItsStartToTheStageClearAndBack) {
    if (!std::getenv("SV_LONG_RUNS")) GTEST_SKIP() << "a stage run: only in the long-run build";
    const PracticeRun run = GetParam();
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    // The laser kinds without a colour of their own show one of their shape.
    EXPECT_GE(Res().BulletGraphTable[108], 0);
    EXPECT_GE(Res().BulletGraphTable[118], 0);

    StartPractice(run.stage, run.difficulty, run.character);
    gh::ScriptedPlayer player;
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
            if (Play().BetweenStagesFlag == 1 && Play().StageFrame >= 100000 && Play().stage == run.stage)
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
    Shell().PlaybackStartStage = run.stage;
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

class PhaseTrace : public testing::TestWithParam<Trace> {};

TEST_P(PhaseTrace, EveryPhaseLastsItsTimer) {
    const Trace trace = GetParam();
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    StartPractice(trace.stage, 2, 0);
    gh::ScriptedPlayer player;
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

INSTANTIATE_TEST_SUITE_P(
    Normal, PhaseTrace,
    testing::Values(Trace{1,
                          {{1726, 10001}, {3106, 10002}, {4186, 0}, {4820, 10003}, {6200, 10004}, {7880, 10005},
                           {9560, 10006}, {11540, 10007}, {13940, 0}}},
                    Trace{2,
                          {{1635, 20001}, {3315, 20002}, {4395, 0}, {5400, 20003}, {7380, 20004}, {9360, 20005},
                           {11340, 20006}, {13320, 20007}, {15300, 20008}, {17700, 0}}},
                    // The mid-boss's end moves the clock to 19760.
                    Trace{3,
                          {{2876, 30001}, {4256, 30002}, {5636, 30003}, {19760, 0}, {22220, 30004}, {23900, 30005},
                           {26180, 30006}, {28160, 30007}, {30140, 30008}, {32120, 30009}, {34700, 30010},
                           {37700, 0}}}),
    [](const testing::TestParamInfo<Trace>& info) { return "Stage" + std::to_string(info.param.stage); });

std::vector<PracticeRun> AllRuns() {
    std::vector<PracticeRun> runs;
    for (int stage = 1; stage <= 3; ++stage)
        for (int d = 1; d <= 4; ++d)
            for (int c = 0; c <= 1; ++c) runs.push_back({stage, d, c});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Practice, StageRun, testing::ValuesIn(AllRuns()), Name);

} // namespace
