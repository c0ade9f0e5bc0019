// The steering helpers of enemies and bosses: a constant-speed pull toward a point, the boss's
// left/right and up/down drift choice, and a drift direction that keeps the boss inside a box.
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"

void MoveEnemyToward(int slot, int targetX, int targetY) {
    EnemyRecord& e = Enemy(slot);
    const int32_t dy = WrapSub(targetY, e.y);
    const int32_t dx = WrapSub(targetX, e.x);
    // A zero dy would leave atan2 at exactly 0 or pi; the game passes 1 instead, which tilts the
    // heading a hair toward the target's row.
    const float a = Atan2f(dy == 0 ? 1.0f : static_cast<float>(dy), static_cast<float>(dx));
    const int32_t heading = Trunc(a * 100.0f);
    // Squares in 64 bits: positions across the whole screen square past the int32 range.
    const int64_t ddx = static_cast<int64_t>(e.x) - targetX;
    const int64_t ddy = static_cast<int64_t>(e.y) - targetY;
    if (ddy * ddy + ddx * ddx < 22501) return;
    const float radians = static_cast<float>(heading) / 100.0f;
    e.x = WrapAdd(e.x, Trunc(Cosf(radians) * 200.0f));
    e.y = WrapAdd(e.y, Trunc(Sinf(radians) * 200.0f));
}

void ChooseBossDrift() {
    PlayState& p = Play();
    if (Mod(WrapAdd(p.StageFrame, Player().x), 2) == 0) {
        p.BossDriftYCount -= 1;
        p.BossDriftY = -1;
    } else {
        p.BossDriftYCount += 1;
        p.BossDriftY = 1;
    }
    if (Player().x < Enemy(0).x) {
        p.BossDriftXCount -= 1;
        p.BossDriftX = -1;
    } else {
        p.BossDriftXCount += 1;
        p.BossDriftX = 1;
    }
    if (p.BossDriftXCount == -2 || p.BossDriftXCount == 2) {
        p.BossDriftX = -p.BossDriftX;
        p.BossDriftXCount = 0;
    }
    if (p.BossDriftYCount < -1 || p.BossDriftYCount > 1) {
        p.BossDriftY = -p.BossDriftY;
        p.BossDriftYCount = 0;
    }
}

void PickAngleInsideBox(int slot, int xMin, int xMax, int yMin, int yMax, int radius) {
    PlayState& p = Play();
    const EnemyRecord& e = Enemy(slot);
    const int32_t scoreTerm = Div(Player().score, 100);
    // The seed comes from the score, the clock and the ship, so equal inputs pick equal angles.
    const int32_t parity = Mod(e.hp, 2);
    if (parity == 0) {
        p.BossDriftAngle =
            Mod(WrapAdd(WrapAdd(WrapAdd(scoreTerm, p.StageFrame), Player().y), Player().x), 360);
    } else if (parity == 1) {
        p.BossDriftAngle =
            -Mod(WrapSub(WrapSub(WrapSub(Player().x, scoreTerm), p.StageFrame), Player().y), 360);
    }
    // Up to 721 tries of 1/200 turn each, turning the way the HP parity says.
    for (int tries = 1; tries <= 721; ++tries) {
        const int32_t step = Mod(e.hp, 2);
        if (step == 0) p.BossDriftAngle = WrapAdd(p.BossDriftAngle, 1);
        if (step == 1) p.BossDriftAngle = WrapSub(p.BossDriftAngle, 1);
        const double theta = static_cast<double>(WrapMul(p.BossDriftAngle, 314)) / 10000.0;
        const int32_t px = WrapAdd(Trunc(Sin(theta) * radius), e.x);
        const int32_t py = WrapAdd(Trunc(Cos(theta) * radius), e.y);
        if (xMin < px && px < xMax && yMin < py && py < yMax) return;
    }
}
