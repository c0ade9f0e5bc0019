// Stage 2's boss shot patterns of its own: the laser line, the braking pair, the falling row, the
// carriers and the spiral (its other ids run the shared shot functions).
#include <algorithm>

#include "game/content/boss_model.h"
#include "game/content/stage2/stage2.h"
#include "game/play/play.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

void ShotPattern20200(int b, int) {
    ShotBlock& block = Block(b);
    const int32_t f = block.emitter.frame;
    const int32_t theta = b * 16014 / 720;
    if (f == 0) {
        // A warning line through the origin and a spark at a point of its own; nothing moves.
        BulletRecord& spark = block.bullets[0];
        if (spark.kind != 190) {
            const int32_t v = WrapAdd(WrapAdd(Player().score / 7, 17 * b * b), WrapMul(23, Play().StageFrame));
            spark.angle = theta;
            spark.reserved = 1;
            spark.grazable = 1;
            spark.kind = 110;
            spark.x = (Mod(v, 320) + 160) * 100;
            spark.y = (Mod(v, 240) + 120) * 100;
        }
        const float a = static_cast<float>(theta) / 100.0f;
        for (int k = 1; k < kBulletsPerBlock; ++k) {
            BulletRecord& r = block.bullets[k];
            r.reserved = 1;
            r.kind = 118;
            r.grazable = 0;
            r.angle = theta;
            const float d = static_cast<float>(k % 2 == 0 ? 300 * k : -300 * k);
            r.x = block.emitter.originX + Trunc(d * Cosf(a));
            r.y = block.emitter.originY + Trunc(d * Sinf(a));
        }
    } else if (f == 54) {
        int32_t& played = Play().enemyShotSoundPlayed[2];
        if (played == 0) {
            const int laser = Res().EnemyShotSoundTable[2];
            StopSoundHandle(laser);
            PlaySoundHandle(laser, rdv::kPlayBack, 1);
            played += 1;
        }
    } else if (f == 60) {
        block.bullets[0].kind = 100;
        block.bullets[0].angle = theta;
        for (int k = 1; k < kBulletsPerBlock; ++k) {
            BulletRecord& r = block.bullets[k];
            r.kind = 108;
            if (k % 3 == 2) r.grazable = 1;
            r.angle = theta;
        }
    } else if (f == 140) {
        for (BulletRecord& r : block.bullets) r.reserved = 0;
    }
}

void ShotPattern20410(int b, int) {
    const bool hard = DifficultyAtLeast(3);
    const int n = hard ? 6 : 2;
    if (BlockFrame(b) == 0) {
        for (int k = 0; k < n; ++k) {
            FireEnemyBullet(0, b, k);
            Bullet(b, k).angle = k % 2 == 0 ? 0 : 314;
        }
        if (hard) Bullet(b, 2).kind = Bullet(b, 3).kind = 70;
    }
    // Out to both sides, braking to rest at counter 60, then turned on the aim point and speeding up.
    const ShotEmitter& e = Block(b).emitter;
    for (int k = 0; k < kBulletsPerBlock; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        if (c == 60 && e.aimY != r.y)
            r.angle = AngleTo(r.x, r.y, e.aimX, e.aimY) + (hard ? 10 * (1 - k / 2) : 0);
        StepAlong(r, c < 60 ? (4 - c / 15) * 100 : (c / 15 - 4) * 100);
    }
}

void ShotPattern20500(int b, int side) {
    const int32_t n = ByDifficulty(5, 8, 11, 11), d = Play().Difficulty;
    if (BlockFrame(b) == 0)
        for (int k = 0; k < n; ++k) {
            FireEnemyBullet(0, b, k);
            Bullet(b, k).angle = side == 0 ? 0 : 314;
        }
    const int32_t cap = (d + 4) * 50;
    for (int k = 0; k < kBulletsPerBlock; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        if (c < 60) {
            // Sideways, each bullet a little faster than the last, braking to rest at counter 60.
            const float v = static_cast<float>(((k + 1) - c * (k + 1) / 60) * 150);
            r.x += Trunc(v * Cosf(static_cast<float>(r.angle) / 100.0f));
            continue;
        }
        // Then falling, curving outward, up to the cap, the bullet facing its motion.
        const double t = (c - 60) * 314 / 85000.0;
        const int32_t dx = std::min(Trunc((5 * c - 300) * Sin(t)), cap);
        const int32_t dy = std::min(Trunc((5 * c - 300) * Cos(t)), cap);
        r.x += side == 0 ? -dx : dx;
        r.y += dy;
        if (dx != 0 && dy != 0) r.angle = Trunc(100 * Atan2(dy, side == 0 ? -dx : dx));
    }
}

namespace {

// A carrier (bullet 199) flies out aimed plus an offset in half-degrees and drops a cross every 15
// frames while it keeps one of its two carrier kinds; every bullet speeds up with its counter.
void RunCarrier(int b, int32_t offset, int32_t kindA, int32_t kindB) {
    ShotBlock& block = Block(b);
    const int32_t f = block.emitter.frame;
    BulletRecord& carrier = block.bullets[199];
    if (f == 0) {
        FireEnemyBullet(0, b, 199);
        carrier.kind += 10;
        carrier.x = block.emitter.originX;
        carrier.y = block.emitter.originY;
        carrier.reserved = 1;
        if (block.emitter.aimY != carrier.y)
            carrier.angle = HalfDegrees(offset) + AngleTo(carrier.x, carrier.y, block.emitter.aimX, block.emitter.aimY);
    }
    const int32_t since = f - Mod(b, 15);
    if (since >= 15 && since % 15 == 0 && since / 15 - 1 <= 159 && (carrier.kind == kindA || carrier.kind == kindB)) {
        const int k = since / 15 - 1;
        const bool four = Play().Difficulty > 2;
        const int32_t angles[4] = {carrier.angle, 0, carrier.angle + 314, 314};
        for (int j = 0; j < 4; ++j) {
            // A carrier stopped inside the field by a hit drops on; its crosses must stay in the block
            // and must not overwrite the carrier itself.
            const int i = 4 * k + j;
            if ((j % 2 == 0 && !four) || i > 198) continue;
            FireEnemyBullet(0, b, i);
            BulletRecord& r = block.bullets[i];
            r.x = carrier.x;
            r.y = carrier.y;
            r.angle = angles[j];
        }
    }
    for (BulletRecord& r : block.bullets)
        if (Moving(r)) StepAlong(r, r.counter * 100 / 30);
}

} // namespace

void ShotPattern20600(int b, int offset) { RunCarrier(b, offset, 81, 84); }

void ShotPattern20700(int b, int offset) { RunCarrier(b, offset, 81, 86); }

void ShotPattern20800(int b, int) {
    const int32_t f = BlockFrame(b);
    for (int k = 0; k < 130; ++k) {
        if (f != 2 * k) continue;
        FireEnemyBullet(0, b, k);
        Bullet(b, k).angle = k == 0 ? Mod(Player().score, 360) : Bullet(b, 0).angle + 20 * k;
    }
    for (int k = 0; k < kBulletsPerBlock; ++k)
        if (Moving(Bullet(b, k))) StepAlong(Bullet(b, k), (k + 50) * 100 / 65);
}
