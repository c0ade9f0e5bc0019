// The shot patterns of the stage 4 boss that the second character meets: mostly swords, blades of
// five bullets (the sword sprite and four hitting followers), in rings, wheels, fans and volleys.
#include "game/content/stage4/bullets.h"
#include "game/content/stage4/stage4.h"

using namespace content;

namespace {

int32_t Dif() { return Play().Difficulty; }
int32_t Frame(int b) { return Block(b).emitter.frame; }
bool IsLeader(int k) { return k % kBladeSize == 0; }

// Half a ring step more on even blocks, so that two volleys on neighbouring blocks interleave.
int32_t EvenBlockTurn(int b, int n) { return b % 2 == 0 ? 314 / (2 * n) : 0; }

// The release of bullet k of a ring of n blades from the block origin: a leader takes its ring angle
// and turns not grazable; a follower takes the ring formula with the aim one unit lower and joins its
// blade.
void ReleaseRingBlade(int b, int k, int n, int sound) {
    if (sound >= 0) FireEnemyBullet(sound, b, k);
    BulletRecord& bu = Bullet(b, k);
    bu.angle = RingAngle(AimToBlockPoint(b, bu.x, bu.y, !IsLeader(k)), k, n) + EvenBlockTurn(b, n);
    bu.grazable = 0;
    if (!IsLeader(k)) FormBladeFollower(b, k);
}

// A follower stays in its blade only while its leader is a live bullet; a cancelled follower is
// left to fly to the player.
void KeepFollowerInBlade(int b, int k) {
    BulletRecord& bu = Bullet(b, k);
    if (IsLeader(k) || bu.kind == kCancelledKind) return;
    const BulletRecord& leader = Bullet(b, k - k % kBladeSize);
    if (leader.reserved && leader.kind != kCancelledKind)
        FormBladeFollower(b, k);
    else
        bu.reserved = 0;
}

// Joins follower k to its blade with the leader's angle.
void JoinBlade(int b, int k) {
    FormBladeFollower(b, k);
    Bullet(b, k).angle = Bullet(b, k - k % kBladeSize).angle;
}

// A ring or sheaf of n blades released all at once on the block's first frame (sound 3), the leaders
// pointed by `leaderAngle`, the followers `spacing(j)` from their leaders; then every record flies
// at `speed`.
template <typename LeaderAngle>
void BladesAtOnce(int b, int n, float speed, LeaderAngle leaderAngle, int32_t (*spacing)(int j) = nullptr) {
    const bool start = Frame(b) == 0;
    for (int k = 0; k < kBladeSize * n; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (start) {
            FireEnemyBullet(3, b, k);
            if (IsLeader(k)) {
                leaderAngle(k, bu);
                bu.grazable = 0;
            } else {
                if (spacing != nullptr)
                    FormBladeFollower(b, k, spacing(k % kBladeSize));
                else
                    FormBladeFollower(b, k);
                bu.angle = Bullet(b, k - k % kBladeSize).angle;
            }
        }
        MoveAlong(bu, speed);
    }
}

} // namespace

// A fan from the part in slot 1 that bursts, stops, then leaves toward the player bullet by bullet.
void ShotPattern80300(int b, int f) {
    const int32_t d = Dif();
    const int count = d == 1 ? 4 : 8 * d;
    const int32_t t = Frame(b);
    const int32_t px = Player().x, py = Player().y;
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == 5 * k / d) {
            FireEnemyBullet(0, b, k);
            bu.x = Enemy(1).x;
            bu.y = Enemy(1).y;
            bu.angle = Trunc(static_cast<double>(628 * k / (10 * d)) +
                             static_cast<double>(Play().StageFrame / 7) * kGamePi * 3.5);
        }
        if (!bu.reserved) continue;
        const int32_t c = bu.counter;
        int32_t s;
        if (c < 20)
            s = 8 * (20 - c);
        else if (c == 20 || c >= 50 + k)
            s = f;
        else
            s = 0;
        const float speed = static_cast<float>(WrapMul(4, s));
        bu.x = WrapAdd(bu.x, StepX(bu.angle, speed));
        if (c == 50 + k && py != bu.y) bu.angle = AimAngle(WrapSub(py, bu.y), WrapSub(px, bu.x));
        bu.y = WrapAdd(bu.y, StepY(bu.angle, speed));
    }
}

// Twenty shots thrown upward that turn down at the top edge or toward the player at a side band.
void ShotPattern80400(int b, int) {
    const int32_t d = Dif();
    const int32_t t = Frame(b);
    for (int k = 0; k < 20; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == 6 * k) {
            FireEnemyBullet(0, b, k);
            bu.x = Enemy(0).x;
            bu.y = Enemy(0).y;
            int32_t scatter = Mod(WrapMul(13 * k + 43 * b + 23, k), 40 * d + 440) + 20 * (6 - d);
            bu.angle = 314 + scatter * 13 / 30;
        }
        if (bu.reserved) {
            if (bu.kind == 13 && bu.y < 0) {
                bu.angle = 157;
                bu.kind = 11;
            }
            if (bu.kind == 13 && (bu.x < 14000 || bu.x > 50000)) {
                AimInto(bu.angle, bu.x, bu.y, Player().x, Player().y);
                bu.kind = 14;
            }
        }
        MoveAlong(bu, 200.0f);
    }
}

// A wheel of swords spinning on the boss, which at block frame 240 leaves along a whole number of
// radians. Bullet 199 holds the wheel's centre and its flight direction.
void ShotPattern80500(int b, int turn, int wheel) {
    const int32_t n = ByDifficulty(6, 10, 14, 18);
    const int count = 5 * n;
    const int half = count / 2;
    const int32_t t = Frame(b);
    const ShotEmitter& em = Block(b).emitter;
    BulletRecord& centre = Bullet(b, 199);
    const EnemyRecord& boss = Enemy(0);
    if (Mod(Play().StageFrame, 20) == 1 && t < 240) PlaySwordSound();
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == k / half) {
            bu.reserved = 1;
            bu.grazable = 1;
            bu.protectedFlag = 1;
            bu.x = em.originX;
            bu.y = em.originY;
            ReleaseRingBlade(b, k, n, -1);
        }
        if (t == 240) {
            AimInto(centre.angle, boss.x, boss.y, Player().x, Player().y);
            centre.angle = WrapAdd(centre.angle, (wheel - Dif()) * 63);
            if (bu.kind == 134) bu.kind = 133;
            PlaySwordSound();
        }
        if (k == 1) {
            if (t <= 240) {
                centre.x = boss.x;
                centre.y = boss.y;
            } else {
                const float whole = static_cast<float>(centre.angle / 100);
                centre.x = WrapAdd(centre.x, Trunc(100.0f * Cosf(whole)));
                centre.y = WrapAdd(centre.y, Trunc(100.0f * Sinf(whole)));
            }
        }
        if (IsLeader(k)) {
            bu.angle = WrapAdd(bu.angle, 314 * turn / 100);
            bu.x = WrapAdd(centre.x, StepX(bu.angle, 4000.0f));
            bu.y = WrapAdd(centre.y, StepY(bu.angle, 4000.0f));
        } else {
            bu.angle = Bullet(b, k - k % kBladeSize).angle;
            KeepFollowerInBlade(b, k);
        }
    }
}

// Swords that burst out, halt, turn toward the player (or along a flatter line) and set off again.
void ShotPattern80600(int b, int) {
    const int32_t n = ByDifficulty(10, 20, 30, 40);
    const int count = 5 * n;
    const int half = count / 2;
    const ShotEmitter& em = Block(b).emitter;
    const int32_t t = em.frame;
    const int32_t px = Player().x, py = Player().y;
    int32_t target = 0;
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == k / half) {
            FireEnemyBullet(3, b, k);
            const int32_t o = RingOffset(k, n);
            const bool odd = (k / kBladeSize) % 2 == 1;
            if (IsLeader(k) && em.aimY != em.originY) {
                float alpha = Atan2f(static_cast<float>(em.aimY - bu.y), static_cast<float>(em.aimX - bu.x));
                bu.angle = Trunc(100.0f * alpha + static_cast<float>(odd ? o : -o));
            } else {
                int32_t shiftedX = odd ? WrapAdd(em.aimX, o) : WrapSub(em.aimX, o);
                bu.angle = AimAngle(WrapAdd(WrapSub(em.aimY, bu.y), 1), WrapSub(shiftedX, bu.x));
            }
            bu.angle = WrapAdd(bu.angle, EvenBlockTurn(b, n));
            bu.grazable = 0;
            if (!IsLeader(k)) FormBladeFollower(b, k);
        }
        const int32_t c = bu.counter;
        if (c >= 60 && c <= 120 && py != em.originY && bu.kind != kCancelledKind) {
            if (bu.kind == 130) {
                if (py != bu.y) target = AimAngle(WrapSub(py, bu.y), WrapSub(px, bu.x));
            } else if (bu.kind == 136) {
                target = AimAngle(py / 2 - bu.y / 2, WrapSub(px, bu.x));
            }
            if (target < bu.angle - 6.28) bu.angle -= 6;
            if (target > bu.angle + 6.28) bu.angle += 6;
        }
        KeepFollowerInBlade(b, k);
        int32_t speed;
        if (c < 60)
            speed = 5 * (60 - c);
        else if (c <= 120)
            speed = 0;
        else
            speed = 100 * c / 30 - 400;
        MoveAlong(bu, static_cast<float>(speed));
    }
}

// Twenty blades from a part circling the player, thrown straight away from the player.
void ShotPattern80700(int b, int m, int u) {
    const int32_t t = Frame(b);
    const ShotEmitter& em = Block(b).emitter;
    const int32_t px = Player().x, py = Player().y;
    for (int k = 0; k < 100; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == 6 * (k / kBladeSize)) {
            FireEnemyBullet(3, b, k);
            const EnemyRecord& part = Enemy(m);
            bu.x = part.x;
            bu.y = part.y;
            int32_t dy = WrapSub(py, part.y);
            if (!IsLeader(k) || py == em.originY) dy = WrapAdd(dy, 1);
            bu.angle = 314 + AimAngle(dy, WrapSub(px, part.x)) + (b % 2 == 0 ? 7 : 0);
            bu.grazable = 0;
            if (!IsLeader(k)) FormBladeFollower(b, k);
        }
        MoveAlong(bu, static_cast<float>(50 * (u + 1)));
    }
}

// Rows of four shots falling slowly from the top at places taken from the player's position.
void ShotPattern80770(int b, int) {
    const int32_t t = Frame(b);
    for (int k = 0; k < 24; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (bu.kind == kCancelledKind) continue;
        if (t == 10 * (k / 4)) {
            FireEnemyBullet(0, b, k);
            if (k % 4 == 0) {
                int32_t mix = WrapAdd(WrapAdd(WrapMul(153 + 13 * k, k), Player().y),
                                      WrapAdd(WrapMul(30, Player().x), 71 * b));
                bu.x = (Mod(mix, 440) + 140) * 100;
            } else {
                bu.x = WrapAdd(Bullet(b, k - k % 4).x, (k % 4) * 1600);
            }
            bu.y = 0;
            bu.angle = 157;
        }
        MoveAlong(bu, 100.0f);
    }
}

// Shots dropped across the top of the field, drifting down at scattered angles.
void ShotPattern80800(int b, int) {
    const int32_t n = ByDifficulty(6, 12, 24, 40);
    const int32_t t = Frame(b);
    for (int k = 0; k < n; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == 120 * k / n) {
            FireEnemyBullet(0, b, k);
            bu.reserved = 1;
            bu.y = -1000;
            bu.x = (Mod(WrapAdd(Play().StageFrame, 24 * k + 10 * t), 500) + 70) * 100;
            if (k == 0)
                bu.angle = Mod(Player().score, 314);
            else
                bu.angle = Mod(WrapMul(13 * k + 43 + 23 * b, k), 360) * 314 / 360;
        }
        bu.x = WrapAdd(bu.x, StepX(bu.angle, 100.0f));
        bu.y = WrapAdd(bu.y, StepY(bu.angle, 160.0f));
    }
}

// Volleys of three swords, one at the player and one on either side.
void ShotPattern80810(int b, int) {
    const int32_t t = Frame(b);
    const int32_t px = Player().x, py = Player().y;
    for (int k = 0; k < 150; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == 12 * (k / 15)) {
            FireEnemyBullet(3, b, k);
            const EnemyRecord& boss = Enemy(0);
            bu.x = boss.x;
            bu.y = boss.y;
            if (IsLeader(k)) {
                if (py != boss.y)
                    bu.angle = AimAngle(WrapSub(py, boss.y), WrapSub(px, boss.x)) + ((k % 3) * 188 - 188) / Dif();
                else
                    bu.angle = AimAngle(1, WrapSub(px, boss.x));
                bu.grazable = 0;
            } else {
                JoinBlade(b, k);
            }
        }
        MoveAlong(bu, 300.0f);
    }
}

// A ring of n swords around the aim, flying out and standing for counters 20 to 80.
void ShotPattern80900(int b, int p) {
    const int32_t n = ByDifficulty(6, 12, 18, 30);
    const int count = 5 * n;
    const int half = count / 2;
    const int32_t t = Frame(b);
    for (int k = 0; k < count; ++k) {
        BulletRecord& bu = Bullet(b, k);
        if (t == k / half) ReleaseRingBlade(b, k, n, 3);
        if (bu.counter < 20 || bu.counter > 80) MoveAlong(bu, static_cast<float>(50 * (p + 1)));
    }
}

// A ring of blades at once, turned by quarter gaps so that rings started together fill each other.
void ShotPattern81000(int b, int variant, int h) {
    const int32_t n = variant == 1 ? ByDifficulty(7, 9, 10, 10) : ByDifficulty(8, 16, 24, 28);
    BladesAtOnce(
        b, n, static_cast<float>(100 * variant),
        [b, n, h](int k, BulletRecord& bu) {
            int32_t base = WrapAdd(AimToBlockPoint(b, bu.x, bu.y, false), 314 * h / n / 2);
            int32_t term = (k + 5) / 10 * 628 / n;
            bu.angle = (k / kBladeSize) % 2 == 1 ? WrapAdd(base, term) : WrapSub(base, term);
        },
        // These blades are a little tighter: 2, 5, 7 and 10 px.
        [](int j) { return (5 * j / 2) * 100; });
}

// Tight sheaves of swords to the right, down, left or up by the block, turned by the stage clock.
void ShotPattern81100(int b, int) {
    BladesAtOnce(b, ByDifficulty(4, 8, 16, 20), 280.0f, [b](int k, BulletRecord& bu) {
        const int q = k / kBladeSize;
        bu.angle = Trunc(static_cast<double>((b % 4) * 314 / 2) + 2.2 * q) + Mod(Play().StageFrame, 720) * 314 / 360;
    });
}

// Swords scattered in every direction.
void ShotPattern81110(int b, int) {
    BladesAtOnce(b, ByDifficulty(8, 14, 20, 40), 180.0f, [b](int k, BulletRecord& bu) {
        bu.angle = Mod(WrapAdd(WrapMul(23 * b + 13 * k, k), 73 * b), 720) * 314 / 360;
    });
}

// A trail of standing bullets laid behind a moving part.
void ShotPattern81201(int b, int m) {
    const int32_t t = Frame(b);
    for (int k = 0; k < 80; ++k) {
        if (t != 3 * k / 4) continue;
        FireEnemyBullet(0, b, k);
        BulletRecord& bu = Bullet(b, k);
        bu.protectedFlag = 1;
        const int32_t d = (Mod((k + 7) * k, 20) - 10) * Dif() * 100;
        bu.x = WrapAdd(Enemy(m).x, d);
        bu.y = WrapAdd(Enemy(m).y, d);
    }
}

// One aimed blade on Easy, three to six around the aim on the others.
void ShotPattern81210(int b, int factor) {
    // The count is of records, not of blades: 1, 3, 4 or 6 blades.
    const int32_t n = ByDifficulty(5, 15, 20, 30);
    const ShotEmitter& em = Block(b).emitter;
    BladesAtOnce(b, n / kBladeSize, static_cast<float>(30 * factor), [b, n, &em](int k, BulletRecord& bu) {
        if (em.aimY != em.originY)
            bu.angle = RingAngle(AimAngle(WrapSub(em.aimY, bu.y), WrapSub(em.aimX, bu.x)), k, n);
        bu.angle = WrapAdd(bu.angle, EvenBlockTurn(b, n));
    });
}
