// Player shots in flight: straight streams, homing with the enemies' lock-on counters, the beams at
// the ship or the sub-unit, the steered wave and the delayed stream; the hit spark and the drawing.
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/player_shots.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

namespace {

enum class Motion { Straight, Homing, Wave, Delayed };
enum class Field { Normal, TopOnly };
enum class Beam { None, Ship, Horizontal, Cross };

// Images by group: an index of PlayerShotGraph, or one of these.
constexpr int8_t kByCounter = -1; // the delayed stream changes image as it ages

// One character's weapon in flight.
struct FlightSection {
    Motion motion;
    uint16_t homingGroups; // groups that home (bit g), for Motion::Homing
    int16_t dx[kPlayerShotGroups];
    int16_t focusDx[kPlayerShotGroups];
    Field field;
    Beam beam;
    bool gameOverStops;     // a record moves only while the game is not over
    bool shiftAloneFocuses; // focus is Shift alone, game over or not
    bool fieldTestFirst;    // the field test runs before the motion
    bool halfPixelDraw;     // drawn at trunc(x / 100 - 6.5) rather than (x - 650) / 100
    int8_t image[kPlayerShotGroups];
};

constexpr uint16_t kAllGroups = 0x3FFF;
constexpr uint16_t kGroups9To13 = 0x3E00;

// Character 0: missile 0, main 1, beam 2, second 3. Character 1: main 1, early 4, middle 5.
// clang-format off
constexpr FlightSection kSections[2][5] = {
    {
        {Motion::Homing, kGroups9To13,
         {0, -100, 100, -200, 200, 0, 0, -100, 100},
         {0, -100, 100, -200, 200, 0, 0, -100, 100},
         Field::Normal, Beam::None, true, false, false, false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3}},
        {Motion::Straight, 0,
         {0, 25, -25, 50, -50, 100, -100},
         {0, 25, -25, 20, -20, 40, -40},
         Field::Normal, Beam::Ship, true, false, false, false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Motion::Straight, 0,
         {0, -100, 100, -200, 200, 0, 0, -100, 100, 0, -100, 100, 200, 200},
         {0, -100, 100, -200, 200, 0, 0, -100, 100, 0, -100, 100, 200, 200},
         Field::TopOnly, Beam::None, true, false, false, false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {Motion::Straight, 0,
         {0, 100, -100, 200, -200, 250, -250, 300, -300, 400, -400, 550, -550},
         {0, 100, -100, 100, -100, 200, -200, 250, -250, -300, 300, 450, -450},
         Field::Normal, Beam::None, true, false, false, false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Motion::Straight, 0,
         {0, 200, -200, 300, -300, 400, -400, 450, -450, 500, -500, 550, -550},
         {0, -50, 50, -100, 100, -150, 150, -200, 200, -250, 250, -300, 300},
         Field::Normal, Beam::None, true, false, false, false,
         {3, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3}},
    },
    {
        {Motion::Homing, kAllGroups, {}, {}, Field::Normal, Beam::None, true, false, true, false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Motion::Straight, 0,
         {0, 50, -50, 100, -100, 200, -200, 300, -300, 400, -400},
         {0, 50, -50, 40, -40, 80, -80, 120, -120, 200, -200},
         Field::Normal, Beam::Horizontal, true, false, false, false,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Motion::Wave, 0, {}, {}, Field::Normal, Beam::None, false, false, false, true,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {Motion::Delayed, 0,
         {0, 100, -100, 200, -200, 300, -300, 400, -400, 600, -600, 700, -700},
         {0, 100, -100, 50, -50, 100, -100, 125, -125, -150, 150, 200, -200},
         Field::Normal, Beam::None, false, true, false, true,
         {kByCounter, kByCounter, kByCounter, kByCounter, kByCounter, kByCounter, kByCounter,
          kByCounter, kByCounter, kByCounter, kByCounter, kByCounter, kByCounter, kByCounter}},
        {Motion::Straight, 0,
         {0, 50, -50, 100, -100, 200, -200, 300, -300, 400, -400, 500, -500},
         {0, 50, -50, 40, -40, 80, -80, 120, -120, 200, -200, 500, -500},
         Field::Normal, Beam::Cross, false, true, false, true,
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    },
};

// clang-format on

int BeamRecordCount(Beam beam) {
    if (beam == Beam::Cross) return 4;
    return beam == Beam::None ? 0 : 2;
}

bool NoDialogueLine() {
    return Play().DialogueStep < 1 || Play().DialogueStep > 9999;
}

bool HasTarget(const PlayerShot& s) {
    return s.target >= 0 && s.target < kEnemySlots;
}

int64_t SquaredTenths(const EnemyRecord& e, const PlayerShot& s) {
    const int64_t dx = (static_cast<int64_t>(e.x) - s.x) / 10;
    const int64_t dy = (static_cast<int64_t>(e.y) - s.y) / 10;
    return dx * dx + dy * dy;
}

// Homing: choose a target while the shot is young, turn toward it, fly 7 px a frame.
void MoveHoming(PlayerShot& s, int step) {
    if (s.counter == 0) s.target = kNoTarget;
    s.counter += step;
    if (s.counter < 6) {
        int64_t best = 100000000;
        for (int k = 0; k < kEnemySlots; ++k) {
            const EnemyRecord& e = Enemy(k);
            if (!e.alive || !e.hittable || e.x <= 10000 || e.x >= 54000 || e.y <= 2000) continue;
            if (k != s.target && e.hp <= e.lockOn) continue;
            if (!HasTarget(s)) s.target = k;
            // As the game has it: the current target's row, not k's, gates the nearer choice.
            const int64_t d = SquaredTenths(e, s);
            if (HasTarget(s) && Enemy(s.target).y != s.y && d < best) {
                s.target = k;
                best = d;
            }
        }
    }
    if (!HasTarget(s) || Enemy(s.target).y == s.y) {
        s.angle = 471;
    } else {
        EnemyRecord& t = Enemy(s.target);
        t.lockOn += step;
        if (t.alive && SquaredTenths(t, s) > 40000)
            s.angle = Trunc(100.0f * Atan2f(static_cast<float>(t.y - s.y), static_cast<float>(t.x - s.x)));
    }
    const float radians = static_cast<float>(s.angle) / 100.0f;
    s.x += Trunc(700.0f * Cosf(radians));
    s.y += Trunc(700.0f * Sinf(radians));
}

// The lock-on counters are rebuilt from the shots already aiming: 2 (first character) or 1 for
// each homing-group record with a target.
void RebuildLockOn(int perShot) {
    for (EnemyRecord& e : g_enemies)
        e.lockOn = 0;
    for (int g = 9; g <= 13; ++g)
        for (const PlayerShot& s : g_playerShots[g])
            if (s.active && HasTarget(s)) Enemy(s.target).lockOn += perShot;
}

// The wave: the sub-unit's hold is the spread s (0..30), its x the tilt t (-800..800), steered by
// the arrows while Shift is up.
void SteerWave(int32_t dx[kPlayerShotGroups]) {
    PlayState& p = Play();
    int32_t& spread = p.ShotAnchorHold;
    int32_t& tilt = p.ShotAnchorX;
    // Steering only in frames that play advances: a paused frame's keys are not in the replay.
    if (!ShiftHeld() && p.PauseState < 2) {
        if (PlayKeyHeld(rdv::kKeyUp)) spread -= 1;
        if (PlayKeyHeld(rdv::kKeyDown)) spread += 1;
        if (PlayKeyHeld(rdv::kKeyLeft))
            tilt -= 50;
        else if (PlayKeyHeld(rdv::kKeyRight))
            tilt += 50;
        else
            tilt = 0;
    }
    // Clamped in every frame: the weapon key leaves the ship's x in the tilt and other weapons run
    // the hold far below 0.
    spread = spread < 0 ? 0 : (spread > 30 ? 30 : spread);
    tilt = tilt < -800 ? -800 : (tilt > 800 ? 800 : tilt);
    const int32_t k = 3 * spread + 3;
    dx[0] = 0;
    for (int i = 1; i <= 6; ++i) {
        dx[2 * i - 1] = 2 * i * k;
        dx[2 * i] = -2 * i * k;
    }
    for (int g = 0; g <= 12; ++g)
        dx[g] += Div(2 * tilt, 3);
    dx[13] = 0;
}

void DrawShipBeam(bool focused) {
    const PlayerState& pl = Player();
    const int sx = pl.x / 100, sy = pl.y / 100;
    if (Play().PlayerSpriteFrame < 3) {
        DrawGraphAt(sx + 10, sy - 10, Res().laserSubGraph, 1);
        DrawGraphAt(sx - 30, sy - 10, Res().laserSubGraph, 1);
    } else {
        DrawGraphAt(sx - 2, sy - 25, Res().laserSubGraph, 1);
        DrawGraphAt(sx - 18, sy - 25, Res().laserSubGraph, 1);
    }
    PlayerShot& r0 = Shot(0, 0);
    PlayerShot& r1 = Shot(0, 1);
    if (!(r0.active || r1.active) || !NoDialogueLine() || Play().GameOverState == 2) return;
    r0.active = 1;
    r1.active = 1;
    // Focused, the two halves of the beam close in and reach 15 px higher.
    struct BeamPlace {
        int32_t dx, gap, rise;
        int draw0, draw1;
    };
    static constexpr BeamPlace kNormal{2000, 4000, 48000, 18, -22}, kFocused{800, 1600, 49500, 6, -10};
    const BeamPlace& place = focused ? kFocused : kNormal;
    if (Play().PauseState < 2 && (focused || Play().GameOverState == 0)) {
        r0.x = pl.x + place.dx;
        r0.y = pl.y - place.rise;
        r1.x = r0.x - place.gap;
        r1.y = pl.y - place.rise;
    }
    const int graph = Res().PlayerShotGraph[kShot0Beam];
    DrawGraphAt(sx + place.draw0, sy - place.rise / 100, graph, 1);
    DrawGraphAt(sx + place.draw1, sy - place.rise / 100, graph, 1);
}

// The second character's beams hang off the sub-unit: horizontal (records 0, 1) and, for the
// cross beam, vertical (records 2, 3).
void DrawAnchorBeams(Beam beam) {
    const PlayState& p = Play();
    const int32_t ax = p.ShotAnchorX, ay = p.ShotAnchorY;
    const int laserSub = Res().laserSubGraph;
    DrawGraphAt(ax / 100 - 10, ay / 100 + 11, laserSub, 1);
    DrawGraphAt(ax / 100 - 10, ay / 100 - 31, laserSub, 1);
    if (beam == Beam::Cross) {
        DrawGraphAt(ax / 100 + 11, ay / 100 - 10, laserSub, 1);
        DrawGraphAt(ax / 100 - 30, ay / 100 - 10, laserSub, 1);
    }
    // As the game has it: the cross beam also shows at the game-over menu, the plain beam not.
    const bool shown = beam == Beam::Cross ? (NoDialogueLine() || p.GameOverState == 2)
                                           : (NoDialogueLine() && p.GameOverState != 2);
    if (!shown) return;
    const bool unpaused = p.PauseState < 2;
    const bool stage7 = p.stage == 7;
    for (int i = 0; i < BeamRecordCount(beam); ++i) {
        PlayerShot& r = Shot(0, i);
        const bool horizontal = i < 2;
        if (unpaused) {
            if (horizontal) {
                r.y = i == 0 ? ay + 1900 : Shot(0, 0).y - 4000;
                r.x = ax - 34000;
            } else {
                r.x = i == 2 ? ax + 1900 : Shot(0, 2).x - 4000;
                r.y = ay - 43000;
            }
        }
        if (!r.active) continue;
        if (horizontal)
            DrawGraphAt(r.x / 100 - (stage7 ? 290 : 0), r.y / 100,
                        Res().PlayerShotGraph[kShot1BeamHorizontal], 1);
        else
            DrawGraphAt(r.x / 100, r.y / 100 - (stage7 ? 50 : 0), Res().PlayerShotGraph[kShot1BeamVertical],
                        1);
    }
}

int ImageOf(const FlightSection& sec, int group, const PlayerShot& s) {
    if (sec.image[group] != kByCounter) return Res().PlayerShotGraph[sec.image[group]];
    const int32_t death = Player().deathTimer;
    if (death == 0 || death > 200) {
        if (s.counter < 68) return Res().PlayerShotGraph[kShot1Early];
        if (s.counter < 120) return Res().PlayerShotGraph[kShot1Middle];
    }
    return Res().PlayerShotGraph[kShot1Main];
}

void FieldTest(const FlightSection& sec, PlayerShot& s) {
    if (!s.active) return;
    if (sec.field == Field::TopOnly) {
        if (s.y < 0) s.active = 0;
        return;
    }
    const int32_t xMin = Play().wholeScreen ? 0 : 12000;
    const int32_t xMax = Play().wholeScreen ? 64000 : 51000;
    if (s.y < 0 || s.y > 48000 || s.x < xMin || s.x > xMax) s.active = 0;
}

} // namespace

void UpdatePlayerShots() {
    const PlayerState& pl = Player();
    PlayState& p = Play();
    if (pl.PlayerCharacter < 0 || pl.PlayerCharacter > 1 || pl.weapon < 0 || pl.weapon > 4) return;
    const FlightSection& sec = kSections[pl.PlayerCharacter][pl.weapon];
    const int homingStep = pl.PlayerCharacter == 0 ? 2 : 1;

    if (pl.weapon == 0) RebuildLockOn(homingStep);
    if (pl.PlayerCharacter == 0 && pl.weapon == 2 && p.PauseState < 2) p.ShotAnchorHold -= 1;

    const bool focused = sec.shiftAloneFocuses ? ShiftHeld() : PlayerFocused();
    int32_t dx[kPlayerShotGroups];
    for (int g = 0; g < kPlayerShotGroups; ++g)
        dx[g] = focused ? sec.focusDx[g] : sec.dx[g];
    if (sec.motion == Motion::Wave) SteerWave(dx);

    if (sec.beam == Beam::Ship) DrawShipBeam(focused);
    if (sec.beam == Beam::Horizontal || sec.beam == Beam::Cross) DrawAnchorBeams(sec.beam);

    const bool unpaused = p.PauseState < 2;
    // Records move and hit timers count only in frames that play advances.
    const bool advancing = unpaused && (p.GameOverState == 0 || !sec.gameOverStops);
    const int beamRecords = BeamRecordCount(sec.beam);
    for (int g = 0; g < kPlayerShotGroups; ++g) {
        for (int i = 0; i < kPlayerShotsPerGroup; ++i) {
            if (g == 0 && i < beamRecords) continue; // beams are placed and drawn above
            PlayerShot& s = Shot(g, i);
            if (sec.fieldTestFirst) FieldTest(sec, s);
            if (s.active && advancing && s.hitTimer == 0) {
                if (sec.motion == Motion::Homing && (sec.homingGroups >> g & 1)) {
                    MoveHoming(s, homingStep);
                } else if (sec.motion == Motion::Delayed) {
                    s.counter += 1;
                    if (s.counter > 30) {
                        s.y += (30 - s.counter) * 1000 / 154;
                        s.x += (s.counter - 30) * dx[g] / 154;
                    }
                } else {
                    s.y -= 1000;
                    s.x += dx[g];
                }
            }
            if (!sec.fieldTestFirst) FieldTest(sec, s);
            if (s.active && s.hitTimer == 0) {
                const int x = sec.halfPixelDraw ? Trunc(s.x / 100 - 6.5) : (s.x - 650) / 100;
                DrawGraphAt(x, s.y / 100, ImageOf(sec, g, s), 1);
            }
            if (s.active && s.hitTimer > 70)
                DrawGraphAt(s.x / 100 - 16, s.y / 100 - 16, Res().bulletHitGraph, 1);
            if (s.active && advancing && s.hitTimer >= 70) {
                s.hitTimer += 1;
                if (s.hitTimer > 100) {
                    s.hitTimer = 0;
                    s.active = 0;
                }
            }
        }
    }
}
