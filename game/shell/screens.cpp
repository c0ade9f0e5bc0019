// The screens' shared state and helpers: key tests, menu sounds, glyph-cell numbers and names, the
// rows and captions of the ranking and replay lists, digit images and the replay header's fields.
#include "game/shell/screens.h"

#include <algorithm>

#include "game/play/digits.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "library/redivuv.h"

ScreenState g_screens;

// True only on the frame the key's repeat counter equals exactly 30, so a held key acts once and
// then again only when the counter returns to 30.
bool MenuKeyActs(MenuRepeatKey key) { return Shell().menuRepeat[key] == 30; }

// The counter drops from 30 to 29, so a later MenuKeyActs of the same key in this frame reads
// false.
void ConsumeMenuKey(MenuRepeatKey key) { Shell().menuRepeat[key] -= 1; }

bool ShiftHeld(const uint8_t* keys) { return keys[rdv::kKeyLeftShift] == 1 || keys[rdv::kKeyRightShift] == 1; }

bool CtrlHeld(const uint8_t* keys) { return keys[rdv::kKeyLeftCtrl] == 1 || keys[rdv::kKeyRightCtrl] == 1; }

// Up and Down are tested independently: if both act in one frame the cursor ends where it began
// and the move sound plays twice. Nothing here bounds the cursor.
void MoveCursorUpDown(int32_t& cursor) {
    if (MenuKeyActs(kRepeatUp)) {
        cursor -= 1;
        PlayMoveSound();
    }
    if (MenuKeyActs(kRepeatDown)) {
        cursor += 1;
        PlayMoveSound();
    }
}

void PlayMoveSound() { PlaySoundHandle(Res().moveSound, rdv::kPlayBack, 1); }
void PlayDecideSound() { PlaySoundHandle(Res().decideSound, rdv::kPlayBack, 1); }
void PlayCancelSound() { PlaySoundHandle(Res().soundCancel, rdv::kPlayBack, 1); }

// With no replay file open this does nothing, and PauseState stays as it was.
void CloseOpenReplayFile() {
    ShellState& sh = Shell();
    if (!sh.ReplayFile) return;
    CloseReplayFile();
    Play().PauseState = 0;
}

void DrawMenuPicture() { DrawGraphAt(0, 0, Res().standardGraph, 0); }

// Difficulty 1..4 gives 0..3, and character 1 adds 4, while any other character counts as 0. For
// example, difficulty 3 with character 1 gives 2 + 4 = 6, and difficulty 9 with character 5 gives
// 3.
int RankingTableIndex(int difficulty, int character) {
    return std::clamp(difficulty - 1, 0, 3) + 4 * (character == 1 ? 1 : 0);
}

void DrawGlyph(int x, int y, int cell) {
    if (cell < 0 || cell >= kGlyphCells) return;
    DrawGraphAt(x, y, Res().wordList[cell], 1);
}


// The digit routine is given the x of the last digit. With x 330, step 12 and 8 digits, that is
// 330 + 84 = 414.
void DrawGlyphNumber(int x, int y, int step, int64_t value, int digits) {
    DrawFixedDigits(Res().wordList + kGlyphDigit0, value, x + step * (digits - 1), y, step, digits);
}

void DrawGlyphName(int y, const int32_t name[10]) {
    for (int i = 0; i < 10; ++i) DrawGlyph(120 + 16 * i, y, name[i]);
}

void DrawRowNumber(int y, int number) {
    DrawGlyph(30, y, 13);
    DrawGlyph(46, y, 46);
    DrawGlyph(62, y, 80);
    DrawDigits(Res().wordList + kGlyphDigit0, number, 84, y, 12, 1, 2);
}

void DrawRowScore(int y, int64_t score) {
    DrawGlyphNumber(330, y, 12, score, 8);
    // The fixed zero sits one step after the score's last digit at 414.
    DrawGlyph(426, y, kGlyphDigit0);
}

// The year's digits run from 500 to 536, with separators at 548 and 584, the month at 560..572 and
// the day at 596..608.
void DrawRowDate(int y, int year, int month, int day) {
    DrawGlyphNumber(500, y, 12, year, 4);
    DrawGlyph(548, y, 62);
    DrawGlyphNumber(560, y, 12, month, 2);
    DrawGlyph(584, y, 62);
    DrawGlyphNumber(596, y, 12, day, 2);
}

void DrawRecordCaption(int y, int value) {
    static const int kRecord[6] = {17, 4, 2, 14, 17, 3};
    for (int i = 0; i < 6; ++i) DrawGlyph(380 + 16 * i, y, kRecord[i]);
    DrawGlyph(476, y - 2, 92);
    DrawGraphAt(493, y + 7, Res().betGraph[0], 1);
    DrawGlyph(515, y, 61);
    // Four digits at step 16 from 530 end at 578, which is the same span the blanks cover.
    if (value < 0) {
        for (int i = 0; i < 4; ++i) DrawGlyph(530 + 16 * i, y, kGlyphDefault);
    } else {
        DrawGlyphNumber(530, y, 16, value, 4);
    }
}

void DrawDigitsRight(const int* set, int rightX, int y, int64_t value, int digits) {
    DrawFixedDigits(set, value, rightX, y, 8, digits);
}

// Brightness is put back to full afterwards so that later draws are not dimmed.
void DrawCharacterIcons(int bright) {
    for (int c = 0; c < 2; ++c) {
        const int level = c == bright ? 255 : 100;
        SetDrawBrightness(level, level, level);
        DrawGraphAt(290 + 40 * c, 8, Res().characterIcons[c], 1);
    }
    SetDrawBrightness(255, 255, 255);
}
