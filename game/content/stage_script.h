// The stage machinery: a stage is described by one StageDef record (boss blocks with their phase rows
// and death fans, scroll segments, fade window, music rule, wave table) and run by one generic step.
//
// How a stage uses it (a stage's script.cpp):
//
//   void ClearForMidBoss() { SetBossPlates(0, 0, 2, 208); TakeEnemiesOffField(); }
//   void MidBossArrives() { ArriveBoss(100, 1000, 320, -35); Play().BossPhaseCount = 2; ... }
//
//   constexpr auto kWaves = BuildWaves<400>([](WaveList& w) {
//       constexpr int d[] = {0, 0, 1, 2, 1, 2, 0};
//       for (int i = 0; i < 7; ++i)                      // 15-105 every 15: kind 0, type 1
//           w.At(15 + 15 * i).Spawn(0, 1, d[i], i % 2 ? 100 : 30, 135 - 15 * i);
//       w.At(1600).Do(ClearForMidBoss);
//       w.At(1620).Do(MidBossArrives);
//       w.At(1660).FromDifficulty(3).SpawnIn(6, 14, 26, 2, 320, 100);   // Hard and Nightmare only
//   });
//
//   constexpr PhaseRow kMidRows[] = {
//       // count, type, timer, H, stream, next rate, home x, home y
//       {5, 10001, 1200, 330, 1, 1, 32000, 10000},
//       {3, 10002, 1080, 330, 1, kKeep, 32000, 10000},
//   };
//   constexpr Drop kMidFan[] = {{0, 0, 7}, {1000, -2000, 7}, ...};
//
//   constexpr BossBlock kBlocks[] = {
//       {.before = 4700, .rows = kMidRows, .rowCount = 2, .death = {.lower = 4000, .fan = kMidFan, ...}},
//       {.after = 4720, .cancel = kCancelAtPhaseStart, .difficultyHp = true, ...},
//   };
//   constexpr StageDef kStage = {.blocks = kBlocks, .blockCount = 2, .hpNum = 5, .hpDen = 4, ...,
//                                .waves = kWaves.rows, .waveCount = kWaves.count};
//
//   void Stage1Script() { RunStageScript(kStage); }
//
// A stage whose boss does not fit the rows (several slots, other HP rules) sets the hooks of its block
// and row (onPhaseStart, extra, tail, beforeFan, afterFan) or runs its own block with the helpers below.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

// A row value that leaves the global as it is.
constexpr int32_t kKeep = INT32_MIN;

// A value by Difficulty (1 Easy .. 4 Nightmare). One number gives the same value on every difficulty.
struct ByDiff {
    int32_t v[4];
    constexpr ByDiff(int32_t all) : v{all, all, all, all} {}
    constexpr ByDiff(int32_t easy, int32_t normal, int32_t hard, int32_t nightmare)
        : v{easy, normal, hard, nightmare} {}
    // The value for the run's Difficulty.
    int32_t Now() const;
};

// --- Waves: the stage's switch on StageFrame, as rows in call order ---

// One row of the frame switch: a CreateEnemy call (kind, slot, type, item-drop code, x px, y px) or an
// event of that frame.
struct Wave {
    int32_t frame;
    int32_t kind, slot, type, drop, x, y;
    int32_t minDifficulty;   // the row runs only while Difficulty is at least this (0: always)
    void (*event)();         // set: this function runs instead of a spawn
};

template <int N>
struct WaveTable {
    Wave rows[N]{};
    int count = 0;
};

// Adds rows in the order the text lists them; BuildWaves then orders them by frame, keeping the order
// within a frame (which decides the free slot each spawn takes).
class WaveList {
  public:
    constexpr WaveList(Wave* rows, int capacity) : rows_(rows), capacity_(capacity) {}
    // The frame that the following rows belong to; every difficulty again.
    constexpr WaveList& At(int32_t frame) {
        frame_ = frame;
        minDifficulty_ = 0;
        return *this;
    }
    // The following rows of this frame run only on Difficulty d and above.
    constexpr WaveList& FromDifficulty(int32_t d) {
        minDifficulty_ = d;
        return *this;
    }
    // CreateEnemy(kind, -1, type, drop, x, y).
    constexpr WaveList& Spawn(int32_t kind, int32_t type, int32_t drop, int32_t x, int32_t y) {
        return SpawnIn(-1, kind, type, drop, x, y);
    }
    // CreateEnemy(kind, slot, type, drop, x, y).
    constexpr WaveList& SpawnIn(int32_t slot, int32_t kind, int32_t type, int32_t drop, int32_t x, int32_t y) {
        Add(Wave{frame_, kind, slot, type, drop, x, y, minDifficulty_, nullptr});
        return *this;
    }
    constexpr WaveList& Do(void (*event)()) {
        Add(Wave{frame_, 0, 0, 0, 0, 0, 0, minDifficulty_, event});
        return *this;
    }
    constexpr int Count() const { return count_; }

  private:
    constexpr void Add(const Wave& w) {
        if (count_ >= capacity_) WaveTableTooSmall(); // not constexpr: stops the compile-time build
        rows_[count_++] = w;
    }
    static void WaveTableTooSmall() {}
    Wave* rows_;
    int capacity_;
    int count_ = 0;
    int32_t frame_ = 0;
    int32_t minDifficulty_ = 0;
};

// Builds a wave table at compile time: `fill` adds the rows, which are then ordered by frame (stable).
template <int N, typename Fill>
constexpr WaveTable<N> BuildWaves(Fill fill) {
    WaveTable<N> t;
    WaveList list(t.rows, N);
    fill(list);
    t.count = list.Count();
    for (int i = 1; i < t.count; ++i) {
        Wave w = t.rows[i];
        int j = i;
        for (; j > 0 && t.rows[j - 1].frame > w.frame; --j) t.rows[j] = t.rows[j - 1];
        t.rows[j] = w;
    }
    return t;
}

// Runs the rows of `frame` (spawns and events) in table order.
void RunWaves(const Wave* rows, int count, int32_t frame);

// --- Boss blocks ---

// One phase of a boss: started when BossPhaseCount is `count` (odd).
struct PhaseRow {
    int32_t count;
    int32_t type;      // slot 0's BehaviourType
    int32_t timer;     // BossPhaseTimer
    ByDiff hp;         // HP base H
    int32_t stream;    // BossShotStream at the start
    int32_t nextRate;  // NextPhaseRate, or kKeep
    int32_t homeX;     // BossHomeX, or kKeep
    ByDiff homeY;      // BossHomeY, or kKeep
    void (*extra)() = nullptr; // further sets of this row, after the common ones
};

// An item dropped at the boss's death: offsets in 1/100 px from the body after it was lowered.
struct Drop {
    int32_t dx, dy;
    int32_t code;      // item-drop code
};

// The mid-boss fan: rows of 1, 2 and 3 drops 2000 apart, each row 2000 above the last, from the
// lowered body upward; the middle drop of the top row has code `middle`, the others 7. The body ends on
// the last drop.
constexpr std::array<Drop, 6> MidBossFan(int32_t middle) {
    return {{{0, 0, 7}, {1000, -2000, 7}, {-1000, -2000, 7}, {2000, -4000, 7}, {0, -4000, middle}, {-2000, -4000, 7}}};
}
// The main-boss fan, all code 7: row r at y -2000 r, x from 1000 r down to -1000 r in steps of 2000 for
// r = 0..4, then a sixth row of five at y -10000 (the first 15 drops are the five-row triangle).
constexpr std::array<Drop, 20> MainBossFan() {
    std::array<Drop, 20> fan{};
    int n = 0;
    for (int r = 0; r < 6; ++r) {
        const int width = r < 5 ? r : 4;
        for (int x = 1000 * width; x >= -1000 * width; x -= 2000) fan[n++] = Drop{x, -2000 * r, 7};
    }
    return fan;
}

// The final step (count 1).
struct BossDeath {
    int32_t lower = 0;           // slot 0 moves down by this (1/100 px)
    bool ageTo100000 = false;    // slot 0's age set to 100000
    const Drop* fan = nullptr;   // dropped in order, the body moved onto each point first
    int fanCount = 0;
    int32_t endX = 0, endY = 0;  // where the body stands afterwards, from the lowered position
    void (*beforeFan)() = nullptr;
    void (*afterFan)() = nullptr;
};

enum BlockCancel : uint8_t {
    kCancelEveryPass,     // CancelAllEnemyBullets first, at every count (1 included)
    kCancelAtPhaseStart,  // CancelAllEnemyBullets after PhaseRate is taken, only for a count above 1
};

struct BossBlock {
    int32_t after = INT32_MIN;   // the block runs only while after < StageFrame < before
    int32_t before = INT32_MAX;
    int32_t character = -1;      // -1 any; else only for this PlayerCharacter
    BlockCancel cancel = kCancelEveryPass;
    bool difficultyHp = false;   // the difficulty factor applies to this block's HP
    const PhaseRow* rows = nullptr;
    int rowCount = 0;
    BossDeath death;
    void (*onPhaseStart)() = nullptr;  // further resets of a phase start (count above 1)
    // Replaces the common tail (HP from H, count - 1, gauge, timer start, bonus, difficulty factor).
    void (*tail)(int32_t h) = nullptr;
};

// --- Scroll, fade, music ---

enum ScrollShape : uint8_t {
    kScrollStill,   // nothing is added
    kScrollConst,   // a
    kScrollSin,     // (float)(a + b * sin((F - m) * 3.14 / div))
    kScrollCos,     // (float)(a + b * cos((F - m) * 3.14 / div))
};

// The step added to StageScroll while from <= StageFrame <= to.
struct ScrollSegment {
    int32_t from, to;
    ScrollShape shape;
    double a, b;
    int32_t m;
    double div;
};

// StageFade: + 3 while riseFrom <= StageFrame <= riseTo and below 250; - 5 from fallFrom on while 0 or
// more.
struct FadeWindow {
    int32_t riseFrom, riseTo, fallFrom;
};

// The requested music track while StageFrame is below `before`, and again on frame `alsoAt`.
struct MusicRule {
    int32_t track = 0;               // 0: the script requests none
    int32_t before = INT32_MIN;
    int32_t alsoAt = INT32_MIN;
};

// --- The stage ---

struct StageDef {
    const BossBlock* blocks;   // run in order, each once a call
    int blockCount;
    int32_t hpNum, hpDen;      // HP = H * hpNum / hpDen
    const ScrollSegment* scroll;
    int scrollCount;
    FadeWindow fade;
    MusicRule music;
    const Wave* waves;
    int waveCount;
    int32_t gateFrom = 1, gateTo = 0;  // frames in gateFrom..gateTo spawn only while BossPhaseCount <= 0
};

// One call of a stage script: the boss blocks, the scroll, the fade and music, then the frame's rows.
void RunStageScript(const StageDef& stage);

// The pieces of the generic step, for stages that run a block of their own.
void RunBossBlock(const StageDef& stage, const BossBlock& block);
// The resets of a phase start for a count above 1 (stake, rate, age, drift words).
void ResetForPhaseStart(const BossBlock& block);
// The common sets of a row: timer, type, stake and bonus flags, stream, age, rate, home.
void ApplyPhaseRow(const PhaseRow& row);
// The final step: lowers the body, drops the fan, starts the death sequence.
void RunBossDeath(const BossDeath& death);
// HP = h * num / den, the count down by one, gauge, timer start, CalcPhaseBonus, then the difficulty
// factor when `difficulty` is set.
void ApplyPhaseTail(int32_t h, int32_t num, int32_t den, bool difficulty);
// Normal x 9/10, Easy and Hard x 19/20, Nightmare unchanged.
int32_t ApplyDifficultyHp(int32_t hp);
double ScrollStep(const ScrollSegment* segments, int count, int32_t frame);

// --- Events that the stages' frame switches share ---

// The boss plates the status panel lists; y kKeep leaves BossPlateY.
void SetBossPlates(int32_t base, int32_t first, int32_t end, int32_t y);
// Every enemy in slots 1 to 99 loses its alive flag (no death, no drop).
void TakeEnemiesOffField();
// A boss arrives in slot 0: alive and hittable, age 0, gauge shown, bonus intact, CreateEnemy(kind, -1,
// type, 0, x, y), HP and BossGaugeMax 100000.
void ArriveBoss(int32_t kind, int32_t type, int32_t x, int32_t y);
// Before the main boss: BossPhaseTimer 0, BulletBonusTimer 0, the field cleared, every bullet cancelled.
void ClearBeforeBoss();
// The pre-boss dialogue starts: DialogueStep 1, NextPhaseRate 1.
void StartBossDialogue();
// The boss-death sound, from the top, without waiting.
void PlayBossDeathSound();
