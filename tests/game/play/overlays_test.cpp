// The overlays' clocks: the gauge fill that builds the boss phase count, the hit-point shrink and
// the bonus decay of a phase, the entry wait, the warning, the break-bonus stake, paused frames.
#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/play/state.h"

namespace {

// Boss arrival frame for every test here; FrameBefore places the stage clock this many frames
// ahead of it.
constexpr int kArrival = 5000;

// Each test starts from a reset play state on stage 1 with the boss due at kArrival, a dialogue
// step of 10000 that lets the clock run, and level 3, which the fill test expects to see staked.
class Overlays : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlayState();
        Play().stage = 1;
        Play().BossArrivalFrame = kArrival;
        Play().DialogueStep = 10000;
        Player().level = 3;
    }
    // One frame at d frames before the boss frame.
    static void FrameBefore(int d) {
        // For example, d = 100 sets the clock to 4900 before one overlay pass.
        Play().StageFrame = kArrival - d;
        RunStageOverlays();
    }
    // A running phase: timer and start, boss hit points and gauge.
    static void StartPhase(int timer, int hp) {
        // Timer and start are set equal so the shrink falls at tenths of the start, and the gauge
        // maximum equals the hit points so the test can check that the gauge follows each shrink.
        Play().BossGaugeShown = 1;
        Play().BossPhaseCount = 6;
        Play().StakeActive = 1;
        Play().BossPhaseTimer = timer;
        Play().BossPhaseTimerStart = timer;
        Play().BossGaugeMax = hp;
        Enemy(0).hp = hp;
        Enemy(0).alive = 1;
        Enemy(0).age = 100;
    }
};

// For target 11 the count is 0 at d = 111 and 2 at d = 110, then rises by 2 in four frames to 10
// by d = 70, and reaches the odd 11 at d = 1 by a last single step.
struct FillCase {
    int target;
    int ticks; // frames in which the count rose by 2 from d = 100 on
    int at111, at110, at70, at60, at1, at0;
};

TEST_F(Overlays, TheGaugeFillBuildsTheCountToItsOddTarget) {
    const FillCase cases[] = {
        {11, 4, 0, 2, 10, 10, 11, 11},
        {13, 5, 0, 2, 10, 12, 13, 13},
        {23, 10, 0, 2, 10, 12, 23, 23},
    };
    for (const FillCase& c : cases) {
        // Several cases share one test, so the state is reset and SetUp rerun to restore the
        // arrival frame, dialogue step and level.
        ResetPlayState();
        SetUp();
        Play().BossPhaseCountMax = c.target;
        // seen is indexed by d; 121 slots cover d from 0 to 119.
        int ticks = 0, seen[121] = {};
        for (int d = 119; d >= 0; --d) {
            const int before = Play().BossPhaseCount;
            FrameBefore(d);
            // Only rises of 2 from d = 100 on are counted, so the first rise to 2 at d = 110 is
            // left out of ticks.
            if (d <= 100 && Play().BossPhaseCount == before + 2) ++ticks;
            seen[d] = Play().BossPhaseCount;
        }
        SCOPED_TRACE(::testing::Message() << "target " << c.target);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(seen[111], c.at111);
        EXPECT_EQ(seen[110], c.at110);
        EXPECT_EQ(seen[70], c.at70);
        EXPECT_EQ(seen[60], c.at60);
        EXPECT_EQ(seen[1], c.at1);
        EXPECT_EQ(seen[0], c.at0);
        EXPECT_EQ(Play().PhaseStake, 3) << "the level is staked while the boss arrives";
    }
}

TEST_F(Overlays, TheLastFillStepRunsOnceThoughTheGamePauses) {
    Play().BossPhaseCountMax = 11;
    Play().BossPhaseCount = 10;
    // The step from 10 to 11 happens at d = 1; repeating that same clock value must not step
    // again.
    FrameBefore(1);
    EXPECT_EQ(Play().BossPhaseCount, 11);
    Play().PauseState = 2;
    for (int i = 0; i < 10; ++i)
        FrameBefore(1);
    Play().PauseState = 0;
    Play().GameOverState = 2;
    for (int i = 0; i < 10; ++i)
        FrameBefore(1);
    EXPECT_EQ(Play().BossPhaseCount, 11);
    // Nor while a dialogue line holds the clock.
    Play().GameOverState = 0;
    Play().DialogueStep = 5;
    FrameBefore(1);
    EXPECT_EQ(Play().BossPhaseCount, 11);
}

// Hit points go from 100000 to 90001 at the first event (last * 9 / 10 + 1), and events fall where
// the remaining time is a multiple of 360, the first frame included, giving 10 in 3600 frames.
TEST_F(Overlays, APhaseShrinksTheBossTenTimesOverItsTime) {
    StartPhase(3600, 100000);
    int events = 0;
    int last = Enemy(0).hp;
    for (int f = 0; f < 3600; ++f) {
        RunStageOverlays();
        if (Enemy(0).hp != last) {
            ++events;
            EXPECT_EQ(Enemy(0).hp, last * 9 / 10 + 1);
            EXPECT_EQ(Play().BossGaugeMax, Enemy(0).hp);
            EXPECT_EQ((3600 - f) % 360, 0) << "at a tenth of the time";
            last = Enemy(0).hp;
        }
    }
    EXPECT_EQ(events, 10);
    EXPECT_EQ(Play().BossPhaseTimer, 0);
}

TEST_F(Overlays, PausedOrOverFramesNeitherShrinkNorCount) {
    StartPhase(3600, 100000);
    Play().PauseState = 2;
    RunStageOverlays();
    Play().PauseState = 0;
    Play().GameOverState = 2;
    RunStageOverlays();
    EXPECT_EQ(Enemy(0).hp, 100000);
    EXPECT_EQ(Play().BossPhaseTimer, 3600);
    // A start value below 10 has no tenth to shrink at.
    Play().GameOverState = 0;
    // With a start of 7 a tenth is 0 in integer division, so the test expects no shrink in any of
    // the 7 frames.
    StartPhase(7, 500);
    for (int f = 0; f < 7; ++f)
        RunStageOverlays();
    EXPECT_EQ(Enemy(0).hp, 500);
}

// At 6 a frame, 10020 goes to 10014, 10008 and 10002, and the next frame lands on 10000 instead of
// going below it.
TEST_F(Overlays, TheBonusDecaysToTenThousandOnlyWhileIntactAndNotWaiting) {
    StartPhase(3600, 1000);
    Play().BonusDecay = 6;
    Play().PhaseBonusIntact = 1;
    Play().PhaseBonusValue = 10020;
    for (int f = 0; f < 10; ++f)
        RunStageOverlays();
    EXPECT_EQ(Play().PhaseBonusValue, 10000);
    Play().PhaseBonusValue = 50000;
    Play().PhaseWaitTimer = 5;
    RunStageOverlays();
    EXPECT_EQ(Play().PhaseBonusValue, 50000) << "the entry wait";
    Play().PhaseWaitTimer = 0;
    Play().PhaseBonusIntact = 0;
    RunStageOverlays();
    EXPECT_EQ(Play().PhaseBonusValue, 50000) << "lost to a bomb";
}

// The boss steps 199 toward its home, one truncated two-pixel step, while enemy 1, flagged in
// BossIndicatorFlags[1], steps 200 toward part home 0.
TEST_F(Overlays, TheEntryWaitCountsDownAndPullsTheBossHome) {
    StartPhase(0, 1000);
    Play().PhaseWaitTimer = 180;
    Play().NextPhaseRate = 4;
    Play().BossHomeX = 32000;
    Play().BossHomeY = 10000;
    Enemy(0).x = 32000;
    Enemy(0).y = 20000;
    Enemy(1).x = 10000;
    Enemy(1).y = 10000;
    Play().PartHomeX[0] = 20000;
    Play().PartHomeY[0] = 10000;
    Play().BossIndicatorFlags[1] = 1;
    RunStageOverlays();
    EXPECT_EQ(Play().PhaseWaitTimer, 179);
    EXPECT_EQ(Enemy(0).y, 20000 - 199);
    EXPECT_EQ(Enemy(1).x, 10200);
    Play().PauseState = 2;
    RunStageOverlays();
    EXPECT_EQ(Play().PhaseWaitTimer, 179);
    EXPECT_EQ(Enemy(0).y, 20000 - 199);
}

// The two extra frames at frame 10, one paused and one in the game-over menu, leave DialogueStep
// at 10010, so the warning still lasts 151 counted frames.
TEST_F(Overlays, TheWarningPulsesForAHundredAndFiftyOneFrames) {
    Play().WarningFlag = 1;
    Play().StageFrame = 100;
    int frames = 0;
    while (Play().WarningFlag == 1 && frames < 1000) {
        RunStageOverlays();
        ++frames;
        if (frames == 10) {
            Play().PauseState = 2; // a pause holds the count, and so does the game-over menu
            RunStageOverlays();
            EXPECT_EQ(Play().DialogueStep, 10010);
            Play().PauseState = 0;
            Play().GameOverState = 2;
            RunStageOverlays();
            EXPECT_EQ(Play().DialogueStep, 10010);
            Play().GameOverState = 0;
        }
    }
    EXPECT_EQ(frames, 151);
    EXPECT_EQ(Play().DialogueStep, 10000);
}

// Over 180 frames the stake is spent nine times, from 3 down to -6, and the test expects 2 after
// frame 20.
TEST_F(Overlays, TheBreakBonusSpendsTheStakeOncePerTwentyFrames) {
    Play().BonusDisplayTimer = 180;
    Play().PhaseStake = 3;
    Play().PhaseRate = 4;
    Play().ShownStake = 3;
    Play().ShownBonus = 123456;
    // t % 20 == 1 falls on every twentieth frame; the stake goes on below 0 once spent.
    for (int f = 1; f <= 180; ++f) {
        RunStageOverlays();
        if (f % 20 == 0) {
            EXPECT_EQ(Play().PhaseStake, 3 - f / 20) << f;
        }
    }
    EXPECT_EQ(Play().BonusDisplayTimer, 0);
    // A paused frame leaves both the display timer and the stake as they were.
    Play().BonusDisplayTimer = 21;
    Play().PhaseStake = 2;
    Play().PauseState = 2;
    RunStageOverlays();
    EXPECT_EQ(Play().PhaseStake, 2) << "a paused frame spends nothing";
    EXPECT_EQ(Play().BonusDisplayTimer, 21);
}

TEST_F(Overlays, TheBulletBonusPopUpCountsDown) {
    Play().BulletBonusTimer = 3;
    Play().BulletBonusValue = 777;
    RunStageOverlays();
    EXPECT_EQ(Play().BulletBonusTimer, 2);
    Play().PauseState = 2;
    RunStageOverlays();
    EXPECT_EQ(Play().BulletBonusTimer, 2);
}

// The fade goes 5, 3, then to 1 and -1 in the last two unpaused frames, so the test expects it to
// go below zero.
TEST_F(Overlays, WholeScreenPanelFadeFallsByTwo) {
    Play().stage = 7;
    Play().wholeScreen = 1;
    Play().PanelFade = 5;
    RunStageOverlays();
    EXPECT_EQ(Play().PanelFade, 3);
    Play().PauseState = 2;
    RunStageOverlays();
    EXPECT_EQ(Play().PanelFade, 3);
    Play().PauseState = 0;
    Play().GameOverState = 2;
    RunStageOverlays();
    EXPECT_EQ(Play().PanelFade, 3);
    Play().GameOverState = 0;
    RunStageOverlays();
    RunStageOverlays();
    EXPECT_EQ(Play().PanelFade, -1);
}

} // namespace
