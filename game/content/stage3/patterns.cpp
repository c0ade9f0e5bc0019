// Stage 3's boss shot patterns of its own: volleys, the expanding ring, the part stream, the braking
// burst, the turning shedder, the wall bouncers and the edge rain (its rings run the shared aimed ring).
#include "game/content/boss_model.h"
#include "game/content/stage3/stage3.h"
#include "game/play/play.h"

void ShotPattern30200(int b, int) {
    const int32_t w = ByDifficulty(1, 3, 3, 5), f = BlockFrame(b);
    ShotBlock& block = Block(b);
    if (f < 40 && f % 8 == 0) {
        // Five volleys of w, each from the boss's x as it stands, fanned about bullet 0's aim.
        for (int i = f / 8 * w; i < (f / 8 + 1) * w; ++i) {
            FireEnemyBullet(0, b, i);
            BulletRecord& r = block.bullets[i];
            r.x = Enemy(0).x;
            if (i == 0) {
                r.angle = BlockAim(b, r.angle);
                continue;
            }
            const int32_t off = (i % w + 1) / 2 * 314 / 20;
            r.angle = block.bullets[0].angle + (i % 2 == 1 ? off : -off);
        }
    }
    for (BulletRecord& r : block.bullets)
        if (Moving(r)) StepAlong(r, r.counter * 100 / 25 + 200);
}

void ShotPattern30300(int b, int side) {
    const int32_t f = BlockFrame(b);
    ShotBlock& block = Block(b);
    const ShotEmitter& e = block.emitter;
    if (f == 0)
        for (int k = 0; k < 10; ++k) {
            FireEnemyBullet(0, b, k);
            block.bullets[k].angle = k == 0 ? BlockAim(b, block.bullets[0].angle) : block.bullets[0].angle + k * 628 / 10;
        }
    // A ring placed around the origin, its radius growing by 0.8 px a frame while it turns slowly.
    for (BulletRecord& r : block.bullets) {
        if (!Moving(r)) continue;
        if (f % 2 == 0) r.angle += 1;
        const float a = static_cast<float>(r.angle) / 100.0f, radius = static_cast<float>(f * 80);
        const int32_t dx = Trunc(radius * Cosf(a));
        r.x = side == 0 ? e.originX - dx : e.originX + dx;
        r.y = e.originY - Trunc(radius * Sinf(a));
    }
}

void ShotPattern30600(int b, int) {
    const int32_t n = ByDifficulty(50, 120, 90, 120), f = BlockFrame(b), d = Play().Difficulty;
    ShotBlock& block = Block(b);
    if (f == 0) {
        // The stream comes from the boss's second part.
        block.emitter.originX = Enemy(1).x;
        block.emitter.originY = Enemy(1).y;
    }
    if (f < n) {
        FireEnemyBullet(0, b, f);
        BulletRecord& r = block.bullets[f];
        if (f == 0) r.angle = BlockAim(b, r.angle);
        else r.angle = block.bullets[0].angle - Trunc(Sin(f * kGamePi / 40) * 200);
    }
    for (int k = 0; k < kBulletsPerBlock; ++k) {
        BulletRecord& r = block.bullets[k];
        if (!Moving(r)) continue;
        if (r.counter == 2) {
            if (k != n - 1) {
                r.kind = 9;
            } else {
                // The last one turns on the player, or directly away below Hard.
                const int32_t toPlayer = AngleTo(r.x, r.y, Player().x, Player().y);
                r.angle = d >= 3 ? toPlayer : 314 + toPlayer;
            }
        }
        StepAlong(r, (k + 40) * 100 / 65);
        if (r.kind == 20) StepAlong(r, (k + 10 * d) * 100 / 120);
    }
}

namespace {

// A link of a chain shed by bullet 0: kind 9 at bullet 0's place, its direction from the clock.
void ReleaseChainLink(int b, int k) {
    FireEnemyBullet(0, b, k);
    BulletRecord& r = Bullet(b, k);
    const BulletRecord& lead = Bullet(b, 0);
    r.kind = 9;
    r.x = lead.x;
    r.y = lead.y;
    r.angle = WrapMul(Play().StageFrame, 100);
}

} // namespace

void ShotPattern30700(int b, int) {
    const int32_t m = ByDifficulty(5, 15, 22, 34), f = BlockFrame(b);
    ShotBlock& block = Block(b);
    BulletRecord& lead = block.bullets[0];
    if (f == 0) {
        FireEnemyBullet(0, b, 0);
        lead.angle = BlockAim(b, lead.angle);
    }
    // Near an edge or the top the lead is held at counter 113, which brakes it to 1 px a frame.
    if ((lead.x < 14001 || lead.x > 49999 || lead.y < 1000) && lead.counter < 10000) lead.counter = 113;
    const int k = f - 120;
    if (k >= 1 && k <= m - 1) {
        const BulletRecord& before = block.bullets[k - 1];
        if (before.reserved && before.kind != 190) {
            ReleaseChainLink(b, k);
            if (k == 1) lead.reserved = 0;
        }
    }
    for (BulletRecord& r : block.bullets) {
        if (!Moving(r)) continue;
        if (r.kind == 9) StepAlong(r, 100);
        else if (r.kind >= 10 && r.counter < 121) StepAlong(r, (5 - r.counter / 24) * 100);
    }
}

void ShotPattern30800(int b, int side) {
    const int32_t n = ByDifficulty(15, 20, 32, 40), interval = ByDifficulty(3, 3, 2, 2), f = BlockFrame(b);
    ShotBlock& block = Block(b);
    BulletRecord& lead = block.bullets[0];
    if (f == 0) {
        FireEnemyBullet(0, b, 0);
        lead.angle = side == 0 ? 0 : 314;
    }
    if (f == 80) {
        block.emitter.aimX = Player().x;
        block.emitter.aimY = Player().y;
        if (lead.y != block.emitter.aimY) lead.angle = AngleTo(lead.x, lead.y, block.emitter.aimX, block.emitter.aimY);
    }
    // The lead sheds a chain whose directions follow the clock.
    const int32_t since = f - 80;
    if (since > 0 && since % interval == 0 && since / interval <= n - 1 && lead.reserved) {
        ReleaseChainLink(b, since / interval);
    }
    for (BulletRecord& r : block.bullets) {
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        if (r.kind == 9) StepAlong(r, 100);
        else if (r.kind >= 10 && c < 61) StepAlong(r, Trunc((2.5 - c / 24) * 100));
        else if (r.kind >= 10 && c >= 80) StepAlong(r, c / 24 * 100);
    }
}

void ShotPattern30900(int b, int) {
    const int32_t n = ByDifficulty(40, 60, 100, 150), f = BlockFrame(b);
    ShotBlock& block = Block(b);
    if (f % 4 == 0 && f / 4 < n) {
        const int k = f / 4;
        FireEnemyBullet(0, b, k);
        BulletRecord& r = block.bullets[k];
        r.kind = 15;
        if (k == 0) r.angle = 314 / (Mod(Player().score, 360) + 1);
        else r.angle = (k + 20 * b) * 100 + block.bullets[0].angle;
    }
    // Out along the fan; a bullet that reaches x 130 or 510 px turns back horizontally at 0.5 px a frame.
    for (int k = 0; k < kBulletsPerBlock; ++k) {
        BulletRecord& r = block.bullets[k];
        if (!Moving(r)) continue;
        if (r.kind != 19) {
            StepAlong(r, (k + 50) * 100 / 65);
            if (r.x < 13000 || r.x > 51000) r.kind = 19;
        } else {
            const float a = static_cast<float>(r.angle) / 100.0f;
            r.x += Trunc(Cosf(a) * -50.0f);
            r.y += Trunc(Sinf(a) * 50.0f);
        }
    }
}

void ShotPattern31000(int b, int edge) {
    const int32_t n = ByDifficulty(5, 10, 15, 18), f = BlockFrame(b);
    ShotBlock& block = Block(b);
    if (f % 2 == 0 && f / 2 < n) {
        const int k = f / 2;
        FireEnemyBullet(0, b, k);
        BulletRecord& r = block.bullets[k];
        if (k % 2 == 0) r.kind = 0;
        else if (k % 6 == 3) r.kind = 20;
        else if ((k + b) % 22 == 11) r.kind = 30;
        r.glow = 0;
        const int32_t t = WrapAdd(WrapAdd(231 * b, Player().score / 100), 277 * k);
        switch (edge) {
        case 0: r.x = Mod(t, 640) * 100, r.y = 0; break;
        case 1: r.x = Mod(t, 640) * 100, r.y = 48000; break;
        case 2: r.x = 10000, r.y = Mod(t, 480) * 100; break;
        default: r.x = 54000, r.y = Mod(t, 480) * 100; break;
        }
        r.angle = AngleTo(r.x, r.y, 32000, 24000);
    }
    // Aimed at the centre, faster for the larger kinds; switched off on reaching the centre.
    for (BulletRecord& r : block.bullets) {
        if (!Moving(r)) continue;
        const int32_t base = r.kind < 10 ? 160 : r.kind < 20 ? 280 : 200;
        StepAlong(r, 10 * r.counter / 16 + base);
        if (r.x > 31500 && r.x < 32500 && r.y > 23500 && r.y < 24500) r.reserved = 0;
    }
}
