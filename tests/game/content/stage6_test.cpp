// Stage 6: the three-slot stage boss's phase starts, the mid-boss's jump of the clock, the turning base
// angle of its patterns and the line patterns' geometry, on state set up directly.
#include <gtest/gtest.h>

#include <cmath>

#include "game/content/content.h"
#include "game/content/stage6/stage6.h"
#include "game/play/gamemath.h"
#include "game/play/state.h"

namespace {

void SetUpStage6(int difficulty, int frame, int count) {
    ResetPlayState();
    Play().stage = 6;
    Play().Difficulty = difficulty;
    Play().StageFrame = frame;
    Play().BossPhaseCount = count;
    Play().NextPhaseRate = 1;
    Player().level = 2;
    for (int s = 0; s < 3; ++s) {
        Enemy(s).x = 32000;
        Enemy(s).y = 12000;
    }
}

// Each stage-boss phase start leaves every slot that carries the phase alive and hittable, so that the
// phase's functions run and the one with the end test can end it (the parts have flown off before the
// fight, and earlier rows take slots off the field). The three slots share the phase's hit points.
TEST(Stage6Boss, EveryPhaseStartBringsItsSlotsIntoTheFight) {
    for (int difficulty = 1; difficulty <= 4; ++difficulty)
        for (int count = 21; count >= 3; count -= 2) {
            SCOPED_TRACE(::testing::Message() << "difficulty " << difficulty << " count " << count);
            SetUpStage6(difficulty, 12601, count);
            // As after the previous phase: no types, and the parts gone.
            Enemy(0).alive = 1;
            Stage6Script();
            EXPECT_EQ(Play().BossPhaseCount, count - 1);
            int typed = 0;
            for (int s = 0; s < 3; ++s) {
                const int type = Enemy(s).BehaviourType;
                if (type == 0) continue;
                ++typed;
                const BossPhaseEntry* e = FindBossPhase(type);
                ASSERT_NE(e, nullptr) << type;
                const EnemyHandler handlers[] = {e->slot0, e->slot1, e->slot2};
                EXPECT_NE(handlers[s], nullptr) << "slot " << s << " carries " << type << " but runs nothing";
                EXPECT_EQ(Enemy(s).alive, 1) << "slot " << s;
                EXPECT_EQ(Enemy(s).hittable, 1) << "slot " << s;
                EXPECT_EQ(Enemy(s).hp, Play().BossGaugeMax);
            }
            EXPECT_GE(typed, 1);
            EXPECT_EQ(Enemy(0).hp, Enemy(1).hp);
            EXPECT_EQ(Enemy(1).hp, Enemy(2).hp);
        }
}

TEST(Stage6Boss, LastPhaseHitPointsOnEachSlot) {
    const int expected[] = {1350, 1800, 1800, 1800};
    for (int difficulty = 1; difficulty <= 4; ++difficulty) {
        SetUpStage6(difficulty, 12601, 3);
        Stage6Script();
        for (int s = 0; s < 3; ++s) EXPECT_EQ(Enemy(s).hp, expected[difficulty - 1]);
        EXPECT_EQ(Enemy(0).BehaviourType, 60013);
        EXPECT_EQ(Enemy(1).BehaviourType, 60013);
        EXPECT_EQ(Enemy(2).BehaviourType, 60013);
    }
}

TEST(Stage6Boss, PhaseSixtyTwelvePutsTheHomesOnACircle) {
    SetUpStage6(2, 12601, 5);
    Stage6Script();
    EXPECT_EQ(Play().BossHomeX, 16000);
    EXPECT_EQ(Play().BossHomeY, 24000);
    EXPECT_EQ(Play().PartHomeX[0], 47029);
    EXPECT_EQ(Play().PartHomeY[0], 29487);
    EXPECT_EQ(Play().PartHomeX[1], 34720);
    EXPECT_EQ(Play().PartHomeY[1], 8234);
    EXPECT_EQ(Play().BossShotStream, 0);
}

// No boss block acts at frame 12000 itself.
TEST(Stage6Boss, AnOddCountAtTwelveThousandWaits) {
    SetUpStage6(2, 12000, 21);
    Stage6Script();
    EXPECT_EQ(Play().BossPhaseCount, 21);
    SetUpStage6(2, 12001, 21);
    Stage6Script();
    EXPECT_EQ(Play().BossPhaseCount, 20);
}

TEST(Stage6MidBoss, LastPhaseJumpsTheClockAndRestartsTheScroll) {
    SetUpStage6(3, 3600, 3);
    Play().StageScroll = 300.0;
    Stage6Script();
    EXPECT_EQ(Enemy(0).BehaviourType, 60003);
    EXPECT_EQ(Play().StageFrame, 10180);
    // The jump happens before the scroll step of the same call, which moves again from 10001 on.
    EXPECT_DOUBLE_EQ(Play().StageScroll, 1.0);
    EXPECT_EQ(Play().BossPhaseCount, 2);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(Enemy(s).hp, 1080);
}

// The turning patterns take their base angle from a product of the clock that wraps in 32 bits at every
// frame of the boss fight; a 64-bit product would give other angles.
TEST(Stage6Patterns, BaseAngleWrapsLikeTheGame) {
    struct Case {
        int frame, angle;
    } cases[] = {{12600, -65355}, {13000, -20087}};
    for (const Case& c : cases) {
        SetUpStage6(4, c.frame, 0);
        Block(10).emitter.inUse = 1;
        ShotPattern60400(10, 0);
        EXPECT_EQ(Bullet(10, 0).angle, c.angle) << c.frame;
        // Bullet 1 of the volley turns 314 / 80 further.
        EXPECT_EQ(Bullet(10, 1).angle, c.angle + 3);
        const int64_t wide = int64_t{325932} * c.frame / 4 / 720;
        EXPECT_NE(Bullet(10, 0).angle, wide);
    }
}

// A line is a leader and invisible kind-8 bullets 2.5 px apart along its angle: even ones ahead and not
// grazable, odd ones behind and grazable.
TEST(Stage6Patterns, LineGeometry) {
    SetUpStage6(2, 12700, 0);
    ShotEmitter& em = Block(5).emitter;
    em.inUse = 1;
    em.originX = 32000;
    em.originY = 10000;
    em.aimX = 32000;
    em.aimY = 40000;
    for (BulletRecord& b : Block(5).bullets) {
        b.kind = 143;
        b.x = em.originX;
        b.y = em.originY;
    }
    // The first frame lays the lines out and then moves everything one step; undo the step to compare.
    ShotPattern60100(5, 0);
    for (int line = 0; line < 7; ++line) {
        const BulletRecord& lead = Bullet(5, 10 * line);
        EXPECT_EQ(lead.kind, 143);
        EXPECT_EQ(lead.grazable, 0);
        const int offsets[] = {0, 10, -10, 20, -20, 30, -30};
        EXPECT_EQ(lead.angle, 157 + offsets[line]);
        for (int q = 1; q < 10; ++q) {
            const int i = 10 * line + q;
            const BulletRecord& b = Bullet(5, i);
            EXPECT_EQ(b.kind, 8);
            EXPECT_EQ(b.reserved, 1);
            EXPECT_EQ(b.grazable, i % 2);
            EXPECT_EQ(b.angle, lead.angle);
            // Both moved the same step, so the offset from the leader is as laid out.
            const double a = lead.angle / 100.0;
            const double along = (b.x - lead.x) * std::cos(a) + (b.y - lead.y) * std::sin(a);
            EXPECT_NEAR(along, (i % 2 == 0 ? 250.0 : -250.0) * q, 2.0) << i;
        }
    }
    // A leader whose aim point is level with the origin keeps the angle its record held.
    SetUpStage6(2, 12700, 0);
    ShotEmitter& level = Block(6).emitter;
    level.inUse = 1;
    level.aimY = level.originY = 10000;
    level.aimX = 50000;
    Bullet(6, 0).angle = 77;
    Bullet(6, 10).angle = 500;
    ShotPattern60100(6, 0);
    EXPECT_EQ(Bullet(6, 0).angle, 77);
    EXPECT_EQ(Bullet(6, 10).angle, 500);
}

} // namespace

namespace {

// A phase on several slots ends on the sum of their hit points, in any split: the two-slot phases when
// the two have lost half of their hit points together, the last phase when the three have lost one
// slot's worth. The flags name the slots that drop items.
TEST(Stage6Boss, EndTestsOnTheSumOfTheSlots) {
    struct Case {
        int type;
        void (*run)(int);
        int slots[3];       // the slots whose hit points count
        int hp[3];          // as fractions of the gauge: 0 none left, 2 half, 4 all (quarters)
        bool ends;
        int dropSlot;       // a slot whose item code the phase end sets to 1
    } cases[] = {
        {60007, BossPhase60007Slot0, {0, 1, -1}, {0, 4, 4}, true, 1},
        {60007, BossPhase60007Slot0, {0, 1, -1}, {4, 0, 4}, true, 0},
        {60007, BossPhase60007Slot0, {0, 1, -1}, {2, 2, 4}, true, 0},
        {60007, BossPhase60007Slot0, {0, 1, -1}, {4, 3, 4}, false, -1},
        {60011, BossPhase60011Slots01, {1, 2, -1}, {4, 0, 4}, true, 2},
        {60011, BossPhase60011Slots01, {1, 2, -1}, {4, 4, 1}, false, -1},
        {60013, BossPhase60013Slot0, {0, 1, 2}, {4, 4, 0}, true, 0},
        {60013, BossPhase60013Slot0, {0, 1, 2}, {2, 2, 4}, true, 0},
        {60013, BossPhase60013Slot0, {0, 1, 2}, {4, 3, 2}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.hp[0] << c.hp[1] << c.hp[2]);
        SetUpStage6(2, 13000, 4);
        Play().BossGaugeMax = 800;
        Play().BossPhaseTimer = 500;
        Play().PhaseWaitTimer = 0;
        for (int s = 0; s < 3; ++s) {
            Enemy(s).alive = 1;
            Enemy(s).BehaviourType = c.type;
            Enemy(s).hp = 200 * c.hp[s];
            Enemy(s).age = 5;
            Enemy(s).itemDrop = 9;
        }
        c.run(0);
        EXPECT_EQ(Play().BossPhaseCount, c.ends ? 3 : 4);
        EXPECT_EQ(Enemy(0).BehaviourType, c.ends ? 0 : c.type);
        if (c.dropSlot >= 0) {
            EXPECT_EQ(Enemy(c.dropSlot).itemDrop, 1);
        }
    }
}

// The mid-boss keeps its summons and its own blocks apart: over whole phases it summons into slots 3
// to 51 (60001), 3 to 27 (60002), 3 to 22 and 33 to 42 (60003) and fires into blocks 61 to 99, 41 to 95
// and 61 to 99.
TEST(Stage6MidBoss, SummonsAndBlocksStayApart) {
    struct Case {
        int type;
        void (*run)(int);
        int slotLow, slotHigh, blockLow, blockHigh;
    } cases[] = {
        {60001, BossPhase60001, 3, 51, 61, 99},
        {60002, BossPhase60002, 3, 27, 41, 95},
        {60003, BossPhase60003, 3, 42, 61, 99},
    };
    for (int d = 1; d <= 4; ++d)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.type << " difficulty " << d);
            SetUpStage6(d, 4000, 2);
            Enemy(0).alive = 1;
            Enemy(0).BehaviourType = c.type;
            Enemy(0).hp = 100000;
            Play().BossPhaseTimer = 100000;
            for (int age = 0; age < 1500; ++age) {
                Enemy(0).age = age;
                for (int s = 1; s < kEnemySlots; ++s) Enemy(s).alive = 0; // summons leave; their slots are reused
                c.run(0);
                for (int s = 1; s < kEnemySlots; ++s)
                    if (Enemy(s).alive) {
                        EXPECT_GE(s, c.slotLow);
                        EXPECT_LE(s, c.slotHigh);
                        if (c.type == 60003) {
                            EXPECT_TRUE(s <= 22 || s >= 33) << s;
                        }
                    }
                for (int b = 0; b < kShotBlocks; ++b)
                    if (Block(b).emitter.inUse) {
                        EXPECT_GE(b, c.blockLow);
                        EXPECT_LE(b, c.blockHigh);
                        Block(b).emitter.inUse = 0; // the block is free again for the next round
                    }
            }
        }
}

// On Nightmare 61210 releases two bullets a frame for 100 frames; each stands until its counter
// passes 110, turns image-less at 340 and goes at 360.
TEST(Stage6Patterns, CloudTimings) {
    SetUpStage6(4, 13000, 0);
    Enemy(2).x = 30000;
    Enemy(2).y = 20000;
    StartBossShot(20, 0, 6, 61210);
    ShotBlock& block = Block(20);
    for (int f = 0; f <= 100; ++f) {
        ShotPattern61210(20, 0);
        for (BulletRecord& r : block.bullets)
            if (r.reserved) r.counter += 1;
        block.emitter.frame += 1;
    }
    int reserved = 0;
    for (const BulletRecord& r : block.bullets) reserved += r.reserved;
    EXPECT_EQ(reserved, 200);
    BulletRecord& first = Bullet(20, 0);
    const int x = first.x;
    // Bullet 0 has counter 101 here; it stands to 110 and then creeps off.
    for (int c = first.counter; c <= 360; ++c) {
        ShotPattern61210(20, 0);
        if (first.counter <= 110) {
            EXPECT_EQ(first.x, x);
        }
        if (first.counter == 340) {
            EXPECT_EQ(first.kind, 127);
        }
        if (first.counter == 360) {
            EXPECT_EQ(first.reserved, 0);
        }
        for (BulletRecord& r : block.bullets)
            if (r.reserved) r.counter += 1;
        block.emitter.frame += 1;
    }
    EXPECT_EQ(first.reserved, 0);
}

} // namespace
