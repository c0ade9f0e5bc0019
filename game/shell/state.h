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
};

extern ShellState g_shell;
inline ShellState& Shell() { return g_shell; }
inline ScoreRecord& ScoreFile() { return g_shell.score; }
