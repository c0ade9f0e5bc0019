// Stage 6's boss phases: the mid-boss (60001-60003), which summons enemies into chosen slots, and the
// stage boss of three enemies (60004-60013), with one function per slot from 60007 on. Every block
// they start takes slot 0's position as its origin; the parts' patterns place their bullets at their
// own slot.
#include "game/content/boss_model.h"
#include "game/content/stage6/stage6.h"
#include "game/play/play.h"

namespace {

int32_t& Age(int slot) { return Enemy(slot).age; }
int32_t Hp(int slot) { return Enemy(slot).hp; }

// x += trunc(v × f(age / d)) in double precision: the phases' own motion.
void SwayX(int slot, double v, double wave) { Enemy(slot).x += Trunc(v * wave); }
void SwayY(int slot, double v, double wave) { Enemy(slot).y += Trunc(v * wave); }

// Moves a coordinate 100 a frame toward a target.
void StepToward(int32_t& v, int32_t target) {
    if (v < target) v += 100;
    else if (v > target) v -= 100;
}

// The stage boss's streams start over at 0 once they pass their phase's bound.
void WrapStreamAbove(int32_t bound) { WrapStreamFrom(bound + 1, 0); }

// The timer at exactly 0 ends every phase, whatever the HP.
bool TimeUp() { return Play().BossPhaseTimer == 0; }

// A phase on two slots ends when the two have lost half of their hit points together, in any split.
bool PairDown(int a, int b) { return Hp(a) + Hp(b) <= Play().BossGaugeMax || TimeUp(); }

// The body's sway of phases 60009 and 60010: across the screen and a slight bob.
void SwayAcross(int slot) {
    const int32_t a = Age(slot);
    SwayX(slot, 200, Cos(a / 80.0));
    SwayY(slot, 50, Cos(a / 27.0));
}

// --- The mid-boss ---

// A summon into the slot after the stream; the stream then takes that slot's number.
void Summon(int kind, int type, int x, int y) {
    int32_t& stream = Play().BossShotStream;
    CreateEnemy(kind, stream + 1, type, -1, x, y);
    stream += 1;
}

// A block from the mid-boss's own counter: the block after it, which the counter then takes.
void StartMidBlock(int32_t kind, int32_t id) {
    int32_t& counter = Play().Stage6MidBlock;
    counter += 1;
    StartBossShot(counter, 0, kind, id);
}

void EndMidPhaseWhenOver() {
    if (Hp(0) <= 0 || TimeUp()) EndBossPhase(1, 0, 0);
}

} // namespace

void BossPhase60001(int) {
    PlayState& p = Play();
    const int32_t a = Age(0);
    if (a == 1) Enemy(0).y = 15000;
    const int32_t period = ByDifficulty(240, 90, 90, 90), right = ByDifficulty(121, 46, 46, 46);
    if (a == 1) p.BossShotStream = 2;
    auto summon = [&](bool left) {
        const int32_t r = Mod(WrapMul(p.BossShotStream, 77), 100);
        Summon(30, 120, left ? 260 - r : 380 + r, 0);
        if (p.BossShotStream > 50) p.BossShotStream = 2;
    };
    if (a == 1 || Every(a, period, 1)) summon(true);
    if (Every(a, period, right)) summon(false);
    if (a == 1) p.Stage6MidBlock = 60;
    if (p.Stage6MidBlock > 98) p.Stage6MidBlock = 60;
    if (Every(a, 120, 61)) StartMidBlock(143, 60100);
    EndMidPhaseWhenOver();
}

void BossPhase60002(int) {
    PlayState& p = Play();
    const int32_t a = Age(0);
    if (a == 1) {
        Enemy(0).y = 24000;
        p.BossShotStream = 2;
        SummonAnchorX() = 14000;
        SummonAnchorY() = 6000;
    }
    if (Every(a, 60, 1) || Every(a, 60, 31)) {
        Summon(26, 121, SummonAnchorX() / 100, SummonAnchorY() / 100);
        // The anchor walks round a square: down, right, up, left.
        const int32_t s = p.BossShotStream;
        if (s < 9) SummonAnchorY() += 6000;
        else if (s <= 14) SummonAnchorX() += 6000;
        else if (s <= 20) SummonAnchorY() -= 6000;
        else if (s <= 26) SummonAnchorX() -= 6000;
        if (s > 26) {
            p.BossShotStream = 2;
            SummonAnchorX() = 14000;
            SummonAnchorY() = 6000;
        }
    }
    if (a == 1) p.Stage6MidBlock = 40;
    if (p.Stage6MidBlock > 94) p.Stage6MidBlock = 40;
    if (Every(a, 120, 1)) StartMidBlock(144, 60200);
    EndMidPhaseWhenOver();
}

void BossPhase60003(int) {
    PlayState& p = Play();
    const int32_t a = Age(0);
    if (Every(a, 600, 1)) {
        Enemy(0).y = 20000;
        for (int slot = 3; slot <= 22; ++slot) CreateEnemy(31, slot, 122, -1, 200, 200);
        p.Stage6MidBlock = 60;
    }
    if (Every(a, 600, 301)) {
        Enemy(0).y = 20000;
        for (int slot = 33; slot <= 42; ++slot) CreateEnemy(31, slot, 122, -1, 200, 200);
    }
    if (p.Stage6MidBlock > 98) p.Stage6MidBlock = 60;
    if (Every(a, 100 - 15 * p.Difficulty, 1)) StartMidBlock(p.Stage6MidBlock % 2 != 0 ? 131 : 133, 60300);
    if (Hp(0) <= 0 || p.BossPhaseTimer <= 0) {
        TakeEnemiesOffField();
        EndBossPhase(1, 0, 0);
    }
}

// --- The stage boss ---

void BossPhase60004(int) {
    const int32_t a = Age(0);
    WrapStreamAbove(84);
    if (Every(a, 80, 1)) StartStreamShot(6, 60400);
    if (Every(a, 80, 5)) StartStreamShot(0, 60400);
    if (Hp(0) <= 0 || TimeUp()) EndBossPhase(1, 0, 0);
}

void BossPhase60005(int e) {
    const int32_t a = Age(e);
    SwayX(e, 90, Cos(a / 180.0));
    SwayY(e, 50, Cos(a / 25.0));
    WrapStreamAbove(84);
    if (Every(a, 20, 1)) StartStreamShot(10, 60500);
    if (Hp(e) <= 0 || TimeUp()) EndBossPhase(0, 1, 0);
}

void BossPhase60006(int e) {
    const int32_t a = Age(e);
    WrapStreamAbove(90);
    const int32_t period = ByDifficulty(100, 100, 80, 60), second = ByDifficulty(61, 61, 51, 41);
    if (Every(a, period, 11)) StartStreamShot(0, 60600);
    if (Every(a, period, second)) StartStreamShot(6, 60600);
    if (Hp(e) <= 0 || TimeUp()) {
        Age(0) = 300;
        EndBossPhase(0, 0, 1);
    }
}

void BossPhase60007Slot0(int) {
    const int32_t a = Age(0);
    WrapStreamAbove(76);
    const int32_t period = ByDifficulty(260, 200, 200, 200), second = ByDifficulty(141, 111, 111, 111);
    if (Every(a, period, 11)) StartStreamShot(10, 60700);
    if (Every(a, period, second)) StartStreamShot(16, 60700);
    if (PairDown(0, 1)) EndBossPhase(1, 1, 0);
}

// One volley more every 20 frames of a 180-frame cycle per difficulty step.
void BossPhase60007Slot1(int e) {
    const int32_t a = Age(e);
    WrapStreamAbove(76);
    for (int k = 0; k < Play().Difficulty; ++k)
        if (Every(a, 180, 21 + 20 * k)) StartStreamShot(145, 60710);
}

void BossPhase60008Slot0(int) {
    const int32_t a = Age(0);
    SwayX(0, 200, Sin(a / 60.0));
    SwayY(0, 50, Cos(a / 27.0));
    WrapStreamAbove(76);
    if (Every(a, ByDifficulty(100, 100, 65, 50), 11)) StartStreamShot(10, 60800);
    if (PairDown(0, 1)) EndBossPhase(1, 1, 0);
}

void BossPhase60008Slot1(int e) {
    const int32_t a = Age(e);
    SwayX(e, -200, Sin(a / 60.0));
    SwayY(e, 50, Cos(a / 27.0));
    WrapStreamAbove(76);
    if (Every(a, ByDifficulty(100, 100, 65, 50), 11)) StartStreamShot(16, 60801);
}

void BossPhase60009Slot0(int) {
    SwayAcross(0);
    WrapStreamAbove(76);
    if (Every(Age(0), ByDifficulty(200, 120, 120, 120), 11)) StartStreamShot(16, 60900);
    if (PairDown(0, 2)) EndBossPhase(1, 0, 1);
}

void BossPhase60009Slot2(int e) {
    if (Age(e) < 0) Age(e) = 0;
    const int32_t a = Age(e);
    StepToward(Enemy(e).y, Player().y);
    WrapStreamAbove(76);
    if (Every(a, 100, 1)) StartStreamShot(5, 60910);
}

void BossPhase60010Slot0(int) {
    SwayAcross(0);
    WrapStreamAbove(76);
    if (Every(Age(0), 160, 11)) StartStreamShot(10, 61000);
    if (Every(Age(0), 160, 91)) StartStreamShot(16, 61000);
    if (PairDown(0, 2)) EndBossPhase(1, 0, 1);
}

void BossPhase60010Slot2(int e) {
    WrapStreamAbove(76);
    if (Every(Age(e), 100, 1)) StartStreamShot(5, 61010);
}

void BossPhase60011Slots01(int e) {
    const int32_t a = Age(e);
    SwayX(e, -240, Cos(a / 60.0));
    SwayY(e, 50, Cos(a / 27.0));
    WrapStreamAbove(76);
    if (Every(a, ByDifficulty(80, 40, 26, 20), 11)) StartStreamShot(145, 61100);
    if (PairDown(1, 2)) {
        Age(0) = 300;
        EndBossPhase(0, 1, 1);
    }
}

void BossPhase60011Slot2(int e) {
    const int32_t a = Age(e);
    SwayX(e, 240, Cos(a / 60.0));
    SwayY(e, 50, Cos(a / 27.0));
    WrapStreamAbove(76);
    if (Every(a, 10, 1)) StartStreamShot(6, 61110);
}

void BossPhase60012Slots01(int e) {
    const int32_t a = Age(e);
    SwayX(e, 200, Sin(a / 80.0));
    SwayY(e, 50, Cos(a / 27.0));
    WrapStreamAbove(76);
    if (Every(a, 30, 11)) StartStreamShot(10, 61200);
    if (PairDown(1, 2)) EndBossPhase(0, 1, 1);
}

void BossPhase60012Slot2(int e) {
    const int32_t a = Age(e);
    SwayX(e, -100, Sin(a * kGamePi / 30.0));
    StepToward(Enemy(e).x, Player().x);
    StepToward(Enemy(e).y, Player().y);
    WrapStreamAbove(76);
    if (Every(a, 100, 1)) StartStreamShot(6, 61210);
}

namespace {

// The last phase turns the three slots together on one circle of 170 px around the screen's centre,
// each with its own angle word (1/120 rad), 419 and 209 apart.
void CircleStep(int slot) {
    if (Age(slot) < 0) Age(slot) = 0;
    static constexpr int32_t kStart[] = {0, 419, 209};
    int32_t& w = Play().Phase60013Angle[slot];
    if (Age(slot) == 1) w = kStart[slot];
    else w += 2;
    Enemy(slot).x = 32000 - Trunc(17000 * Cos(w / 120.0));
    Enemy(slot).y = 24000 - Trunc(17000 * Sin(w / 120.0));
}

} // namespace

void BossPhase60013Slot0(int) {
    CircleStep(0);
    const int32_t a = Age(0);
    if (Every(a, 240, 91)) StartStreamShot(10, 61300);
    if (Every(a, 240, 191)) StartStreamShot(16, 61300);
    if (Hp(0) + Hp(1) + Hp(2) <= 2 * Play().BossGaugeMax || TimeUp()) EndBossPhase(1, 0, 0);
}

void BossPhase60013Slot1(int e) {
    CircleStep(e);
    if (Every(Age(e), 240, 91)) StartStreamShot(141, 61310);
}

void BossPhase60013Slot2(int e) {
    CircleStep(e);
    if (Every(Age(e), 100, 1)) StartStreamShot(5, 61320);
}
