// Story runs of both characters from stage 1 to the ending, and one with a continue that ends after
// stage 6, each recorded and played back with the same play state after every frame. Every dialogue
// scene runs on the way with Ctrl held.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "game/content/story/dialogue.h"
#include "game/shell/shell.h"
#include "tests/game/content/runs/runs.h"

namespace {

// Runs the drivers of the current part of a test (the recording, then the playback).
class Drivers : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        for (gh::Driver* d : list) d->BeforePass(game);
    }
    void AfterPass(gh::Game& game) override {
        for (gh::Driver* d : list) d->AfterPass(game);
    }
    std::vector<gh::Driver*> list;
};

// The play state's hash after every pass of play.
class HashLog : public gh::Driver {
  public:
    void AfterPass(gh::Game& game) override {
        if (game.Scene() == 101) hashes.push_back(HashPlayState());
    }
    std::vector<uint64_t> hashes;
};

// The dialogue steps each stage's scenes pass through, in order, and how each scene ended.
class SceneLog : public gh::Driver {
  public:
    void AfterPass(gh::Game& game) override {
        if (game.Scene() != 101) return;
        const int step = Play().DialogueStep, stage = Play().stage;
        if (step != last_) {
            if (step >= 1 && step <= 9999) steps[stage].push_back(step);
            else if (last_ >= 1 && last_ <= 9999) ends[stage].push_back(step);
            if (step == 10000 && last_ >= 1 && last_ <= 9999) {
                bossAtFight[stage] = Enemy(0).alive == 1;
                track[stage] = Shell().RequestedBgm;
            }
        }
        if (stage == 7 && (step == 108 || step == 109)) fadePasses[step] += 1;
        last_ = step;
    }
    std::map<int, std::vector<int>> steps, ends;
    std::map<int, bool> bossAtFight;
    std::map<int, int> track, fadePasses;

  private:
    int last_ = 0;
};

// One continue, at the first game over of stage 1: the keep-alive seam is off (with one life left)
// until the game-over menu opens, whose continue is then taken.
class ContinueOnce : public gh::Driver {
  public:
    void BeforePass(gh::Game& game) override {
        if (game.Scene() != 101 || done_) return;
        if (Play().ContinueUsed == 1) {
            done_ = true;
            g_testKeepPlayerAlive = 1;
            return;
        }
        g_testKeepPlayerAlive = 0;
        if (Play().GameOverState != 2) {
            Player().lives = 1;
            return;
        }
        std::set<int>& keys = game.DriverKeys();
        keys.clear();
        if (++tick_ % 2) return;
        keys.insert(Play().GameOverCursor == 1 ? rdv::kKeyZ : rdv::kKeyDown);
    }

  private:
    bool done_ = false;
    int tick_ = 0;
};

struct StoryCase {
    int character, difficulty;
    bool withContinue;
};

class StoryRun : public ::testing::TestWithParam<StoryCase> {};

TEST_P(StoryRun, ReachesTheEndingAndPlaysBackTheSame) {
    const StoryCase c = GetParam();
    gh::Game game(runs::LongRun());
    ASSERT_EQ(game.Start(), 0);

    // The recorded run.
    runs::Playing playing;
    playing.sustain.keepMoneyEarned = !c.withContinue;
    ContinueOnce continueOnce;
    SceneLog scenes;
    HashLog recorded;
    Drivers drivers;
    game.Add(&drivers);
    drivers.list = playing.Drivers();
    if (c.withContinue) drivers.list.push_back(&continueOnce);
    drivers.list.push_back(&scenes);
    drivers.list.push_back(&recorded);
    runs::StartRun(game, c.difficulty, c.character, 0);
    ASSERT_TRUE(game.RunUntil([] { return Shell().SceneNumber != 101; }, 400000)) << "stage " << Play().stage;
    ASSERT_FALSE(game.Failed()) << game.Failure();
    EXPECT_EQ(Shell().SceneNumber, 30) << "the run goes on to the ending";
    const int lastStage = c.withContinue ? 6 : 7;
    EXPECT_EQ(Play().stage, lastStage);
    EXPECT_EQ(Play().ContinueUsed, c.withContinue ? 1 : 0);

    // Every scene of every stage ran to its end: the pre-boss scene to the fight with the boss there,
    // the post-boss scene to the stage clear (stage 7: to its final phase, which then ends the stage).
    for (int stage = 1; stage <= lastStage; ++stage) {
        SCOPED_TRACE(::testing::Message() << "stage " << stage);
        const std::vector<int>& steps = scenes.steps[stage];
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), 1);
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << "a scene only moves forward";
        EXPECT_TRUE(scenes.bossAtFight[stage]);
        EXPECT_GT(scenes.track[stage], 0);
        const std::vector<int>& ends = scenes.ends[stage];
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0], 10000);
        EXPECT_EQ(ends[1], stage == 7 ? 30000 : 77777);
    }
    const std::vector<int>& six = scenes.steps[6];
    const bool shortScene = std::any_of(six.begin(), six.end(), [](int s) { return s >= 200; });
    EXPECT_EQ(shortScene, c.withContinue) << "the short scene after stage 6 belongs to a run that ends there";
    if (!c.withContinue) {
        // The flash climbs for 100 frames (after the one that enters its step) and clears for 100, and
        // the scene goes on past it.
        EXPECT_EQ(scenes.fadePasses[108], 101);
        EXPECT_EQ(scenes.fadePasses[109], 100);
        const std::vector<int>& seven = scenes.steps[7];
        EXPECT_GT(*std::max_element(seven.begin(), seven.end()), 110);
    }

    // The recording, saved as the list would save it, played back from its first frame.
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    SaveReplayFile();
    ASSERT_TRUE(game.FileExists("replay01.dat"));

    // Fresh drivers that act on the play state as the recording's did (in the same order); the keys
    // come from the file.
    runs::Sustain sustainAgain;
    sustainAgain.keepMoneyEarned = !c.withContinue;
    ContinueOnce continueAgain;
    HashLog played;
    drivers.list = {&sustainAgain};
    if (c.withContinue) drivers.list.push_back(&continueAgain);
    drivers.list.push_back(&played);
    g_testKeepPlayerAlive = 1;
    Shell().ReplayPlayback = 1;
    Shell().PlaybackStartStage = 1;
    Shell().SceneNumber = 101;
    StartGameSession();
    ASSERT_TRUE(game.RunUntil([] { return Shell().SceneNumber != 101; }, 400000));
    ASSERT_FALSE(played.hashes.empty());
    if (c.withContinue) {
        // A replay ends at a game over, before the continue.
        EXPECT_LT(played.hashes.size(), recorded.hashes.size());
    } else {
        EXPECT_EQ(played.hashes.size(), recorded.hashes.size());
    }
    const size_t n = std::min(played.hashes.size(), recorded.hashes.size());
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(played.hashes[i], recorded.hashes[i]) << "the playback parts from the recording at frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Characters, StoryRun,
                         ::testing::Values(StoryCase{0, 2, false}, StoryCase{1, 3, false}, StoryCase{1, 1, true}),
                         [](const auto& info) {
                             return std::string(info.param.withContinue ? "WithContinue" : "Character") +
                                    std::to_string(info.param.character);
                         });

} // namespace
