// Helpers that the bosses of stages 6 and 7 share beside the common boss model: placement along an
// angle in single precision, the bars of bullets ("lines") that fly as one piece, and item fans.
#pragma once

#include <cstdint>

#include "game/content/boss_model.h"
#include "game/content/stage_script.h"
#include "game/play/gamemath.h"
#include "game/play/state.h"

// Placement along an angle in 1/100 rad, in the same single precision as StepAlong: the quotient
// angle / 100, its cosine and sine are each taken in single precision and multiplied in single
// precision, then cut toward zero. Replays recorded by this build depend on exactly this order.
inline int32_t AlongX(int32_t angle, float distance) {
    return Trunc(Cosf(static_cast<float>(angle) / 100.0f) * distance);
}
inline int32_t AlongY(int32_t angle, float distance) {
    return Trunc(Sinf(static_cast<float>(angle) / 100.0f) * distance);
}
// True when the block's aim point is not level with its origin (patterns aim only then).
inline bool AimNotLevel(int block) {
    const ShotEmitter& em = Block(block).emitter;
    return em.aimY != em.originY;
}

// StepAlong with a speed that is itself a real number (a pulse, a sine of the clock).
inline void StepAlongBy(BulletRecord& b, float speed) {
    b.x += AlongX(b.angle, speed);
    b.y += AlongY(b.angle, speed);
}

// Puts a bullet at an enemy slot's position.
inline void PlaceAtSlot(BulletRecord& b, int slot) {
    b.x = Enemy(slot).x;
    b.y = Enemy(slot).y;
}

// Releases bullets first .. first + count - 1 of the block with one sound (reserved, grazable, at the
// block's origin).
void ReleaseRun(int block, int first, int count, int sound);

// Lays out a bar whose leader is bullet `leader`: the leader is made not grazable; each other bullet
// k of the bar (leader + 1 .. leader + size - 1, j = k - leader) becomes an image-less kind 8 bullet,
// reserved, with the leader's angle, placed 2.5 px × j ahead of the leader and not grazable for even
// k, or behind it and grazable for odd k.
void LayBar(int block, int leader, int size);

// The base angle of the turning patterns of stage 6: ((325932 × StageFrame) / 4) / 720, the product
// wrapping in 32 bits as the game computes it.
int32_t Stage6BaseAngle();

// Drops the fan's items from an enemy slot, the slot moved onto each point (offsets from where it
// stands) and back afterwards.
void DropFan(int slot, const Drop* fan, int count);
