// The behaviours of the ordinary enemies of stages 4 to 7: the same model as the earlier stages,
// with a few types that steer by the player, orbit the boss or start shots in other blocks.
#include "game/play/behaviours.h"

#include "game/play/play.h"

using namespace behaviour;

namespace {

// Types 50 and 51: a wide S by slot; the item-drop code picks the pattern.
void Type50(int k, int32_t sign) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    const int32_t reach = 300 + 10 * (k % 10);
    en.x = WrapAdd(en.x, Trunc(Sin(WrapSub(a, 50) * kGamePi / 240) * (sign * reach)));
    en.y = WrapAdd(en.y, Trunc(Cos(a * kGamePi / 180) * (220 + 10 * (k % 10))));
    const int32_t code = en.itemDrop;
    switch (D()) {
    case 1:
        if (Every(a, 200, 60) && code == 2) StartEnemyShot(k, 90, 76);
        break;
    case 2:
        if (Every(a, 110, 50) && code == 0) StartEnemyShot(k, 85, 70);
        if (Every(a, 110, 50) && code == 2) StartEnemyShot(k, 89, 76);
        break;
    case 3:
        if (Every(a, 90, 40) && code == 0) StartEnemyShot(k, 84, 70);
        if (Every(a, 90, 40) && code == 2) StartEnemyShot(k, 88, 76);
        break;
    case 4:
        if (Every(a, 60, 30) && code == 0) StartEnemyShot(k, 83, 70);
        if (Every(a, 60, 30) && code == 2) StartEnemyShot(k, 87, 76);
        break;
    }
}

// Types 53 and 54: swing in by slot, hold, then climb away (from age 230 or 170).
void Type53(int k, int32_t climbAfter) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    const int32_t spread = 10 * ((k - 2) % 12);
    if (a <= 40) {
        const int32_t f = k % 2 == 0 ? 250 + spread : -(250 + spread);
        en.x = WrapAdd(en.x, Trunc(Sin(WrapSub(a, 50) * kGamePi / 200) * f));
        en.y = WrapAdd(en.y, Trunc(Cos(a * kGamePi / 150) * (220 + spread)));
    }
    if (a > climbAfter) Move(en, 0, -300);
    if (a > 40 && a < 170 && Every(a, 10, 1)) StartEnemyShot(k, 104, 15);
}

// Types 55 to 59 fire only above a line that lies lower the harder the game.
void Diver(int k, int32_t dx, int32_t dy, int32_t period, int32_t phase, int pattern, int kind) {
    EnemyRecord& en = Enemy(k);
    Move(en, dx, dy);
    if (Every(en.age, period, phase) && en.y < ByD(21000, 32000, 43000, 54000)) StartEnemyShot(k, pattern, kind);
}

void Type60(int k, int pattern) {
    EnemyRecord& en = Enemy(k);
    Move(en, 0, 300);
    if (Every(en.age, ByD(24, 18, 12, 8), 1)) StartEnemyShot(k, pattern, 1);
}

void Type62(int k, int32_t dx, int easyPattern, int pattern) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= 30) Move(en, dx, 0);
    if (a > 170) Move(en, dx > 0 ? -300 : 300, 0);
    if (D() == 1 && Every(a, 24, 1)) StartEnemyShot(k, easyPattern, 1);
    if (D() >= 2 && a > 30 && Every(a, (7 - D()) * 4, 1)) StartEnemyShot(k, pattern, 1);
}

void Type64(int k, int32_t dx) {
    EnemyRecord& en = Enemy(k);
    Move(en, dx, 0);
    if (Every(en.age, ByD(48, 27, 12, 8), 1)) StartEnemyShot(k, 105, 1);
}

// Types 66 and 69 to 71 share BossShotStream as a counter, so that the enemies of a wave fire the
// three patterns 110, 111, 112 in turn.
void RoundRobinShot(int k) {
    int32_t& stream = Play().BossShotStream;
    StartEnemyShot(k, 110 + Mod(stream, 3), 7);
    stream = WrapAdd(stream, 1);
}

void Type66(int k, int32_t downTo, int32_t upFrom, int32_t fireUntil, int32_t period, int32_t phase) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= downTo) Move(en, 0, 300);
    if (a > upFrom) Move(en, 0, -300);
    if (a < fireUntil && Every(a, period, phase)) RoundRobinShot(k);
}

void Type72(int k, int32_t fx, int32_t fy) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    const double t = a * kGamePi / 370 + kGamePi * 5 / 4;
    en.x = WrapAdd(en.x, Trunc(Sin(t) * fx));
    en.y = WrapAdd(en.y, Trunc(Cos(t) * fy));
    if (D() <= 3) {
        const int32_t p = 104 - 10 * D();
        if (Every(a, p, 51) && D() >= 2) StartEnemyShot(k, 120, 0);
        if (Every(a, p, 52) && D() != 2) StartEnemyShot(k, 121, 6);
    } else {
        if (Every(a, 40, 10)) StartEnemyShot(k, 120, 0);
        if (Every(a, 40, 30)) StartEnemyShot(k, 121, 6);
    }
    if (a > 200) en.alive = 0;
}

// Types 101 and 102 come in unseen and turn visible and hittable at StageFrame 200; the item-drop
// code (0, 1 or 2) is their image and picks their pattern.
void Type101(int k, int32_t xFactor) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 120) {
        const double t = WrapSub(a, 230) * kGamePi / 240;
        en.x = WrapAdd(en.x, Trunc(Sin(t) * xFactor));
        en.y = WrapAdd(en.y, Trunc(Cos(t) * 560));
    }
    if (Play().StageFrame > 400) Move(en, 0, -200);
    if (a == 200 && en.itemDrop >= 0 && en.itemDrop <= 2) StartEnemyShot(k, 141 + en.itemDrop, 64);
    if (Play().StageFrame == 200) {
        en.EnemyImageType = en.itemDrop;
        en.hittable = 1;
        en.drawKind = 2;
    }
}

// The heading toward the player in 1/100 rad; a zero height difference counts as 1.
int32_t HeadingToPlayer(const EnemyRecord& en) {
    const int32_t dyi = WrapSub(Player().y, en.y);
    const double dy = dyi == 0 ? 1.0 : static_cast<double>(dyi);
    return Trunc(Atan2(dy, static_cast<double>(WrapSub(Player().x, en.x))) * 100);
}

// A straight dash at 3 px a frame along the heading taken earlier.
void Dash(EnemyRecord& en, int32_t heading) {
    en.x = WrapAdd(en.x, Trunc(Cos(heading / 100.0) * 300));
    en.y = WrapAdd(en.y, Trunc(Sin(heading / 100.0) * 300));
}

void Reveal(EnemyRecord& en, int32_t image) {
    en.EnemyImageType = image;
    en.hittable = 1;
    en.drawKind = 2;
}

// Types 120 to 122 guard the stage 6 boss: one that dies by its own hand takes 5 HP from the boss.
void GuardFallsAtLowHp(int k) {
    EnemyRecord& en = Enemy(k);
    if (en.hp < 1 || en.hp > 5) return;
    Enemy(0).hp = WrapSub(Enemy(0).hp, 5);
    KillSequence(k);
}

void Type203(int k, int32_t dy, int32_t climbAfter) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 40) Move(en, 0, dy);
    if (a > climbAfter) Move(en, 0, -200);
    if (a == 51 && k % 3 < D()) StartEnemyShot(k, 303, 120);
}

void Type207(int k, int32_t entry, int32_t dx, int pattern) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < entry)
        Move(en, dx > 0 ? 320 : -320, 500);
    else if (Play().StageFrame > 2870)
        Move(en, dx, -300);
    if (a > 90 && a % 2 == 1) StartEnemyShot(k, pattern, 1);
}

} // namespace

void EnemyBehaviour48(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    en.y = WrapAdd(en.y, 300);
    en.x = WrapAdd(en.x, Trunc(SinAgeTenth(a) * 50));
    const bool moment = D() == 1 ? Every(a, 60, 31) : Every(a, 16, 3 * D() + 1);
    if (moment && en.y < 48000) StartEnemyShot(k, 82, k % 2 == 0 ? 76 : 71);
}

void EnemyBehaviour49(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= 30) Move(en, 0, 300);
    if (a > 270) Move(en, 0, -200);
    if (a > 30 && a < 270 && Every(a, (12 - D()) * 3, 0)) StartEnemyShot(k, 91, 75);
}

void EnemyBehaviour50(int k) { Type50(k, 1); }
void EnemyBehaviour51(int k) { Type50(k, -1); }

// The stage 4 carrier: it takes the enemies of slots 2 and 3 along as two more guns.
void EnemyBehaviour52(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= 30) Move(en, 0, 300);
    if (a > 470) Move(en, 0, -300);
    if (Every(a, 20, 0)) StartEnemyShot(k, 96, 75);
    if (Every(a, 20, 5)) {
        Enemy(2).x = en.x;
        Enemy(2).y = en.y;
        StartEnemyShot(2, 94, 73);
    }
    if (Every(a, 20, 15)) {
        Enemy(3).x = en.x;
        Enemy(3).y = en.y;
        StartEnemyShot(3, 95, 73);
    }
}

void EnemyBehaviour53(int k) { Type53(k, 230); }
void EnemyBehaviour54(int k) { Type53(k, 170); }
void EnemyBehaviour55(int k) { Diver(k, -50, 250, 150, 20, 101, 10); }
void EnemyBehaviour56(int k) { Diver(k, -120, 220, ByD(150, 120, 90, 60), 40, 101, 10); }
void EnemyBehaviour57(int k) { Diver(k, 50, 250, ByD(150, 120, 90, 60), ByD(60, 60, 60, 40), 103, 13); }
void EnemyBehaviour58(int k) { Diver(k, 120, 220, ByD(150, 120, 90, 60), ByD(80, 80, 80, 20), 103, 13); }
void EnemyBehaviour59(int k) { Diver(k, 0, 280, ByD(150, 120, 90, 60), ByD(80, 80, 80, 20), 102, 16); }
void EnemyBehaviour60(int k) { Type60(k, 109); }
void EnemyBehaviour61(int k) { Type60(k, 108); }
void EnemyBehaviour62(int k) { Type62(k, -200, 109, 107); }
void EnemyBehaviour63(int k) { Type62(k, 200, 108, 106); }
void EnemyBehaviour64(int k) { Type64(k, -250); }
void EnemyBehaviour65(int k) { Type64(k, 250); }
void EnemyBehaviour66(int k) { Type66(k, 50, 230, 230, 80, 51); }
void EnemyBehaviour69(int k) { Type66(k, 90, 410, 410, 100, 91); }
void EnemyBehaviour70(int k) { Type66(k, 60, 360, 410, 100, 61); }
void EnemyBehaviour71(int k) { Type66(k, 30, 310, 410, 100, 31); }
void EnemyBehaviour72(int k) { Type72(k, -200, 200); }
void EnemyBehaviour73(int k) { Type72(k, 200, 200); }
void EnemyBehaviour74(int k) { Type72(k, -200, -200); }
void EnemyBehaviour75(int k) { Type72(k, 200, -200); }
void EnemyBehaviour101(int k) { Type101(k, -(200 + 20 * ((k - 1) % 12))); }
void EnemyBehaviour102(int k) { Type101(k, 200 + 20 * ((k - 2) % 12)); }

void EnemyBehaviour104(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 45) Move(en, 0, 300);
    if (a > 240) Move(en, 0, 300);
    if ((D() == 1 && a == 90 && k % 3 == 0) || (D() >= 2 && a == 45)) StartEnemyShot(k, 134, 135);
}

void EnemyBehaviour105(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    const int32_t frame = Play().StageFrame;
    Arc(en, -120, 240, 230, 230);
    if (en.hp >= 100 && frame < 2040 && Every(a, 4, 1)) StartEnemyShot(k, 132, 6);
    if (en.hp < 100 || frame >= 2040) {
        // A last burst of aimed shots, one start for each bullet of the line, then it blows up.
        const int starts = ByD(1, 2, 4, 8);
        for (int i = 0; i < starts; ++i) StartEnemyShot(k, 133, 0);
        KillSequence(k);
    }
    if (frame == 1200) Reveal(en, 1);
}

// The aimed dash: visible at age 120, aims at the player at 150 and dashes along that line.
void EnemyBehaviour106(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    int32_t& heading = Play().EnemyHeading[k];
    if (a == 120) Reveal(en, en.itemDrop);
    if (a == 150) heading = HeadingToPlayer(en);
    if (a >= 151) Dash(en, heading);
    if ((D() == 1 && a > 160 && Every(a, 8, 0)) || (D() == 2 && a > 140 && Every(a, 4, 0)) ||
        (D() == 3 && a > 130 && (Every(a, 5, 0) || Every(a, 5, 2))) || (D() == 4 && a > 120 && Every(a, 2, 0)))
        StartEnemyShot(k, 131, 6);
}

void EnemyBehaviour120(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    Move(en, 0, 150);
    if (Every(a, Div(24, D()), 1) && a % 60 < 20) StartEnemyShot(k, 130, 6);
    GuardFallsAtLowHp(k);
}

void EnemyBehaviour121(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    int32_t& heading = Play().EnemyHeading[k];
    if (a == 120) {
        Reveal(en, 0);
        heading = HeadingToPlayer(en);
    }
    if (a >= 151) Dash(en, heading);
    if ((D() == 1 && a > 160 && Every(a, 36, 0)) || (D() == 2 && a > 140 && Every(a, 6, 0)) ||
        (D() == 3 && a > 130 && Every(a, 5, 0)) || (D() == 4 && a > 120 && Every(a, 4, 0)))
        StartEnemyShot(k, 131, 6);
    GuardFallsAtLowHp(k);
}

// The orbiting guards: 100 px round the boss body, 0.02 rad a frame; slots 13 and up turn the other way.
void EnemyBehaviour122(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    int32_t& heading = Play().EnemyHeading[k];
    if (a == 1) heading = (k * 628) / 10;
    heading = WrapAdd(heading, 2);
    const int32_t r = k < 13 ? 10000 : -10000;
    en.x = WrapSub(Enemy(0).x, Trunc(Cos(heading / 100.0) * r));
    en.y = WrapSub(Enemy(0).y, Trunc(Sin(heading / 100.0) * 10000));
    if (a == 60) Reveal(en, 0);
    if (a >= 60 && Every(a, 22 - 3 * D(), 0)) StartEnemyShot(k, 52, 9);
    GuardFallsAtLowHp(k);
}

void EnemyBehaviour201(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 40) Move(en, 320, 300);
    if (a > 460) Move(en, 300, -500);
    if (a > 40 && Every(a, 3, 1)) StartEnemyShot(k, 301, 5);
}

void EnemyBehaviour202(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 40) Move(en, -320, 300);
    if (a > 460) Move(en, -300, -500);
    if (a > 40 && Every(a, 3, 1)) StartEnemyShot(k, 302, 5);
}

void EnemyBehaviour203(int k) { Type203(k, 500, 130); }
void EnemyBehaviour204(int k) { Type203(k, 400, 120); }
void EnemyBehaviour205(int k) { Type203(k, 300, 110); }
void EnemyBehaviour206(int k) { Type203(k, 200, 100); }
void EnemyBehaviour207(int k) { Type207(k, 40, 300, 301); }
void EnemyBehaviour208(int k) { Type207(k, 20, 300, 301); }
void EnemyBehaviour209(int k) { Type207(k, 40, -300, 302); }
void EnemyBehaviour210(int k) { Type207(k, 20, -300, 302); }

// Starts its beam in the first idle block of 51..99, which takes its origin from the enemy of that
// number (slots 1, 2 and 3 give patterns 303, 304 and 305).
void EnemyBehaviour211(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    const int32_t frame = Play().StageFrame;
    if (a < 60) return Move(en, 0, 200);
    if (frame > 3420) Move(en, 0, -300);
    if (en.y > 8000 && Every(a, 25, 1) && frame < 3420) {
        for (int j = 51; j < kShotBlocks; ++j) {
            if (Block(j).emitter.inUse) continue;
            StartEnemyShot(j, 302 + k, 134);
            break;
        }
    }
}

// The stage 7 boss's satellites: boss streams started in turn from the boss body, and a slow spread
// of their own.
void EnemyBehaviour214(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    int32_t& stream = Play().BossShotStream;
    if (stream > 60) stream = 10;
    if (Every(a, 300, ((k - 1) / 2) * 30)) {
        const int kind = k <= 2 ? 115 : k <= 4 ? 116 : k <= 6 ? 111 : 114;
        StartBossShot(stream, 0, kind, 71210 + k);
        stream = WrapAdd(stream, 1);
        bool second = false;
        const int32_t cycle = a % 600;
        switch (k) {
        case 2: second = D() == 1 || (D() == 2 && cycle == 0) || D() >= 3; break;
        case 4: second = (D() == 2 && cycle == 330) || D() >= 3; break;
        case 6: second = (D() == 2 && cycle == 360) || D() >= 3; break;
        case 8: second = D() == 1 || (D() == 2 && cycle == 90) || D() >= 3; break;
        }
        if (second) {
            StartBossShot(stream, 0, kind, 71220 + k);
            stream = WrapAdd(stream, 1);
        }
    }
    if (a > 60 && Every(a, ByD(480, 190, 140, 110), 61)) StartEnemyShot(k, 71230, 17);
}
