// The title menu (scene 0): the logo, the seven menu items and where each one leads.
#include <algorithm>

#include "game/play/gamemath.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

struct Place {
    int x, y;
};
// Screen positions of the item graphics, indexed like res.titleItems and TitleCursor; the last
// one, index 6, is the exit item.
constexpr Place kTitleItems[7] = {{245, 195}, {228, 231}, {234, 266}, {232, 301}, {234, 338}, {240, 374}, {257, 411}};
constexpr int kItemExit = 6;

} // namespace

void TitleMenuScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    const GameResources& res = Res();

    // These resets run on every frame the title is shown, so a replay left open by an earlier
    // scene is closed and playback and the requested music are cleared.
    CloseOpenReplayFile();
    sh.ReplayPlayback = 0;
    sh.RequestedBgm = 0;

    DrawMenuPicture();
    DrawMenuBackground();
    const int frame = Play().StageFrame;
    DrawGraphAt(80, 0, res.titleLogo[0], 1);
    // The overlay shows only in the first 240 frames of each 480-frame cycle, where the sine is
    // not negative. Frame 120 gives alpha 255 * sin(pi / 2) = 255; frames 0 and 240 give 0.
    if (frame % 480 < 240) {
        SetDrawBlend(rdv::kBlendAlpha, Trunc(255 * Sin(frame * kGamePi / 240)));
        DrawGraphAt(80, 0, res.titleLogo[1], 1);
    }
    // All seven items are drawn dimmed at alpha 130. Blending is reset before the cursor's item is
    // drawn again at full strength, which is what highlights it.
    SetDrawBlend(rdv::kBlendAlpha, 130);
    for (int k = 0; k < 7; ++k) DrawGraphAt(kTitleItems[k].x, kTitleItems[k].y, res.titleItems[k], 1);
    SetDrawBlend(rdv::kBlendNone, 0);

    UpdateMenuKeyRepeat();
    MoveCursorUpDown(scr.TitleCursor);
    // The clamp keeps the index into kTitleItems and res.titleItems within 0..6 whatever
    // MoveCursorUpDown left.
    scr.TitleCursor = std::clamp(scr.TitleCursor, 0, kItemExit);
    const Place& at = kTitleItems[scr.TitleCursor];
    DrawGraphAt(at.x, at.y, res.titleItems[scr.TitleCursor], 1);

    // The next scene is chosen by writing SceneNumber; only items 4 and 5 consume the Z press
    // first.
    if (MenuKeyActs(kRepeatZ)) {
        PlayDecideSound();
        switch (scr.TitleCursor) {
        case 0: sh.SceneNumber = 1; break;
        case 1: sh.SceneNumber = 2; break;
        case 2: sh.SceneNumber = 5; break;
        case 3:
            LoadScoreFile();
            sh.SceneNumber = 10;
            break;
        case 4:
            ConsumeMenuKey(kRepeatZ);
            sh.SceneNumber = 11;
            scr.MusicFadeCounter = 0;
            scr.MusicPreviousTrack = 0;
            break;
        case 5:
            ConsumeMenuKey(kRepeatZ);
            sh.SceneNumber = 20;
            break;
        // The exit item (6) leads to scene 1000, the same scene a second Esc chooses.
        default: sh.SceneNumber = 1000; break;
        }
    }
    // A first Esc moves to the exit item, a second one leaves.
    if (MenuKeyActs(kRepeatEsc)) {
        // The cursor is tested before the next lines set it, so only an Esc pressed while the exit
        // item is already selected ends the menu. A Z and an Esc in the same frame both take
        // effect, and the Esc branch runs last.
        if (scr.TitleCursor == kItemExit) sh.SceneNumber = 1000;
        PlayCancelSound();
        scr.TitleCursor = kItemExit;
    }
}
