// Player shot firing: the schedules of every character and weapon at a low, middle and top shot
// level, the spawners' places, the beam duty, the shot sound, full groups and the bomb start.
#include <gtest/gtest.h>

#include <cstring>

#include "game/play/play.h"
#include "game/play/player_shots.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

constexpr int kShipX = 32000, kShipY = 40000;

void FreshRun(int character, int weapon, int level) {
    ResetPlayState();
    std::memset(Shell().PlayKeyBuffer, 0, sizeof Shell().PlayKeyBuffer);
    Player().PlayerCharacter = character;
    Player().weapon = weapon;
    Player().shotLevel = level;
    Player().x = kShipX;
    Player().y = kShipY;
    Play().ShotAnchorX = 30000;
    Play().ShotAnchorY = 35000;
}

int BeamRecords(int character, int weapon) {
    if (weapon == 1) return 2;
    return character == 1 && weapon == 4 ? 4 : 0;
}

struct Window {
    int beamFrames = 0;
    int counts[kPlayerShotGroups] = {};
};

// Holds Z over `frames` frames from StageFrame `first`, counting what each frame spawns and then
// freeing every record, so that no group ever runs full.
Window FireWindow(int character, int weapon, int frames, int first = 0) {
    Window w;
    const int beam = BeamRecords(character, weapon);
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 1;
    for (int f = 0; f < frames; ++f) {
        Play().StageFrame = first + f;
        FirePlayerShots();
        bool beamOn = false;
        for (int g = 0; g < kPlayerShotGroups; ++g)
            for (int i = 0; i < kPlayerShotsPerGroup; ++i) {
                PlayerShot& s = Shot(g, i);
                if (!s.active) continue;
                if (g == 0 && i < beam)
                    beamOn = true;
                else
                    ++w.counts[g];
                s.active = 0;
            }
        if (beamOn) ++w.beamFrames;
        Play().playerShotSoundPlayed = 0;
    }
    return w;
}

struct ScheduleCase {
    int character, weapon, level;
    int beamFrames;
    int counts[kPlayerShotGroups];
};

// Shots per group over StageFrame 0..39 (the clock StageFrame + 400 runs 400..439), counted from
// the schedule rules: a rule of period 10 fires 4 times, 20 twice, 40 once.
// clang-format off
const ScheduleCase kSchedule[] = {
    {0, 0, 1, 0, {4, 4, 4}},
    {0, 0, 5, 0, {4, 4, 4, 2, 2, 1, 1, 0, 0, 2, 2, 1, 1, 0}},
    {0, 0, 10, 0, {4, 4, 4, 4, 4, 3, 3, 4, 4, 4, 6, 4, 2, 0}},
    {0, 1, 1, 11, {0, 4, 4}},
    {0, 1, 5, 40, {0, 4, 4, 4, 4, 4, 4}},
    {0, 1, 10, 40, {0, 8, 8, 8, 8, 4, 4}},
    {0, 2, 1, 0, {4, 4, 4}},
    {0, 2, 5, 0, {4, 4, 4, 2, 2, 2, 2, 0, 0, 4, 2, 2, 2, 2}},
    {0, 2, 10, 0, {4, 5, 5, 5, 5, 4, 4, 4, 4, 4, 8, 8, 4, 4}},
    {0, 3, 1, 0, {4, 4, 4}},
    {0, 3, 5, 0, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0}},
    {0, 3, 10, 0, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 12, 12}},
    {0, 4, 1, 0, {4, 4, 4}},
    {0, 4, 5, 0, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0}},
    {0, 4, 10, 0, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
    {1, 0, 1, 0, {0, 4, 4}},
    {1, 0, 5, 0, {0, 4, 4, 2, 2, 2, 2, 4, 4}},
    {1, 0, 10, 0, {1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {1, 1, 1, 11, {0, 4, 4}},
    {1, 1, 5, 40, {0, 4, 4, 4, 4, 4, 4}},
    {1, 1, 10, 40, {0, 4, 4, 8, 8, 4, 4, 6, 6, 4, 4}},
    {1, 2, 1, 0, {0, 6, 6}},
    {1, 2, 5, 0, {0, 6, 6, 4, 4, 4, 4, 4, 4, 4, 4}},
    {1, 2, 10, 0, {0, 10, 10, 8, 8, 8, 8, 6, 6, 4, 4, 8, 8}},
    {1, 3, 1, 0, {4, 4, 4}},
    {1, 3, 5, 0, {4, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2}},
    {1, 3, 10, 0, {4, 8, 8, 6, 6, 6, 6, 6, 6, 4, 4, 8, 8}},
    {1, 4, 1, 11, {0, 2, 2}},
    {1, 4, 5, 40, {0, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 2, 2}},
    {1, 4, 10, 40, {0, 8, 8, 6, 6, 4, 4, 6, 6, 6, 6, 6, 6}},
};

// clang-format on

template <size_t N> void CheckSchedules(const ScheduleCase (&cases)[N], int frames) {
    for (const ScheduleCase& c : cases) {
        FreshRun(c.character, c.weapon, c.level);
        const Window w = FireWindow(c.character, c.weapon, frames);
        SCOPED_TRACE(::testing::Message()
                     << "character " << c.character << " weapon " << c.weapon << " level " << c.level);
        EXPECT_EQ(w.beamFrames, c.beamFrames);
        for (int g = 0; g < kPlayerShotGroups; ++g)
            EXPECT_EQ(w.counts[g], c.counts[g]) << "group " << g;
    }
}

TEST(ShotFire, SchedulesSpawnTheirGroupsOverAWindow) {
    CheckSchedules(kSchedule, 40);
}

// The top level over StageFrame 0..24 (clock 400..424), a window that does not hold whole periods,
// so that the remainders count: period 10 fires 3 times at remainder 0 and twice at 5; period 20
// twice at 0, once at 5, 10 or 15; period 40 once at 0, 10 or 20, never at 30.
const ScheduleCase kSchedulePhase[] = {
    {0, 0, 10, 0, {3, 3, 3, 3, 3, 2, 2, 3, 3, 3, 5, 3, 1, 0}},
    {0, 1, 10, 25, {0, 5, 5, 5, 5, 2, 2}},
    {0, 2, 10, 0, {3, 4, 4, 4, 4, 3, 3, 3, 3, 3, 6, 6, 3, 3}},
    {0, 3, 10, 0, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 7, 7}},
    {0, 4, 10, 0, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
    {1, 0, 10, 0, {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
    {1, 1, 10, 25, {0, 3, 3, 5, 5, 2, 2, 3, 3, 2, 2}},
    {1, 2, 10, 0, {0, 6, 6, 5, 5, 5, 5, 4, 4, 3, 3, 5, 5}},
    {1, 3, 10, 0, {3, 5, 5, 3, 3, 5, 5, 3, 3, 3, 4, 5, 5}},
    {1, 4, 10, 25, {0, 5, 5, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4}},
};

TEST(ShotFire, SchedulesFireAtTheirRemainders) {
    CheckSchedules(kSchedulePhase, 25);
}

TEST(ShotFire, NothingFiresWithoutTheShotKey) {
    FreshRun(0, 3, 10);
    FireWindow(0, 3, 1);
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 0;
    Play().StageFrame = 0;
    FirePlayerShots();
    for (auto& group : g_playerShots)
        for (PlayerShot& s : group)
            EXPECT_EQ(s.active, 0);
}

struct PlaceCase {
    void (*spawn)(int);
    int group;
    bool focused;
    int dx, dy;  // from the origin
    bool anchor; // the origin is the sub-unit rather than the ship
    int record;  // the record taken in an empty group
};

TEST(ShotFire, SpawnersPlaceShotsAtTheirOffsets) {
    const PlaceCase cases[] = {
        {SpawnPlayerShot, 11, false, -3350, -1400, false, 0},
        {SpawnPlayerShot, 11, true, -2350, -1400, false, 0},
        {SpawnPlayerShotB, 2, false, 1850, -2600, false, 0},
        {SpawnPlayerShotB, 2, true, 850, -2600, false, 0},
        {SpawnWideShot, 1, false, 2850, -2600, false, 0},
        {SpawnWideShot, 1, true, 1850, -2600, false, 0},
        {SpawnWideShotKeep, 12, true, -750, -2200, false, 0},
        {SpawnAnchorShot, 12, false, -1350, -1400, true, 0},
        {SpawnAnchorShot, 12, true, -850, -1400, true, 0},
        {SpawnWaveShot, 5, false, 975, -3000, false, 0},
        {SpawnWaveShot, 5, true, 975, -3000, false, 0},
        {SpawnBeamShot, 11, false, 0, -1900, false, 1},
        {SpawnCrossBeamShot, 11, true, 0, -1400, false, 0},
    };
    for (const PlaceCase& c : cases) {
        FreshRun(0, 0, 10);
        Shell().PlayKeyBuffer[rdv::kKeyLeftShift] = c.focused ? 1 : 0;
        c.spawn(c.group);
        const PlayerShot& s = Shot(c.group, c.record);
        SCOPED_TRACE(::testing::Message() << "group " << c.group << " focused " << c.focused);
        ASSERT_EQ(s.active, 1);
        EXPECT_EQ(s.x - (c.anchor ? 30000 : kShipX), c.dx);
        EXPECT_EQ(s.y - (c.anchor ? 35000 : kShipY), c.dy);
    }
}

TEST(ShotFire, FocusNeedsTheGameToBeRunning) {
    FreshRun(0, 0, 10);
    Shell().PlayKeyBuffer[rdv::kKeyRightShift] = 1;
    Play().GameOverState = 2;
    SpawnPlayerShot(1);
    EXPECT_EQ(Shot(1, 0).x - kShipX, -1750);
}

TEST(ShotFire, SpawnersResetOnlyTheirOwnFields) {
    // counter and target as the spawner leaves them, from a record holding 7 and 12
    struct ResetCase {
        void (*spawn)(int);
        int group;
        int counter, target;
    } cases[] = {
        {SpawnPlayerShot, 9, 0, kNoTarget}, {SpawnWideShot, 9, 0, 12}, {SpawnWideShotKeep, 9, 7, 12},
        {SpawnAnchorShot, 9, 7, 12},        {SpawnWaveShot, 9, 0, 12},
    };
    for (const ResetCase& c : cases) {
        FreshRun(0, 0, 10);
        PlayerShot& s = Shot(c.group, 0);
        s.counter = 7;
        s.target = 12;
        s.hitTimer = 96; // left by a shot stopped mid-spark
        c.spawn(c.group);
        EXPECT_EQ(s.counter, c.counter);
        EXPECT_EQ(s.target, c.target);
        EXPECT_EQ(s.hitTimer, 0) << "a reused record flies";
    }
}

TEST(ShotFire, BeamSwitchOnClearsAStaleHitTimer) {
    FreshRun(1, 4, 10);
    for (int i = 0; i < 4; ++i)
        Shot(0, i).hitTimer = 94;
    Shot(0, 1).active = 1; // already on: left as it is
    SpawnCrossBeamShot(0);
    EXPECT_EQ(Shot(0, 0).hitTimer, 0);
    EXPECT_EQ(Shot(0, 1).hitTimer, 94);
    EXPECT_EQ(Shot(0, 3).hitTimer, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Shot(0, i).active, 1);
    EXPECT_EQ(Shot(0, 4).active, 0);
    EXPECT_EQ(Play().playerShotSoundPlayed, 0) << "switching the beam on is silent";
}

TEST(ShotFire, BeamDutyOverOneCycleByShotLevel) {
    const struct { int level, frames; } cases[] = {{0, 11}, {1, 11}, {4, 41}, {5, 41}, {9, 81}, {10, 100}};
    for (const auto& c : cases) {
        FreshRun(0, 1, c.level);
        EXPECT_EQ(FireWindow(0, 1, 100).beamFrames, c.frames) << "level " << c.level;
    }
}

TEST(ShotFire, BeamRecordsGoOffInEveryFrameEvenWithTheKeyHeld) {
    FreshRun(1, 1, 1);
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 1;
    Play().StageFrame = 10; // m = 10: on
    FirePlayerShots();
    EXPECT_EQ(Shot(0, 0).active, 1);
    Play().StageFrame = 11; // m = 11: off, though the records were on
    FirePlayerShots();
    EXPECT_EQ(Shot(0, 0).active, 0);
    EXPECT_EQ(Shot(0, 1).active, 0);
    Play().StageFrame = 0;
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 0;
    Shot(0, 1).active = 1;
    FirePlayerShots();
    EXPECT_EQ(Shot(0, 1).active, 0) << "switched off with the key up too";
}

TEST(ShotFire, BeforeFrameMinus400TheClockGoesNegative) {
    // Stage 4 starts at -420: c = StageFrame + 400 runs -19..-1 where a "10/0" rule fires only at
    // -10 and the beam (m negative) is always on.
    FreshRun(0, 1, 1);
    const Window beam = FireWindow(0, 1, 19, -419);
    EXPECT_EQ(beam.beamFrames, 19);
    EXPECT_EQ(beam.counts[1], 1);
    // The remainder takes the clock's sign: only remainder-0 rules match, and the cross beam's
    // last rule (on StageFrame itself, remainder 5) never does before frame 0.
    FreshRun(1, 4, 10);
    const Window cross = FireWindow(1, 4, 40, -440);
    EXPECT_EQ(cross.beamFrames, 40);
    EXPECT_EQ(cross.counts[1], 2);
    EXPECT_EQ(cross.counts[3], 0);
}

TEST(ShotFire, TheShotSoundStartsOnceASpan) {
    FreshRun(0, 3, 10);
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 1;
    Play().StageFrame = 0;
    FirePlayerShots(); // five groups at once
    EXPECT_EQ(Play().playerShotSoundPlayed, 1);
    // Every group full: no shot, no sound.
    FreshRun(0, 3, 10);
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 1;
    for (auto& group : g_playerShots)
        for (PlayerShot& s : group)
            s.active = 1;
    FirePlayerShots();
    EXPECT_EQ(Play().playerShotSoundPlayed, 0);
}

TEST(ShotFire, AFullGroupDropsFurtherShots) {
    FreshRun(0, 3, 9);
    for (int i = 0; i < kPlayerShotsPerGroup - 1; ++i)
        Shot(11, i).active = 1;
    Shell().PlayKeyBuffer[rdv::kKeyZ] = 1;
    Play().StageFrame = 5; // c mod 10 = 5 at level 9: groups 11 and 12 twice each
    FirePlayerShots();
    EXPECT_EQ(Shot(11, 23).active, 1);
    EXPECT_EQ(Shot(12, 0).active, 1);
    EXPECT_EQ(Shot(12, 1).active, 1);
    EXPECT_EQ(Shot(12, 2).active, 0);
}

TEST(ShotFire, BeamSpawnerNeverTakesRecordZeroOfASideGroup) {
    FreshRun(0, 1, 10);
    for (int n = 0; n < 30; ++n)
        SpawnBeamShot(3);
    EXPECT_EQ(Shot(3, 0).active, 0);
    for (int i = 1; i < kPlayerShotsPerGroup; ++i)
        EXPECT_EQ(Shot(3, i).active, 1);
    FreshRun(1, 4, 10);
    SpawnCrossBeamShot(3);
    EXPECT_EQ(Shot(3, 0).active, 1);
}

struct BombCase {
    int x, timer, bombs, gameOver, money;
    bool starts;
};

TEST(ShotFire, BombStartsOnXWithABombAndTwoMoney) {
    const BombCase cases[] = {
        {1, 0, 1, 0, 2, true},  {1, -30, 3, 1, 10, true}, {0, 0, 1, 0, 2, false}, {1, 1, 1, 0, 2, false},
        {1, 0, 0, 0, 2, false}, {1, 0, 1, 2, 2, false},   {1, 0, 1, 0, 1, false},
    };
    for (const BombCase& c : cases) {
        FreshRun(0, 0, 1);
        Shell().PlayKeyBuffer[rdv::kKeyX] = c.x;
        Player().bombTimer = c.timer;
        Player().bombs = c.bombs;
        Play().GameOverState = c.gameOver;
        Player().money = c.money;
        Play().PhaseBonusIntact = 1;
        Play().PhaseBonusValue = 5000;
        FirePlayerShots();
        SCOPED_TRACE(::testing::Message() << "timer " << c.timer << " money " << c.money);
        if (c.starts) {
            EXPECT_EQ(Player().bombTimer, 59);
            EXPECT_EQ(Player().bombs, c.bombs - 1);
            EXPECT_EQ(Player().money, c.money - 1);
            EXPECT_EQ(Play().PhaseBonusIntact, 0);
            EXPECT_EQ(Play().PhaseBonusValue, 0);
        } else {
            EXPECT_EQ(Player().bombs, c.bombs);
            EXPECT_EQ(Player().bombTimer, c.timer > -30 ? c.timer - 1 : -30);
        }
    }
}

TEST(ShotFire, HeldXStartsTheNextBombSixtyFramesLater) {
    FreshRun(0, 0, 1);
    Shell().PlayKeyBuffer[rdv::kKeyX] = 1;
    Player().bombs = 5;
    Player().money = 50;
    int started = 0, second = -1;
    for (int f = 0; f < 61; ++f) {
        const int before = Player().bombs;
        FirePlayerShots();
        if (Player().bombs < before && ++started == 2) second = f;
    }
    EXPECT_EQ(second, 60);
}

} // namespace
