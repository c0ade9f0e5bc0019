// The on-screen keyboard that names a ranking entry (scene 113) and a saved replay (scene 114): 96
// glyph cells in six rows, the last cell ending the entry.
#include <algorithm>
#include <cstring>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "library/redivuv.h"

namespace {

// Each keyboard cell is numbered 16 × row + column, 0..95, and that number is also the glyph drawn
// in the cell and stored in the name.
constexpr int kColumns = 16;
constexpr int kRows = 6;
constexpr int kMaxName = 10;

// Ten blanks with the typed cells over the first places.
void TypedName(int32_t out[10]) {
    const int length = NameLength();
    for (int i = 0; i < kMaxName; ++i) out[i] = i < length ? ScoreFile().nameBuffer[i] : kGlyphBlank;
}

void SetHeaderName(const int32_t name[10]) {
    for (int i = 0; i < kMaxName; ++i) ReplayHeaderSet(kHeaderName + 4 * i, name[i]);
}

// From scene 113 it writes the name into the new ranking row and the replay header, saves the
// score file and moves to scene 114. When the run's replay cannot be saved it goes to scene 0
// instead. From scene 114 it writes the header name, saves the replay into its slot and moves to
// 115.
void FinishEntry() {
    ShellState& sh = Shell();
    int32_t name[10];
    TypedName(name);
    if (sh.SceneNumber == 114) {
        SetHeaderName(name);
        PlayDecideSound();
        SaveReplayFile();
        sh.SceneNumber = 115;
        SaveScoreFile();
        return;
    }
    PlayDecideSound();
    sh.SceneNumber = 114;
    const int table = RankingTableIndex(Play().Difficulty, Player().PlayerCharacter);
    // NewEntryRow is clamped so that a stray value still picks one of the ten rows of the table.
    RankingEntry& entry = ScoreFile().ranking[table][std::clamp(Screens().NewEntryRow, 0, 9)];
    std::memcpy(entry.name, name, sizeof entry.name);
    SetHeaderName(entry.name);
    SaveScoreFile();
    if (!RunReplayCanBeSaved()) sh.SceneNumber = 0;
}

} // namespace

int NameLength() {
    // The length comes from "score.dat": a damaged value must not reach past the ten cells.
    int& length = ScoreFile().nameLength;
    length = std::clamp(length, 0, kMaxName);
    return length;
}

void DrawTypedName(int y) {
    const int length = NameLength();
    for (int i = 0; i < length; ++i) DrawGlyph(120 + 16 * i, y, ScoreFile().nameBuffer[i]);
    // The cursor stands after the last cell, but on the tenth place once the name is full: length
    // 10 gives x = 120 + 16 × 9 = 264.
    DrawGraphAt(120 + 16 * std::min(length, kMaxName - 1), y, Res().cursorGraph, 1);
}

void NameEntryKeyboard() {
    ShellState& sh = Shell();
    ScoreRecord& rec = ScoreFile();
    int& column = sh.NameCursorColumn;
    int& row = sh.NameCursorRow;
    // The cursor is clamped first because the wrap below corrects a step of at most one grid size.
    column = std::clamp(column, 0, kColumns - 1);
    row = std::clamp(row, 0, kRows - 1);

    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) DrawGlyph(71 + 28 * c, 305 + 28 * r, kColumns * r + c);
    // The grid is drawn under the caller's blend, and then the chosen cell is drawn again without
    // blending.
    SetDrawBlend(rdv::kBlendNone, 0);
    DrawGlyph(71 + 28 * column, 305 + 28 * row, kColumns * row + column);
    DrawGraphAt(67 + 28 * column, 303 + 28 * row, Res().cursorGraph, 1);

    UpdateMenuKeyRepeat();
    // With Shift held each move goes two cells: right from column 15 reaches 17, which wraps to 1.
    const int step = ShiftHeld(sh.LiveKeyBuffer) ? 2 : 1;
    const struct {
        MenuRepeatKey key;
        int dx, dy;
    } kMoves[] = {{kRepeatUp, 0, -1}, {kRepeatDown, 0, 1}, {kRepeatLeft, -1, 0}, {kRepeatRight, 1, 0}};
    for (const auto& move : kMoves) {
        if (!MenuKeyActs(move.key)) continue;
        column += move.dx * step;
        row += move.dy * step;
        PlayMoveSound();
    }
    if (row < 0) row += kRows;
    if (row > kRows - 1) row -= kRows;
    if (column < 0) column += kColumns;
    if (column > kColumns - 1) column -= kColumns;

    const int cell = kColumns * row + column;
    if (MenuKeyActs(kRepeatZ)) {
        // Any cell but the end cell appends its glyph to the name.
        if (cell != kGlyphEnd) {
            int length = NameLength();
            // An eleventh cell replaces the tenth.
            if (length == kMaxName) length = kMaxName - 1;
            PlayDecideSound();
            rec.nameBuffer[length] = cell;
            rec.nameLength = length + 1;
        } else {
            FinishEntry();
        }
    }
    if (MenuKeyActs(kRepeatEsc)) {
        PlayCancelSound();
        // Esc is consumed only when it removes a cell. With an empty name it stays active for the
        // rest of the frame.
        if (NameLength() > 0) {
            rec.nameLength -= 1;
            ConsumeMenuKey(kRepeatEsc);
        }
    }
}
