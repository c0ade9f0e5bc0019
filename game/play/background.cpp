// The stage background: each stage's scrolling layers with their fades, tints and swaps, then the
// bomb flash, the score pop-ups of collected items, the notice pop-ups and the paused sub-unit.
#include "game/play/digits.h"
#include "game/play/gamemath.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

namespace {

constexpr int kFieldX = 145;

int* Layers() {
    return Res().StageBackgroundGraphs;
}

// Layer y offsets scale the scroll value by a per-stage factor, cut toward zero.
int32_t Scrolled(double factor) {
    return Trunc(factor * Play().StageScroll);
}

void DrawLayer(int layer, int y) {
    DrawGraphAt(kFieldX, y, Layers()[layer], 1);
}

void DrawLayerBlended(int layer, int y, int alpha) {
    SetDrawBlend(rdv::kBlendAlpha, alpha);
    DrawLayer(layer, y);
    SetDrawBlend(rdv::kBlendNone, 0);
}

// A tinted layer; white again right after, so that nothing later inherits the tint.
void DrawLayerTinted(int layer, int y, int red, int green, int blue) {
    SetDrawBrightness(red, green, blue);
    DrawLayer(layer, y);
    SetDrawBrightness(255, 255, 255);
}

void SwapLayer(int layer, const char* path) {
    DeleteGraphHandle(Layers()[layer], 0);
    Layers()[layer] = LoadGraphFromFile(path, 0);
}

// Stage 6's swaps and cross-fade and the dimming of stage 3: state that only frames of play change.
// They run whether or not a bomb blanks the layers, and each swap runs once.
void AdvanceStageState() {
    PlayState& p = Play();
    if (p.PauseState >= 2) return;
    const int32_t f = p.StageFrame;
    if (p.stage == 6) {
        if (f < 10181) p.Stage6SwapDone[0] = p.Stage6SwapDone[1] = 0;
        if (f == 10181 && !p.Stage6SwapDone[0]) {
            SwapLayer(0, "Data/img/back/stage6-01b.jpg");
            p.Stage6SwapDone[0] = 1;
        }
        if (f >= 10181 && f <= 11499 && p.BackgroundFade >= 0) p.BackgroundFade -= 1;
        if (f == 11500 && !p.Stage6SwapDone[1]) {
            p.StageScroll = 0.0;
            SwapLayer(1, "Data/img/back/stage6-02b.jpg");
            p.Stage6SwapDone[1] = 1;
        }
        if (f >= 11581 && p.BackgroundFade < 255) p.BackgroundFade += 1;
    }
    if (p.stage == 7 && !p.wholeScreen && p.BackgroundFade >= 1 && p.BackgroundFade <= 254)
        p.BackgroundFade -= 2;
    if (p.stage == 3 && f > 20000 && p.DialogueStep == 10000) {
        const int32_t c = p.BossPhaseCount;
        int32_t& v = p.Stage3Dim;
        if (c < 2)
            v = 255;
        else if (c <= 3) {
            if (v > 35) v -= 2;
        } else if (c <= 5) {
            if (v > 100) v -= 2;
        } else if (c <= 9) {
            if (v < 200) v += 2;
        } else if (v > 90) {
            v -= 2;
        }
    }
}

void DrawStage3() {
    const PlayState& p = Play();
    const int32_t f = p.StageFrame;
    const int y1 = Scrolled(0.9) - 3520;
    if (f < 2900 || (f > 19000 && p.DialogueStep != 10000)) DrawLayer(0, y1);
    if (f >= 2700 && f <= 19000) {
        const int y2 = Scrolled(0.9) - 2020;
        if (f < 2900)
            DrawLayerBlended(1, y2, Trunc(255 * Sin((f - 2700) * kGamePi / 400)));
        else
            DrawLayer(1, y2);
    }
    if (f > 20000 && p.DialogueStep == 10000) DrawLayerTinted(0, y1, p.Stage3Dim, p.Stage3Dim, p.Stage3Dim);
}

// Stage 4 reddens and then darkens as it goes.
void DrawStage4() {
    const int32_t f = Play().StageFrame;
    int red = 65, other = 45;
    if (f <= 1500) {
        red = 255;
        other = 245;
    } else if (f <= 1800) {
        const int t = f - 1500;
        red = 255 - Trunc(0.15 * t);
        other = 235 - Trunc(0.3 * t);
    } else if (f <= 6100) {
        red = 225;
        other = 145;
    } else if (f <= 6600) {
        const int t = f - 6100;
        red = 225 - Trunc(0.32 * t);
        other = 145 - Trunc(0.2 * t);
    }
    DrawLayerTinted(0, Scrolled(1.89) - 13470, red, other, other);
}

void DrawStage5() {
    const int32_t f = Play().StageFrame;
    const bool boss = Play().BossGaugeMax > 0;
    const int s = Scrolled(0.5);
    if (f < 1800 || (boss && f < 5000)) DrawLayer(1, s - 1930);
    if ((f > 6960 && !boss) || f > 8960) DrawLayer(0, s - 4780);
    if (f > 1700 && f < 6700 && !boss) DrawLayerTinted(0, s - 4880, 155, 155, 255);
    if (f >= 1701 && f <= 8999 && boss) DrawLayer(2, s - 4980);
}

void DrawStage6() {
    const int32_t f = Play().StageFrame;
    const int32_t c = Play().BackgroundFade;
    const int s = Scrolled(1.0);
    if (f < 10000) DrawLayer(0, s - 3500);
    if (f >= 10181 && f <= 11500) {
        DrawLayerBlended(1, -80 - s, 255 - c);
        if (c > 0) DrawLayerBlended(0, 9 - s, c);
    }
    if (f >= 11500) {
        if (c < 255) DrawLayerBlended(1, s - 1336, 255 - c);
        DrawLayerBlended(2, s - 860, c);
    }
}

void DrawStandardPicture(int alpha) {
    SetDrawBlend(rdv::kBlendAlpha, alpha);
    DrawGraphAt(0, 0, Res().standardGraph, 0);
    SetDrawBlend(rdv::kBlendNone, 0);
}

// Stage 7 closes into the plain picture behind the menus.
void DrawStage7() {
    const PlayState& p = Play();
    const int32_t closing = p.BackgroundFade;
    if (p.wholeScreen) {
        DrawStandardPicture(closing);
        return;
    }
    if (p.StageFrame > 4000 && p.BossPhaseCount < 13) {
        DrawGraphAt(kFieldX, 0, Layers()[1], 0);
        return;
    }
    const int y = 2 * Scrolled(1.0) - 7080;
    if (closing >= 1 && closing <= 254)
        DrawLayerBlended(0, y, closing);
    else
        DrawLayer(0, y);
    if (closing < 255) DrawStandardPicture(255 - closing);
}

void DrawLayers() {
    switch (Play().stage) {
    case 1:
        DrawLayer(0, Scrolled(0.64) - 3120);
        break;
    case 2:
        DrawLayer(0, Scrolled(0.5) - 2690);
        break;
    case 3:
        DrawStage3();
        break;
    case 4:
        DrawStage4();
        break;
    case 5:
        DrawStage5();
        break;
    case 6:
        DrawStage6();
        break;
    case 7:
        DrawStage7();
        break;
    default:
        break;
    }
}

bool PlayAdvances() {
    return Play().PauseState < 2 && Play().GameOverState == 0;
}

// Collected items show their value, rising 0.3 px a frame until the count reaches 10000.
void DrawItemPopUps() {
    for (ItemRecord& item : g_items) {
        if (item.inUse < 10000) continue;
        const int64_t value = static_cast<int64_t>(item.shownValue) * 10;
        const bool red = item.ItemKind == 8 || item.ItemKind == 9;
        if (red || item.shownValue > 0)
            DrawDigits(red ? Res().digitsRed : Res().digitsWhite, value, item.x / 100 + 16,
                       (item.y - 650) / 100, 8, 1, 19);
        if (PlayAdvances()) {
            item.inUse -= 1;
            item.y -= 30;
            if (item.inUse == 10000) item.inUse = 0;
        }
    }
}

// Notices show above the ship where it was when they started, rising half a pixel a frame.
void DrawNotices() {
    PlayState& p = Play();
    for (int k = 0; k < 4; ++k) {
        int32_t& timer = p.NoticeTimer[k];
        if (timer == 60) {
            p.NoticeX[k] = Player().x + 1000;
            p.NoticeY[k] = Player().y - 8000;
        }
        if (timer <= 0) continue;
        DrawGraphAt(p.NoticeX[k] / 100, p.NoticeY[k] / 100 - (60 - timer) / 2, Res().noticeGraph[k], 1);
        if (PlayAdvances()) timer -= 1;
    }
}

} // namespace

void DrawStageBackground() {
    PlayState& p = Play();
    const PlayerState& pl = Player();
    AdvanceStageState();
    // A bomb blanks the field while its timer runs.
    if (pl.bombTimer < 0) DrawLayers();

    // Leaves the blend at 0 for what follows, hiding it while the last results show.
    if (p.BetweenStagesFlag == 1 && p.wholeScreen) SetDrawBlend(rdv::kBlendAlpha, 0);
    if (pl.bombTimer > 0) {
        const int t = pl.bombTimer;
        SetDrawBlend(rdv::kBlendAlpha, 2 * t + 105);
        DrawGraphRotated(pl.x / 100, pl.y / 100, Trunc(30 * Sin((60 - t) * kGamePi / 120)), 1.0,
                         Res().SubUnitGraph, 1, 0);
        SetDrawBlend(rdv::kBlendNone, 0);
    }
    DrawItemPopUps();
    DrawNotices();

    // The sub-unit: in every frame for the first character's weapon 2, in paused frames for the
    // second character's beams (otherwise the ship's movement draws it).
    const bool anchorShots = pl.PlayerCharacter == 0 && pl.weapon == 2;
    const bool anchorBeams = pl.PlayerCharacter == 1 && (pl.weapon == 1 || pl.weapon == 4);
    if (anchorShots || (anchorBeams && p.PauseState >= 2))
        DrawGraphAt(p.ShotAnchorX / 100 - 23, p.ShotAnchorY / 100 - 23, Res().SubUnitGraph, 1);
}
