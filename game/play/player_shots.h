// The player's shots: the eight spawners that place records on the firing schedules, and the key
// tests that firing and flight share.
#pragma once

#include "game/shell/state.h"

// A play key is held when its byte in the play key buffer is 1.
inline bool PlayKeyHeld(int code) {
    return Shell().PlayKeyBuffer[code] == 1;
}
// Either Shift key.
bool ShiftHeld();
// Shift held while the game is not over: the slow, narrow form of the weapons.
bool PlayerFocused();

// The spawners take the group index (0..13). Each takes the first free record of the group (none
// free: nothing, no sound), places it at its offset from the ship (or the sub-unit) and starts the
// shot sound unless it already started in this span. The two beam spawners switch on the beam
// records of group 0 instead when given group 0.
void SpawnPlayerShot(int group);
void SpawnPlayerShotB(int group);
void SpawnAnchorShot(int group);
void SpawnWideShot(int group);
void SpawnWideShotKeep(int group);
void SpawnWaveShot(int group);
void SpawnBeamShot(int group);
void SpawnCrossBeamShot(int group);
