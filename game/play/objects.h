// What the play frame, the enemy table, the collisions, the items and the stage step share among
// themselves: the clock gates, key and sound helpers, the homing step, drops and the object draws.
#pragma once

#include <cstdint>

#include "game/content/content.h"
#include "game/play/player_shots.h"
#include "game/play/state.h"
#include "game/shell/replay.h"

// --- Gates ---
// The play clocks run: not paused (PauseState below 2) and not at the game-over menu.
bool ClocksRun();
// No story dialogue line holds play: DialogueStep 0, or 10000 and above.
bool NoDialogue();

// Starts a sound from its top, returning at once (every play sound is started this way).
void PlayGameSound(int handle);

// Moves (x, y) 12 px toward (tx, ty): the direction is atan2 of the differences rounded to float,
// its cosine and sine taken in double and scaled by 1200, cut toward zero. Cancelled bullets and
// items flying to the player or the boss all home this way.
void HomeToward(int32_t& x, int32_t& y, int32_t tx, int32_t ty);

// Squared distance in tenths of a pixel between two points in 1/100 px, as the hit tests take it.
inline int64_t TenthsDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int64_t dx = (static_cast<int64_t>(x1) - x2) / 10;
    int64_t dy = (static_cast<int64_t>(y1) - y2) / 10;
    return dx * dx + dy * dy;
}

// --- Items ---
// Takes the first free item record for a dropped item of `kind` at (x, y) (x kept inside 12000..52000,
// a power item at the power cap becomes a cap item); shows the full-table marker when none is free.
void DropItemAt(int32_t x, int32_t y, int32_t kind);
// What a killed enemy drops by its item-drop code: nothing, one item, or one of the fixed patterns.
void DropItemsByCode(int slot);
// One frame of every present item: fly, fall, leave, be picked up.
void RunItems();
void DrawItem(const ItemRecord& item);

// --- Bullets ---
// The hit radius of a bullet kind, in tenths of a pixel.
inline int BulletHitRadius(int32_t kind) {
    constexpr int kByShape[19] = {40, 60, 90, 140, 200, 40, 0, 40, 70, 50, 60, 0, 0, 0, 0, 35, 55, 85, 140};
    if (kind >= 0 && kind < 190) return kByShape[kind / 10];
    if (kind == 190 || kind == 191) return 120;
    return 0;
}
// Draws a reserved bullet. `spin` advances the star kinds' own turn (the frame's bullet pass does,
// the still draw of paused frames does not).
void DrawBullet(BulletRecord& bullet, bool spin);
// Whether a bullet is inside the area in which it stays alive.
inline bool BulletInsideField(const BulletRecord& u) {
    const bool xInside = Play().wholeScreen ? (u.x > -1000 && u.x <= 65000) : (u.x >= 10000 && u.x <= 54000);
    return xInside && u.y > -4000 && u.y < 52001;
}

// --- Enemy dispatch ---
// Where the dispatcher finds its handlers; the game passes the behaviours, the stage content and the
// shot start, tests pass their own.
struct BehaviourSource {
    EnemyHandler (*ordinary)(int type);         // ordinary behaviours and boss entrances
    const BossPhaseEntry* (*bossPhase)(int type);
    void (*startShot)(int slot, int patternId, int bulletKind);
};
void RunEnemyBehavioursFrom(const BehaviourSource& source);

// --- Enemy drawing ---
// Draws an enemy by its draw kind; the small pass draws image types up to 20, the large pass the rest.
void DrawEnemy(EnemyRecord& enemy, bool largePass);
// The small death explosion of a slot: one step (when the clocks run) and its draw.
void RunSmallExplosion(EnemyRecord& enemy);

// --- Replay header (its layout and word access: game/shell/replay.h) ---
// Whether a replay header read from a slot file may start a playback from `startStage`: its values
// become indexes and counters of the run, so a damaged file must not reach them.
bool ReplayHeaderValid(const uint8_t* header, int startStage);
