// The shot patterns of stage 5's two mid-bosses and its boss: scattered sprays, rain from the edges,
// bouncing bullets, widening rings, a leader with its trail, and the swaying fans that rebound.
#include "game/content/stage4/bullets.h"
#include "game/content/stage5/stage5.h"

using namespace content;

namespace {

int32_t Frame(int e) { return Block(e).emitter.frame; }

// Releases bullet i at slot 0's position.
BulletRecord& ReleaseAtBoss(int e, int i) {
    FireEnemyBullet(0, e, i);
    BulletRecord& bu = Bullet(e, i);
    bu.x = Enemy(0).x;
    bu.y = Enemy(0).y;
    return bu;
}

// Every record 0..count-1 that is not a cancelled bullet moves by speedOf(its counter).
template <typename Speed>
void MoveRange(int e, int count, Speed speedOf) {
    for (int i = 0; i < count; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (bu.kind != kCancelledKind) MoveAlong(bu, static_cast<float>(speedOf(bu)));
    }
}

// n bullets released evenly over `span` frames (bullet i at frame span × i / n), each placed by
// `place`; then all of them move faster with their counters, by 1/`divisor` of it.
template <typename Place>
void ReleaseOverFrames(int e, int32_t n, int32_t span, int32_t divisor, Place place) {
    const int32_t f = Frame(e);
    for (int i = 0; i < n; ++i) {
        if (f != span * i / n) continue;
        FireEnemyBullet(0, e, i);
        place(i, Bullet(e, i));
    }
    MoveRange(e, n, [divisor](const BulletRecord& bu) { return 100 + 100 * bu.counter / divisor; });
}

// Slow down, stand from `stand` to `go`, turn into kind 19 at `go`, and speed up again.
void SlowStandGo(int e, int count, int32_t stand, int32_t go, int32_t (*before)(int32_t c),
                 int32_t (*after)(int32_t c)) {
    for (int i = 0; i < count; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (bu.kind == kCancelledKind) continue;
        const int32_t c = bu.counter;
        if (c == go) bu.kind = 19;
        if (c < stand)
            MoveAlong(bu, static_cast<float>(before(c)));
        else if (c > go)
            MoveAlong(bu, static_cast<float>(after(c)));
    }
}

// Four protected bullets that bounce inside x 14000..50000, y 2000..46000, their angles read with y
// counted upward.
void BounceFour(int e, int32_t speed) {
    for (int i = 0; i < 4; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (bu.kind == kCancelledKind) continue;
        bu.x = WrapAdd(bu.x, StepX(bu.angle, static_cast<float>(speed)));
        bu.y = WrapSub(bu.y, StepY(bu.angle, static_cast<float>(speed)));
        int32_t& a = bu.angle;
        if (bu.x > 50000) a = a == 78 ? 235 : (a == -78 ? -235 : a);
        if (bu.x < 14000) a = a == -235 ? -78 : (a == 235 ? 78 : a);
        if (bu.y > 46000) a = a == -235 ? 235 : (a == -78 ? 78 : a);
        if (bu.y < 2000) a = a == 78 ? -78 : (a == 235 ? -235 : a);
    }
}

void ReleaseBounceFour(int e, bool upwardAngles) {
    static constexpr int32_t kAngles[4] = {78, 235, -78, -235};
    for (int i = 0; i < 4; ++i) {
        BulletRecord& bu = ReleaseAtBoss(e, i);
        bu.protectedFlag = 1;
        if (i >= 2 || upwardAngles) bu.angle = kAngles[i];
    }
}

// The six half-degree offsets of a swaying fan around straight down, as 1/100 rad.
int32_t FanAngle(int j, int32_t f, int k) {
    const double s = Sin(kGamePi + (f + k) * kGamePi / 34.0);
    static constexpr double kSway[6] = {10, -10, 20, -20, 5, -5};
    static constexpr double kLean[6] = {5, -5, 10, -10, 0, 0};
    const double d = 180 + kSway[j] * s + kLean[j];
    return Trunc(d * 314 / 360);
}

// The rebounding fan: six bullets every 2 frames; those that reach the bottom and whose index is
// low enough in every forty come back up slowly.
void ReboundFan(int e, int k, int32_t rebound) {
    const int32_t f = Frame(e);
    for (int i = 0; i < 90; ++i) {
        if (f != 2 * (i / 6)) continue;
        BulletRecord& bu = ReleaseAtBoss(e, i);
        bu.angle = FanAngle(i % 6, f, k);
        bu.counter += 10;
    }
    for (int i = 0; i < 90; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (bu.kind == 19) {
            MoveAlong(bu, 100.0f);
        } else if (bu.kind == 9) {
            MoveAlong(bu, 900.0f);
            if (bu.y > 47000 && i % 40 <= rebound) {
                bu.kind = 19;
                int32_t r = Mod(WrapAdd(WrapMul(17 + 23 * i, i), WrapMul(31 * e, e)), 360);
                bu.angle = 314 + r * 314 / 360;
            }
        }
    }
}

// The sweeping fans of 51100 and 51200: a base direction and side by the block's place in eight.
struct SweepBase {
    int32_t base, sign;
};
constexpr SweepBase kSweep[8] = {{157, 1}, {157, -1}, {78, 1}, {235, -1}, {117, 1}, {196, -1}, {39, 1}, {274, -1}};

// n bullets from the boss over `span` frames, each at the block's base direction swept by `sway` to
// its side, the result turned by `finish`; two colours by the block's place in eight.
template <typename Finish>
void SweepingFan(int e, int32_t n, int32_t span, float speed, double sway, Finish finish) {
    const int32_t f = Frame(e);
    const SweepBase& s = kSweep[e % 8];
    for (int i = 0; i < n; ++i) {
        if (f != span * i / n) continue;
        BulletRecord& bu = ReleaseAtBoss(e, i);
        bu.angle = finish(Trunc(s.base + s.sign * sway));
        bu.kind = e % 8 < 4 ? 74 : 73;
    }
    for (int i = 0; i < n; ++i)
        if (Bullet(e, i).kind != kCancelledKind) MoveAlong(Bullet(e, i), speed);
}

} // namespace

void ShotPattern50100(int e, int) {
    if (Frame(e) == 0) {
        const int32_t spin = Mod(Play().StageFrame, 13);
        for (int i = 0; i < 35; ++i) {
            BulletRecord& bu = ReleaseAtBoss(e, i);
            int32_t v = WrapAdd(WrapMul(WrapAdd(WrapMul(WrapMul(spin, i), 4082), 7222 * e), i), 9734 * e);
            bu.angle = v / 720;
        }
    }
    SlowStandGo(e, 35, 60, 90, [](int32_t c) { return 100 - 100 * c / 60; },
                [](int32_t c) { return 100 * c / 60 - 150; });
}

void ShotPattern50200(int e, int) {
    const int32_t f = Frame(e);
    if (f < 120) {
        BulletRecord& bu = ReleaseAtBoss(e, f);
        const int32_t i = f;
        int32_t v = WrapAdd(WrapMul(31 * e + Mod(Player().score, 300), 13), WrapMul(169 * i - 559 * e + 299, i));
        bu.angle = v / 30;
    }
    SlowStandGo(e, 120, 120, 150, [](int32_t c) { return 400 - 100 * c / 30; },
                [](int32_t c) { return 100 * c / 50 - 300; });
}

void ShotPattern50300(int e, int) {
    const int32_t n = ByDifficulty(10, 14, 16, 20);
    const int count = 10 * n;
    const int32_t f = Frame(e);
    // The last bullet stands at the origin from the first frame, so that the block lives until the
    // tenth release.
    if (f == 0) {
        FireEnemyBullet(0, e, count - 1);
        Bullet(e, count - 1).kind = 11;
    }
    for (int i = 0; i < count; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (f == 6 * (i / n)) {
            FireEnemyBullet(0, e, i);
            bu.kind = 1;
            bu.angle = 628 * i / 10;
        }
        if (bu.reserved && bu.kind == 1) MoveAlong(bu, 300.0f);
    }
}

void ShotPattern50310(int e, int) {
    if (Frame(e) == 0) ReleaseBounceFour(e, true);
    BounceFour(e, Play().Difficulty == 2 ? 200 : 300);
}

void ShotPattern50410(int e, int) {
    if (Frame(e) == 0) {
        const bool easy = Play().Difficulty == 1;
        ReleaseBounceFour(e, !easy);
        // On Easy only the two downward bullets stay.
        if (easy) Bullet(e, 0).reserved = Bullet(e, 1).reserved = 0;
    }
    BounceFour(e, 50 * (7 - e % 4));
}

void ShotPattern50500(int e, int) {
    ReleaseOverFrames(e, ByDifficulty(20, 55, 94, 145), 180, 80, [e](int i, BulletRecord& bu) {
        const int32_t m = WrapAdd(WrapMul(123 + 13 * i, i), 31 * e);
        const int side = i % 4;
        bu.x = side == 0 ? 10000 : (side == 1 ? 54000 : (Mod(m, 500) + 70) * 100);
        bu.y = side < 2 ? (Mod(m, 160) - 20) * 100 : 0;
        bu.angle = Mod(m, 180) * 314 / 360 + ((side == 1 || bu.x >= 32000) ? 157 : 0);
    });
}

void ShotPattern50600(int e, int) {
    ReleaseOverFrames(e, ByDifficulty(15, 35, 45, 60), 180, 40, [e](int i, BulletRecord& bu) {
        int32_t m = WrapAdd(WrapMul(13 * i + 123, i), 31 * e);
        m = WrapAdd(WrapAdd(m, Mod(Player().score, 500)), Mod(Play().StageFrame, 370));
        bu.x = i == 0 ? 32000 : (Mod(m, 500) + 70) * 100;
        bu.y = 0;
        bu.angle = 157;
    });
}

// A ring that widens 1.2 px a frame and turns; rings of even and odd blocks turn opposite ways.
void ShotPattern50610(int e, int) {
    const int32_t n = Play().Difficulty == 1 ? 4 : 10;
    const ShotEmitter& em = Block(e).emitter;
    const int32_t f = em.frame;
    if (f == 0) {
        for (int i = 0; i < n; ++i) {
            FireEnemyBullet(0, e, i);
            BulletRecord& bu = Bullet(e, i);
            if (i == 0)
                AimInto(bu.angle, em.originX, em.originY, em.aimX, em.aimY);
            else
                bu.angle = WrapAdd(628 * i / n, Bullet(e, 0).angle);
        }
    }
    const float r = static_cast<float>(120 * f);
    for (int i = 0; i < n; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (bu.kind == kCancelledKind) continue;
        if (f % 2 == 0) bu.angle = WrapAdd(bu.angle, 1);
        const int32_t dx = StepX(bu.angle, r);
        bu.x = e % 2 == 0 ? WrapSub(em.originX, dx) : WrapAdd(em.originX, dx);
        bu.y = WrapSub(em.originY, StepY(bu.angle, r));
    }
}

// Rain across the field from both side edges.
void ShotPattern50700(int e, int) {
    ReleaseOverFrames(e, ByDifficulty(10, 24, 43, 62), 180, 80, [e](int i, BulletRecord& bu) {
        const int32_t m = WrapAdd(WrapMul(123 + 13 * i, i), 31 * e);
        bu.y = (Mod(m, 460) + 20) * 100;
        bu.x = i % 2 == 0 ? 10000 : 54000;
        bu.angle = i % 2 == 0 ? 0 : 314;
    });
}

// A leader (bullet 199) aimed near the player that lays a trail every 10 frames while it lives.
void ShotPattern50810(int e, int) {
    const ShotEmitter& em = Block(e).emitter;
    const int32_t f = em.frame;
    BulletRecord& leader = Bullet(e, 199);
    if (f == 0) {
        FireEnemyBullet(0, e, 199);
        leader.kind += 10;
        if (em.aimY != em.originY) {
            const int32_t m = ByDifficulty(50, 25, 3, 5);
            const int32_t q = ((e % 3) * 314 - 314) * m / 260;
            const int32_t shift = (Mod(Play().StageFrame / 20 + e, 10) - 5) * 100;
            const float aim = Atan2f(static_cast<float>(em.aimY - em.originY),
                                     static_cast<float>(em.aimX - (em.originX + shift)));
            leader.angle = Trunc(static_cast<float>(q) + 100.0f * aim);
        }
    }
    for (int i = 0; i < kBulletsPerBlock; ++i) {
        if (f != 10 * i || leader.kind < 80 || leader.kind > 160) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& bu = Bullet(e, i);
        bu.x = leader.x;
        bu.y = leader.y;
        bu.angle = leader.angle;
    }
    MoveRange(e, kBulletsPerBlock,
              [f](const BulletRecord& bu) { return bu.kind >= 80 ? 10 * bu.counter / 3 : 10 * f / 8; });
}

void ShotPattern51000(int e, int k) { ReboundFan(e, k, ByDifficulty(2, 4, 6, 7)); }

// The swaying fan held on the boss: it rides with it until block frame 60 and each bullet vanishes
// 62 frames after its release.
void ShotPattern51010(int e, int k) {
    const int32_t f = Frame(e);
    const EnemyRecord& boss = Enemy(0);
    for (int i = 0; i < 90; ++i) {
        BulletRecord& bu = Bullet(e, i);
        if (f == 2 * (i / 6)) {
            ReleaseAtBoss(e, i);
            bu.angle = FanAngle(i % 6, f, k);
        }
        if (f < 60) {
            bu.counter -= 1;
            bu.x = boss.x;
            bu.y = boss.y;
        }
        if (bu.counter > 1) bu.reserved = 0;
    }
}

void ShotPattern51100(int e, int) {
    const double sway = Cos(Enemy(0).age * kGamePi / 87.0) * 240 * 314 / 720;
    SweepingFan(e, ByDifficulty(12, 22, 38, 52), 200, 150.0f, sway,
                [e](int32_t swept) { return swept + (e % 16 >= 8 ? 314 : 0); });
}

void ShotPattern51200(int e, int) {
    const double sway = Sin(Enemy(0).age * kGamePi / 117.0) * 140 * 314 / 360;
    SweepingFan(e, ByDifficulty(12, 20, 32, 45), 340, 200.0f, sway, [e](int32_t swept) {
        const int32_t v = swept + 20 + (e % 16 >= 8 ? 274 : 0);
        return -(v / 2);
    });
}

void ShotPattern51220(int e, int k) { ReboundFan(e, k, ByDifficulty(2, 4, 8, 11)); }
