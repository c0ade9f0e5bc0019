// Stage 4's script: the waves, the mid-boss of two parts (slots 1 and 2), the stage boss of each
// character, the title fade, the music and the scroll.
#include <array>
#include <iterator>

#include "game/content/stage4/bullets.h"
#include "game/content/stage4/stage4.h"
#include "game/shell/state.h"

using namespace content;

namespace {

// --- Events of the frame switch ---

void PlatesForMidBoss() {
    SetBossPlates(0, 0, 3, 208);
    PlayState& p = Play();
    p.BossIndicatorFlags[0] = 0;
    p.BossIndicatorFlags[1] = p.BossIndicatorFlags[2] = 1;
}

// The two parts glide in from the sides; their entrance raises the count to start three phases.
void MidBossArrives() {
    PlayState& p = Play();
    TakeEnemiesOffField();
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

// The parts' pointers go and slot 1 is freed; a large enemy takes it if no boss phase is counted.
void PartsLeave() {
    PlayState& p = Play();
    p.BossIndicatorFlags[1] = p.BossIndicatorFlags[2] = 0;
    Enemy(1).alive = 0;
    if (p.BossPhaseCount <= 0) CreateEnemy(23, 1, 52, 104, 320, 0);
}

void ClearForDialogue() {
    PlayState& p = Play();
    p.BossPhaseTimer = 0;
    TakeEnemiesOffField();
    p.BulletBonusTimer = 0;
}

void DialogueBeforeBoss() {
    PlayState& p = Play();
    p.BossTargetSlot = 0;
    SetBossPlates(3, 3, 12, 208);
    StartBossDialogue();
    p.BossIndicatorFlags[0] = 1;
}

// --- Waves ---

struct Seq {
    int32_t start, step;
    constexpr int32_t operator[](int i) const { return start + step * i; }
};

// One spawn a frame over `frames` frames `step` apart; the i-th frame takes the i-th value of each list.
constexpr void Column(WaveList& w, int32_t first, int32_t step, int frames, int32_t kind, int32_t type,
                      const int32_t* drops, Seq x, Seq y) {
    for (int i = 0; i < frames; ++i) w.At(first + step * i).Spawn(kind, type, drops[i], x[i], y[i]);
}

constexpr int32_t kDropsDown8[8] = {2, 2, 2, 1, 1, 1, 0, 0};
constexpr int32_t kDropsDown9[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
constexpr int32_t kDropsWave9[9] = {0, 1, 2, 1, 0, 1, 2, 1, 0};

struct Stream6 {
    int32_t first, x, drop;
};
// Six spawns falling from one point: kind 20 16 frames apart early on, kind 220 20 apart late.
constexpr Stream6 kEarlyStreams[12] = {{701, 320, 0},  {749, 200, 1},  {797, 440, 2},  {845, 260, 0},
                                       {893, 380, 1},  {941, 160, 2},  {989, 480, 0},  {1037, 220, 1},
                                       {1069, 420, 2}, {1101, 320, 0}, {1149, 180, 1}, {1149, 460, 2}};
constexpr Stream6 kLateStreams[7] = {{5600, 320, 1}, {5660, 200, 0}, {5720, 440, 2}, {5780, 260, 1},
                                     {5840, 380, 0}, {5900, 160, 2}, {5960, 480, 1}};

struct Pair22 {
    int32_t type, drop, x1, x2, y;
};
// The kind-22 pairs of blocks A and B: six pairs, then the last two three times over.
constexpr Pair22 kPairsA[8] = {{50, 0, 480, 450, 10}, {51, 2, 280, 250, 0},  {50, 0, 470, 440, 10},
                               {51, 2, 290, 260, 0},  {50, 2, 460, 430, 10}, {51, 0, 300, 270, 10},
                               {50, 2, 470, 440, 10}, {51, 0, 290, 260, 10}};
constexpr Pair22 kPairsB[8] = {{51, 0, 160, 190, 10}, {50, 2, 360, 390, 0},  {51, 0, 170, 200, 10},
                               {50, 2, 350, 380, 0},  {51, 2, 180, 210, 10}, {50, 0, 340, 370, 10},
                               {51, 2, 170, 200, 10}, {50, 0, 350, 380, 10}};

constexpr auto kWaves = BuildWaves<420>([](WaveList& w) {
    Column(w, -210, 10, 8, 220, 45, kDropsDown8, {125, 0}, {40, 40});
    Column(w, -110, 10, 8, 220, 46, kDropsDown8, {515, 0}, {40, 40});
    Column(w, -10, 10, 9, 220, 45, kDropsDown9, {100, 0}, {40, 40});
    Column(w, 90, 10, 9, 220, 46, kDropsDown9, {540, 0}, {40, 40});
    Column(w, 190, 10, 8, 220, 45, kDropsDown8, {125, 0}, {40, 40});
    Column(w, 290, 10, 8, 220, 46, kDropsDown8, {515, 0}, {40, 40});
    for (int32_t first : {440, 560}) Column(w, first, 10, 9, 220, 47, kDropsWave9, {160, 40}, {-10, 0});
    for (int32_t first : {501, 611}) Column(w, first, 10, 9, 220, 47, kDropsWave9, {480, -40}, {10, 0});
    for (const Stream6& s : kEarlyStreams)
        for (int i = 0; i < 6; ++i) w.At(s.first + 16 * i).Spawn(20, 48, s.drop, s.x, -10);
    w.At(1330).Spawn(21, 49, 100, 400, 0);
    w.At(1430).Spawn(21, 49, 100, 240, 0);
    w.At(1530).Spawn(21, 49, 100, 320, -10);
    w.At(1740).Do(PlatesForMidBoss);
    w.At(1750).Do(MidBossArrives);
    for (int n = 0; n < 6; ++n) w.At(3821 + 280 * n).SpawnIn(10 + n, 21, 49, 0, n % 2 == 0 ? 240 : 400, 0);
    // Pair p takes the next two slots of the cycle 20..89 by its place in the schedule, so that a pair
    // lost to the mid-boss does not shift the later ones.
    int pair = 0;
    for (int blockNo = 0; blockNo < 6; ++blockNo) {
        const Pair22* pairs = blockNo % 2 == 0 ? kPairsA : kPairsB;
        for (int i = 0; i < 12; ++i, ++pair) {
            const Pair22& q = pairs[i < 6 ? i : 6 + (i - 6) % 2];
            const int32_t slot = 20 + (2 * pair) % 70;
            w.At(3840 + 280 * blockNo + 20 * i).SpawnIn(slot, 22, q.type, q.drop, q.x1, q.y);
            w.SpawnIn(slot + 1, 22, q.type, q.drop, q.x2, q.y);
        }
    }
    for (const Stream6& s : kLateStreams)
        for (int i = 0; i < 6; ++i) w.At(s.first + 20 * i).Spawn(220, 48, s.drop, s.x, -10);
    w.At(6200).Do(PartsLeave);
    w.At(6800).Do(ClearForDialogue);
    w.At(6830).Do(DialogueBeforeBoss);
});

// --- The mid-boss block: two parts with HP of their own, the gauge showing their sum ---

void MidBossPhaseStart() {
    Play().BossTargetSlot = 1;
    Enemy(0).age = 1000;
}
constexpr BossBlock kMidBlock = {.before = 6000, .death = {}, .onPhaseStart = MidBossPhaseStart};

struct MidRow {
    int32_t count, type, hpEasy, hpOther, nextRate;
    int32_t home1X, home1Y, home2X, home2Y;
};
constexpr MidRow kMidRows[2] = {{7, 40001, 600, 700, 2, 45000, 10000, 19000, 10000},
                                {5, 40002, 650, 700, 4, 17000, 9000, 32000, 10000}};

int32_t HalfAgain(int32_t hp) { return Div(WrapMul(hp, 3), 2); }

// The part that fought the last phase (slot 2 for the first character, slot 1 for the second) sinks,
// drops its items and the mid-boss is over.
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
    part.y += 4000;
    p.BossPhaseTimer = -60;
    DropFan(slot, MidBossFan(10), -2000, -4000);
    p.StakeActive = 0;
    p.BossKillSoundFlag = 0;
    p.BossGaugeShown = 0;
    p.BossIndicatorFlags[0] = 1;
    Enemy(0).alive = 0;
}

void MidBossBlock() {
    PlayState& p = Play();
    const int32_t n = p.BossPhaseCount;
    if (n <= 0 || n % 2 == 0 || p.StageFrame >= 6000 || p.PhaseWaitTimer > 0) return;
    CancelAllEnemyBullets();
    if (n > 1) ResetForPhaseStart(kMidBlock);
    // At the death the HP that the parts hold stand as the bases; nothing reads the result.
    int32_t base01 = Enemy(1).hp, base2 = Enemy(2).hp;
    bool started = false;
    for (const MidRow& r : kMidRows) {
        if (r.count != n) continue;
        Enemy(1).BehaviourType = r.type;
        Enemy(2).BehaviourType = r.type;
        base01 = base2 = p.Difficulty == 1 ? r.hpEasy : r.hpOther;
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
    // The phase bonus of stage 4 (the stage number is 4 whenever this script runs).
    CalcPhaseBonus();
    // Only Normal lowers the mid-boss's gauge; the parts keep their HP.
    if (p.Difficulty == 2) Enemy(0).hp = p.BossGaugeMax = WrapMul(Enemy(0).hp, 9) / 10;
}

// --- The stage boss of each character ---

constexpr PhaseRow kFirstBossRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {19, 40004, 1800, {570, 700, 800, 800}, 1, 2, 32000, 15000},
    {17, 40005, 1800, {855, 1100, 1300, 1300}, 1, 1, 32000, 10000},
    {15, 40006, 1800, {570, 700, 800, 800}, 1, 2, 20000, 8000},
    {13, 40007, 1800, {570, 700, 800, 800}, 1, 2, 32000, 24000},
    {11, 40008, 1800, {570, 700, 800, 800}, 1, 1, 32000, 10000},
    {9, 40009, 1500, {570, 700, 800, 800}, 1, 2, 32000, 24000},
    {7, 40010, 2100, {570, 700, 800, 800}, 1, 2, 32000, 24000},
    {5, 40011, 2400, {650, 800, 900, 900}, 0, 4, 32000, 10000},
    {3, 40012, 3000, {750, 900, 1000, 1000}, 1, kKeep, 32000, 10000},
};
constexpr PhaseRow kSecondBossRows[] = {
    {19, 80004, 1500, {600, 700, 800, 800}, 1, 2, 32000, 8000},
    {17, 80005, 1500, {900, 1100, 1300, 1300}, 1, 1, 32000, 16000},
    {15, 80006, 1500, {600, 700, 800, 800}, 1, 2, 32000, 8000},
    {13, 80007, 1500, {600, 700, 800, 800}, 1, 2, 32000, 15000},
    {11, 80008, 1800, {600, 700, 800, 800}, 1, 1, 32000, 8000},
    {9, 80009, 1800, {600, 700, 800, 800}, 1, 2, 32000, 8000},
    {7, 80010, 1800, {600, 700, 800, 800}, 1, 2, 32000, 20000},
    {5, 80011, 2400, {700, 800, 900, 900}, 0, 4, 32000, 5000},
    {3, 80012, 1800, {800, 900, 1000, 1000}, 1, kKeep, kKeep, kKeep},
};

void ClearPhaseBonus() { Play().PhaseBonusValue = 0; }

// After the twenty items: each weapon stock 0..3 below 9 rises by one, and the dying boss can no
// longer be hit, so no shot can kill it a second time.
void RewardBossDeath() {
    for (int w = 0; w < 4; ++w)
        if (Player().weaponStock[w] != 9) Player().weaponStock[w] += 1;
    Enemy(0).hittable = 0;
}

constexpr std::array<Drop, 20> kBossFan = MainBossFan();
// The triangle is laid out from 80 px below the boss; the boss stays where it was for its death
// sequence.
constexpr BossDeath kBossDeath = {
    .lower = 8000, .fan = kBossFan.data(), .fanCount = 20, .endX = 0, .endY = -8000, .afterFan = RewardBossDeath};

constexpr BossBlock kBossBlocks[] = {
    {.after = 6100, .character = 0, .difficultyHp = true, .rows = kFirstBossRows,
     .rowCount = static_cast<int>(std::size(kFirstBossRows)), .death = kBossDeath, .onPhaseStart = ClearPhaseBonus},
    {.after = 6100, .character = 1, .difficultyHp = true, .rows = kSecondBossRows,
     .rowCount = static_cast<int>(std::size(kSecondBossRows)), .death = kBossDeath, .onPhaseStart = ClearPhaseBonus},
};

constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 6529, kScrollConst, 1.0, 0.0, 0, 1.0},
    {6530, 6769, kScrollCos, 0.0, 1.0, 6530, 480.0},
};

} // namespace

// The gated frames end just before 6200, whose event gates its own spawn.
constexpr StageDef kStage4Def = {.blocks = kBossBlocks,
                             .blockCount = static_cast<int>(std::size(kBossBlocks)),
                             .hpNum = 3,
                             .hpDen = 2,
                             .scroll = kScroll,
                             .scrollCount = static_cast<int>(std::size(kScroll)),
                             .fade = {-399, -251, -249},
                             .music = {.track = 7, .before = 20},
                             .waves = kWaves.rows,
                             .waveCount = kWaves.count,
                             .gateFrom = 3821,
                             .gateTo = 6199};

void Stage4Script() {
    MidBossBlock();
    RunStageScript(kStage4Def);
}
