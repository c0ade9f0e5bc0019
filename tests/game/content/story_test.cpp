// The story dialogue players: scenes walked with Ctrl held, their events, the stage 6 choice and the
// stage 7 flash, on state set up directly (drawing fails harmlessly without a started library).
#include <gtest/gtest.h>

#include <vector>

#include "game/content/content.h"
#include "game/content/stage7/stage7.h"
#include "game/content/story/dialogue.h"
#include "game/content/story/words.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

struct Story : ::testing::Test {
    void SetUp() override {
        ResetPlayState();
        Shell() = ShellState{};
        Play().Difficulty = 2;
    }
    void Start(int character, int stage, int step) {
        Player().PlayerCharacter = character;
        Play().stage = stage;
        Play().DialogueStep = step;
    }
    void Frame() {
        if (Player().PlayerCharacter == 0)
            StoryDialoguePlayer1();
        else
            StoryDialoguePlayer2();
    }
    void HoldCtrl(bool down) { Shell().PlayKeyBuffer[rdv::kKeyLeftCtrl] = down ? 1 : 0; }
    // Frames until the step reaches `until` (or leaves 1..9999), at most `limit`; -1 when it never does.
    int RunUntil(int until, int limit = 5000) {
        for (int f = 1; f <= limit; ++f) {
            Frame();
            if (Play().DialogueStep == until) return f;
        }
        return -1;
    }
};

// Per character and stage: the pre-boss scene's spawn step, its end step and track, and the post-boss
// scene's end step, as the scenes fix them.
struct SceneCase {
    int character, stage, spawn, preEnd, track, postEnd;
};
const SceneCase kScenes[] = {
    {0, 1, 2, 10, 2, 104},  {0, 2, 2, 9, 4, 107},    {0, 3, 3, 13, 6, 111},   {0, 4, 7, 22, 8, 109},
    {0, 5, 4, 20, 11, 107}, {0, 6, 4, 18, 13, 114},  {0, 7, 5, 35, 15, 115},  {1, 1, 3, 11, 2, 106},
    {1, 2, 2, 8, 4, 111},   {1, 3, 3, 14, 6, 114},   {1, 4, 6, 24, 9, 107},   {1, 5, 3, 15, 11, 107},
    {1, 6, 3, 23, 13, 114}, {1, 7, 3, 28, 15, 114},
};

TEST_F(Story, CtrlRunsEachPreBossSceneToTheFightWithTheBossArrived) {
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(::testing::Message() << "character " << c.character << " stage " << c.stage);
        SetUp();
        Start(c.character, c.stage, 1);
        HoldCtrl(true);
        std::vector<int> seen;
        int frames = 0;
        while (Play().DialogueStep < 10000 && frames < 500) {
            seen.push_back(Play().DialogueStep);
            Frame();
            ++frames;
        }
        EXPECT_EQ(Play().DialogueStep, 10000);
        // One step a frame; the spawn step moves on by itself, so it is passed over in one frame. Stage 6
        // also passes its parts' step at once, and the second character then waits 40 frames.
        int expected = c.preEnd - 1;
        if (c.stage == 6) expected -= 1;
        if (c.stage == 6 && c.character == 1) expected += 40;
        EXPECT_EQ(frames, expected);
        for (int s : seen) EXPECT_NE(s, c.spawn + 1) << "the step after the spawn is passed with it";
        EXPECT_EQ(Enemy(0).hp, 100000);
        EXPECT_EQ(Play().BossGaugeMax, 100000);
        EXPECT_EQ(Enemy(0).alive, 1);
        EXPECT_EQ(Shell().RequestedBgm, c.track);
        EXPECT_EQ(Play().BossGaugeShown, 1);
        EXPECT_EQ(Play().PhaseBonusIntact, 1);
        // The fight has begun: the keys no longer move the step.
        Frame();
        EXPECT_EQ(Play().DialogueStep, 10000);
    }
}

TEST_F(Story, CtrlRunsEachPostBossSceneToTheStageClear) {
    for (const SceneCase& c : kScenes) {
        SCOPED_TRACE(::testing::Message() << "character " << c.character << " stage " << c.stage);
        SetUp();
        Start(c.character, c.stage, 100);
        Play().MoneyEarned = 1000;
        Play().StageFrame = 100000;
        HoldCtrl(true);
        if (c.stage == 7) {
            ASSERT_GT(RunUntil(30000), 0);
            EXPECT_EQ(Enemy(0).BehaviourType, 70014);
            continue;
        }
        ASSERT_GT(RunUntil(77777), 0);
        EXPECT_EQ(Play().StageFrame, 100000);
    }
}

TEST_F(Story, StageSixTakesTheShortSceneExactlyWhenTheRunEndsThere) {
    struct Case {
        int continueUsed, moneyEarned;
        bool shortScene;
    };
    const Case cases[] = {{1, 5000, true}, {0, 299, true}, {0, 300, false}, {1, 299, true}};
    for (int character = 0; character <= 1; ++character)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "character " << character << " continue " << c.continueUsed
                                              << " money " << c.moneyEarned);
            SetUp();
            Start(character, 6, 100);
            Play().ContinueUsed = c.continueUsed;
            Play().MoneyEarned = c.moneyEarned;
            HoldCtrl(true);
            bool reachedBranch = false;
            for (int f = 0; f < 200 && Play().DialogueStep != 77777; ++f) {
                Frame();
                if (Play().DialogueStep >= 200 && Play().DialogueStep < 300) reachedBranch = true;
            }
            EXPECT_EQ(Play().DialogueStep, 77777);
            EXPECT_EQ(reachedBranch, c.shortScene);
            EXPECT_EQ(RunEndsAfterStage6(), c.shortScene);
        }
}

TEST_F(Story, StageSixPartsArriveOnceAndLeaveAtTheFight) {
    for (int character = 0; character <= 1; ++character) {
        SCOPED_TRACE(character);
        SetUp();
        Start(character, 6, 1);
        HoldCtrl(true);
        ASSERT_GT(RunUntil(10000), 0);
        EXPECT_EQ(Play().BossIndicatorFlags[1], 1);
        EXPECT_EQ(Play().BossIndicatorFlags[2], 1);
        EXPECT_EQ(Enemy(1).hp, 100000);
        EXPECT_EQ(Enemy(2).hp, character == 1 ? 100000 : 0);
        EXPECT_EQ(Enemy(1).BehaviourType, 1009);
        EXPECT_EQ(Enemy(2).BehaviourType, 1009);
        EXPECT_EQ(Enemy(1).age, 0);
    }
}

// Stage 7's transformation: the flash climbs by 4 with the keys held off, drops to 300 and the step
// moves on once; the next step clears it by 3 a frame and moves on once more at 0 with no wait left.
TEST_F(Story, StageSevenFlashLeavesItsStepsOnceAtEachEnd) {
    for (int character = 0; character <= 1; ++character) {
        SCOPED_TRACE(character);
        SetUp();
        Start(character, 7, 108);
        HoldCtrl(true);
        std::vector<int> fades, steps;
        for (int f = 0; f < 400 && Play().DialogueStep <= 110; ++f) {
            Frame();
            fades.push_back(Play().DialogueFade);
            steps.push_back(Play().DialogueStep);
        }
        int peak = 0;
        for (int v : fades) peak = v > peak ? v : peak;
        EXPECT_EQ(peak, 400) << "the climb's top (404) is turned into 300 in the frame it is reached";
        // Frames ending at each step: 100 climbing (4 .. 400); then the turn to 300 and 99 frames clearing
        // (297 .. 3). The frame that clears it passes step 110 too, since no wait is left for the held key.
        int at108 = 0, at109 = 0;
        for (int s : steps) {
            at108 += s == 108;
            at109 += s == 109;
        }
        EXPECT_EQ(at108, 100);
        EXPECT_EQ(at109, 100);
        EXPECT_EQ(steps.back(), 111);
        EXPECT_EQ(Play().DialogueWait, 0);
        EXPECT_EQ(Play().DialogueLeftPortrait, 10);
        EXPECT_LE(Play().DialogueFade, 0);
    }
}

TEST_F(Story, FinalPhaseStartsWithEveryValueOfTheLastStep) {
    for (int difficulty = 1; difficulty <= 4; ++difficulty)
        for (int character = 0; character <= 1; ++character) {
            SCOPED_TRACE(::testing::Message() << "difficulty " << difficulty << " character " << character);
            SetUp();
            Play().Difficulty = difficulty;
            Start(character, 7, character == 0 ? 115 : 114);
            Enemy(0).hitSize = 2400;
            Enemy(0).deathSeq = 37;
            Enemy(0).age = 500;
            Frame();
            const PlayState& p = Play();
            EXPECT_EQ(p.DialogueStep, 30000);
            EXPECT_EQ(p.StageFrame, 100000);
            EXPECT_EQ(p.BossPhaseTimer, 1500);
            EXPECT_EQ(p.BossPhaseTimerStart, 1500);
            EXPECT_EQ(Enemy(0).hp, (difficulty + 5) * 100);
            EXPECT_EQ(p.BossGaugeMax, (difficulty + 5) * 100);
            EXPECT_EQ(p.BossPhaseCount, 3);
            EXPECT_EQ(Enemy(0).BehaviourType, 70014);
            EXPECT_EQ(Enemy(0).age, 0);
            EXPECT_EQ(Enemy(0).hitSize, 7200);
            EXPECT_EQ(Enemy(0).deathSeq, 0);
            EXPECT_EQ(LaserTurnCounter(), -3);
            EXPECT_EQ(FinalPhaseLevel(), 0);
            EXPECT_EQ(p.PhaseBonusValue, 360000);
            EXPECT_EQ(p.BossShotStream, 1);
            EXPECT_EQ(p.BossPlateFirst, 13);
            EXPECT_EQ(p.BossPlateEnd, 14);
            EXPECT_EQ(p.wholeScreen, 1);
            EXPECT_EQ(p.BackgroundFade, 255);
            EXPECT_EQ(Shell().RequestedBgm, 16);
            EXPECT_EQ(p.StakeActive + p.BossKillSoundFlag + p.BossGaugeShown + p.PhaseBonusIntact, 4);
        }
}

TEST_F(Story, StageSevenWarningPutsTheFullFigureLeft) {
    Start(0, 7, 35);
    Frame();
    EXPECT_EQ(Play().WarningFlag, 1);
    EXPECT_EQ(Play().DialogueLeftPortrait, 7);
    EXPECT_EQ(Play().BossPortraitX, -152);
    EXPECT_EQ(Play().DialogueStep, 10000);
}

// A wait set by a step holds the keys off for exactly that many frames; without keys it still runs out.
TEST_F(Story, WaitHoldsTheKeysOffAndRunsDownWithoutThem) {
    Start(1, 6, 20);
    HoldCtrl(true);
    Frame(); // the parts arrive and the scene moves on to 21 with 40 frames to wait
    ASSERT_EQ(Play().DialogueStep, 21);
    int held = 0;
    while (Play().DialogueStep == 21 && held < 100) {
        Frame();
        ++held;
    }
    EXPECT_EQ(held, 40);

    SetUp();
    Start(1, 6, 20);
    Frame();
    for (int f = 0; f < 45; ++f) Frame();
    EXPECT_EQ(Play().DialogueWait, 0);
    EXPECT_EQ(Play().DialogueStep, 21);
}

TEST_F(Story, EveryStepThatSpeaksHasItsWords) {
    for (int character = 0; character <= 1; ++character)
        for (int stage = 1; stage <= 7; ++stage) {
            const DialogueScene scene = GetDialogueScene(character, stage);
            ASSERT_GT(scene.count, 0);
            for (int i = 0; i < scene.count; ++i) {
                const DialogueRow& r = scene.rows[i];
                if (!r.text) continue;
                SCOPED_TRACE(r.text);
                const char* words = StoryWords(r.text);
                EXPECT_STRNE(words, "");
                // A name line and at most three more.
                int feeds = 0;
                for (const char* c = words; *c; ++c) feeds += *c == '\n';
                EXPECT_GE(feeds, 1);
                EXPECT_LE(feeds, 3);
            }
        }
}

} // namespace
