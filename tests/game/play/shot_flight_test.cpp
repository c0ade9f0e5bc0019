// Player shots in flight: homing and the lock-on counters, straight streams and their field tests,
// the delayed stream, the steered wave, the beams, the hit spark and paused frames.
#include <gtest/gtest.h>

#include <cstring>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

class ShotFlight : public ::testing::Test {
  protected:
    void SetUp() override { Use(0, 0); }

    static void Use(int character, int weapon) {
        ResetPlayState();
        std::memset(Shell().PlayKeyBuffer, 0, sizeof Shell().PlayKeyBuffer);
        Player().PlayerCharacter = character;
        Player().weapon = weapon;
        Player().x = 32000;
        Player().y = 40000;
    }
    static PlayerShot& Fly(int group, int index, int x, int y) {
        PlayerShot& s = Shot(group, index);
        s.active = 1;
        s.x = x;
        s.y = y;
        s.counter = 0;
        s.target = kNoTarget;
        return s;
    }
    static EnemyRecord& Place(int slot, int x, int y, int hp = 100) {
        EnemyRecord& e = Enemy(slot);
        e.alive = 1;
        e.hittable = 1;
        e.x = x;
        e.y = y;
        e.hp = hp;
        return e;
    }
};

TEST_F(ShotFlight, HomingWithNothingToChaseFliesStraightUp) {
    PlayerShot& s = Fly(9, 0, 30000, 40000);
    for (int f = 1; f <= 3; ++f) {
        UpdatePlayerShots();
        EXPECT_EQ(s.x, 30000 - f);
        EXPECT_EQ(s.y, 40000 - 699 * f);
        EXPECT_EQ(s.target, kNoTarget);
    }
}

TEST_F(ShotFlight, HomingChoosesTheNearestInTheBoxLowerSlotOnATie) {
    struct Scene {
        int x3, y3, x5, y5; // enemies in slots 3 and 5
        int target;
    } scenes[] = {
        {25000, 20000, 35000, 20000, 3}, // equally near: the lower slot
        {25000, 20000, 31000, 30000, 5}, // slot 5 nearer
        {10000, 30000, 33000, 10000, 5}, // x = 100 px exactly is outside the box
        {54000, 30000, 33000, 10000, 5}, // so is x = 540 px
        {31000, 2000, 20000, 20000, 5},  // and y = 20 px
    };
    for (const Scene& c : scenes) {
        Use(0, 0);
        Place(3, c.x3, c.y3);
        Place(5, c.x5, c.y5);
        PlayerShot& s = Fly(10, 0, 30000, 40000);
        UpdatePlayerShots();
        EXPECT_EQ(s.target, c.target) << c.x3 << "," << c.y3;
    }
}

TEST_F(ShotFlight, AChosenTargetStaysChosenOutsideTheBox) {
    EnemyRecord& e = Place(7, 40000, 20000);
    PlayerShot& s = Fly(11, 0, 30000, 40000);
    for (int f = 0; f < 4; ++f)
        UpdatePlayerShots();   // counter 8: the choice is over
    e.x = 60000;               // off to the right of the box
    Place(8, s.x, s.y - 5000); // a nearer one appears
    const int x = s.x;
    UpdatePlayerShots();
    EXPECT_EQ(s.target, 7);
    EXPECT_GT(s.x - x, 500) << "heading right, after the old target";
}

TEST_F(ShotFlight, HomingReachesAMovingTarget) {
    EnemyRecord& e = Place(20, 15000, 12000);
    PlayerShot& s = Fly(12, 0, 40000, 44000);
    bool reached = false;
    for (int f = 0; f < 120 && !reached; ++f) {
        e.x += 150; // the target crosses the field
        UpdatePlayerShots();
        ASSERT_EQ(s.target, 20);
        const int64_t dx = (e.x - s.x) / 10, dy = (e.y - s.y) / 10;
        reached = dx * dx + dy * dy <= 40000;
    }
    EXPECT_TRUE(reached);
}

TEST_F(ShotFlight, WithinTwentyPixelsTheHeadingIsKept) {
    Place(2, 30000, 20000);
    PlayerShot& s = Fly(9, 0, 31000, 21000); // 14 px away
    s.counter = 6;                           // done choosing
    s.target = 2;
    s.angle = 100;
    UpdatePlayerShots();
    EXPECT_EQ(s.angle, 100);
    // Further away the heading turns toward the target: up and to the left.
    s.x = 40000;
    s.y = 30000;
    UpdatePlayerShots();
    EXPECT_EQ(s.angle, -235);
}

TEST_F(ShotFlight, AnEnemyWithEnoughLockOnIsPassedOverButKeptByItsShot) {
    Place(1, 30000, 10000, 4);  // four hits will do
    Place(2, 30000, 5000, 100); // further
    PlayerShot& old = Fly(9, 0, 30000, 30000);
    old.counter = 2; // still choosing
    old.target = 1;
    PlayerShot& fresh = Fly(10, 0, 30000, 30000);
    UpdatePlayerShots();
    // The old shot carries 2 from the pre-pass and 2 from its flight: the enemy's 4 are taken.
    EXPECT_EQ(old.target, 1);
    EXPECT_EQ(fresh.target, 2);
}

TEST_F(ShotFlight, LockOnCountersCountTheShotsAimingAtAnEnemy) {
    // Two shots on one enemy, done choosing: the pre-pass counts groups 9..13 only, each flight
    // adds its step (2 for the first character, 1 for the second).
    const struct { int character, group0, group1, lockOn; } cases[] = {{0, 9, 10, 8}, {1, 3, 10, 3}};
    for (const auto& c : cases) {
        Use(c.character, 0);
        Place(4, 30000, 10000);
        for (int g : {c.group0, c.group1}) {
            PlayerShot& s = Fly(g, 0, 30000, 30000);
            s.counter = 6;
            s.target = 4;
        }
        UpdatePlayerShots();
        EXPECT_EQ(Enemy(4).lockOn, c.lockOn) << "character " << c.character;
    }
    // Other weapons leave the counters as they are.
    Use(1, 3);
    Enemy(4).lockOn = 9;
    UpdatePlayerShots();
    EXPECT_EQ(Enemy(4).lockOn, 9);
}

struct StraightCase {
    int character, weapon, group;
    bool focused;
    int dx;
};

TEST_F(ShotFlight, StraightStreamsStepByTheirGroupsSideStep) {
    const StraightCase cases[] = {
        {0, 0, 4, false, 200},  {0, 1, 5, true, 40},   {0, 2, 12, false, 200}, {0, 2, 13, false, 200},
        {0, 3, 9, false, 400},  {0, 3, 9, true, -300}, {0, 4, 5, true, -150},  {0, 4, 12, false, -550},
        {1, 1, 10, true, -200}, {1, 4, 11, true, 500}, {1, 4, 6, false, -200},
    };
    for (const StraightCase& c : cases) {
        Use(c.character, c.weapon);
        Shell().PlayKeyBuffer[rdv::kKeyLeftShift] = c.focused ? 1 : 0;
        PlayerShot& s = Fly(c.group, 3, 30000, 30000);
        UpdatePlayerShots();
        SCOPED_TRACE(::testing::Message() << c.character << "/" << c.weapon << " group " << c.group);
        EXPECT_EQ(s.x - 30000, c.dx);
        EXPECT_EQ(s.y - 30000, -1000);
    }
}

TEST_F(ShotFlight, TheFieldTestFreesShotsLeavingThePlayField) {
    Use(0, 4);
    Shell().PlayKeyBuffer[rdv::kKeyLeftShift] = 1;
    PlayerShot& s = Fly(5, 0, 12100, 30000);
    UpdatePlayerShots();
    EXPECT_EQ(s.active, 0) << "x 11950 is left of the field";
    // Whole-screen mode widens the field to the screen.
    Play().wholeScreen = 1;
    PlayerShot& wide = Fly(5, 1, 12100, 30000);
    UpdatePlayerShots();
    EXPECT_EQ(wide.active, 1);
    // The missiles of the first character's weapon 2 leave only through the top.
    Use(0, 2);
    PlayerShot& missile = Fly(11, 0, 5000, 1500);
    UpdatePlayerShots();
    EXPECT_EQ(missile.active, 1);
    EXPECT_EQ(missile.x, 5100);
    UpdatePlayerShots();
    EXPECT_EQ(missile.active, 0);
}

TEST_F(ShotFlight, TheDelayedStreamHangsThenAccelerates) {
    Use(1, 3);
    PlayerShot& s = Fly(1, 0, 30000, 30000);
    int lastY = s.y, lastX = s.x;
    const int stepY[] = {0, -6, -12, -19};
    const int stepX[] = {0, 0, 1, 1};
    for (int n = 1; n <= 33; ++n) {
        UpdatePlayerShots();
        if (n >= 30) {
            EXPECT_EQ(s.y - lastY, stepY[n - 30]) << "n " << n;
            EXPECT_EQ(s.x - lastX, stepX[n - 30]) << "n " << n;
        } else {
            EXPECT_EQ(s.y, 30000);
        }
        lastY = s.y;
        lastX = s.x;
    }
    // It flies on while the game-over menu runs.
    Play().GameOverState = 2;
    UpdatePlayerShots();
    EXPECT_EQ(s.counter, 34);
}

TEST_F(ShotFlight, TheWaveSpreadsAndTiltsByTheArrows) {
    Use(1, 2);
    PlayerShot& right = Fly(1, 0, 30000, 30000);
    PlayerShot& left = Fly(12, 0, 30000, 30000);
    UpdatePlayerShots();
    EXPECT_EQ(right.x - 30000, 6) << "spread 0 still spreads: k = 3";
    EXPECT_EQ(left.x - 30000, -36);

    // Left and Right together tilt left: t = -50, every step gets trunc(-100 / 3) = -33.
    Shell().PlayKeyBuffer[rdv::kKeyLeft] = 1;
    Shell().PlayKeyBuffer[rdv::kKeyRight] = 1;
    right.x = 30000;
    UpdatePlayerShots();
    EXPECT_EQ(Play().ShotAnchorX, -50);
    EXPECT_EQ(right.x - 30000, 6 - 33);

    // Clamped: spread 30, tilt -800.
    Play().ShotAnchorHold = 45;
    Play().ShotAnchorX = -2000;
    right.x = 30000;
    UpdatePlayerShots();
    EXPECT_EQ(Play().ShotAnchorHold, 30);
    EXPECT_EQ(Play().ShotAnchorX, -800);
    EXPECT_EQ(right.x - 30000, 2 * 93 - 533);
}

TEST_F(ShotFlight, TheWaveIsClampedWhileFocusedToo) {
    // The weapon key leaves the ship's x in the tilt; with Shift held from the start the shots
    // must still keep to the field's width of steps.
    Use(1, 2);
    Play().ShotAnchorX = 32000;
    Play().ShotAnchorHold = -40;
    Shell().PlayKeyBuffer[rdv::kKeyRightShift] = 1;
    PlayerShot& s = Fly(0, 0, 30000, 30000);
    UpdatePlayerShots();
    EXPECT_EQ(s.x - 30000, 533);
    EXPECT_EQ(Play().ShotAnchorHold, 0);
}

TEST_F(ShotFlight, APausedFrameNeitherSteersNorMoves) {
    Use(1, 2);
    Play().ShotAnchorHold = 10;
    Play().PauseState = 2;
    Shell().PlayKeyBuffer[rdv::kKeyUp] = 1;
    Shell().PlayKeyBuffer[rdv::kKeyRight] = 1;
    PlayerShot& s = Fly(3, 0, 30000, 30000);
    PlayerShot& spark = Fly(4, 0, 30000, 20000);
    spark.hitTimer = 94;
    UpdatePlayerShots();
    EXPECT_EQ(Play().ShotAnchorHold, 10);
    EXPECT_EQ(Play().ShotAnchorX, 0);
    EXPECT_EQ(s.x, 30000);
    EXPECT_EQ(s.y, 30000);
    EXPECT_EQ(spark.hitTimer, 94);
}

TEST_F(ShotFlight, AHitShotSparksForSevenFramesThenFrees) {
    for (int weapon : {0, 3}) {
        Use(weapon == 0 ? 0 : 1, weapon);
        PlayerShot& s = Fly(2, 5, 30000, 30000);
        s.hitTimer = 94;
        for (int f = 1; f <= 6; ++f) {
            UpdatePlayerShots();
            EXPECT_EQ(s.active, 1);
            EXPECT_EQ(s.hitTimer, 94 + f);
            EXPECT_EQ(s.y, 30000) << "a hit shot no longer moves";
        }
        UpdatePlayerShots();
        EXPECT_EQ(s.active, 0);
        EXPECT_EQ(s.hitTimer, 0);
    }
    // The first character's timers stop at the game-over menu; the second's weapons 2..4 do not.
    Use(0, 0);
    PlayerShot& a = Fly(2, 0, 30000, 30000);
    a.hitTimer = 94;
    Play().GameOverState = 2;
    UpdatePlayerShots();
    EXPECT_EQ(a.hitTimer, 94);
    Use(1, 4);
    PlayerShot& b = Fly(2, 0, 30000, 30000);
    b.hitTimer = 94;
    Play().GameOverState = 2;
    UpdatePlayerShots();
    EXPECT_EQ(b.hitTimer, 95);
}

TEST_F(ShotFlight, TheFirstCharactersBeamFollowsTheShip) {
    Use(0, 1);
    Shot(0, 0).active = 1;
    UpdatePlayerShots();
    EXPECT_EQ(Shot(0, 1).active, 1);
    EXPECT_EQ(Shot(0, 0).x, 34000);
    EXPECT_EQ(Shot(0, 0).y, -8000);
    EXPECT_EQ(Shot(0, 1).x, 30000);
    Shell().PlayKeyBuffer[rdv::kKeyLeftShift] = 1;
    UpdatePlayerShots();
    EXPECT_EQ(Shot(0, 0).x, 32800);
    EXPECT_EQ(Shot(0, 0).y, -9500);
    EXPECT_EQ(Shot(0, 1).x, 31200);
    // Not placed while paused.
    Play().PauseState = 2;
    Player().x = 20000;
    UpdatePlayerShots();
    EXPECT_EQ(Shot(0, 0).x, 32800);
}

TEST_F(ShotFlight, TheSecondCharactersBeamsHangOffTheSubUnit) {
    Use(1, 4);
    Play().ShotAnchorX = 30000;
    Play().ShotAnchorY = 35000;
    for (int i = 0; i < 4; ++i)
        Shot(0, i).active = 1;
    UpdatePlayerShots();
    const int expect[4][2] = {{-4000, 36900}, {-4000, 32900}, {31900, -8000}, {27900, -8000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Shot(0, i).x, expect[i][0]) << i;
        EXPECT_EQ(Shot(0, i).y, expect[i][1]) << i;
        EXPECT_EQ(Shot(0, i).active, 1) << "beams are not field-tested";
    }
}

} // namespace
