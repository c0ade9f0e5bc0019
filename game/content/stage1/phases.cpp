// Stage 1's boss phases: the mid-boss's 10001 and 10002, the main boss's 10003 to 10007.
#include "game/content/boss_model.h"
#include "game/content/stage1/stage1.h"
#include "game/play/play.h"

namespace {

// Drift on a cycle of `period`: ChooseBossDrift at `at`, then x += BossDriftX * speed while the cycle
// position lies in from..to.
void DriftOnCycle(int32_t period, int32_t at, int32_t from, int32_t to, int32_t speed) {
    const int32_t c = Mod(Enemy(0).age, period);
    if (c == at) ChooseBossDrift();
    else if (c >= from && c <= to) Enemy(0).x += Play().BossDriftX * speed;
}

} // namespace

void BossPhase10001(int e) {
    WrapStreamFrom(91, 0);
    if (Every(Enemy(e).age, 60, 10)) StartStreamShot(54, 10100);
    EndPhaseWhenOver();
}

void BossPhase10002(int e) {
    DriftOnCycle(240, 180, 181, 239, 180);
    WrapStreamAt(96, 0);
    const int32_t t = Enemy(e).age;
    if (Every(t, 240, 10) || (Every(t, 240, 40) && DifficultyAtLeast(2)) || Every(t, 240, 70))
        StartStreamShot(54, 10200);
    EndPhaseWhenOver();
}

void BossPhase10003(int e) {
    WrapStreamFrom(91, 0);
    if (Every(Enemy(e).age, (9 - Play().Difficulty) * 10, 10)) StartStreamShot(13, 10300);
    EndPhaseWhenOver();
}

void BossPhase10004(int) {
    WrapStreamFrom(91, 0);
    DriftOnCycle(250, 0, 1, 59, 200);
    const int32_t a = Enemy(0).age;
    if (a >= 0 && Every(a, 660, 10))
        for (int i = 0; i < 6; ++i) StartStreamShot(10, 10400);
    EndPhaseWhenOver();
}

void BossPhase10005(int e) {
    WrapStreamFrom(91, 0);
    if (Every(Enemy(e).age, (6 - Play().Difficulty) * 15, 10)) StartStreamShot(13, 10500);
    EndPhaseWhenOver();
}

void BossPhase10006(int e) {
    WrapStreamFrom(91, 0);
    if (Every(Enemy(e).age, 60, 10)) {
        // Both variants from the stream as the step found it: each block runs the variant of its own number.
        const int32_t s = Play().BossShotStream;
        StartStreamShot(10, 10600 + Mod(s, 16));
        StartStreamShot(10, 10600 + Mod(s + 1, 16));
    }
    EndPhaseWhenOver();
}

void BossPhase10007(int e) {
    WrapStreamFrom(94, 1);
    DriftOnCycle(240, 180, 181, 239, 200);
    const int32_t t = Enemy(e).age, d = Play().Difficulty;
    if (Every(t, 164 - 30 * d, 10)) StartStreamShot(4, 10700);
    if (Every(t, (5 - d) * 60, 20)) StartStreamShot(14, 10700);
    if (Every(t, (5 - d) * 120, 30)) StartStreamShot(24, 10700);
    EndPhaseWhenOver();
}
