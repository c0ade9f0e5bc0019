// Stage 3's boss phases: the mid-boss's 30001 to 30003 (with its attendants), the main boss's 30004 to
// 30010 (summons on the stream's slots, a second body part, the edge rain).
#include <cassert>

#include "game/content/boss_model.h"
#include "game/content/stage3/stage3.h"
#include "game/play/play.h"

namespace {

// x += trunc(sin((a + 60) * 3.14 / 120) * xf), y += trunc(cos(a * 3.14 / 60) * yf + yAdd) for a slot.
void Sway(int slot, int32_t a, double xFactor, double yFactor, double yAdd = 0.0) {
    Enemy(slot).x += Trunc(Sin((a + 60) * kGamePi / 120) * xFactor);
    Enemy(slot).y += Trunc(Cos(a * kGamePi / 60) * yFactor + yAdd);
}

void SetTypes(int from, int to, int32_t type) {
    for (int i = from; i <= to; ++i) Enemy(i).BehaviourType = type;
}

void TakeOff(int from, int to) {
    for (int i = from; i <= to; ++i) Enemy(i).alive = 0;
}

// A summon into the slot the stream names. The boss's own slot 0 is never taken: a wrapped stream
// moves on to slot 1.
void SummonOnStream(int32_t kind, int32_t type, int32_t x, int32_t y) {
    int32_t& stream = Play().BossShotStream;
    if (stream == 0) stream = 1;
    assert(stream < kEnemySlots);
    CreateEnemy(kind, stream, type, 0, x, y);
}

// Movement along the angle PickAngleInsideBox left, in single precision.
void MoveAlongPickedAngle(float speed) {
    const float a = static_cast<float>(WrapMul(Play().BossDriftAngle, 314)) / 10000.0f;
    Enemy(0).x += Trunc(Sinf(a) * speed);
    Enemy(0).y += Trunc(Cosf(a) * speed);
}

} // namespace

void BossPhase30001(int) {
    const int32_t a = Enemy(0).age;
    if (a == 1) {
        // The attendant pairs of the waves change to their fight behaviour.
        for (int i = 1; i <= 8; ++i) {
            Enemy(i).BehaviourType = 31;
            Enemy(i).age = 1;
        }
        Play().BossShotStream = 50;
    }
    WrapStreamFrom(91, 50);
    Sway(0, a, -200, 20);
    if (PhaseOver()) {
        EndBossPhase(1, 0, 0);
        SetTypes(1, 8, 43);
    }
}

void BossPhase30002(int) {
    const int32_t a = Enemy(0).age;
    if (a == 1) {
        TakeOff(1, 9);
        const bool hard = DifficultyAtLeast(3);
        for (int pair : {1, 2}) {
            CreateEnemy(11, pair, 30, 0, 320, 100);
            CreateEnemy(11, pair + 10, 30, 0, 320, 100);
            if (hard) {
                CreateEnemy(11, pair + 20, 30, 2, 460, 100);
                CreateEnemy(11, pair + 30, 30, 2, 180, 100);
            }
        }
        Play().BossShotStream = 50;
    }
    WrapStreamFrom(91, 50);
    Sway(0, a, -200, 20);
    if (Every(a, 80, 10)) StartStreamShot(19, 30200);
    if (PhaseOver()) {
        EndBossPhase(1, 0, 0);
        SetTypes(1, 49, 44);
    }
}

void BossPhase30003(int) {
    const int32_t a = Enemy(0).age;
    if (a == 1) {
        TakeOff(1, 49);
        CreateEnemy(11, 1, 28, 2, 320, 100);
        if (DifficultyAtLeast(3)) CreateEnemy(11, 11, 29, 2, 320, 100);
        Play().BossShotStream = 20;
    }
    WrapStreamFrom(96, 20);
    if (Every(a, 120, 10) || (Every(a, 120, 70) && Play().Difficulty == 4)) {
        StartStreamShot(19, 30300);
        StartStreamShot(19, 30301);
    }
    EndPhaseWhenOver();
}

void BossPhase30004(int) {
    WrapStreamFrom(96, 0);
    const int32_t a = Enemy(0).age, d = Play().Difficulty;
    const int32_t s = WrapAdd(Player().score / 70, Play().StageFrame);
    const int32_t r = WrapSub(0, WrapAdd(WrapAdd(a, Player().y), Player().x));
    if (Every(a, 120, 1)) {
        SummonOnStream(13, 40, Mod(s, 380) + 130, 440 + Mod(r, 400));
        Play().BossShotStream += 1;
    }
    if (Every(a, 120, 61)) {
        SummonOnStream(13, 40, 130 - Mod(r, 380), 440 - Mod(s, 400));
        Play().BossShotStream += 1;
    }
    const int32_t c = Mod(a, 200);
    if (c == 100 || (c == 120 && d >= 2) || ((c == 140 || c == 160) && d >= 3) || ((c == 180 || c == 0) && d == 4))
        StartStreamShot(10, 30400);
    if (PhaseOver()) {
        EndBossPhase(1, 0, 0);
        TakeOff(1, 99);
    }
}

void BossPhase30005(int) {
    WrapStreamFrom(40, 0);
    const int32_t a = Enemy(0).age, d = Play().Difficulty;
    if (Every(a, 80, 1)) PickAngleInsideBox(0, 20000, 42000, 5000, 20000, 8000);
    if (Mod(a, 80) < 40) MoveAlongPickedAngle(200.0f);
    if (Every(a, 80, 1)) {
        const int32_t k = Mod(a / 80 * 80, 400), j = Mod(a / 80 * 80, 480);
        const int32_t points[4][2] = {{160 + k, 40}, {480 - k, 440}, {160, 40 + j}, {480, 440 - j}};
        for (int i = 0; i < (d > 2 ? 4 : 2); ++i) {
            Play().BossShotStream += 1;
            SummonOnStream(13, 41, points[i][0], points[i][1]);
        }
    }
    if (Every(a, 120, 100)) StartStreamShotAt(40, (d - 1) * 10, 30500);
    if (PhaseOver()) {
        EndBossPhase(1, 0, 0);
        TakeOff(1, 99);
    }
}

void BossPhase30006(int) {
    WrapStreamFrom(91, 0);
    const int32_t a = Enemy(0).age;
    if (a == 1) {
        // Slot 1 (its attendant gone) holds the second body part's place.
        Enemy(1).x = Enemy(0).x;
        Enemy(1).y = Enemy(0).y;
    }
    Sway(0, a, -100, 50);
    Sway(1, a, -400, 50);
    const int32_t kind = DifficultyAtLeast(3) ? 20 : 26;
    if (Every(a, 100, 1)) StartStreamShot(kind, 30600);
    if (Every(a, 100, 51)) StartStreamShot(kind, 30601);
    EndPhaseWhenOver();
}

void BossPhase30007(int) {
    WrapStreamFrom(91, 0);
    const int32_t a = Enemy(0).age;
    Sway(0, a, -400, 50);
    if (Every(a, 80, 10)) StartStreamShot(39, 30700);
    EndPhaseWhenOver();
}

void BossPhase30008(int) {
    WrapStreamAt(48, 0); // rings at 48 above the stream
    const int32_t a = Enemy(0).age;
    Sway(0, a, -120, 50);
    if (Every(a, 80, 51) && DifficultyAtLeast(2)) StartStreamShotAt(48, 20, 30810);
    if (Every(a, 80, 31)) StartStreamShot(23, 30811);
    if (Every(a, 160, 10)) StartStreamShot(39, 30800);
    if (Every(a, 160, 90)) StartStreamShot(39, 30801);
    EndPhaseWhenOver();
}

void BossPhase30009(int) {
    WrapStreamFrom(91, 0);
    if (Every(Enemy(0).age, 100, 10)) StartStreamShot(15, 30900);
    EndPhaseWhenOver();
}

void BossPhase30010(int) {
    WrapStreamFrom(96, 0);
    const int32_t a = Enemy(0).age, d = Play().Difficulty;
    if (a == 1) CreateEnemy(16, -1, 0, 0, 320, 240);
    Sway(0, a, -50 - 50 * d, 50, 5.0); // sinks by 0.05 px a frame on average
    // One edge every 20 frames: top, bottom, left, right.
    for (int edge = 0; edge < 4; ++edge)
        if (Every(a, 80, 10 + 20 * edge)) StartStreamShot(10, 31000 + edge);
    EndPhaseWhenOver();
    // Aimed single shots go on in the ending frame too.
    if (d >= 2 && Every(a, ByDifficulty(0, 120, 80, 30), 10)) StartStreamShot(79, 31010);
}
