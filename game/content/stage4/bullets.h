// What the stage 4 and 5 bosses share: the bullet arithmetic of their patterns (steps along an angle,
// aims, the bars that blades, lines and laser lines are made of), the clocks their phases fire on and
// the item fans of their deaths.
#pragma once

#include <cstdint>

#include "game/content/boss_model.h"
#include "game/content/stage_script.h"
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"

namespace content {

// --- Steps and aims (single precision: the angle over 100 as a float, float sine and cosine, the
// product formed in float and cut toward zero) ---

inline int32_t StepX(int32_t angle, float distance) {
    return Trunc(distance * Cosf(static_cast<float>(angle) / 100.0f));
}
inline int32_t StepY(int32_t angle, float distance) {
    return Trunc(distance * Sinf(static_cast<float>(angle) / 100.0f));
}

// Moves a bullet `speed` (1/100 px) along its own angle.
inline void MoveAlong(BulletRecord& b, float speed) {
    b.x = WrapAdd(b.x, StepX(b.angle, speed));
    b.y = WrapAdd(b.y, StepY(b.angle, speed));
}

// trunc(100 × atan2(dy, dx)) in single precision: the direction in 1/100 rad.
inline int32_t AimAngle(int32_t dy, int32_t dx) {
    return Trunc(100.0f * Atan2f(static_cast<float>(dy), static_cast<float>(dx)));
}

// The aim from (fx, fy) to (tx, ty) written into `angle`, only when the two points are not level;
// a level pair leaves the angle as it was (it may be a value an earlier pattern left in the record).
inline void AimInto(int32_t& angle, int32_t fx, int32_t fy, int32_t tx, int32_t ty) {
    if (ty != fy) angle = AimAngle(WrapSub(ty, fy), WrapSub(tx, fx));
}

// --- Bars: blades, lines of 25 and laser lines ---
// A bar's bullets lie along its leader's angle on both sides of a point: by the parity of the
// bullet's own index in the block (not of its place in the group), even ahead and odd behind.
inline void PlaceOnBar(BulletRecord& b, int index, int32_t cx, int32_t cy, int32_t angle, int32_t distance) {
    int32_t dx = StepX(angle, static_cast<float>(distance));
    int32_t dy = StepY(angle, static_cast<float>(distance));
    if (index % 2 == 0) {
        b.x = WrapAdd(cx, dx);
        b.y = WrapAdd(cy, dy);
    } else {
        b.x = WrapSub(cx, dx);
        b.y = WrapSub(cy, dy);
    }
}

// A blade is five bullets: the leader (the sword sprite) and four invisible hitting followers.
constexpr int kBladeSize = 5;
// Kind 8 hits like the smallest shots and has no image.
constexpr int kHitBulletKind = 8;
constexpr int kCancelledKind = 190;
constexpr int kHarmlessKind = 191;

// Follower k of its blade: kind 8, taken, grazable on odd k, `distance` from the leader along the
// leader's angle. The follower's own angle is left to the caller.
void FormBladeFollower(int block, int k, int32_t distance);
// The usual blade spacing, 2.5 px a place.
inline void FormBladeFollower(int block, int k) { FormBladeFollower(block, k, 250 * (k % kBladeSize)); }

// Follower k of a line of 25 around (cx, cy): kind 8, taken, the leader's angle, 2.5 px a place.
void FormLineFollower(int block, int k, int32_t cx, int32_t cy);

// Bullets 1..last of a laser line around its head (bullet 0), 3 px a place; angles untouched.
void LayLaserLine(int block, int last);

// The laser sound, restarted at most once between two clearings of its played flag.
inline void PlayLaserSound() { FireEnemyBullet(2, -1, 0); }
// The sword sound, the same way.
inline void PlaySwordSound() { FireEnemyBullet(3, -1, 0); }

// --- A ring of blades around the aimed direction ---
// The leader of blade q (k = 5q) points E + o for odd q and E - o for even q.
inline int32_t RingOffset(int k, int n) { return Div(WrapMul((k + 5) / 10, 314), n / 2); }
inline int32_t RingAngle(int32_t aimed, int k, int n) {
    int32_t o = RingOffset(k, n);
    return ((k / kBladeSize) % 2 == 1) ? WrapAdd(aimed, o) : WrapSub(aimed, o);
}
// The aim from a point to the block's aim point; a level aim point is taken one unit lower.
int32_t AimToBlockPoint(int block, int32_t x, int32_t y, bool alwaysLower);

// --- Phases ---

// Starts the block after `counter`, which the counter then names.
inline void StartShotAfter(int32_t& counter, int origin, int kind, int id) {
    counter = WrapAdd(counter, 1);
    StartBossShot(counter, origin, kind, id);
}

// Takes every enemy of slots first..last off the field (no death, no drop).
inline void ClearSlots(int first, int last) {
    for (int s = first; s <= last; ++s) Enemy(s).alive = 0;
}

// EndBossPhase(1, 0, 0) and every enemy of slots 1..99 off the field.
inline void EndPhaseAndClear() {
    EndBossPhase(1, 0, 0);
    TakeEnemiesOffField();
}

// The drift of a boss between picked directions: a new direction at age ≡ 1 (period), then `speed`
// a frame along it while age mod period is below `moving`.
struct DriftBox {
    int32_t xMin, xMax, yMin, yMax, radius;
};
void DriftInBox(int slot, int32_t period, const DriftBox& box, int32_t moving, int32_t speed);

// --- Item fans ---
// Drops the items of a fan from any slot: each drop at its offset (1/100 px) from where the slot
// stands, the slot moved onto the point for the drop; the slot then stands at (endX, endY) from there.
void DropFan(int slot, const Drop* fan, int count, int32_t endX, int32_t endY);
template <size_t N>
void DropFan(int slot, const std::array<Drop, N>& fan, int32_t endX, int32_t endY) {
    DropFan(slot, fan.data(), static_cast<int>(N), endX, endY);
}

} // namespace content
