// The shot patterns of the stage 4 boss that the first character meets: the mid-boss parts' fans
// and rings, the star sprays, the laser bars and lines, and the bouncing bars.
#include "game/content/stage4/bullets.h"
#include "game/content/stage4/stage4.h"

using namespace content;

namespace {

int32_t Dif() { return Play().Difficulty; }
int32_t Frame(int b) { return Block(b).emitter.frame; }

// Moves every taken bullet 0..count-1 that is not a cancelled one.
void MoveTaken(int b, int count, int32_t speed) {
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (bu.reserved && bu.kind != kCancelledKind) MoveAlong(bu, static_cast<float>(speed));
    }
}

// Sets bullet k as part of a laser or bar without a sound.
void SetBullet(BulletRecord& bu, int kind, bool grazable, bool shielded) {
    bu.reserved = 1;
    bu.kind = kind;
    bu.grazable = grazable ? 1 : 0;
    if (shielded) bu.protectedFlag = 1;
}

// Bullets 1..last become the live body of a laser: `kind`, the head's angle, every third grazable.
void LightLaserBody(int b, int last, int kind) {
    const int32_t angle = Bullet(b, 0).angle;
    for (int k = 1; k <= last; ++k) {
        BulletRecord& bu = Bullet(b, k);
        bu.kind = kind;
        bu.angle = angle;
        if (k % 3 == 2) bu.grazable = 1;
    }
}

void FreeBullets(int b, int first, int last) {
    for (int k = first; k <= last; ++k) Bullet(b, k).reserved = 0;
}

} // namespace

// Parallel shots from the right-hand part, aimed by the first one.
void ShotPattern40200(int b, int n) {
    static constexpr int32_t kOffsets[5] = {0, -1400, 1400, -2800, 2800};
    const ShotEmitter& em = Block(b).emitter;
    if (em.frame == 0) {
        const EnemyRecord& part = Enemy(1);
        for (int k = 0; k < n && k < 5; ++k) {
            FireEnemyBullet(0, b, k);
            BulletRecord& bu = Bullet(b, k);
            bu.x = WrapAdd(part.x, kOffsets[k]);
            bu.y = part.y;
            if (k == 0)
                AimInto(bu.angle, bu.x, bu.y, em.aimX, em.aimY);
            else
                bu.angle = Bullet(b, 0).angle;
        }
    }
    MoveTaken(b, kBulletsPerBlock, 400);
}

// A fan of 58 from the left-hand part with a gap around the aimed direction.
void ShotPattern40210(int b, int) {
    const ShotEmitter& em = Block(b).emitter;
    if (em.frame == 0) {
        const EnemyRecord& part = Enemy(2);
        BulletRecord& first = Bullet(b, 0);
        AimInto(first.angle, part.x, part.y, em.aimX, em.aimY);
        for (int k = 2; k <= 59; ++k) {
            FireEnemyBullet(0, b, k);
            BulletRecord& bu = Bullet(b, k);
            bu.x = part.x;
            bu.y = part.y;
            int32_t offset = (k / 2 * 5 + 10) * 2;
            bu.angle = (k % 2 == 0) ? WrapAdd(first.angle, offset) : WrapSub(first.angle, offset);
        }
    }
    MoveTaken(b, kBulletsPerBlock, 400);
}

// A fast ring from the left-hand part that turns slow at the edge of a box and homes back on where
// the player stood.
void ShotPattern40310(int b, int n) {
    const ShotEmitter& em = Block(b).emitter;
    n = n < 0 ? 0 : (n > kBulletsPerBlock ? kBulletsPerBlock : n);
    if (em.frame == 0) {
        const EnemyRecord& part = Enemy(2);
        for (int k = 0; k < n; ++k) {
            FireEnemyBullet(0, b, k);
            BulletRecord& bu = Bullet(b, k);
            bu.x = part.x;
            bu.y = part.y;
            if (k == 0)
                AimInto(bu.angle, bu.x, bu.y, em.aimX, em.aimY);
            else
                bu.angle = WrapAdd(Bullet(b, k - 1).angle, 628 / n);
        }
    }
    for (int k = 0; k < n; ++k) {
        BulletRecord& bu = Bullet(b, k);
        // Only a live bullet turns back: a cancelled or harmless one must stay what it became.
        bool live = bu.reserved && bu.kind != 70 && bu.kind != kCancelledKind && bu.kind != kHarmlessKind;
        if (live && (bu.x < 13000 || bu.x > 51000 || bu.y < 10 || bu.y > 47000)) {
            bu.kind = 70;
            AimInto(bu.angle, bu.x, bu.y, em.aimX, em.aimY);
        }
        if (!bu.reserved) continue;
        if (bu.kind == 76)
            MoveAlong(bu, 500.0f);
        else if (bu.kind == 70)
            MoveAlong(bu, 100.0f);
    }
}

// A star spiral that flies out, stops, and comes back toward the boss bullet after bullet.
void ShotPattern40400(int b, int) {
    const int32_t n = ByDifficulty(2, 4, 7, 10);
    const int32_t m = ByDifficulty(40, 95, 135, 180);
    const int32_t v = ByDifficulty(30, 60, 90, 140);
    const int32_t t = Frame(b);
    const int count = 20 * n;
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (bu.kind >= 170 || t != 4 * k / n) continue;
        FireEnemyBullet(1, b, k);
        bu.kind = 150 + (b / 3) % 7;
        double spiral = static_cast<double>(Play().StageFrame / 7) * (kGamePi * 3) + static_cast<double>(628 * k / m);
        int32_t angle = Trunc(spiral);
        bu.angle = (b % 2 == 1) ? WrapSub(0, angle) : angle;
        if (k % 9 >= 6) {
            // Six of every nine fly; the others are given back at once (their sound still plays).
            bu.reserved = 0;
            bu.y = 0;
        }
    }
    const EnemyRecord& boss = Enemy(0);
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (!bu.reserved || bu.kind >= 170) continue;
        const int32_t c = bu.counter;
        int32_t s;
        if (c < 25)
            s = (25 - c) * v / 10;
        else if (c == 25 || c >= k + 26)
            s = 10 * (c - k + 94) / 18;
        else
            s = 0;
        const float speed = static_cast<float>(WrapMul(3, s));
        bu.x = WrapAdd(bu.x, StepX(bu.angle, speed));
        if (c == k + 26) AimInto(bu.angle, bu.x, bu.y, boss.x, boss.y);
        bu.y = WrapAdd(bu.y, StepY(bu.angle, speed));
    }
}

// The upward star spray whose volleys take seven courses in turn by their block.
void ShotPattern40500(int b, int) {
    const int32_t n = ByDifficulty(18, 33, 53, 96);
    const int32_t t = Frame(b);
    const int32_t course = b % 7;
    const int32_t px = Player().x, py = Player().y;
    for (int k = 0; k < n; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == k / 10) {
            FireEnemyBullet(1, b, k);
            bu.protectedFlag = 1;
            bu.angle = Mod(WrapAdd(WrapMul(31 + 23 * k, k), 13 * b * b), 360) * 314 / 360 + 314;
        }
        if (t == 91) {
            switch (course) {
            case 0:
                bu.kind = 150;
                if (py != bu.y) bu.angle = AimAngle(py / 100 - bu.y / 100, px / 100 - bu.x / 100 + k % 20 - 10);
                break;
            case 1:
                bu.kind = 152;
                bu.angle = Mod(WrapAdd(WrapMul(13 + 31 * k, k), 23 * b * b), 360);
                break;
            case 2:
                bu.kind = 153;
                bu.angle = WrapAdd(bu.angle, 314);
                break;
            case 3:
                bu.kind = 154;
                bu.angle = bu.x <= 32000 ? 78 : 235;
                break;
            case 4:
                bu.kind = 151;
                bu.angle = 157;
                break;
            case 5:
                bu.kind = 156;
                AimInto(bu.angle, bu.x, bu.y, px + k % 20 - 10, py - 9000);
                break;
            default:
                bu.kind = 155;
                bu.angle = bu.x >= 32000 ? 78 : 235;
                break;
            }
        }
        const int32_t c = bu.counter;
        if (bu.reserved && c < 90) {
            float v = (3.0f - static_cast<float>(c) / 30.0f) * static_cast<float>(20 * Dif() + 50 - 6 * course);
            MoveAlong(bu, v);
        } else if (c > 300) {
            MoveAlong(bu, static_cast<float>(2 * c - 600));
        }
        if (bu.reserved && bu.kind == 155) {
            if (bu.x > 50000) bu.angle = 235;
            if (bu.x < 14000) bu.angle = 78;
        }
    }
}

// Laser bars from the top of the field, each laid within 78 of the aim.
void ShotPattern40600(int b, int) {
    const ShotEmitter& em = Block(b).emitter;
    const int count = 50 * Dif();
    if (em.frame == 0) {
        const int32_t laserKind = Bullet(b, 0).kind;
        const int32_t sx = laserKind == 120 ? 16000 : (laserKind == 126 ? 48000 : em.originX);
        const int32_t sy = 3000;
        for (int k = 0; k < count; ++k) {
            FireEnemyBullet(2, b, k);
            BulletRecord& bu = Bullet(b, k);
            if (k % 25 == 0) {
                const int32_t g = k / 25;
                bu.x = sx;
                bu.y = sy;
                if (em.aimY != em.originY) {
                    int32_t mix = WrapAdd(WrapAdd(100 * g * (88 / Dif()), (b + 100) * (b + 100)),
                                          WrapMul(Play().StageFrame, b));
                    int32_t j = Mod(mix, 180) * 314 / 360;
                    float a = 100.0f * Atan2f(static_cast<float>(em.aimY - sy), static_cast<float>(em.aimX - sx));
                    bu.angle = Trunc(a + static_cast<float>(j - 78));
                }
                bu.grazable = 0;
            } else {
                FormLineFollower(b, k, sx, sy);
                bu.grazable = static_cast<uint8_t>(k % 2);
            }
        }
    }
    for (int k = 0; k < count; ++k) MoveAlong(Bullet(b, k), 200.0f);
}

// Four stars from a wandering part, each sent away from the nearest edge.
void ShotPattern40710(int b, int p) {
    const int32_t t = Frame(b);
    const EnemyRecord& part = Enemy(p);
    for (int k = 0; k < 4; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == 25 * k) {
            FireEnemyBullet(1, b, k);
            bu.x = part.x;
            bu.y = part.y;
            if (bu.x < 15000) bu.angle = 0;
            if (bu.x > 49000) bu.angle = 314;
            if (bu.y < 6000) bu.angle = 157;
            if (bu.y > 42000) bu.angle = 471;
        }
        if (bu.reserved && bu.kind != kCancelledKind && bu.counter > 60) MoveAlong(bu, 150.0f);
    }
}

// A cross of four laser bars turning about the screen centre, warning for 121 frames.
void ShotPattern40800(int b, int s) {
    const int32_t t = Frame(b);
    const int32_t base = WrapAdd(Div(WrapMul(Play().StageFrame, 280), (10 - Dif()) * 40), s * 314 / 4);
    static constexpr int32_t kSpokes[4] = {0, 314, 157, -157};
    const int32_t radius = 9000 + 10000 * s;
    for (int k = 0; k < 100; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (bu.kind == kCancelledKind) continue;
        if (bu.counter == 0) FireEnemyBullet(2, b, k);
        bu.protectedFlag = 1;
        if (k % 25 == 0) {
            bu.angle = WrapAdd(base, kSpokes[k / 25]);
            bu.x = 32000 + StepX(bu.angle, static_cast<float>(radius));
            bu.y = 24000 + StepY(bu.angle, static_cast<float>(radius));
        } else {
            const BulletRecord& leader = Bullet(b, k - k % 25);
            FormLineFollower(b, k, leader.x, leader.y);
            bu.kind = t <= 120 ? 128 : kHitBulletKind;
            if (bu.counter % 60 == 0) bu.grazable = static_cast<uint8_t>(k % 2);
        }
    }
}

// A laser line from a point at the top, aimed (and on the harder difficulties turned aside).
void ShotPattern40900(int b, int k) {
    const ShotEmitter& em = Block(b).emitter;
    const int32_t t = em.frame;
    BulletRecord& head = Bullet(b, 0);
    if (t == 0) {
        const int32_t sx = (k / 3) * 7600 + (k % 3 == 0 ? 15000 : 18800);
        const int32_t sy = 9000;
        SetBullet(head, k % 3 == 0 ? 110 : 116, true, true);
        head.x = sx;
        head.y = sy;
        AimInto(head.angle, sx, sy, em.aimX, em.aimY);
        // The side lasers turn by a step that has no meaning below Hard; there they stay aimed.
        const int32_t side = Div(314, (5 * Dif() - 10) * 2);
        if (k % 3 == 1) head.angle = WrapAdd(head.angle, side);
        if (k % 3 == 2) head.angle = WrapSub(head.angle, side);
        MoveAlong(head, 500.0f);
        for (int i = 1; i <= 164; ++i) SetBullet(Bullet(b, i), 118, false, true);
        LayLaserLine(b, 164);
        BulletRecord& foot = Bullet(b, 165);
        foot.reserved = 1;
        foot.x = sx;
        foot.y = sy;
        foot.kind = head.kind - 100;
    }
    if (t == 94 || t == 100) PlayLaserSound();
    if (t == 100) {
        head.kind -= 10;
        LightLaserBody(b, 164, kHitBulletKind);
    }
    if (t == (5 * Dif() + 75) * 4) FreeBullets(b, 0, 165);
}

// A laser joining two orbiting parts, burning from T to 179 and starting again.
void ShotPattern41000(int b, int) {
    ShotEmitter& em = Block(b).emitter;
    const int32_t t = em.frame;
    const int32_t burn = 160 - 13 * Dif();
    const EnemyRecord& own = Enemy(b % 6 + 1);
    const EnemyRecord& partner = Enemy(b < 7 ? (b + 1) % 6 + 1 : (b + 4) % 6 + 1);
    BulletRecord& head = Bullet(b, 0);
    if (t == 0) {
        head.reserved = 1;
        head.grazable = 1;
    }
    for (int k = 0; k <= 164; ++k) {
        BulletRecord& bu = Bullet(b, k);
        bu.protectedFlag = 1;
        bu.x = own.x;
        bu.y = own.y;
        AimInto(bu.angle, own.x, own.y, partner.x, partner.y);
        if (k >= 1 && t >= burn) {
            PlaceOnBar(bu, k, head.x, head.y, head.angle, 300 * k);
            bu.kind = kHitBulletKind;
        }
    }
    if (t == burn - 6) PlayLaserSound();
    if (t == burn) {
        head.kind -= 10;
        for (int k = 1; k <= 164; ++k) {
            Bullet(b, k).reserved = 1;
            Bullet(b, k).grazable = k % 3 == 2 ? 1 : 0;
        }
    }
    if (t == 180) {
        head.kind += 10;
        for (int k = 1; k < kBulletsPerBlock; ++k) {
            Bullet(b, k).reserved = 0;
            Bullet(b, k).grazable = 0;
        }
        em.frame = 1;
    }
}

// Long laser lines through the boss, the lines of one volley spread over half a turn.
void ShotPattern41100(int b, int) {
    const int32_t t = Frame(b);
    BulletRecord& head = Bullet(b, 0);
    if (t == 0) {
        const EnemyRecord& boss = Enemy(0);
        const int32_t d = Dif();
        SetBullet(head, 115, true, true);
        head.x = boss.x;
        head.y = boss.y;
        int32_t turn = Mod(WrapAdd(Play().StageFrame / d, Player().score / 1200), 720);
        head.angle = WrapAdd(turn, (240 / d) * b * 314 / 720);
        for (int i = 1; i <= 199; ++i) SetBullet(Bullet(b, i), 118, false, true);
        LayLaserLine(b, 199);
    }
    if (t == 54) PlayLaserSound();
    if (t == 60) {
        head.kind = 105;
        LightLaserBody(b, 199, kHitBulletKind);
    }
    if (t == 120) FreeBullets(b, 0, 199);
}

// Four laser bars fanned from the boss, each bouncing once off the edge of an inner box.
void ShotPattern41200(int b, int) {
    const ShotEmitter& em = Block(b).emitter;
    const bool aimLevel = em.aimY == em.originY;
    if (em.frame == 0) {
        const int32_t base = ByDifficulty(379, 327, 267, 223);
        const int32_t spread = ByDifficulty(210, 330, 470, 570);
        for (int k = 0; k < kBulletsPerBlock; ++k) Bullet(b, k).kind = 120;
        for (int k = 0; k < 100; ++k) {
            FireEnemyBullet(2, b, k);
            BulletRecord& bu = Bullet(b, k);
            if (k % 25 == 0) {
                bu.grazable = 0;
                if (!aimLevel) {
                    int32_t mix = WrapAdd(WrapAdd((b + 100) * (b + 100), WrapMul(Play().StageFrame, b)), 40 * k / 25);
                    int32_t x = Mod(mix, spread);
                    bu.angle = base + Trunc(static_cast<double>(x) * 314.0 / 360.0);
                }
            } else {
                FormLineFollower(b, k, em.originX, em.originY);
                bu.grazable = static_cast<uint8_t>(k % 2);
            }
        }
    }
    for (int k = 0; k < kBulletsPerBlock; ++k) MoveAlong(Bullet(b, k), 300.0f);
    for (int j = 0; j < 100; j += 25) {
        const BulletRecord& old = Bullet(b, j);
        BulletRecord& fresh = Bullet(b, j + 100);
        if (old.kind != 120 || !old.reserved || fresh.kind == 126) continue;
        bool outside = old.x < 13001 || old.x > 50999 || old.y < 2501 || old.y > 44999;
        if (!outside || aimLevel) continue;
        fresh.kind = 126;
        fresh.reserved = 1;
        fresh.grazable = 0;
        fresh.x = old.x;
        fresh.y = old.y;
        // Mirrored at the top or bottom, else at the side.
        fresh.angle = (old.y <= 2500 || old.y >= 45000) ? WrapSub(0, old.angle) : WrapSub(314, old.angle);
        for (int k = j + 101; k <= j + 124; ++k) {
            FormLineFollower(b, k, old.x, old.y);
            Bullet(b, k).grazable = static_cast<uint8_t>(k % 2);
        }
    }
}

// A fan of seven laser lines from the boss around the aim.
void ShotPattern41210(int b, int k) {
    const ShotEmitter& em = Block(b).emitter;
    const int32_t t = em.frame;
    BulletRecord& head = Bullet(b, 0);
    if (t == 0) {
        const EnemyRecord& boss = Enemy(0);
        SetBullet(head, 110 + k, true, true);
        head.x = boss.x;
        head.y = boss.y;
        AimInto(head.angle, boss.x, boss.y, em.aimX, em.aimY);
        const int32_t offset = (k + 1) / 2 * 39;
        head.angle = (k % 2 == 0) ? WrapAdd(head.angle, offset) : WrapSub(head.angle, offset);
        MoveAlong(head, 500.0f);
        for (int i = 1; i <= 164; ++i) SetBullet(Bullet(b, i), 118, false, true);
        LayLaserLine(b, 164);
    }
    if (t == 94) PlayLaserSound();
    if (t == 100) {
        head.kind = 100 + k;
        LightLaserBody(b, 164, 108);
    }
    if (t == 200) FreeBullets(b, 0, 164);
}
