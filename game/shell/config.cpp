// The configuration (scene 20: window, colour depth, volumes, starting level) and the joypad key
// configuration (scene 21: the button of each action and the stick threshold).
#include <algorithm>

#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

// A drawing position handed to DrawGraphAt, as x and y on the screen.
struct Place {
    int x, y;
};
// One position per ConfigRow, in row order; each label is drawn dimmed, then the cursor's row is
// drawn again at full strength over it.
constexpr Place kConfigLabels[8] = {{32, 85}, {33, 133}, {35, 180}, {33, 228},
                                    {28, 276}, {33, 328}, {33, 376}, {33, 424}};
// Entries 0 and 1 are window mode 0 and 1; entries 2 and 3 are colour depth 32 and 16.
constexpr Place kConfigOptions[4] = {{252, 80}, {446, 82}, {292, 129}, {465, 131}};
// Rows 0..6 are the seven button actions, row 7 the stick threshold and row 8 the way out, which
// reuses the configuration's exit label.
constexpr Place kKeyLabels[9] = {{30, 86},  {30, 128}, {30, 168}, {30, 210}, {30, 251},
                                 {30, 292}, {30, 331}, {33, 373}, {33, 415}};

enum ConfigRow { kRowWindow, kRowDepth, kRowMusic, kRowEffects, kRowLevel, kRowKeys, kRowDefaults, kRowExit };
constexpr int kKeyRowStick = 7;
constexpr int kKeyRowExit = 8;

void ApplyMusicVolume() {
    const int track = Shell().CurrentBgm;
    if (track < 0 || track > 18) return;
    SetSoundHandleVolume(std::clamp(ScoreFile().musicVolume, 0, 10) * 25, Res().bgm[track]);
}

// The first `count` of the ten volume blocks on a line, under the caller's blend.
void DrawVolumeBlocks(int y, int count) {
    for (int i = 0; i < count; ++i) DrawGraphAt(310 + 20 * i, y, Res().volumeBlockGraph, 1);
}

// Gives +1 for right, -1 for left, and 0 when both or neither act.
int Step(bool left, bool right) { return (right ? 1 : 0) - (left ? 1 : 0); }

} // namespace

void GameConfigScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    ScoreRecord& rec = ScoreFile();
    const GameResources& res = Res();

    CloseOpenReplayFile();
    sh.RequestedBgm = 0;
    DrawMenuPicture();
    DrawMenuBackground();
    // Everything is drawn first at blend 130 as the dimmed layer; the cursor row, the chosen
    // options and the set volume are drawn again later without blend, so only those stand out.
    SetDrawBlend(rdv::kBlendAlpha, 130);
    DrawGraphAt(35, 5, res.gameConfigGraph, 1);
    for (int k = 0; k < 8; ++k) DrawGraphAt(kConfigLabels[k].x, kConfigLabels[k].y, res.configLabels[k], 1);
    for (int k = 0; k < 4; ++k) DrawGraphAt(kConfigOptions[k].x, kConfigOptions[k].y, res.configOptions[k], 1);
    DrawVolumeBlocks(184, 10);
    DrawVolumeBlocks(234, 10);
    SetDrawBlend(rdv::kBlendNone, 0);

    UpdateMenuKeyRepeat();
    MoveCursorUpDown(scr.ConfigCursor);
    // Keeps the cursor in 0..7 so that it always indexes kConfigLabels and the switch below.
    scr.ConfigCursor = std::clamp(scr.ConfigCursor, 0, 7);
    const bool left = MenuKeyActs(kRepeatLeft);
    const bool right = MenuKeyActs(kRepeatRight);
    // The move sound plays only on rows that react to left and right.
    if ((left || right) && scr.ConfigCursor <= kRowLevel) PlayMoveSound();

    for (int i = 0; i < 5; ++i) {
        // Marker 0 is always lit and marker i is lit when startingLevel is at least i+1, so level
        // 3 lights markers 0, 1 and 2.
        const bool lit = i == 0 || rec.startingLevel >= i + 1;
        DrawGraphAt(343 + 30 * i, 289, lit ? res.betGraph[0] : res.betGraph[2], 1);
    }

    const Place& label = kConfigLabels[scr.ConfigCursor];
    DrawGraphAt(label.x, label.y, res.configLabels[scr.ConfigCursor], 1);
    const bool z = MenuKeyActs(kRepeatZ);
    switch (scr.ConfigCursor) {
    case kRowWindow:
        if (left) rec.windowMode = 0;
        if (right) rec.windowMode = 1;
        break;
    case kRowDepth:
        if (left) rec.colourDepth = 32;
        if (right) rec.colourDepth = 16;
        break;
    case kRowMusic:
        rec.musicVolume = std::clamp(rec.musicVolume + Step(left, right), 0, 10);
        ApplyMusicVolume();
        break;
    case kRowEffects:
        rec.soundEffectVolume = std::clamp(rec.soundEffectVolume + Step(left, right), 0, 10);
        ApplySoundEffectVolume();
        break;
    case kRowLevel: rec.startingLevel = std::clamp(rec.startingLevel + Step(left, right), 1, 5); break;
    case kRowKeys:
        // The file is saved before the key configuration opens, so a later Esc here reloads these
        // changes rather than losing them.
        if (z) {
            PlayDecideSound();
            SaveScoreFile();
            scr.KeyConfigCursor = 0;
            sh.SceneNumber = 21;
        }
        break;
    case kRowDefaults:
        // The defaults are set but not saved: Esc still brings back the saved values.
        if (z) {
            PlayCancelSound();
            rec.colourDepth = 32;
            rec.windowMode = 0;
            rec.startingLevel = 3;
            rec.musicVolume = 10;
            rec.soundEffectVolume = 5;
            ApplyMusicVolume();
            ApplySoundEffectVolume();
        }
        break;
    // kRowExit saves and returns to scene 0.
    default:
        if (z) {
            PlayDecideSound();
            SaveScoreFile();
            sh.SceneNumber = 0;
        }
        break;
    }

    // Any windowMode other than 1 highlights option 0.
    const Place& window = kConfigOptions[rec.windowMode == 1 ? 1 : 0];
    DrawGraphAt(window.x, window.y, res.configOptions[rec.windowMode == 1 ? 1 : 0], 1);
    // A colour depth other than 32 or 16 highlights neither option.
    if (rec.colourDepth == 32 || rec.colourDepth == 16) {
        const int k = rec.colourDepth == 32 ? 2 : 3;
        DrawGraphAt(kConfigOptions[k].x, kConfigOptions[k].y, res.configOptions[k], 1);
    }
    DrawVolumeBlocks(184, std::clamp(rec.musicVolume, 0, 10));
    DrawVolumeBlocks(234, std::clamp(rec.soundEffectVolume, 0, 10));

    // Esc drops every change since the last save.
    if (MenuKeyActs(kRepeatEsc)) {
        PlayCancelSound();
        sh.SceneNumber = 0;
        // Reloading drops every unsaved change, and both volumes are applied again so the sound
        // matches the reloaded record.
        LoadScoreFile();
        ApplySoundEffectVolume();
        ApplyMusicVolume();
    }
}

void KeyConfigScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    ScoreRecord& rec = ScoreFile();
    const GameResources& res = Res();

    DrawMenuPicture();
    DrawMenuBackground();
    SetDrawBlend(rdv::kBlendAlpha, 130);
    DrawGraphAt(50, 8, res.keyConfigGraph, 1);
    for (int k = 0; k < 8; ++k) DrawGraphAt(kKeyLabels[k].x, kKeyLabels[k].y, res.keyConfigLabels[k], 1);
    DrawGraphAt(kKeyLabels[8].x, kKeyLabels[8].y, res.configLabels[7], 1);
    for (int k = 0; k < 7; ++k) {
        DrawGraphAt(333, 92 + 41 * k, res.keyConfigLabels[8], 1);
        DrawGlyphNumber(430, 86 + 41 * k, 16, rec.padButtons[k], 2);
    }
    // Shown as 100 minus the threshold, so a threshold of 30 shows 70; ReadKeys needs the stick
    // beyond ten times the threshold.
    DrawGlyphNumber(375, 371, 16, 100 - rec.stickThreshold, 3);
    SetDrawBlend(rdv::kBlendNone, 0);

    UpdateMenuKeyRepeat();
    MoveCursorUpDown(scr.KeyConfigCursor);
    scr.KeyConfigCursor = std::clamp(scr.KeyConfigCursor, 0, kKeyRowExit);
    const bool left = MenuKeyActs(kRepeatLeft);
    const bool right = MenuKeyActs(kRepeatRight);
    if ((left || right) && scr.KeyConfigCursor <= 4) PlayMoveSound();
    const int row = scr.KeyConfigCursor;
    const int labelGraph = row == kKeyRowExit ? res.configLabels[7] : res.keyConfigLabels[row];
    DrawGraphAt(kKeyLabels[row].x, kKeyLabels[row].y, labelGraph, 1);

    // While a button row is selected, any held button is taken at once; with no button held the
    // mapping stays.
    if (row < kKeyRowStick) {
        // The highest button held takes the action.
        const int raw = GetPadInputBits(rdv::kPad1);
        unsigned bits = raw > 0 ? static_cast<unsigned>(raw) >> rdv::kPadButtonShift : 0;
        if (bits > 0) {
            int number = 0;
            // Counts shifts until no bits remain, giving the position of the highest held button
            // counted from 1, as ReadKeys counts; bits 0b101 give button 3.
            while (bits != 0) {
                bits >>= 1;
                ++number;
            }
            rec.padButtons[row] = number;
        }
    } else if (row == kKeyRowStick) {
        // Shift gives steps of 1 instead of 10; left raises the threshold, right lowers it, within
        // 1..99.
        const int step = ShiftHeld(sh.LiveKeyBuffer) ? 1 : 10;
        if (left) rec.stickThreshold += step;
        if (right) rec.stickThreshold -= step;
        rec.stickThreshold = std::clamp(rec.stickThreshold, 1, 99);
    } else if (MenuKeyActs(kRepeatZ)) {
        PlayDecideSound();
        sh.SceneNumber = 20;
        SaveScoreFile();
    }
}
