// The stage step: extends, the stage-clear bonus, enemies leaving the field, explosions and the boss's
// death sequence with their clocks, draw kinds on a negative stage clock, the end of a boss phase, and
// the two bullet cancels.
#include "objects_fixture.h"

namespace {

// Adds nothing to PlayObjectsTest; it only gathers the stage-step tests under one name.
class StageStepTest : public PlayObjectsTest {};

TEST_F(StageStepTest, ExtendsAtTheirThresholds) {
    PlayerState& pl = Player();
    pl.lives = 3;
    pl.score = 900000;
    CheckScoreExtend();
    EXPECT_EQ(pl.lives, 3);
    // Two thresholds lie between 900000 and 2500000, so one call pays both: lives go from 3 to 5
    // and the notice timer starts at 60.
    pl.score = 2500000;
    CheckScoreExtend();
    EXPECT_EQ(pl.lives, 5) << "two thresholds passed at once";
    EXPECT_EQ(pl.extends, 2);
    EXPECT_EQ(Play().NoticeTimer[0], 60);
    // A score past every threshold adds seven more extends, so extends go from 2 to 9 and lives
    // from 5 to 12.
    pl.score = 2000000000;
    CheckScoreExtend();
    EXPECT_EQ(pl.extends, 9);
    EXPECT_EQ(pl.lives, 12);
    // A repeat call with no new threshold crossed must change nothing.
    CheckScoreExtend();
    EXPECT_EQ(pl.extends, 9) << "nine at most";
}

TEST_F(StageStepTest, StageClearBonusIsPaidOnceWhenEverythingHasSettled) {
    PlayState& p = Play();
    PlayerState& pl = Player();
    p.stage = 3;
    p.StageFrame = 100000;
    p.DialogueStep = 10000;
    p.GrazeCount = 123;
    p.BestItemChain = 7;
    p.DifficultyFactor = 12;
    pl.money = 45;
    pl.lives = 4;
    // Stage clock 100000 with dialogue step 10000 is what moves the step to the after-boss
    // dialogue at 100.
    RunStageFrame();
    EXPECT_EQ(p.DialogueStep, 100) << "the after-boss dialogue starts";
    // From here the dialogue step is held at 77777, and the next frames show which remaining
    // conditions hold the bonus back.
    p.DialogueStep = 77777;
    p.BonusDisplayTimer = 1;
    // An item still in use in slot 0 is the second condition that blocks the payout.
    PlaceItem(0, 20000, 20000, 1);
    RunStageFrame();
    EXPECT_EQ(pl.score, 0) << "waits for the bonus pop-up";
    p.BonusDisplayTimer = 0;
    RunStageFrame();
    EXPECT_EQ(pl.score, 0) << "waits for the last item";
    Item(0).inUse = 10040; // collected, its value on show
    RunStageFrame();
    // ((123 + (45 + (4 + 3) x 10) x 20) x (7 + 100) x 12) / 40
    EXPECT_EQ(pl.score, (123 + (45 + 70) * 20) * 107 * 12 / 40);
    // The formula above works out to 2423 x 107 x 12 / 40 = 77778, the integer division dropping
    // the .3; the same frame sets the between-stages flag and records the money held.
    EXPECT_EQ(p.BetweenStagesFlag, 1);
    EXPECT_EQ(p.StageEndMoney, 45);
    int score = pl.score;
    // A second settled frame must pay nothing more: the bonus is paid once.
    RunStageFrame();
    EXPECT_EQ(pl.score, score);
}

TEST_F(StageStepTest, StageSevenClearsOnlyAfterItsFinalCount) {
    PlayState& p = Play();
    p.stage = 7;
    p.StageFrame = 999999;
    p.DialogueStep = 77777;
    RunStageFrame();
    EXPECT_EQ(p.BetweenStagesFlag, 0);
    // 999999 was one short; the stage-seven clear needs the clock at exactly this count.
    p.StageFrame = 1000000;
    RunStageFrame();
    EXPECT_EQ(p.BetweenStagesFlag, 1);
}

TEST_F(StageStepTest, NoStageEndInAPausedOrGameOverFrame) {
    PlayState& p = Play();
    p.StageFrame = 100000;
    p.DialogueStep = 77777;
    // Pause states 2 and 3 and game-over state 2 each hold off the stage end, though everything
    // else is ready.
    for (auto [pause, over] : {std::pair{2, 0}, {3, 0}, {0, 2}}) {
        p.PauseState = pause;
        p.GameOverState = over;
        RunStageFrame();
        EXPECT_EQ(p.BetweenStagesFlag, 0);
    }
    p.PauseState = p.GameOverState = 0;
    RunStageFrame();
    EXPECT_EQ(p.BetweenStagesFlag, 1);
}

TEST_F(StageStepTest, EnemiesLeaveTheFieldSilentlyUnlessTheirBehaviourKeepsThem) {
    PlaceEnemy(5, -16, 100);  // x -1600 < -hit size 1550
    // x -1500 is still inside the 1550 margin, so this enemy stays and ages.
    PlaceEnemy(6, -15, 100);
    PlaceEnemy(7, 300, 496);  // y 49600 > 48000 + 1550
    PlaceEnemy(8, 300, 496).behaviourFlag = 1;
    PlaceEnemy(9, 300, -96).EnemyImageType = 25; // large: the large pass tests it
    RunStageFrame();
    EXPECT_EQ(Enemy(5).alive, 0);
    EXPECT_EQ(Enemy(5).deathSeq, 0) << "no explosion";
    EXPECT_EQ(Enemy(6).alive, 1);
    EXPECT_EQ(Enemy(7).alive, 0);
    EXPECT_EQ(Enemy(8).alive, 1);
    EXPECT_EQ(Enemy(9).alive, 1);
    // Only enemies handled by the stage frame age; the large one in slot 9 keeps age 0.
    EXPECT_EQ(Enemy(6).age, 1);
    EXPECT_EQ(Enemy(9).age, 0);
    DrawLargeEnemies();
    EXPECT_EQ(Enemy(9).alive, 0);
}

TEST_F(StageStepTest, SmallExplosionHoldsItsSlotThirtyFrames) {
    PlaceEnemy(5, 300, 100).alive = 0;
    Enemy(5).deathSeq = 1; // killed this frame
    Play().lastEnemySlot = 4;
    for (int frame = 1; frame <= 30; ++frame) {
        RunStageFrame();
        // deathSeq must still be nonzero on frames 1 to 29 and reach 0 exactly on frame 30.
        EXPECT_EQ(Enemy(5).deathSeq == 0, frame == 30) << frame;
    }
    // With alive and deathSeq both 0 the slot is free again for a new enemy.
    EXPECT_EQ(FindFreeEnemySlot(), 5);
}

TEST_F(StageStepTest, LargeExplosionOfABossPartClearsItsFlag) {
    Enemy(1).deathSeq = 1;
    Play().BossIndicatorFlags[1] = 1;
    Enemy(0).deathSeq = 1;
    Play().DialogueStep = 0;
    // Fifty-nine frames run both large sequences to 0, and slot 1's end also clears its boss
    // indicator flag.
    for (int frame = 1; frame <= 59; ++frame) RunStageFrame();
    EXPECT_EQ(Enemy(1).deathSeq, 0);
    EXPECT_EQ(Enemy(0).deathSeq, 0);
    EXPECT_EQ(Play().BossIndicatorFlags[1], 0);
}

TEST_F(StageStepTest, BossDeathSequencesEndTheStageAndStandStillWhilePaused) {
    // Each row gives the stage, the wholeScreen setting and how many frames the boss death
    // sequence lasts.
    for (auto [stage, whole, frames] : {std::tuple{3, 0, 149}, {7, 1, 349}}) {
        ResetPlayState();
        Play().stage = stage;
        Play().wholeScreen = whole;
        Play().DialogueStep = 1001;
        Play().StageFrame = 5000;
        Enemy(0).deathSeq = 1;
        for (int f = 0; f < frames - 1; ++f) RunStageFrame();
        // One frame short of the end, twenty paused frames must move neither the sequence nor the
        // stage clock.
        Play().PauseState = 2;
        for (int f = 0; f < 20; ++f) RunStageFrame();
        EXPECT_EQ(Play().StageFrame, 5000) << stage;
        Play().PauseState = 0;
        // The last frame jumps the stage clock to 1000000, the count at which the stage-seven test
        // above clears.
        RunStageFrame();
        EXPECT_EQ(Play().StageFrame, 1000000) << stage;
        EXPECT_EQ(Enemy(0).deathSeq, 0);
    }
}

TEST_F(StageStepTest, PausedAndGameOverFramesChangeNoRecord) {
    PlaceEnemy(5, -16, 100);
    PlaceEnemy(6, 300, 100).drawKind = 12;
    Enemy(6).age = 35;
    PlaceEnemy(7, 300, 100).EnemyImageType = 30;
    Enemy(8).deathSeq = 4;
    Enemy(9).deathSeq = 2;
    PlaceItem(0, 20000, 20000, 0);
    Player().powerPoints = Player().powerCap;
    Play().itemChainTimer = 10;
    for (auto [pause, over] : {std::pair{2, 0}, {0, 2}}) {
        Play().PauseState = pause;
        Play().GameOverState = over;
        // The hash covers the whole play state, so any record touched by the draw pass or the
        // stage frame shows up as a change.
        uint64_t before = HashPlayState();
        for (int i = 0; i < 5; ++i) {
            DrawLargeEnemies();
            RunStageFrame();
        }
        EXPECT_EQ(HashPlayState(), before) << pause << " " << over;
    }
}

TEST_F(StageStepTest, EveryDrawKindOnANegativeStageClock) {
    const int kinds[] = {1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 16, 1000, 1001, 7};
    int slot = 3;
    for (int kind : kinds) {
        // Slot s + 20 repeats the same draw kind on an enemy with image type 24, so both drawing
        // paths see every kind.
        PlaceEnemy(slot, 300, 100).drawKind = kind;
        PlaceEnemy(slot + 20, 300, 100).drawKind = kind;
        Enemy(slot + 20).EnemyImageType = 24;
        ++slot;
    }
    PlaceEnemy(60, 300, 100).EnemyImageType = 200; // outside the image table
    // Thirty-one frames from -431 to -401 age each enemy to 31: past the 30 at which kind 12
    // changes, short of the 120 that kind 15 waits for.
    for (int sf = -431; sf < -400; ++sf) {
        Play().StageFrame = sf;
        DrawLargeEnemies();
        RunStageFrame();
    }
    EXPECT_EQ(Enemy(9).drawKind, 5) << "draw kind 12 turns into 5 from age 30";
    EXPECT_EQ(Enemy(12).drawKind, 15) << "kind 15 waits for age 120";
}

TEST_F(StageStepTest, PhaseBonus) {
    Play().stage = 4;
    Play().MoneyEarned = 250;
    Play().DifficultyFactor = 12;
    Play().PhaseRate = 2;
    CalcPhaseBonus();
    // With these inputs the expected value is 2050 x 12 x 2 x 100 / 10 = 492000.
    EXPECT_EQ(Play().PhaseBonusValue, ((9 * 200 + 250) * 12 * 2 * 100) / 10);
}

TEST_F(StageStepTest, EndOfABossPhase) {
    // intact and count set the phase state, flags go to EndBossPhase, and the rest are the
    // expected score, captures, item count and wait timer.
    struct Row {
        int intact, count;
        uint8_t flags[3];
        int scoreAfter, captured, items, wait;
    };
    const Row rows[] = {
        {1, 5, {1, 0, 0}, 7000, 1, 8, 180},
        {0, 5, {1, 1, 0}, 0, 0, 16, 180},  // a bomb lost the bonus; the items still come
        {1, 2, {1, 0, 0}, 7000, 1, 0, 0},  // the last phase: no items, no wait
    };
    for (const Row& r : rows) {
        ResetPlayState();
        PlayState& p = Play();
        p.PhaseBonusIntact = r.intact;
        p.PhaseBonusValue = 7000;
        p.PhaseStake = 3;
        p.BossPhaseCount = r.count;
        p.BossPlateFirst = 4;
        p.BossPlateBase = 2;
        PlaceEnemy(0, 320, 100, 55, 60007);
        PlaceEnemy(1, 100, 100, 20, 60007);
        PlaceEnemy(2, 500, 100, 20, 60007);
        PlaceBullet(3, 0, 30000, 20000).protectedFlag = 1;
        EndBossPhase(r.flags[0], r.flags[1], r.flags[2]);
        EXPECT_EQ(p.BossPhaseCount, r.count - 1);
        EXPECT_EQ(Enemy(0).hp, 0);
        EXPECT_EQ(Enemy(0).BehaviourType, 0);
        EXPECT_EQ(Enemy(2).BehaviourType, 0);
        EXPECT_EQ(p.BossKillSoundFlag, -1);
        EXPECT_EQ(Bullet(3, 0).kind, 190) << "cancelled, protected or not";
        EXPECT_EQ(Block(3).emitter.ShotPatternId, -1);
        EXPECT_EQ(p.BulletBonusTimer, 180);
        // Score gains the 7000 phase bonus only when the bonus was still intact.
        EXPECT_EQ(Player().score, r.scoreAfter);
        EXPECT_EQ(p.phasesCaptured, r.captured);
        EXPECT_EQ(p.BonusDisplayTimer, r.intact ? 180 : 0);
        EXPECT_EQ(p.ShownStake, r.intact ? 3 : 0);
        EXPECT_EQ(ItemsInUse(), r.items);
        EXPECT_EQ(p.PhaseWaitTimer, r.wait);
        // Items drop, and the plate and boss move, only when phases remain after this one.
        if (r.items) {
            EXPECT_EQ(p.BossPlateFirst, 5);
            // BossPlateFirst moves from 4 to 5, which puts the plate at (5 - 2) x 24 + 220 = 292.
            EXPECT_EQ(p.BossPlateY, (5 - 2) * 24 + 220);
            // The boss, placed at y 10000, is moved down to 11500, while the first item drops at
            // the boss's old position of 32000, 10000.
            EXPECT_EQ(Enemy(0).y, 11500);
            EXPECT_EQ(Enemy(0).itemDrop, 1);
            EXPECT_EQ(Item(0).x, 32000);
            EXPECT_EQ(Item(0).y, 10000);
            EXPECT_EQ(Item(4).ItemKind, 2);
            EXPECT_EQ(Item(4).x, 34000);
        }
    }
}

TEST_F(StageStepTest, SingleEndLeavesThePartsAlone) {
    PlaceEnemy(0, 320, 100, 55, 50003);
    PlaceEnemy(1, 100, 100, 20, 50004);
    Play().BossPhaseCount = 5;
    // With five phases left, the single end still clears only slot 0's behaviour: no wait and no
    // items.
    EndBossPhaseSingle();
    EXPECT_EQ(Enemy(0).BehaviourType, 0);
    EXPECT_EQ(Enemy(1).BehaviourType, 50004);
    EXPECT_EQ(Play().PhaseWaitTimer, 0);
    EXPECT_EQ(ItemsInUse(), 0);
}

TEST_F(StageStepTest, Cancels) {
    struct Row {
        int x, y, protectedFlag, whole;
        int kindAll, reservedAll, kindOne;
    };
    // Without the whole screen, x 8000 lies outside the cancel-all area and 8001 inside, y 47999
    // inside and 48000 outside; with it, -999, 48999 counts but x 65000 does not.
    const Row rows[] = {
        {30000, 20000, 0, 0, 190, 1, 190}, {30000, 20000, 1, 0, 190, 1, 10}, {8000, 20000, 0, 0, 10, 0, 190},
        {8001, 47999, 0, 0, 190, 1, 190},  {30000, 48000, 1, 0, 10, 0, 10}, {-999, 48999, 0, 1, 190, 1, 190},
        {65000, 100, 0, 1, 10, 0, 190},
    };
    for (const Row& r : rows) {
        ResetPlayState();
        Play().wholeScreen = r.whole;
        PlaceBullet(6, 0, r.x, r.y).protectedFlag = r.protectedFlag;
        Block(6).emitter.ShotPatternId = 135;
        // Cancelling block 6 alone turns its bullet to kind 190 wherever it is and keeps the
        // pattern id, but skips a protected bullet.
        CancelEnemyBullets(6);
        EXPECT_EQ(Bullet(6, 0).kind, r.kindOne) << r.x << "," << r.y;
        EXPECT_EQ(Block(6).emitter.ShotPatternId, 135);
        // Resetting to kind 10 lets the cancel-all be judged by itself: it ignores protection, not
        // position, marks the bullet reserved and always clears the pattern id.
        Bullet(6, 0).kind = 10;
        CancelAllEnemyBullets();
        EXPECT_EQ(Bullet(6, 0).kind, r.kindAll) << r.x << "," << r.y;
        EXPECT_EQ(Bullet(6, 0).reserved, r.reservedAll) << r.x << "," << r.y;
        EXPECT_EQ(Block(6).emitter.ShotPatternId, -1);
    }
    // Blocks 100 and -1 are passed only to show that the calls return; nothing is checked
    // afterwards.
    CancelEnemyBullets(100);
    CancelEnemyBullets(-1);
}

} // namespace
