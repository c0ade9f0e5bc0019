// Replay files: the 820-byte header read and written by explicit offsets, the frame stream of the
// run ("replay00.dat"), the scan of the 40 saved slots, the end of a recording, the save into a slot
// and the reads of a playback. Play's run start and frame call the stream functions here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kReplayVersion = 20;
constexpr int kReplayFrameBytes = 2;

// Header offsets (little-endian int32 fields). Arrays by stage hold stage s at base + 4 s; the
// upgrade and weapon-stock rows hold stage s at base + 20 s, weapon w at + 4 w.
constexpr int kHeaderVersion = 0x000;
constexpr int kHeaderStreamLength = 0x004;   // in memory: the running write or read counter
constexpr int kHeaderName = 0x008;           // int32[10] name-entry cells, 94 blank
constexpr int kHeaderDifficulty = 0x030;
constexpr int kHeaderYear = 0x034;
constexpr int kHeaderMonth = 0x038;
constexpr int kHeaderDay = 0x03C;
constexpr int kHeaderCharacter = 0x040;
constexpr int kHeaderPracticeStage = 0x044;  // 0 story run, else 1..7
constexpr int kHeaderScore = 0x048;          // [0] last stage - 1, [last stage] final score, [8] unused
constexpr int kHeaderLives = 0x06C;          // [0] final score (the list shows it)
constexpr int kHeaderExtends = 0x08C;
constexpr int kHeaderPowerPoints = 0x0AC;
constexpr int kHeaderPowerCap = 0x0CC;
constexpr int kHeaderBombs = 0x0EC;
constexpr int kHeaderBombFragments = 0x10C;
constexpr int kHeaderGrazeCount = 0x12C;
constexpr int kHeaderMoney = 0x14C;
constexpr int kHeaderMoneyEarned = 0x16C;
// A word the format leaves unused: bit s is set when a continue had been used by the time the
// snapshot of stage s was taken (files from before it hold 0: no continue).
constexpr int kHeaderContinueFlags = 0x18C;
constexpr int kHeaderFinalMoneyEarned = 0x190; // written when the run is saved
// Level at the start of stage k + 1, k = 0..6. Entries 3..6 are the same bytes as upgrade row 0,
// which is never written as a row.
constexpr int kHeaderLevel = 0x194;
constexpr int kHeaderUpgrades = 0x1A0;
constexpr int kHeaderWeaponStocks = 0x240;
constexpr int kHeaderWeapon = 0x2F0;
constexpr int kHeaderStageStreamLength = 0x310; // bytes recorded before the frame of snapshot s

constexpr int HeaderByStage(int base, int stage) { return base + 4 * stage; }
constexpr int HeaderRow(int base, int stage, int index) { return base + 20 * stage + 4 * index; }

// A field of a header image, and of the shared ReplayHeaderBuffer.
int32_t HeaderWord(const uint8_t* header, int offset);
void SetHeaderWord(uint8_t* header, int offset, int32_t value);
int32_t ReplayHeaderGet(int offset);
void ReplayHeaderSet(int offset, int32_t value);

// "replay01.dat" .. "replay40.dat" for slot 0..39 (out holds at least 16 characters).
void ReplaySlotFileName(int slot, char out[16]);

// A header that the list may show and a playback may start from: version 20, difficulty 1..4,
// character 0..1, practice stage 0..7.
bool ReplayHeaderUsable(const uint8_t* header);
// Reads slot's header into header: true when the file holds a whole, usable header. A missing,
// short or foreign file leaves header as it was.
bool ReadReplayHeader(int slot, uint8_t* header);

// --- The run's stream (used by play) ---

// Start of a recorded run: scans the slots, closes an open replay file, clears the header (no field
// of another replay stays in it), opens "replay00.dat" for writing and sets version 20, stream length
// 0, character, difficulty and practice stage from the play state. When the file cannot be created
// the run plays on and records nothing.
void OpenReplayRecording();
// Start of a playback of slot ReplayListRow + 10 ReplayListPage from PlaybackStartStage: closes an
// open replay file, opens the slot and reads its header into the buffer, stream length counter 0,
// the file left at the first frame. Refused (-1, no file open, the buffer as it was) when the slot
// is missing, short or not usable, or a story start stage N >= 2 has a snapshot length that is
// negative, odd or beyond the file. The weapon and level entries are put into range (0..4, 1..5).
int OpenReplayPlayback();
// Drops bytes of the playback stream (a start from a later stage); reads past the end drop nothing.
void SkipReplayStream(int bytes);
// One recorded frame: bytes A and B appended to "replay00.dat", stream length + 2 (nothing while no
// file is open). The first write that fails is said on standard error, and the run gives no saved
// replay: nothing more is written.
void AppendReplayFrame(uint8_t a, uint8_t b);
// Closes the run's replay file, if one is open: the recording (whose last frames reach the disk
// here, or fail as a write does) or the slot being played.
void CloseReplayFile();
// One played frame: bytes A and B of the next frame, both 0 past the end of the stream or without a
// file; stream length + 2.
void ReadReplayFrameBytes(uint8_t* a, uint8_t* b);
