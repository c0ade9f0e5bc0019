// Shot blocks and enemy bullets: the bullet kinds with a meaning of their own, the shot sounds, and
// the small steps that every pattern shares (moving along an angle, aiming, cancelling a bullet).
#pragma once

#include <cstdint>

#include "game/play/gamemath.h"
#include "game/play/state.h"

// BulletKind is shape * 10 + colour for 0..189; these have a meaning of their own.
constexpr int kBulletKindHidden = 8;      // a bullet that hits but has no image (the bodies of beams)
constexpr int kBulletKindCancelled = 190; // flies to the player and is collected for score
constexpr int kBulletKindHarmless = 191;  // never hurts, never grazes, never collected

// Index into EnemyShotSoundTable; FireEnemyBullet plays 0..4.
enum EnemyShotSound { kShotSound, kStarSound, kLaserSound, kSwordSound, kBombSound, kEnemyShotSounds };

// The pool-full marker that StartEnemyShot shows in place of the high score.
constexpr int32_t kBulletPoolFullMarker = 98700;

// The single-precision cosine and sine of a bullet angle (1/100 rad) in radians: cosf(angle / 100).
// Angles of everyday size come from tables made once with the same functions, so the values are the
// same bits either way; every bullet of every block takes one of each a frame.
float BulletCos(int32_t angle);
float BulletSin(int32_t angle);

// One step along a bullet angle at a speed (1/100 px a frame): the single-precision cosine and sine
// times the speed, truncated once per axis.
inline int32_t StepX(int32_t angle, double speed) { return Trunc(speed * static_cast<double>(BulletCos(angle))); }
inline int32_t StepY(int32_t angle, double speed) { return Trunc(speed * static_cast<double>(BulletSin(angle))); }
inline void StepBullet(BulletRecord& b, double speed) {
    b.x = WrapAdd(b.x, StepX(b.angle, speed));
    b.y = WrapAdd(b.y, StepY(b.angle, speed));
}

// The direction from one point to another in 1/100 rad (trunc(100 * atan2(dy, dx))), or `level`
// when dy is 0: each caller says what a level target gives (0, or the angle the record holds).
inline int32_t AimAngle(int32_t dy, int32_t dx, int32_t level) {
    if (dy == 0) return level;
    return Trunc(100.0 * Atan2(static_cast<double>(dy), static_cast<double>(dx)));
}

inline bool ValidBlock(int block) { return block >= 0 && block < kShotBlocks; }
