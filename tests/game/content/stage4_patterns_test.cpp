// Stage 4's boss shot patterns run on their own block: bombs against blades, bars and lasers, the
// laser timelines and geometry, the spray's courses, the sword rings and the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "tests/game/content/stage45_block_fixture.h"

namespace {

using content_test::BlockFrame;
using content_test::FreshBoss;
using content_test::Taken;

// Runs block b until `done` holds, at most `limit` frames; false when it did not.
template <typename Done>
bool RunBlockUntil(int b, Done done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        BlockFrame(b);
    }
    return done();
}

// The parts that some patterns read: six on the circle of phase 40010, the rest spread out.
void PlaceParts() {
    for (int s = 1; s <= 8; ++s) {
        const double a = (s * 104.5) / 100.0;
        Enemy(s).alive = 1;
        Enemy(s).x = 32000 - static_cast<int>(std::cos(a) * 16000);
        Enemy(s).y = 24000 - static_cast<int>(std::sin(a) * 16000);
    }
}

// The patterns that form their followers again every frame from their leaders.
bool ReformsBlades(int id) { return (id >= 80500 && id <= 80519) || id == 80600; }

// A bomb at `bombAt` for 60 frames, then the pattern runs on: no bullet that was cancelled is ever
// taken again as another kind, and no blade follower stays taken two frames after its leader is gone.
TEST(Stage4PatternBombs, NoCancelledBulletComesBack) {
    struct Case {
        int id, kind, block, bombAt;
    } cases[] = {
        {40310, 76, 5, 25},   {40600, 120, 5, 10},  {40600, 126, 6, 40},  {40800, 120, 9, 130},
        {40900, 0, 5, 110},   {40903, 51, 5, 50},   {41000, 115, 2, 150}, {41000, 116, 8, 150},
        {41100, 154, 5, 70},  {41200, 120, 5, 20},  {41200, 120, 6, 60},  {41213, 13, 5, 120},
        {80500, 134, 5, 250}, {80514, 134, 6, 30},  {80600, 130, 5, 70},  {80600, 136, 6, 100},
        {80600, 130, 7, 10},  {80700, 135, 5, 12},  {80730, 135, 6, 40},  {80810, 130, 5, 30},
        {80900, 135, 5, 25},  {80906, 135, 6, 90},  {81000, 135, 5, 5},   {81011, 130, 6, 5},
        {81100, 130, 5, 5},   {81110, 132, 5, 5},   {81210, 130, 5, 5},   {81214, 131, 6, 5},
    };
    for (const Case& c : cases)
        for (int d = 1; d <= 4; ++d) {
            FreshBoss(d);
            PlaceParts();
            Play().BossPhaseTimer = 900;
            StartBossShot(c.block, 0, c.kind, c.id);
            std::vector<bool> cancelled(kBulletsPerBlock, false);
            std::set<int> orphans;
            const std::string what = std::to_string(c.id) + " D" + std::to_string(d);
            for (int t = 0; t < c.bombAt + 300 && Block(c.block).emitter.inUse; ++t) {
                BlockFrame(c.block, t >= c.bombAt && t < c.bombAt + 60);
                std::set<int> found;
                for (int k = 0; k < kBulletsPerBlock; ++k) {
                    const BulletRecord& r = Bullet(c.block, k);
                    if (r.reserved && r.kind == 190) cancelled[k] = true;
                    ASSERT_FALSE(cancelled[k] && r.reserved && r.kind != 190)
                        << what << ": bullet " << k << " came back as kind " << r.kind << " at frame " << t;
                    if (!ReformsBlades(c.id) || k % 5 == 0 || !r.reserved || r.kind != 8) continue;
                    const BulletRecord& leader = Bullet(c.block, k - k % 5);
                    if (leader.reserved && leader.kind != 190) continue;
                    ASSERT_EQ(orphans.count(k), 0u) << what << ": follower " << k << " outlives its leader at " << t;
                    found.insert(k);
                }
                orphans = found;
                if (Taken(c.block) == 0) break;
            }
        }
}

// The three patterns that rewrite bullets they did not release this frame, each with a cancelled
// bullet where the rewrite would reach it.
TEST(Stage4PatternBombs, CancelledBulletsStayCancelled) {
    // A shot of the homing ring cancelled in the band between its box and the field's edge.
    FreshBoss(2);
    PlaceParts();
    StartBossShot(5, 2, 76, 40310);
    BlockFrame(5);
    BulletRecord& shot = Bullet(5, 0);
    shot.kind = 190;
    shot.x = 52000;
    shot.y = 20000;
    BlockFrame(5);
    EXPECT_EQ(shot.kind, 190);

    // Homing swords cancelled while they turn: the followers are not formed again.
    FreshBoss(2);
    StartBossShot(6, 0, 130, 80600);
    for (int t = 0; t < 70; ++t) BlockFrame(6);
    for (int k = 0; k < 5; ++k) Bullet(6, k).kind = 190;
    BlockFrame(6);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(Bullet(6, k).kind, 190) << k;
    // A live follower whose leader alone was cancelled leaves with it.
    Bullet(6, 10).kind = 190;
    BlockFrame(6);
    for (int k = 11; k < 15; ++k) EXPECT_EQ(Bullet(6, k).reserved, 0) << k;

    // A wheel's blade whose leader has left the field: its followers are given back.
    FreshBoss(3);
    StartBossShot(7, 0, 134, 80501);
    for (int t = 0; t < 5; ++t) BlockFrame(7);
    Bullet(7, 10).reserved = 0;
    BlockFrame(7);
    for (int k = 11; k < 15; ++k) EXPECT_EQ(Bullet(7, k).reserved, 0) << k;
    EXPECT_EQ(Bullet(7, 16).reserved, 1);
}

// --- Lasers ---

TEST(Stage4Lasers, LineFromTheTopWarnsThenBurnsThenGoes) {
    for (int k : {0, 1, 2}) {
        FreshBoss(3);
        const int b = 5;
        StartBossShot(b, 0, 0, 40900 + k);
        BlockFrame(b);
        const BulletRecord& head = Bullet(b, 0);
        const int32_t sx = k == 0 ? 15000 : 18800;
        EXPECT_EQ(head.kind, k == 0 ? 110 : 116);
        EXPECT_TRUE(head.reserved && head.protectedFlag && head.grazable);
        // Aimed from the start point, turned aside by 31 for the side lasers on Hard, one step along.
        int32_t aim = Trunc(100.0f * Atan2f(40000.0f - 9000.0f, static_cast<float>(32000 - sx)));
        aim += k == 1 ? 31 : (k == 2 ? -31 : 0);
        EXPECT_EQ(head.angle, aim);
        EXPECT_EQ(head.x, sx + Trunc(500.0f * Cosf(aim / 100.0f)));
        for (int i : {1, 2, 163, 164}) {
            const BulletRecord& r = Bullet(b, i);
            const int32_t dx = Trunc(300.0f * i * Cosf(aim / 100.0f));
            EXPECT_EQ(r.x, i % 2 == 0 ? head.x + dx : head.x - dx) << i;
            EXPECT_EQ(r.kind, 118);
            // The line reaches far past the field; the collision step gives back what lies outside.
            EXPECT_EQ(r.reserved, content_test::InsideField(r) ? 1 : 0) << i;
            EXPECT_TRUE(r.protectedFlag && !r.grazable);
        }
        EXPECT_EQ(Bullet(b, 165).kind, head.kind - 100);
        EXPECT_EQ(Bullet(b, 165).x, sx);
        EXPECT_EQ(Bullet(b, 165).y, 9000);
        ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame > 100; }));
        EXPECT_EQ(head.kind, k == 0 ? 100 : 106);
        for (int i : {1, 2, 5, 164}) {
            EXPECT_EQ(Bullet(b, i).kind, 8);
            EXPECT_EQ(Bullet(b, i).angle, head.angle);
            EXPECT_EQ(Bullet(b, i).grazable, i % 3 == 2 ? 1 : 0) << i;
        }
        ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame >= 360; }));
        EXPECT_EQ(head.reserved, 1);
        BlockFrame(b);
        EXPECT_EQ(Taken(b), 0);
    }
}

TEST(Stage4Lasers, FanOfSevenFromTheBoss) {
    FreshBoss(2);
    const int b = 7;
    StartBossShot(b, 0, 13, 41213);
    BlockFrame(b);
    const BulletRecord& head = Bullet(b, 0);
    EXPECT_EQ(head.kind, 113);
    EXPECT_EQ(head.angle, 157 - 78); // the aim straight down, then two steps of 39 to one side
    ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame > 100; }));
    EXPECT_EQ(head.kind, 103);
    EXPECT_EQ(Bullet(b, 10).kind, 108);
    ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame >= 200; }));
    EXPECT_GT(Taken(b), 0);
    BlockFrame(b);
    EXPECT_EQ(Taken(b), 0);
}

TEST(Stage4Lasers, PartLaserJoinsItsPartnerAndBurnsInCycles) {
    for (int d : {1, 4}) {
        FreshBoss(d);
        PlaceParts();
        const int burn = 160 - 13 * d;
        for (int b : {2, 8}) {
            StartBossShot(b, 0, b < 7 ? 115 : 116, 41000);
            const int own = b % 6 + 1, partner = b < 7 ? (b + 1) % 6 + 1 : (b + 4) % 6 + 1;
            const int32_t aim = Trunc(100.0f * Atan2f(static_cast<float>(Enemy(partner).y - Enemy(own).y),
                                                      static_cast<float>(Enemy(partner).x - Enemy(own).x)));
            BlockFrame(b);
            EXPECT_EQ(Bullet(b, 0).x, Enemy(own).x);
            EXPECT_EQ(Bullet(b, 0).angle, aim);
            EXPECT_EQ(Taken(b), 1); // only the head before the burn
            ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame > burn; }));
            EXPECT_EQ(Bullet(b, 0).kind, b < 7 ? 105 : 106);
            int inside = 0;
            for (int i = 0; i <= 164; ++i) inside += content_test::InsideField(Bullet(b, i));
            EXPECT_EQ(Taken(b), inside);
            EXPECT_GT(inside, 60);
            EXPECT_EQ(Bullet(b, 4).kind, 8);
            EXPECT_EQ(Bullet(b, 4).reserved, 1);
            ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame >= 180; }));
            BlockFrame(b);
            EXPECT_EQ(Block(b).emitter.frame, 2); // set back to 1 at 180, then counted on
            EXPECT_EQ(Taken(b), 1);
            EXPECT_EQ(Bullet(b, 0).kind, b < 7 ? 115 : 116);
        }
    }
}

// --- Sprays ---

TEST(Stage4Spray, BurstsStopsThenTakesTheCourseOfItsBlock) {
    const int n[] = {18, 33, 53, 96};
    for (int d = 1; d <= 4; ++d) {
        for (int b : {98, 97, 96, 95, 94, 93, 92}) {
            FreshBoss(d);
            Enemy(0).y = 30000; // low enough that the spray stays on the field while it hangs
            StartBossShot(b, 0, 157, 40500);
            ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame > (n[d - 1] - 1) / 10; }));
            EXPECT_EQ(Taken(b), n[d - 1]);
            ASSERT_TRUE(RunBlockUntil(b, [&] { return Block(b).emitter.frame > 91; }));
            const int kinds[7] = {150, 152, 153, 154, 151, 156, 155};
            EXPECT_EQ(Bullet(b, 0).kind, kinds[b % 7]) << b;
            // Still from counter 90 to 300, moving 2 a frame at 301.
            BulletRecord& r = Bullet(b, 0);
            ASSERT_TRUE(RunBlockUntil(b, [&] { return r.counter >= 301 || !r.reserved; }));
            ASSERT_EQ(r.reserved, 1);
            const int32_t x = r.x, y = r.y;
            const int32_t angle = r.angle;
            BlockFrame(b);
            EXPECT_EQ(r.x, x + Trunc(2.0f * Cosf(angle / 100.0f))) << b;
            EXPECT_EQ(r.y, y + Trunc(2.0f * Sinf(angle / 100.0f))) << b;
        }
    }
}

TEST(Stage4Spray, SixOfEveryNineStarsFly) {
    FreshBoss(4);
    StartBossShot(3, 0, 154, 40400);
    for (int t = 0; t < 80; ++t) BlockFrame(3);
    for (int k = 0; k < 200; ++k) {
        if (k % 9 >= 6) {
            EXPECT_EQ(Bullet(3, k).reserved, 0) << k;
        }
    }
    EXPECT_GT(Taken(3), 100);
}

// --- Swords ---

TEST(Stage4Swords, RingFliesHangsAndFliesOn) {
    const int blades[] = {6, 12, 18, 30};
    for (int d = 1; d <= 4; ++d) {
        FreshBoss(d);
        StartBossShot(5, 0, 135, 80906); // speed 100
        BlockFrame(5);
        EXPECT_EQ(Taken(5), 5 * blades[d - 1] / 2);
        BlockFrame(5);
        EXPECT_EQ(Taken(5), 5 * blades[d - 1]);
        BulletRecord& r = Bullet(5, 0);
        ASSERT_TRUE(RunBlockUntil(5, [&] { return r.counter >= 20; }));
        const int32_t x = r.x, y = r.y;
        ASSERT_TRUE(RunBlockUntil(5, [&] { return r.counter >= 81; }));
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.y, y);
        BlockFrame(5);
        EXPECT_NE(r.y, y);
    }
}

TEST(Stage4Swords, RingBladesAreBarsAroundTheirLeaders) {
    FreshBoss(2);
    StartBossShot(4, 0, 135, 81001);
    BlockFrame(4);
    for (int q = 0; q < 9; ++q) {
        const BulletRecord& leader = Bullet(4, 5 * q);
        EXPECT_EQ(leader.grazable, 0);
        for (int j = 1; j < 5; ++j) {
            const BulletRecord& f = Bullet(4, 5 * q + j);
            EXPECT_EQ(f.kind, 8);
            EXPECT_EQ(f.angle, leader.angle);
            EXPECT_EQ(f.grazable, (5 * q + j) % 2);
            // Placed from the leader after the leader's first step, then stepping on its own: ahead
            // (even index) one step further, behind one step nearer.
            const double dist = std::hypot(f.x - leader.x, f.y - leader.y);
            const int step = (5 * q + j) % 2 == 0 ? 100 : -100;
            EXPECT_NEAR(dist, (5 * j / 2) * 100 + step, 3.0) << q << " " << j;
        }
    }
}

TEST(Stage4Swords, WheelSpinsOnTheBossThenLeavesAlongWholeRadians) {
    FreshBoss(3);
    const int b = 11;
    StartBossShot(b, 0, 134, 80502);
    for (int t = 0; t <= 240; ++t) {
        BlockFrame(b);
        if (t < 2) continue;
        const BulletRecord& centre = Bullet(b, 199);
        for (int q = 1; q < 14; ++q) {
            const BulletRecord& leader = Bullet(b, 5 * q);
            EXPECT_NEAR(std::hypot(leader.x - centre.x, leader.y - centre.y), 4000.0, 2.0) << t << " " << q;
            EXPECT_EQ(leader.protectedFlag, 1);
        }
    }
    // At 240 the wheel took its flight: the aim at the player (157) + (2 - 3) * 63, whole radians.
    const BulletRecord& centre = Bullet(b, 199);
    EXPECT_EQ(centre.angle, 157 - 63);
    EXPECT_EQ(Bullet(b, 5).kind, 133);
    const int32_t x = centre.x, y = centre.y;
    BlockFrame(b);
    EXPECT_EQ(centre.x, x + Trunc(100.0f * Cosf(0.0f)));
    EXPECT_EQ(centre.y, y + Trunc(100.0f * Sinf(0.0f)));
}

TEST(Stage4Swords, HomingSwordsVanishWithTheirLeaders) {
    FreshBoss(2);
    StartBossShot(6, 0, 130, 80600);
    BlockFrame(6);
    BlockFrame(6);
    Bullet(6, 5).reserved = 0; // a leader leaves the field
    BlockFrame(6);
    for (int j = 6; j < 10; ++j) EXPECT_EQ(Bullet(6, j).reserved, 0) << j;
    EXPECT_EQ(Bullet(6, 11).reserved, 1);
}

TEST(Stage4Swords, SingleBladeOnEasyUpToSixOnNightmare) {
    const int taken[] = {5, 15, 20, 30};
    for (int d = 1; d <= 4; ++d) {
        FreshBoss(d);
        StartBossShot(3, 0, 130, 81210);
        BlockFrame(3);
        EXPECT_EQ(Taken(3), taken[d - 1]);
    }
}

} // namespace
