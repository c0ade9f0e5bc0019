// The generic shot patterns: where their bullets go on the frame they are released, how fast they fly
// at the counters where their speed law turns, and how many each difficulty releases.
#include "game/play/shotpatterns.h"

#include <cmath>

#include "game/play/shotblocks.h"
#include "tests/game/play/shotblocks_fixture.h"

namespace {

class Patterns : public FreshPlay {
  protected:
    // An enemy in `block`'s slot at (320, 100) px with the player 300 px straight below: the aim is
    // 157 (down), and its reserved bullet waits.
    void StartBelow(int block, int id, int kind) {
        PlaceEnemy(block, 32000, 10000);
        PlacePlayer(32000, 40000);
        StartEnemyShot(block, id, kind);
    }
    static std::vector<int32_t> Angles(int block) {
        std::vector<int32_t> out;
        for (int i : ReservedIndices(block)) out.push_back(Bullet(block, i).angle);
        return out;
    }
};

TEST_F(Patterns, SpreadsLieAroundTheAimInTheirSteps) {
    struct Case {
        void (*fire)(int, int, int, int);
        int n, spread;
        std::vector<int32_t> angles;
    };
    const Case cases[] = {
        {FireAimedSpread, 5, 30, {157, 131, 183, 105, 209}},
        {FireAimedSpread, 1, 10, {157}},
        {FireAimedSpreadDropCentre, 1, 30, {}},
        {FireAimedSpreadDropCentre, 2, 30, {131}}, // one bullet beside the aim, not a pair
        {FireAimedSpreadDropCentre, 3, 15, {144, 170}},
        {FireAimedSpreadHalfOffset, 2, 360, {314, 0}},
        {FireAimedSpreadHalfOffset, 4, 180, {235, 78, 392, -79}},
        // Multiplied before dividing: three steps of 30 are 78, not 3 x 26.
        {FireAimedSpread, 7, 30, {157, 131, 183, 105, 209, 79, 235}},
    };
    for (const Case& c : cases) {
        SetUp();
        StartBelow(12, 1, 23);
        c.fire(12, c.n, c.spread, 400);
        EXPECT_EQ(Angles(12), c.angles) << "n " << c.n << " spread " << c.spread;
        for (int i : ReservedIndices(12)) {
            EXPECT_EQ(Bullet(12, i).kind, 23);
            EXPECT_EQ(Bullet(12, i).grazable, 1);
        }
    }
}

TEST_F(Patterns, ASpreadFliesFromTheOriginOnItsFirstFrameAndTruncatesItsSteps) {
    StartBelow(12, 1, 23);
    FireAimedSpread(12, 1, 10, 400);
    // cos(1.57) x 400 = 0.32 and sin(1.57) x 400 = 399.9999: cut toward zero.
    EXPECT_EQ(Bullet(12, 0).x, 32000);
    EXPECT_EQ(Bullet(12, 0).y, 10399);
    EXPECT_EQ(Bullet(12, 0).counter, 1);
    FireAimedSpread(12, 1, 10, 400);
    EXPECT_EQ(Bullet(12, 0).y, 10798);
    EXPECT_EQ(Reserved(12), 1);
}

TEST_F(Patterns, ASpreadStopsAtTheEndOfTheBlock) {
    for (int i = 0; i < 197; ++i) {
        Bullet(12, i).reserved = 1;
        Bullet(12, i).counter = 5;
    }
    StartBelow(12, 1, 23);
    EXPECT_EQ(ReservedIndices(12).back(), 197);
    FireAimedSpread(12, 5, 30, 400);
    EXPECT_EQ(Reserved(12), 200);
    EXPECT_EQ(Bullet(12, 199).angle, 183);
}

TEST_F(Patterns, OnlyABulletReservedThisFrameStartsASpread) {
    StartBelow(12, 1, 23);
    Bullet(12, 0).counter = 3;
    FireAimedSpread(12, 5, 30, 400);
    EXPECT_EQ(Reserved(12), 1);
    EXPECT_EQ(Bullet(12, 0).x, -100 + StepX(Bullet(12, 0).angle, 400));
}

TEST_F(Patterns, TwoStartsInOneFrameGiveTwoSpreads) {
    StartBelow(12, 1, 23);
    StartEnemyShot(12, 1, 23);
    FireAimedSpread(12, 3, 30, 400);
    EXPECT_EQ(Angles(12), (std::vector<int32_t>{157, 157, 131, 183, 131, 183}));
}

TEST_F(Patterns, AFixedSpreadSpeedsUpOrSlowsWithItsCounterUpToItsCeiling) {
    // Extras start at counter 1 whatever their record held.
    StartBelow(12, 58, 5);
    Bullet(12, 1).counter = 40;
    FireSpreadAtAngle(12, 2, 180, 120, -1, 150, 30, -1);
    EXPECT_EQ(Angles(12), (std::vector<int32_t>{157, 131}));
    EXPECT_EQ(Bullet(12, 1).counter, 1);
    // Counter 1: speed 119, sin(1.57) x 119 cut to 118.
    EXPECT_EQ(Bullet(12, 0).y, 10000 + 118);
    // At counter 200 the speed is -80: the bullet flies back up.
    Bullet(12, 0).counter = 200;
    const int32_t y = Bullet(12, 0).y;
    FireSpreadAtAngle(12, 2, 180, 120, -1, 150, 30, -1);
    EXPECT_EQ(Bullet(12, 0).y, y - 79);
    // And an accelerating one stops at its ceiling.
    Bullet(12, 0).counter = 10;
    FireSpreadAtAngle(12, 2, 180, 0, 100, 150, 30, -1);
    EXPECT_EQ(Bullet(12, 0).y, y - 79 + 149);
}

TEST_F(Patterns, AFixedSpreadMayStartAtAnotherEnemy) {
    PlaceEnemy(1, 5000, 6000);
    StartBelow(12, 94, 73);
    FireSpreadAtAngle(12, 3, 0, 0, 1, 300, 30, 1);
    for (int i : ReservedIndices(12)) {
        EXPECT_EQ(Bullet(12, i).y, 6000 + StepY(Bullet(12, i).angle, 1)) << i;
        EXPECT_EQ(Bullet(12, i).x, 5000 + StepX(Bullet(12, i).angle, 1)) << i;
    }
}

TEST_F(Patterns, ARingIsReleasedOnceAroundTheAimFromItsOwnOrigin) {
    PlaceEnemy(0, 32000, 10000);
    PlacePlayer(32000, 40000);
    StartBossShot(30, 0, 20, 20300);
    // The block's own origin is elsewhere; the ring starts at (320, 100) px, one half-gap turned.
    Block(30).emitter.originX = 1000;
    FireAimedRing(30, 1, 4, 200, 0, 32000, 10000, 0);
    EXPECT_EQ(Angles(30), (std::vector<int32_t>{235, 392, 549, 706}));
    EXPECT_EQ(Bullet(30, 0).x, 32000 + StepX(235, 200));
    Block(30).emitter.frame = 1;
    Bullet(30, 0).reserved = 0;
    FireAimedRing(30, 1, 4, 200, 0, 32000, 10000, 0);
    EXPECT_EQ(Reserved(30), 3);
}

TEST_F(Patterns, AStreamReleasesOneBulletEveryIntervalFromItsSlot) {
    PlaceEnemy(0, 32000, 10000);
    PlaceEnemy(2, 20000, 12000);
    StartBossShot(31, 0, 20, 61320);
    for (int frame = 0; frame <= 8; ++frame) {
        Block(31).emitter.frame = frame;
        FireStreamFromSlot(31, 180 + frame, 3, 4, 100, 0, 0, 2);
        Enemy(2).x += 100;
    }
    EXPECT_EQ(ReservedIndices(31), (std::vector<int>{0, 1, 2}));
    // Each bullet keeps the angle of its own release frame.
    EXPECT_EQ(Angles(31), (std::vector<int32_t>{157, 160, 163}));
    // Bullet 2 left slot 2 (then at x 20800) on frame 8 and has moved once.
    EXPECT_EQ(Bullet(31, 2).x, 20800 + StepX(163, 100));
    EXPECT_EQ(Bullet(31, 2).grazable, 1);
    // Released without a sound.
    EXPECT_EQ(Play().enemyShotSoundPlayed[0], 0);
}

TEST_F(Patterns, TheStopAndGoBulletsHoldFromCounterFortyToSixtyAndTurn) {
    PlaceEnemy(7, 32000, 10000);
    PlacePlayer(32000, 40000);
    struct Case {
        int difficulty, released;
    };
    for (Case c : {Case{1, 6}, Case{2, 15}, Case{3, 30}, Case{4, 60}}) {
        Play().Difficulty = c.difficulty;
        std::memset(&Block(7), 0, sizeof(ShotBlock));
        StartEnemyShot(7, 111, 7);
        ShotPattern110(7, 1);
        // The reserved bullet of the start is left waiting; m more are released.
        EXPECT_EQ(Reserved(7), c.released + 1) << c.difficulty;
    }
    // Bullet 1: angle ((299 + 169) x 1 + 403 x 7) / 30 = 109.
    BulletRecord& b = Bullet(7, 1);
    EXPECT_EQ(b.kind, 57);
    EXPECT_EQ(b.angle, 109);
    struct Step {
        int32_t counter;
        double speed;
    };
    for (Step s : {Step{1, 197}, Step{39, 70}, Step{40, 0}, Step{59, 0}, Step{61, 3}, Step{90, 100}}) {
        b.counter = s.counter;
        b.x = 30000;
        b.y = 20000;
        Block(7).emitter.frame = 5;
        ShotPattern110(7, 1);
        EXPECT_EQ(b.x, 30000 + StepX(b.angle, s.speed)) << s.counter;
        EXPECT_EQ(b.y, 20000 + StepY(b.angle, s.speed)) << s.counter;
    }
    // Counter 60: stands still, turns to a third of the height to the player, takes kind 56.
    b.counter = 60;
    b.x = 20000;
    b.y = 10000;
    ShotPattern110(7, 1);
    EXPECT_EQ(b.kind, 56);
    EXPECT_EQ(b.angle, static_cast<int32_t>(100 * std::atan2(100.0, 120.0)));
    EXPECT_EQ(b.x, 20000);
    // Variant 2 turns without aiming; a level player leaves variant 0 its angle.
    b.counter = 60;
    ShotPattern110(7, 2);
    EXPECT_EQ(b.kind, 53);
    EXPECT_EQ(b.angle, ((4082 + 9734) * 1 + 7222 * 7) / 720);
    b.counter = 60;
    b.y = 40000;
    ShotPattern110(7, 0);
    EXPECT_EQ(b.kind, 50);
    EXPECT_EQ(b.angle, ((4082 + 9734) * 1 + 7222 * 7) / 720);
}

TEST_F(Patterns, ABeamGroupIsALineThroughItsLeadThatFliesAsOnePiece) {
    Play().Difficulty = 2;
    StartBelow(12, 135, 140);
    ShotPattern135(12);
    ASSERT_EQ(Reserved(12), 10); // the start's reservation is record 0, the lead
    const BulletRecord& lead = Bullet(12, 0);
    EXPECT_EQ(lead.kind, 140);
    EXPECT_EQ(lead.grazable, 0);
    EXPECT_EQ(lead.angle, 157);
    // Even records ahead and not grazable, odd ones behind and grazable, 2.5 px apart; then each has
    // moved one step of 299 down.
    EXPECT_EQ(Bullet(12, 2).y, 10000 + 499 + 299);
    EXPECT_EQ(Bullet(12, 2).grazable, 0);
    EXPECT_EQ(Bullet(12, 1).y, 10000 - 249 + 299);
    EXPECT_EQ(Bullet(12, 1).grazable, 1);
    EXPECT_EQ(Bullet(12, 1).kind, kBulletKindHidden);
    EXPECT_EQ(Bullet(12, 9).angle, 157);
    // The next group leaves at block frame 190 - 35 x 2 = 120, unless the enemy has left its band.
    Block(12).emitter.frame = 120;
    ShotPattern135(12);
    EXPECT_EQ(Bullet(12, 10).kind, 140);
    Enemy(12).y = 20000;
    Block(12).emitter.frame = 240;
    ShotPattern135(12);
    EXPECT_EQ(Bullet(12, 20).reserved, 0);
}

TEST_F(Patterns, ABeamLeadReleasedWithThePlayerLevelKeepsItsAngle) {
    PlaceEnemy(12, 32000, 10000);
    PlacePlayer(50000, 10050); // the same whole pixel row
    StartEnemyShot(12, 135, 140);
    Bullet(12, 0).angle = 400;
    ShotPattern135(12);
    EXPECT_EQ(Bullet(12, 0).angle, 400);
    EXPECT_EQ(Bullet(12, 3).angle, 400);
}

TEST_F(Patterns, BeamsAreReleasedOnTheirFramesOnEachDifficulty) {
    struct Case {
        int difficulty;
        std::vector<int> ringRecords; // ShotPattern141 at frame 0
        int laserGap;                 // ShotPattern303's frames between groups
        std::vector<int> swordFrames; // ShotPattern304's release frames of groups 0..3
    };
    const Case cases[] = {
        {1, {50}, 150, {0, 2, 4, 6}},
        {2, {100}, 130, {0, 1, 2, 4}},
        {3, {150}, 90, {0, 0, 1, 2}},
        {4, {200}, 50, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SetUp();
        Play().Difficulty = c.difficulty;
        PlaceEnemy(20, 32000, 10000);
        PlacePlayer(30000, 40000);
        StartBossShot(20, 20, 130, 141);
        ShotPattern141(20, 0);
        EXPECT_EQ(Reserved(20), c.ringRecords[0]) << c.difficulty;

        StartBossShot(21, 20, 120, 303);
        PlaceEnemy(21, 32000, 10000);
        for (int f = 0; f <= c.laserGap; ++f) {
            Block(21).emitter.frame = f;
            ShotPattern303(21);
            EXPECT_EQ(Reserved(21), f < c.laserGap ? 25 : 50) << c.difficulty << " frame " << f;
        }

        PlaceEnemy(2, 20000, 9000);
        StartBossShot(22, 20, 133, 304);
        std::vector<int> released(4, -1);
        for (int f = 0; f <= 8; ++f) {
            Block(22).emitter.frame = f;
            ShotPattern304(22, 2);
            for (int g = 0; g < 4; ++g)
                if (released[g] < 0 && Bullet(22, 5 * g).reserved) released[g] = f;
        }
        EXPECT_EQ(released, c.swordFrames) << c.difficulty;
        EXPECT_EQ(Bullet(22, 5).kind, 134);
        EXPECT_EQ(Bullet(22, 10).kind, 133);
    }
}

TEST_F(Patterns, SurgingBeamsMoveFastAtFrameZeroAndHardlyAtFrameTwenty) {
    PlaceEnemy(2, 32000, 10000);
    StartBossShot(22, 2, 133, 304);
    ShotPattern304(22, 2);
    const BulletRecord lead = Bullet(22, 0);
    const int32_t angle = ((299 * 22) * 0 + 611 * 22) / 30;
    EXPECT_EQ(lead.angle, angle);
    EXPECT_EQ(lead.x, 32000 + StepX(angle, 600));
    Block(22).emitter.frame = 20;
    ShotPattern304(22, 2);
    EXPECT_LE(std::abs(Bullet(22, 0).x - lead.x), 1);
}

TEST_F(Patterns, OnlyKindsZeroAndSixOfTheAimedLineMove) {
    StartBelow(12, 133, 5);
    ShotPattern132(12, 1, 72, 1);
    EXPECT_EQ(Bullet(12, 0).x, 32000);
    EXPECT_EQ(Bullet(12, 0).y, 10000);
    // Kind 0 moves by its record index: record 1 at 270.
    StartEnemyShot(12, 133, 0);
    ShotPattern132(12, 1, 72, 1);
    EXPECT_EQ(Bullet(12, 1).y, 10000 + StepY(157, 270));
    // Mode 0 drops the aimed bullet and keeps one side bullet.
    std::memset(&Block(12), 0, sizeof(ShotBlock));
    StartEnemyShot(12, 132, 6);
    ShotPattern132(12, 2, 60, 0);
    EXPECT_EQ(Angles(12), (std::vector<int32_t>{105}));
    EXPECT_EQ(Bullet(12, 1).y, 10000 + StepY(105, 350));
}

TEST_F(Patterns, TheArcRisesAndFallsSideways) {
    StartBelow(12, 106, 1);
    for (int c = 0; c < 3; ++c) {
        Bullet(12, 0).counter = c;
        ShotPattern106(12, -1);
    }
    // x: -200 a frame; y: (c x 15) / 3 - 300 for c = 0, 1, 2.
    EXPECT_EQ(Bullet(12, 0).x, 32000 - 600);
    EXPECT_EQ(Bullet(12, 0).y, 10000 - 300 - 295 - 290);
}

} // namespace
