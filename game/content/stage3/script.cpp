// Stage 3's script: its waves on StageFrame (denser on the two upper difficulties), the mid-boss whose
// death moves the clock on to 19760 and takes its attendants along, the main boss, music, scroll, fade.
#include "game/content/stage3/stage3.h"

#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"

namespace {

void AttendantPairsArrive() { TakeEnemiesOffField(); }

void MidBossArrives() {
    SetBossPlates(0, 0, 3, kKeep);
    ArriveBoss(104, 1004, 320, 100);
    Play().NextPhaseRate = 1;
}

void BossDialogue() {
    SetBossPlates(3, 3, 10, kKeep);
    StartBossDialogue();
}

// The mid-boss takes the attendants of its last phase along: slot 1 always, slot 11 on Hard and above.
void AttendantsDie() {
    CancelAllEnemyBullets();
    for (int slot : {1, 11}) {
        if (slot == 11 && Play().Difficulty <= 2) continue;
        DropItemFromEnemy(slot);
        Player().score = SatAdd(Player().score, 50);
        Enemy(slot).alive = 0;
        Enemy(slot).deathSeq = 1;
    }
}

// However long the fight took, the stage goes on from 19760.
void JumpPastMidBoss() { Play().StageFrame = 19760; }

constexpr auto kWaves = BuildWaves<256>([](WaveList& w) {
    {   // 225-405 every 20: kind-9 pairs over five shapes (type, x, y for a, then for b)
        constexpr int shapes[5][6] = {{20, 180, 0, 20, 220, -20},   {21, 460, 0, 21, 420, -20},
                                      {20, 230, -10, 20, 270, -30}, {21, 410, -10, 21, 370, -30},
                                      {20, 290, -40, 21, 350, -40}};
        constexpr int ab[10][2] = {{2, 2}, {0, 1}, {0, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}, {2, 1}, {0, 0}, {1, 0}};
        for (int i = 0; i < 10; ++i) {
            const int* s = shapes[i % 5];
            w.At(225 + 20 * i).Spawn(9, s[0], ab[i][0], s[1], s[2]).Spawn(9, s[3], ab[i][1], s[4], s[5]);
        }
    }
    {   // 450: ten kind 9 (type, item, x, y)
        constexpr int rows[10][4] = {{20, 2, 180, 0},   {20, 0, 220, -20}, {20, 1, 230, -10}, {20, 0, 270, -30},
                                     {20, 0, 290, -40}, {21, 0, 350, -40}, {21, 0, 370, -30}, {21, 1, 410, -10},
                                     {21, 0, 420, -20}, {21, 2, 460, 0}};
        w.At(450);
        for (const auto& r : rows) w.Spawn(9, r[0], r[1], r[2], r[3]);
    }
    {   // 595-1145: kind 10 type 22 and kind 15 type 23 in turn (frame, x)
        constexpr int rows[36][2] = {
            {595, 180},  {635, 380},  {675, 100},  {710, 480},  {745, 200},  {775, 540},  {805, 120},  {830, 420},
            {855, 230},  {875, 370},  {895, 80},   {910, 410},  {925, 80},   {940, 380},  {950, 180},  {960, 480},
            {970, 280},  {980, 310},  {990, 110},  {1000, 410}, {1010, 160}, {1020, 530}, {1030, 190}, {1040, 410},
            {1050, 210}, {1060, 510}, {1070, 300}, {1080, 480}, {1090, 150}, {1100, 490}, {1110, 150}, {1120, 350},
            {1130, 270}, {1135, 490}, {1140, 110}, {1145, 550}};
        for (int i = 0; i < 36; ++i) {
            if (i % 2 == 0) w.At(rows[i][0]).Spawn(10, 22, 101, rows[i][1], 0);
            else w.At(rows[i][0]).Spawn(15, 23, 101, rows[i][1], 0);
        }
    }
    {   // 1220-1320 and 1400-1500 every 20: kind-9 pairs, types 24 and 25 (frame, a, x1, x2, y)
        constexpr int rows[12][5] = {{1220, 0, 110, 430, 90},  {1240, 2, 110, 530, 110}, {1260, 0, 110, 530, 190},
                                     {1280, 1, 110, 490, 70},  {1300, 0, 110, 530, 50},  {1320, 2, 160, 530, 140},
                                     {1400, 0, 110, 530, 90},  {1420, 1, 110, 500, 110}, {1440, 0, 160, 530, 190},
                                     {1460, 2, 130, 530, 70},  {1480, 0, 110, 530, 50},  {1500, 2, 150, 430, 140}};
        for (const auto& r : rows) w.At(r[0]).Spawn(9, 24, r[1], r[2], r[4]).Spawn(9, 25, r[1], r[3], r[4]);
    }
    {   // 1600-2020: attendant pairs into fixed slots, four more on Hard and Nightmare
        w.At(1600).Do(AttendantPairsArrive);
        constexpr int rows[8][3] = {{1600, 5, 51}, {1720, 7, 53}, {1840, 1, 55}, {1960, 3, 57},
                                    {1660, 6, 52}, {1780, 8, 54}, {1900, 2, 56}, {2020, 4, 58}};
        for (int i = 0; i < 8; ++i) {
            w.At(rows[i][0]);
            if (i >= 4) w.FromDifficulty(3);
            w.SpawnIn(rows[i][1], 14, 26, 2, 320, 100).SpawnIn(rows[i][2], 14, 27, 2, 320, 100);
        }
    }
    w.At(2696).Do(MidBossArrives);
    for (int f : {20010, 20310}) w.At(f).Spawn(12, 32, 100, 180, 10);
    for (int f : {20020, 20320}) w.At(f).Spawn(9, 33, 0, 200, -20).Spawn(9, 33, 0, 160, -20);
    for (int f : {20030, 20330}) w.At(f).Spawn(9, 33, 1, 200, -50).Spawn(9, 33, 1, 160, -50);
    for (int f : {20160, 20460}) w.At(f).Spawn(12, 33, 100, 460, 10);
    for (int f : {20170, 20470}) w.At(f).Spawn(9, 32, 0, 440, -20).Spawn(9, 32, 0, 480, -20);
    for (int f : {20180, 20480}) w.At(f).Spawn(9, 32, 1, 440, -50).Spawn(9, 32, 1, 480, -50);
    {   // 20640-20980: four runs of five kind-9 pairs, 10 frames apart (first frame, type, x1, x2)
        constexpr int runs[4][4] = {{20640, 34, 250, 280}, {20740, 35, 390, 360}, {20840, 34, 200, 230},
                                    {20940, 35, 440, 410}};
        constexpr int a[] = {0, 1, 0, 2, 0};
        for (const auto& r : runs)
            for (int i = 0; i < 5; ++i) w.At(r[0] + 10 * i).Spawn(9, r[1], a[i], r[2], 0).Spawn(9, r[1], a[i], r[3], 0);
    }
    {   // 21100-21820 every 40: around the border of a box, mirrored on Hard and Nightmare
        constexpr int points[19][2] = {{320, 40},  {240, 40},  {160, 40},  {160, 120}, {160, 200},
                                       {160, 280}, {160, 360}, {160, 442}, {240, 442}, {320, 442},
                                       {400, 442}, {480, 442}, {480, 360}, {480, 280}, {480, 200},
                                       {480, 120}, {480, 40},  {400, 40},  {320, 40}};
        for (int i = 0; i < 19; ++i) {
            const int x = points[i][0], y = points[i][1];
            w.At(21100 + 40 * i).Spawn(13, 42, 0, x, y).FromDifficulty(3).Spawn(13, 42, 0, 640 - x, y);
        }
    }
    w.At(22080).Do(ClearBeforeBoss);
    w.At(22100).Do(BossDialogue);
});

constexpr PhaseRow kMidRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {7, 30001, 1200, 500, 1, 2, 32000, 10000},
    {5, 30002, 1200, 500, 1, 2, 32000, {20000, 24000, 26000, 28000}},
    {3, 30003, 1080, {600, 600, 700, 700}, 1, 1, kKeep, kKeep},
};

constexpr PhaseRow kMainRows[] = {
    {15, 30004, 1500, 500, 1, 1, 32000, 20000},
    {13, 30005, 2100, 520, 1, 2, 32000, 8000},
    {11, 30006, 1800, {450, 450, 550, 550}, 1, 1, 32000, 10000},
    {9, 30007, 1800, 400, 1, 2, kKeep, kKeep},
    {7, 30008, 1800, 450, 1, 2, kKeep, kKeep},
    {5, 30009, 2400, {1160, 1160, 1400, 1400}, 0, 4, 32000, 8000},
    {3, 30010, 3000, 800, 1, kKeep, kKeep, kKeep},
};

constexpr auto kMidFan = MidBossFan(5);
constexpr auto kMainFan = MainBossFan();

constexpr BossBlock kBlocks[] = {
    {.before = 10000,
     .cancel = kCancelEveryPass,
     .difficultyHp = true,
     .rows = kMidRows,
     .rowCount = 3,
     .death = {.lower = 4000,
               .fan = kMidFan.data(),
               .fanCount = 6,
               .endX = -2000,
               .endY = -4000,
               .beforeFan = AttendantsDie,
               .afterFan = JumpPastMidBoss}},
    {.after = 20000,
     .cancel = kCancelEveryPass,
     .difficultyHp = true,
     .rows = kMainRows,
     .rowCount = 7,
     // Ends 10 px right of and 20 px above where it stood before it was lowered.
     .death = {.lower = 8000, .fan = kMainFan.data(), .fanCount = 20, .endX = 1000, .endY = -10000}},
};

constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 1499, kScrollConst, 1.0, 0.0, 0, 1.0},
    {1500, 1599, kScrollSin, 0.5, 0.5, 1500, 200.0},
    {1600, 2719, kScrollConst, 0.5, 0.0, 0, 1.0},
    {2720, 2899, kScrollCos, 0.0, 0.5, 2720, 360.0},
    {19761, 20000, kScrollSin, 0.0, 1.0, 19760, 480.0},
    {20001, 21000, kScrollConst, 1.0, 0.0, 0, 1.0},
    {21001, 21100, kScrollSin, 0.5, 0.5, 21000, 200.0},
    {21101, 22000, kScrollConst, 0.5, 0.0, 0, 1.0},
    {22001, 22070, kScrollSin, 0.0, 1.0, 22000, 480.0},
};

} // namespace

const StageDef kStage3Def = {
    .blocks = kBlocks,
    .blockCount = 2,
    .hpNum = 3,
    .hpDen = 2,
    .scroll = kScroll,
    .scrollCount = 9,
    .fade = {1, 159, 161},
    .music = {.track = 5, .before = 60, .alsoAt = 325},
    .waves = kWaves.rows,
    .waveCount = kWaves.count,
};

void Stage3Script() { RunStageScript(kStage3Def); }
