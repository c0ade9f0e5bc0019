// Every dialogue scene of both characters played through the game with Z pressed line by line: the
// steps in order with their speakers and portraits, the boss brought in, the fight or the stage clear
// that ends the scene; stage 6's two endings and stage 7's flash and final phase.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/content/story/dialogue.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"

namespace {

// Presses Z on every third pass while a dialogue runs (each press moves one step, and a step entered
// by one that moves on by itself is still shown for a pass without a key), and walks the shop to the
// next stage between stages.
class LineByLine : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101) return;
        if (++tick_ % 3) return;
        const PlayState& p = Play();
        if (p.BetweenStagesFlag == 1)
            game.DriverKeys().insert(p.ShopCursor == 5 ? rdv::kKeyZ : rdv::kKeyDown);
        else if (p.DialogueStep >= 1 && p.DialogueStep <= 9999)
            game.DriverKeys().insert(rdv::kKeyZ);
    }

  private:
    int tick_ = 0;
};

// What each pass of a scene shows: the step the scene stands at afterwards, and the speaker and
// portraits that the step set when it ran without moving on.
class SceneWatch : public gh::Driver {
  public:
    void BeforePass(gh::Game&) override { before_ = Play().DialogueStep; }
    void AfterPass(gh::Game& game) override {
        if (game.Scene() != 101) return;
        const PlayState& p = Play();
        if (before_ >= 1 && before_ <= 9999 && (steps.empty() || steps.back() != p.DialogueStep))
            steps.push_back(p.DialogueStep);
        if (before_ >= 1 && before_ <= 9999 && p.DialogueStep == before_)
            shown.push_back({before_, p.DialogueSpeaker, p.DialogueLeftPortrait, p.DialogueRightPortrait});
    }
    struct Shown {
        int step, speaker, left, right;
    };
    std::vector<int> steps;
    std::vector<Shown> shown;

  private:
    int before_ = 0;
};

struct SceneCase {
    int character, stage;
};

class StoryScene : public ::testing::TestWithParam<SceneCase> {
  protected:
    static gh::Options KeepAlive() {
        gh::Options o;
        o.keepPlayerAlive = true;
        return o;
    }
    // A practice run of the stage, taken through the shop to the stage's first frame, and the scene's
    // watch on from there.
    void StartStageOf(const SceneCase& c) {
        gh::Game& game = game_;
        ASSERT_EQ(game.Start(), 0);
        game.Run(3);
        Play().Difficulty = 2;
        Player().PlayerCharacter = c.character;
        Play().practiceStage = c.stage;
        Shell().ReplayPlayback = 0;
        Shell().SceneNumber = 101;
        StartGameSession();
        game.Add(&keys_);
        ASSERT_TRUE(game.RunUntil([&] { return Play().stage == c.stage && Play().BetweenStagesFlag == 0; }, 2000));
        game.Add(&watch_);
    }
    // Checks the scene's rows against what the passes showed: each step that waited for a key showed
    // its row's speaker and portraits.
    void CheckShown(const SceneCase& c, const SceneWatch& watch) {
        const DialogueScene scene = GetDialogueScene(c.character, c.stage);
        for (const SceneWatch::Shown& s : watch.shown)
            for (int i = 0; i < scene.count; ++i) {
                const DialogueRow& r = scene.rows[i];
                if (r.step != s.step || !r.text) continue;
                EXPECT_EQ(s.speaker, r.speaker) << "step " << s.step;
                if (r.left >= 0) {
                    EXPECT_EQ(s.left, r.left) << "step " << s.step;
                }
                EXPECT_EQ(s.right, r.right) << "step " << s.step;
            }
    }
    // The steps of a scene from `first` that wait for a key: those with words or none of the events that
    // move on at once, up to the end step.
    static std::set<int> WaitingSteps(const SceneCase& c, int first, int end) {
        const DialogueScene scene = GetDialogueScene(c.character, c.stage);
        std::set<int> out;
        for (int s = first; s < end; ++s) out.insert(s);
        for (int i = 0; i < scene.count; ++i) {
            const DialogueEvent e = scene.rows[i].event;
            if (e == DialogueEvent::kSpawnBoss || e == DialogueEvent::kStage6Parts || e == DialogueEvent::kSound5 ||
                e == DialogueEvent::kStage3Fade)
                out.erase(scene.rows[i].step);
        }
        return out;
    }
    // The post-boss scene of a run that gathered `moneyEarned`, from step 100 to `end`.
    void RunPostBossScene(const SceneCase& c, int moneyEarned, int end) {
        StartStageOf(c);
        Play().MoneyEarned = moneyEarned;
        Play().StageFrame = 100000;
        Play().DialogueStep = 100;
        ASSERT_TRUE(game_.RunUntil([&] { return Play().DialogueStep == end; }, 3000));
        CheckShown(c, watch_);
    }
    gh::Game game_{KeepAlive()};
    SceneWatch watch_;
    LineByLine keys_;
};

int PreBossEnd(const SceneCase& c) {
    const DialogueScene scene = GetDialogueScene(c.character, c.stage);
    for (int i = 0; i < scene.count; ++i)
        if (scene.rows[i].event == DialogueEvent::kPreBossEnd) return scene.rows[i].step;
    return -1;
}

TEST_P(StoryScene, PreBossSceneBringsTheBossAndStartsTheFight) {
    const SceneCase c = GetParam();
    const SceneWatch& watch = watch_;
    StartStageOf(c);
    Play().DialogueStep = 1;
    ASSERT_TRUE(game_.RunUntil([] { return Play().DialogueStep >= 10000; }, 3000));
    EXPECT_EQ(watch.steps.back(), 10000);
    // Every step that waits for a key was shown, in order, and no other.
    const std::set<int> waiting = WaitingSteps(c, 1, PreBossEnd(c));
    std::vector<int> shownSteps;
    for (const SceneWatch::Shown& s : watch.shown)
        if (shownSteps.empty() || shownSteps.back() != s.step) shownSteps.push_back(s.step);
    EXPECT_EQ(shownSteps, std::vector<int>(waiting.begin(), waiting.end()));
    CheckShown(c, watch);
    EXPECT_EQ(Enemy(0).alive, 1);
    EXPECT_GE(Enemy(0).BehaviourType, 1000) << "the boss arrived with its entrance";
    EXPECT_GT(Shell().RequestedBgm, 0);
    if (c.stage == 6) {
        EXPECT_EQ(Enemy(1).BehaviourType, 1009);
        EXPECT_EQ(Enemy(2).BehaviourType, 1009);
    }
    if (c.stage == 7) {
        EXPECT_EQ(Play().WarningFlag, 1);
    }
}

TEST_P(StoryScene, PostBossSceneEndsTheStage) {
    const SceneCase c = GetParam();
    const SceneWatch& watch = watch_;
    const int end = c.stage == 7 ? 30000 : 77777;
    RunPostBossScene(c, 1000, end);
    for (int s : watch.steps) EXPECT_TRUE(s < 200 || s == end) << "the long scene: " << s;
    if (c.stage == 7) {
        // The flash and the new form: the scene went through its fade steps and on to the final phase.
        EXPECT_EQ(Enemy(0).BehaviourType, 70014);
        bool sawFlash = false;
        for (int s : watch.steps) sawFlash = sawFlash || s == 110 || s == 111;
        EXPECT_TRUE(sawFlash);
        return;
    }
    ASSERT_TRUE(game_.RunUntil([] { return Play().BetweenStagesFlag == 1; }, 600)) << "the stage clear follows";
}

// Stage 6 alone has two post-boss scenes.
class StageSixScene : public StoryScene {};

TEST_P(StageSixScene, ShortSceneForARunThatEndsThere) {
    const SceneCase c = GetParam();
    const SceneWatch& watch = watch_;
    RunPostBossScene(c, 299, 77777);
    bool shortScene = false;
    for (int s : watch.steps) shortScene = shortScene || (s >= 200 && s < 300);
    EXPECT_TRUE(shortScene);
}

std::vector<SceneCase> Cases() {
    std::vector<SceneCase> out;
    for (int character = 0; character <= 1; ++character)
        for (int stage = 1; stage <= 7; ++stage) out.push_back({character, stage});
    return out;
}

std::string CaseName(const ::testing::TestParamInfo<SceneCase>& info) {
    return "Character" + std::to_string(info.param.character) + "Stage" + std::to_string(info.param.stage);
}

INSTANTIATE_TEST_SUITE_P(Scenes, StoryScene, ::testing::ValuesIn(Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Scenes, StageSixScene, ::testing::Values(SceneCase{0, 6}, SceneCase{1, 6}), CaseName);

} // namespace
