// Stage 7's script: its waves on StageFrame, the mid-boss and its escorts, the stage boss's phases, and
// the boss death that either leads to the story's last scene or, after the final phase, ends the stage.
#include "game/content/stage7/stage7.h"

#include <iterator>

#include "game/content/stage6/shared.h"
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"

namespace {

// --- Frame events ---

void ClearForMidBoss() {
    SetBossPlates(0, 0, 2, 208);
    TakeEnemiesOffField();
}

void MidBossArrives() {
    ArriveBoss(112, 1002, 320, -35);
    Play().BossPhaseCount = 2;
    Play().BulletBonusTimer = 0;
    Play().NextPhaseRate = 1;
}

// The first of three large enemies clears the slots it and the boss's parts used.
void ClearForLargeEnemy() {
    Enemy(0).alive = 0;
    Enemy(1).alive = 0;
    Enemy(3).alive = 0;
}

void BossDialogue() {
    SetBossPlates(2, 2, 13, 208);
    StartBossDialogue();
}

constexpr auto kWaves = BuildWaves<120>([](WaveList& w) {
    constexpr int kFour[4][2] = {{290, -20}, {320, 10}, {320, -50}, {350, -20}};
    for (int type : {201, 202})
        for (const auto& p : kFour) w.At(47).Spawn(40, type, 102, p[0], p[1]);
    for (int i = 0; i < 4; ++i) {   // 81-291: kind-43 streams, four types ten frames apart
        const int f = 81 + 60 * i;
        for (int x : {320, 250, 390}) w.At(f).Spawn(43, 203, 0, x, -20);
        for (int x : {285, 355}) w.At(f + 10).Spawn(43, 204, 0, x, -20);
        for (int x : {320, 250, 390}) w.At(f + 20).Spawn(43, 205, 0, x, -20);
        for (int x : {285, 355}) w.At(f + 30).Spawn(43, 206, 0, x, -20);
    }
    w.At(600).Do(ClearForMidBoss);
    w.At(614).Do(MidBossArrives);
    {   // 2511-2671 every 10 but 2631: the same streams into fixed slots 20 to 59 in turn
        constexpr int kThree[] = {320, 250, 390}, kTwo[] = {285, 355};
        int slot = 20, i = 0;
        for (int f = 2511; f <= 2671; f += 10) {
            if (f == 2631) continue;
            const int type = 203 + i % 4;
            if (type == 203 || type == 205)
                for (int x : kThree) w.At(f).SpawnIn(slot++, 43, type, 0, x, -20);
            else
                for (int x : kTwo) w.At(f).SpawnIn(slot++, 43, type, 0, x, -20);
            ++i;
        }
    }
    w.At(2841).Do(ClearForLargeEnemy).SpawnIn(2, 42, 211, 103, 200, -20);
    w.At(2941).SpawnIn(3, 42, 211, 104, 440, -20);
    w.At(3041).SpawnIn(4, 42, 211, 105, 320, -20);
    w.At(3600).Do(ClearBeforeBoss);
    w.At(3620).Do(BossDialogue);
});

// --- The mid-boss ---

constexpr PhaseRow kMidRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {5, 70001, 900, ByDiff(500, 600, 600, 600), 1, 4, 32000, 9000},
    {3, 70002, 600, 50000, 1, 1, kKeep, kKeep},
};

// Twenty-one items in six rows above where the body stands (after it rose 20 px), the middle of the
// fourth row a code 10; the body ends 120 px above.
constexpr Drop kMidFan[] = {
    {0, -2000, 7},    {1000, -4000, 7},  {-1000, -4000, 7}, {2000, -6000, 7},  {0, -6000, 7},
    {-2000, -6000, 7}, {4000, -8000, 7}, {2000, -8000, 7},  {0, -8000, 10},    {-2000, -8000, 7},
    {-4000, -8000, 7}, {4000, -10000, 7}, {2000, -10000, 7}, {0, -10000, 7},   {-2000, -10000, 7},
    {-4000, -10000, 7}, {4000, -12000, 7}, {2000, -12000, 7}, {0, -12000, 7},  {-2000, -12000, 7},
    {-4000, -12000, 7},
};

// Twelve escorts once the mid-boss is beaten; no bullet keeps its protection past this point.
void MidBossEscorts() {
    constexpr int kAt[3][2] = {{300, -20}, {315, 5}, {330, -20}};
    int slot = 5;
    for (int type = 207; type <= 210; ++type)
        for (const auto& p : kAt) CreateEnemy(40, slot++, type, 102, p[0], p[1]);
    for (int b = 0; b < kShotBlocks; ++b)
        for (BulletRecord& r : Block(b).bullets) r.protectedFlag = 0;
}

constexpr BossBlock kMidBlock = {
    .before = 3000,
    .difficultyHp = true,
    .rows = kMidRows,
    .rowCount = static_cast<int>(std::size(kMidRows)),
    .death = {.lower = -2000,
              .fan = kMidFan,
              .fanCount = static_cast<int>(std::size(kMidFan)),
              .endY = -12000,
              .afterFan = MidBossEscorts},
};

// --- The stage boss ---

void LockLevelKey() { Play().levelKeyLocked = 1; }

// Every stage-boss phase starts with no bonus of its own (the tail computes it) and centred.
void CentreAndClearBonus() {
    Play().PhaseBonusValue = 0;
    Play().BossHomeX = 32000;
}

constexpr PhaseRow kBossRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {23, 70003, 1500, ByDiff(600, 800, 900, 900), 1, 1, 32000, 15000, CentreAndClearBonus},
    {21, 70004, 1500, ByDiff(500, 600, 700, 700), 1, 1, 32000, 10000, CentreAndClearBonus},
    {19, 70005, 1500, ByDiff(600, 800, 900, 900), 1, 1, 32000, 15000, CentreAndClearBonus},
    {17, 70006, 1500, ByDiff(550, 800, 900, 900), 1, 1, 32000, 15000, CentreAndClearBonus},
    {15, 70007, 1500, ByDiff(600, 800, 900, 900), 1, 2, 32000, 24000, CentreAndClearBonus},
    {13, 70008, 1800, ByDiff(600, 800, 900, 900), 0, 2, 32000, 25000, CentreAndClearBonus},
    {11, 70009, 2400, ByDiff(700, 900, 1000, 1000), 0, 2, 32000, 20000, CentreAndClearBonus},
    {9, 70010, 2400, ByDiff(800, 1000, 1100, 1100), 0, 2, 32000, 15000, CentreAndClearBonus},
    {7, 70011, 3000, ByDiff(900, 1200, 1400, 1400), 0, 2, 32000, 5000, CentreAndClearBonus},
    {5, 70012, 1800, ByDiff(950, 1300, 1500, 1500), 0, 4, 32000, 15000, CentreAndClearBonus},
    {3, 70013, 5400, ByDiff(2100, 2400, 2500, 2600), 1, kKeep, 32000, 15000, CentreAndClearBonus},
};

constexpr BossBlock kBossBlock = {.after = 3020, .death = {}, .onPhaseStart = LockLevelKey};

// The stage boss's death. After phase 70013 the body sinks and drops its items, and the story's last
// scene follows; after the final phase the screen fades instead. The body stays alive through its
// death sequence either way.
void BossDies() {
    PlayState& p = Play();
    EnemyRecord& body = Enemy(0);
    if (!p.wholeScreen) PlayBossDeathSound();
    p.BossPhaseTimer = -60;
    body.BehaviourType = 0;
    if (p.DialogueStep < 30000) {
        body.y += 8000;
        static constexpr auto kFan = MainBossFan();
        DropFan(0, kFan.data(), static_cast<int>(kFan.size()));
        for (int w = 0; w < 4; ++w)
            if (Player().weaponStock[w] != 9) Player().weaponStock[w] += 1;
    } else {
        p.StageFade = 100;
    }
    body.deathSeq = 1;
    p.StakeActive = 0;
    p.BossKillSoundFlag = 0;
}

// The stage-boss block. Count 3 starts phase 70013, unless the story has already started the final
// phase (DialogueStep 30000): then it only raises the final phase's hit points by half and counts on.
void RunStageBossBlock() {
    PlayState& p = Play();
    const int32_t n = p.BossPhaseCount;
    if (n <= 0 || n % 2 == 0 || p.StageFrame <= kBossBlock.after || p.PhaseWaitTimer > 0) return;
    CancelAllEnemyBullets();
    if (n > 1) ResetForPhaseStart(kBossBlock);
    int32_t h = Enemy(0).hp;
    if (n == 1) {
        BossDies();
        h = 1000000;
    } else if (n != 3 || p.DialogueStep < 30000) {
        for (const PhaseRow& row : kBossRows) {
            if (row.count != n) continue;
            ApplyPhaseRow(row);
            row.extra();
            h = row.hp.Now();
        }
    }
    ApplyPhaseTail(h, 3, 2, false);
}

// The stage title's fade: in from 491, out from 641; after the stage clear it fades out slowly.
void RunStage7Fade() {
    PlayState& p = Play();
    const int32_t f = p.StageFrame;
    if (f >= 491 && f <= 639 && p.StageFade < 250) p.StageFade += 3;
    if (f >= 641 && f <= 1999 && p.StageFade >= 0) p.StageFade -= 5;
    if (f >= 2641 && p.StageFade >= 0 && p.BetweenStagesFlag == 1) p.StageFade -= 2;
}

constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 3359, kScrollConst, 1.0, 0, 0, 1},
};

} // namespace

// The fade and the easing scroll are the stage's own; the machinery runs the mid-boss block, the
// steady scroll, the music and the waves.
const StageDef kStage7Def = {
    .blocks = &kMidBlock,
    .blockCount = 1,
    .hpNum = 3,
    .hpDen = 2,
    .scroll = kScroll,
    .scrollCount = static_cast<int>(std::size(kScroll)),
    .fade = {1, 0, INT32_MAX},
    .music = {.track = 14, .before = 60},
    .waves = kWaves.rows,
    .waveCount = kWaves.count,
};

void Stage7Script() {
    // The two boss blocks never both act in one frame (below 3000 and above 3020), so the stage boss's
    // block may run ahead of the machinery's step.
    RunStageBossBlock();
    PlayState& p = Play();
    // The scroll eases to a stop over 3360..3599 in double precision.
    if (p.StageFrame >= 3360 && p.StageFrame <= 3599) p.StageScroll += Cos((p.StageFrame - 3360) * kGamePi / 480.0);
    RunStage7Fade();
    RunStageScript(kStage7Def);
}
