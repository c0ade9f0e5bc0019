// The pattern dispatcher: one table from ShotPatternId to the function that runs it, with the values
// each id stands for. Play's generic patterns are called here; the stages' boss patterns through the
// stage content, by the first id of their function.
#include "game/play/shotdispatch.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "game/content/content.h"
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/shotpatterns.h"
#include "game/play/state.h"

namespace {

// A 32-bit value whose sums and products wrap and whose division and remainder truncate, so that the
// computed angles below read as they are meant: every product of the clock, the score and the ages
// wraps in 32 bits.
struct I32 {
    // The wrapped value itself. Each table expression builds up I32 values and reads the result
    // back out with .v once, where a play or stage function needs a plain int32_t.
    int32_t v;
    // Not explicit, so a plain int on one side of an operator converts to I32 and the wrapping
    // operators below are chosen. An expression on two plain ints, such as e % 4, still uses
    // built-in arithmetic, which is why rows 92 and 93 write I32(e) % 4.
    I32(int32_t value) : v(value) {}
};
// WrapAdd keeps sums of large clock, score and age products inside 32 bits. For example,
// I32(INT32_MAX) + 1 comes back as INT32_MIN instead of being undefined.
I32 operator+(I32 a, I32 b) { return WrapAdd(a.v, b.v); }
// WrapSub, used for the terms that subtract an age-scaled product, such as - I32(150) * a(e) /
// 100.
I32 operator-(I32 a, I32 b) { return WrapSub(a.v, b.v); }
// WrapMul. Products like 391 * StageFrame * age pass 2^31 quickly, so the rows' angles rely on
// these products wrapping to the same 32-bit value every time.
I32 operator*(I32 a, I32 b) { return WrapMul(a.v, b.v); }
// Div truncates toward zero, so S() / 30 with a score of 95 gives 3, and -95 / 30 gives -3, not
// -4.
I32 operator/(I32 a, I32 b) { return Div(a.v, b.v); }
// Mod keeps the sign of the left side, so an expression reduced % 720 lies in -719..719 rather
// than 0..719, and a wrapped negative product yields a negative angle.
I32 operator%(I32 a, I32 b) { return Mod(a.v, b.v); }

// The symbols of the computed values, for block e.
I32 a(int e) { return Enemy(e).age; } // the age of the enemy of the block's number
// Slot 0's age feeds R, P, Q and W and the SinSingle terms of the stage 2, 4 and 6 rows, so those
// streams turn as the boss body ages.
I32 a0() { return Enemy(0).age; }     // the boss body
// Only row 61320 reads it: twice the age of slot 2, less 240.
I32 a2() { return Enemy(2).age; }
// The enemy's current position. Rows 23, 51 and 52 mix it into their angles, so where the enemy
// stands changes where it shoots.
I32 x(int e) { return Enemy(e).x; }
// Read at the moment the row runs, not when the block was started.
I32 y(int e) { return Enemy(e).y; }
// The player's x as StartEnemyShot or StartBossShot captured it when the block was armed, so it
// stays fixed while the player moves on.
I32 ax(int e) { return Block(e).emitter.aimX; }
// The same for y. P adds the two and reduces them % 720.
I32 ay(int e) { return Block(e).emitter.aimY; }
// Both start functions reset this counter to 0. As a result, the sine terms of rows 50710 to 50715
// always begin at the same phase of their sweep.
I32 f(int e) { return Block(e).emitter.frame; }
// The score, always divided (/10, /30 or /100) before it is mixed in, so that it shifts an angle
// by small steps.
I32 S() { return Player().score; }
// The stage frame clock, the main time source for the rotating and sweeping rows.
I32 F() { return Play().StageFrame; }
// Difficulty as I32, for use inside wrapped angle expressions such as rows 58 and 82.
I32 D() { return Play().Difficulty; }
// Difficulty as a plain int, for bullet counts, speeds, gaps and the CALL_IF and BOSS_IF
// conditions. Row 94 with Dv() 2, for example, fires 2 * 2 + 5 = 9 bullets 35 - 6 = 29 apart.
int Dv() { return Play().Difficulty; }

// The boss streams' turning angles.
int32_t R(int e) { return ((I32(391) * F() + S() / 30 + I32(171) * e + 1) * a0() * 537 % 720).v; }
// c mixes the clock and the score, and d the boss age. Their product % 720, divided by 23, gives a
// jitter of -31..31 on top of an angle taken from the captured aim point.
int32_t P(int e) {
    const I32 c = (I32(291) * F()) % 720 + (S() / 10) % 820 + 1;
    // Adds 1 after the remainder, so d is 0 only when 237 * age % 720 is -1.
    const I32 d = (I32(237) * a0()) % 720 + 1;
    // Worked example for block 1 with ax + ay = 0 and a jitter term of 0: (0 + 191 + 192) % 720 =
    // 383, then + 1 = 384.
    return ((c * d) % 720 / 23 + ((ax(e) + ay(e)) % 720 + I32(191) * e + 192) % 720 + 1).v;
}
// Like R, but every term is reduced % 720 before mixing, and the result is divided by 12. This
// gives a base of -59..59 that rows 20810 to 20817 offset by 0 or 330 and swing by a sine of the
// boss age.
int32_t Q(int e) {
    const I32 c = (I32(391) * F()) % 720 + (S() / 30) % 720 + I32(171) * e + 1;
    // For instance, a product remainder of 600 gives 600 / 12 = 50, and -600 gives -50.
    return ((c * ((I32(537) * a0()) % 720 + 1)) % 720 / 12).v;
}
// Uses 71 instead of 171 per block. Unlike Q, the + 1 is added after the product.
int32_t W(int e) {
    const I32 c = (I32(391) * F()) % 720 + (S() / 30) % 720 + I32(71) * e + 1;
    // A remainder of -719..719 divided by 12 is -59..59, so W always lies in 91..209, centred on
    // 150.
    return ((c * ((I32(537) * a0()) % 720) + 1) % 720 / 12 + 150).v;
}

// sin(v / d) with the quotient and the sine in single precision, widened for the product.
double SinSingle(I32 v, float d) { return static_cast<double>(Sinf(static_cast<float>(v.v) / d)); }
// sin and cos of (base + or - 3.14 * v / d), in double precision.
double SinTurn(double base, double sign, I32 v, double d) { return Sin(base + sign * (kGamePi * v.v / d)); }
// The cosine form of SinTurn, used only by rows 50908 to 50911. With base kGamePi, their sweep
// starts from the cosine of about a half turn.
double CosTurn(double base, double sign, I32 v, double d) { return Cos(base + sign * (kGamePi * v.v / d)); }
// Drops the fraction toward zero, so a swing term of -2.7 adds -2 to an angle, not -3.
int32_t T(double v) { return Trunc(v); }

// Where a ring starts: at a boss slot's position.
int32_t SlotX(int slot) { return Enemy(slot).x; }
// With SlotX, this gives the ring centre of the FireAimedRing rows. The rows pass slot 0, 1 or 2,
// read at run time so the ring follows that slot.
int32_t SlotY(int slot) { return Enemy(slot).y; }

} // namespace

// Every BOSS and BOSS_IF row calls the stage content through this pointer, passing the function's
// first id, the block and k. The rows discard the bool it returns.
bool (*g_runBossPattern)(int function, int block, int k) = RunBossPattern;

// A play function with its values (e is the block, id its pattern id).
#define CALL(first, last, fn, ...)                                                                                  \
    {first, last, #fn, 0, [](int e, [[maybe_unused]] int id) { fn(e, __VA_ARGS__); }}
// The arguments in these lambdas are evaluated each time the row runs, so a(e), F() and the like
// read that frame's state. The fourth value is 0 for play rows, while boss rows store their
// function id there.
#define CALL0(id, fn) {id, id, #fn, 0, [](int e, int) { fn(e); }}
// A play function on one difficulty condition.
#define CALL_IF(id, cond, fn, ...) {id, id, #fn, 0, [](int e, int) { if (cond) fn(e, __VA_ARGS__); }}
// A stage's pattern function fn, given k (which may use the id).
#define BOSS(first, last, fn, k)                                                                                    \
    {first, last, "ShotPattern" #fn, fn, [](int e, [[maybe_unused]] int id) { g_runBossPattern(fn, e, (k)); }}
// A condition that fails skips the call but still counts as a match for the search. The three
// 40200 rows are therefore all visited, and their exclusive difficulty tests let exactly one of
// them fire, with k 1, 3 or 5.
#define BOSS_IF(id, cond, fn, k) {id, id, "ShotPattern" #fn, fn, [](int e, int) { if (cond) g_runBossPattern(fn, e, (k)); }}
// A stage's pattern function that takes only the block.
#define BOSS0(id) BOSS(id, id, id, 0)

// Tested in this order, each test against the block's id as it stands, so that a pattern that changes
// its own id may be matched again further down.
const ShotPatternRow kShotPatternRows[] = {
    // --- Ordinary enemies ---
    CALL(1, 1, FireAimedSpread, 1, 10, 400),
    CALL(2, 2, FireAimedSpreadDropCentre, 16, 45, 150),
    CALL(3, 3, FireAimedSpread, 3, 25, 350),
    CALL(4, 4, FireAimedSpread, 3, 20, 200),
    CALL(5, 5, FireAimedSpreadDropCentre, 5, 90, 150),
    CALL(6, 6, FireAimedSpreadDropCentre, 9, 80, 200),
    CALL(7, 7, FireAimedSpread, 3, 30, 300),
    CALL(8, 8, FireAimedSpreadDropCentre, 3, 15, 300),
    CALL(9, 9, FireAimedSpreadDropCentre, 3, 15, 400),
    CALL(10, 10, FireAimedSpreadDropCentre, 2, (I32(11) * a(e) + e).v, 150),
    CALL(21, 21, FireAimedSpreadDropCentre, 2, ((I32(11) * a(e) + e) % 60 - 30).v, 400),
    CALL(22, 22, FireAimedSpreadDropCentre, 2, ((I32(11) * a(e) + e) % 30 - 15).v, 200),
    CALL(23, 23, FireAimedSpreadDropCentre, 2, (((I32(54) * a(e) + I32(11) * y(e)) % 160 - 80) / 2).v, 300),
    CALL(24, 24, FireAimedSpread, 10, 72, 300),
    CALL(25, 25, FireAimedSpread, 5, 144, 200),
    CALL(26, 26, FireAimedSpread, 10, 72, 100),
    CALL(27, 27, FireAimedSpread, 6, 120, 100),
    CALL(28, 28, FireAimedSpread, 4, 180, 100),
    CALL(29, 29, FireAimedSpread, 2, 360, 100),
    CALL(30, 30, FireAimedSpreadHalfOffset, 10, 72, 100),
    CALL(31, 31, FireAimedSpreadHalfOffset, 6, 120, 100),
    CALL(32, 32, FireAimedSpreadHalfOffset, 4, 180, 100),
    CALL(33, 33, FireAimedSpreadHalfOffset, 2, 360, 100),
    CALL(51, 51, FireSpreadAtAngle, 1, ((x(e) + I32(1300) * F()) % 180 - I32(150) * a(e) / 100 + 540).v, 400, 0,
         10000, 30, -1),
    CALL(52, 52, FireSpreadAtAngle, 1, ((x(e) + I32(1300) * F() + S() / 100) % 180 - I32(150) * a(e) / 100 + 180).v,
         100, 0, 10000, 30, -1),
    CALL(53, 53, FireAimedSpread, 1, 15, 200),
    CALL(54, 54, FireAimedSpread, 3, 15, 200),
    CALL(55, 55, FireAimedSpreadDropCentre, 3, 15, 200),
    CALL(56, 56, FireAimedSpread, 5, 10, 400),
    CALL(57, 57, FireAimedSpreadDropCentre, 5, 10, 400),
    CALL(58, 58, FireSpreadAtAngle, 1, ((a(e) * e + S() / 100) % 270 + 45).v, (I32(20) * D() + 40).v, -1, 150, 30,
         -1),
    CALL(59, 60, FireAimedSpreadDropCentre, 2, (I32(11) * a(e) + e).v, 150),
    CALL(61, 61, FireAimedSpread, 30, 24, 250),
    CALL(62, 62, FireAimedSpreadHalfOffset, 30, 24, 250),
    CALL(63, 63, FireAimedSpread, 15, 48, 250),
    CALL(64, 64, FireAimedSpreadHalfOffset, 15, 48, 250),
    CALL(65, 65, FireAimedSpread, 20, 36, 250),
    CALL(66, 66, FireAimedSpreadHalfOffset, 20, 36, 250),
    CALL(67, 67, FireAimedSpread, 10, 72, 250),
    CALL(68, 68, FireAimedSpreadHalfOffset, 10, 72, 250),
    CALL(69, 69, FireSpreadAtAngle, 1, ((I32(144) - (a(e) + 20) % 360) * 250).v, 400, 0, 10000, 30, -1),
    CALL(70, 70, FireSpreadAtAngle, 1, ((a(e) % 360 + 20) * 250).v, 400, 0, 10000, 30, -1),
    CALL(71, 71, FireSpreadAtAngle, 1, (I32(360) - a(e) % 360 * 250).v, 400, 0, 10000, 30, -1),
    CALL(72, 72, FireSpreadAtAngle, 1, (a(e) % 360 * 250).v, 400, 0, 10000, 30, -1),
    CALL(73, 73, FireAimedSpread, 3, 20, 300),
    CALL(74, 74, FireAimedSpread, 1, 20, 300),
    CALL(75, 75, FireSpreadAtAngle, 1, (I32(540) - a(e) % 360 * 250).v, 400, 0, 10000, 30, -1),
    CALL(76, 76, FireSpreadAtAngle, 1, (a(e) % 360 * 250 - 180).v, 400, 0, 10000, 30, -1),
    CALL(77, 77, FireAimedSpread, 3, 10, 400),
    CALL(78, 78, FireAimedSpreadDropCentre, 3, 10, 400),
    CALL(79, 79, FireSpreadAtAngle, 1, ((a(e) * e + S() / 100) % 270 + 45).v, 0, 1, 300, 30, -1),
    CALL(80, 80, FireSpreadAtAngle, 1, ((I32(37) * a(e) + S() / 100 + I32(19) * F()) % 720 - I32(150) * a(e)).v,
         100, 0, 10000, 30, -1),
    CALL(81, 81, FireSpreadAtAngle, 1, ((I32(37) * a(e) + S() / 100 + I32(19) * F()) % 720 - I32(150) * a(e)).v,
         50, 0, 10000, 30, -1),
    CALL(82, 82, FireSpreadAtAngle, 1,
         (I32(45) * D() - (I32(139) * F() + I32(36) * a(e) + S() / 100) % (I32(90) * D() + 300) - 30).v, 150, 0,
         10000, 30, -1),
    CALL(83, 83, FireAimedSpread, 16, 45, 300),
    CALL(84, 84, FireAimedSpread, 10, 72, 300),
    CALL(85, 85, FireAimedSpread, 6, 120, 300),
    CALL(86, 86, FireAimedSpread, 4, 180, 300),
    CALL(87, 87, FireAimedSpreadHalfOffset, 16, 45, 300),
    CALL(88, 88, FireAimedSpreadHalfOffset, 10, 72, 300),
    CALL(89, 89, FireAimedSpreadHalfOffset, 6, 120, 300),
    CALL(90, 90, FireAimedSpreadHalfOffset, 4, 180, 300),
    CALL(91, 91, FireSpreadAtAngle, 3 * Dv() + 3, 180, 200, 3, 500, 6 * (7 - Dv()), -1),
    CALL(92, 92, FireSpreadAtAngle, 1, (I32(3) * (I32(e) % 4 - 20) + I32(2) * a(e)).v, 400, 0, 10000, 320, -1),
    CALL(93, 93, FireSpreadAtAngle, 1, (I32(3) * (I32(e) % 4 + 140) - I32(2) * a(e)).v, 400, 0, 10000, 320, -1),
    CALL(94, 94, FireSpreadAtAngle, 2 * Dv() + 5, (I32(9) * (F() % 11) + 60).v, 100, 1, 300, 35 - 3 * Dv(), 1),
    CALL(95, 95, FireSpreadAtAngle, 2 * Dv() + 5, (I32(9) * (F() % 11) + 240).v, 100, 1, 300, 35 - 3 * Dv(), 1),
    CALL(96, 96, FireSpreadAtAngle, 3 * Dv() + 4, 180, 200, 3, 500, 6 * (7 - Dv()), -1),
    CALL(101, 101, FireAimedSpread, 1, 72, 400),
    CALL(102, 102, FireAimedSpread, 1, 72, 200),
    CALL(103, 103, FireAimedSpread, 1, 72, 150),
    CALL(104, 104, FireSpreadAtAngle, 2 * Dv() - 1, (I32(13) * e % 180 + 90).v, 0, 5, 500, Div(720, 2 * Dv() - 1),
         -1),
    CALL(105, 105, FireSpreadAtAngle, 1, 180, 0, 5, 500, 30, -1),
    CALL(106, 106, ShotPattern106, 1),
    CALL(107, 107, ShotPattern106, -1),
    CALL(108, 108, FireSpreadAtAngle, 1, 0, 0, 5, 500, 30, -1),
    CALL(109, 109, FireSpreadAtAngle, 1, 360, 0, 5, 500, 30, -1),
    CALL(110, 110, ShotPattern110, 0),
    CALL(111, 111, ShotPattern110, 1),
    CALL(112, 112, ShotPattern110, 2),
    CALL(120, 120, FireAimedSpread, 10, 72, 100 * (e % 4 + 1)),
    CALL(121, 121, FireAimedSpreadHalfOffset, 10, 72, 100 * (e % 4 + 1)),
    CALL(130, 130, FireSpreadAtAngle, 4, 90, 200, 0, 10000, 180, -1),
    CALL(131, 131, FireAimedSpreadDropCentre, 2, (I32(11) * a(e) + e).v, 150),
    CALL(132, 132, ShotPattern132, 2, (I32(3) * a(e) / 16 + 360).v, 0),
    CALL(133, 133, ShotPattern132, 1, 72, 1),
    CALL(134, 134, ShotPattern134, 1),
    CALL0(135, ShotPattern135),
    CALL(136, 136, ShotPattern134, 2),
    CALL(141, 141, ShotPattern141, 0),
    CALL(142, 142, ShotPattern141, 1),
    CALL(143, 143, ShotPattern141, 2),
    CALL(301, 301, FireSpreadAtAngle, 2, T(-110 * SinTurn(0, 1, a(e), 150)), 600, 0, 10000, 360, -1),
    CALL(302, 302, FireSpreadAtAngle, 2, T(110 * SinTurn(0, 1, a(e), 150)), 600, 0, 10000, 360, -1),
    CALL0(303, ShotPattern303),
    CALL(304, 304, ShotPattern304, 2),
    CALL(305, 305, ShotPattern304, 3),
    CALL(306, 306, ShotPattern304, 4),

    // --- Stage 1 boss ---
    BOSS0(10100),
    BOSS0(10200),
    BOSS0(10300),
    BOSS0(10400),
    BOSS0(10500),
    BOSS(10600, 10615, 10600, id - 10600),
    BOSS0(10700),

    // --- Stage 2 boss ---
    CALL(20100, 20100, FireStreamFromSlot, P(e), 6, 1, 300, 1, 0, 0),
    CALL(20101, 20101, FireStreamFromSlot, P(e), 15, 1, 300, 1, 0, 0),
    CALL(20102, 20102, FireStreamFromSlot, P(e), 24, 1, 300, 1, 0, 0),
    CALL(20103, 20103, FireStreamFromSlot, P(e), 32, 1, 300, 1, 0, 0),
    BOSS0(20200),
    CALL(20300, 20300, FireAimedRing, 0, 10, 600, 0, SlotX(0), SlotY(0), 0),
    CALL(20301, 20301, FireAimedRing, 0, 10, 400, 0, SlotX(0), SlotY(0), 0),
    CALL(20302, 20302, FireAimedRing, 0, 10, 200, 0, SlotX(0), SlotY(0), 0),
    CALL(20310, 20310, FireStreamFromSlot,
         ((I32(391) * F() * e % 720 - I32(137) * a0() * a0() + S() / 100 % 720) % 720).v, 50, 2, 100, 1, 0, 0),
    CALL(20400, 20400, FireStreamFromSlot, W(e), 8, 12, 100, 1, 0, 0),
    BOSS0(20410),
    BOSS(20500, 20500, 20500, 0),
    BOSS(20501, 20501, 20500, 1),
    CALL(20510, 20510, FireStreamFromSlot, W(e), 5, 20, 100, 1, 0, 0),
    BOSS(20600, 20600, 20600, 0),
    BOSS(20601, 20601, 20600, 90),
    BOSS(20602, 20602, 20600, -90),
    BOSS(20603, 20603, 20600, 45),
    BOSS(20604, 20604, 20600, -45),
    BOSS(20650, 20650, 20600, 20),
    BOSS(20651, 20651, 20600, -20),
    BOSS(20652, 20652, 20600, 60),
    BOSS(20653, 20653, 20600, -60),
    BOSS(20654, 20654, 20600, 100),
    BOSS(20655, 20655, 20600, -100),
    BOSS(20700, 20748, 20700, (id - 20700) * 15),
    BOSS(20750, 20798, 20700, (id - 20750) * 15),
    BOSS(20800, 20801, 20800, 0),
    CALL(20810, 20810, FireStreamFromSlot, T(Q(e) + 60 * SinSingle(a0(), 30)), 100, 1, 100, 1, 0, 0),
    CALL(20811, 20811, FireStreamFromSlot, T(Q(e) + 330 + 90 * SinSingle(a0(), 30)), 100, 1, 100, 1, 0, 0),
    CALL(20812, 20812, FireStreamFromSlot, T(Q(e) + 130 * SinSingle(a0(), 50)), 100, 1, 100, 1, 0, 0),
    CALL(20813, 20813, FireStreamFromSlot, T(Q(e) + 330 + 160 * SinSingle(a0(), 50)), 100, 1, 100, 1, 0, 0),
    CALL(20814, 20814, FireStreamFromSlot, T(Q(e) + 150 * SinSingle(a0(), 80)), 100, 1, 100, 1, 0, 0),
    CALL(20815, 20815, FireStreamFromSlot, T(Q(e) + 330 + 180 * SinSingle(a0(), 80)), 100, 1, 100, 1, 0, 0),
    CALL(20816, 20816, FireStreamFromSlot, T(Q(e) + 170 * SinSingle(a0(), 90)), 100, 1, 100, 1, 0, 0),
    CALL(20817, 20817, FireStreamFromSlot, T(Q(e) + 330 + 200 * SinSingle(a0(), 90)), 100, 1, 100, 1, 0, 0),

    // --- Stage 3 boss ---
    BOSS0(30200),
    BOSS(30300, 30300, 30300, 0),
    BOSS(30301, 30301, 30300, 1),
    CALL(30400, 30400, FireAimedRing, 0, 10, 200, 0, SlotX(0), SlotY(0), 0),
    CALL(30500, 30500, FireAimedRing, 0, 5, 100, 0, SlotX(0), SlotY(0), 0),
    BOSS(30600, 30601, 30600, 0),
    BOSS0(30700),
    BOSS(30800, 30800, 30800, 0),
    BOSS(30801, 30801, 30800, 1),
    CALL(30810, 30810, FireAimedRing, 0, 10, 200, 0, SlotX(0), SlotY(0), 0),
    CALL(30811, 30811, FireAimedRing, 1, 10, 200, 0, SlotX(0), SlotY(0), 0),
    BOSS0(30900),
    BOSS(31000, 31000, 31000, 0),
    BOSS(31001, 31001, 31000, 1),
    BOSS(31002, 31002, 31000, 2),
    BOSS(31003, 31003, 31000, 3),
    CALL(31010, 31010, FireAimedRing, 0, 1, 300, 0, SlotX(0), SlotY(0), 0),

    // --- Stage 4 boss, first character ---
    CALL(40100, 40100, FireAimedRing, 0, 5 * Dv() + 5, 400, 0, SlotX(1), SlotY(1), 0),
    CALL(40101, 40101, FireAimedRing, 1, 5 * Dv() + 5, 400, 0, SlotX(2), SlotY(2), 0),
    CALL(40102, 40102, FireAimedRing, 0, 5 * Dv() + 5, 50 * (8 - Dv()), 0, SlotX(1), SlotY(1), 0),
    CALL(40103, 40103, FireAimedRing, 1, 5 * Dv() + 5, 50 * (8 - Dv()), 0, SlotX(2), SlotY(2), 0),
    BOSS_IF(40200, Dv() == 1 || Dv() == 2, 40200, 1),
    BOSS_IF(40200, Dv() == 3, 40200, 3),
    BOSS_IF(40200, Dv() == 4, 40200, 5),
    BOSS0(40210),
    BOSS(40310, 40310, 40310, 2 * Dv()),
    BOSS0(40400),
    BOSS0(40500),
    BOSS0(40600),
    CALL(40610, 40610, FireAimedRing, 0, 10, 200, 0, SlotX(0), SlotY(0), 1),
    CALL(40611, 40611, FireAimedRing, 0, 40, 200, 0, SlotX(0), SlotY(0), 1),
    CALL(40700, 40700, FireStreamFromSlot, T(R(e) + 90 * SinSingle(a0(), 30)), 10, 12, 100, 1, 1, 0),
    BOSS(40710, 40719, 40710, 0),
    BOSS(40800, 40800, 40800, 0),
    BOSS(40801, 40801, 40800, 1),
    CALL(40850, 40850, FireAimedRing, 0, 3, 100, 0, SlotX(0), SlotY(0), 1),
    CALL(40851, 40851, FireAimedRing, 0, 3, 150, 0, SlotX(0), SlotY(0), 1),
    CALL(40852, 40852, FireAimedRing, 0, 3, 200, 0, SlotX(0), SlotY(0), 1),
    CALL(40853, 40853, FireAimedRing, 0, 3, 250, 0, SlotX(0), SlotY(0), 1),
    CALL(40860, 40860, FireStreamFromSlot, R(e), 5, 24, 80, 1, 1, 0),
    BOSS(40900, 40929, 40900, id - 40900),
    CALL(40950, 40950, FireAimedRing, e, 4 * Dv(), 200, 0, SlotX(0), SlotY(0), 1),
    BOSS0(41000),
    CALL(41010, 41010, FireStreamFromSlot, (I32(11) * F()).v, 10, 6, 250, 1, 1, 0),
    CALL(41011, 41011, FireStreamFromSlot, (I32(11) * F()).v, 10, 6, 200, 1, 1, 0),
    CALL(41012, 41012, FireStreamFromSlot, (I32(11) * F()).v, 10, 6, 150, 1, 1, 0),
    CALL(41013, 41013, FireStreamFromSlot, (I32(11) * F()).v, 10, 6, 100, 1, 1, 0),
    BOSS0(41100),
    CALL(41110, 41110, FireAimedRing, 0, 4 * Dv() + 8, 200, 0, SlotX(0), SlotY(0), 1),
    CALL(41111, 41111, FireAimedRing, 1, 4 * Dv() + 8, 200, 0, SlotX(0), SlotY(0), 1),
    CALL(41120, 41120, FireStreamFromSlot, R(e), 5, 12, 80, 1, 1, 0),
    BOSS0(41200),
    BOSS(41210, 41216, 41210, id - 41210),

    // --- Stage 5 boss ---
    BOSS0(50100),
    BOSS0(50200),
    BOSS0(50300),
    BOSS0(50310),
    BOSS0(50410),
    CALL(50400, 50400, FireStreamFromSlot,
         (I32(10) * F() + I32(180) * e - T(-15 * SinTurn(0, 1, F(), 60))).v, 100, 4, 150, 1, 0, 0),
    CALL(50401, 50401, FireStreamFromSlot,
         (I32(180) * e - I32(8) * F() - T(15 * SinTurn(0, 1, F(), 60))).v, 100, 4, 150, 1, 0, 0),
    BOSS0(50500),
    BOSS0(50600),
    BOSS0(50610),
    BOSS0(50700),
    CALL(50710, 50710, FireStreamFromSlot, 185 - T(-10 * SinTurn(kGamePi, 1, f(e), 34)), 60, 2, 900, 0, 0, 0),
    CALL(50711, 50711, FireStreamFromSlot, 175 - T(10 * SinTurn(kGamePi, 1, f(e), 34)), 60, 2, 900, 0, 0, 0),
    CALL(50712, 50712, FireStreamFromSlot, 190 - T(-20 * SinTurn(kGamePi, 1, f(e), 34)), 60, 2, 900, 0, 0, 0),
    CALL(50713, 50713, FireStreamFromSlot, 170 - T(20 * SinTurn(kGamePi, 1, f(e), 34)), 60, 2, 900, 0, 0, 0),
    CALL(50714, 50714, FireStreamFromSlot, 180 - T(-5 * SinTurn(kGamePi, 1, f(e), 34)), 60, 2, 900, 0, 0, 0),
    CALL(50715, 50715, FireStreamFromSlot, 180 - T(5 * SinTurn(kGamePi, 1, f(e), 34)), 60, 2, 900, 0, 0, 0),
    CALL(50720, 50720, FireAimedRing, 0, 2 * Dv() + 6, 400, 0, SlotX(0), SlotY(0), 0),
    CALL(50800, 50800, FireStreamFromSlot, 20 * Dv() - 40 - T(120 * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500, 1,
         0, 0),
    CALL(50801, 50801, FireStreamFromSlot, 400 - 20 * Dv() - T(-120 * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500,
         1, 0, 0),
    CALL(50802, 50802, FireStreamFromSlot, 20 * Dv() - 40 - T(-120 * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500,
         1, 0, 0),
    CALL(50803, 50803, FireStreamFromSlot, 400 - 20 * Dv() - T(120 * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500,
         1, 0, 0),
    BOSS0(50810),
    CALL(50900, 50900, FireStreamFromSlot, T((10 * Dv() + 160) * SinTurn(kGamePi, -1, F(), 120)) - 30, 90, 2, 500,
         1, 0, 0),
    CALL(50901, 50901, FireStreamFromSlot, 390 - T((10 * Dv() + 160) * SinTurn(kGamePi, -1, F(), 120)), 90, 2, 500,
         1, 0, 0),
    CALL(50902, 50902, FireStreamFromSlot, T((10 * Dv() + 160) * SinTurn(kGamePi, 1, F(), 120)) - 30, 90, 2, 500,
         1, 0, 0),
    CALL(50903, 50903, FireStreamFromSlot, 390 - T((10 * Dv() + 160) * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500,
         1, 0, 0),
    CALL(50904, 50904, FireStreamFromSlot, 120 - T(-240 * SinTurn(kGamePi, -1, F(), 120)), 25 * Dv(),
         Div(8, Dv()), 300 - 20 * Dv(), 1, 0, 0),
    CALL(50905, 50905, FireStreamFromSlot, 120 - T(240 * SinTurn(kGamePi, -1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50906, 50906, FireStreamFromSlot, 240 - T(-240 * SinTurn(kGamePi, 1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50907, 50907, FireStreamFromSlot, 240 - T(240 * SinTurn(kGamePi, 1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50908, 50908, FireStreamFromSlot, 90 - T(-300 * CosTurn(kGamePi, -1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50909, 50909, FireStreamFromSlot, 90 - T(300 * CosTurn(kGamePi, -1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50910, 50910, FireStreamFromSlot, 270 - T(-300 * CosTurn(kGamePi, 1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50911, 50911, FireStreamFromSlot, 270 - T(300 * CosTurn(kGamePi, 1, F(), 120)), 25 * Dv(), Div(8, Dv()),
         300 - 20 * Dv(), 1, 0, 0),
    CALL(50920, 50920, FireAimedRing, 0, 1, 300, 5, SlotX(0), SlotY(0), 0),
    CALL(50921, 50921, FireAimedRing, 0, 1, 200, 2, SlotX(0), SlotY(0), 0),
    BOSS(51000, 51000, 51000, 0),
    BOSS(51001, 51001, 51000, 30),
    BOSS(51002, 51002, 51000, 60),
    BOSS(51003, 51003, 51000, 90),
    BOSS(51004, 51004, 51000, 120),
    BOSS(51005, 51005, 51000, 150),
    BOSS(51010, 51010, 51010, 0),
    CALL(51020, 51020, FireStreamFromSlot, 10 * Dv() - 40 - T(120 * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500, 1,
         0, 0),
    CALL(51021, 51021, FireStreamFromSlot, 400 - 10 * Dv() - T(-120 * SinTurn(kGamePi, 1, F(), 120)), 90, 2, 500,
         1, 0, 0),
    BOSS(51011, 51011, 51010, 30),
    BOSS(51012, 51012, 51010, 60),
    BOSS(51013, 51013, 51010, 90),
    BOSS(51014, 51014, 51010, 120),
    BOSS(51015, 51015, 51010, 150),
    BOSS0(51100),
    BOSS0(51200),
    BOSS(51220, 51220, 51220, 0),
    BOSS(51221, 51221, 51220, 30),
    BOSS(51222, 51222, 51220, 60),
    BOSS(51223, 51223, 51220, 90),
    BOSS(51224, 51224, 51220, 120),
    BOSS(51225, 51225, 51220, 150),

    // --- Stage 6 boss ---
    BOSS0(60100),
    BOSS0(60200),
    BOSS0(60300),
    BOSS0(60400),
    BOSS0(60500),
    BOSS0(60600),
    BOSS0(60700),
    BOSS0(60710),
    BOSS(60800, 60800, 60800, 0),
    BOSS(60801, 60801, 60800, 1),
    BOSS0(60900),
    BOSS0(60910),
    BOSS0(61000),
    CALL_IF(61010, Dv() == 1, FireStreamFromSlot, T(R(e) + 90 * SinSingle(a0(), 30)), 45, 2, 100, 1, 0, 2),
    CALL_IF(61010, Dv() >= 2, FireStreamFromSlot, T(R(e) + 90 * SinSingle(a0(), 30)), 90, 1, 100, 1, 0, 2),
    BOSS0(61100),
    BOSS0(61110),
    BOSS0(61200),
    BOSS0(61210),
    BOSS0(61300),
    BOSS0(61310),
    CALL(61320, 61320, FireStreamFromSlot, (I32(2) * a2() - 240).v, 100, 1, 100, 1, 0, 2),

    // --- Stage 7 boss ---
    BOSS0(70100),
    BOSS0(70110),
    BOSS0(70200),
    BOSS0(70300),
    BOSS0(70400),
    BOSS0(70500),
    BOSS0(70600),
    BOSS(70610, 70610, 70610, 0),
    BOSS(70611, 70611, 70610, 1),
    BOSS0(70700),
    BOSS(70800, 70800, 70800, 1),
    BOSS(70801, 70801, 70800, -1),
    BOSS(70810, 70810, 70810, 1),
    BOSS(70811, 70811, 70810, -1),
    BOSS(70900, 70900, 70900, 0),
    BOSS(70902, 70902, 70900, 1),
    CALL(70901, 70901, FireAimedRing, 0, 1, 0, 2, SlotX(0), SlotY(0), 0),
    BOSS0(71000),
    BOSS0(71100),
    BOSS0(71200),
    BOSS(71210, 71219, 71210, PatternValues(id - 71210, 1)),
    BOSS(71220, 71229, 71210, PatternValues(id - 71220, 0)),
    CALL(71230, 71230, FireSpreadAtAngle, 10, (I32(22) * F()).v, 50, 0, 100, 72, -1),
    BOSS(71300, 71300, 71300, 1),
    BOSS(71301, 71301, 71300, -1),
    BOSS(71400, 71400, 71400, 1),
    BOSS(71401, 71401, 71400, 2),
    BOSS(71402, 71402, 71400, 3),
    BOSS(71410, 71410, 71410, 1),
    BOSS(71411, 71411, 71410, -1),
    BOSS(71420, 71420, 71420, 1),
    BOSS(71421, 71421, 71420, -1),
    BOSS0(71430),
    BOSS(71440, 71440, 71440, PatternValues(5, 2)),
    BOSS(71441, 71441, 71440, PatternValues(Dv(), 10)),

    // --- Stage 4 boss, second character ---
    BOSS(80300, 80300, 80300, 100),
    BOSS(80301, 80301, 80300, 80),
    BOSS(80302, 80302, 80300, 60),
    BOSS(80303, 80303, 80300, Div(Play().BossPhaseTimer, 30) + 10),
    BOSS0(80400),
    // Stage 4's two-value functions get both values packed, as stage 7's do.
    BOSS(80500, 80509, 80500, PatternValues(1, id - 80500)),
    BOSS(80510, 80519, 80500, PatternValues(-1, id - 80510)),
    CALL(80520, 80520, FireStreamFromSlot, T(R(e) + 90 * SinSingle(a0(), 30)), 15, 8, 200, 1, 0, 0),
    BOSS0(80600),
    CALL(80610, 80610, FireStreamFromSlot, T(R(e) + 90 * SinSingle(a0(), 30)), 10, 10, 100, 1, 0, 0),
    BOSS(80700, 80759, 80700, PatternValues((id - 80700) / 10 + 1, (id - 80700) % 10)),
    BOSS0(80770),
    BOSS0(80800),
    BOSS0(80810),
    BOSS(80900, 80900, 80900, 7),
    BOSS(80901, 80901, 80900, 6),
    BOSS(80902, 80902, 80900, 5),
    BOSS(80903, 80903, 80900, 4),
    BOSS(80904, 80904, 80900, 3),
    BOSS(80905, 80905, 80900, 2),
    BOSS(80906, 80906, 80900, 1),
    BOSS(81000, 81003, 81000, PatternValues(1, id - 81000)),
    BOSS(81010, 81010, 81000, PatternValues(2, 2)),
    BOSS(81011, 81011, 81000, PatternValues(2, 0)),
    BOSS0(81100),
    BOSS0(81110),
    CALL(81120, 81120, FireStreamFromSlot, T(R(e) + 90 * SinSingle(a0(), 30)), 8, 15, 100, 1, 0, 0),
    BOSS(81201, 81201, 81201, 1),
    BOSS(81202, 81202, 81201, 2),
    BOSS(81210, 81214, 81210, 10 - (id - 81210)),

    // --- The menu screens' falling background ---
    BOSS0(100000),
};
// The row count as int. The size_t kRows below sizes the bounds arrays.
const int kShotPatternRowCount = static_cast<int>(std::size(kShotPatternRows));

namespace {

// Compile-time row count, so the bound arrays have one entry per table row.
constexpr size_t kRows = std::size(kShotPatternRows);

// The table is listed by first id but for a few rows: the largest last id of the rows up to each
// one and the smallest first id from each one on bound the rows that can hold an id, so that the
// search need only test the rows between (both bounds hold whatever the order).
struct RowBounds {
    // The running maximum of last over rows 0..i, never decreasing, which lets lower_bound find
    // the first row that could reach an id.
    int32_t lastUpTo[kRows];
    // The minimum of first over rows i..end, also never decreasing. Once it passes the id, no
    // later row can match. For example, it lets 50400, listed after 50410, still be reached.
    int32_t firstFrom[kRows];
};

// Built once on first use as a function-local static, so the table is fully constructed before
// either array is read.
const RowBounds& Bounds() {
    // The lambda fills both arrays in one pass and returns them by value into the static.
    static const RowBounds bounds = [] {
        RowBounds b;
        // The extreme starting values make the first comparison take the row's own value.
        int32_t most = INT32_MIN, least = INT32_MAX;
        // Each pass writes index i of lastUpTo and index kRows - 1 - i of firstFrom, so both
        // arrays are fully written by the end.
        for (size_t i = 0; i < kRows; ++i) {
            // Two rows with the same last, like the three 40200 rows, leave the maximum unchanged.
            // lower_bound then lands on the first of them.
            most = std::max(most, kShotPatternRows[i].last);
            b.lastUpTo[i] = most;
            // Walks from the last row back to row 0, so least holds the smallest first of the row
            // itself and every row after it.
            least = std::min(least, kShotPatternRows[kRows - 1 - i].first);
            // Around 51010, 51020, 51021, 51011, this gives 51010 at the 51010 row and 51011 at
            // the 51020 row, because 51011 follows it.
            b.firstFrom[kRows - 1 - i] = least;
        }
        // Returned whole. Nothing changes it afterwards.
        return b;
    }();
    // Every call shares this one instance.
    return bounds;
}

} // namespace

// Runs every row whose range holds the block's pattern id, from the first row that can reach it to
// the last that can start at it. A block with an id outside every row does nothing.
void RunShotPattern(int block) {
    // Stops Block(block) from being reached with an index outside the shot-block table.
    if (block < 0 || block >= kShotBlocks) return;
    // A run may change the id; the rows further down are tested against the id as it then stands.
    const int32_t& id = Block(block).emitter.ShotPatternId;
    // The first call here builds the bounds. Later calls reuse them.
    const RowBounds& b = Bounds();
    // Finds the first index at or after from whose lastUpTo is at least the id as it now stands.
    // It returns kRows when none is, which ends the loop.
    const auto firstReaching = [&](size_t from) {
        // lower_bound is valid because lastUpTo never decreases. For id 50400, every row up to
        // 50310 has a running maximum below it, so the search starts at the 50410 row.
        return size_t(std::lower_bound(b.lastUpTo + from, b.lastUpTo + kRows, id) - b.lastUpTo);
    };
    // Ends at the table's end, or once every remaining row starts above the id. Rows listed out of
    // order between the two bounds are still tested one by one.
    for (size_t i = firstReaching(0); i < kRows && b.firstFrom[i] <= id;) {
        // A reference into the constant table. Rows are never copied or changed.
        const ShotPatternRow& row = kShotPatternRows[i];
        // Both ends are included, so a range row such as 10600..10615 answers every id from 10600
        // through 10615.
        if (id >= row.first && id <= row.last) {
            // Passes the id's current value, which range rows use to work out k, as in id - 10600.
            row.run(block, id);
            // Searches again from the next row with the id as the run left it. If it is unchanged,
            // this is usually the next row, so the repeated 40200 rows are each tested. A changed
            // id can move the search ahead, but earlier rows are never revisited.
            i = firstReaching(i + 1);
        } else {
            // A row that does not match can sit between rows that do, as 70902 sits before 70901,
            // so the search advances one row at a time.
            ++i;
        }
    }
}

