// The small helpers the play frame's modules share: clock gates, key and sound calls, the homing step
// and the squared distances of the hit tests.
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

int64_t TenthsDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int64_t dx = (static_cast<int64_t>(x1) - x2) / 10;
    int64_t dy = (static_cast<int64_t>(y1) - y2) / 10;
    return dx * dx + dy * dy;
}
