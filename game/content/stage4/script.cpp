// Stage 4's script: the waves, the mid-boss of two parts (slots 1 and 2), the stage boss of each
// character, the title fade, the music and the scroll.
#include <iterator>

#include "game/content/stage4/bullets.h"
#include "game/content/stage4/stage4.h"
#include "game/content/stage4/scripts.h"
#include "game/shell/state.h"

using namespace content;

namespace {

// --- Waves ---

constexpr int32_t kItemsDown8[8] = {2, 2, 2, 1, 1, 1, 0, 0};
constexpr int32_t kItemsDown9[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
constexpr int32_t kItemsWave9[9] = {0, 1, 2, 1, 0, 1, 2, 1, 0};

struct Stream6 {
    int32_t first, x, item;
};
// Six spawns of kind 20 falling from one point, 16 frames apart.
constexpr Stream6 kEarlyStreams[12] = {{701, 320, 0},  {749, 200, 1},  {797, 440, 2},  {845, 260, 0},
                                       {893, 380, 1},  {941, 160, 2},  {989, 480, 0},  {1037, 220, 1},
                                       {1069, 420, 2}, {1101, 320, 0}, {1149, 180, 1}, {1149, 460, 2}};
// Six spawns of kind 220, 20 frames apart, after the mid-boss.
constexpr Stream6 kLateStreams[7] = {{5600, 320, 1}, {5660, 200, 0}, {5720, 440, 2}, {5780, 260, 1},
                                     {5840, 380, 0}, {5900, 160, 2}, {5960, 480, 1}};

struct Pair22 {
    int32_t type, item, x1, x2, y;
};
// The kind-22 pairs, block A and block B: six pairs, then two pairs three times.
constexpr Pair22 kPairsA[8] = {{50, 0, 480, 450, 10}, {51, 2, 280, 250, 0},  {50, 0, 470, 440, 10},
                               {51, 2, 290, 260, 0},  {50, 2, 460, 430, 10}, {51, 0, 300, 270, 10},
                               {50, 2, 470, 440, 10}, {51, 0, 290, 260, 10}};
constexpr Pair22 kPairsB[8] = {{51, 0, 160, 190, 10}, {50, 2, 360, 390, 0},  {51, 0, 170, 200, 10},
                               {50, 2, 350, 380, 0},  {51, 2, 180, 210, 10}, {50, 0, 340, 370, 10},
                               {51, 2, 170, 200, 10}, {50, 0, 350, 380, 10}};

// The first gated frame: from here to the last spawn at 6200 a frame spawns only while no boss
// phase is counted, and a frame lost to the mid-boss is not made up.
constexpr int32_t kFirstGatedFrame = 3821;

constexpr SpawnList<400> BuildWaves() {
    SpawnList<400> w;
    w.Row(-210, 10, 8, 220, 45, kItemsDown8, Fixed(125), {40, 40});
    w.Row(-110, 10, 8, 220, 46, kItemsDown8, Fixed(515), {40, 40});
    w.Row(-10, 10, 9, 220, 45, kItemsDown9, Fixed(100), {40, 40});
    w.Row(90, 10, 9, 220, 46, kItemsDown9, Fixed(540), {40, 40});
    w.Row(190, 10, 8, 220, 45, kItemsDown8, Fixed(125), {40, 40});
    w.Row(290, 10, 8, 220, 46, kItemsDown8, Fixed(515), {40, 40});
    for (int32_t first : {440, 560}) w.Row(first, 10, 9, 220, 47, kItemsWave9, {160, 40}, Fixed(-10));
    for (int32_t first : {501, 611}) w.Row(first, 10, 9, 220, 47, kItemsWave9, {480, -40}, Fixed(10));
    for (const Stream6& s : kEarlyStreams)
        for (int i = 0; i < 6; ++i) w.Add(s.first + 16 * i, 20, -1, 48, s.item, s.x, -10);
    w.Add(1330, 21, -1, 49, 100, 400, 0);
    w.Add(1430, 21, -1, 49, 100, 240, 0);
    w.Add(1530, 21, -1, 49, 100, 320, -10);
    for (int n = 0; n < 6; ++n) w.Add(3821 + 280 * n, 21, 10 + n, 49, 0, n % 2 == 0 ? 240 : 400, 0);
    // Pair p takes the next two slots of the cycle 20..89 by its place in the schedule.
    int pair = 0;
    for (int blockNo = 0; blockNo < 6; ++blockNo) {
        const Pair22* pairs = blockNo % 2 == 0 ? kPairsA : kPairsB;
        const int32_t first = 3840 + 280 * blockNo;
        for (int i = 0; i < 12; ++i, ++pair) {
            const Pair22& q = pairs[i < 6 ? i : 6 + (i - 6) % 2];
            const int32_t slot = 20 + (2 * pair) % 70;
            w.Add(first + 20 * i, 22, slot, q.type, q.item, q.x1, q.y);
            w.Add(first + 20 * i, 22, slot + 1, q.type, q.item, q.x2, q.y);
        }
    }
    for (const Stream6& s : kLateStreams)
        for (int i = 0; i < 6; ++i) w.Add(s.first + 20 * i, 220, -1, 48, s.item, s.x, -10);
    w.Sort();
    return w;
}

constexpr SpawnList<400> kWaves = BuildWaves();
constexpr SpawnTable kWaveTable = {kWaves.rows, kWaves.count};

// --- Boss blocks ---

void ResetDrift() {
    PlayState& p = Play();
    p.BossDriftX = p.BossDriftY = p.BossDriftXCount = p.BossDriftYCount = 0;
}



bool BlockDue(bool frameInRange) {
    const PlayState& p = Play();
    return p.BossPhaseCount > 0 && p.BossPhaseCount % 2 == 1 && frameInRange && p.PhaseWaitTimer <= 0;
}

int32_t HalfAgain(int32_t hp) { return WrapMul(hp, 3) / 2; }

struct MidRow {
    int32_t count, type, hpEasy, hpOther, nextRate;
    int32_t home1X, home1Y, home2X, home2Y;
};
constexpr MidRow kMidRows[2] = {{7, 40001, 600, 700, 2, 45000, 10000, 19000, 10000},
                                {5, 40002, 650, 700, 4, 17000, 9000, 32000, 10000}};

// The part that fought the last mid-boss phase drops its items and the mid-boss is over.
void MidBossDeath() {
    PlayState& p = Play();
    const int slot = 2 - Player().PlayerCharacter;
    CancelAllEnemyBullets();
    p.BossKillSoundFlag = 0;
    ClearEnemies();
    PlayBossDeathSound();
    p.StakeActive = 0;
    EnemyRecord& part = Enemy(slot);
    part.deathSeq = 1;
    part.itemDrop = 7;
    p.BossPhaseTimer = -60;
    // The fan is laid out from where the part was before it sank 40 px.
    DropFan(slot, kSixItemFan, -20, 0);
    p.StakeActive = 0;
    p.BossKillSoundFlag = 0;
    p.BossGaugeShown = 0;
    p.BossIndicatorFlags[0] = 1;
    Enemy(0).alive = 0;
}

void MidBossBlock() {
    PlayState& p = Play();
    if (!BlockDue(p.StageFrame < 6000)) return;
    CancelAllEnemyBullets();
    const int32_t n = p.BossPhaseCount;
    if (n > 1) {
        ResetDrift();
        p.PhaseStake = Player().shotLevel;
        p.PhaseRate = p.NextPhaseRate;
        p.BossTargetSlot = 1;
        Enemy(0).age = 1000;
    }
    const bool easy = p.Difficulty == 1;
    // At the death the HP stored in the parts stand as the bases; nothing reads the result.
    int32_t base01 = Enemy(1).hp, base2 = Enemy(2).hp;
    bool started = false;
    for (const MidRow& r : kMidRows) {
        if (r.count != n) continue;
        Enemy(1).BehaviourType = r.type;
        Enemy(2).BehaviourType = r.type;
        base01 = base2 = easy ? r.hpEasy : r.hpOther;
        p.NextPhaseRate = r.nextRate;
        p.PartHomeX[0] = r.home1X;
        p.PartHomeY[0] = r.home1Y;
        p.PartHomeX[1] = r.home2X;
        p.PartHomeY[1] = r.home2Y;
        started = true;
    }
    if (n == 3) {
        // The third phase is fought by the part that stayed: slot 2 for the first character, slot 1
        // for the second.
        if (Player().PlayerCharacter == 0) {
            Enemy(2).BehaviourType = 40003;
            p.BossTargetSlot = 2;
        } else {
            Enemy(1).BehaviourType = 80003;
        }
        base01 = 1300;
        base2 = 1000;
        p.NextPhaseRate = 1;
        started = true;
    }
    if (started) {
        p.BossPhaseTimer = 1080;
        p.StakeActive = 1;
        p.BossShotStream = 1;
        p.BossKillSoundFlag = 1;
        p.PhaseBonusIntact = 1;
        Enemy(1).age = 0;
        Enemy(2).age = 0;
    } else if (n == 1) {
        MidBossDeath();
    }
    Enemy(1).hp = HalfAgain(base01);
    Enemy(2).hp = HalfAgain(base2);
    Enemy(0).hp = p.BossGaugeMax = HalfAgain(base01);
    p.BossPhaseCount -= 1;
    p.BossPhaseTimerStart = p.BossPhaseTimer;
    // The phase bonus of stage 4, worked out here as the bonus formula does.
    p.PhaseBonusValue =
        WrapMul(WrapMul(WrapMul((4 + 5) * 200 + p.MoneyEarned, p.DifficultyFactor), p.PhaseRate), 100) / 10;
    if (p.Difficulty == 2) Enemy(0).hp = p.BossGaugeMax = WrapMul(Enemy(0).hp, 9) / 10;
}

struct BossRow {
    int32_t count, type, timer, hp[4];
    int32_t nextRate;     // 0: unchanged
    int32_t homeX, homeY; // 0: unchanged
    int32_t stream;
};
constexpr BossRow kBossRows[2][9] = {
    {{19, 40004, 1800, {570, 700, 800, 800}, 2, 32000, 15000, 1},
     {17, 40005, 1800, {855, 1100, 1300, 1300}, 1, 32000, 10000, 1},
     {15, 40006, 1800, {570, 700, 800, 800}, 2, 20000, 8000, 1},
     {13, 40007, 1800, {570, 700, 800, 800}, 2, 32000, 24000, 1},
     {11, 40008, 1800, {570, 700, 800, 800}, 1, 32000, 10000, 1},
     {9, 40009, 1500, {570, 700, 800, 800}, 2, 32000, 24000, 1},
     {7, 40010, 2100, {570, 700, 800, 800}, 2, 32000, 24000, 1},
     {5, 40011, 2400, {650, 800, 900, 900}, 4, 32000, 10000, 0},
     {3, 40012, 3000, {750, 900, 1000, 1000}, 0, 32000, 10000, 1}},
    {{19, 80004, 1500, {600, 700, 800, 800}, 2, 32000, 8000, 1},
     {17, 80005, 1500, {900, 1100, 1300, 1300}, 1, 32000, 16000, 1},
     {15, 80006, 1500, {600, 700, 800, 800}, 2, 32000, 8000, 1},
     {13, 80007, 1500, {600, 700, 800, 800}, 2, 32000, 15000, 1},
     {11, 80008, 1800, {600, 700, 800, 800}, 1, 32000, 8000, 1},
     {9, 80009, 1800, {600, 700, 800, 800}, 2, 32000, 8000, 1},
     {7, 80010, 1800, {600, 700, 800, 800}, 2, 32000, 20000, 1},
     {5, 80011, 2400, {700, 800, 900, 900}, 4, 32000, 5000, 0},
     {3, 80012, 1800, {800, 900, 1000, 1000}, 0, 0, 0, 1}},
};

void BossDeath() {
    PlayState& p = Play();
    EnemyRecord& boss = Enemy(0);
    p.BossKillSoundFlag = 0;
    ClearEnemies();
    PlayBossDeathSound();
    p.StakeActive = 0;
    p.BossPhaseTimer = -60;
    boss.itemDrop = 7;
    // The triangle is laid out from where the boss was before it sank 80 px; the death sequence is
    // drawn there too.
    DropFan(0, kTwentyItemFan, 0, 0);
    for (int w = 0; w < 4; ++w)
        if (Player().weaponStock[w] != 9) Player().weaponStock[w] += 1;
    p.StakeActive = 0;
    p.BossKillSoundFlag = 0;
    p.BossGaugeShown = 0;
    boss.deathSeq = 1;
    // A dying boss can no longer be hit, so no shot can kill it a second time.
    boss.hittable = 0;
}

void BossBlock(int character) {
    PlayState& p = Play();
    if (Player().PlayerCharacter != character || !BlockDue(p.StageFrame > 6100)) return;
    CancelAllEnemyBullets();
    const int32_t n = p.BossPhaseCount;
    EnemyRecord& boss = Enemy(0);
    if (n > 1) {
        ResetDrift();
        p.PhaseStake = Player().shotLevel;
        p.PhaseRate = p.NextPhaseRate;
        boss.age = 0;
    }
    int32_t base = boss.hp;
    bool found = false;
    for (const BossRow& r : kBossRows[character]) {
        if (r.count != n) continue;
        found = true;
        p.StakeActive = 1;
        p.BossKillSoundFlag = 1;
        p.PhaseBonusIntact = 1;
        p.PhaseBonusValue = 0;
        boss.BehaviourType = r.type;
        p.BossPhaseTimer = r.timer;
        base = r.hp[p.Difficulty - 1];
        if (r.nextRate != 0) p.NextPhaseRate = r.nextRate;
        if (r.homeX != 0) {
            p.BossHomeX = r.homeX;
            p.BossHomeY = r.homeY;
        }
        p.BossShotStream = r.stream;
    }
    if (!found && n == 1) {
        BossDeath();
        base = 0;
    }
    p.BossPhaseCount -= 1;
    boss.hp = p.BossGaugeMax = HalfAgain(base);
    p.BossPhaseTimerStart = p.BossPhaseTimer;
    CalcPhaseBonus();
    if (p.Difficulty == 2)
        boss.hp = p.BossGaugeMax = WrapMul(boss.hp, 9) / 10;
    else if (p.Difficulty == 1 || p.Difficulty == 3)
        boss.hp = p.BossGaugeMax = WrapMul(boss.hp, 19) / 20;
}

// --- Fixed events ---

void MidBossEntry() {
    PlayState& p = Play();
    ClearSlots(1, kEnemySlots - 1);
    CreateEnemy(106, 1, 1006, 0, 100, 220);
    CreateEnemy(106, 2, 1006, 0, 540, 220);
    for (int s : {2, 1}) {
        Enemy(s).alive = 1;
        Enemy(s).age = 0;
        Enemy(s).hittable = 1;
    }
    p.BossGaugeShown = 1;
    p.PhaseBonusIntact = 1;
    Enemy(1).hp = p.BossGaugeMax = Enemy(2).hp = 100000;
    p.NextPhaseRate = 1;
}

void RunEvents(int32_t frame) {
    PlayState& p = Play();
    switch (frame) {
    case 1740:
        SetBossPlates(0, 3);
        p.BossIndicatorFlags[0] = 0;
        p.BossIndicatorFlags[1] = p.BossIndicatorFlags[2] = 1;
        break;
    case 1750: MidBossEntry(); break;
    case 6200:
        p.BossIndicatorFlags[1] = p.BossIndicatorFlags[2] = 0;
        Enemy(1).alive = 0;
        if (p.BossPhaseCount <= 0) CreateEnemy(23, 1, 52, 104, 320, 0);
        break;
    case 6800:
        p.BossPhaseTimer = 0;
        ClearSlots(1, kEnemySlots - 1);
        p.BulletBonusTimer = 0;
        break;
    case 6830:
        p.BossTargetSlot = 0;
        SetBossPlates(3, 12);
        p.DialogueStep = 1;
        p.NextPhaseRate = 1;
        p.BossIndicatorFlags[0] = 1;
        break;
    default: break;
    }
}



} // namespace

void Stage4Script() {
    MidBossBlock();
    BossBlock(0);
    BossBlock(1);
    const int32_t f = Play().StageFrame;
    FadeStageTitle(f, -399, -251, -250);
    if (f < 20) Shell().RequestedBgm = 7;
    ScrollStage(f, 6530, 6770, 6530);
    if (f < kFirstGatedFrame || Play().BossPhaseCount <= 0) RunSpawns(kWaveTable, f, Play().Difficulty);
    RunEvents(f);
}
