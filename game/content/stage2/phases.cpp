// Stage 2's boss phases: the mid-boss's 20001 and 20002, the main boss's 20003 to 20008.
#include "game/content/boss_model.h"
#include "game/content/stage2/stage2.h"
#include "game/play/play.h"

namespace {

// x += trunc(sin(arg) * xf), y += trunc(cos(arg2) * yf): the closed paths of the stage's bosses.
void MoveBy(double xArg, double xFactor, double yArg, double yFactor) {
    // Both arguments are radians; x goes with the sine and y with the cosine, so a path with both
    // arguments equal moves on a slanted line or ellipse rather than a circle.
    Enemy(0).x += Trunc(Sin(xArg) * xFactor);
    Enemy(0).y += Trunc(Cos(yArg) * yFactor);
}

// Twenty frames along the angle PickAngleInsideBox chose, in single precision.
void MoveAlongPickedAngle(float speed) {
    // The angle goes through WrapMul by 314 and a division by 10000, so BossDriftAngle 50 gives
    // 1.57; with speed 300 that adds 300 to x and Trunc(cos(1.57) * 300) = 0 to y.
    const float a = static_cast<float>(WrapMul(Play().BossDriftAngle, 314)) / 10000.0f;
    Enemy(0).x += Trunc(Sinf(a) * speed);
    Enemy(0).y += Trunc(Cosf(a) * speed);
}

// Several starts in one frame, with ids first, first + step, ... (count of them).
void StartRun(int32_t kind, int32_t first, int32_t step, int count) {
    // A step of 0 starts the same id count times, as BossPhase20004 does on difficulty 4.
    for (int i = 0; i < count; ++i) StartStreamShot(kind, first + step * i);
}

} // namespace

void BossPhase20001(int) {
    WrapStreamFrom(91, 0);
    // Cycle of 360 frames: a drift is chosen at 120, and the boss moves on 311 to 349 only, 39
    // frames of BossDriftX * 300.
    const int32_t a = Enemy(0).age, t = Mod(a, 360);
    if (t == 120) ChooseBossDrift();
    else if (t > 310 && t < 350) Enemy(0).x += Play().BossDriftX * 300;
    // One id per difficulty: 20100 on difficulty 1 up to 20103 on difficulty 4.
    if (Every(a, 6, 0)) StartStreamShot(5, 20100 + Play().Difficulty - 1);
    EndPhaseWhenOver();
}

void BossPhase20002(int) {
    PlayState& p = Play();
    const int32_t a = Enemy(0).age;
    // Bursts of lasers take blocks 0 to 39 by their own counter; the stream keeps to 60 and above.
    if (a == 1) {
        p.BurstBlock = 0;
        p.BossShotStream = 60;
    } else {
        if (p.BurstBlock >= 40) p.BurstBlock = 0;
        WrapStreamFrom(96, 60);
    }
    if (Every(a, 40, 1)) PickAngleInsideBox(0, 20000, 42000, 5000, 18000, 6000);
    if (Mod(a, 40) < 20) MoveAlongPickedAngle(300.0f);
    if (Every(a, 120, 1)) {
        const int blocks = DifficultyAtLeast(3) ? 16 : 8;
        // Every start in this loop is given p.BurstBlock as it stands, 16 starts on difficulty 3
        // and 4 and 8 on the others.
        for (int i = 0; i < blocks; ++i) StartShotOn(p.BurstBlock, 0, 100, 20200);
    }
    // Nothing on difficulty 1; 20100 on 2 and 3, 20101 on 4.
    if (Every(a, 18, 0) && DifficultyAtLeast(2)) StartStreamShot(5, p.Difficulty == 4 ? 20101 : 20100);
    EndPhaseWhenOver();
}

void BossPhase20003(int) {
    const int32_t a = Enemy(0).age, t = Mod(a, 720), d = Play().Difficulty;
    // Per 720 frames, t 0 to 180, 301 to 540 and 661 to 719 follow the first path; 181 to 300
    // bends y by +600 and 541 to 660 by -600.
    if (t <= 180 || (t > 300 && t <= 540) || t > 660)
        MoveBy((a + 60) * kGamePi / 120, -400, a * kGamePi / 90, 50);
    else
        MoveBy((a - 180) * kGamePi / 120, -400, (a - 180) * kGamePi / 120, t <= 300 ? 600 : -600);
    const int32_t h = Mod(a, 360);
    // The shot window is h 0 to 180 and 300 to 359 of each 360 frames.
    const bool window = h <= 180 || h >= 300;
    if (d == 1) {
        if (Every(a, 120, 60) && window) StartStreamShot(75, 20301);
    } else if (Every(a, 60, 0) && window) {
        if (d == 4) StartStreamShot(75, 20300);
        StartStreamShot(75, 20301);
        if (d >= 3) StartStreamShot(75, 20302);
    }
    // Four chances 4 frames apart: difficulty 4 fires at all four, 3 at 186, 194 and 198, 2 at 186
    // and 198, 1 at 186 only.
    if (h == 186 || (h == 190 && d == 4) || (h == 194 && d >= 3) || (h == 198 && d >= 2)) StartStreamShot(1, 20310);
    WrapStreamFrom(91, 0); // after the shots in this phase
    EndPhaseWhenOver();
}

void BossPhase20004(int) {
    WrapStreamFrom(91, 0);
    EnemyRecord& boss = Enemy(0);
    const int32_t a = boss.age, d = Play().Difficulty;
    const int32_t dx = boss.x - Player().x;
    // A dead band of ±2 keeps the boss still when level with the player; otherwise it steps 150
    // toward the player's x.
    if (dx > 2) boss.x -= 150;
    else if (dx < -2) boss.x += 150;
    boss.y += Trunc(Cos(a * kGamePi / 90) * 50);
    const int32_t m = Mod(a, 96);
    if (m == 1 || (m == 2 && d > 2) || (m == 3 && d > 1)) StartStreamShot(6, 20400);
    if (m == 4 && d == 4) StartRun(6, 20400, 0, 2);
    // Period 50 on difficulties 1 and 3, 40 on 2 and 4.
    if (Every(a, d % 2 == 1 ? 50 : 40, 20)) StartStreamShot(73, 20410);
    EndPhaseWhenOver();
}

void BossPhase20005(int) {
    WrapStreamFrom(90, 0);
    EnemyRecord& boss = Enemy(0);
    const int32_t a = boss.age, b = Mod(a, 400), d = Play().Difficulty;
    // Left on 71 to 169 and right on 271 to 369, 99 frames of 300 each way, so x returns to where
    // it began each 400-frame cycle.
    if (b > 70 && b < 170) boss.x -= 300;
    else if (b > 270 && b < 370) boss.x += 300;
    boss.y += Trunc(Cos(a * kGamePi / 100) * 100);
    if (Every(a, 25, 0)) StartStreamShot(6, 20510);
    const int32_t c = Mod(a, 100);
    // Extra starts at c 1, 26, 51 and 76, one frame after the every-25 starts at 0, 25, 50 and 75.
    if ((c == 1 && d > 1) || (c == 26 && d == 4) || (c == 51 && d > 2) || (c == 76 && d == 4)) StartStreamShot(6, 20510);
    // Falling rows from the left side (20501) and then the right (20500), more kinds on higher levels.
    for (int side = 0; side < 2; ++side) {
        // Side 0 starts 20501 from b 1, side 1 starts 20500 from b 201; kind 73 comes on every
        // difficulty, 70 above 2, 72 only on 4.
        const int32_t base = side == 0 ? 1 : 201, id = side == 0 ? 20501 : 20500;
        if (b == base && d > 2) StartStreamShot(70, id);
        if (b == base + 40 && d == 4) StartStreamShot(72, id);
        if (b == base + 80) StartStreamShot(73, id);
    }
    EndPhaseWhenOver();
}

void BossPhase20006(int) {
    WrapStreamFrom(90, 0);
    Enemy(0).y += Trunc(Cos(Enemy(0).age * kGamePi / 80) * 50);
    const int32_t a = Enemy(0).age;
    const int32_t period = ByDifficulty(320, 280, 280, 280);
    const int32_t second = ByDifficulty(161, 141, 121, 101);
    // Difficulty 1 has the 320-frame period; the second run's offset shrinks from 161 to 101 as
    // difficulty rises.
    if (Every(a, period, 1)) StartRun(74, 20600, 1, ByDifficulty(3, 5, 3, 5));
    if (Every(a, period, second)) StartRun(71, 20650, 1, ByDifficulty(2, 4, 4, 6));
    EndPhaseWhenOver();
}

void BossPhase20007(int) {
    WrapStreamFrom(90, 0);
    const int32_t a = Enemy(0).age;
    const int32_t period = ByDifficulty(320, 280, 240, 200);
    const int32_t second = ByDifficulty(161, 141, 121, 101);
    const int32_t step = ByDifficulty(12, 8, 8, 6), count = ByDifficulty(4, 6, 6, 8);
    // Ids step through first + step * i, so difficulty 4 starts 20700 to 20742 in steps of 6,
    // eight in all.
    if (Every(a, period, 1)) StartRun(76, 20700, step, count);
    if (Every(a, period, second)) StartRun(71, 20750, step, count);
    EndPhaseWhenOver();
}

void BossPhase20008(int) {
    WrapStreamFrom(40, 0); // before the shots: rings on blocks 0..39, spirals 40 above them
    const int32_t a = Enemy(0).age;
    const bool easy = Play().Difficulty == 1;
    // Two adjacent ids per difficulty: 20810 and 20811 on difficulty 1, up to 20816 and 20817 on
    // 4.
    if (Every(a, 100, 10)) StartRun(6, 20810 + 2 * (Play().Difficulty - 1), 1, 2);
    const int32_t b = Mod(a, 400);
    // Per 400 frames, kind 73 or 83 at 10 and 110, then 74 or 84 at 210 and 310, all placed at
    // block 40.
    if (b == 10 || b == 110) StartStreamShotAt(40, easy ? 73 : 83, 20800);
    if (b == 210 || b == 310) StartStreamShotAt(40, easy ? 74 : 84, 20800);
    EndPhaseWhenOver();
}
