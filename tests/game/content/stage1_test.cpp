// Stage 1's boss: phase schedules, the end test and the shot patterns' release and motion.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/content/boss_model.h"
#include "game/content/stage1/stage1.h"
#include "game/play/state.h"
#include "tests/game/content/stage_fixture.h"

namespace {

using content_test::FillBlock;
using content_test::FreshStage;

// Runs a phase for ages 1..last (the script zeroes the age, the first call sees 1) and lists the ages
// at which the stream moved on, each as often as it moved.
std::vector<int> StreamAges(void (*phase)(int), int last) {
    std::vector<int> ages;
    Play().BossPhaseTimer = 100000;
    Enemy(0).hp = 1000;
    for (int a = 1; a <= last; ++a) {
        Enemy(0).age = a;
        Play().BossShotStream = 10;
        phase(0);
        for (int i = 10; i < Play().BossShotStream; ++i) ages.push_back(a);
    }
    return ages;
}

TEST(Stage1Phases, ShotSchedules) {
    struct Case {
        void (*phase)(int);
        int difficulty;
        std::vector<int> ages; // the first ages, within 0..300
    } cases[] = {
        {BossPhase10001, 1, {10, 70, 130, 190, 250}},
        {BossPhase10002, 1, {10, 70, 250}},
        {BossPhase10002, 2, {10, 40, 70, 250, 280}},
        {BossPhase10003, 1, {10, 90, 170, 250}},
        {BossPhase10003, 4, {10, 60, 110, 160, 210, 260}},
        {BossPhase10004, 3, {10, 10, 10, 10, 10, 10}},
        {BossPhase10005, 1, {10, 85, 160, 235}},
        {BossPhase10005, 4, {10, 40, 70, 100, 130, 160, 190, 220, 250, 280}},
        {BossPhase10006, 2, {10, 10, 70, 70, 130, 130, 190, 190, 250, 250}},
        // Nightmare: kind 4 every 44 frames, kind 14 every 60, kind 24 every 120.
        {BossPhase10007, 4, {10, 20, 30, 54, 80, 98, 140, 142, 150, 186, 200, 230, 260, 270, 274}},
    };
    for (const Case& c : cases) {
        FreshStage(1, c.difficulty, 2000);
        EXPECT_EQ(StreamAges(c.phase, 300), c.ages) << "difficulty " << c.difficulty;
    }
}

// A phase step at age a with the stream at s, on a table of idle blocks.
void PhaseStep(void (*phase)(int), int a, int s) {
    Play().BossPhaseTimer = 1000;
    Enemy(0).hp = 100;
    Enemy(0).age = a;
    Play().BossShotStream = s;
    phase(0);
}

TEST(Stage1Phases, VariantIdsFollowTheirBlocks) {
    // Both ids come from the stream as the step found it: each block runs the variant of its number.
    for (int s = 0; s <= 20; ++s) {
        FreshStage(1, 2, 5000);
        PhaseStep(BossPhase10006, 10, s);
        EXPECT_EQ(Block(s).emitter.ShotPatternId, 10600 + s % 16) << s;
        EXPECT_EQ(Block(s + 1).emitter.ShotPatternId, 10600 + (s + 1) % 16) << s;
        EXPECT_EQ(Play().BossShotStream, s + 2);
    }
}

TEST(Stage1Phases, CarrierKindsOnTheirOwnCycles) {
    // Nightmare: kind 4 every 44 frames from 10, kind 14 every 60 from 20, kind 24 every 120 from 30.
    struct Case {
        int age, kind;
    } cases[] = {{10, 4}, {54, 4}, {98, 4}, {20, 14}, {80, 14}, {30, 24}, {150, 24}};
    for (const Case& c : cases) {
        FreshStage(1, 4, 5000);
        PhaseStep(BossPhase10007, c.age, 5);
        EXPECT_EQ(Block(5).emitter.ShotPatternId, 10700) << c.age;
        EXPECT_EQ(Block(5).bullets[1].kind, c.kind) << c.age;
    }
}

TEST(Stage1Phases, ABusyBlockLosesTheShotButNotItsPlace) {
    FreshStage(1, 1, 5000);
    Block(7).emitter.inUse = 1;
    Block(7).emitter.ShotPatternId = 55;
    Block(7).bullets[3].kind = 33;
    PhaseStep(BossPhase10003, 10, 7);
    EXPECT_EQ(Block(7).emitter.ShotPatternId, 55);
    EXPECT_EQ(Block(7).bullets[3].kind, 33);
    EXPECT_EQ(Play().BossShotStream, 8);
    PhaseStep(BossPhase10003, 90, 8);
    EXPECT_EQ(Block(8).emitter.ShotPatternId, 10300);
    EXPECT_EQ(Block(8).emitter.inUse, 1);
}

TEST(Stage1Phases, StreamWrapsByItsOwnRule) {
    struct Case {
        void (*phase)(int);
        int before, after;
    } cases[] = {
        {BossPhase10001, 91, 0}, {BossPhase10001, 90, 90}, {BossPhase10002, 96, 0}, {BossPhase10002, 97, 97},
        {BossPhase10002, 95, 95}, {BossPhase10007, 94, 1}, {BossPhase10007, 93, 93}, {BossPhase10007, 99, 1},
    };
    for (const Case& c : cases) {
        FreshStage(1, 2, 2000);
        Play().BossPhaseTimer = 500;
        Enemy(0).hp = 10;
        Enemy(0).age = 3; // no shot at this age
        Play().BossShotStream = c.before;
        c.phase(0);
        EXPECT_EQ(Play().BossShotStream, c.after) << c.before;
    }
}

TEST(Stage1Phases, DriftStartsOnlyAtItsPointOfTheCycle) {
    // 10004 drifts from age 251 (its cycle point 0 is first met at 250); 10002 from 181.
    FreshStage(1, 2, 2000);
    Play().BossPhaseTimer = 5000;
    Enemy(0).hp = 100;
    Player().x = 50000; // to the right of the boss: the drift goes right
    std::vector<int> moved;
    for (int a = 1; a <= 320; ++a) {
        Enemy(0).age = a;
        const int x = Enemy(0).x;
        BossPhase10004(0);
        if (Enemy(0).x != x) moved.push_back(a);
    }
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.front(), 251);
    EXPECT_EQ(moved.back(), 309);
    EXPECT_EQ(moved.size(), 59u);
}

TEST(Stage1Phases, EndTestOnHpOrTimerExactlyZero) {
    struct Case {
        int hp, timer;
        bool ends;
    } cases[] = {{10, 0, true}, {0, 50, true}, {-3, -1, true}, {10, -1, false}, {10, 1, false}, {1, 5, false}};
    for (const Case& c : cases) {
        FreshStage(1, 2, 2000);
        Enemy(0).hp = c.hp;
        Play().BossPhaseTimer = c.timer;
        EXPECT_EQ(PhaseOver(), c.ends) << c.hp << " " << c.timer;
    }
}

// Pattern tests run a block by hand: the counter f is set, the pattern runs once.
void RunAt(void (*pattern)(int, int), int b, int f, int k = 0) {
    Block(b).emitter.frame = f;
    pattern(b, k);
}

TEST(Stage1Patterns, TurningRingReleaseSchedule) {
    // Bullets get their angle on their release frame: n every 4 frames, 15n in all.
    for (int d = 1; d <= 4; ++d) {
        FreshStage(1, d, 700);
        std::map<int, int> releasedAt; // bullet -> frame
        for (BulletRecord& r : Block(5).bullets) r.angle = -9999;
        for (int f = 0; f < 80; ++f) {
            RunAt(ShotPattern10100, 5, f);
            for (int i = 0; i < kBulletsPerBlock; ++i)
                if (Bullet(5, i).angle != -9999 && !releasedAt.count(i)) releasedAt[i] = f;
        }
        const int n = d == 1 ? 1 : d == 2 ? 2 : d == 3 ? 4 : 8;
        EXPECT_EQ(static_cast<int>(releasedAt.size()), 15 * n);
        EXPECT_EQ(releasedAt.rbegin()->second, d == 1 ? 56 : d == 2 ? 58 : 59);
        EXPECT_EQ(releasedAt[0], 0);
        // The ring turns with the clock: (700 / 7) * 11 for bullet 0.
        EXPECT_EQ(Bullet(5, 0).angle, 1100);
    }
}

TEST(Stage1Patterns, TurningRingSpeedProfile) {
    // x step of a bullet at angle 0 by its counter: a burst, a stop, a hang, a restart.
    const int counters[] = {0, 19, 20, 21, 99, 100, 101};
    const int steps[] = {640, 32, 320, 0, 0, 320, 204};
    for (int i = 0; i < 7; ++i) {
        FreshStage(1, 1, 700);
        FillBlock(3, 1000, 54, 0);
        Bullet(3, 0).counter = counters[i];
        RunAt(ShotPattern10100, 3, 1000);
        EXPECT_EQ(Bullet(3, 0).x - 32000, steps[i]) << "counter " << counters[i];
        EXPECT_EQ(Bullet(3, 0).y, 24000);
    }
}

TEST(Stage1Patterns, CancelledBulletsAreNotMoved) {
    FreshStage(1, 1, 700);
    FillBlock(3, 1000, 190, 0);
    RunAt(ShotPattern10100, 3, 1000);
    EXPECT_EQ(Bullet(3, 0).x, 32000);
}

TEST(Stage1Patterns, SecondRingTurnsOnThePlayerAtItsOwnCounter) {
    FreshStage(1, 1, 700);
    Player().x = 32000;
    Player().y = 44000; // straight below
    FillBlock(4, 1000, 54, 0);
    Bullet(4, 3).counter = 53; // bullet 3 turns at 50 + 3
    Bullet(4, 2).counter = 30; // still hanging
    RunAt(ShotPattern10200, 4, 1000);
    EXPECT_EQ(Bullet(4, 3).angle, 157);
    EXPECT_EQ(Bullet(4, 3).y - 24000, 479); // 4.8 px a frame, truncated in single precision
    EXPECT_EQ(Bullet(4, 2).x, 32000);
    EXPECT_EQ(Bullet(4, 2).angle, 0);
}

TEST(Stage1Patterns, AimedFanCountsAndSymmetry) {
    for (int d = 1; d <= 4; ++d) {
        FreshStage(1, d, 700);
        FillBlock(6, 0, 13, -9999);
        for (BulletRecord& r : Block(6).bullets) r.reserved = 0;
        ShotEmitter& e = Block(6).emitter;
        e.originX = 32000, e.originY = 10000, e.aimX = 32000, e.aimY = 40000; // straight down: 157
        RunAt(ShotPattern10300, 6, 0);
        std::map<int, int> byOffset;
        int count = 0;
        for (int i = 0; i < kBulletsPerBlock; ++i) {
            const BulletRecord& r = Bullet(6, i);
            if (r.angle == -9999) continue;
            ++count;
            ++byOffset[r.angle - 157];
            EXPECT_EQ(r.kind, i % 2 ? 4 : 13);
        }
        const int m = d == 1 ? 0 : d == 2 ? 1 : d == 3 ? 2 : 4;
        EXPECT_EQ(count, 4 * m + 2);
        for (auto [offset, n] : byOffset) EXPECT_EQ(byOffset[-offset], n) << "offset " << offset;
    }
}

TEST(Stage1Patterns, MirroredVariantsStepOppositeWays) {
    FreshStage(1, 2, 700);
    FillBlock(7, 1000, 10, 40);
    RunAt(ShotPattern10600, 7, 1000, 2);
    const int even = Bullet(7, 5).x - 32000;
    FillBlock(7, 1000, 10, 40);
    RunAt(ShotPattern10600, 7, 1000, 3);
    const int odd = Bullet(7, 5).x - 32000;
    EXPECT_NE(even, 0);
    EXPECT_EQ(even, -odd);
}

TEST(Stage1Patterns, DropsFallByTheirKind) {
    // Straight down (157) in single precision: 3.99, 1.99, 0.99 px; kind 32 (the carrier) does not fall.
    const int kinds[] = {4, 14, 24, 32};
    const int fall[] = {399, 199, 99, 0};
    for (int i = 0; i < 4; ++i) {
        FreshStage(1, 2, 700);
        FillBlock(8, 1000, kinds[i], 157);
        RunAt(ShotPattern10700, 8, 1000);
        EXPECT_EQ(Bullet(8, 5).y - 24000, fall[i]);
        EXPECT_EQ(Bullet(8, 5).x, 32000);
    }
    // The carrier crosses at 1 px a frame to the right and 0.99 px to the left.
    FreshStage(1, 2, 700);
    FillBlock(8, 1000, 32, 0);
    Bullet(8, 1).angle = 314;
    RunAt(ShotPattern10700, 8, 1000);
    EXPECT_EQ(Bullet(8, 0).x - 32000, 100);
    EXPECT_EQ(Bullet(8, 1).x - 32000, -99);
}

TEST(Stage1Patterns, DropsStopWhenTheCarrierIsGone) {
    FreshStage(1, 4, 700);
    FillBlock(9, 0, 24, -9999);
    for (BulletRecord& r : Block(9).bullets) r.reserved = 0;
    // Kind 24: r = 1, block 9 on Nightmare: bullet i at (9 + 100) i.
    RunAt(ShotPattern10700, 9, 0);
    EXPECT_EQ(Bullet(9, 0).kind, 32);
    EXPECT_EQ(Bullet(9, 0).angle, 314);
    Bullet(9, 0).reserved = 1; // as the release does
    RunAt(ShotPattern10700, 9, 109);
    EXPECT_EQ(Bullet(9, 1).angle, 157);
    Bullet(9, 0).kind = 190;
    RunAt(ShotPattern10700, 9, 218);
    EXPECT_EQ(Bullet(9, 2).angle, -9999);
}

} // namespace
