// Stage 1's script: its waves on StageFrame, the mid-boss and the main boss with their phase rows,
// scroll and fade.
#include "game/content/stage1/stage1.h"

#include "game/play/play.h"
#include "game/play/state.h"

namespace {

// Runs at wave frame 1600, twenty frames before MidBossArrives, so ordinary enemies are taken off
// the field before the mid-boss enters.
void ClearForMidBoss() {
    SetBossPlates(0, 0, 2, 208);
    TakeEnemiesOffField();
}

// BossPhaseCount of 2 matches the two rows of kMidRows and the rowCount of 2 in kBlocks; adding a
// mid-boss row means raising all three together.
void MidBossArrives() {
    ArriveBoss(100, 1000, 320, -35);
    Play().BossPhaseCount = 2;
    Play().NextPhaseRate = 1;
}

// Runs at frame 4700, thirty frames after ClearBeforeBoss at 4670, and in the gap between the
// mid-boss block (before 4700) and the main boss block (after 4720).
void BossDialogue() {
    SetBossPlates(2, 2, 7, 208);
    StartBossDialogue();
}

// Each At sets the frame that the following Spawn and Do calls use until the next At, and chained
// Spawn calls all land on that frame.
constexpr auto kWaves = BuildWaves<320>([](WaveList& w) {
    {   // 15-105 every 15: kind 0 type 1, x 30 and 100 in turn, y 135 down to 45
        constexpr int d[] = {0, 0, 1, 2, 1, 2, 0};
        // x alternates 30, 100, 30 by parity while y drops 15 a step; the last, i = 6, comes at
        // frame 105 at x 30, y 45.
        for (int i = 0; i < 7; ++i) w.At(15 + 15 * i).Spawn(0, 1, d[i], i % 2 ? 100 : 30, 135 - 15 * i);
    }
    {   // 150-255, 300-405, 450-555 every 15: eight each, y 150 down to 45
        constexpr int d1[] = {0, 0, 0, 1, 2, 1, 2, 0}, d2[] = {0, 0, 1, 1, 2, 1, 2, 0};
        for (int i = 0; i < 8; ++i) {
            const int y = 150 - 15 * i;
            // The first and third runs come in from the right at x 610 and 540, the second from
            // the left at 30 and 100; only the first run takes d1.
            w.At(150 + 15 * i).Spawn(0, 2, d1[i], i % 2 ? 540 : 610, y);
            w.At(300 + 15 * i).Spawn(0, 1, d2[i], i % 2 ? 30 : 100, y);
            w.At(450 + 15 * i).Spawn(0, 2, d2[i], i % 2 ? 540 : 610, y);
        }
    }
    {   // 625-1000 every 25: kind 9 pairs, types 3 and 4
        constexpr int d[] = {1, 1, 1, 0, 2, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1};
        // Sixteen pairs, the last at 625 + 25 * 15 = 1000; the type 3 enemy at x 120 always gets 0
        // in the third argument, while the type 4 one at x 520 takes d[i].
        for (int i = 0; i < 16; ++i) w.At(625 + 25 * i).Spawn(9, 3, 0, 120, 80).Spawn(9, 4, d[i], 520, 80);
    }
    w.At(740).Spawn(1, 5, 100, 200, 0).Spawn(1, 5, 100, 440, 0);
    {   // 1100-1280 every 20: kind 0 pairs, types 6 and 7
        constexpr int d[] = {0, 1, 1, 1, 2, 0, 1, 2, 1, 1};
        for (int i = 0; i < 10; ++i) w.At(1100 + 20 * i).Spawn(0, 6, 0, 160, 0).Spawn(0, 7, d[i], 480, 0);
    }
    for (int f : {1350, 1400}) {
        w.At(f).Spawn(0, 6, 0, 220, 0).Spawn(0, 6, 0, 180, 0).Spawn(0, 6, 1, 140, 0).Spawn(0, 6, 1, 100, 0);
        // No At here, so these four join the four of the line above on frame f, eight enemies at
        // 1350 and eight at 1400.
        w.Spawn(0, 7, 1, 540, 0).Spawn(0, 7, 2, 500, 0).Spawn(0, 7, 2, 460, 0).Spawn(0, 7, 0, 420, 0);
    }
    w.At(1600).Do(ClearForMidBoss);
    w.At(1620).Do(MidBossArrives);
    // Even i send type 6 at x 230 and 180, odd i type 7 at 410 and 460; i = 9 lands at 2660 + 540
    // = 3200.
    for (int i = 0; i < 10; ++i) {   // 2660-3200 every 60: pairs from the left and the right in turn
        if (i % 2 == 0) w.At(2660 + 60 * i).Spawn(0, 6, 0, 230, 0).Spawn(0, 6, 0, 180, 0);
        else w.At(2660 + 60 * i).Spawn(0, 7, 0, 410, 0).Spawn(0, 7, 0, 460, 0);
    }
    {   // 3370-4100: single kind-2 enemies from the sides (frame, type, x, y, d)
        constexpr int rows[24][5] = {
            {3370, 100002, 610, 210, 0}, {3400, 100002, 560, 200, 2}, {3430, 100001, 30, 200, 1},
            {3460, 100001, 80, 190, 0},  {3490, 100002, 610, 170, 1}, {3520, 100002, 560, 160, 0},
            {3550, 100001, 30, 160, 2},  {3580, 100001, 80, 150, 2},  {3610, 100002, 610, 130, 0},
            {3640, 100002, 560, 120, 1}, {3670, 100001, 30, 120, 2},  {3700, 100001, 80, 110, 0},
            {3770, 100002, 610, 210, 0}, {3800, 100002, 560, 200, 1}, {3830, 100001, 30, 200, 0},
            {3860, 100001, 80, 190, 1},  {3890, 100002, 610, 170, 2}, {3920, 100002, 560, 160, 0},
            {3950, 100001, 30, 160, 2},  {3980, 100001, 80, 150, 0},  {4010, 100002, 610, 130, 2},
            {4040, 100002, 560, 120, 0}, {4070, 100001, 30, 120, 0},  {4100, 100001, 80, 110, 1},
        };
        // The table's columns run frame, type, x, y, d, but Spawn takes d before x and y, so r[4]
        // goes in third place.
        for (const auto& r : rows) w.At(r[0]).Spawn(2, r[1], r[4], r[2], r[3]);
    }
    w.At(3401).Spawn(3, 5, 100, 220, 0).Spawn(3, 5, 100, 420, 0);
    w.At(3551).Spawn(3, 5, 100, 320, -20);
    w.At(3851).Spawn(3, 5, 100, 170, 0).Spawn(3, 5, 100, 270, 0).Spawn(3, 5, 100, 370, 0).Spawn(3, 5, 100, 470, 0);
    {   // 4200, 4300, 4400: a V of seven kind 2, type 8
        // x steps down 50 from 470 to 170; y is 0 at the middle enemy (x 320) and falls by 20 a
        // step to -60 at both ends, making the V.
        constexpr int x[] = {470, 420, 370, 320, 270, 220, 170}, y[] = {-60, -40, -20, 0, -20, -40, -60};
        constexpr int d[3][7] = {{0, 2, 0, 0, 1, 1, 1}, {1, 0, 2, 2, 1, 0, 0}, {1, 0, 1, 2, 1, 0, 0}};
        for (int v = 0; v < 3; ++v) {
            // At alone sets the frame, so the seven Spawn calls below all share 4200, 4300 or
            // 4400.
            w.At(4200 + 100 * v);
            for (int i = 0; i < 7; ++i) w.Spawn(2, 8, d[v][i], x[i], y[i]);
        }
    }
    w.At(4670).Do(ClearBeforeBoss);
    w.At(4700).Do(BossDialogue);
});

constexpr PhaseRow kMidRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {5, 10001, 1200, 330, 1, 1, 32000, 10000},
    {3, 10002, 1080, 330, 1, kKeep, 32000, 10000},
};

// Five rows here, matching rowCount 5 in kBlocks; a row added or removed must change that count
// too.
constexpr PhaseRow kMainRows[] = {
    {11, 10003, 1200, 270, 1, 2, 32000, 10000},
    {9, 10004, 1500, 400, 1, 1, kKeep, kKeep},
    {7, 10005, 1500, 300, 1, 2, 32000, 15000},
    {5, 10006, 1800, 580, 0, 4, 32000, 10000},
    {3, 10007, 2400, 550, 1, kKeep, kKeep, kKeep},
};

constexpr auto kMidFan = MidBossFan(10);
constexpr auto kMainFan = MainBossFan();

// Only the main boss block sets difficultyHp, and the two blocks differ in cancel mode; the
// mid-boss death sets ageTo100000 where the main boss death does not.
constexpr BossBlock kBlocks[] = {
    {.before = 4700,
     .cancel = kCancelEveryPass,
     .difficultyHp = false,
     .rows = kMidRows,
     .rowCount = 2,
     .death = {.lower = 4000, .ageTo100000 = true, .fan = kMidFan.data(), .fanCount = 6, .endX = -2000, .endY = -4000}},
    {.after = 4720,
     .cancel = kCancelAtPhaseStart,
     .difficultyHp = true,
     .rows = kMainRows,
     .rowCount = 5,
     .death = {.lower = 8000, .fan = kMainFan.data(), .fanCount = 15, .endX = 0, .endY = -8000}},
};

// The constant segment ends at 4429 and the cosine segment runs from 4430 to 4669, so they meet
// with no gap and the cosine ends one frame before ClearBeforeBoss at 4670.
constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 4429, kScrollConst, 1.0, 0.0, 0, 1.0},
    {4430, 4669, kScrollCos, 0.0, 1.0, 4580, 480.0},
};

} // namespace

// blockCount and scrollCount must equal the lengths of kBlocks and kScroll, two each, since the
// arrays are handed over without their sizes.
const StageDef kStage1Def = {
    .blocks = kBlocks,
    .blockCount = 2,
    .hpNum = 5,
    .hpDen = 4,
    .scroll = kScroll,
    .scrollCount = 2,
    .fade = {-199, -51, -49},
    .music = {},
    .waves = kWaves.rows,
    .waveCount = kWaves.count,
};

void Stage1Script() { RunStageScript(kStage1Def); }
