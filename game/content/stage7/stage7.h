// Stage 7's pieces that the story and the tests reach: the words the final phase keeps in fields of
// enemy records that are free while it runs.
#pragma once

#include <cstdint>

#include "game/play/state.h"

// The final phase's level, 0 to 5: the hit points field of slot 11, which is not alive then.
inline int32_t& FinalPhaseLevel() { return Enemy(11).hp; }
// The turning counter of the final laser lines (patterns 71420 and 71421): slot 2's x field.
inline int32_t& LaserTurnCounter() { return Enemy(2).x; }
