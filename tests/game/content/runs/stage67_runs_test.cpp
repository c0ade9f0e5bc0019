// Stages 6 and 7 played as practice runs through the game, start to end, on every difficulty, with the
// scripted player, the watchdog and the run checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "tests/game/content/runs/runs.h"

namespace {

struct PracticeCase {
    int stage, difficulty, character;
};

class PracticeRun : public ::testing::TestWithParam<PracticeCase> {};

// Counts what a stage's run shows: each fighting slot's frames on screen per boss phase, the stage
// clears, and for stage 7 the final phase and the end it brings.
class Observer : public gh::Driver {
  public:
    void AfterPass(gh::Game& game) override {
        if (game.Scene() != 101) return;
        const PlayState& p = Play();
        for (int s = 0; s < 3; ++s) {
            const EnemyRecord& e = Enemy(s);
            if (!e.alive || e.BehaviourType < 60004 || e.BehaviourType > 60013) continue;
            auto& row = onScreen[e.BehaviourType];
            row[2 * s] += 1;
            if (e.x >= 0 && e.x <= 64000 && e.y >= 0 && e.y <= 48000) row[2 * s + 1] += 1;
        }
        if (p.stage == stage && p.BetweenStagesFlag == 1 && lastBetween_ == 0) {
            clears += 1;
            clearFrame = p.StageFrame;
            clearStep = p.DialogueStep;
        }
        lastBetween_ = p.BetweenStagesFlag;
        if (p.DialogueStep == 30000 && Enemy(0).BehaviourType == 70014) finalPhaseSeen = true;
        if (finalPhaseSeen && (p.DialogueStep == 30000 || p.DialogueStep == 77777))
            finalLevel = std::max(finalLevel, Enemy(11).hp); // the final phase's level, kept there
    }
    explicit Observer(int stageOfRun) : stage(stageOfRun) {}
    const int stage;
    std::map<int, std::array<int, 6>> onScreen; // phase -> per slot: frames fighting, frames on screen
    int clears = 0, clearFrame = 0, clearStep = 0, finalLevel = 0;
    bool finalPhaseSeen = false;

  private:
    int lastBetween_ = 0;
};

TEST_P(PracticeRun, PlaysToItsEnd) {
    const PracticeCase c = GetParam();
    gh::Game game(runs::LongRun());
    ASSERT_EQ(game.Start(), 0);
    runs::StartRun(game, c.difficulty, c.character, c.stage);
    runs::Playing playing;
    Observer seen(c.stage);
    for (gh::Driver* d : playing.Drivers()) game.Add(d);
    game.Add(&seen);
    // Through the shop before the stage, the stage, its clear and the end of the practice run.
    ASSERT_TRUE(game.RunUntil([] { return Shell().SceneNumber != 101; }, 60000)) << "still at stage "
                                                                                 << Play().stage;
    ASSERT_FALSE(game.Failed()) << game.Failure();
    EXPECT_EQ(Play().stage, c.stage);
    EXPECT_EQ(Shell().SceneNumber, 112) << "a practice run ends at its own stage";
    EXPECT_EQ(seen.clears, 1) << "the stage-clear bonus is paid once";
    if (c.stage == 6) {
        EXPECT_EQ(seen.onScreen.size(), 10u) << "every stage-boss phase ran";
        for (const auto& [phase, row] : seen.onScreen)
            for (int s = 0; s < 3; ++s) {
                if (row[2 * s] == 0) continue;
                EXPECT_GE(row[2 * s + 1] * 10, row[2 * s] * 8) << "phase " << phase << " slot " << s << " fought off screen";
            }
    } else {
        EXPECT_TRUE(seen.finalPhaseSeen);
        EXPECT_EQ(seen.finalLevel, 5);
        EXPECT_EQ(seen.clearStep, 77777);
        EXPECT_GE(seen.clearFrame, 1000000) << "stage 7's clear waits for its long death sequence";
    }
}

std::vector<PracticeCase> Cases() {
    std::vector<PracticeCase> out;
    for (int stage : {6, 7})
        for (int d = 1; d <= 4; ++d) out.push_back({stage, d, (d + stage) % 2});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Stages, PracticeRun, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return "Stage" + std::to_string(info.param.stage) + "Difficulty" + std::to_string(info.param.difficulty);
});

} // namespace
