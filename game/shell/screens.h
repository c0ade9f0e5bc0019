// The front-end screens' own state (cursors, the music room's crossfade, the ending's pages) and the
// small drawing and key helpers that every screen shares.
#pragma once

#include <cstdint>

#include "game/shell/state.h"

// Cursors and counters of the screens, kept between visits as the screens expect.
struct ScreenState {
    int32_t TitleCursor = 0;             // 0..6
    int32_t DifficultyCursor = 1;        // 0..3, Normal at start
    int32_t PracticeCursor = 0;          // 0..6
    int32_t RankingCharacterCursor = 0;  // 0..1 (the difficulty cursor is Shell().rankingPage)
    int32_t MusicRoomRow = 0;            // 0..9
    int32_t MusicRoomColumn = 0;         // 0..1
    int32_t MusicFadeCounter = 0;        // 255 down to 0 in steps of 5
    int32_t MusicPreviousTrack = 0;
    int32_t ConfigCursor = 0;            // 0..7
    int32_t KeyConfigCursor = 0;         // 0..8
    int32_t NewEntryRow = 0;             // 0..9, the ranking row the finished run took
    int32_t runYear = 0, runMonth = 0, runDay = 0; // the date the run ended
    int32_t ReplayStageCursor = 0;       // 0..6
    int32_t ReplayMenuMode = 0;          // 0 choosing a slot, 1 a stage or a name
    // The ending: two pictures crossfaded, the line counter and the page on screen.
    int32_t ShownEventPicture = -1, NextEventPicture = -1;
    int32_t EventFade = 0;
    int32_t EndingLine = 0;
    int32_t EndingPageStart = 0;
};

extern ScreenState g_screens;
inline ScreenState& Screens() { return g_screens; }

// --- Keys ---
// A menu key acts on the frame its repeat counter reads 30.
bool MenuKeyActs(MenuRepeatKey key);
// Lowers the key's counter by one so that no later test of this frame acts on the same press.
void ConsumeMenuKey(MenuRepeatKey key);
bool ShiftHeld(const uint8_t* keys);
// Up and Down (each when it acts) move a cursor by one with the move sound; the caller keeps it in range.
void MoveCursorUpDown(int32_t& cursor);
bool CtrlHeld(const uint8_t* keys);

// --- Sounds ---
void PlayMoveSound();
void PlayDecideSound();
void PlayCancelSound();

// --- Screens ---
// A screen outside play that finds the run's replay file still open closes it.
void CloseOpenReplayFile();
// The menu background picture, opaque over the whole screen.
void DrawMenuPicture();
// The two character icons at the top, `bright` at full brightness and the other dimmed (both dimmed
// when it is neither 0 nor 1).
void DrawCharacterIcons(int bright);
// The ranking table of a difficulty 1..4 and a character 0..1 (out-of-range values are kept inside).
int RankingTableIndex(int difficulty, int character);

// --- Glyph cells of the name-entry sheet (digits are cells 64..73) ---
constexpr int kGlyphCells = 96;
constexpr int kGlyphDigit0 = 64;
constexpr int kGlyphBlank = 94;
constexpr int kGlyphEnd = 95;
constexpr int kGlyphDefault = 59;
// Draws a cell; a cell outside the sheet (a damaged file) draws nothing.
void DrawGlyph(int x, int y, int cell);
// The last `digits` decimal places of value, most significant first, at x, x + step, ...
void DrawGlyphNumber(int x, int y, int step, int64_t value, int digits);
// Ten name cells at x 120 + 16 i.
void DrawGlyphName(int y, const int32_t name[10]);
// "No." and a number 1..99 (its tens digit only from 10), as the ranking and replay rows begin.
void DrawRowNumber(int y, int number);
// A score as eight digits and a fixed 0 (scores read ten times their stored value) at x 330..426.
void DrawRowScore(int y, int64_t score);
// A date as yyyy-mm-dd at x 500..608.
void DrawRowDate(int y, int year, int month, int day);
// "RECORD" and the level icon followed by four digits (or four blanks of cell 59 when value < 0),
// at x 380..578 on the caption line y.
void DrawRecordCaption(int y, int value);

// --- Digit images: the last digit at rightX, each further one 8 px to the left ---
void DrawDigitsRight(const int* set, int rightX, int y, int64_t value, int digits);

// The name-entry keyboard of scenes 113 and 114: draws and drives it once a frame.
void NameEntryKeyboard();
// The name typed so far and the cursor after it, at x 120 + 16 i on line y.
void DrawTypedName(int y);
// The stored name length, kept inside 0..10.
int NameLength();

// --- Music ---
// Forgets every loaded track (the library's handles went with it): for a new start of the library.
void ResetMusicTracks();
// The file of track 0..18, or null.
const char* BgmTrackPath(int track);
// The music volume of the configured level (level × 25) and the sound-effect volume of its level.
int MusicVolume();
int SoundEffectVolume();

// --- Loading ---
// The file of an enemy bullet kind 0..189 written into path: 1, or 0 for a kind without a picture.
int BulletKindFile(int kind, char* path, int size);
// The six colour codes of text and boxes (white, black, red, blue, yellow, the screen flash).
void InitColors();

// --- Run end and replay list ---
// Puts a score that beats the last entry into a ranking table of ten, best first: the row it took,
// or -1 when it does not enter.
int InsertRankingEntry(RankingEntry table[10], int32_t score, int year, int month, int day);
// One row of the replay list at height y.
void DrawReplayListRow(int slot, int y);
