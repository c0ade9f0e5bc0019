// Stage 2's script: its waves on StageFrame (the middle ones only while no boss is counted), the
// mid-boss and the main boss with their phase rows, music, scroll and fade.
#include "game/content/stage2/stage2.h"

#include "game/play/play.h"
#include "game/play/state.h"

namespace {

// Runs at 1561, nineteen frames before MidBossArrives at 1580.
void ClearForMidBoss() {
    SetBossPlates(0, 0, 2, kKeep);
    TakeEnemiesOffField();
}

// BossPhaseCount of 2 matches kMidRows and its rowCount in kBlocks; the bullet bonus timer is
// zeroed as the mid-boss enters.
void MidBossArrives() {
    ArriveBoss(102, 1002, 320, -35);
    Play().BossPhaseCount = 2;
    Play().BulletBonusTimer = 0;
    Play().NextPhaseRate = 1;
}

void BossDialogue() {
    SetBossPlates(2, 2, 8, kKeep);
    StartBossDialogue();
}

// The main boss's reward: each of weapon stocks 0 to 3 rises by one, up to 9.
void RaiseWeaponStocks() {
    // A stock already at 9 is left as it is.
    for (int w = 0; w < 4; ++w)
        if (Player().weaponStock[w] != 9) Player().weaponStock[w] += 1;
}

constexpr auto kWaves = BuildWaves<256>([](WaveList& w) {
    {   // 10-560 every 25: four rows of five kind-4 pairs
        // Each entry is the pair of third Spawn arguments for one pair of enemies.
        constexpr int ab[4][5][2] = {{{0, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}},
                                     {{1, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 0}},
                                     {{1, 2}, {0, 2}, {1, 0}, {2, 0}, {0, 0}},
                                     {{2, 0}, {2, 1}, {0, 0}, {0, 2}, {2, 0}}};
        // Even rows come from the left with type 9 at x 200 and 240, odd rows from the right with
        // type 10 at 440 and 400; row 3's last pair lands at 10 + 450 + 100 = 560.
        for (int row = 0; row < 4; ++row) {
            const bool left = row % 2 == 0;
            for (int i = 0; i < 5; ++i)
                w.At(10 + 150 * row + 25 * i)
                    .Spawn(4, left ? 9 : 10, ab[row][i][0], left ? 200 : 440, -20)
                    .Spawn(4, left ? 9 : 10, ab[row][i][1], left ? 240 : 400, -20);
        }
    }
    w.At(590).Spawn(8, 12, 100, 320, 0);
    {   // 620-860 every 30
        constexpr int x[] = {200, 400, 210, 440, 250, 430, 190, 490, 220};
        for (int i = 0; i < 9; ++i) w.At(620 + 30 * i).Spawn(5, 11, 100, x[i], 0);
    }
    {   // 900-1350 every 30: kind-4 pairs, types 13 and 14
        constexpr int a[] = {0, 1, 2, 0};
        // Both enemies of a pair take the same a[i % 4]; i = 15 lands at 900 + 450 = 1350.
        for (int i = 0; i < 16; ++i) w.At(900 + 30 * i).Spawn(4, 13, a[i % 4], 490, 0).Spawn(4, 14, a[i % 4], 150, 0);
    }
    w.At(1070).Spawn(8, 12, 100, 320, 0);
    {   // 1100-1220 every 30
        constexpr int x[] = {200, 400, 220, 440, 250};
        for (int i = 0; i < 5; ++i) w.At(1100 + 30 * i).Spawn(5, 11, 100, x[i], 0);
    }
    w.At(1561).Do(ClearForMidBoss);
    w.At(1580).Do(MidBossArrives);
    // This is gateFrom, the first frame of the gated waves.
    w.At(2420).Spawn(6, 15, 100, 232, -5);
    {   // 2560-4114: single large enemies (frame, kind, x)
        constexpr int rows[17][3] = {{2560, 7, 443}, {2667, 6, 215}, {2808, 7, 318}, {2843, 6, 443}, {2914, 7, 197},
                                     {3055, 6, 373}, {3161, 7, 249}, {3267, 6, 426}, {3443, 7, 356}, {3443, 6, 197},
                                     {3585, 7, 443}, {3655, 6, 267}, {3832, 7, 426}, {3867, 6, 197}, {4008, 7, 318},
                                     {4114, 6, 197}, {4114, 7, 443}};
        // Each row gives frame, kind and x; type 15, third argument 100 and y 0 are the same for
        // all seventeen.
        for (const auto& r : rows) w.At(r[0]).Spawn(r[1], 15, 100, r[2], 0);
    }
    // Ten pairs from 3381 to 3651, the third argument alternating 0 and 1.
    for (int i = 0; i < 10; ++i) w.At(3381 + 30 * i).Spawn(4, 13, i % 2, 490, 0).Spawn(4, 14, i % 2, 150, 0);
    w.At(3681).Spawn(4, 13, 0, 520, 0).Spawn(4, 14, 0, 120, 0);
    {   // 3781-4501 every 30: kind-4 pairs from both sides, heights cycling every 8
        constexpr int y[8][2] = {{100, 250}, {50, 150}, {300, 180}, {200, 150},
                                 {280, 70},  {150, 180}, {130, 90}, {210, 250}};
        // Twenty-five pairs from 3781 to 4501, the heights repeating every eight pairs.
        for (int i = 0; i < 25; ++i)
            w.At(3781 + 30 * i).Spawn(4, 16, i % 2, 140, y[i % 8][0]).Spawn(4, 17, i % 2, 500, y[i % 8][1]);
    }
    {   // 4581-5161: twenty kind-4 pairs (4801, not 4791)
        constexpr int first[] = {4581, 4611, 4641, 4671, 4701, 4731, 4761, 4801};
        constexpr int x[4][2] = {{240, 400}, {200, 440}, {280, 360}, {310, 330}};
        constexpr int a[] = {0, 1, 0, 2};
        for (int i = 0; i < 20; ++i) {
            // The first eight frames come from the table, the rest every 30 from 4831; i = 19
            // gives 4831 + 330 = 5161, the gateTo frame.
            const int frame = i < 8 ? first[i] : 4831 + 30 * (i - 8);
            w.At(frame).Spawn(4, 19, a[i % 4], x[i % 4][0], 0).Spawn(4, 18, a[i % 4], x[i % 4][1], 0);
        }
    }
    // ClearBeforeBoss at 5250, then the dialogue thirty frames later at 5280.
    w.At(5250).Do(ClearBeforeBoss);
    w.At(5280).Do(BossDialogue);
});

constexpr PhaseRow kMidRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {5, 20001, 1500, 300, 1, 2, 32000, 8000},
    {3, 20002, 1080, 500, 1, kKeep, kKeep, kKeep},
};

// Six rows here, matching rowCount 6 in kBlocks.
constexpr PhaseRow kMainRows[] = {
    {13, 20003, 1800, 320, 1, 2, 32000, 8000},  {11, 20004, 1800, 600, 1, 2, 47000, 5000},
    {9, 20005, 1800, 440, 1, 1, 32000, 10000},  {7, 20006, 1800, 450, 1, 2, 32000, 20000},
    {5, 20007, 1800, 550, 0, 4, 32000, 10000},  {3, 20008, 2400, 900, 1, kKeep, kKeep, kKeep},
};

constexpr auto kMidFan = MidBossFan(10);
constexpr auto kMainFan = MainBossFan();

// Unlike stage 1, both blocks cancel on every pass and both set difficultyHp; only the main boss
// runs RaiseWeaponStocks after its death fan.
constexpr BossBlock kBlocks[] = {
    {.before = 4700,
     .cancel = kCancelEveryPass,
     .difficultyHp = true,
     .rows = kMidRows,
     .rowCount = 2,
     .death = {.lower = 4000, .fan = kMidFan.data(), .fanCount = 6, .endX = -2000, .endY = -4000}},
    {.after = 4720,
     .cancel = kCancelEveryPass,
     .difficultyHp = true,
     .rows = kMainRows,
     .rowCount = 6,
     .death = {.lower = 8000,
               .fan = kMainFan.data(),
               .fanCount = 15,
               .endX = 0,
               .endY = -8000,
               .afterFan = RaiseWeaponStocks}},
};

// The constant segment ends at 4979 and the cosine segment runs from 4980 to 5219, so they meet
// with no gap before ClearBeforeBoss at 5250.
constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 4979, kScrollConst, 1.0, 0.0, 0, 1.0},
    {4980, 5219, kScrollCos, 0.0, 1.0, 5100, 480.0},
};

} // namespace

// gateFrom and gateTo match the first gated wave at 2420 and the last pair at 5161; blockCount and
// scrollCount must equal the lengths of kBlocks and kScroll.
const StageDef kStage2Def = {
    .blocks = kBlocks,
    .blockCount = 2,
    .hpNum = 14,
    .hpDen = 10,
    .scroll = kScroll,
    .scrollCount = 2,
    .fade = {-199, -31, -19},
    .music = {.track = 3, .before = -200},
    .waves = kWaves.rows,
    .waveCount = kWaves.count,
    .gateFrom = 2420,
    .gateTo = 5161,
};

// The whole stage runs from kStage2Def; the script holds no state of its own.
void Stage2Script() { RunStageScript(kStage2Def); }
