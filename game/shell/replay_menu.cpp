// The replay list (scenes 6 and 114): forty slots in four pages of ten. Scene 6 plays a saved run
// back from a chosen stage; scene 114 saves the run just ended into a chosen slot under a typed name.
#include <algorithm>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

// Draws glyph 84, then the icon for difficulty 1..4 from replayLevelIcons[difficulty - 1], then
// glyph 85. Any other difficulty gets only the two glyphs, which keeps the index inside the four
// icons.
void DrawDifficultyIcon(int y, int difficulty) {
    DrawGlyph(440, y, 84);
    if (difficulty >= 1 && difficulty <= 4) DrawGraphAt(447, y, Res().replayLevelIcons[difficulty - 1], 1);
    DrawGlyph(468, y, 85);
}

// A slot found damaged after the list was made is shown and treated as empty from then on.
void MarkSlotEmpty(int slot) {
    // A score of -1 is the empty mark: DrawReplayListRow skips the score, icon and date for it,
    // and the scene's list-mode Z refuses it. A story of 0 makes the caption receive -1.
    ShellState& sh = Shell();
    for (int32_t& cell : sh.ReplayListName[slot]) cell = kGlyphDefault;
    sh.ReplayListScore[slot] = -1;
    sh.ReplayListStory[slot] = 0;
    sh.ReplayListMoneyEarned[slot] = 0;
}

// Draws seven stage rows 40 px apart from y 154. The row under ReplayStageCursor is drawn opaque
// and the rest at alpha 100. Stage i + 1's score is read at kHeaderScore + 4 * (i + 1); for
// example, stage 3 (i = 2) is at kHeaderScore + 12. The scene checks this same offset before it
// starts a playback.
void DrawStageRows() {
    const ScreenState& scr = Screens();
    for (int i = 0; i < 7; ++i) {
        const int y = 154 + 40 * i;
        if (i == scr.ReplayStageCursor)
            SetDrawBlend(rdv::kBlendNone, 0);
        else
            SetDrawBlend(rdv::kBlendAlpha, 100);
        DrawGraphAt(40, y + 6, Res().stageItems[i], 1);
        DrawGlyphNumber(150, y, 12, ReplayHeaderGet(kHeaderScore + 4 * (i + 1)), 8);
        DrawGlyph(246, y, kGlyphDigit0);
    }
    // Restores the opaque blend so that drawing after this call is not faded.
    SetDrawBlend(rdv::kBlendNone, 0);
}

// The run being saved, on the line above the list.
void DrawRunLine(int slot) {
    DrawRowDate(70, ReplayHeaderGet(kHeaderYear), ReplayHeaderGet(kHeaderMonth), ReplayHeaderGet(kHeaderDay));
    DrawRowNumber(70, slot + 1);
    DrawRowScore(70, Player().score);
    DrawDifficultyIcon(70, Play().Difficulty);
}

// Moves a value one step past either end to the other end, e.g. Wrap(-1, 10) = 9 and Wrap(4, 4) =
// 0. Values two or more steps out are not brought back into range.
int Wrap(int value, int count) { return value < 0 ? count - 1 : (value >= count ? 0 : value); }

} // namespace

// The slot number and name are drawn for every slot, and the score, difficulty and date only when
// the slot is not empty.
void DrawReplayListRow(int slot, int y) {
    const ShellState& sh = Shell();
    if (sh.ReplayListScore[slot] != -1) {
        DrawRowScore(y, sh.ReplayListScore[slot]);
        DrawDifficultyIcon(y, sh.ReplayListDifficulty[slot]);
        DrawRowDate(y, sh.ReplayListYear[slot], sh.ReplayListMonth[slot], sh.ReplayListDay[slot]);
    }
    DrawRowNumber(y, slot + 1);
    DrawGlyphName(y, sh.ReplayListName[slot]);
}

// Runs one frame of the list. Row, page and stage cursor are clamped first, so the slot is always
// within 0..39. For example, page 2, row 3 gives slot 23.
void ReplayMenuScene() {
    ShellState& sh = Shell();
    ScreenState& scr = Screens();
    const bool saving = sh.SceneNumber == 114;
    sh.ReplayListRow = std::clamp(sh.ReplayListRow, 0, 9);
    sh.ReplayListPage = std::clamp(sh.ReplayListPage, 0, 3);
    scr.ReplayStageCursor = std::clamp(scr.ReplayStageCursor, 0, 6);
    const int slot = sh.ReplayListRow + 10 * sh.ReplayListPage;

    sh.RequestedBgm = 0;
    DrawMenuPicture();
    // A character icon is shown only for a score of at least 1, so empty and zero-score slots pass
    // -1.
    DrawCharacterIcons(sh.ReplayListScore[slot] >= 1 ? sh.ReplayListCharacter[slot] : -1);
    DrawMenuBackground();
    SetDrawBlend(rdv::kBlendAlpha, 130);
    DrawGraphAt(33, 4, Res().replayModeGraph, 1);

    // Mode 1 is the second step: the stage choice when playing back, or name entry when saving.
    const bool typing = scr.ReplayMenuMode == 1;
    // All ten rows are drawn dimmed, and the selected row is then drawn again over its place at
    // full alpha (15 while in mode 1).
    for (int r = 0; r < 10; ++r) {
        SetDrawBlend(rdv::kBlendAlpha, typing ? 15 : 130);
        DrawReplayListRow(r + 10 * sh.ReplayListPage, 105 + 30 * r);
    }
    SetDrawBlend(rdv::kBlendAlpha, typing ? 15 : 255);
    DrawReplayListRow(slot, 105 + 30 * sh.ReplayListRow);
    SetDrawBlend(rdv::kBlendNone, 0);
    DrawRecordCaption(12, sh.ReplayListStory[slot] ? sh.ReplayListMoneyEarned[slot] : -1);

    bool playable = false;
    // The header is read again on every frame of the stage choice. A failed read empties the slot
    // and sends the scene back to the list.
    if (!saving && typing) {
        DrawReplayListRow(slot, 70);
        // A slot file may have gone or changed since the list was made.
        playable = ReadReplayHeader(slot, sh.ReplayHeaderBuffer);
        if (playable) {
            DrawStageRows();
        } else {
            MarkSlotEmpty(slot);
            scr.ReplayMenuMode = 0;
            PlayCancelSound();
        }
    }
    if (saving && typing) {
        DrawRunLine(slot);
        SetDrawBlend(rdv::kBlendAlpha, 100);
        NameEntryKeyboard();
        DrawTypedName(70);
    } else {
        UpdateMenuKeyRepeat();
    }

    // When saving, Z in list mode opens name entry for the selected slot, whether or not the slot
    // is empty.
    if (saving && scr.ReplayMenuMode == 0 && MenuKeyActs(kRepeatZ)) {
        PlayDecideSound();
        ConsumeMenuKey(kRepeatZ);
        scr.ReplayMenuMode = 1;
    }
    // When saving, Esc in the list leaves for scene 0. While typing, Esc returns to the list only
    // if no name has been typed yet.
    if (saving && MenuKeyActs(kRepeatEsc)) {
        if (scr.ReplayMenuMode == 0) {
            PlayCancelSound();
            ConsumeMenuKey(kRepeatEsc);
            sh.SceneNumber = 0;
        } else if (NameLength() == 0) {
            PlayCancelSound();
            scr.ReplayMenuMode = 0;
        }
    }
    if (!saving) {
        // This check comes before the list-mode Z below, so the Z that opens the stage choice
        // cannot also start a playback in the same frame. The chosen stage must have a nonzero
        // score in a header read this frame. Cursor 0 starts stage 1.
        if (scr.ReplayMenuMode == 1 && MenuKeyActs(kRepeatZ) && playable &&
            ReplayHeaderGet(kHeaderScore + 4 * (scr.ReplayStageCursor + 1)) != 0) {
            PlayDecideSound();
            ConsumeMenuKey(kRepeatZ);
            sh.PlaybackStartStage = scr.ReplayStageCursor + 1;
            sh.SceneNumber = 101;
            sh.ReplayPlayback = 1;
            if (!StartGameSession()) {
                // The slot could not start a playback after all: the list stays, as for a bad slot.
                PlayCancelSound();
                sh.ReplayPlayback = 0;
                sh.SceneNumber = 6;
            }
            // The mode is cleared whether or not the start succeeded, so the list shows again when
            // the scene comes back.
            scr.ReplayMenuMode = 0;
        }
        if (scr.ReplayMenuMode == 0 && MenuKeyActs(kRepeatZ) && sh.ReplayListScore[slot] != -1) {
            scr.ReplayMenuMode = 1;
            PlayDecideSound();
            ConsumeMenuKey(kRepeatZ);
            scr.ReplayStageCursor = 0;
        }
        if (MenuKeyActs(kRepeatEsc)) {
            if (scr.ReplayMenuMode == 0) {
                PlayCancelSound();
                sh.SceneNumber = 0;
            } else {
                scr.ReplayMenuMode = 0;
                PlayCancelSound();
            }
        }
    }
    // If the scene has become 115, the list mode is restored.
    if (sh.SceneNumber == 115) scr.ReplayMenuMode = 0;

    if (scr.ReplayMenuMode == 0) {
        // Each row lists a key, its row step and its page step. Opposite keys held together cancel
        // each other out.
        const int moves[4][3] = {{kRepeatUp, -1, 0}, {kRepeatDown, 1, 0}, {kRepeatLeft, 0, -1}, {kRepeatRight, 0, 1}};
        for (const auto& move : moves) {
            if (!MenuKeyActs(static_cast<MenuRepeatKey>(move[0]))) continue;
            sh.ReplayListRow += move[1];
            sh.ReplayListPage += move[2];
            PlayMoveSound();
        }
    } else if (!saving) {
        // The stage cursor moves only during the playback stage choice. In saving mode 1, the
        // keyboard has the keys.
        MoveCursorUpDown(scr.ReplayStageCursor);
    }
    // Rows do not carry into pages.
    sh.ReplayListPage = Wrap(sh.ReplayListPage, 4);
    scr.ReplayStageCursor = Wrap(scr.ReplayStageCursor, 7);
    // For example, Down on row 9 gives 10, which wraps to row 0 of the same page.
    sh.ReplayListRow = Wrap(sh.ReplayListRow, 10);
}
