// Stage 6's boss shot patterns 60100 to 61310: each runs once a frame for its block, releases its
// bullets at their frames and moves them.
#include "game/content/stage6/stage6.h"

#include "game/content/stage6/shared.h"
#include "game/play/play.h"

namespace {

int Difficulty() { return Play().Difficulty; }
int Frame(int e) { return BlockFrame(e); }

// Line offsets 0, +s, -s, +2s, -2s, ... for lines 0, 1, 2, ...
int SideOffset(int line, int step) {
    const int m = (line + 1) / 2 * step;
    return line % 2 == 1 ? m : -m;
}

// A line of `size` bullets released from its first bullet: released together with `sound`; the
// leader aimed from its own position plus `offset` when the block's aim point is not level with its
// origin (else it keeps the angle its record held); then laid out as a bar.
void AimedLine(int e, int first, int size, int sound, int offset) {
    ReleaseRun(e, first, size, sound);
    BulletRecord& lead = Bullet(e, first);
    const ShotEmitter& em = Block(e).emitter;
    if (AimNotLevel(e)) lead.angle = AngleTo(lead.x, lead.y, em.aimX, em.aimY) + offset;
    LayBar(e, first, size);
}

// The line patterns move every record of their range, whatever its kind.
void MoveAll(int e, int count, int speed) {
    for (int i = 0; i < count; ++i) StepAlong(Bullet(e, i), speed);
}

// The other patterns move every record of their range whose kind is not 190, released or not.
template <typename Speed>
void MoveLive(int e, int first, int end, Speed speed) {
    for (int i = first; i < end; ++i) {
        BulletRecord& b = Bullet(e, i);
        if (b.kind != 190) StepAlong(b, speed(i, b));
    }
}

int Rising(int, const BulletRecord& b) { return 100 + 100 * b.counter / 180; }

} // namespace

void ShotPattern60100(int e, int) {
    if (Frame(e) == 0)
        for (int line = 0; line < 7; ++line) AimedLine(e, line * 10, 10, 3, SideOffset(line, 10));
    MoveAll(e, kBulletsPerBlock, 300);
}

void ShotPattern60200(int e, int) {
    if (Frame(e) == 0)
        for (int line = 0; line < 7; ++line) AimedLine(e, line * 10, 10, 3, 628 * line / 7);
    MoveAll(e, kBulletsPerBlock, 200);
}

void ShotPattern60300(int e, int) {
    const int n = 10 * Difficulty();
    if (Frame(e) == 0)
        for (int line = 0; line < n; ++line) {
            const int w = 314 * ((line + 1) / 2) / (n / 2);
            int offset = line % 2 == 1 ? w : -w;
            if (e % 2 == 0) offset += 314 / (2 * n);
            AimedLine(e, line * 5, 5, 3, offset);
        }
    MoveAll(e, 5 * n, 300);
}

// Lines from the first part (slot 1), aimed from there.
void ShotPattern60710(int e, int) {
    const int lines = Difficulty() == 1 ? 5 : 7;
    if (Frame(e) == 0)
        for (int line = 0; line < lines; ++line) {
            const int first = line * 10;
            ReleaseRun(e, first, 10, 2);
            for (int i = first; i < first + 10; ++i) PlaceAtSlot(Bullet(e, i), 1);
            BulletRecord& lead = Bullet(e, first);
            const ShotEmitter& em = Block(e).emitter;
            if (AimNotLevel(e)) lead.angle = AngleTo(lead.x, lead.y, em.aimX, em.aimY) + SideOffset(line, 10);
            LayBar(e, first, 10);
        }
    MoveAll(e, kBulletsPerBlock, 300);
}

void ShotPattern61100(int e, int) {
    if (Frame(e) == 0) {
        ReleaseRun(e, 0, 10, 3);
        BulletRecord& lead = Bullet(e, 0);
        const ShotEmitter& em = Block(e).emitter;
        if (AimNotLevel(e)) {
            PlaceAtSlot(lead, 1);
            lead.angle = AngleTo(lead.x, lead.y, em.aimX, em.aimY);
        }
        LayBar(e, 0, 10);
    }
    MoveAll(e, kBulletsPerBlock, 300);
}

// Lines from the first part along one of the four axis directions, turning with the body's age.
void ShotPattern61310(int e, int) {
    const int n = 2 * Difficulty() + 2;
    for (int line = 0; line < n; ++line) {
        if (Frame(e) != 240 * line / n) continue;
        const int first = line * 10;
        ReleaseRun(e, first, 10, 3);
        for (int i = first; i < first + 10; ++i) PlaceAtSlot(Bullet(e, i), 1);
        if (AimNotLevel(e)) Bullet(e, first).angle = 157 * (((5 * Enemy(0).age + 1185) / 468) % 4);
        LayBar(e, first, 10);
    }
    MoveAll(e, 10 * n, 300);
}

// Ten volleys from the body, turning with the stage clock.
void ShotPattern60400(int e, int) {
    static constexpr int kPerVolley[] = {6, 10, 13, 16};
    const int n = kPerVolley[Difficulty() - 1];
    for (int i = 0; i < 10 * n; ++i)
        if (Frame(e) == 8 * (i / n)) {
            FireEnemyBullet(0, e, i);
            BulletRecord& b = Bullet(e, i);
            PlaceAtSlot(b, 0);
            b.angle = Stage6BaseAngle() + 314 * (i % n) / 80;
        }
    MoveLive(e, 0, 10 * n, Rising);
}

void ShotPattern61000(int e, int) {
    static constexpr int kPerVolley[] = {2, 4, 6, 9};
    const int n = kPerVolley[Difficulty() - 1];
    for (int i = 0; i < 20 * n; ++i)
        if (Frame(e) == 4 * (i / n)) {
            FireEnemyBullet(0, e, i);
            BulletRecord& b = Bullet(e, i);
            PlaceAtSlot(b, 0);
            b.angle = Stage6BaseAngle() + 314 * (i % n) / 80;
        }
    MoveLive(e, 0, 20 * n, Rising);
}

// Volleys of seven from the first part, scattered about the aim; a bullet moves only once its
// counter has started.
void ShotPattern60500(int e, int) {
    static constexpr int kVolleys[] = {5, 8, 10, 12};
    const int d = Difficulty();
    const int n = kVolleys[d - 1];
    const ShotEmitter& em = Block(e).emitter;
    for (int i = 0; i < 7 * n; ++i) {
        const int r = i % n, v = i / n;
        if (Frame(e) != 6 * r) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        PlaceAtSlot(b, 1);
        const EnemyRecord& part = Enemy(1);
        if (em.aimY != part.y) b.angle = AngleTo(part.x, part.y, em.aimX, em.aimY);
        const int32_t spread = Mod(WrapAdd(WrapMul(WrapAdd(WrapMul(1300, v), WrapMul(133, e)), v),
                                           WrapMul(WrapMul(213, e), e)),
                                   360);
        b.angle += (spread - 180) * 314 / 420;
    }
    const float divisor = static_cast<float>(50 / d + 10);
    for (int i = 0; i < 7 * n; ++i) {
        BulletRecord& b = Bullet(e, i);
        if (b.kind == 190 || b.counter <= 0) continue;
        const float v = static_cast<float>(90 * b.counter);
        b.x += Trunc(v * Cosf(static_cast<float>(b.angle) / 100.0f) / divisor);
        b.y += Trunc(v * Sinf(static_cast<float>(b.angle) / 100.0f) / divisor);
    }
}

// A standing circle around the second part (slot 2) that sets off after the block's frame 60.
void ShotPattern60600(int e, int) {
    static constexpr int kCount[] = {50, 116, 126, 136};
    const int d = Difficulty();
    const int count = kCount[d - 1];
    const ShotEmitter& em = Block(e).emitter;
    for (int i = 0; i < count; ++i) {
        if (Frame(e) != i / 4) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        const EnemyRecord& part = Enemy(2);
        const int32_t a = Stage6BaseAngle() + 314 * ((33 * i) % 15) / 80;
        const float r = static_cast<float>(100 * ((i * i + e * e) % 20 + 10 * d + 50));
        b.x = part.x + AlongX(a, r);
        b.y = part.y + AlongY(a, r);
        b.angle = em.aimY != part.y ? 157 * i + AngleTo(part.x, part.y, em.aimX, em.aimY) : a;
        if (b.kind == 6) b.angle += 78;
    }
    if (Frame(e) > 60) MoveLive(e, 0, count, [](int, const BulletRecord& b) { return 100 * b.counter / 150; });
}

// Volleys from the body toward the player, swinging with the stage clock.
void ShotPattern60700(int e, int) {
    const int n = 2 * Difficulty();
    const int swing = Mod(WrapMul(43, Play().StageFrame), 60);
    for (int i = 0; i < 20 * n; ++i) {
        if (Frame(e) != 4 * (i / n)) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        PlaceAtSlot(b, 0);
        const EnemyRecord& body = Enemy(0);
        if (Player().y != body.y) b.angle = AngleTo(body.x, body.y, Player().x, Player().y);
        b.angle += 314 * (i % n) / 80 + (e % 2 == 0 ? 5 * (swing - 30) : 5 * (30 - swing));
    }
    MoveLive(e, 0, 20 * n, Rising);
}

// Fans of five around the slot s (0 the body, 1 the first part), placed on a small circle in
// double precision.
void ShotPattern60800(int e, int s) {
    static constexpr int kW[] = {10, 10, 18, 24};
    const int d = Difficulty();
    const int n = d == 1 ? 5 : 9;
    static constexpr int kOffset[] = {0, 60, -60, 30, -30};
    for (int i = 0; i < 5 * n; ++i) {
        if (Frame(e) != (i + 5) / 10 * 200 / n) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        const EnemyRecord& from = Enemy(s);
        const int32_t dy = (Player().y - from.y) / 2;
        if (dy != 0) b.angle = Trunc(100.0 * Atan2(dy, static_cast<double>(Player().x) - from.x));
        b.angle += kOffset[(i / 5) % 5];
        const double t = b.angle / 100 + (i % 5) * kGamePi / 5 - 0.628;
        b.x = from.x + Trunc(2000 * Cos(t));
        b.y = from.y + Trunc(2000 * Sin(t));
    }
    const int w = kW[d - 1];
    MoveLive(e, 0, 5 * n, [w](int, const BulletRecord& b) { return 100 + 10 * b.counter * w / 60; });
}

// Three rings of ten on a small circle about the body: the first ring of kind 10, the two others
// turned to either side of the aim.
void ShotPattern60900(int e, int) {
    const int d = Difficulty();
    if (Frame(e) == 0) {
        const EnemyRecord& body = Enemy(0);
        const float h = static_cast<float>((d + 16) * 100);
        for (int i = 0; i < 30; ++i) {
            FireEnemyBullet(0, e, i);
            BulletRecord& b = Bullet(e, i);
            const int g = (i / 10) % 3;
            if (g == 0) b.kind = 10;
            const float turn = static_cast<float>(2 * i * kGamePi / 10);
            b.x = body.x + Trunc(Cosf(turn) * h);
            b.y = body.y + Trunc(Sinf(turn) * h);
            if (Player().y != body.y) b.angle = AngleTo(body.x, body.y, Player().x, Player().y);
            if (g == 1) b.angle += (6 - d) * 10;
            if (g == 2) b.angle += (5 * d - 30) * 2;
        }
    }
    MoveLive(e, 0, 30, [](int, const BulletRecord& b) { return (100 * b.counter + 100) / 60; });
}

// A column from the second part that drifts left.
void ShotPattern60910(int e, int) {
    static constexpr int kCount[] = {3, 6, 15, 25};
    const int n = kCount[Difficulty() - 1];
    for (int i = 0; i < n; ++i) {
        if (Frame(e) != 100 * i / n) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        b.x = Enemy(2).x;
        b.y = Enemy(2).y + (((i + 13 + e) * i) % 40 - 20) * 100;
    }
    for (int i = 0; i < n; ++i) {
        BulletRecord& b = Bullet(e, i);
        if (b.kind != 190) b.x += (-5 - ((e + 13) * i) % 25) * 10;
    }
}

// Mirrored pairs upward from the second part; a bullet that reaches the top comes straight back.
void ShotPattern61110(int e, int) {
    const int first = (8 - Difficulty()) * 2;
    if (Frame(e) == 0)
        for (int i = first; i <= 63; ++i) {
            FireEnemyBullet(0, e, i);
            BulletRecord& b = Bullet(e, i);
            PlaceAtSlot(b, 2);
            const int turn = 314 * ((i + 2) / 2) / 40;
            b.angle = i % 2 == 1 ? 471 + turn : 471 - turn;
        }
    for (int i = first; i <= 63; ++i) {
        BulletRecord& b = Bullet(e, i);
        if (b.kind == 190 || b.counter <= 60) continue;
        StepAlong(b, 300);
        if (b.y < 1000) {
            b.angle = 157;
            b.kind = 1;
        }
    }
}

// A cluster at the first part that changes colour and sets off at its counter 40.
void ShotPattern61200(int e, int) {
    static constexpr int kCount[] = {2, 6, 14, 24};
    const int n = kCount[Difficulty() - 1];
    const ShotEmitter& em = Block(e).emitter;
    if (Frame(e) == 0)
        for (int i = 0; i < n; ++i) {
            FireEnemyBullet(0, e, i);
            BulletRecord& b = Bullet(e, i);
            PlaceAtSlot(b, 1);
            if (em.aimY != b.y) b.angle = AngleTo(b.x, b.y, em.aimX, em.aimY);
        }
    for (int i = 0; i < n; ++i) {
        BulletRecord& b = Bullet(e, i);
        if (b.kind == 190) continue;
        if (b.counter == 40) b.kind = 70;
        if (b.counter > 40) StepAlong(b, 100);
    }
}

// A cloud around the second part that stands, then creeps off faster and faster, then fades.
void ShotPattern61210(int e, int) {
    static constexpr int kCount[] = {20, 45, 100, 200};
    const int d = Difficulty();
    const int n = kCount[d - 1];
    for (int i = 0; i < n; ++i) {
        if (Frame(e) != 100 * i / n) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        const int32_t sq = WrapAdd(WrapMul(i, i), e);
        b.x = Enemy(2).x + (Mod(sq, 20) - 10) * 100;
        b.y = Enemy(2).y + (Mod(sq, 40) - 20) * 100;
        const int32_t t = WrapAdd(WrapMul(WrapAdd(e + 29, WrapMul(113, i)), i), WrapMul(WrapMul(1679, e), e));
        b.angle = Div(WrapMul(t, 13), 30);
    }
    const int stand = 15 * d + 50;
    for (int i = 0; i < n; ++i) {
        BulletRecord& b = Bullet(e, i);
        if (b.kind == 190) continue;
        if (b.counter > stand) StepAlong(b, b.counter - stand);
        if (b.counter == 40 * d + 180) b.kind = 127;
        if (b.counter == 40 * d + 200) b.reserved = 0;
    }
}

// Volleys of five from the body along a quarter-turn that steps with its age.
void ShotPattern61300(int e, int) {
    const int n = 2 * Difficulty();
    for (int i = 0; i < 5 * n; ++i) {
        const int volley = i / 5;
        if (Frame(e) != 240 * volley / n) continue;
        FireEnemyBullet(0, e, i);
        BulletRecord& b = Bullet(e, i);
        PlaceAtSlot(b, 0);
        const int q = ((Enemy(0).age + 37) / 93) % 4;
        b.angle = 157 * q + 314 * (i % n) / 80;
    }
    MoveLive(e, 0, 5 * n, [](int i, const BulletRecord&) { return 50 + 15 * ((7 * (i / 5)) % 8); });
}
