// Stage 7: the boss blocks' hit points, the count-3 pass while the final phase runs, the boss death
// after each of its two last phases and the final phase's levels, on state set up directly.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/content/content.h"
#include "game/content/stage7/stage7.h"
#include "game/play/play.h"
#include "game/play/state.h"

namespace {

void SetUpStage7(int difficulty, int frame, int count) {
    ResetPlayState();
    Play().stage = 7;
    Play().Difficulty = difficulty;
    Play().StageFrame = frame;
    Play().BossPhaseCount = count;
    Play().NextPhaseRate = 1;
    Player().level = 2;
    Enemy(0).alive = 1;
    Enemy(0).x = 32000;
    Enemy(0).y = 15000;
}

TEST(Stage7Boss, PhaseHitPointsByDifficulty) {
    struct Case {
        int frame, count, type, hp[4];
    } cases[] = {
        {700, 5, 70001, {712, 810, 855, 900}},          // the mid-boss takes the difficulty factor
        {700, 3, 70002, {71250, 67500, 71250, 75000}},
        {3700, 23, 70003, {900, 1200, 1350, 1350}},     // the stage boss does not
        {3700, 5, 70012, {1425, 1950, 2250, 2250}},
        {3700, 3, 70013, {3150, 3600, 3750, 3900}},
    };
    for (const Case& c : cases)
        for (int d = 1; d <= 4; ++d) {
            SCOPED_TRACE(::testing::Message() << "count " << c.count << " difficulty " << d);
            SetUpStage7(d, c.frame, c.count);
            Stage7Script();
            EXPECT_EQ(Enemy(0).BehaviourType, c.type);
            EXPECT_EQ(Enemy(0).hp, c.hp[d - 1]);
            EXPECT_EQ(Play().BossGaugeMax, c.hp[d - 1]);
            EXPECT_EQ(Play().BossPhaseCount, c.count - 1);
        }
}

// Neither block acts from 3000 to 3020.
TEST(Stage7Boss, NoPhaseStartsBetweenTheTwoBlocks) {
    for (int frame : {3000, 3010, 3020}) {
        SetUpStage7(2, frame, 5);
        Stage7Script();
        EXPECT_EQ(Play().BossPhaseCount, 5) << frame;
    }
    SetUpStage7(2, 3021, 5);
    Stage7Script();
    EXPECT_EQ(Play().BossPhaseCount, 4);
    EXPECT_EQ(Play().levelKeyLocked, 1) << "a stage-boss phase locks the level key";
}

// With the final phase under way the count-3 pass writes no type: it raises the phase's hit points by
// half and counts on.
TEST(Stage7Boss, CountThreeKeepsTheFinalPhase) {
    for (int d = 1; d <= 4; ++d) {
        SetUpStage7(d, 100000, 3);
        Play().DialogueStep = 30000;
        Enemy(0).BehaviourType = 70014;
        Enemy(0).hp = (d + 5) * 100;
        Play().BossPhaseTimer = 1500;
        Play().BossShotStream = 1;
        Stage7Script();
        EXPECT_EQ(Enemy(0).BehaviourType, 70014);
        EXPECT_EQ(Enemy(0).hp, (d + 5) * 150);
        EXPECT_EQ(Play().BossGaugeMax, (d + 5) * 150);
        EXPECT_EQ(Play().BossPhaseCount, 2);
        EXPECT_EQ(Play().BossPhaseTimer, 1500);
        EXPECT_EQ(Play().BossShotStream, 1);
    }
}

TEST(Stage7Boss, DeathAfterTheStageBossGivesStocksAndAfterTheFinalPhaseFades) {
    SetUpStage7(2, 4000, 1);
    Play().DialogueStep = 10000;
    for (int w = 0; w < 4; ++w) Player().weaponStock[w] = 7 + w % 3;
    Stage7Script();
    EXPECT_EQ(Enemy(0).y, 23000);
    EXPECT_EQ(Enemy(0).deathSeq, 1);
    EXPECT_EQ(Enemy(0).alive, 1) << "the body stays through its death sequence";
    EXPECT_EQ(Enemy(0).hp, 1500000);
    EXPECT_EQ(Play().BossPhaseCount, 0);
    EXPECT_EQ(Player().weaponStock[0], 8);
    EXPECT_EQ(Player().weaponStock[1], 9);
    EXPECT_EQ(Player().weaponStock[2], 9);

    SetUpStage7(2, 100000, 1);
    Play().DialogueStep = 77777;
    Play().wholeScreen = 1;
    Player().weaponStock[0] = 3;
    Stage7Script();
    EXPECT_EQ(Enemy(0).y, 15000);
    EXPECT_EQ(Play().StageFade, 100);
    EXPECT_EQ(Player().weaponStock[0], 3);
    EXPECT_EQ(Enemy(0).deathSeq, 1);
    EXPECT_EQ(Play().BossPhaseCount, 0);
}

// A player who only dodges still ends the final phase: each level lasts its 1500 frames, the hit points
// rise with the levels, and after the fifth the stage ends with every enemy left harmless.
TEST(Stage7FinalPhase, LevelsPassByTimeAlone) {
    for (int d = 1; d <= 4; ++d) {
        SCOPED_TRACE(d);
        SetUpStage7(d, 100000, 2);
        Play().DialogueStep = 30000;
        Enemy(0).BehaviourType = 70014;
        Enemy(0).hp = (d + 5) * 150;
        Play().BossPhaseTimer = Play().BossPhaseTimerStart = 1500;
        FinalPhaseLevel() = 0;
        Enemy(7).hittable = 1;
        Shot(3, 4).target = 0;
        Shot(3, 4).active = 1;
        Shot(3, 5).target = 7;
        Shot(3, 5).active = 1;
        std::vector<int> levelUps;
        for (int frame = 1; frame <= 5 * 1500 + 10 && Play().DialogueStep != 77777; ++frame) {
            const int before = FinalPhaseLevel();
            BossPhase70014(0);
            if (FinalPhaseLevel() != before) {
                levelUps.push_back(frame);
                if (FinalPhaseLevel() < 5) {
                    EXPECT_EQ(Enemy(0).hp, 200 * d + 650 + (FinalPhaseLevel() == 4 ? 400 : 0));
                    EXPECT_EQ(Play().BossGaugeMax, Enemy(0).hp);
                    EXPECT_EQ(Play().BossPhaseTimer, 1500);
                }
            }
            Enemy(0).age += 1;
            Play().BossPhaseTimer -= 1;
        }
        ASSERT_EQ(levelUps.size(), 5u);
        for (size_t i = 0; i < levelUps.size(); ++i) EXPECT_EQ(levelUps[i], 1501 + 1500 * static_cast<int>(i));
        EXPECT_EQ(Play().DialogueStep, 77777);
        EXPECT_EQ(Play().StageFrame, 100000);
        EXPECT_EQ(Enemy(0).deathSeq, 1);
        EXPECT_EQ(Enemy(7).hittable, 0);
        EXPECT_EQ(Enemy(7).EnemyImageType, 5);
        EXPECT_EQ(Shot(3, 4).active, 0);
        EXPECT_EQ(Shot(3, 5).active, 1);
    }
}

// The laser lines turn by a counter kept in slot 2's x field: each start of 71420 reads it and moves it
// on, so its hundreds run 0, -3, -2, -1, 0, -3, ...
TEST(Stage7FinalPhase, LaserTurnCounterCycles) {
    SetUpStage7(3, 100000, 2);
    FinalPhaseLevel() = 2;
    LaserTurnCounter() = -3;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(LaserTurnCounter() / 100);
        Block(40 + i).emitter.inUse = 1;
        ShotPattern71420(40 + i, 1);
        ShotPattern71420(50 + i, -1); // the other side reads it and leaves it
    }
    EXPECT_EQ(seen, (std::vector<int>{0, -3, -2, -1, 0, -3}));
}

} // namespace

namespace {

// Runs a phase function for `frames` frames from age 0 with the timer and HP far from their end, and
// collects the blocks it starts in order (each block is freed again at once, so none is lost).
std::vector<int> BlocksStarted(void (*phase)(int), int type, int frames, int difficulty, int firstAge = 0) {
    SetUpStage7(difficulty, 4000, 2);
    Enemy(0).BehaviourType = type;
    Enemy(0).hp = 100000;
    Play().BossPhaseTimer = 100000;
    std::vector<int> started;
    for (int age = firstAge; age < firstAge + frames; ++age) {
        Enemy(0).age = age;
        phase(0);
        for (int b = 0; b < kShotBlocks; ++b)
            if (Block(b).emitter.inUse) {
                started.push_back(b);
                Block(b).emitter.inUse = 0;
            }
    }
    return started;
}

// Phase 70011 counts its blocks down in threes from 98; after 29 volleys the counter is exactly 10 and
// starts again from the top.
TEST(Stage7Boss, CountdownBlocksOfPhase70011) {
    std::vector<int> blocks;
    SetUpStage7(4, 4000, 2);
    Enemy(0).BehaviourType = 70011;
    Enemy(0).hp = 100000;
    Play().BossPhaseTimer = 100000;
    for (int age = 0; age < 42 * 31; ++age) {
        Enemy(0).age = age;
        BossPhase70011(0);
        for (int b = kShotBlocks - 1; b >= 0; --b)
            if (Block(b).emitter.inUse) {
                blocks.push_back(b);
                Block(b).emitter.inUse = 0;
            }
    }
    ASSERT_GE(blocks.size(), 31u * 3);
    EXPECT_EQ((std::vector<int>{blocks[0], blocks[1], blocks[2]}), (std::vector<int>{98, 97, 96}));
    EXPECT_EQ((std::vector<int>{blocks[3], blocks[4], blocks[5]}), (std::vector<int>{95, 94, 93}));
    EXPECT_EQ((std::vector<int>{blocks[84], blocks[85], blocks[86]}), (std::vector<int>{14, 13, 12}));
    EXPECT_EQ((std::vector<int>{blocks[87], blocks[88], blocks[89]}), (std::vector<int>{98, 97, 96}));
}

// Phase 70001 opens 1, 2, 3 or 5 blocks of pattern 70100 per 200 frames by difficulty, and a 70110
// block every 90 frames on Easy and every 60 otherwise.
TEST(Stage7Boss, MidBossVolleysByDifficulty) {
    const int fountains[] = {1, 2, 3, 5};
    for (int d = 1; d <= 4; ++d) {
        const std::vector<int> blocks = BlocksStarted(BossPhase70001, 70001, 1800, d);
        int fountain = 0, star = 0;
        for (int b : blocks) (Block(b).emitter.ShotPatternId == 70100 ? fountain : star) += 1;
        EXPECT_EQ(fountain, 9 * fountains[d - 1]) << d;
        EXPECT_EQ(star, d == 1 ? 20 : 30) << d;
    }
}

// Over a whole final phase on Nightmare every block stays within its counter's range: 3..22, 11..30,
// 41..70, 71..90, 91..99, and 1 and 2 on the last level.
TEST(Stage7FinalPhase, BlocksStayInTheirRanges) {
    SetUpStage7(4, 100000, 2);
    Play().DialogueStep = 30000;
    Enemy(0).BehaviourType = 70014;
    Enemy(0).hp = 100000;
    FinalPhaseLevel() = 0;
    LaserTurnCounter() = -3;
    std::set<int> seen;
    for (int age = 0; age < 5 * 1500; ++age) {
        Enemy(0).age = age;
        FinalPhaseLevel() = age / 1500;
        Play().BossPhaseTimer = 1500 - age % 1500 + 1;
        Enemy(0).hp = 100000;
        BossPhase70014(0);
        for (int b = 0; b < kShotBlocks; ++b)
            if (Block(b).emitter.inUse) {
                seen.insert(b);
                Block(b).emitter.inUse = 0;
            }
    }
    for (int b : seen)
        EXPECT_TRUE((b >= 1 && b <= 30) || (b >= 41 && b <= 99)) << b;
    EXPECT_TRUE(seen.count(1) && seen.count(2)) << "the last level keeps blocks 1 and 2 running";
    EXPECT_TRUE(seen.count(3)) << "level 0's stream starts at 3";
    EXPECT_FALSE(seen.count(0));
}

// Pattern 70500's shot leaves at the block's frame 30; the block is kept in use until then, and the
// shot then flies to the bottom edge.
TEST(Stage7Patterns, GroundShotLeavesAtItsThirtiethFrame) {
    SetUpStage7(2, 4000, 2);
    Player().x = 32000;
    Player().y = 40000;
    StartBossShot(30, 0, 32, 70500);
    for (int f = 0; f < 40; ++f) {
        ResolveCollisions();
        ASSERT_EQ(Block(30).emitter.inUse, 1) << "frame " << f;
    }
    EXPECT_EQ(Bullet(30, 0).reserved, 1);
    EXPECT_EQ(Bullet(30, 0).kind, 32);
    EXPECT_GT(Bullet(30, 0).y, 15000) << "the shot has left the body";
    EXPECT_EQ(Bullet(30, 199).reserved, 0) << "the placeholder is gone";
}

// A stage-boss phase of the given type, running, at age 1.
void RunningPhase(int count, int type) {
    SetUpStage7(3, 4000, count);
    Enemy(0).BehaviourType = type;
    Enemy(0).hp = 100000;
    Play().BossPhaseTimer = 500;
    Enemy(0).age = 1;
}

TEST(Stage7Boss, EscortsAppearAndLeaveWithTheirPhases) {
    RunningPhase(10, 70009);
    BossPhase70009(0);
    for (int s = 3; s <= 14; ++s) {
        EXPECT_EQ(Enemy(s).alive, 1) << s;
        EXPECT_TRUE(Enemy(s).BehaviourType == 212 || Enemy(s).BehaviourType == 213) << s;
    }
    Enemy(0).hp = 0;
    BossPhase70009(0);
    for (int s = 1; s <= 19; ++s) EXPECT_EQ(Enemy(s).alive, 0) << s;

    RunningPhase(6, 70012);
    BossPhase70012(0);
    for (int s = 1; s <= 8; ++s) EXPECT_EQ(Enemy(s).BehaviourType, 214) << s;
    Play().BossPhaseTimer = 0;
    BossPhase70012(0);
    for (int s = 1; s <= 9; ++s) EXPECT_EQ(Enemy(s).alive, 0) << s;
}

} // namespace
