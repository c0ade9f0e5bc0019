// The small helpers the play frame's modules share: clock gates, the sound call and the homing step.
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

bool ClocksRun() { return Play().PauseState < 2 && Play().GameOverState == 0; }

bool NoDialogue() { return Play().DialogueStep == 0 || Play().DialogueStep >= 10000; }

void PlayGameSound(int handle) { PlaySoundHandle(handle, rdv::kPlayBack, 1); }

void HomeToward(int32_t& x, int32_t& y, int32_t tx, int32_t ty) {
    // The differences' own atan2: a target straight to the left is at pi, not at 0.
    double dy = static_cast<double>(ty) - y;
    double dx = static_cast<double>(tx) - x;
    double a = static_cast<float>(Atan2(dy, dx));
    x = WrapAdd(x, Trunc(1200.0 * Cos(a)));
    y = WrapAdd(y, Trunc(1200.0 * Sin(a)));
}
