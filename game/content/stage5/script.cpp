// Stage 5's script: the waves, two mid-bosses and the stage boss on slot 0, the music, the title fade
// and the scroll.
#include <iterator>

#include "game/content/stage4/bullets.h"
#include "game/content/stage4/scripts.h"
#include "game/content/stage5/stage5.h"
#include "game/shell/state.h"

using namespace content;

namespace {

// --- Waves ---

struct PairRow {
    int32_t a, b;
};
constexpr PairRow kPairsUp[6] = {{0, 1}, {2, 0}, {1, 2}, {0, 1}, {2, 0}, {1, 2}};
constexpr PairRow kPairsDown[6] = {{2, 1}, {0, 2}, {1, 0}, {2, 1}, {0, 2}, {1, 0}};

// Two kind-24 enemies side by side, 40 px apart, per frame.
constexpr void Twins(SpawnList<500>& w, int32_t frame, int32_t type, int32_t x, const PairRow& items) {
    w.Add(frame, 24, -1, type, items.a, x, -20);
    w.Add(frame, 24, -1, type, items.b, x - 40, -20);
}

// Three enemies in a V: the leader ahead and two behind it.
constexpr void Trio(SpawnList<500>& w, int32_t frame, int32_t kind, int32_t type, int32_t item, int32_t x,
                    int32_t spread) {
    w.Add(frame, kind, -1, type, item, x, 10);
    w.Add(frame, kind, -1, type, item, x - spread, -20);
    w.Add(frame, kind, -1, type, item, x + spread, -20);
}

struct Group {
    int32_t frame, carrierX, type, x;
    Seq y;
    int32_t items[8];
};
// A carrier of kind 25 and eight kind-24 enemies after it, 20 frames apart.
constexpr Group kGroups[10] = {
    {2840, 250, 60, 450, {10, 0}, {0, 1, 2, 0, 1, 2, 0, 1}},  {3080, 390, 61, 190, {10, 0}, {0, 1, 2, 0, 1, 2, 0, 1}},
    {3320, 250, 62, 510, {40, 40}, {1, 2, 0, 1, 2, 0, 1, 2}}, {3560, 390, 63, 130, {40, 40}, {1, 2, 0, 1, 2, 0, 1, 2}},
    {3800, 250, 62, 510, {40, 40}, {1, 2, 0, 1, 2, 0, 1, 2}}, {4040, 390, 63, 130, {40, 40}, {1, 2, 0, 1, 2, 0, 1, 2}},
    {4280, 250, 64, 510, {40, 0}, {2, 1, 0, 2, 1, 0, 2, 1}},  {4520, 390, 65, 130, {80, 0}, {2, 1, 0, 2, 1, 0, 2, 1}},
    {4760, 250, 64, 510, {40, 0}, {2, 1, 0, 2, 1, 0, 2, 1}},  {5000, 390, 65, 130, {80, 0}, {2, 1, 0, 2, 1, 0, 2, 1}},
};

constexpr int32_t kThirds[8] = {1, 2, 0, 1, 2, 0, 1, 2};
constexpr int32_t kThirdsLate[8] = {0, 1, 2, 0, 1, 2, 0, 1};
constexpr int32_t kCrossA[8] = {2, 0, 1, 2, 0, 1, 0, 2};
constexpr int32_t kCrossB[8] = {2, 0, 1, 0, 2, 0, 1, 0};

constexpr SpawnList<500> BuildWaves() {
    SpawnList<500> w;
    constexpr int32_t kOpening[6] = {10, 20, 30, 50, 60, 70};
    for (int i = 0; i < 6; ++i) Twins(w, kOpening[i], 53, 240 + 40 * i, kPairsUp[i]);
    for (int i = 0; i < 6; ++i) Twins(w, 130 + 10 * i, 54, 440 - 40 * i, kPairsDown[i]);
    for (int i = 0; i < 6; ++i) Twins(w, 360 + 10 * i, 53, 440 - 40 * i, kPairsDown[i]);
    for (int i = 0; i < 6; ++i) Twins(w, 470 + 10 * i, 54, 240 + 40 * i, kPairsUp[i]);
    constexpr int32_t kTrioItems[5] = {0, 0, 1, 1, 2};
    for (int i = 0; i < 20; ++i) {
        const int32_t frame = i < 16 ? 720 + 40 * i : 1350 + 30 * (i - 16);
        Trio(w, frame, 29, 55 + i % 5, kTrioItems[i % 5], 320, 20);
    }
    struct Side {
        int32_t x, type, item;
    };
    constexpr Side kSides[4] = {{140, 57, 1}, {500, 55, 0}, {140, 58, 1}, {500, 56, 0}};
    for (int i = 0; i < 8; ++i) Trio(w, 1051 + 50 * i, 24, kSides[i % 4].type, kSides[i % 4].item, kSides[i % 4].x, 20);
    for (const Group& g : kGroups) {
        w.Add(g.frame, 25, -1, 66, 100, g.carrierX, 10);
        for (int i = 0; i < 8; ++i) w.Add(g.frame + 1 + 20 * i, 24, -1, g.type, g.items[i], g.x, g.y[i]);
    }
    w.Add(5440, 25, -1, 69, 100, 410, 10);
    w.Add(5440, 25, -1, 69, 100, 230, 10);
    w.Add(5490, 25, -1, 70, 100, 350, 10);
    w.Add(5490, 25, -1, 70, 100, 290, 10);
    w.Add(5540, 25, -1, 71, 100, 410, 10);
    w.Add(5540, 25, -1, 71, 100, 230, 10);
    for (int i = 0; i < 8; ++i) {
        w.Add(5940 + 20 * i, 24, -1, 62, kThirds[i], 510, 40 + 40 * i);
        w.Add(5940 + 20 * i, 24, -1, 61, kThirdsLate[i], 190, 10);
    }
    for (int i = 0; i < 8; ++i) {
        w.Add(6100 + 20 * i, 24, -1, 63, kThirds[i], 130, 40 + 40 * i);
        w.Add(6100 + 20 * i, 24, -1, 60, kThirdsLate[i], 450, 10);
    }
    for (int i = 0; i < 8; ++i) {
        w.Add(6360 + 20 * i, 24, -1, 64, kCrossA[i], 510, 40);
        w.Add(6360 + 20 * i, 24, -1, 65, kCrossB[i], 130, 80);
    }
    for (int i = 0; i < 11; ++i) {
        w.Add(7988 + 30 * i, 24, -1, 72, i % 3, 150, 150);
        w.Add(7988 + 30 * i, 24, -1, 73, i % 3, 490, 150);
    }
    for (int i = 0; i < 11; ++i) {
        w.Add(8288 + 30 * i, 24, -1, 74, (i + 1) % 3, 150, 150);
        w.Add(8288 + 30 * i, 24, -1, 75, (i + 1) % 3, 490, 150);
    }
    for (int i = 0; i < 15; ++i) {
        if (i % 2 == 0)
            w.Add(8688 + 50 * i, 24, -1, 64, 0, 510, 40);
        else
            w.Add(8688 + 50 * i, 24, -1, 65, 0, 130, 80);
    }
    w.Add(8929, 25, -1, 66, 100, 290, 10, 2);
    w.Add(8929, 25, -1, 66, 100, 350, 10, 2);
    w.Add(9169, 25, -1, 66, 100, 230, 10, 2);
    w.Add(9169, 25, -1, 66, 100, 410, 10, 2);
    w.Sort();
    return w;
}

constexpr SpawnList<500> kWaves = BuildWaves();
constexpr SpawnTable kWaveTable = {kWaves.rows, kWaves.count};

// Frames in these ranges spawn only while no boss phase is counted; one lost to a mid-boss is not
// made up.
bool Gated(int32_t f) { return (f >= 2840 && f <= 5540) || (f >= 7988 && f <= 9388); }

// --- Boss blocks ---

struct PhaseRow {
    int32_t count, type, timer, hp[4];
    int32_t nextRate;     // 0: unchanged
    int32_t homeY[4];     // 0: unchanged (home x is then 32000)
    int32_t stream;
};
constexpr PhaseRow kFirstMid[2] = {{5, 50001, 900, {700, 800, 800, 800}, 2, {15000, 15000, 15000, 15000}, 1},
                                   {3, 50002, 1080, {800, 800, 800, 800}, 1, {0, 0, 0, 0}, 1}};
constexpr PhaseRow kSecondMid[2] = {{5, 50003, 900, {800, 800, 800, 800}, 4, {12000, 13000, 14000, 15000}, 1},
                                    {3, 50004, 1080, {800, 800, 800, 800}, 0, {0, 0, 0, 0}, 1}};
constexpr PhaseRow kBoss[8] = {
    {17, 50005, 1200, {360, 460, 550, 550}, 2, {15000, 15000, 15000, 15000}, 1},
    {15, 50006, 1800, {495, 650, 750, 750}, 2, {15000, 15000, 15000, 15000}, 1},
    {13, 50007, 1960, {405, 600, 700, 700}, 1, {12000, 12000, 12000, 12000}, 1},
    {11, 50008, 1200, {405, 510, 600, 600}, 2, {12000, 12000, 12000, 12000}, 1},
    {9, 50009, 1800, {480, 550, 550, 550}, 2, {5000, 5000, 5000, 5000}, 0},
    {7, 50010, 1800, {800, 900, 900, 900}, 2, {15000, 15000, 15000, 15000}, 1},
    {5, 50011, 1800, {800, 900, 900, 900}, 4, {8000, 8000, 8000, 8000}, 1},
    {3, 50012, 1960, {1100, 1600, 1600, 1600}, 0, {0, 0, 0, 0}, 1},
};

constexpr FanDrop kElevenItemFan[11] = {{0, 60, 7},  {20, 40, 7}, {0, 40, 10}, {-20, 40, 7}, {20, 20, 7}, {0, 20, 7},
                                        {-20, 20, 7}, {30, 0, 7},  {10, 0, 7},  {-10, 0, 7},  {-30, 0, 7}};


// The start of every death: the boss is silenced, the field cleared and the death sound played.
void DeathOpening() {
    PlayState& p = Play();
    p.BossKillSoundFlag = 0;
    ClearEnemies();
    PlayBossDeathSound();
    p.StakeActive = 0;
    p.BossPhaseTimer = -60;
}

void DeathClosing() {
    PlayState& p = Play();
    p.StakeActive = 0;
    p.BossKillSoundFlag = 0;
    p.BossGaugeShown = 0;
    Enemy(0).deathSeq = 1;
}

// A mid-boss sinks, drops eleven items and is gone.
void MidBossDeath() {
    DeathOpening();
    DropFan(0, kElevenItemFan, 0, -20);
    Enemy(0).alive = 0;
    DeathClosing();
}

// The stage boss drops twenty items; its death sequence then runs, and the stage clear waits.
void BossDeath() {
    DeathOpening();
    DropFan(0, kTwentyItemFan, 10, -20);
    Play().StageEndDelay = 60;
    DeathClosing();
    // A dying boss can no longer be hit, so no shot can kill it a second time.
    Enemy(0).hittable = 0;
}

// One boss block: when the count asks for a phase inside the block's frames, the next phase of its
// table starts (or the boss dies at count 1), then the shared tail sets HP, count and bonus.
void RunBlock(bool inRange, const PhaseRow* rows, int rowCount, void (*death)()) {
    PlayState& p = Play();
    const int32_t n = p.BossPhaseCount;
    if (!(n > 0 && n % 2 == 1 && inRange && p.PhaseWaitTimer <= 0)) return;
    CancelAllEnemyBullets();
    EnemyRecord& boss = Enemy(0);
    if (n > 1) {
        boss.age = 0;
        p.BossDriftX = p.BossDriftY = p.BossDriftXCount = p.BossDriftYCount = 0;
        p.PhaseStake = Player().shotLevel;
        p.PhaseRate = p.NextPhaseRate;
    }
    const int d = p.Difficulty;
    int32_t base = boss.hp;
    bool found = false;
    for (int i = 0; i < rowCount; ++i) {
        const PhaseRow& r = rows[i];
        if (r.count != n) continue;
        found = true;
        boss.BehaviourType = r.type;
        p.BossPhaseTimer = r.timer;
        base = r.hp[d - 1];
        if (r.nextRate != 0) p.NextPhaseRate = r.nextRate;
        if (r.homeY[d - 1] != 0) {
            p.BossHomeX = 32000;
            p.BossHomeY = r.homeY[d - 1];
        }
        p.StakeActive = 1;
        p.BossShotStream = r.stream;
        boss.age = 0;
        p.BossKillSoundFlag = 1;
        p.PhaseBonusIntact = 1;
    }
    if (!found && n == 1) {
        death();
        base = 0;
    }
    boss.hp = p.BossGaugeMax = WrapMul(base, 3) / 2;
    p.BossPhaseCount -= 1;
    p.BossPhaseTimerStart = p.BossPhaseTimer;
    CalcPhaseBonus();
    if (d == 2)
        boss.hp = p.BossGaugeMax = WrapMul(boss.hp, 9) / 10;
    else if (d == 1 || d == 3)
        boss.hp = p.BossGaugeMax = WrapMul(boss.hp, 19) / 20;
}

// --- Fixed events ---


void MidBossEntry(int kind) {
    PlayState& p = Play();
    EnemyRecord& boss = Enemy(0);
    boss.alive = 1;
    boss.age = 0;
    boss.hittable = 1;
    p.BossGaugeShown = 1;
    p.PhaseBonusIntact = 1;
    CreateEnemy(kind, -1, 1002, 0, 320, -35);
    boss.hp = p.BossGaugeMax = 100000;
    p.BossPhaseCount = 2;
    p.NextPhaseRate = 1;
    p.BulletBonusTimer = 0;
}

void RunEvents(int32_t frame) {
    PlayState& p = Play();
    switch (frame) {
    case 1580: MidBossEntry(102); break;
    case 1582:
        SetBossPlates(0, 2);
        ClearSlots(1, kEnemySlots - 1);
        break;
    case 6610:
        SetBossPlates(2, 4);
        p.BossPhaseTimer = 0;
        ClearSlots(1, kEnemySlots - 1);
        break;
    case 6620: MidBossEntry(108); break;
    case 9588:
        p.BossPhaseTimer = 0;
        ClearSlots(1, kEnemySlots - 1);
        p.BulletBonusTimer = 0;
        CancelAllEnemyBullets();
        break;
    case 9618:
        SetBossPlates(4, 12);
        p.DialogueStep = 1;
        p.NextPhaseRate = 1;
        break;
    default: break;
    }
}



} // namespace

void Stage5Script() {
    const int32_t f = Play().StageFrame;
    RunBlock(f < 6000, kFirstMid, 2, MidBossDeath);
    RunBlock(f > 6000 && f < 9000, kSecondMid, 2, MidBossDeath);
    RunBlock(f > 9000, kBoss, 8, BossDeath);
    if (f < 60) Shell().RequestedBgm = 10;
    FadeStageTitle(f, -69, 79, 80);
    ScrollStage(f, 9280, 9520, 9400);
    if (!Gated(f) || Play().BossPhaseCount <= 0) RunSpawns(kWaveTable, f, Play().Difficulty);
    RunEvents(f);
}
