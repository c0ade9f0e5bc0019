// Stage 6's script: its waves on StageFrame, the mid-boss that rises from below and jumps the clock
// forward, and the stage boss of three enemies (body in slot 0, parts in slots 1 and 2) whose phase
// rows set types, hit points and home points on the three slots together.
#include "game/content/stage6/stage6.h"

#include <iterator>

#include "game/content/stage6/shared.h"
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"

namespace {

// --- Frame events ---

void ClearForMidBoss() {
    SetBossPlates(0, 0, 3, 208);
    TakeEnemiesOffField();
}

// The mid-boss rises from below the screen; its entrance makes the count 7 when it is in place.
void MidBossArrives() {
    ArriveBoss(102, 1010, 320, 500);
    Play().BossPhaseCount = 2;
    Play().BulletBonusTimer = 0;
    Play().NextPhaseRate = 1;
}

void BossDialogue() {
    SetBossPlates(3, 3, 13, 208);
    StartBossDialogue();
}

constexpr auto kWaves = BuildWaves<200>([](WaveList& w) {
    {   // 10-55 every 5: risers from below, left and right in turn
        constexpr int a[] = {2, 0, 2, 1, 0, 0, 1, 2, 0, 2}, y[] = {450, 450, 440, 440, 460, 460, 440, 440, 460, 460};
        for (int i = 0; i < 10; ++i) w.At(10 + 5 * i).Spawn(26, i % 2 ? 102 : 101, a[i], i % 2 ? 490 : 150, y[i]);
    }
    for (int g = 0; g < 8; ++g) {   // 360-1620 every 180: a leader and three pairs behind it
        const int f = 360 + 180 * g, x = g % 2 ? 440 : 200;
        w.At(f).Spawn(28, 103, 100, x, 5);
        for (int k = 1; k <= 3; ++k) {
            const int a = (g + k - 1) % 3;
            w.At(f + 10 * k).Spawn(27, 104, a, x + 25, -30 * k).Spawn(27, 104, a, x - 25, -30 * k);
        }
    }
    for (int i = 0; i < 16; ++i) w.At(701 + 30 * i).Spawn(32, 105, 1, 320, 100);
    {   // 2000-2330: singles
        constexpr int rows[9][4] = {{2000, 0, 360, 140}, {2060, 0, 170, 240}, {2110, 1, 220, 290},
                                    {2200, 2, 320, 370}, {2220, 2, 170, 320}, {2250, 0, 420, 90},
                                    {2290, 1, 420, 370}, {2310, 1, 500, 210}, {2330, 2, 380, 110}};
        for (const auto& r : rows) w.At(r[0]).Spawn(26, 106, r[1], r[2], r[3]);
    }
    {   // 2490-3040 every 25: round a rectangle (6 along the top, 6 down the right, 5 along the bottom,
        // 6 up the left)
        int i = 0;
        auto at = [&](int x, int y) { w.At(2490 + 25 * i).Spawn(26, 106, i / 2 % 3, x, y), ++i; };
        for (int x = 170; x <= 470; x += 60) at(x, 60);
        for (int y = 120; y <= 420; y += 60) at(470, y);
        for (int x = 410; x >= 170; x -= 60) at(x, 420);
        for (int y = 360; y >= 60; y -= 60) at(170, y);
    }
    w.At(3330).Do(ClearForMidBoss);
    w.At(3380).Do(MidBossArrives);
    {   // 10830-11300: singles, only while no boss is present (the script gates these frames)
        constexpr int rows[12][4] = {{10830, 0, 170, 240}, {10890, 1, 400, 270}, {10940, 2, 170, 320},
                                     {10980, 0, 200, 210}, {11020, 1, 140, 210}, {11060, 2, 280, 180},
                                     {11100, 0, 410, 240}, {11140, 1, 360, 270}, {11180, 2, 170, 90},
                                     {11220, 0, 490, 210}, {11260, 1, 290, 310}, {11300, 2, 180, 180}};
        for (const auto& r : rows) w.At(r[0]).Spawn(26, 106, r[1], r[2], r[3]);
    }
    w.At(11600).Spawn(28, 109, 100, 270, 0).Spawn(28, 109, 100, 370, 0);
    for (int x = 170; x <= 470; x += 50) w.At(11640).Spawn(27, 107, 0, x, 0);
    for (int x = 195; x <= 445; x += 50) w.At(11680).Spawn(27, 108, 1, x, 0);
    for (int x = 220; x <= 420; x += 50) w.At(11720).Spawn(27, 110, 2, x, 0);
    w.At(11800).Spawn(28, 109, 103, 270, 0).Spawn(28, 109, 103, 370, 0);
    w.At(12440).Do(ClearBeforeBoss);
    w.At(12480).Do(BossDialogue);
});

// --- The mid-boss ---

// The last mid-boss phase jumps the clock past the frames the stage never plays.
void JumpClock() {
    Play().StageFrame = 10180;
    Play().StageScroll = 0.0;
}

constexpr PhaseRow kMidRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {7, 60001, 1200, 720, 1, 2, 32000, 24000},
    {5, 60002, 1500, 720, 1, 4, 32000, 20000},
    {3, 60003, 1200, 720, 1, kKeep, kKeep, kKeep, JumpClock},
};

// Eleven items from where the body stood (it is lowered 60 px first, so the first falls where it is):
// code 5 in the middle of the second row; the body ends 20 px above where it stood.
constexpr Drop kMidFan[] = {{0, 0, 7},        {2000, -2000, 7},  {0, -2000, 5},     {-2000, -2000, 7},
                            {2000, -4000, 7}, {0, -4000, 7},     {-2000, -4000, 7}, {3000, -6000, 7},
                            {1000, -6000, 7}, {-1000, -6000, 7}, {-3000, -6000, 7}};

// The whole body's hit points on all three slots: the gauge of this stage covers them together.
void ThreeSlotTail(int32_t h) {
    PlayState& p = Play();
    const int32_t hp = h * 3 / 2;
    Enemy(0).hp = Enemy(1).hp = Enemy(2).hp = hp;
    p.BossGaugeMax = hp;
    p.BossPhaseCount -= 1;
    p.BossPhaseTimerStart = p.BossPhaseTimer;
    CalcPhaseBonus();
}

// --- The stage boss ---

// Slots 0..2 as a mask: bit s is slot s.
constexpr int kS0 = 1, kS1 = 2, kS2 = 4;

struct Point {
    int32_t x = kKeep, y = kKeep;
};

// What a stage-boss row sets besides the common phase start: the slots whose type it sets, the home
// points of the two parts, the slot the player's aimed weapons take, the slot taken off the field and
// the parts whose age starts again.
struct PartRow {
    int32_t count;
    int32_t type;
    int typeSlots;
    Point home1, home2;
    int32_t targetSlot;    // kKeep: as it was
    int clearSlots;
    int ageSlots;          // slots 1 and 2 only; slot 0's age is reset at every phase start
};

constexpr PartRow kPartRows[] = {
    // count, phase, slots typed, home 1, home 2, target, slots cleared, parts' ages reset
    {21, 60004, kS0, {32000, 10000}, {}, kKeep, 0, 0},
    {19, 60005, kS1, {12000, -10000}, {32000, 20000}, 1, kS0, 0},
    {17, 60006, kS2, {20000, 8000}, {52000, -10000}, 2, kS1, 0},
    {15, 60007, kS0 | kS1, {44000, 8000}, {}, 0, kS2, 0},
    {13, 60008, kS0 | kS1, {12000, -10000}, {48000, 24000}, kKeep, 0, kS1},
    {11, 60009, kS0 | kS2, {}, {32000, 24000}, kKeep, kS1, 0},
    {9, 60010, kS0 | kS2, {32000, 12000}, {32000, 12000}, kKeep, 0, 0},
    {7, 60011, kS1 | kS2, {16000, 8000}, {48000, 8000}, 1, kS0, kS1 | kS2},
    {5, 60012, kS1 | kS2, {}, {}, 1, 0, kS1 | kS2},
    {3, 60013, kS0 | kS1 | kS2, {}, {}, 0, 0, kS1 | kS2},
};

// The three home points of phase 60012 on a circle of 160 px around (320, 240) px.
void CircleHomes() {
    PlayState& p = Play();
    constexpr float kTurn[] = {0.0f / 100.0f, 419.0f / 120.0f, 209.0f / 120.0f};
    int32_t x[3], y[3];
    for (int s = 0; s < 3; ++s) {
        x[s] = 32000 - Trunc(16000 * Cosf(kTurn[s]));
        y[s] = 24000 - Trunc(16000 * Sinf(kTurn[s]));
    }
    p.BossHomeX = x[0];
    p.BossHomeY = y[0];
    for (int s = 1; s <= 2; ++s) {
        p.PartHomeX[s - 1] = x[s];
        p.PartHomeY[s - 1] = y[s];
    }
}

void ApplyPartRow() {
    PlayState& p = Play();
    const PartRow* row = nullptr;
    for (const PartRow& r : kPartRows)
        if (r.count == p.BossPhaseCount) row = &r;
    if (!row) return;
    const Point homes[2] = {row->home1, row->home2};
    for (int s = 1; s <= 2; ++s) {
        if (row->typeSlots & (1 << s)) Enemy(s).BehaviourType = row->type;
        if (homes[s - 1].x != kKeep) p.PartHomeX[s - 1] = homes[s - 1].x;
        if (homes[s - 1].y != kKeep) p.PartHomeY[s - 1] = homes[s - 1].y;
        if (row->ageSlots & (1 << s)) Enemy(s).age = 0;
    }
    if (row->targetSlot != kKeep) p.BossTargetSlot = row->targetSlot;
    if (p.BossPhaseCount == 5) CircleHomes();
    for (int s = 0; s < 3; ++s)
        if (row->clearSlots & (1 << s)) Enemy(s).alive = 0;
    // The slots that carry the new phase fight in it: nothing else would bring back a part that flew
    // off before the fight or a slot an earlier row took off the field, and a phase whose slots are
    // gone can never end.
    for (int s = 0; s < 3; ++s)
        if (row->typeSlots & (1 << s)) {
            Enemy(s).alive = 1;
            Enemy(s).hittable = 1;
        }
}

constexpr ByDiff EasyOr(int32_t easy, int32_t others) { return ByDiff(easy, others, others, others); }

// count, slot 0's type, timer, H, stream, next rate, slot 0's home. A row that does not name slot 0
// writes 0, the type every slot has had since the last phase ended, so slot 0 keeps it.
constexpr PhaseRow kBossRows[] = {
    {21, 60004, 1500, EasyOr(620, 620), 1, 1, 32000, -10000, ApplyPartRow},
    {19, 0, 1200, EasyOr(550, 550), 1, 1, kKeep, kKeep, ApplyPartRow},
    {17, 0, 1500, ByDiff(620, 720, 820, 820), 1, 2, 44000, 8000, ApplyPartRow},
    {15, 60007, 1800, EasyOr(720, 900), 1, 2, 20000, 8000, ApplyPartRow},
    {13, 60008, 1800, EasyOr(680, 820), 1, 2, 32000, 8000, ApplyPartRow},
    {11, 60009, 1800, EasyOr(700, 900), 1, 2, 32000, 8000, ApplyPartRow},
    {9, 60010, 2400, EasyOr(800, 900), 1, 2, 32000, -10000, ApplyPartRow},
    {7, 0, 1800, EasyOr(750, 900), 1, 2, kKeep, kKeep, ApplyPartRow},
    {5, 0, 2400, EasyOr(720, 900), 0, 4, kKeep, kKeep, ApplyPartRow},
    {3, 60013, 3000, EasyOr(900, 1200), 1, kKeep, 32000, 8000, ApplyPartRow},
};

// Fifteen items in rows of 1 to 5 below the slot, then five more from the body: fifty in all.
constexpr Drop kBossFan[] = {{0, 8000, 7},     {1000, 6000, 7},  {-1000, 6000, 7}, {2000, 4000, 7},
                             {0, 4000, 7},     {-2000, 4000, 7}, {3000, 2000, 7},  {1000, 2000, 7},
                             {-1000, 2000, 7}, {-3000, 2000, 7}, {4000, 0, 7},     {2000, 0, 7},
                             {0, 0, 7},        {-2000, 0, 7},    {-4000, 0, 7}};
constexpr Drop kBossTail[] = {{4000, -2000, 7}, {2000, -2000, 7}, {0, -2000, 7}, {-2000, -2000, 7}, {-4000, -2000, 7}};

// After the body's fifteen: the parts' fifteen each, the body's last five, the parts' death
// sequences, a weapon stock more of each of the first four weapons (at most 9).
void PartsDie() {
    DropFan(1, kBossFan, static_cast<int>(std::size(kBossFan)));
    DropFan(2, kBossFan, static_cast<int>(std::size(kBossFan)));
    DropFan(0, kBossTail, static_cast<int>(std::size(kBossTail)));
    Enemy(1).deathSeq = 1;
    Enemy(2).deathSeq = 1;
    for (int w = 0; w < 4; ++w)
        if (Player().weaponStock[w] != 9) Player().weaponStock[w] += 1;
    Play().StageEndDelay = 60;
}

constexpr BossBlock kBlocks[] = {
    {.before = 12000,
     .rows = kMidRows,
     .rowCount = static_cast<int>(std::size(kMidRows)),
     .death = {.lower = 6000, .fan = kMidFan, .fanCount = static_cast<int>(std::size(kMidFan)), .endY = -8000},
     .tail = ThreeSlotTail},
    {.after = 12000,
     .rows = kBossRows,
     .rowCount = static_cast<int>(std::size(kBossRows)),
     .death = {.fan = kBossFan, .fanCount = static_cast<int>(std::size(kBossFan)), .afterFan = PartsDie},
     .tail = ThreeSlotTail},
};

constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 3299, kScrollConst, 1.0, 0, 0, 1},
    {10001, 11379, kScrollConst, 1.0, 0, 0, 1},
    {11380, 11499, kScrollCos, 0.0, 1.0, 12240, 480.0},
    {11500, 11500, kScrollCos, 0.0, 1.0, 12180, 480.0}, // one frame backwards, as the stage has it
    {11501, 12299, kScrollConst, 1.0, 0, 0, 1},
    {12300, 12419, kScrollCos, 0.0, 1.0, 12180, 480.0},
};

} // namespace

const StageDef kStage6Def = {
    .blocks = kBlocks,
    .blockCount = static_cast<int>(std::size(kBlocks)),
    .hpNum = 3,
    .hpDen = 2,
    .scroll = kScroll,
    .scrollCount = static_cast<int>(std::size(kScroll)),
    .fade = {-199, -51, -49},
    .music = {.track = 12, .before = 100},
    .waves = kWaves.rows,
    .waveCount = kWaves.count,
    .gateFrom = 10830,
    .gateTo = 11300,
};

void Stage6Script() { RunStageScript(kStage6Def); }
