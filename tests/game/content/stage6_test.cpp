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
