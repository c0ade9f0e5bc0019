// Stages 4 and 5 played through the game: practice runs from the stage's start to its clear by the
// scripted player (kept alive), on every difficulty and, for stage 4, with each character; each run is
// recorded, played back and compared frame by frame, and a few invariants are checked on every frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

struct StageRun {
    int stage, character, difficulty;
};

std::string Name(const StageRun& r) {
    return "stage " + std::to_string(r.stage) + " character " + std::to_string(r.character) + " D" +
           std::to_string(r.difficulty);
}

// Starts a practice run the way the practice select does (recording), or the replay in slot 1 the way
// the replay list does (playback).
void StartRun(const StageRun& r, bool playback) {
    ShellState& sh = Shell();
    Play().Difficulty = r.difficulty;
    Player().PlayerCharacter = r.character;
    Play().practiceStage = r.stage;
    sh.ReplayPlayback = playback ? 1 : 0;
    sh.ReplayListRow = 0;
    sh.ReplayListPage = 0;
    sh.PlaybackStartStage = r.stage;
    sh.SceneNumber = 101;
    StartGameSession();
}

// The blade patterns that form their followers again every frame from their leaders: a hitting
// follower (kind 8) must not stay taken while its leader is not a live bullet, whatever a bomb or the
// edge of the field did to the leader.
bool IsBladePattern(int id) { return (id >= 80500 && id <= 80519) || id == 80600; }

// Checks the invariants of the frame just played; returns the first broken one, or "". `orphans`
// carries the blade followers found without a live leader from one frame to the next: the collision
// step may free a leader after its pattern ran, so a follower may outlive it by that one frame.
std::string BrokenInvariant(std::set<std::pair<int, int>>& orphans) {
    const PlayState& p = Play();
    // Some ordinary enemies advance the boss stream too, without a bound: it counts while a phase runs.
    bool phaseRuns = false;
    for (int s = 0; s <= 2; ++s) phaseRuns |= Enemy(s).alive && Enemy(s).BehaviourType >= 40000;
    if (phaseRuns)
        for (int32_t counter : {p.BossShotStream, p.BossShotStream2, p.BossShotStream3})
            if (counter < 0 || counter > 100) return "a block counter at " + std::to_string(counter);
    if (p.BossPhaseCount < 0 || p.BossPhaseCount > 19) return "BossPhaseCount " + std::to_string(p.BossPhaseCount);
    if (p.StageFade < -5 || p.StageFade > 252) return "StageFade " + std::to_string(p.StageFade);
    if (Enemy(0).deathSeq > 0 && Enemy(0).hittable && p.BossPhaseCount == 0 && p.StageFrame < 100000 &&
        p.BossGaugeShown == 0 && p.DialogueStep >= 10000)
        return "a dying boss can be hit";
    std::set<std::pair<int, int>> found;
    for (int b = 0; b < kShotBlocks; ++b) {
        const ShotBlock& block = Block(b);
        if (!block.emitter.inUse || !IsBladePattern(block.emitter.ShotPatternId)) continue;
        for (int k = 0; k < kBulletsPerBlock; ++k) {
            const BulletRecord& r = block.bullets[k];
            if (k % 5 == 0 || !r.reserved || r.kind != 8) continue;
            const BulletRecord& leader = block.bullets[k - k % 5];
            if (leader.reserved && leader.kind != 190) continue;
            if (orphans.count({b, k}))
                return "follower " + std::to_string(k) + " of block " + std::to_string(b) + " (pattern " +
                       std::to_string(block.emitter.ShotPatternId) + ") outlives its leader";
            found.insert({b, k});
        }
    }
    orphans = found;
    return "";
}

class StageRunTest : public testing::TestWithParam<StageRun> {};

TEST_P(StageRunTest, ClearsTheStageAndPlaysBackTheSame) {
    // Long: run as tests of their own (tests.cmake), where SV_STAGE_RUNS is set.
    if (!std::getenv("SV_STAGE_RUNS")) GTEST_SKIP() << "a stage run; it runs as a test of its own";
    const StageRun r = GetParam();
    gh::Options options;
    options.keepPlayerAlive = true;
    options.draw = false;
    gh::Game game(options);
    ASSERT_EQ(game.Start(), 0);
    gh::ScriptedPlayer player;
    // A practice run opens in the shop before its stage and ends in the shop after it: down to its
    // last row, then Z.
    player.extra = [](gh::Game&, std::set<int>& keys) {
        if (Play().BetweenStagesFlag == 0) return;
        keys.clear();
        keys.insert(Play().ShopCursor < 5 ? rdv::kKeyDown : rdv::kKeyZ);
    };
    gh::Watchdog watchdog;
    game.Add(&player);
    game.Add(&watchdog);
    game.Run(2);

    // --- The recorded run ---
    StartRun(r, false);
    std::vector<uint64_t> recorded;
    std::string broken;
    std::set<std::pair<int, int>> orphans;
    int clearedAt = -1;
    bool started = false;
    while (game.Scene() == 101 && !game.Failed() && recorded.size() < 80000) {
        game.Pass();
        if (game.Scene() != 101) break;
        recorded.push_back(game.Hash());
        if (Play().stage == r.stage && Play().BetweenStagesFlag == 0) started = true;
        if (started && clearedAt < 0 && Play().BetweenStagesFlag != 0) clearedAt = static_cast<int>(recorded.size());
        if (broken.empty()) {
            broken = BrokenInvariant(orphans);
            if (!broken.empty()) broken += " at StageFrame " + std::to_string(Play().StageFrame);
        }
    }
    ASSERT_FALSE(game.Failed()) << Name(r) << ": " << game.Failure();
    EXPECT_EQ(broken, "") << Name(r);
    ASSERT_TRUE(started) << Name(r);
    ASSERT_GT(clearedAt, 0) << Name(r) << " did not reach the stage clear";
    // The run ends at its end-of-run screen, which closes the recording.
    ASSERT_TRUE(game.RunUntil([] { return Shell().ReplayFile == nullptr; }, 600)) << Name(r);

    // --- The same run played back from its replay, saved into the first slot ---
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    SaveReplayFile();
    player.shoot = player.sweep = player.ctrlThroughDialogue = false;
    player.extra = nullptr;
    game.ReleaseAll();
    StartRun(r, true);
    ASSERT_EQ(game.Scene(), 101) << Name(r) << ": the replay did not open";
    std::vector<uint64_t> played;
    while (game.Scene() == 101 && !game.Failed() && played.size() < recorded.size()) {
        game.Pass();
        if (game.Scene() != 101) break;
        played.push_back(game.Hash());
    }
    ASSERT_GE(static_cast<int>(played.size()), clearedAt) << Name(r) << ": the playback stopped early";
    for (int i = 0; i < clearedAt; ++i)
        ASSERT_EQ(played[i], recorded[i]) << Name(r) << ": the playback differs at frame " << i;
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
