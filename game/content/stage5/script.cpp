// Stage 5's script: the waves, two mid-bosses and the stage boss on slot 0, the music, the title fade
// and the scroll.
#include <array>
#include <iterator>

#include "game/content/stage4/bullets.h"
#include "game/content/stage5/stage5.h"

using namespace content;

namespace {

// --- Events of the frame switch ---

// A mid-boss bobs down from the top; its entrance starts its first phase at age 55.
void MidBossArrives(int32_t kind) {
    PlayState& p = Play();
    ArriveBoss(kind, 1002, 320, -35);
    p.BossPhaseCount = 2;
    p.NextPhaseRate = 1;
    p.BulletBonusTimer = 0;
}

// --- Waves ---

struct DropPair {
    int32_t a, b;
};
constexpr DropPair kPairsRight[6] = {{0, 1}, {2, 0}, {1, 2}, {0, 1}, {2, 0}, {1, 2}};
constexpr DropPair kPairsLeft[6] = {{2, 1}, {0, 2}, {1, 0}, {2, 1}, {0, 2}, {1, 0}};

// Two kind-24 enemies side by side, 40 px apart.
constexpr void Twins(WaveList& w, int32_t frame, int32_t type, int32_t x, const DropPair& d) {
    w.At(frame).Spawn(24, type, d.a, x, -20).Spawn(24, type, d.b, x - 40, -20);
}

// Three enemies in a V: the leader ahead and two 20 px to its sides behind it.
constexpr void Trio(WaveList& w, int32_t frame, int32_t kind, int32_t type, int32_t drop, int32_t x) {
    w.At(frame).Spawn(kind, type, drop, x, 10).Spawn(kind, type, drop, x - 20, -20).Spawn(kind, type, drop, x + 20, -20);
}

struct Group {
    int32_t frame, carrierX, type, x, y, yStep;
    int32_t drops[8];
};
// A carrier of kind 25 and eight kind-24 enemies after it, 20 frames apart.
constexpr Group kGroups[10] = {
    {2840, 250, 60, 450, 10, 0, {0, 1, 2, 0, 1, 2, 0, 1}},  {3080, 390, 61, 190, 10, 0, {0, 1, 2, 0, 1, 2, 0, 1}},
    {3320, 250, 62, 510, 40, 40, {1, 2, 0, 1, 2, 0, 1, 2}}, {3560, 390, 63, 130, 40, 40, {1, 2, 0, 1, 2, 0, 1, 2}},
    {3800, 250, 62, 510, 40, 40, {1, 2, 0, 1, 2, 0, 1, 2}}, {4040, 390, 63, 130, 40, 40, {1, 2, 0, 1, 2, 0, 1, 2}},
    {4280, 250, 64, 510, 40, 0, {2, 1, 0, 2, 1, 0, 2, 1}},  {4520, 390, 65, 130, 80, 0, {2, 1, 0, 2, 1, 0, 2, 1}},
    {4760, 250, 64, 510, 40, 0, {2, 1, 0, 2, 1, 0, 2, 1}},  {5000, 390, 65, 130, 80, 0, {2, 1, 0, 2, 1, 0, 2, 1}},
};

constexpr int32_t kThirds[8] = {1, 2, 0, 1, 2, 0, 1, 2};
constexpr int32_t kThirdsLate[8] = {0, 1, 2, 0, 1, 2, 0, 1};
constexpr int32_t kCrossA[8] = {2, 0, 1, 2, 0, 1, 0, 2};
constexpr int32_t kCrossB[8] = {2, 0, 1, 0, 2, 0, 1, 0};

constexpr auto kWaves = BuildWaves<500>([](WaveList& w) {
    constexpr int32_t kOpening[6] = {10, 20, 30, 50, 60, 70};
    for (int i = 0; i < 6; ++i) Twins(w, kOpening[i], 53, 240 + 40 * i, kPairsRight[i]);
    for (int i = 0; i < 6; ++i) Twins(w, 130 + 10 * i, 54, 440 - 40 * i, kPairsLeft[i]);
    for (int i = 0; i < 6; ++i) Twins(w, 360 + 10 * i, 53, 440 - 40 * i, kPairsLeft[i]);
    for (int i = 0; i < 6; ++i) Twins(w, 470 + 10 * i, 54, 240 + 40 * i, kPairsRight[i]);
    constexpr int32_t kTrioDrops[5] = {0, 0, 1, 1, 2};
    for (int i = 0; i < 20; ++i) Trio(w, i < 16 ? 720 + 40 * i : 1350 + 30 * (i - 16), 29, 55 + i % 5, kTrioDrops[i % 5], 320);
    struct Side {
        int32_t x, type, drop;
    };
    constexpr Side kSides[4] = {{140, 57, 1}, {500, 55, 0}, {140, 58, 1}, {500, 56, 0}};
    for (int i = 0; i < 8; ++i) Trio(w, 1051 + 50 * i, 24, kSides[i % 4].type, kSides[i % 4].drop, kSides[i % 4].x);
    w.At(1580).Do([] { MidBossArrives(102); });
    w.At(1582).Do([] {
        SetBossPlates(0, 0, 2, 208);
        TakeEnemiesOffField();
    });
    for (const Group& g : kGroups) {
        w.At(g.frame).Spawn(25, 66, 100, g.carrierX, 10);
        for (int i = 0; i < 8; ++i) w.At(g.frame + 1 + 20 * i).Spawn(24, g.type, g.drops[i], g.x, g.y + g.yStep * i);
    }
    w.At(5440).Spawn(25, 69, 100, 410, 10).Spawn(25, 69, 100, 230, 10);
    w.At(5490).Spawn(25, 70, 100, 350, 10).Spawn(25, 70, 100, 290, 10);
    w.At(5540).Spawn(25, 71, 100, 410, 10).Spawn(25, 71, 100, 230, 10);
    for (int i = 0; i < 8; ++i) {
        w.At(5940 + 20 * i).Spawn(24, 62, kThirds[i], 510, 40 + 40 * i).Spawn(24, 61, kThirdsLate[i], 190, 10);
        w.At(6100 + 20 * i).Spawn(24, 63, kThirds[i], 130, 40 + 40 * i).Spawn(24, 60, kThirdsLate[i], 450, 10);
        w.At(6360 + 20 * i).Spawn(24, 64, kCrossA[i], 510, 40).Spawn(24, 65, kCrossB[i], 130, 80);
    }
    w.At(6610).Do([] {
        SetBossPlates(2, 2, 4, 208);
        Play().BossPhaseTimer = 0;
        TakeEnemiesOffField();
    });
    w.At(6620).Do([] { MidBossArrives(108); });
    for (int i = 0; i < 11; ++i) {
        w.At(7988 + 30 * i).Spawn(24, 72, i % 3, 150, 150).Spawn(24, 73, i % 3, 490, 150);
        w.At(8288 + 30 * i).Spawn(24, 74, (i + 1) % 3, 150, 150).Spawn(24, 75, (i + 1) % 3, 490, 150);
    }
    for (int i = 0; i < 15; ++i) {
        if (i % 2 == 0)
            w.At(8688 + 50 * i).Spawn(24, 64, 0, 510, 40);
        else
            w.At(8688 + 50 * i).Spawn(24, 65, 0, 130, 80);
    }
    w.At(8929).FromDifficulty(2).Spawn(25, 66, 100, 290, 10).Spawn(25, 66, 100, 350, 10);
    w.At(9169).FromDifficulty(2).Spawn(25, 66, 100, 230, 10).Spawn(25, 66, 100, 410, 10);
    w.At(9588).Do(ClearBeforeBoss);
    w.At(9618).Do([] {
        SetBossPlates(4, 4, 12, 208);
        StartBossDialogue();
    });
});

// Frames in these ranges spawn only while no boss phase is counted; one lost to a mid-boss is not
// made up.
bool Gated(int32_t f) { return (f >= 2840 && f <= 5540) || (f >= 7988 && f <= 9388); }

// --- Boss blocks ---

constexpr PhaseRow kFirstMidRows[] = {
    // count, type, timer, H, stream, next rate, home x, home y
    {5, 50001, 900, {700, 800, 800, 800}, 1, 2, 32000, 15000},
    {3, 50002, 1080, 800, 1, 1, kKeep, kKeep},
};
constexpr PhaseRow kSecondMidRows[] = {
    {5, 50003, 900, 800, 1, 4, 32000, {12000, 13000, 14000, 15000}},
    {3, 50004, 1080, 800, 1, kKeep, kKeep, kKeep},
};
constexpr PhaseRow kBossRows[] = {
    {17, 50005, 1200, {360, 460, 550, 550}, 1, 2, 32000, 15000},
    {15, 50006, 1800, {495, 650, 750, 750}, 1, 2, 32000, 15000},
    {13, 50007, 1960, {405, 600, 700, 700}, 1, 1, 32000, 12000},
    {11, 50008, 1200, {405, 510, 600, 600}, 1, 2, 32000, 12000},
    {9, 50009, 1800, {480, 550, 550, 550}, 0, 2, 32000, 5000},
    {7, 50010, 1800, {800, 900, 900, 900}, 1, 2, 32000, 15000},
    {5, 50011, 1800, {800, 900, 900, 900}, 1, 4, 32000, 8000},
    {3, 50012, 1960, {1100, 1600, 1600, 1600}, 1, kKeep, kKeep, kKeep},
};

// Eleven items from 60 px below the mid-boss, in rows of 1, 3, 3 and 4, the middle of the second row
// of code 10; the mid-boss ends 20 px above where it was.
constexpr Drop kMidBossFan[11] = {{0, 0, 7},         {2000, -2000, 7},  {0, -2000, 10},   {-2000, -2000, 7},
                                  {2000, -4000, 7},  {0, -4000, 7},     {-2000, -4000, 7}, {3000, -6000, 7},
                                  {1000, -6000, 7},  {-1000, -6000, 7}, {-3000, -6000, 7}};
constexpr BossDeath kMidBossDeath = {.lower = 6000, .fan = kMidBossFan, .fanCount = 11, .endX = 0, .endY = -8000};

// The stage clear waits a little after the boss's death, and the dying boss can no longer be hit, so
// no shot can kill it a second time.
void AfterBossFan() {
    Play().StageEndDelay = 60;
    Enemy(0).hittable = 0;
}
constexpr std::array<Drop, 20> kBossFan = MainBossFan();
// The twenty items from 80 px below the boss; it ends 10 px right of and 20 px above where it was.
constexpr BossDeath kBossDeath = {
    .lower = 8000, .fan = kBossFan.data(), .fanCount = 20, .endX = 1000, .endY = -10000, .afterFan = AfterBossFan};

constexpr BossBlock kBlocks[] = {
    {.before = 6000, .difficultyHp = true, .rows = kFirstMidRows, .rowCount = 2, .death = kMidBossDeath},
    {.after = 6000, .before = 9000, .difficultyHp = true, .rows = kSecondMidRows, .rowCount = 2,
     .death = kMidBossDeath},
    {.after = 9000, .difficultyHp = true, .rows = kBossRows, .rowCount = static_cast<int>(std::size(kBossRows)),
     .death = kBossDeath},
};

constexpr ScrollSegment kScroll[] = {
    {INT32_MIN, 9279, kScrollConst, 1.0, 0.0, 0, 1.0},
    {9280, 9519, kScrollCos, 0.0, 1.0, 9400, 480.0},
};

} // namespace

// The waves run after the stage step with the two gated ranges of this stage.
constexpr StageDef kStage5Def = {.blocks = kBlocks,
                             .blockCount = static_cast<int>(std::size(kBlocks)),
                             .hpNum = 3,
                             .hpDen = 2,
                             .scroll = kScroll,
                             .scrollCount = static_cast<int>(std::size(kScroll)),
                             .fade = {-69, 79, 81},
                             .music = {.track = 10, .before = 60},
                             .waves = nullptr,
                             .waveCount = 0};

const Wave* const kStage5Waves = kWaves.rows;
const int kStage5WaveCount = kWaves.count;

void Stage5Script() {
    RunStageScript(kStage5Def);
    const int32_t f = Play().StageFrame;
    if (Gated(f) && Play().BossPhaseCount > 0) return;
    RunWaves(kWaves.rows, kWaves.count, f);
}
