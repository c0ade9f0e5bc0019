// Stages 4 and 5 played through the game: practice runs from the stage's start to its clear by the
// scripted player (kept alive), on every difficulty and, for stage 4, with each character, with the
// stage runs' invariants and this boss's own on every pass, and the recorded run played back with the
// same state hash on every pass. Long: each runs as a test of its own (tests.cmake).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "tests/game/content/stage_run_support.h"
#include "tests/game/harness/harness.h"

namespace {

using namespace stage_run;

struct StageRun {
    int stage, character, difficulty;
};

// The checks of these bosses: the block counters stay inside the table while a phase runs (some
// ordinary enemies advance the stream as well, without a bound, outside the phases), and a blade
// whose followers are formed again every frame from their leader (the wheels, the homing swords)
// never keeps a hitting follower taken after its leader is gone. The collision step may give back a
// leader after its pattern ran, so a follower may outlive it by that one frame.
class BossInvariants : public gh::Driver {
  public:
    void AfterPass(gh::Game& game) override {
        if (game.Scene() != kScenePlay) return;
        const PlayState& p = Play();
        bool phaseRuns = false;
        for (int s = 0; s <= 2; ++s) phaseRuns |= Enemy(s).alive && Enemy(s).BehaviourType >= 40000;
        if (phaseRuns)
            for (int32_t counter : {p.BossShotStream, p.BossShotStream2, p.BossShotStream3})
                if (counter < 0 || counter > 100) Fail(game, "a block counter at " + std::to_string(counter));
        std::set<std::pair<int, int>> found;
        for (int b = 0; b < kShotBlocks; ++b) {
            const ShotBlock& block = Block(b);
            const int id = block.emitter.ShotPatternId;
            if (!block.emitter.inUse || !((id >= 80500 && id <= 80519) || id == 80600)) continue;
            for (int k = 0; k < kBulletsPerBlock; ++k) {
                const BulletRecord& r = block.bullets[k];
                if (k % 5 == 0 || !r.reserved || r.kind != 8) continue;
                const BulletRecord& leader = block.bullets[k - k % 5];
                if (leader.reserved && leader.kind != 190) continue;
                if (orphans_.count({b, k}))
                    Fail(game, "follower " + std::to_string(k) + " of block " + std::to_string(b) + " (pattern " +
                                   std::to_string(id) + ") outlives its leader");
                found.insert({b, k});
            }
        }
        orphans_ = found;
    }

  private:
    static void Fail(gh::Game& game, const std::string& why) {
        game.Fail(why + " at stage frame " + std::to_string(Play().StageFrame));
    }
    std::set<std::pair<int, int>> orphans_;
};

class StageRunTest : public testing::TestWithParam<StageRun> {};

TEST_P(StageRunTest, ClearsTheStageAndPlaysBackTheSame) {
    if (!std::getenv("SV_LONG_RUNS")) GTEST_SKIP() << "a stage run: only in the long-run build";
    const StageRun r = GetParam();
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    game.Run(2);
    StartPractice(r.stage, r.difficulty, r.character);
    gh::ScriptedPlayer player;
    player.extra = ThroughTheShop;
    gh::Watchdog watchdog;
    watchdog.bossPhasePasses = 3000 + 200; // the longest phase timer and the wait after it
    Invariants invariants;
    BossInvariants boss;
    game.Add(&player);
    game.Add(&watchdog);
    game.Add(&invariants);
    game.Add(&boss);

    // --- The recorded run, to its end screen ---
    std::vector<uint64_t> recorded;
    bool cleared = false;
    const bool ended = game.RunUntil(
        [&] {
            if (game.Scene() != kScenePlay) return true;
            recorded.push_back(game.Hash());
            if (Play().BetweenStagesFlag == 1 && Play().StageFrame >= 100000 && Play().stage == r.stage) cleared = true;
            return false;
        },
        60 * 60 * 20);
    ASSERT_FALSE(game.Failed()) << game.Failure();
    ASSERT_TRUE(ended) << "still playing at stage frame " << Play().StageFrame;
    EXPECT_TRUE(cleared);

    // --- Saved into slot 1 and played back ---
    game.Run(2);
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    SaveReplayFile();
    ASSERT_TRUE(game.FileExists("replay01.dat"));
    Shell().ReplayPlayback = 1;
    Shell().PlaybackStartStage = r.stage;
    StartGameSession();
    Shell().SceneNumber = kScenePlay;
    size_t frame = 0;
    game.RunUntil(
        [&] {
            if (game.Scene() != kScenePlay) return true;
            if (frame < recorded.size() && recorded[frame] != game.Hash()) {
                ADD_FAILURE() << "the playback differs from the recording at frame " << frame << " (stage frame "
                              << Play().StageFrame << ")";
                return true;
            }
            ++frame;
            return false;
        },
        static_cast<int>(recorded.size()) + 600);
    EXPECT_GE(frame, recorded.size());
}

std::vector<StageRun> AllRuns() {
    std::vector<StageRun> runs;
    for (int d = 1; d <= 4; ++d) {
        runs.push_back({4, 0, d});
        runs.push_back({4, 1, d});
        runs.push_back({5, 0, d});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Stages45, StageRunTest, testing::ValuesIn(AllRuns()),
                         [](const testing::TestParamInfo<StageRun>& info) {
                             return "Stage" + std::to_string(info.param.stage) + "Character" +
                                    std::to_string(info.param.character) + "Difficulty" +
                                    std::to_string(info.param.difficulty);
                         });

} // namespace
