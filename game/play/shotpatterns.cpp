// The generic enemy shot patterns: aimed and fixed-angle spreads, rings and streams, the beam groups
// and the few patterns of their own. Each releases its block's bullets and moves them every frame.
#include "game/play/shotpatterns.h"

#include <algorithm>

#include "game/play/play.h"
#include "game/play/shotblocks.h"

namespace {

// Half-degrees (720 a turn) to 1/100 rad, multiplying first.
int32_t HalfDegrees(int32_t v) { return Div(WrapMul(v, 314), 360); }

// The offset of the j-th extra bullet of a spread (j = 1, 2, ...): -1, +1, -2, +2 ... steps of
// `spread` half-degrees around the first bullet, the whole product taken before the division.
int32_t SpreadOffset(int j, int32_t spread) {
    const int32_t step = Div(WrapMul(WrapMul((j + 1) / 2, spread), 314), 360);
    return j % 2 == 1 ? WrapSub(0, step) : step;
}

int Difficulty() { return Play().Difficulty; }
int PlayerPx() { return Player().x / 100; }
int PlayerPy() { return Player().y / 100; }

void PlaceAtSlot(BulletRecord& b, int slot) {
    if (slot < 0 || slot >= kEnemySlots) return;
    b.x = Enemy(slot).x;
    b.y = Enemy(slot).y;
}

// How a spread leaves the block.
struct SpreadRelease {
    int n;                 // bullets in all, the first included
    int32_t spread;        // half-degrees between neighbours
    int32_t angle;         // the first bullet's angle
    bool firstKeepsAngle;  // the first bullet keeps the angle its record holds
    bool extrasCounterOne; // the extras' counters start at 1 (else they go up by 1)
    bool dropFirst;        // the first bullet is released once its extras are out
    int originSlot;        // -1: the block's origin; else every bullet starts at that enemy
};

// Every bullet that a shot start reserved (reserved, counter 0) fires, and behind it the free
// records that follow it, until the spread has n bullets or the block ends. The walk goes on past
// each spread, so two starts in one frame give two spreads.
void ReleaseSpreads(int e, const SpreadRelease& r) {
    BulletRecord* bullets = Block(e).bullets;
    for (int b = 0; b < kBulletsPerBlock; ++b) {
        BulletRecord& first = bullets[b];
        if (first.reserved == 0 || first.counter != 0) continue;
        FireEnemyBullet(kShotSound, e, b);
        first.counter = 1;
        if (!r.firstKeepsAngle) first.angle = r.angle;
        PlaceAtSlot(first, r.originSlot);
        int out = 1;
        for (int c = b + 1; c < kBulletsPerBlock && out < r.n; ++c) {
            BulletRecord& extra = bullets[c];
            if (extra.reserved) continue;
            FireEnemyBullet(kShotSound, e, c);
            extra.kind = first.kind;
            extra.counter = r.extrasCounterOne ? 1 : WrapAdd(extra.counter, 1);
            extra.angle = WrapAdd(first.angle, SpreadOffset(out, r.spread));
            PlaceAtSlot(extra, r.originSlot);
            ++out;
        }
        if (r.dropFirst) first.reserved = 0;
    }
}

// The aim of a block from its origin to its aim point; a level aim points right (0).
int32_t BlockAim(const ShotEmitter& em) {
    return AimAngle(WrapSub(em.aimY, em.originY), WrapSub(em.aimX, em.originX), 0);
}

// Moves records first..last-1 at one speed; the spreads and the beams move every record, reserved
// or not (an unreserved one is neither drawn nor tested). Cancelled bullets fly to the player instead.
void MoveRecords(int e, int first, int last, double speed) {
    BulletRecord* bullets = Block(e).bullets;
    for (int i = first; i < last; ++i)
        if (bullets[i].kind != kBulletKindCancelled) StepBullet(bullets[i], speed);
}

void MoveAll(int e, double speed) { MoveRecords(e, 0, kBulletsPerBlock, speed); }

// A speed that grows (or shrinks) with the bullet's counter up to a ceiling.
int32_t Accelerated(int32_t counter, int32_t start, int32_t step, int32_t max) {
    return std::min(WrapAdd(start, WrapMul(counter, step)), max);
}

// --- Beam groups: lines of bullets that fly as one piece ---

struct BeamLead {
    bool keepAngle; // the lead keeps the angle its record holds
    int32_t angle;
};

// A lead aimed in whole pixels at (aimXpx, the player's y) from (x, y); level keeps the old angle.
BeamLead AimedLead(int32_t aimXpx, int32_t x, int32_t y) {
    const int32_t dy = PlayerPy() - y / 100;
    return {dy == 0, AimAngle(dy, aimXpx - x / 100, 0)};
}

// Releases records first..first+size-1 at (x, y): the lead with its kind and angle, not grazable;
// the others invisible hitting bullets along the lead's line, 2.5 px apart, even records ahead of
// the lead (not grazable) and odd records behind it (grazable).
void ReleaseBeamGroup(int e, int first, int size, int sound, int leadKind, int32_t x, int32_t y, BeamLead lead) {
    BulletRecord* bullets = Block(e).bullets;
    for (int j = 0; j < size && first + j < kBulletsPerBlock; ++j) {
        const int i = first + j;
        BulletRecord& b = bullets[i];
        FireEnemyBullet(sound, e, i);
        b.x = x;
        b.y = y;
        b.reserved = 1;
        if (j == 0) {
            b.kind = leadKind;
            b.grazable = 0;
            if (!lead.keepAngle) b.angle = lead.angle;
            continue;
        }
        const BulletRecord& l = bullets[first];
        b.kind = kBulletKindHidden;
        b.angle = l.angle;
        const int32_t dx = StepX(l.angle, 250.0 * j);
        const int32_t dy = StepY(l.angle, 250.0 * j);
        if (i % 2 == 0) {
            b.x = WrapAdd(l.x, dx);
            b.y = WrapAdd(l.y, dy);
            b.grazable = 0;
        } else {
            b.x = WrapSub(l.x, dx);
            b.y = WrapSub(l.y, dy);
            b.grazable = 1;
        }
    }
}

// The surging speed of the beams that move in bursts: 600 at block frame 0, near 0 at 20, 60, 100 ...
double SurgeSpeed(int32_t frame) { return 300.0 + 300.0 * Cos(kGamePi * frame / 20); }

bool InBeamBand(const EnemyRecord& en) { return en.alive && en.y > 1000 && en.y < 20000; }

} // namespace

// --- Spreads ---

void FireAimedSpread(int block, int n, int spread, int speed) {
    if (!ValidBlock(block)) return;
    ReleaseSpreads(block, {n, spread, BlockAim(Block(block).emitter), false, false, false, -1});
    MoveAll(block, speed);
}

void FireAimedSpreadDropCentre(int block, int n, int spread, int speed) {
    if (!ValidBlock(block)) return;
    ReleaseSpreads(block, {n, spread, BlockAim(Block(block).emitter), false, false, true, -1});
    MoveAll(block, speed);
}

void FireAimedSpreadHalfOffset(int block, int n, int spread, int speed) {
    if (!ValidBlock(block)) return;
    // Half a step off the aim, so an even fan lies symmetric about it.
    const int32_t angle = WrapAdd(BlockAim(Block(block).emitter), Div(WrapMul(spread, 314), 720));
    ReleaseSpreads(block, {n, spread, angle, false, false, false, -1});
    MoveAll(block, speed);
}

void FireSpreadAtAngle(int block, int n, int angle, int startSpeed, int acceleration, int maxSpeed, int spread,
                       int originSlot) {
    if (!ValidBlock(block)) return;
    ReleaseSpreads(block, {n, spread, HalfDegrees(angle), false, true, false, originSlot});
    for (BulletRecord& b : Block(block).bullets)
        if (b.kind != kBulletKindCancelled) StepBullet(b, Accelerated(b.counter, startSpeed, acceleration, maxSpeed));
}

// --- Rings and streams ---

void FireAimedRing(int block, int offset, int n, int startSpeed, int acceleration, int originX, int originY,
                   int sound) {
    if (!ValidBlock(block)) return;
    ShotBlock& blk = Block(block);
    const int count = std::min(n, kBulletsPerBlock);
    if (blk.emitter.frame == 0 && count > 0) {
        BulletRecord& b0 = blk.bullets[0];
        for (int i = 0; i < count; ++i) {
            FireEnemyBullet(sound, block, i);
            blk.bullets[i].x = originX;
            blk.bullets[i].y = originY;
        }
        // `offset` counts half-gaps of the ring; the aim is taken from the ring's own origin.
        const int32_t aim = AimAngle(WrapSub(blk.emitter.aimY, b0.y), WrapSub(blk.emitter.aimX, b0.x), 0);
        b0.angle = WrapAdd(Div(WrapMul(offset, 314), n), aim);
        for (int i = 1; i < count; ++i) blk.bullets[i].angle = WrapAdd(Div(WrapMul(628, i), n), b0.angle);
    }
    for (BulletRecord& b : blk.bullets)
        if (b.reserved && b.kind != kBulletKindCancelled)
            StepBullet(b, Accelerated(b.counter, startSpeed, acceleration, 10000));
}

void FireStreamFromSlot(int block, int angle, int n, int interval, int speed, int soundFlag, int soundIndex,
                        int originSlot) {
    if (!ValidBlock(block)) return;
    ShotBlock& blk = Block(block);
    const int count = std::min(n, kBulletsPerBlock);
    for (int i = 0; i < count; ++i) {
        if (blk.emitter.frame != WrapMul(i, interval)) continue;
        BulletRecord& b = blk.bullets[i];
        if (soundFlag == 1) {
            FireEnemyBullet(soundIndex, block, i);
        } else {
            b.reserved = 1;
            b.grazable = 1;
            b.x = blk.emitter.originX;
            b.y = blk.emitter.originY;
        }
        PlaceAtSlot(b, originSlot);
        b.angle = HalfDegrees(angle);
    }
    for (int i = 0; i < count; ++i) {
        BulletRecord& b = blk.bullets[i];
        if (b.reserved && b.kind != kBulletKindCancelled) StepBullet(b, speed);
    }
}

// --- Patterns of their own ---

void ShotPattern106(int block, int direction) {
    if (!ValidBlock(block)) return;
    for (int i = 0; i < kBulletsPerBlock; ++i) {
        const BulletRecord& b = Block(block).bullets[i];
        if (b.reserved && b.counter == 0) FireEnemyBullet(kShotSound, block, i);
    }
    // An arc: sideways at 2 px a frame, rising at first and then falling ever faster.
    for (BulletRecord& b : Block(block).bullets) {
        if (b.kind == kBulletKindCancelled) continue;
        b.x = WrapAdd(b.x, WrapMul(200, direction));
        b.y = WrapAdd(b.y, WrapSub(Div(WrapMul(b.counter, 15), 3), 300));
    }
}

void ShotPattern110(int block, int variant) {
    if (!ValidBlock(block)) return;
    ShotBlock& blk = Block(block);
    const int e = block;
    if (blk.emitter.frame == 0) {
        const int m = ByDifficulty(Difficulty(), 6, 15, 30, 60);
        int out = 0;
        for (int i = 0; i < kBulletsPerBlock && out < m; ++i) {
            BulletRecord& b = blk.bullets[i];
            if (b.reserved) continue;
            FireEnemyBullet(kShotSound, e, i);
            PlaceAtSlot(b, e);
            b.kind = 57;
            b.counter = 1;
            b.angle = Div(WrapAdd(WrapMul(WrapAdd(299, WrapMul(169, i)), i), WrapMul(403, e)), 30);
            ++out;
        }
    }
    // Out, slowing down; a stop from counter 40 to 60 with a turn at 60; then off again, ever faster.
    for (int i = 0; i < kBulletsPerBlock; ++i) {
        BulletRecord& b = blk.bullets[i];
        if (b.kind == kBulletKindCancelled) continue;
        const int32_t c = b.counter;
        if (c < 40) StepBullet(b, 200 - Div(WrapMul(100, c), 30));
        if (c == 60) {
            if (variant == 0) {
                b.kind = 50;
                const int32_t aimX =
                    PlayerPx() + Mod(WrapAdd(WrapMul(WrapAdd(23, WrapMul(13, i)), i), WrapMul(31, e)), 60) - 30;
                b.angle = AimAngle(PlayerPy() - b.y / 100, aimX - b.x / 100, b.angle);
            } else if (variant == 1) {
                b.kind = 56;
                b.angle = AimAngle((PlayerPy() - b.y / 100) / 3, PlayerPx() - b.x / 100, b.angle);
            } else {
                b.kind = 53;
                b.angle = Div(WrapAdd(WrapMul(WrapAdd(4082, WrapMul(9734, i)), i), WrapMul(7222, e)), 720);
            }
        }
        if (c > 60) StepBullet(b, Div(WrapMul(100, c), 30) - 200);
    }
}

void ShotPattern132(int block, int n, int spread, int mode) {
    if (!ValidBlock(block)) return;
    const ShotEmitter& em = Block(block).emitter;
    // Aimed in whole pixels from the origin to the aim point; a level aim keeps the record's angle.
    const int32_t dy = em.aimY / 100 - em.originY / 100;
    const int32_t angle = AimAngle(dy, em.aimX / 100 - em.originX / 100, 0);
    ReleaseSpreads(block, {mode == 0 ? n : 1, spread, angle, dy == 0, false, mode == 0, -1});
    // Only kinds 0 and 6 move, and only in records 0..189: the last ten records stay where they are.
    for (int i = 0; i < 190; ++i) {
        BulletRecord& b = Block(block).bullets[i];
        if (b.kind == 6)
            StepBullet(b, 350);
        else if (b.kind == 0)
            StepBullet(b, 150 + 20 * ((3 * i + 3) % 8));
    }
}

// --- Beam groups ---

void ShotPattern303(int block) {
    if (!ValidBlock(block)) return;
    const int e = block;
    const int32_t f = Block(block).emitter.frame;
    const EnemyRecord& en = Enemy(e);
    const int t = ByDifficulty(Difficulty(), 150, 130, 90, 50);
    if (en.alive && en.y > 50) {
        for (int g = 0; g < 8; ++g) {
            if (f != g * t) continue;
            const int i = g * 25;
            // From 120 px left to 119 px right of the player, varying with the block and the clock.
            const int32_t jitter = Mod(WrapAdd(WrapMul(WrapAdd(e * e, i), 13), Play().StageFrame), 240) - 120;
            ReleaseBeamGroup(e, i, 25, kLaserSound, 120, en.x, en.y, AimedLead(PlayerPx() + jitter, en.x, en.y));
        }
    }
    MoveAll(e, SurgeSpeed(f));
}

void ShotPattern134(int block, int variant) {
    if (!ValidBlock(block)) return;
    const int e = block;
    const int32_t f = Block(block).emitter.frame;
    const EnemyRecord& en = Enemy(e);
    const int t = 170 - 35 * Difficulty();
    for (int g = 0; g < 40; ++g) {
        if (f != Div(t * g, variant) || !InBeamBand(en)) continue;
        const int i = g * 5;
        const int32_t jitter =
            Mod(WrapAdd(WrapAdd(WrapMul(53, Play().StageFrame), WrapMul(23, e * e)), WrapMul(73, i)), 320) - 120;
        ReleaseBeamGroup(e, i, 5, kSwordSound, 135, en.x, en.y, AimedLead(PlayerPx() + jitter, en.x, en.y));
    }
    MoveAll(e, 300);
}

void ShotPattern135(int block) {
    if (!ValidBlock(block)) return;
    const int e = block;
    const int32_t f = Block(block).emitter.frame;
    const EnemyRecord& en = Enemy(e);
    const int t = 190 - 35 * Difficulty();
    for (int g = 0; g < 20; ++g) {
        if (f != t * g || !InBeamBand(en)) continue;
        ReleaseBeamGroup(e, g * 10, 10, kLaserSound, 140, en.x, en.y, AimedLead(PlayerPx(), en.x, en.y));
    }
    MoveAll(e, 300);
}

void ShotPattern141(int block, int variant) {
    if (!ValidBlock(block)) return;
    const int e = block;
    const EnemyRecord& en = Enemy(e);
    const int m = ByDifficulty(Difficulty(), 10, 20, 30, 40);
    if (Block(block).emitter.frame == 0) {
        // A ring of m lines; a level player leaves every lead with the angle its record holds.
        const int32_t dy = PlayerPy() - en.y / 100;
        const int32_t aim = AimAngle(dy, PlayerPx() - en.x / 100, 0);
        const int leadKind = variant == 0 ? 130 : variant == 1 ? 136 : 133;
        for (int g = 0; g < m; ++g) {
            int32_t angle = (628 * g) / m;
            if (variant == 0) angle += aim;
            if (variant == 1) angle += aim + 314 / m;
            if (variant == 2) angle += 314 / m;
            ReleaseBeamGroup(e, g * 5, 5, kSwordSound, leadKind, en.x, en.y, {dy == 0, angle});
        }
    }
    MoveRecords(e, 0, 5 * m, 250);
}

void ShotPattern304(int block, int sourceSlot) {
    if (!ValidBlock(block) || sourceSlot < 0 || sourceSlot >= kEnemySlots) return;
    const int e = block;
    const int32_t f = Block(block).emitter.frame;
    const EnemyRecord& src = Enemy(sourceSlot);
    const int m = ByDifficulty(Difficulty(), 9, 15, 30, 40);
    for (int g = 0; g < m; ++g) {
        if (f != (20 * g) / m || !src.alive) continue;
        const int i = g * 5;
        const int32_t angle = Div(WrapAdd(WrapMul(WrapAdd(WrapMul(299, e), WrapMul(169, i)), i), WrapMul(611, e)), 30);
        ReleaseBeamGroup(e, i, 5, kSwordSound, 133 + i % 2, src.x, src.y, {false, angle});
    }
    MoveRecords(e, 0, 5 * m, SurgeSpeed(f));
}
