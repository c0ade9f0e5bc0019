// The ship's movement: speeds by focus, diagonal scaling, the field's bounds, the death timer's count,
// the sub-unit that stays where focusing began, and the sprite frame.
#include "game/play/gamemath.h"
#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

namespace {

using namespace rdv;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool HasSubUnit() {
    const PlayerState& pl = Player();
    return (pl.PlayerCharacter == 0 && pl.weapon == 2) || (pl.PlayerCharacter == 1 && (pl.weapon == 1 || pl.weapon == 4));
}

} // namespace

void MovePlayer() {
    PlayState& p = Play();
    PlayerState& pl = Player();
    const bool left = PlayKeyHeld(kKeyLeft), right = PlayKeyHeld(kKeyRight);
    const bool up = PlayKeyHeld(kKeyUp), down = PlayKeyHeld(kKeyDown);
    const bool focused = PlayerFocused();

    // 1..4. Right wins over Left, Down over Up; a diagonal goes 100/141 of the speed on each axis.
    const int32_t s = focused ? p.PlayerFocusSpeed : p.PlayerSpeed;
    int32_t dx = right ? s : left ? -s : 0;
    int32_t dy = down ? s : up ? -s : 0;
    if (dx != 0 && dy != 0) {
        dx = dx * 100 / 141;
        dy = dy * 100 / 141;
    }
    pl.x += dx;
    pl.y += dy;
    // 5. The field's bounds; after stage 7 the field covers the screen.
    if (p.wholeScreen) {
        pl.x = Clamp(pl.x, 1400, 62600);
        pl.y = Clamp(pl.y, 2500, 46400);
    } else {
        pl.x = Clamp(pl.x, 15600, 48500);
        pl.y = Clamp(pl.y, 4500, 44400);
    }
    // 6. The death timer.
    if (pl.deathTimer > 0) pl.deathTimer -= 1;
    // 7. The sub-unit stays where focusing began until its hold has run out.
    if (HasSubUnit()) {
        if (p.PauseState < 2) p.ShotAnchorHold -= 1;
        DrawGraphAt(p.ShotAnchorX / 100 - 23, p.ShotAnchorY / 100 - 23, Res().SubUnitGraph, 1);
        if (focused) {
            p.ShotAnchorHold = 60;
        } else if (p.ShotAnchorHold < 0) {
            p.ShotAnchorX = pl.x;
            p.ShotAnchorY = pl.y;
        }
    }
    // 8. The sprite frame, only in the frames the ship is shown.
    if (Mod(pl.deathTimer, 10) < 5) {
        int32_t frame = right ? 1 : left ? 2 : 0;
        p.PlayerSpriteFrame = focused ? frame + 3 : frame;
    }
}
