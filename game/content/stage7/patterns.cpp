// Stage 7's boss shot patterns 70100 to 71440 and the escorts' lasers 71210 / 71220: each runs once a
// frame for its block, releases ("release": with a sound, reserved, grazable, at the block's origin) or
// sets (reserved directly, no sound) its bullets and moves the ones it owns.
#include "game/content/stage7/stage7.h"

#include "game/content/stage6/shared.h"
#include "game/play/play.h"

namespace {

int Difficulty() { return Play().Difficulty; }
int32_t Score() { return Player().score; }
int32_t Clock() { return Play().StageFrame; }

// The laser sound alone (the shot sound's once-a-frame rule still holds).
void LaserSound() { FireEnemyBullet(2, -1, 0); }

// Sets a bullet reserved without a sound, with the flags the pattern names.
void Set(BulletRecord& b, uint8_t grazable, uint8_t guarded) {
    b.reserved = 1;
    b.grazable = grazable;
    b.protectedFlag = guarded;
}

// A line-star group: its bullets released together, the leader placed and turned by the caller
// (`place`), then the bar laid out from it.
template <typename Place>
void ReleaseStar(int b, int leader, int size, int sound, Place place) {
    ReleaseRun(b, leader, size, sound);
    place(Bullet(b, leader));
    LayBar(b, leader, size);
}

void MoveAllAlong(int b, int32_t speed) {
    for (BulletRecord& r : Block(b).bullets)
        if (Moving(r)) StepAlong(r, speed);
}

} // namespace

// A fountain from the body: the bullets rise, then fall faster and faster.
void ShotPattern70100(int b, int) {
    const int32_t t = BlockFrame(b);
    for (int k = 0; k < 20; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (r.kind == 190) continue;
        if (t == 0) {
            FireEnemyBullet(4, b, k);
            PlaceAtSlot(r, 0);
            if ((k + b) % 2 == 0) r.kind -= 10;
            if ((k + b) % 4 == 0) r.kind -= 10;
            const int32_t turn = Mod(WrapAdd(WrapAdd(WrapMul(37, Clock()), 323 * k + 123 * b),
                                             WrapAdd(Player().x, Player().y)),
                                     360);
            r.angle = turn * 314 / 720 + 78;
        }
        r.x += AlongX(r.angle, 200.0f);
        r.y += AlongY(r.angle, 100.0f) * (r.counter / 6 - 3);
    }
}

// A star of seven bars that pulses out from the body.
void ShotPattern70110(int b, int) {
    const int32_t t = BlockFrame(b);
    if (t == 0)
        for (int g = 0; g < 7; ++g)
            ReleaseStar(b, 25 * g, 25, 2, [g](BulletRecord& lead) {
                PlaceAtSlot(lead, 0);
                lead.angle = g * 314 / 7 + 22;
            });
    const float pulse = static_cast<float>(Cos(t * kGamePi / 20) * 200 + 200);
    for (BulletRecord& r : Block(b).bullets)
        if (Moving(r)) StepAlongBy(r, pulse);
}

// A spray in every direction whose speed goes by the bullet's colour; the fastest are mirrored on odd
// blocks.
void ShotPattern70200(int b, int) {
    const int32_t t = BlockFrame(b);
    for (int k = 0; k < kBulletsPerBlock; ++k) {
        if (t != 19 * k / 2) continue;
        FireEnemyBullet(4, b, k);
        BulletRecord& r = Bullet(b, k);
        r.protectedFlag = 1;
        PlaceAtSlot(r, 0);
        const int32_t turn = Mod(WrapAdd(WrapAdd(WrapMul(37, Clock()), WrapMul(523 + 11 * k, k)),
                                         WrapAdd(WrapAdd(Player().y, Player().x), b + 379)),
                                 720);
        r.angle = turn * 314 / 360;
    }
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        if (r.kind < 10) {
            r.x += AlongX(r.angle, b % 2 ? -400.0f : 400.0f);
            r.y += AlongY(r.angle, 400.0f);
        } else if (r.kind < 20) {
            StepAlong(r, 300);
        } else if (r.kind < 30) {
            r.x += AlongX(r.angle, 200.0f);
            r.y += AlongY(r.angle, -120.0f);
        }
    }
}

// A fast carrier leaving a spray of slow bullets in changing directions.
void ShotPattern70300(int b, int) {
    const int32_t t = BlockFrame(b);
    const int32_t n = ByDifficulty(12, 20, 26, 40), step = ByDifficulty(5, 4, 3, 2);
    BulletRecord& carrier = Bullet(b, 0);
    if (t == 0) {
        FireEnemyBullet(0, b, 0);
        carrier.angle = (b + 100) * (b + 100) + Score() / 100 % 50;
    }
    if (carrier.reserved && t >= 10)
        for (int k = 1; k < n; ++k) {
            if (t != 10 + step * k) continue;
            FireEnemyBullet(0, b, k);
            BulletRecord& r = Bullet(b, k);
            r.kind = 0;
            r.x = carrier.x;
            r.y = carrier.y;
            r.angle = WrapMul(Clock(), 100);
        }
    if (carrier.kind == 190) return;
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        if (r.kind >= 20) StepAlong(r, 300);
        else if (r.kind < 11) StepAlong(r, 100);
    }
}

// A carrier across the top that drops falling children, then swings and sinks.
void ShotPattern70400(int b, int) {
    const int32_t t = BlockFrame(b);
    const int32_t v = ByDifficulty(100, 75, 30, 20);
    BulletRecord& carrier = Bullet(b, 0);
    if (t == 0) {
        FireEnemyBullet(0, b, 0);
        const int32_t px = Player().x, py = Player().y;
        carrier.x = (Mod(WrapAdd(WrapAdd(94 * b, Clock() / 7), WrapAdd(py, px)), 340) + 150) * 100;
        carrier.y = (Mod(Clock() / 7 + 17 * b, 50) + 50) * 100;
        carrier.angle = b % 2 * 100;
    }
    if (t < 120 && t % v == 1 && carrier.kind < 100) {
        const int32_t q = t / v;
        FireEnemyBullet(0, b, q + 1);
        BulletRecord& child = Bullet(b, q + 1);
        child.kind = 6;
        child.x = carrier.x + (((q + b) * q + b * b) % 21 - 10) * 100;
        child.y = carrier.y;
    }
    for (int k = 1; k < kBulletsPerBlock; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (Moving(r)) r.y += 100 + 10 * r.counter / 6;
    }
    // The carrier keeps its heading in its angle field: 0 right, 100 left, turned at the two bounds.
    if (Moving(carrier) && carrier.counter > 120) {
        if (carrier.x < 15000) carrier.angle = 0;
        else if (carrier.x > 49000) carrier.angle = 100;
        carrier.x += carrier.angle == 0 ? 200 : -200;
        carrier.y += (5 * carrier.counter - 600) / 3;
    }
}

// A shot down to the bottom edge that raises a swaying column, which then breaks into a slow spray.
//
// The shot leaves only at the block's frame 30, but a block with no bullet reserved is given up at
// the end of its first frame; so from frame 0 until the shot leaves, bullet 199 (which the column
// never reaches) is kept reserved as an image-less, harmless, protected placeholder at the origin.
void ShotPattern70500(int b, int) {
    constexpr int kKeeper = 199;
    int32_t t = BlockFrame(b);
    const int d = Difficulty();
    BulletRecord& shot = Bullet(b, 0);
    BulletRecord& keeper = Bullet(b, kKeeper);
    if (t == 0 && shot.counter == 0) {
        keeper.kind = 127;
        keeper.x = Block(b).emitter.originX;
        keeper.y = Block(b).emitter.originY;
        Set(keeper, 0, 1);
    }
    if (t >= 30 && t <= 189 && shot.counter == 0) {
        FireEnemyBullet(0, b, 0);
        keeper.reserved = 0;
        const EnemyRecord& body = Enemy(0);
        if (body.y != 45000) {
            const int32_t tx =
                Mod(Clock() / 7 + Player().y / 100 + Player().x / 100 + 94 * b, 340) + 150;
            shot.angle = Trunc(Atan2(450.0 - body.y / 100, static_cast<double>(tx - body.x / 100)) * 100);
        }
    }
    if (Moving(shot) && shot.kind > 20) {
        StepAlong(shot, 400);
        if (shot.y > 45000) {
            shot.kind = 2;
            Block(b).emitter.frame = t = 0;
        }
    }
    if (shot.kind <= 20) {
        const int32_t rise = ByDifficulty(3000, 2500, 2200, 1700);
        for (int k = 0; k < kKeeper; ++k) {
            const int j = k / 2;
            if ((12 - d) * 2 * j >= 450) break;
            BulletRecord& r = Bullet(b, k);
            if (t == j) {
                if (k > 0) FireEnemyBullet(0, b, k);
                r.reserved = 1;
                r.kind = 2;
                r.y = 46500 - j * rise;
                const int32_t sway = Trunc(1200 * Cos(j * kGamePi / 10));
                r.x = k % 2 == 0 ? shot.x + sway : shot.x - sway;
            }
            if (t == j + 120 && r.reserved) {
                if (k % 3 == 0) {
                    r.reserved = 0;
                } else {
                    r.kind = 14;
                    r.grazable = 1;
                    r.y = 1000;
                    r.angle = Mod(WrapAdd(k * k, Clock() + b + 10), 360) * 314 / 360;
                }
            }
        }
    }
    for (BulletRecord& r : Block(b).bullets)
        if (Moving(r) && r.kind == 14) StepAlong(r, 150);
}

namespace {

// Bullet `from` bursts into bullets first .. first + n - 1 at its place, their angles stepped from
// its own, and is removed.
void Burst(int b, int from, int first, int n, int32_t kind) {
    BulletRecord& source = Bullet(b, from);
    for (int m = 1; m <= n; ++m) {
        const int i = first + m - 1;
        FireEnemyBullet(0, b, i);
        BulletRecord& r = Bullet(b, i);
        r.x = source.x;
        r.y = source.y;
        r.kind = kind;
        r.angle = source.angle + 314 * m / (n / 2);
    }
    source.reserved = 0;
}

} // namespace

// A shell that bursts twice: n bullets at frame 40, n more from each of those at frame 80.
void ShotPattern70600(int b, int) {
    const int32_t t = BlockFrame(b);
    const int32_t n = ByDifficulty(6, 7, 8, 8);
    BulletRecord& shell = Bullet(b, 0);
    if (t == 0) {
        FireEnemyBullet(0, b, 0);
        PlaceAtSlot(shell, 0);
        const int32_t turn = Mod(WrapAdd(WrapAdd(Player().y, Clock()), Player().x), 62);
        shell.angle = turn * 314 / 31 + 628 * b / n;
    }
    if (t == 40 && shell.kind < 100) Burst(b, 0, 1, n, 13);
    if (t == 80)
        for (int k = 1; k <= n; ++k) {
            const BulletRecord& piece = Bullet(b, k);
            if (piece.reserved && piece.kind < 100) Burst(b, k, n + 20 + (k - 1) * n, n, 3);
        }
    MoveAllAlong(b, 150);
}

// Eight bars around the aim at the player (k = 1 turns the star by a sixteenth).
void ShotPattern70610(int b, int i) {
    if (BlockFrame(b) == 0) {
        ReleaseRun(b, 0, kBulletsPerBlock, 2);
        BulletRecord& first = Bullet(b, 0);
        PlaceAtSlot(first, 0);
        const int32_t aim = i * 314 / 8 + AngleTo(first.x, first.y, Player().x, Player().y);
        for (int g = 0; g < 8; ++g) {
            BulletRecord& lead = Bullet(b, 25 * g);
            PlaceAtSlot(lead, 0);
            lead.angle = (g + 4) % 8 * 314 / 4 + aim + 314;
            LayBar(b, 25 * g, 25);
        }
    }
    MoveAllAlong(b, 300);
}

// A shot to the bottom edge that sinks there, sending up risers that turn on the player at the top.
void ShotPattern70700(int b, int) {
    const int32_t t = BlockFrame(b);
    const int d = Difficulty();
    const int32_t p = ByDifficulty(12, 15, 12, 10);
    BulletRecord& shot = Bullet(b, 0);
    if (t == 0) {
        FireEnemyBullet(0, b, 0);
        const EnemyRecord& body = Enemy(0);
        PlaceAtSlot(shot, 0);
        const int32_t tx = Mod(WrapAdd(WrapAdd(94 * b, Clock() / 7), WrapAdd(Player().y, Player().x)), 340) + 150;
        shot.angle = AngleTo(body.x, body.y, tx * 100, 45000);
    }
    if (shot.y >= 45000 && shot.y <= 45999 && t < 200 && t % p == 1) {
        const int k = t / p + 1;
        FireEnemyBullet(0, b, k);
        BulletRecord& r = Bullet(b, k);
        r.kind = 2;
        r.x = shot.x;
        r.y = shot.y;
    }
    for (int k = 0; k < 100; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (!Moving(r)) continue;
        if (k == 0) {
            if (r.y < 45001) StepAlong(r, 250);
            if (r.counter > 4 * (5 * d + 35)) r.y += 100;
            continue;
        }
        if (r.kind == 2) {
            r.y -= 500;
            if (r.y < 10) {
                r.kind = 0;
                r.angle = AngleTo(r.x, r.y, Player().x + 2 * (k % 30) - 30, Player().y);
            }
        }
        if (r.kind == 0) StepAlong(r, 200);
    }
}

// Bars turning with the body's age, in one of four senses by the block (s mirrors them).
void ShotPattern70800(int b, int s) {
    const int32_t n = ByDifficulty(6, 11, 24, 40);
    if (BlockFrame(b) == 0) {
        static constexpr int kSign[] = {1, -1, 1, -1}, kBase[] = {0, 157, 314, 471};
        const int32_t turn = Enemy(0).age * 314 / 198;
        for (int g = 0; g < n; ++g) {
            const int q = b % 4;
            ReleaseStar(b, 5 * g, 5, 3, [&](BulletRecord& lead) {
                PlaceAtSlot(lead, 0);
                lead.angle = s * (turn + kSign[q] * (22 * g / 10) + kBase[q]);
            });
            for (int j = 1; j < 5; ++j) Bullet(b, 5 * g + j).grazable = j == 1;
        }
    }
    MoveAllAlong(b, 200);
}

// An expanding, turning ring placed afresh from the origin every frame.
void ShotPattern70810(int b, int s) {
    const int32_t t = BlockFrame(b);
    const ShotEmitter& em = Block(b).emitter;
    if (t == 0) {
        ReleaseRun(b, 0, 22, 0);
        const int32_t aim = AngleTo(em.originX, em.originY, em.aimX, em.aimY);
        for (int k = 0; k < 22; ++k) {
            BulletRecord& r = Bullet(b, k);
            if (k % 2 == 1) r.kind += 10;
            r.angle = k == 0 ? aim : 628 * k / 22 + aim;
        }
    }
    const float reach = static_cast<float>(t * 60);
    for (int k = 0; k < 22; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (!Moving(r)) continue;
        if (t % 2 == 0) r.angle += 1;
        r.x = em.originX + AlongX(r.angle, -s * reach);
        r.y = em.originY + AlongY(r.angle, -reach);
    }
}

// A ring of D + 14 about the aim (in whole pixels), spreading from the origin and turning slowly;
// e = 1 mirrors it across.
void ShotPattern70900(int b, int e) {
    const int32_t t = BlockFrame(b);
    const int32_t n = Difficulty() + 14;
    const ShotEmitter& em = Block(b).emitter;
    if (t == 0) {
        ReleaseRun(b, 0, n, 0);
        const int32_t aim =
            Trunc(100.0 * Atan2(em.aimY / 100 - em.originY / 100, static_cast<double>(em.aimX / 100 - em.originX / 100)));
        for (int k = 0; k < n; ++k) Bullet(b, k).angle = k == 0 ? aim : 628 * k / n + aim;
    }
    const float reach = static_cast<float>(t * 80);
    for (int k = 0; k < n; ++k) {
        BulletRecord& r = Bullet(b, k);
        if (!Moving(r)) continue;
        const int32_t m = t % 10;
        if (m == 0 || m == 2 || m == 4 || m == 6) r.angle += 1;
        r.x = em.originX + AlongX(r.angle, e == 0 ? -reach : reach);
        r.y = em.originY + AlongY(r.angle, -reach);
    }
}

// A carrier swinging near the top corner drops a stream that slows, waits and comes back.
void ShotPattern71000(int b, int) {
    const int32_t t = BlockFrame(b);
    const int32_t v = ByDifficulty(150, 80, 70, 45), n = 2400 / v;
    const bool even = b % 2 == 0;
    BulletRecord& carrier = Bullet(b, 0);
    if (t <= 200) {
        FireEnemyBullet(0, b, 0);
        carrier.kind = 47;
        carrier.protectedFlag = 1;
        const int32_t swing = Trunc(2000.0f * Cosf(static_cast<float>(Enemy(0).age) / 60.0f));
        carrier.x = even ? 20000 + swing : 44000 - swing;
        carrier.y = 7000;
        carrier.angle = WrapMul(Clock(), 13) / 15;
    }
    if (t == 200) carrier.reserved = 0;
    for (int k = 1; k < n; ++k) {
        if (t != k * v / 20) continue;
        FireEnemyBullet(0, b, k);
        BulletRecord& r = Bullet(b, k);
        r.kind = even ? 51 : 56;
        r.x = carrier.x;
        r.y = carrier.y;
        const int32_t turn = WrapMul(Clock(), 314) / 31;
        switch (b % 4) {
        case 0: r.angle = turn; break;
        case 1: r.angle = -turn; break;
        case 2: r.angle = turn + 314; break;
        default: r.angle = 314 - turn; break;
        }
    }
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r) || r.kind < 50 || r.kind > 69) continue;
        if (r.counter < 240) {
            StepAlong(r, 306 - 90 * r.counter / 75);
        } else if (r.counter >= 321) {
            r.kind = even ? 54 : 55;
            StepAlong(r, 180 - 90 * r.counter / 160);
        }
    }
}

// Thirty bullets that stop, wait and set off again in a new colour, over and over.
void ShotPattern71100(int b, int) {
    const int32_t t = BlockFrame(b);
    for (int k = 0; k < 30; ++k) {
        if (t != 2 * k) continue;
        FireEnemyBullet(0, b, k);
        BulletRecord& r = Bullet(b, k);
        PlaceAtSlot(r, 0);
        r.angle = ((21 * b + Score() % 300) * 13 + (949 + 169 * k) * k) / 30;
    }
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        if (r.counter < 80) StepAlong(r, 190 - 95 * r.counter / 40);
        if (r.counter == 100) {
            r.counter = 10;
            switch (r.kind) {
            case 7: r.kind = 5; break;
            case 5: r.kind = 6; break;
            case 6: r.kind = 1; break;
            case 1: r.kind = 4; break;
            case 4: r.kind = 3; break;
            case 17: r.kind = 15; break;
            case 15: r.kind = 16; break;
            case 16: r.kind = 11; break;
            case 11: r.kind = 14; break;
            case 14: r.kind = 13; break;
            default: break; // 3 and 13 keep relaunching
            }
        }
    }
}

// Eight bars aimed at points fanned out beside the aim point.
void ShotPattern71200(int b, int) {
    const int32_t m = ByDifficulty(4, 8, 25, 25);
    if (BlockFrame(b) == 0) {
        const ShotEmitter& em = Block(b).emitter;
        const int sound = Difficulty() >= 3 ? 2 : 3;
        for (int g = 0; g < 8; ++g)
            ReleaseStar(b, m * g, m, sound, [&](BulletRecord& lead) {
                const int32_t tx = g % 2 ? em.aimX + 4000 * (g / 2 + 1) : em.aimX - (4000 * (g / 2) + 4000);
                lead.angle = AngleTo(em.originX, em.originY, tx, em.aimY);
            });
    }
    MoveAllAlong(b, 300);
}

// An escort's laser: a warning bullet at escort slot i for 60 frames, then a line 492 px long from it,
// shown from frame 100 and gone at 200. k carries i and s: s = 1 aims across the screen at the
// player's height, s = 0 fires to the right.
void ShotPattern71210(int b, int k) {
    const int i = PatternFirstValue(k), s = PatternSecondValue(k);
    const int32_t t = BlockFrame(b);
    BulletRecord& head = Bullet(b, 0);
    if (t == 0) {
        Set(head, 1, 1);
        PlaceAtSlot(head, i);
        const EnemyRecord& escort = Enemy(i);
        head.angle = Trunc(s * 100.0 * Atan2(Player().y / 100 - escort.y / 100, 320.0 - escort.x / 100));
    }
    if (t == 54) LaserSound();
    if (t == 100)
        for (int j = 1; j < 165; ++j) {
            BulletRecord& r = Bullet(b, j);
            r.reserved = 1;
            r.x = Block(b).emitter.originX;
            r.y = Block(b).emitter.originY;
        }
    if (t >= 60)
        for (int j = 1; j < 165; ++j) {
            BulletRecord& r = Bullet(b, j);
            r.kind = 8;
            r.protectedFlag = 1;
            r.angle = head.angle;
            const float along = static_cast<float>(j * 300 * (1 - 2 * (j % 2)));
            r.x = head.x + AlongX(head.angle, along);
            r.y = head.y + AlongY(head.angle, along);
        }
    if (t == 60) {
        head.kind -= 10;
        for (int j = 1; j < 165; ++j) Bullet(b, j).grazable = j % 3 == 2;
    }
    if (t == 200)
        for (int j = 0; j < 165; ++j) Bullet(b, j).reserved = 0;
}

// A volley's carrier sheds children that shed stars along a curving path; s sets the stars' sense.
void ShotPattern71300(int b, int s) {
    constexpr int kCarrier = 199;
    const int32_t t = BlockFrame(b);
    const int d = Difficulty();
    int32_t n = Enemy(0).age / 300 + 11 + (d == 1 ? 9 : 0);
    if (n > 18) n = 18;
    const int32_t a = ByDifficulty(30, 20, 16, 12), p = ByDifficulty(20, 16, 16, 16);
    BulletRecord& carrier = Bullet(b, kCarrier);
    const ShotEmitter& em = Block(b).emitter;
    if (t == 0) {
        FireEnemyBullet(0, b, kCarrier);
        carrier.protectedFlag = 1;
        if (em.aimY != em.originY)
            carrier.angle = Trunc(628.0 * b / n + 100.0 * Atan2(em.aimY - em.originY, static_cast<double>(em.aimX - em.originX)));
    }
    if (t >= 40 && carrier.reserved && carrier.kind >= 80)
        for (int j = 2; j <= 19; ++j) {
            if (t != j * a) continue;
            FireEnemyBullet(0, b, j);
            BulletRecord& child = Bullet(b, j);
            child.kind = 17;
            child.protectedFlag = 1;
            child.x = carrier.x;
            child.y = carrier.y;
            child.angle = carrier.angle;
        }
    static constexpr int kColour[] = {15, 16, 11, 14, 13, 12, 10};
    for (int j = 2; j <= 19; ++j) {
        BulletRecord& child = Bullet(b, j);
        if (!Moving(child)) continue;
        const int32_t c = child.counter;
        if (child.kind >= 10 && child.kind <= 19 && c > 100 && c <= 200 && c % p == 0) {
            const int star = 20 + 10 * (j - 2) + (c - 100) / p + 1;
            FireEnemyBullet(1, b, star);
            BulletRecord& r = Bullet(b, star);
            r.x = child.x;
            r.y = child.y;
            r.angle = child.angle;
            r.kind = child.kind + 140;
        }
        if (child.kind == 17 && c == 55 - 3 * (j - 2)) child.kind = kColour[(n + j) % 7];
    }
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        const int32_t c = r.counter;
        if (r.kind >= 150) {
            const double turn = (c - 180) * kGamePi / (4 * c + 12900) + carrier.angle / 100.0 - kGamePi / 2;
            const float v = static_cast<float>((10 * c / 24 + 100) * s);
            r.x += Trunc(Cosf(static_cast<float>(turn)) * v);
            r.y += Trunc(Sinf(static_cast<float>(turn)) * v);
            if (r.y < 0 || r.y > 50000) r.reserved = 0;
        } else if (r.kind >= 80) {
            StepAlong(r, 2 * c);
        } else if (r.kind < 20 && c > 210) {
            StepAlong(r, 10 * c / 3 - 700);
        }
    }
}

// A rain set across the top; w = 2 and 3 stop with the final phase's first level-up.
void ShotPattern71400(int b, int w) {
    const int32_t n = ByDifficulty(20, 50, 80, 120);
    const int32_t t = BlockFrame(b);
    for (int k = 0; k < n; ++k) {
        if (t != 200 * k / n) continue;
        BulletRecord& r = Bullet(b, k);
        Set(r, 1, 1);
        r.glow = 0;
        r.x = Mod(WrapAdd(Clock(), 24 * k + 10 * t), 640) * 100;
        r.y = -1000;
        r.angle = k == 0 ? Score() % 300 + 7 : WrapAdd(WrapMul(k + 20 * b, 100), Bullet(b, 0).angle);
    }
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        r.x += AlongX(r.angle, static_cast<float>(50 * w));
        r.y += AlongY(r.angle, static_cast<float>(80 * w));
    }
    if (w >= 2 && FinalPhaseLevel() == 1) {
        CancelEnemyBullets(b);
        Block(b).emitter.frame = 10000;
    }
}

// A fan of bars from one top corner, aimed at the player; s = -1 from the other corner.
void ShotPattern71410(int b, int s) {
    const int32_t groups = ByDifficulty(6, 8, 11, 17);
    if (BlockFrame(b) == 0) {
        const int32_t x = s == 1 ? 20000 : 44000;
        const int32_t lean = FinalPhaseLevel() >= 2 ? 2 : -2;
        const int32_t aim = AngleTo(x, 8000, Player().x, Player().y) +
                            15 * Difficulty() * s * (Clock() % 5 + lean);
        for (int g = 0; g < groups; ++g)
            ReleaseStar(b, 5 * g, 5, 0, [&](BulletRecord& lead) {
                lead.x = x;
                lead.y = 8000;
                lead.angle = aim + 2 * g - groups;
            });
    }
    for (BulletRecord& r : Block(b).bullets)
        if (Moving(r)) StepAlong(r, r.counter + 150);
}

// A thin warning line from a top corner toward the aim point, then the laser itself.
void ShotPattern71420(int b, int s) {
    const int32_t t = BlockFrame(b);
    const int level = FinalPhaseLevel();
    const int d = Difficulty();
    BulletRecord& head = Bullet(b, 0);
    if (t == 0) {
        const int32_t x = s == 1 ? 20000 : 44000;
        head.x = x;
        head.y = 15000;
        head.kind = 111;
        Set(head, 1, 1);
        head.glow = 0;
        const int32_t c = LaserTurnCounter() / 100;
        const int32_t turn = level == 2 ? Trunc((7 - d) * c * 1256 / 240.0) : Trunc((9 - d) * c * 628 / 80.0);
        const ShotEmitter& em = Block(b).emitter;
        head.angle = AngleTo(x, 15000, em.aimX, em.aimY) + s * turn;
        if (s == 1) {
            LaserTurnCounter() += 100;
            if (LaserTurnCounter() > 3) LaserTurnCounter() = -300;
        }
        for (int k = 1; k < 165; ++k) {
            BulletRecord& r = Bullet(b, k);
            r.kind = 118;
            Set(r, 0, 1);
            r.glow = 0;
            r.angle = head.angle;
            const float along = static_cast<float>(300 * k * (k % 2 == 0 ? 1 : -1));
            r.x = head.x + AlongX(head.angle, along);
            r.y = head.y + AlongY(head.angle, along);
        }
    }
    if (t == 54) LaserSound();
    if (t == 60) {
        head.kind = 101;
        for (int k = 1; k < 165; ++k) {
            BulletRecord& r = Bullet(b, k);
            r.kind = 8;
            if (k % 3 == 2) r.grazable = 1;
            r.angle = head.angle;
        }
    }
    if ((level == 2 && t == 40 * d + 100) || (level >= 3 && t >= 130))
        for (int k = 0; k <= 165; ++k) Bullet(b, k).reserved = 0;
}

// Vertical bars falling from the top edge faster and faster.
void ShotPattern71430(int b, int) {
    const int32_t t = BlockFrame(b);
    const int32_t n = 50 * Difficulty();
    for (int g = 0; 25 * g < n; ++g) {
        if (t != 15 * g) continue;
        const int leader = 25 * g;
        ReleaseStar(b, leader, 25, 2, [&](BulletRecord& lead) {
            lead.x = Mod(WrapAdd(WrapMul(37, Enemy(0).age), WrapMul(24 * b, leader)), 640) * 100;
            lead.y = 0;
            lead.angle = 157;
            lead.protectedFlag = 1;
        });
        for (int j = 1; j < 25; ++j) {
            Bullet(b, leader + j).protectedFlag = 1;
            Bullet(b, leader + j).glow = 0;
        }
    }
    for (BulletRecord& r : Block(b).bullets)
        if (Moving(r)) StepAlong(r, 3 * r.counter + 200);
}

// The last level's rain set across the top: k carries m (40m bullets) and p (its speed).
void ShotPattern71440(int b, int k) {
    const int m = PatternFirstValue(k), p = PatternSecondValue(k);
    const int32_t n = 40 * m;
    const int32_t t = BlockFrame(b);
    for (int i = 0; i < n && i < kBulletsPerBlock; ++i) {
        if (t != 300 * i / n) continue;
        BulletRecord& r = Bullet(b, i);
        Set(r, 1, 1);
        r.x = Mod(WrapAdd(Clock(), 24 * i + 10 * t), 640) * 100;
        r.y = -3000;
        r.angle = i == 0 ? Score() % 314 : WrapAdd(WrapMul(i + 20 * b, 100), Bullet(b, 0).angle);
    }
    for (BulletRecord& r : Block(b).bullets) {
        if (!Moving(r)) continue;
        r.x += AlongX(r.angle, static_cast<float>(8 * p));
        r.y += AlongY(r.angle, static_cast<float>(9 * p));
        if (Difficulty() == 1 && p == 2 && r.y > 32000) r.reserved = 0;
    }
}
