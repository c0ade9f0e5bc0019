// The enemy steering helpers: the pull toward a point, the boss drift choice and the in-box angle.
#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/play/state.h"

namespace {

struct TowardCase {
    int dx, dy;       // target minus enemy
    int moveX, moveY; // the step taken
};

class MotionTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetPlayState(); }
};

TEST_F(MotionTest, MoveTowardTakesTruncatedStepsOfTwoPixels) {
    // Headings in whole hundredths of a radian make most steps 199, not 200.
    const TowardCase cases[] = {
        {10000, 0, 200, 0},       {-10000, 0, -199, 0}, {10000, 10000, 142, 140},
        {-3000, 4000, -119, 160}, {0, -5000, 0, -199},
    };
    for (const TowardCase& c : cases) {
        Enemy(5).x = 30000;
        Enemy(5).y = 20000;
        MoveEnemyToward(5, 30000 + c.dx, 20000 + c.dy);
        EXPECT_EQ(Enemy(5).x - 30000, c.moveX) << c.dx << "," << c.dy;
        EXPECT_EQ(Enemy(5).y - 20000, c.moveY) << c.dx << "," << c.dy;
    }
}

TEST_F(MotionTest, MoveTowardStopsWithinOneAndAHalfPixels) {
    // 150 apart squares to 22500: no move; one more in the square (via a diagonal) moves.
    Enemy(0).x = 10000;
    Enemy(0).y = 10000;
    MoveEnemyToward(0, 10150, 10000);
    EXPECT_EQ(Enemy(0).x, 10000);
    EXPECT_EQ(Enemy(0).y, 10000);
    // 150^2 + 1^2 = 22501.
    MoveEnemyToward(0, 10150, 10001);
    EXPECT_NE(Enemy(0).x, 10000);
}

TEST_F(MotionTest, MoveTowardArrivesAndOvershootsByLessThanAStep) {
    Enemy(1).x = 10000;
    Enemy(1).y = 30000;
    for (int i = 0; i < 200; ++i)
        MoveEnemyToward(1, 20000, 30000);
    // Stops once within 1.5 px, having come at most one 2 px step past.
    const int64_t dx = Enemy(1).x - 20000, dy = Enemy(1).y - 30000;
    EXPECT_LT(dx * dx + dy * dy, 22501);
    EXPECT_LE(std::abs(Enemy(1).x - 20000), 200);
}

TEST_F(MotionTest, MoveTowardAcrossTheScreenStillMoves) {
    // Squared distance 2.6e9: past the int32 range, yet the enemy must head right.
    Enemy(2).x = 5000;
    Enemy(2).y = 10000;
    MoveEnemyToward(2, 55000, 20000);
    EXPECT_EQ(Enemy(2).x, 5000 + 196);
    EXPECT_EQ(Enemy(2).y, 10000 + 37);
}

TEST_F(MotionTest, DriftTurnsRoundOnTheSecondChoiceOfOneSide) {
    Enemy(0).x = 40000;
    Player().x = 20000; // left of the boss
    const int expectX[] = {-1, 1, -1};
    const int expectCount[] = {-1, 0, -1};
    for (int i = 0; i < 3; ++i) {
        ChooseBossDrift();
        EXPECT_EQ(Play().BossDriftX, expectX[i]) << i;
        EXPECT_EQ(Play().BossDriftXCount, expectCount[i]) << i;
    }
    // Level with the boss counts as the right side.
    Play().BossDriftXCount = 0;
    Player().x = 40000;
    ChooseBossDrift();
    EXPECT_EQ(Play().BossDriftX, 1);
}

TEST_F(MotionTest, DriftVerticalFollowsTheParityOfClockAndShip) {
    Enemy(0).x = 40000;
    Player().x = 20000;
    Play().StageFrame = 10; // even sum: up
    ChooseBossDrift();
    EXPECT_EQ(Play().BossDriftY, -1);
    EXPECT_EQ(Play().BossDriftYCount, -1);
    ChooseBossDrift(); // up again: the count reaches -2 and turns round
    EXPECT_EQ(Play().BossDriftY, 1);
    EXPECT_EQ(Play().BossDriftYCount, 0);
    Play().StageFrame = -11; // odd and negative: the remainder is -1, not 0
    ChooseBossDrift();
    EXPECT_EQ(Play().BossDriftY, 1);
    EXPECT_EQ(Play().BossDriftYCount, 1);
}

struct BoxCase {
    int hp;
    int xMin, xMax, yMin, yMax;
    int angle;
};

TEST_F(MotionTest, PickAngleSeedsFromScoreClockAndShipAndTurnsByHpParity) {
    const BoxCase cases[] = {
        {400, 20000, 42000, 5000, 18000, 101}, // even: the seed 100 and one step up
        {401, 20000, 42000, 5000, 18000, 179}, // odd: seed -((32000 - 100 - 40000) % 360) = 180, down
        {400, 0, 1, 0, 1, 100 + 721},          // nothing reachable: 721 tries
        {401, 0, 1, 0, 1, 180 - 721},
    };
    for (const BoxCase& c : cases) {
        Enemy(3).x = 31000;
        Enemy(3).y = 11000;
        Enemy(3).hp = c.hp;
        Player().score = 0;
        Player().x = 32000;
        Player().y = 40000;
        Play().StageFrame = 100;
        PickAngleInsideBox(3, c.xMin, c.xMax, c.yMin, c.yMax, 6000);
        EXPECT_EQ(Play().BossDriftAngle, c.angle) << c.hp << " " << c.xMax;
        EXPECT_EQ(Enemy(3).x, 31000); // the search never moves the enemy
        EXPECT_EQ(Enemy(3).y, 11000);
    }
}

TEST_F(MotionTest, PickAngleWithNegativeOddHpKeepsItsAngle) {
    Enemy(0).x = 31000;
    Enemy(0).y = 11000;
    Enemy(0).hp = -3;
    Play().BossDriftAngle = 77;
    PickAngleInsideBox(0, 0, 1, 0, 1, 6000);
    EXPECT_EQ(Play().BossDriftAngle, 77);
}

} // namespace
