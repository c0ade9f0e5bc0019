// The generic stage step: boss blocks with their phase starts and death fans, scroll, fade, music and
// the frame's rows of the wave table; and the events the stages share.
#include "game/content/stage_script.h"

#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

// Difficulty is clamped to 1..4 before indexing, so 0 reads v[0] and 5 reads v[3].
int32_t ByDiff::Now() const {
    int d = Play().Difficulty;
    if (d < 1) d = 1;
    if (d > 4) d = 4;
    return v[d - 1];
}

// Rows must be sorted by frame. The binary search finds the first row not before `frame`, and the
// loop stops at the first later row, so an empty table or a frame with no rows does nothing.
void RunWaves(const Wave* rows, int count, int32_t frame) {
    // First row of the frame (rows are ordered by frame).
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (rows[mid].frame < frame) lo = mid + 1;
        else hi = mid;
    }
    for (int i = lo; i < count && rows[i].frame == frame; ++i) {
        const Wave& w = rows[i];
        // Rows above the current difficulty are skipped, and a row with an event runs that event
        // instead of creating an enemy.
        if (Play().Difficulty < w.minDifficulty) continue;
        if (w.event) w.event();
        else CreateEnemy(w.kind, w.slot, w.type, w.drop, w.x, w.y);
    }
}

// Integer division truncates: 1000 becomes 900 at difficulty 2 and 950 at difficulty 1 or 3. Any
// other difficulty keeps the value as it is.
int32_t ApplyDifficultyHp(int32_t hp) {
    switch (Play().Difficulty) {
    case 2: return hp * 9 / 10;
    case 1:
    case 3: return hp * 19 / 20;
    default: return hp;
    }
}

void ResetForPhaseStart(const BossBlock& block) {
    PlayState& p = Play();
    p.PhaseStake = Player().level;
    p.PhaseRate = p.NextPhaseRate;
    if (block.cancel == kCancelAtPhaseStart) CancelAllEnemyBullets();
    Enemy(0).age = 0;
    p.BossDriftX = p.BossDriftY = p.BossDriftXCount = p.BossDriftYCount = 0;
    // The hook runs last, so it can overwrite anything set above; stage 7's stage boss locks the
    // level key this way.
    if (block.onPhaseStart) block.onPhaseStart();
}

void ApplyPhaseRow(const PhaseRow& row) {
    PlayState& p = Play();
    EnemyRecord& boss = Enemy(0);
    p.BossPhaseTimer = row.timer;
    boss.BehaviourType = row.type;
    p.StakeActive = 1;
    p.PhaseBonusIntact = 1;
    p.BossKillSoundFlag = 1;
    p.BossShotStream = row.stream;
    boss.age = 0;
    // kKeep in a row leaves the matching field as the earlier phase left it.
    if (row.nextRate != kKeep) p.NextPhaseRate = row.nextRate;
    if (row.homeX != kKeep) p.BossHomeX = row.homeX;
    if (int32_t y = row.homeY.Now(); y != kKeep) p.BossHomeY = y;
}

void PlayBossDeathSound() { PlaySoundHandle(Res().BossDeathSound, rdv::kPlayBack, 1); }

void RunBossDeath(const BossDeath& death) {
    PlayState& p = Play();
    EnemyRecord& boss = Enemy(0);
    p.BossKillSoundFlag = 0;
    ClearEnemies();
    PlayBossDeathSound();
    p.StakeActive = 0;
    boss.y += death.lower;
    p.BossPhaseTimer = -60;
    if (death.ageTo100000) boss.age = 100000;
    if (death.beforeFan) death.beforeFan();
    // Each drop lands where the body stands, so the body is moved onto each point in turn.
    const int32_t baseX = boss.x, baseY = boss.y;
    for (int i = 0; i < death.fanCount; ++i) {
        boss.x = baseX + death.fan[i].dx;
        boss.y = baseY + death.fan[i].dy;
        boss.itemDrop = death.fan[i].code;
        DropItemFromEnemy(0);
    }
    // After the fan, the body is moved to the end offset, marked dead, and its death sequence is
    // started.
    boss.x = baseX + death.endX;
    boss.y = baseY + death.endY;
    if (death.afterFan) death.afterFan();
    p.StakeActive = 0;
    p.BossKillSoundFlag = 0;
    p.BossGaugeShown = 0;
    boss.alive = 0;
    boss.deathSeq = 1;
}

// The result is Div(h·num, den), so h 600 at 3/2 gives 900. Lowering the count makes an odd count
// even, so the block does not act again until the count is odd. Any difficulty scaling comes after
// CalcPhaseBonus.
void ApplyPhaseTail(int32_t h, int32_t num, int32_t den, bool difficulty) {
    PlayState& p = Play();
    EnemyRecord& boss = Enemy(0);
    int32_t hp = Div(h * num, den);
    p.BossPhaseCount -= 1;
    boss.hp = p.BossGaugeMax = hp;
    p.BossPhaseTimerStart = p.BossPhaseTimer;
    CalcPhaseBonus();
    if (difficulty) boss.hp = p.BossGaugeMax = ApplyDifficultyHp(hp);
}

void RunBossBlock(const StageDef& stage, const BossBlock& block) {
    PlayState& p = Play();
    const int32_t n = p.BossPhaseCount;
    // A block acts only on an odd positive count, only for its character (any character when that
    // field is negative), only strictly between `after` and `before`, and only with no wait
    // pending.
    if (n <= 0 || n % 2 == 0) return;
    if (block.character >= 0 && Player().PlayerCharacter != block.character) return;
    if (!(p.StageFrame > block.after && p.StageFrame < block.before)) return;
    if (p.PhaseWaitTimer > 0) return;

    if (block.cancel == kCancelEveryPass) CancelAllEnemyBullets();
    if (n > 1) ResetForPhaseStart(block);

    const PhaseRow* row = nullptr;
    // The last row with this count wins. In stage 7's mid-boss, count 5 starts 70001 and count 3
    // starts 70002, while count 1 has no row and runs the death with h 0.
    for (int i = 0; i < block.rowCount; ++i)
        if (block.rows[i].count == n) row = &block.rows[i];

    int32_t h;
    if (row) {
        ApplyPhaseRow(*row);
        h = row->hp.Now();
        if (row->extra) row->extra();
    } else if (n == 1) {
        RunBossDeath(block.death);
        h = 0;
    } else {
        h = Enemy(0).hp; // an odd count the table lacks keeps the current HP
    }
    if (block.tail) block.tail(h);
    else ApplyPhaseTail(h, stage.hpNum, stage.hpDen, block.difficultyHp);
}

double ScrollStep(const ScrollSegment* segments, int count, int32_t frame) {
    // The first segment whose frames include `frame` decides the step, and the sine and cosine
    // shapes pass through float before returning.
    for (int i = 0; i < count; ++i) {
        const ScrollSegment& s = segments[i];
        if (frame < s.from || frame > s.to) continue;
        const double x = static_cast<double>(frame - s.m) * kGamePi / s.div;
        switch (s.shape) {
        case kScrollStill: return 0.0;
        case kScrollConst: return s.a;
        case kScrollSin: return static_cast<float>(s.a + s.b * Sin(x));
        case kScrollCos: return static_cast<float>(s.a + s.b * Cos(x));
        }
    }
    return 0.0;
}

void RunStageScript(const StageDef& stage) {
    PlayState& p = Play();
    for (int i = 0; i < stage.blockCount; ++i) RunBossBlock(stage, stage.blocks[i]);

    // The boss blocks may move the clock (stage 3's mid-boss death), so it is read afresh.
    if (double step = ScrollStep(stage.scroll, stage.scrollCount, p.StageFrame); step != 0.0) p.StageScroll += step;

    const int32_t f = p.StageFrame;
    if (f >= stage.fade.riseFrom && f <= stage.fade.riseTo && p.StageFade < 250) p.StageFade += 3;
    if (f >= stage.fade.fallFrom && p.StageFade >= 0) p.StageFade -= 5;

    // The track is requested on every frame before `before` and again on `alsoAt`.
    if (stage.music.track != 0 && (f < stage.music.before || f == stage.music.alsoAt))
        Shell().RequestedBgm = stage.music.track;

    if (f >= stage.gateFrom && f <= stage.gateTo && p.BossPhaseCount > 0) return; // the frame is lost
    RunWaves(stage.waves, stage.waveCount, f);
}

void SetBossPlates(int32_t base, int32_t first, int32_t end, int32_t y) {
    PlayState& p = Play();
    p.BossPlateBase = base;
    p.BossPlateFirst = first;
    p.BossPlateEnd = end;
    if (y != kKeep) p.BossPlateY = y;
}

void TakeEnemiesOffField() {
    for (int i = 1; i < kEnemySlots; ++i) Enemy(i).alive = 0;
}

void ArriveBoss(int32_t kind, int32_t type, int32_t x, int32_t y) {
    PlayState& p = Play();
    EnemyRecord& boss = Enemy(0);
    // A boss kind given slot -1 lands in slot 0 and leaves its flags as they are: set them first.
    boss.alive = 1;
    boss.hittable = 1;
    boss.age = 0;
    p.BossGaugeShown = 1;
    p.PhaseBonusIntact = 1;
    CreateEnemy(kind, -1, type, 0, x, y);
    // This is set after CreateEnemy, so the boss always begins with 100000.
    boss.hp = p.BossGaugeMax = 100000;
}

void ClearBeforeBoss() {
    PlayState& p = Play();
    p.BossPhaseTimer = 0;
    p.BulletBonusTimer = 0;
    TakeEnemiesOffField();
    CancelAllEnemyBullets();
}

void StartBossDialogue() {
    Play().DialogueStep = 1;
    Play().NextPhaseRate = 1;
}
