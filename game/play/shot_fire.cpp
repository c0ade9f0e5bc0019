// Player shot firing: the offset tables of the eight spawners, the schedules of every character,
// weapon and shot level as rule tables, and the bomb start that ends each firing step.
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/player_shots.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

namespace {

// Where a spawner puts a shot of a group, from its origin (1/100 px); `focusX` while focused.
struct ShotOffset {
    bool used;
    int32_t x, focusX, y;
};

// clang-format off
constexpr ShotOffset kPlayerOffsets[kPlayerShotGroups] = {
    {true, -350, -350, -3900},   {true, -1750, -750, -2600}, {true, 1850, 850, -2600},
    {true, -1350, -350, -1800},  {true, 650, -350, -1800},   {true, -1350, -850, -3000},
    {true, 1450, 650, -3000},    {true, -850, -350, -2200},  {true, 150, -350, -2200},
    {true, -850, -550, -1400},   {true, 150, -150, -1400},   {true, -3350, -2350, -1400},
    {true, 2650, 1650, -1400},   {false, 0, 0, 0},
};

constexpr ShotOffset kWideOffsets[kPlayerShotGroups] = {
    {true, -350, -350, -3900},   {true, 2850, 1850, -2600},  {true, -2750, -1750, -2600},
    {true, 650, 150, -1800},     {true, -1350, -850, -1800}, {true, 1950, 1150, -3000},
    {true, -1850, -1350, -3000}, {true, 1450, 950, -2200},   {true, -1350, -850, -2200},
    {true, 1450, 1050, -1400},   {true, -1350, -750, -1400}, {true, 1450, 1050, -2200},
    {true, -1350, -750, -2200},  {false, 0, 0, 0},
};

constexpr ShotOffset kAnchorOffsets[kPlayerShotGroups] = {
    {}, {}, {}, {}, {}, {}, {}, {}, {},
    {true, -350, -350, -1400},   {true, -1350, -850, -1400}, {true, 650, 150, -1400},
    {true, -1350, -850, -1400},  {true, 650, 150, -1400},
};

// The wave has no focused form.
constexpr ShotOffset kWaveOffsets[kPlayerShotGroups] = {
    {},
    {true, 1425, 1425, -2600},  {true, -1375, -1375, -2600}, {true, 325, 325, -1800},
    {true, -675, -675, -1800},  {true, 975, 975, -3000},     {true, -925, -925, -3000},
    {true, 725, 725, -2200},    {true, -675, -675, -2200},   {true, 725, 725, -1400},
    {true, -675, -675, -1400},  {true, 725, 725, -2200},     {true, -675, -675, -2200},
    {},
};

// The beam spawners' side shots start at the ship's x.
constexpr ShotOffset kBeamOffsets[kPlayerShotGroups] = {
    {},
    {true, 0, 0, -2600}, {true, 0, 0, -2600}, {true, 0, 0, -1800}, {true, 0, 0, -1800},
    {true, 0, 0, -3000}, {true, 0, 0, -3000}, {true, 0, 0, -2200}, {true, 0, 0, -2200},
    {true, 0, 0, -1400}, {true, 0, 0, -1400}, {true, 0, 0, -1900}, {true, 0, 0, -1900},
    {},
};

constexpr ShotOffset kCrossBeamOffsets[kPlayerShotGroups] = {
    {},
    {true, 0, 0, -2600}, {true, 0, 0, -2600}, {true, 0, 0, -1800}, {true, 0, 0, -1800},
    {true, 0, 0, -3000}, {true, 0, 0, -3000}, {true, 0, 0, -2200}, {true, 0, 0, -2200},
    {true, 0, 0, -1400}, {true, 0, 0, -1400}, {true, 0, 0, -1400}, {true, 0, 0, -1400},
    {},
};

// clang-format on

enum class Origin { Ship, Anchor };
enum class Reset { CounterAndTarget, Counter, Nothing };

struct Spawner {
    const ShotOffset* offsets;
    Origin origin;
    Reset reset;
    int firstRecord; // where the search for a free record starts
    int beamRecords; // group 0 switches on this many beam records (0: group 0 is a plain stream)
};

constexpr Spawner kPlayerSpawner{kPlayerOffsets, Origin::Ship, Reset::CounterAndTarget, 0, 0};
constexpr Spawner kAnchorSpawner{kAnchorOffsets, Origin::Anchor, Reset::Nothing, 0, 0};
constexpr Spawner kWideSpawner{kWideOffsets, Origin::Ship, Reset::Counter, 0, 0};
constexpr Spawner kWideKeepSpawner{kWideOffsets, Origin::Ship, Reset::Nothing, 0, 0};
constexpr Spawner kWaveSpawner{kWaveOffsets, Origin::Ship, Reset::Counter, 0, 0};
constexpr Spawner kBeamSpawner{kBeamOffsets, Origin::Ship, Reset::Nothing, 1, 2};
constexpr Spawner kCrossBeamSpawner{kCrossBeamOffsets, Origin::Ship, Reset::Nothing, 0, 4};

// A record that comes into use starts with a clear hit timer: one left over from a shot stopped
// mid-spark (the weapon key frees records without touching it) would freeze the new shot.
void Activate(PlayerShot& s) {
    s.active = 1;
    s.hitTimer = 0;
}

void Spawn(const Spawner& spawner, int group) {
    if (group < 0 || group >= kPlayerShotGroups) return;
    if (group == 0 && spawner.beamRecords > 0) {
        for (int i = 0; i < spawner.beamRecords; ++i)
            if (Shot(0, i).active == 0) Activate(Shot(0, i));
        return;
    }
    const ShotOffset& offset = spawner.offsets[group];
    if (!offset.used) return;
    int index = spawner.firstRecord;
    while (index < kPlayerShotsPerGroup && Shot(group, index).active != 0)
        ++index;
    if (index == kPlayerShotsPerGroup) return;

    PlayerShot& s = Shot(group, index);
    const bool fromAnchor = spawner.origin == Origin::Anchor;
    const int32_t originX = fromAnchor ? Play().ShotAnchorX : Player().x;
    const int32_t originY = fromAnchor ? Play().ShotAnchorY : Player().y;
    s.x = originX + (PlayerFocused() ? offset.focusX : offset.x);
    if (Play().playerShotSoundPlayed == 0) {
        PlaySoundHandle(Res().shotSound, rdv::kPlayBack, 1);
        Play().playerShotSoundPlayed = 1;
    }
    s.y = originY + offset.y;
    Activate(s);
    if (spawner.reset != Reset::Nothing) s.counter = 0;
    if (spawner.reset == Reset::CounterAndTarget) s.target = kNoTarget;
}

// One schedule rule: fires when the clock mod `period` is `remainder` and the shot level is at
// least `level`, calling the spawner once per listed group in order (-1 ends the list).
struct ShotRule {
    const Spawner* spawner;
    int period, remainder, level;
    int8_t groups[6];
    bool onStageFrame = false; // the clock is StageFrame itself rather than StageFrame + 400
};

// A weapon's schedule: its rules, and the beam records it switches off every frame and on by duty.
struct ShotSchedule {
    const ShotRule* rules;
    int ruleCount;
    const Spawner* beam; // null for weapons without a beam
};

constexpr const Spawner* P = &kPlayerSpawner;
constexpr const Spawner* A = &kAnchorSpawner;
constexpr const Spawner* W = &kWideSpawner;
constexpr const Spawner* K = &kWideKeepSpawner;
constexpr const Spawner* V = &kWaveSpawner;
constexpr const Spawner* B = &kBeamSpawner;
constexpr const Spawner* X = &kCrossBeamSpawner;

// clang-format off
constexpr ShotRule kRules00[] = {
    {P, 10, 0, 1, {0, 1, 2, -1}},  {P, 20, 0, 3, {3, 4, -1}},   {P, 40, 20, 5, {5, 6, -1}},
    {P, 40, 0, 7, {7, 8, -1}},     {P, 40, 20, 7, {7, 8, -1}},  {P, 20, 10, 8, {3, 4, -1}},
    {P, 20, 10, 9, {5, 6, -1}},    {P, 20, 10, 10, {7, 8, -1}}, {P, 20, 0, 2, {9, 10, -1}},
    {P, 40, 10, 4, {11, 12, -1}},  {P, 40, 30, 6, {11, 12, -1}}, {P, 40, 10, 8, {9, 10, -1}},
    {P, 40, 30, 9, {9, 10, -1}},   {P, 20, 0, 10, {10, 11, -1}},
};
constexpr ShotRule kRules01[] = {
    {B, 10, 0, 1, {1, 2, -1}},  {B, 20, 0, 2, {3, 4, -1}},  {B, 20, 10, 3, {3, 4, -1}},
    {B, 20, 10, 4, {5, 6, -1}}, {B, 20, 10, 5, {5, 6, -1}}, {B, 20, 5, 7, {3, 4, -1}},
    {B, 20, 15, 8, {3, 4, -1}}, {B, 20, 15, 9, {1, 2, -1}}, {B, 20, 15, 10, {1, 2, -1}},
};
constexpr ShotRule kRules02[] = {
    {A, 20, 0, 2, {10, 11, -1}},       {A, 20, 0, 3, {12, 13, -1}},       {A, 20, 0, 4, {9, -1}},
    {A, 20, 10, 5, {9, -1}},           {A, 20, 10, 6, {10, -1}},          {A, 20, 10, 7, {11, -1}},
    {A, 20, 0, 8, {10, -1}},           {A, 20, 0, 9, {11, -1}},           {A, 20, 10, 9, {10, -1}},
    {A, 20, 10, 10, {11, 12, 13, -1}}, {P, 10, 0, 1, {0, 1, 2, -1}},      {P, 20, 0, 3, {3, 4, -1}},
    {P, 40, 0, 4, {5, 6, -1}},         {P, 40, 20, 5, {5, 6, -1}},        {P, 40, 0, 6, {7, 8, 1, 2, -1}},
    {P, 40, 20, 7, {7, 8, 3, 4, -1}},  {P, 20, 10, 8, {3, 4, -1}},        {P, 20, 10, 9, {5, 6, -1}},
    {P, 20, 10, 10, {7, 8, -1}},
};
constexpr ShotRule kRules03[] = {
    {W, 10, 0, 1, {0, 1, 2, -1}},        {W, 10, 0, 2, {3, 4, -1}},  {W, 10, 0, 3, {5, 6, -1}},
    {W, 10, 0, 4, {7, 8, -1}},           {W, 10, 0, 5, {9, 10, -1}}, {W, 10, 0, 6, {11, 12, -1}},
    {W, 10, 5, 7, {5, 6, -1}},           {W, 10, 5, 8, {7, 8, 9, 10, -1}},
    {W, 10, 5, 9, {11, 12, 11, 12, -1}}, {W, 10, 5, 10, {0, 1, 2, 3, 4, -1}},
};
constexpr ShotRule kRules04[] = {
    {K, 10, 0, 1, {0, 1, 2, -1}},      {K, 10, 0, 2, {3, 4, -1}},  {K, 10, 0, 3, {5, 6, -1}},
    {K, 10, 0, 4, {7, 8, -1}},         {K, 10, 0, 5, {9, 10, -1}}, {K, 10, 0, 6, {11, 12, -1}},
    {K, 10, 5, 7, {5, 6, -1}},         {K, 10, 5, 8, {3, 4, -1}},  {K, 10, 5, 9, {7, 8, 10, 9, -1}},
    {K, 10, 5, 10, {0, 1, 2, 11, 12, -1}},
};
constexpr ShotRule kRules10[] = {
    {P, 10, 0, 1, {1, 2, -1}},  {P, 20, 0, 2, {3, 4, -1}},  {P, 20, 0, 3, {5, 6, -1}},
    {P, 20, 0, 4, {7, 8, -1}},  {P, 20, 10, 5, {7, 8, -1}}, {P, 20, 10, 6, {5, 6, -1}},
    {P, 20, 10, 7, {3, 4, -1}}, {P, 20, 0, 8, {9, 10, -1}}, {P, 20, 10, 9, {9, 10, -1}},
    {P, 40, 20, 9, {0, -1}},    {P, 10, 0, 10, {11, 12, -1}},
};
constexpr ShotRule kRules11[] = {
    {B, 10, 0, 1, {1, 2, -1}},        {B, 20, 0, 2, {3, 4, -1}},        {B, 20, 10, 3, {3, 4, -1}},
    {B, 20, 10, 4, {5, 6, -1}},       {B, 20, 10, 5, {5, 6, -1}},       {B, 20, 5, 7, {7, 8, 4, -1}},
    {B, 20, 15, 8, {3, 4, 3, -1}},    {B, 20, 5, 9, {9, 10, 7, 8, -1}}, {B, 20, 15, 10, {7, 8, 9, 10, -1}},
};
constexpr ShotRule kRules12[] = {
    {V, 10, 0, 1, {1, 2, -1}},  {V, 20, 5, 1, {1, 2, -1}},   {V, 10, 0, 2, {3, 4, -1}},
    {V, 10, 0, 3, {5, 6, -1}},  {V, 10, 0, 4, {7, 8, -1}},   {V, 10, 0, 5, {9, 10, -1}},
    {V, 10, 0, 6, {11, 12, -1}}, {V, 20, 5, 7, {5, 6, -1}},  {V, 20, 5, 8, {5, 6, -1}},
    {V, 20, 5, 8, {7, 8, -1}},  {V, 10, 5, 9, {11, 12, -1}}, {V, 10, 5, 10, {1, 2, 3, 4, -1}},
};
constexpr ShotRule kRules13[] = {
    {W, 10, 0, 1, {0, 1, 2, -1}},      {W, 20, 10, 2, {3, 4, -1}},       {W, 20, 0, 3, {5, 6, -1}},
    {W, 20, 10, 4, {7, 8, -1}},        {W, 20, 0, 5, {9, 10, -1}},       {W, 20, 10, 6, {11, 12, -1}},
    {W, 20, 5, 6, {11, 12, -1}},       {W, 20, 0, 7, {5, 6, -1}},        {W, 20, 15, 7, {5, 6, -1}},
    {W, 20, 10, 8, {7, 8, 9, -1}},     {W, 20, 5, 8, {7, 8, -1}},        {W, 20, 0, 9, {11, 12, 10, -1}},
    {W, 20, 5, 9, {11, 12, -1}},       {W, 20, 10, 10, {1, 2, 3, 4, -1}}, {W, 20, 15, 10, {1, 2, 3, 4, -1}},
};
constexpr ShotRule kRules14[] = {
    {X, 20, 0, 1, {1, 2, -1}},          {X, 20, 10, 2, {3, 4, -1}},         {X, 20, 0, 3, {5, 6, 7, 8, -1}},
    {X, 20, 10, 4, {7, 8, 9, 10, -1}},  {X, 20, 0, 5, {9, 10, 11, 12, -1}}, {X, 20, 10, 6, {1, 2, 11, 12, -1}},
    {X, 20, 15, 7, {1, 2, 3, 4, -1}},   {X, 20, 5, 8, {5, 6, 7, 8, -1}},    {X, 20, 15, 9, {9, 10, 11, 12, -1}},
    {X, 20, 5, 10, {1, 2, 3, 4, -1}, true},
};

// clang-format on

template <size_t N>
constexpr ShotSchedule Schedule(const ShotRule (&rules)[N], const Spawner* beam = nullptr) {
    return {rules, static_cast<int>(N), beam};
}

// By character, then weapon.
constexpr ShotSchedule kSchedules[2][5] = {
    {Schedule(kRules00), Schedule(kRules01, B), Schedule(kRules02), Schedule(kRules03), Schedule(kRules04)},
    {Schedule(kRules10), Schedule(kRules11, B), Schedule(kRules12), Schedule(kRules13),
     Schedule(kRules14, X)},
};

// The beam is on for m = 0..limit of each 100-frame cycle (m = clock mod 100), by shot level.
bool BeamOn(int32_t clock, int32_t shotLevel) {
    static constexpr int kLimit[11] = {10, 10, 20, 30, 40, 40, 50, 60, 70, 80, 100};
    if (shotLevel >= 10) return true;
    const int level = shotLevel < 1 ? 1 : shotLevel;
    return Mod(clock, 100) <= kLimit[level];
}

// The X key spends a bomb and a unit of money; the bomb timer then runs down to -30 a frame at a
// time, only while firing runs.
void RunBombStart() {
    PlayerState& pl = Player();
    PlayState& p = Play();
    if (PlayKeyHeld(rdv::kKeyX) && pl.bombTimer <= 0 && pl.bombs > 0 && p.GameOverState <= 1 &&
        pl.money > 1) {
        pl.bombTimer = 60;
        p.PhaseBonusIntact = 0;
        p.PhaseBonusValue = 0;
        PlaySoundHandle(Res().bombSound, rdv::kPlayBack, 1);
        pl.bombs -= 1;
        pl.money -= 1;
    }
    if (pl.bombTimer > -30) pl.bombTimer -= 1;
}

} // namespace

bool ShiftHeld() {
    return PlayKeyHeld(rdv::kKeyLeftShift) || PlayKeyHeld(rdv::kKeyRightShift);
}
bool PlayerFocused() {
    return ShiftHeld() && Play().GameOverState == 0;
}

void SpawnPlayerShot(int group) {
    Spawn(kPlayerSpawner, group);
}
// The second character's stream: the same places and resets as the first's.
void SpawnPlayerShotB(int group) {
    Spawn(kPlayerSpawner, group);
}
void SpawnAnchorShot(int group) {
    Spawn(kAnchorSpawner, group);
}
void SpawnWideShot(int group) {
    Spawn(kWideSpawner, group);
}
void SpawnWideShotKeep(int group) {
    Spawn(kWideKeepSpawner, group);
}
void SpawnWaveShot(int group) {
    Spawn(kWaveSpawner, group);
}
void SpawnBeamShot(int group) {
    Spawn(kBeamSpawner, group);
}
void SpawnCrossBeamShot(int group) {
    Spawn(kCrossBeamSpawner, group);
}

void FirePlayerShots() {
    const PlayerState& pl = Player();
    if (pl.PlayerCharacter >= 0 && pl.PlayerCharacter <= 1 && pl.weapon >= 0 && pl.weapon <= 4) {
        const ShotSchedule& schedule = kSchedules[pl.PlayerCharacter][pl.weapon];
        // Beam records are switched off every frame, held or not, and on again by the duty cycle.
        if (schedule.beam)
            for (int i = 0; i < schedule.beam->beamRecords; ++i)
                Shot(0, i).active = 0;
        if (PlayKeyHeld(rdv::kKeyZ)) {
            const int32_t stageFrame = Play().StageFrame;
            const int32_t clock = WrapAdd(stageFrame, 400);
            if (schedule.beam && BeamOn(clock, pl.shotLevel)) Spawn(*schedule.beam, 0);
            for (int r = 0; r < schedule.ruleCount; ++r) {
                const ShotRule& rule = schedule.rules[r];
                const int32_t c = rule.onStageFrame ? stageFrame : clock;
                if (Mod(c, rule.period) != rule.remainder || pl.shotLevel < rule.level) continue;
                for (int k = 0; k < 6 && rule.groups[k] >= 0; ++k)
                    Spawn(*rule.spawner, rule.groups[k]);
            }
        }
    }
    RunBombStart();
}
