// Stage 1's boss shot patterns 10100 to 10700.
#include <algorithm>

#include "game/content/boss_model.h"
#include "game/content/stage1/stage1.h"
#include "game/play/play.h"

namespace {

// A ring of perStep * n bullets (n = 1, 2, 4, 8 by difficulty), n every 4 frames, turning with the clock.
void ReleaseTurningRing(int b, int32_t perStep) {
    const int32_t n = ByDifficulty(1, 2, 4, 8), f = BlockFrame(b);
    for (int i = 0; i < perStep * n; ++i) {
        if (f != 4 * i / n) continue;
        FireEnemyBullet(0, b, i);
        Bullet(b, i).angle = 628 * i / (perStep * n) + Play().StageFrame / 7 * 11;
    }
}

} // namespace

void ShotPattern10100(int b, int) {
    ReleaseTurningRing(b, 15);
    // Out fast, slowing to a stop over 20 frames, a hang, and off again from counter 100.
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        int32_t s = 0;
        if (c < 20) s = (20 - c) * 8;
        else if (c == 20 || c == 100) s = 80;
        else if (c > 100) s = (c + 80) * 80 / 280;
        StepAlong(r, 4 * s);
    }
}

void ShotPattern10200(int b, int) {
    ReleaseTurningRing(b, 10);
    // Each bullet hangs until counter 50 + i, then turns on the player and flies off.
    for (int i = 0; i < kBulletsPerBlock; ++i) {
        BulletRecord& r = Bullet(b, i);
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        int32_t s = 0;
        if (c < 20) s = (20 - c) * 8;
        else if (c == 20 || c >= 50 + i) s = 120;
        if (c == 50 + i && Player().y != r.y) r.angle = AngleTo(r.x, r.y, Player().x, Player().y);
        StepAlong(r, 4 * s);
    }
}

void ShotPattern10300(int b, int) {
    const int32_t m = ByDifficulty(0, 1, 2, 4), f = BlockFrame(b);
    if (f == 0) {
        const int32_t aim = BlockAim(b, Bullet(b, 0).angle);
        for (int i = 0; i < 4 * m + 2; ++i) {
            FireEnemyBullet(0, b, i);
            BulletRecord& r = Bullet(b, i);
            if (i % 2 == 1) r.kind = 4;
            // Pairs fan out from the aim in steps of 314 / 30, first to one side, then the other.
            const int32_t step = (i + 2) / 4 % (m + 1) * 314 / 30;
            r.angle = i % 4 <= 1 ? aim + step : aim - step;
        }
    }
    const int32_t base = std::max(500 - Trunc(2.5 * f), 200);
    for (BulletRecord& r : Block(b).bullets)
        if (Moving(r)) StepAlong(r, r.kind < 10 ? base / 2 : base * (14 * m + 64) / 100);
}

void ShotPattern10400(int b, int) {
    const int32_t count = ByDifficulty(20, 40, 100, 150), f = BlockFrame(b), variant = b % 6;
    const EnemyRecord& boss = Enemy(0);
    for (int i = 0; i < count; ++i) {
        if (f != i * (600 / count)) continue;
        FireEnemyBullet(0, b, i);
        BulletRecord& r = Bullet(b, i);
        r.kind = 4;
        r.x = boss.x;
        r.y = boss.y;
        const int32_t term = Mod(WrapMul(i, Play().StageFrame), 191) / 2;
        constexpr int32_t kOffset[6] = {-78, -98, -117, 431, 412, 392};
        r.angle = variant < 3 ? term + kOffset[variant] : kOffset[variant] - term;
    }
    // Falling arcs: a sideways drift that grows with the counter, right for even blocks, left for odd.
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        const float a = static_cast<float>(r.angle) / 100.0f;
        r.y += Trunc(2.5 * c + static_cast<double>(300.0f * Sinf(a)));
        if (b % 2 == 0) r.x += Trunc(static_cast<float>(4 * c / 10) - 120.0f * Cosf(a));
        else r.x -= Trunc(static_cast<float>(4 * c / 10) + 120.0f * Cosf(a));
    }
}

void ShotPattern10500(int b, int) {
    const int32_t base = ByDifficulty(40, 50, 75, 90), f = BlockFrame(b);
    BulletRecord& centre = Bullet(b, 0);
    if (f == 0) {
        for (int i = 0; i < 7; ++i) FireEnemyBullet(0, b, i);
        centre.angle = BlockAim(b, centre.angle);
        centre.kind = 20;
    }
    if (Moving(centre)) StepAlong(centre, Trunc(3.8 * base));
    // Six satellites on a circle around bullet 0, a degree further each frame, 60 degrees apart.
    for (int i = 1; i <= 6; ++i) {
        BulletRecord& r = Bullet(b, i);
        if (!centre.reserved) {
            r.reserved = 0;
            continue;
        }
        if (!Moving(r)) continue;
        const double theta = static_cast<double>((f + 60 * i) * 628) / 36000.0;
        r.x = centre.x + Trunc(Sin(theta) * 60 * base);
        r.y = centre.y + Trunc(Cos(theta) * 60 * base);
    }
}

void ShotPattern10600(int b, int k) {
    const int32_t count = ByDifficulty(50, 85, 105, 120), f = BlockFrame(b);
    const bool odd = k % 2 == 1;
    for (int i = 0; i < count; ++i) {
        if (f != 2 * i) continue;
        FireEnemyBullet(0, b, i);
        BulletRecord& r = Bullet(b, i);
        r.kind = 10;
        if (i == 0) r.angle = odd ? (k / 2 + 2) * 40 : WrapMul(-6 - WrapMul(k / 2, Play().StageFrame), 40);
        else r.angle = Bullet(b, 0).angle + 70 * i;
    }
    // The variants mirror left and right by k's parity; away from the boss the bullets change colour.
    const EnemyRecord& boss = Enemy(0);
    for (int i = 0; i < kBulletsPerBlock; ++i) {
        BulletRecord& r = Bullet(b, i);
        if (!Moving(r)) continue;
        const float a = static_cast<float>(r.angle) / 100.0f;
        const float v = static_cast<float>(20 * (i + 60) / 11);
        r.y += Trunc(Sinf(a) * v);
        const int32_t dx = Trunc(Cosf(a) * v);
        r.x += odd ? dx : -dx;
        const int32_t px = (r.x - boss.x) / 100, py = (r.y - boss.y) / 100;
        if (px * px + py * py > 4000) r.kind = 13;
    }
}

void ShotPattern10700(int b, int) {
    const int32_t f = BlockFrame(b), d = Play().Difficulty, frame = Play().StageFrame;
    BulletRecord& carrier = Bullet(b, 0);
    // The fall speed of the drops comes with the phase's kind, which the start wrote into every bullet.
    const int32_t kind = Bullet(b, 1).kind;
    const int32_t r = kind == 4 ? 4 : kind == 14 ? 2 : 1;
    for (int i = 0; i < 40; ++i) {
        if (f != (Mod(b, 30) + (9 - d) * 20) * i / r) continue;
        if (i == 0) {
            FireEnemyBullet(0, b, 0);
            carrier.kind = 32;
            carrier.glow = 0;
            const bool even = b % 2 == 0;
            carrier.x = (even ? Mod(frame, 41) + 90 : 540 - Mod(frame, 41)) * 100;
            carrier.y = (Mod(frame, 183) + 20) * 100;
            carrier.angle = even ? 0 : 314;
        } else if (Moving(carrier)) {
            FireEnemyBullet(0, b, i);
            BulletRecord& drop = Bullet(b, i);
            drop.x = carrier.x;
            drop.y = carrier.y;
            drop.glow = 0;
            drop.angle = 157;
        }
    }
    // Bullet 0 crosses at 1 px a frame; the drops fall at 4, 2 or 1 px a frame by their kind.
    for (BulletRecord& q : Block(b).bullets) {
        if (!Moving(q)) continue;
        const float a = static_cast<float>(q.angle) / 100.0f;
        q.x += Trunc(Cosf(a) * 100.0f);
        const float fall = q.kind < 10 ? 400.0f : q.kind < 20 ? 200.0f : q.kind < 30 ? 100.0f : 0.0f;
        q.y += Trunc(Sinf(a) * fall);
    }
}
