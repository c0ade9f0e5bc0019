// The behaviours of the ordinary enemies of stages 1 to 3 (and the stage 4 types 45 to 47): each
// moves its enemy by a rule of its age and starts its shots at set ages by difficulty.
#include "game/play/behaviours.h"

#include <initializer_list>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"

using namespace behaviour;

// The item goes first, while the record is still marked alive; then the sound and 50 points.
// Clearing alive and setting deathSeq to 1 together ends the enemy's behaviour and hands the slot
// to the explosion.
void behaviour::KillSequence(int slot, bool dropAlways) {
    EnemyRecord& en = Enemy(slot);
    if (dropAlways || en.itemDrop >= 0) DropItemFromEnemy(slot);
    PlayGameSound(Res().EnemyDeathSound);
    Player().score = SatAdd(Player().score, 50);
    en.alive = 0;
    en.deathSeq = 1;
}

namespace {

// Types 1 and 2: one aimed shot at age 100 on hard, one every 60 frames on nightmare.
void ShotsOfType1(int k, int32_t a) {
    // Easy and normal never fire. Hard fires once, at age exactly 100. Nightmare fires at ages 0,
    // 60, 120 and so on, from the first frame of life.
    if (D() == 3 && a == 100) StartEnemyShot(k, 1, 0);
    if (D() == 4 && Every(a, 60, 0)) StartEnemyShot(k, 1, 0);
}

// Types 3 and 4: brought down to 1..5 HP, the enemy dies by itself with a parting shot.
void PartingShotAtLowHp(int k) {
    EnemyRecord& en = Enemy(k);
    // The window is checked each frame. Setting hp to -2 below puts it outside the window, so the
    // parting shot can never repeat. On easy the enemy dies with no shot.
    if (en.hp < 1 || en.hp > 5) return;
    if (D() == 2) StartEnemyShot(k, 5, 6);
    if (D() == 3) StartEnemyShot(k, 6, 6);
    if (D() == 4) StartEnemyShot(k, 2, 6);
    en.hp = -2;
    KillSequence(k);
}

// Easy never fires. The remainder delays the first shot: on normal it comes at ages 100, 260, 420
// and so on.
void ShotsOfType6(int k, int32_t a) {
    if (D() == 2 && Every(a, 160, 100)) StartEnemyShot(k, 4, 0);
    if (D() == 3 && Every(a, 140, 80)) StartEnemyShot(k, 4, 10);
    if (D() == 4 && Every(a, 100, 60)) StartEnemyShot(k, 4, 10);
}

// Types 100001 and 100002: a burst stream between their entry and their exit.
void Type100001(int k, int32_t dx) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The early returns keep the entry (ages up to 50) and the exit (after 240) silent. Only the
    // still middle fires. On normal the period is 25, giving ages 75, 100, …, 225: seven shots.
    if (a <= 50) return Move(en, dx, 60);
    if (a > 240) return Move(en, 0, -200);
    if (Every(a, ByD(50, 25, 12, 6), 0)) StartEnemyShot(k, 10, 0);
}

void Type9(int k, int32_t rx) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The arc starts at t = (age - 70) * pi / 400, so at age 81 it picks up just past t = 0.
    if (a <= 80)
        Move(en, 0, 250);
    else
        Arc(en, -70, 400, rx, 250);
    // Shots stop at age 99. With periods of 80, 60, 40 and 20, easy fires at ages 0 and 80, and
    // nightmare at 0, 20, 40, 60 and 80.
    if (a < 100 && Every(a, ByD(80, 60, 40, 20), 0)) StartEnemyShot(k, 21, 0);
}

void Type13(int k, int32_t sideways, int32_t rx) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 80 || a > 240)
        Move(en, sideways, 180);
    else
        Arc(en, -60, 80, rx, 250);
    // Shots come only while circling, ages 80 to 240. On every difficulty the slot-based remainder
    // stays below the period, so each slot fires once per period at its own offset.
    if (a < 80 || a > 240) return;
    if (D() == 1 && Every(a, 200, (k % 10) * 20)) StartEnemyShot(k, 25, 0);
    if (D() == 2 && Every(a, 120, (k % 10) * 12)) StartEnemyShot(k, 25, 0);
    if (D() == 3 && Every(a, 80, (k % 8) * 10)) StartEnemyShot(k, 24, 0);
    if (D() == 4 && Every(a, 40, (k % 4) * 10)) StartEnemyShot(k, 24, 0);
}

void Type16(int k, int32_t dx) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    Move(en, dx, 0);
    // Easy never fires. For slot 13 on hard the remainder is 60, so its shots come at ages 60, 260
    // and so on.
    if (D() == 2 && a >= 80 && Every(a, 300, (k % 10) * 30)) StartEnemyShot(k, 24, 0);
    if (D() == 3 && a >= 50 && Every(a, 200, (k % 10) * 20)) StartEnemyShot(k, 24, 0);
    if (D() == 4 && a >= 50 && Every(a, 100, (k % 10) * 10)) StartEnemyShot(k, 24, 0);
}

// A weave downward.
void Type18(int k, int32_t rx) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    en.y = WrapAdd(en.y, 150);
    en.x = WrapAdd(en.x, Trunc(Sin(a * kGamePi / 60) * rx));
    // The period is ten steps and the remainder is (k % 10) steps, at most nine. Ten consecutive
    // slots therefore fire evenly spaced. On normal, slot 3 fires at ages 54, 234 and so on.
    const int step = ByD(24, 18, 12, 6);
    if (Every(a, step * 10, (k % 10) * step)) StartEnemyShot(k, 4, 0);
}

// Types 20 and 21: drop in, hold, then circle away; patterns by difficulty.
void Type20(int k, int32_t rx, int p1, int p2, int p3, int p4) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The enemy drops while age is up to 60, holds from 61 to 200, then circles away. Shots begin
    // at age 61.
    if (a <= 60) Move(en, 0, 300);
    if (a > 200) Arc(en, 0, 400, rx, -250);
    if (a < 61) return;
    // The kind is 70, 73 or 76, depending on the enemy's image.
    const int kind = 70 + Colour(en);
    if (D() == 1 && Every(a, 100, (k % 10) * 10)) StartEnemyShot(k, p1, kind);
    if (D() == 2 && Every(a, 50, (k % 10) * 5)) StartEnemyShot(k, p2, kind);
    if (D() == 3 && Every(a, 30, (k % 10) * 4)) StartEnemyShot(k, p3, kind);
    if (D() == 4 && Every(a, 20, (k % 10) * 2)) StartEnemyShot(k, p4, kind);
}

// Types 22 and 23: a fall that gains 0.1 px a frame every frame; shots tested on the new y.
void Type22(int k, int32_t dx) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    en.x = WrapAdd(en.x, dx);
    // In hundredths of a pixel, the step is 10 * age + 150: 1.5 px at age 0 and 2.5 px at age 10.
    // Each frame is 0.1 px faster than the last.
    en.y = WrapAdd(en.y, WrapMul(WrapAdd(WrapMul(a, 5), 75), 2));
    const int32_t y = en.y;
    // Each difficulty stops firing below its own depth limit (34000 means 340 px). Since k % n is
    // below n, every slot gets a turn.
    if (D() == 1 && y < 34000 && Every(a, 40, k % 40)) StartEnemyShot(k, 58, 12);
    if (D() == 2 && y < 41500 && Every(a, 20, k % 20)) StartEnemyShot(k, 58, 12);
    if (D() == 3 && y < 42500 && Every(a, 9, k % 9)) StartEnemyShot(k, 58, 12);
    if (D() == 4 && y < 42000 && Every(a, 4, k % 4)) StartEnemyShot(k, 58, 12);
}

void Type24(int k, int32_t rx, int p1, int p2, int p3, int p4) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The enemy circles from birth, with a phase offset of 175 and a period of 500.
    Arc(en, 175, 500, rx, 250);
    const int kind = 70 + Colour(en);
    if (D() == 1 && a > 80 && Every(a, 100, (k % 10) * 10)) StartEnemyShot(k, p1, kind);
    if (D() == 2 && a > 40 && Every(a, 50, (k % 10) * 5)) StartEnemyShot(k, p2, kind);
    if (D() == 3 && a > 30 && Every(a, 30, (k % 10) * 3)) StartEnemyShot(k, p3, kind);
    if (D() == 4 && a > 30 && Every(a, 40, (k % 10) * 4)) StartEnemyShot(k, p4, kind);
}

void Type28(int k, int32_t rx, int pattern, int kind) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    en.x = WrapAdd(en.x, Trunc(Sin(WrapAdd(a, 60) * kGamePi / 120) * rx));
    en.y = WrapAdd(en.y, Trunc(Cos(a * kGamePi / 60) * 50));
    // Each step is a tenth of its period, so offsets stay inside it. Hard (period 60) fires less
    // often than normal (period 50).
    const int step = ByD(10, 5, 6, 3);
    if (Every(a, ByD(100, 50, 60, 30), (k % 10) * step)) StartEnemyShot(k, pattern, kind);
}

void Type32(int k, int32_t rx, int pattern) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // Silent during the entry, up to age 50. It holds from 51 to 240, then circles.
    if (a <= 50) return Move(en, 0, 250);
    if (a > 240) Arc(en, 200, 1000, rx, 150);
    // Image 3 has its own patterns with kind 85, and on easy it never fires. Other images fire at
    // remainder 9.
    if (en.EnemyImageType == 3) {
        if (D() == 2 && Every(a, 60, 0)) StartEnemyShot(k, 74, 85);
        if (D() == 3 && Every(a, 60, 0)) StartEnemyShot(k, 73, 85);
        if (D() == 4 && Every(a, 30, 0)) StartEnemyShot(k, 73, 85);
    } else if (Every(a, ByD(40, 30, 20, 10), 9)) {
        StartEnemyShot(k, pattern, 70 + Colour(en));
    }
}

void Type34(int k, int32_t rx, int slowPattern, int fastPattern) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= 70)
        Move(en, 0, 300);
    else
        Arc(en, -70, 300, rx, 300);
    // The colour is the swapped one, so image 1 fires kind 76 and image 2 fires kind 73. Slow
    // patterns are for difficulty 2 and below.
    const int kind = 70 + ColourSwapped(en);
    if (Every(a, ByD(32, 24, 16, 8), 0)) StartEnemyShot(k, D() <= 2 ? slowPattern : fastPattern, kind);
}

// Types 40 to 42: still turrets that fire for a while and then vanish without a trace.
void Turret(int k, int pattern, int p1, int p2, int p3, int p4) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // Shots start after age 30, at remainder 1. Clearing alive directly skips KillSequence, so
    // there is no item, sound or score.
    if (a > 30 && Every(a, ByD(p1, p2, p3, p4), 1)) StartEnemyShot(k, pattern, 9);
    if (a > 240) en.alive = 0;
}

void Type45(int k, int32_t dx, int pattern) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The enemy slides sideways up to age 30, holds until 100, then rises. It fires from age 45.
    if (a <= 30) Move(en, dx, 0);
    if (a > 100) Move(en, 0, -200);
    if (a >= 45 && Every(a, ByD(48, 10, 6, 4), 0)) StartEnemyShot(k, pattern, 70);
}

} // namespace

void EnemyBehaviour1(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // It slides 3 px right and 0.6 px down each frame through age 50, holds, then rises 2 px a
    // frame after 240.
    if (a <= 50) Move(en, 300, 60);
    if (a > 240) Move(en, 0, -200);
    ShotsOfType1(k, a);
}

void EnemyBehaviour2(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The mirror of type 1, with a steeper 1 px descent and an earlier exit after 180.
    if (a <= 50) Move(en, -300, 100);
    if (a > 180) Move(en, 0, -200);
    ShotsOfType1(k, a);
}

void EnemyBehaviour3(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // Enters flying right, loops once (320 frames) and leaves to the right.
    if (a < 80 || a > 400)
        Move(en, 250, 0);
    else
        Arc(en, 160, 160, -250, 250);
    // Can end the enemy this frame, after it has moved.
    PartingShotAtLowHp(k);
}

void EnemyBehaviour4(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 80 || a > 400)
        Move(en, -250, 0);
    else
        Arc(en, 160, 160, 250, 250);
    PartingShotAtLowHp(k);
}

void EnemyBehaviour5(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= 50) Move(en, 0, 250);
    if (a > 350) Move(en, 0, -150);
    // Each difficulty pairs two patterns half a period apart: easy uses 7 and 8, normal 3 and 8,
    // hard and nightmare 3 and 9. Periods shrink from 200 to 160 to 100.
    if (D() == 1 && Every(a, 200, 0)) StartEnemyShot(k, 7, 10);
    if ((D() == 1 || D() == 2) && Every(a, 200, 100)) StartEnemyShot(k, 8, 16);
    if (D() == 2 && Every(a, 200, 0)) StartEnemyShot(k, 3, 10);
    if (D() == 3 && Every(a, 160, 0)) StartEnemyShot(k, 3, 10);
    if (D() == 3 && Every(a, 160, 80)) StartEnemyShot(k, 9, 16);
    if (D() == 4 && Every(a, 100, 0)) StartEnemyShot(k, 3, 10);
    if (D() == 4 && Every(a, 100, 50)) StartEnemyShot(k, 9, 16);
}

void EnemyBehaviour6(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // Mirror of type 7: only the sign of the arc's x radius differs.
    if (a < 40)
        Move(en, 0, 250);
    else
        Arc(en, -40, 320, 250, 250);
    ShotsOfType6(k, a);
}

void EnemyBehaviour7(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a < 40)
        Move(en, 0, 250);
    else
        Arc(en, -40, 320, -250, 250);
    ShotsOfType6(k, a);
}

void EnemyBehaviour8(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // Silent during the entry, up to age 70. It rises after 280 and keeps firing.
    if (a <= 70) return Move(en, 0, 300);
    if (a > 280) Move(en, 0, -200);
    if ((D() == 1 && Every(a, 150, 101)) || (D() == 2 && Every(a, 120, 81)) || (D() == 3 && Every(a, 80, 11)) ||
        (D() == 4 && Every(a, 30, 0)))
        StartEnemyShot(k, 4, 0);
}

// These wrappers give only the sideways direction or arc radius. Each pair is a mirror image.
void EnemyBehaviour100001(int k) { Type100001(k, 300); }
void EnemyBehaviour100002(int k) { Type100001(k, -300); }
void EnemyBehaviour9(int k) { Type9(k, -250); }
void EnemyBehaviour10(int k) { Type9(k, 250); }

void EnemyBehaviour11(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The step runs from 0 to 220, so the enemy never rises. It averages 1.1 px a frame.
    en.y = WrapAdd(en.y, Trunc((SinAgeTenth(a) + 1.0) * 110)); // a bobbing descent
    if ((D() == 1 && Every(a, 200, 100)) || (D() == 2 && Every(a, 160, 80)) || (D() == 3 && Every(a, 60, 0)) ||
        (D() == 4 && Every(a, 30, 0)))
        StartEnemyShot(k, 22, 16);
}

void EnemyBehaviour12(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // A step of 0 to 120: a slower bob than type 11.
    en.y = WrapAdd(en.y, Trunc((SinAgeTenth(a) + 1.0) * 60));
    if (Every(a, ByD(50, 12, 9, 6), 0)) StartEnemyShot(k, 23, 19);
}

void EnemyBehaviour13(int k) { Type13(k, -180, -250); }
void EnemyBehaviour14(int k) { Type13(k, 180, 250); }

void EnemyBehaviour15(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    Move(en, 0, 50);
    // The image type picks the pattern; other images never fire.
    const int image = en.EnemyImageType;
    // On normal the offset of 100 sits inside the period of 110. On easy, image 21 fires at
    // remainder 0.
    const int period = ByD(120, 110, 110, 100);
    if (image == 21 && Every(a, period, ByD(0, 100, 70, 40))) StartEnemyShot(k, ByD(29, 28, 27, 26), 10);
    if (image == 22 && Every(a, period, 50)) StartEnemyShot(k, ByD(33, 32, 31, 30), 16);
}

void EnemyBehaviour16(int k) { Type16(k, 150); }
void EnemyBehaviour17(int k) { Type16(k, -150); }
void EnemyBehaviour18(int k) { Type18(k, 150); }
void EnemyBehaviour19(int k) { Type18(k, -150); }
void EnemyBehaviour20(int k) { Type20(k, -250, 55, 55, 77, 57); }
void EnemyBehaviour21(int k) { Type20(k, 250, 53, 54, 78, 56); }
void EnemyBehaviour22(int k) { Type22(k, 150); }
void EnemyBehaviour23(int k) { Type22(k, -150); }
void EnemyBehaviour24(int k) { Type24(k, 250, 53, 54, 77, 56); }
void EnemyBehaviour25(int k) { Type24(k, -250, 55, 55, 78, 57); }

// The ring of eight: circles until StageFrame 2800, then each slot pulls to its place in a formation.
void EnemyBehaviour26(int k) {
    struct Pull {
        int32_t x1, y1, x2, y2;
    };
    // Indexed by slot 1 to 8; row 0 only fills the index. Rows 3 and 4 give the two calls
    // different y targets.
    static constexpr Pull kPulls[9] = {
        {0, 0, 0, 0},
        {40000, 18000, 40000, 18000},
        {46000, 16000, 46000, 16000},
        {46000, 22000, 46000, 20000},
        {40000, 20000, 40000, 22000},
        {24000, 22000, 24000, 22000},
        {18000, 20000, 18000, 20000},
        {18000, 16000, 18000, 16000},
        {24000, 18000, 24000, 18000},
    };
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    const int32_t frame = Play().StageFrame;
    // A negative age keeps the enemy still and silent. At StageFrame 2800 exactly, both the
    // circling and the pull run.
    if (a >= 0 && frame <= 2800) {
        Arc(en, -120, 240, 220, 220);
        if (Every(a, 6, 1)) StartEnemyShot(k, 51, 6);
    }
    if (frame >= 2800 && k >= 1 && k <= 8) {
        // Two pulls a frame, toward the row's first and then its second point.
        MoveEnemyToward(k, kPulls[k].x1, kPulls[k].y1);
        MoveEnemyToward(k, kPulls[k].x2, kPulls[k].y2);
    }
}

// The ring's gunners: they fire faster as they age, and vanish when the ring forms.
void EnemyBehaviour27(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The return means the divisions below never see a negative age.
    if (a < 0) return;
    Arc(en, -120, 240, 220, 220);
    bool fire = false;
    switch (D()) {
    case 1: fire = Every(a, 200 - a / 10, 0); break;
    // The period shrinks with age. On normal, age 300 gives 150 - 60 = 90; from age 600 the period
    // stays at 30.
    case 2: fire = a <= 600 ? Every(a, 150 - a / 5, 1) : Every(a, 30, 1); break;
    case 3:
        // On hard, two checks run independently. One frame can start two shots of pattern 52.
        if (a <= 600 && Every(a, 180 - a / 5, 1)) StartEnemyShot(k, 52, 0);
        fire = Every(a, 60, 1);
        break;
    // On nightmare after 600, age 1530 gives 24 - 930 / 110 = 16. The period reaches 0 at age
    // 3240, and Every then never matches.
    case 4: fire = a <= 600 ? Every(a, 150 - a / 5, 1) : Every(a, 24 - (a - 600) / 110, 1); break;
    }
    if (fire) StartEnemyShot(k, 52, 0);
    // The gunner vanishes without KillSequence once the ring's pull begins.
    if (Play().StageFrame >= 2800) en.alive = 0;
}

void EnemyBehaviour28(int k) { Type28(k, 400, 54, 0); }
void EnemyBehaviour29(int k) { Type28(k, -400, 55, 6); }

// Attendants that sway by their slot's decade and drift down and up.
void EnemyBehaviour30(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // Slots 0 to 10 sway left with a phase of 60. Slots 11 to 20 mirror them, 21 to 40 sway
    // without the phase shift, and higher slots only drift.
    if (k <= 10) en.x = WrapAdd(en.x, Trunc(Sin(WrapAdd(a, 60) * kGamePi / 120) * -400));
    else if (k <= 20) en.x = WrapAdd(en.x, Trunc(Sin(WrapAdd(a, 60) * kGamePi / 120) * 400));
    else if (k <= 30) en.x = WrapAdd(en.x, Trunc(Sin(a * kGamePi / 120) * -400));
    else if (k <= 40) en.x = WrapAdd(en.x, Trunc(Sin(a * kGamePi / 120) * 400));
    en.y = WrapAdd(en.y, Trunc(Cos(a * kGamePi / 60) * 50));
    // Easy fires every 40 frames, the rest every 20. The offset (k % 10) * 2 is at most 18.
    if (Every(a, D() == 1 ? 40 : 20, (k % 10) * 2)) StartEnemyShot(k, 79, 4);
}

// Still attendants: the side of the field they stand on picks the pattern (the dispatcher runs them
// twice a frame, so each moment starts two shots).
void EnemyBehaviour31(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    // The offset (k % 10) * 18 is at most 162, inside the period of 180.
    if (!Every(a, 180, (k % 10) * 18)) return;
    // The right half uses kind 0 and the left half kind 6. An enemy at x = 32000 exactly fires
    // nothing.
    if (en.x > 32000) StartEnemyShot(k, ByD(67, 65, 63, 61), 0);
    if (en.x < 32000) StartEnemyShot(k, ByD(68, 66, 64, 62), 6);
}

void EnemyBehaviour32(int k) { Type32(k, 150, 72); }
void EnemyBehaviour33(int k) { Type32(k, -150, 71); }
void EnemyBehaviour34(int k) { Type34(k, -300, 75, 69); }
void EnemyBehaviour35(int k) { Type34(k, 300, 76, 70); }
void EnemyBehaviour40(int k) { Turret(k, 80, 36, 16, 12, 8); }
void EnemyBehaviour41(int k) { Turret(k, 81, 32, 12, 18, 10); }
void EnemyBehaviour42(int k) { Turret(k, 80, 12, 7, 14, 9); }

// The end of a boss phase's attendants: two pairs fly off, the rest blow up where they are.
void EnemyBehaviour43(int k) {
    // Slots 1 and 2 go off toward the upper right, and 5 and 6 toward the upper left. The other
    // slots 3, 4, 7 and 8 drop an item whatever their code. Slots outside 1 to 8 do nothing.
    if (k == 1 || k == 2) MoveEnemyToward(k, 46000, 10000);
    if (k == 5 || k == 6) MoveEnemyToward(k, 18000, 10000);
    if (k == 3 || k == 4 || k == 7 || k == 8) KillSequence(k, true);
}

void EnemyBehaviour44(int k) {
    // Every call clears slots 2, 12, 22 and 32, whichever slot is running, with no item or score.
    for (int cleared : {2, 12, 22, 32}) Enemy(cleared).alive = 0;
    if (k == 1) MoveEnemyToward(k, 32000, 10000);
    if (k == 11) {
        // Slot 11 dies on easy and normal but leaves with slot 1 on hard and nightmare.
        if (D() == 1 || D() == 2)
            KillSequence(k, true);
        else
            MoveEnemyToward(k, 32000, 10000);
    }
    if (k == 21 || k == 31) KillSequence(k, true);
}

// Mirror pair: only the slide direction and the pattern differ.
void EnemyBehaviour45(int k) { Type45(k, 300, 92); }
void EnemyBehaviour46(int k) { Type45(k, -300, 93); }

void EnemyBehaviour47(int k) {
    EnemyRecord& en = Enemy(k);
    const int32_t a = en.age;
    if (a <= 30) Move(en, 0, 300);
    if (a > 100) Move(en, 0, -200);
    // The left half, below x 32000, starts firing at age 45. On easy only slots with k % 3 == 0
    // fire, and on normal only those with k % 3 below 2.
    if (en.x < 32000) {
        if (a < 45) return;
        if ((D() == 1 && Every(a, 60, 30) && k % 3 == 0) || (D() == 2 && Every(a, 24, 0) && k % 3 < 2) ||
            (D() == 3 && Every(a, 12, 0)) || (D() == 4 && Every(a, 6, 0)))
            StartEnemyShot(k, 92, 70);
    } else if (a >= 30 && Every(a, (5 - D()) * 6, 0)) {
        StartEnemyShot(k, 93, 70);
    }
}
