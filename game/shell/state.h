// The shell's globals: the scene number, the key buffers and repeat counters, the score record, the
// replay state, the music tracks and the shown high score, declared once.
#pragma once

#include <cstdint>
#include <cstdio>

// One ranking row: the name as ten name-entry glyph codes (94 blank), the score and the date.
struct RankingEntry {
    int32_t name[10];
    int32_t score;
    int32_t year, month, day;
};
static_assert(sizeof(RankingEntry) == 56);

// "score.dat": 4672 bytes, little-endian, read and written whole.
struct ScoreRecord {
    int32_t version;               // 100
    int32_t reserved;
    int32_t windowMode;            // 1 window, else full screen
    int32_t colourDepth;           // 32 or 16
    int32_t startingLevel;         // 1..5
    int32_t musicVolume;           // 0..10
    int32_t soundEffectVolume;     // 0..10
    RankingEntry ranking[8][10];   // table (Difficulty - 1) + PlayerCharacter * 4, best first
    int32_t nameBuffer[10];        // the last name typed
    int32_t nameLength;            // 0..10
    int32_t stageReached[8];       // 1..7 by table
    int32_t bestMoneyEarned[8];    // by table
    int32_t padButtons[7];         // button numbers from 1: shot, Esc, X, left Shift, right Ctrl, V, C
    int32_t stickThreshold;        // 1..99
    uint8_t musicUnlocked[19];
    uint8_t reservedTail[5];
};
static_assert(sizeof(ScoreRecord) == 4672);

constexpr int kReplayHeaderSize = 820;
constexpr int kReplaySlots = 40;

// Key-repeat counters: 30 on the frame of a press and every 32 frames while held, -1 released.
enum MenuRepeatKey { kRepeatDown, kRepeatUp, kRepeatRight, kRepeatLeft, kRepeatZ, kRepeatEsc, kMenuRepeatKeys };
enum PlayRepeatKey { kPlayRepeatDown, kPlayRepeatUp, kPlayRepeatZ, kPlayRepeatKeys };

struct ShellState {
    int32_t SceneNumber;
    uint8_t LiveKeyBuffer[256];
    uint8_t PlayKeyBuffer[256];
    int32_t menuRepeat[kMenuRepeatKeys];
    int32_t playRepeat[kPlayRepeatKeys];
    uint8_t ReplayByteA, ReplayByteB;
    int32_t ReplayPlayback;        // 0 recording, 1 playing back
    FILE* ReplayFile;              // the open replay file of the run, or null
    uint8_t ReplayHeaderBuffer[kReplayHeaderSize];
    int32_t ReplayListRow, ReplayListPage;
    int32_t PlaybackStartStage;    // 1..7
    int32_t rankingPage;           // the ranking viewer's page at the end of a run (Difficulty - 1)
    int32_t CurrentBgm, RequestedBgm;
    int32_t ShownHighScore;        // also shows the pool-full markers
    uint8_t CommonStateReady;
    int32_t ScreenFlashCounter;    // frames of the bomb's screen flash
    ScoreRecord score;

    // --- Scene loop, end of frame, score and replay files ---
    // The frame clock in milliseconds, counted in doubles from the first reading, so that neither
    // hours of play nor the wrap of the library's 32-bit clock disturb pacing or the figure.
    double FrameClock;             // at the end of the last frame
    double FrameTime;              // between the last two frame ends (0 when the clock went back)
    double FrameCheckpoint;        // FrameClock at the last 60-frame checkpoint
    double AverageFrameTime;       // 0 until the first checkpoint
    uint32_t frameClockRaw;        // the library clock's last reading, for the wrapping difference
    int32_t FrameCounter;          // 1..60
    int32_t FpsFigure;             // frames a second times ten, 0..9999
    // 1 when the last read of "score.dat" found a file it could not take whole (another version,
    // empty, short): the first save keeps that file as "score.dat.bak" before replacing it.
    uint8_t scoreFileUnread;
    // 1 when the run's "replay00.dat" could not be created or written whole: the run gives no saved
    // replay (an older stream there belongs to another run; a cut stream no longer plays it back).
    uint8_t replayRecordingLost;
    // 1 while ReplayFile is the run's "replay00.dat" open for writing (not a slot being played).
    uint8_t replayWriting;
    // The replay list, filled by ScanReplayFiles: one entry per slot, score -1 for an empty slot.
    int32_t ReplayListName[kReplaySlots][10];
    int32_t ReplayListScore[kReplaySlots];
    int32_t ReplayListYear[kReplaySlots], ReplayListMonth[kReplaySlots], ReplayListDay[kReplaySlots];
    int32_t ReplayListCharacter[kReplaySlots], ReplayListDifficulty[kReplaySlots];
    uint8_t ReplayListStory[kReplaySlots];       // 1 when the slot holds a story run
    int32_t ReplayListMoneyEarned[kReplaySlots];  // MoneyEarned at the end of the run, 0 when empty

    // --- Screens, music, resources, status panel, ending ---
    // The name-entry keyboard's cursor; the scene loop puts it on the end cell when a run ends.
    int32_t NameCursorColumn, NameCursorRow;
};

extern ShellState g_shell;
inline ShellState& Shell() { return g_shell; }
inline ScoreRecord& ScoreFile() { return g_shell.score; }

// Sets every shell global to its value at program start (all zero): a new start of the game in the
// same process (the test harness) begins where the program does. Closes an open replay file first.
void ResetShellState();
