// The run's counters at the top of the int32 range: every step of play that raises the score, the
// graze count, money, money earned, lives, the item chain or a bonus stops there instead of
// overflowing (the sanitizer build aborts on an overflow), and just below the top it still adds.
#include <climits>
#include <functional>

#include "game/play/gamemath.h"
#include "objects_fixture.h"

namespace {

class CountersTest : public PlayObjectsTest {};

// SatAdd takes an int32 counter and an int64 amount and returns the exact sum when it fits, else
// INT32_MAX or INT32_MIN. For example, INT32_MAX - 5 plus 6 gives INT32_MAX and does not wrap to
// INT32_MIN. Saturate clamps any int64 into int32 in the same way.
TEST(SaturatingArithmetic, StopsAtTheEndsOfTheRangeAndIsExactInside) {
    struct Case {
        int32_t counter;
        int64_t amount;
        int32_t sum;
    };
    // Amounts reach INT64_MAX and INT64_MIN, so the sum must be formed without overflowing int64
    // before it is clamped. The last row shows that a huge negative amount taken from the top
    // lands on INT32_MIN.
    const Case adds[] = {
        {1000, 220, 1220},
        {INT32_MAX - 5, 5, INT32_MAX},
        {INT32_MAX - 5, 6, INT32_MAX},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX, INT64_MAX, INT32_MAX},
        {0, int64_t{1} << 40, INT32_MAX},
        {5, -7, -2},
        {INT32_MIN, -1, INT32_MIN},
        {INT32_MIN, INT64_MIN, INT32_MIN},
        {INT32_MAX, INT64_MIN, INT32_MIN},
    };
    // The streamed operands are printed only when a check fails, so they name the failing row.
    for (const Case& c : adds)
        EXPECT_EQ(SatAdd(c.counter, c.amount), c.sum) << c.counter << " + " << c.amount;
    struct Product {
        int64_t a, b, product;
    };
    // SatMul stays in int64. INT64_MAX / 2 times 2 is exact (INT64_MAX - 1), while times 3 stops
    // at INT64_MAX. 2^40 times -2^40 is -2^80, far below the range, so it gives INT64_MIN.
    const Product products[] = {
        {5000 * 101, 10, 5050000},
        {INT64_MAX / 2, 2, INT64_MAX - 1},
        {INT64_MAX / 2, 3, INT64_MAX},
        {-(INT64_MAX / 2), 3, INT64_MIN},
        {int64_t{1} << 40, -(int64_t{1} << 40), INT64_MIN},
    };
    for (const Product& p : products) EXPECT_EQ(SatMul(p.a, p.b), p.product) << p.a << " x " << p.b;
    // One past either end of int32 clamps to that end, and an in-range value passes unchanged.
    EXPECT_EQ(Saturate(int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(Saturate(int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(Saturate(-42), -42);
}

// Each step of play that raises a counter, run with the counters at or next to the top.
TEST_F(CountersTest, EveryStepThatRaisesACounterStopsAtTheTop) {
    // Each case is a named step of play. On a fresh state, setUp puts counters at or near the top,
    // run performs the step, and check asserts that nothing passed INT32_MAX.
    struct Case {
        const char* step;
        std::function<void()> setUp, run;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a graze: count + 1, score + 200 + 2 x money earned, the phase bonus + 400",
         [] {
             // The graze would add 200 + 2 x INT32_MAX to a score only 100 below the top, so the
             // amount itself exceeds int32 before it is added.
             Play().GrazeCount = INT32_MAX;
             Play().MoneyEarned = INT32_MAX;
             Player().score = INT32_MAX - 100;
             // The bonus is marked intact so the graze also adds 400 to it, and INT32_MAX - 399 +
             // 400 is one past the top.
             Play().PhaseBonusIntact = 1;
             Play().PhaseBonusValue = INT32_MAX - 399;
             PlaceBullet(3, 0, 32000 + 2500, 40000); // graze only
         },
         [] { ResolveCollisions(); },
         [] {
             EXPECT_EQ(Play().GrazeCount, INT32_MAX);
             EXPECT_EQ(Player().score, INT32_MAX);
             EXPECT_EQ(Play().PhaseBonusValue, INT32_MAX);
         }},
        {"a graze just below the top adds as ever",
         [] {
             // The exact path: with money earned 10 the graze adds 200 + 2 x 10 = 220. That lifts
             // a score of INT32_MAX - 220 to exactly INT32_MAX, and a count of INT32_MAX - 1 to
             // exactly INT32_MAX.
             Play().GrazeCount = INT32_MAX - 1;
             Play().MoneyEarned = 10;
             Player().score = INT32_MAX - 220;
             PlaceBullet(3, 0, 32000 + 2500, 40000);
         },
         [] { ResolveCollisions(); },
         [] {
             EXPECT_EQ(Play().GrazeCount, INT32_MAX);
             EXPECT_EQ(Player().score, INT32_MAX);
         }},
        {"a cancelled bullet collected: score and bullet bonus + graze / 40 + 30",
         [] {
             // With the graze count at INT32_MAX, graze / 40 + 30 is 53687121, far more than the 3
             // left below the top for both score and bullet bonus.
             Play().GrazeCount = INT32_MAX;
             Player().score = INT32_MAX - 3;
             Play().BulletBonusValue = INT32_MAX - 3;
             PlaceBullet(3, 0, 32000 - 600, 40000, 190); // flies 12 px onto the ship
         },
         [] { ResolveCollisions(); },
         [] {
             EXPECT_EQ(Player().score, INT32_MAX);
             EXPECT_EQ(Play().BulletBonusValue, INT32_MAX);
         }},
        {"a shot's hit and kill: score + 1 and + 50",
         [] {
             // The hit adds 1 and the kill 50, together 51, which is more than the 20 left below
             // the top.
             Player().score = INT32_MAX - 20;
             PlaceEnemy(10, 300, 200, 1);
             PlaceShot(3, 0, 30000, 20000);
         },
         [] { ResolveCollisions(); },
         [] {
             EXPECT_EQ(Enemy(10).alive, 0);
             EXPECT_EQ(Player().score, INT32_MAX);
         }},
        {"a money item: money and money earned + 1",
         [] {
             // Both counters are already at the top, so each +1 must leave them there.
             Player().money = INT32_MAX;
             Play().MoneyEarned = INT32_MAX;
             PlaceItem(0, Player().x, Player().y, 7, 0, 1);
         },
         [] { RunItems(); },
         [] {
             EXPECT_EQ(Player().money, INT32_MAX);
             EXPECT_EQ(Play().MoneyEarned, INT32_MAX);
         }},
        {"a point item: the chain + 1, score + its value from money earned and the chain",
         [] {
             // The point value is derived from money earned INT32_MAX and the chain, which is
             // large enough to lift a score of 1 to the top. The chain itself is already at
             // INT32_MAX.
             Play().MoneyEarned = INT32_MAX;
             Play().ItemChain = INT32_MAX;
             Play().itemChainTimer = 5;
             Play().DifficultyFactor = 15;
             Player().score = 1;
             PlaceItem(0, Player().x, 10000, 1, 1);
             Player().y = 10000;
         },
         [] { RunItems(); },
         [] {
             EXPECT_EQ(Play().ItemChain, INT32_MAX);
             EXPECT_EQ(Item(0).inUse, 10061) << "collected";
             EXPECT_EQ(Player().score, INT32_MAX);
         }},
        {"an extra life item: lives + 1",
         [] {
             Player().lives = INT32_MAX;
             PlaceItem(0, Player().x, Player().y, 5, 0, 1);
         },
         [] { RunItems(); },
         [] { EXPECT_EQ(Player().lives, INT32_MAX); }},
        {"score extends: lives + 1 for each threshold passed",
         [] {
             // A score of INT32_MAX passes 9 extend thresholds, as the extends check shows. Adding
             // 9 lives to INT32_MAX - 2 must stop at the top.
             Player().lives = INT32_MAX - 2;
             Player().score = INT32_MAX;
         },
         [] { CheckScoreExtend(); },
         [] {
             EXPECT_EQ(Player().extends, 9);
             EXPECT_EQ(Player().lives, INT32_MAX);
         }},
        {"the stage-clear bonus from graze, money, lives and the best chain",
         [] {
             // These two values make RunStageFrame reach the stage clear, which the
             // BetweenStagesFlag check confirms.
             Play().StageFrame = 100000;
             Play().DialogueStep = 77777;
             // Every input to the clear bonus is INT32_MAX, so each product and sum in it must
             // saturate.
             Play().GrazeCount = INT32_MAX;
             Player().money = INT32_MAX;
             Player().lives = INT32_MAX;
             Play().BestItemChain = INT32_MAX;
             Play().DifficultyFactor = 15;
             Player().score = 5;
         },
         [] { RunStageFrame(); },
         [] {
             EXPECT_EQ(Play().BetweenStagesFlag, 1);
             EXPECT_EQ(Player().score, INT32_MAX);
         }},
        {"a phase bonus worked out from money earned, then paid",
         [] {
             Play().MoneyEarned = INT32_MAX;
             Play().DifficultyFactor = 15;
             Play().PhaseRate = 4;
             Play().BossPhaseCount = 3;
             Player().score = INT32_MAX - 1;
         },
         [] {
             // The bonus is derived from money earned INT32_MAX and must itself stop at INT32_MAX
             // before it is paid.
             CalcPhaseBonus();
             EXPECT_EQ(Play().PhaseBonusValue, INT32_MAX);
             // The bonus is marked intact so EndBossPhase pays it into a score one below the top.
             Play().PhaseBonusIntact = 1;
             EndBossPhase(0, 0, 0);
         },
         [] { EXPECT_EQ(Player().score, INT32_MAX); }},
    };
    // FreshState runs before each case, so a counter left at the top by one case cannot make a
    // later case pass. The trace names the failing step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FreshState();
        c.setUp();
        c.run();
        c.check();
    }
}

} // namespace
