// Replay files: the header by offset, the scan of the saved slots, the run's stream, the end of a
// recording and the save of a run into a slot through a temporary file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "game/shell/stored_file.h"
#include "library/redivuv.h"

namespace {

constexpr char kStreamPath[] = "replay00.dat";
constexpr int kBlankCell = 94;
constexpr int kEmptyNameCell = 59;

// The run's recording did not reach the disk whole (a full disk, a size limit): said once, with
// the system's reason, and the run gives no saved replay.
void LoseRecording(int error) {
    ShellState& sh = Shell();
    if (sh.replayRecordingLost) return;
    sh.replayRecordingLost = 1;
    std::fprintf(stderr, "sorvantel: %s could not be written, this run's replay is incomplete and is not saved: %s\n",
                 kStreamPath, std::strerror(error != 0 ? error : EIO));
}

void SetEmptyListEntry(int slot) {
    ShellState& sh = Shell();
    for (int32_t& cell : sh.ReplayListName[slot]) cell = kEmptyNameCell;
    sh.ReplayListScore[slot] = -1;
    sh.ReplayListMoneyEarned[slot] = 0;
    sh.ReplayListYear[slot] = sh.ReplayListMonth[slot] = sh.ReplayListDay[slot] = 0;
    sh.ReplayListCharacter[slot] = sh.ReplayListDifficulty[slot] = 0;
    sh.ReplayListStory[slot] = 0;
}

void SetListEntry(int slot, const uint8_t* header) {
    ShellState& sh = Shell();
    for (int i = 0; i < 10; ++i) {
        const int32_t cell = HeaderWord(header, kHeaderName + 4 * i);
        sh.ReplayListName[slot][i] = (cell < 0 || cell > 95) ? kBlankCell : cell;
    }
    sh.ReplayListScore[slot] = HeaderWord(header, kHeaderLives);
    sh.ReplayListYear[slot] = HeaderWord(header, kHeaderYear);
    sh.ReplayListMonth[slot] = HeaderWord(header, kHeaderMonth);
    sh.ReplayListDay[slot] = HeaderWord(header, kHeaderDay);
    sh.ReplayListCharacter[slot] = HeaderWord(header, kHeaderCharacter);
    sh.ReplayListDifficulty[slot] = HeaderWord(header, kHeaderDifficulty);
    sh.ReplayListStory[slot] = HeaderWord(header, kHeaderPracticeStage) == 0 ? 1 : 0;
    sh.ReplayListMoneyEarned[slot] = HeaderWord(header, kHeaderFinalMoneyEarned);
}

// Reads a whole header from an open file: false on a short read.
bool ReadHeaderFrom(FILE* f, uint8_t* header) {
    return std::fread(header, 1, kReplayHeaderSize, f) == size_t(kReplayHeaderSize);
}

// The end values of a run, set when it ends and again when it is saved.
void SetRunEndFields(const DateTimeRecord& date) {
    const int stage = Play().stage;
    ReplayHeaderSet(kHeaderYear, date.year);
    ReplayHeaderSet(kHeaderMonth, date.month);
    ReplayHeaderSet(kHeaderDay, date.day);
    if (stage >= 0 && stage <= 8) ReplayHeaderSet(HeaderByStage(kHeaderScore, stage), Player().score);
    ReplayHeaderSet(HeaderByStage(kHeaderScore, 0), stage - 1);
    ReplayHeaderSet(HeaderByStage(kHeaderLives, 0), Player().score);
    ReplayHeaderSet(kHeaderCharacter, Player().PlayerCharacter);
    ReplayHeaderSet(kHeaderDifficulty, Play().Difficulty);
    ReplayHeaderSet(kHeaderPracticeStage, Play().practiceStage);
}

DateTimeRecord Today() {
    DateTimeRecord date{};
    GetLocalDateTime(&date);
    return date;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

int32_t HeaderWord(const uint8_t* header, int offset) {
    const uint8_t* p = header + offset;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void SetHeaderWord(uint8_t* header, int offset, int32_t value) {
    for (int i = 0; i < 4; ++i) header[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

int32_t ReplayHeaderGet(int offset) { return HeaderWord(Shell().ReplayHeaderBuffer, offset); }
void ReplayHeaderSet(int offset, int32_t value) { SetHeaderWord(Shell().ReplayHeaderBuffer, offset, value); }

void ReplaySlotFileName(int slot, char out[16]) { std::snprintf(out, 16, "replay%02d.dat", (slot + 1) % 100); }

bool ReplayHeaderUsable(const uint8_t* header) {
    const int32_t difficulty = HeaderWord(header, kHeaderDifficulty);
    const int32_t character = HeaderWord(header, kHeaderCharacter);
    const int32_t practice = HeaderWord(header, kHeaderPracticeStage);
    return HeaderWord(header, kHeaderVersion) == kReplayVersion && difficulty >= 1 && difficulty <= 4 &&
           character >= 0 && character <= 1 && practice >= 0 && practice <= 7;
}

bool ReadReplayHeader(int slot, uint8_t* header) {
    if (slot < 0 || slot >= kReplaySlots) return false;
    char name[16];
    ReplaySlotFileName(slot, name);
    FILE* f = std::fopen(name, "rb");
    if (!f) return false;
    uint8_t read[kReplayHeaderSize];
    const bool whole = ReadHeaderFrom(f, read);
    std::fclose(f);
    if (!whole || !ReplayHeaderUsable(read)) return false;
    std::memcpy(header, read, sizeof read);
    return true;
}

void ScanReplayFiles() {
    ShellState& sh = Shell();
    for (int slot = 0; slot < kReplaySlots; ++slot) {
        char name[16];
        ReplaySlotFileName(slot, name);
        FILE* f = std::fopen(name, "rb");
        if (!f) {
            SetEmptyListEntry(slot);
            continue;
        }
        // A short file is an empty slot: no part of another slot's header may show through.
        uint8_t header[kReplayHeaderSize];
        if (ReadHeaderFrom(f, header)) {
            std::memcpy(sh.ReplayHeaderBuffer, header, sizeof header);
            if (ReplayHeaderUsable(header))
                SetListEntry(slot, header);
            else
                SetEmptyListEntry(slot);
        } else {
            SetEmptyListEntry(slot);
        }
        std::fclose(f);
    }
}

void CloseReplayFile() {
    ShellState& sh = Shell();
    if (!sh.ReplayFile) return;
    errno = 0;
    // The last frames of a recording reach the disk here.
    if (std::fclose(sh.ReplayFile) != 0 && sh.replayWriting) LoseRecording(errno);
    sh.ReplayFile = nullptr;
    sh.replayWriting = 0;
}

void OpenReplayRecording() {
    ScanReplayFiles();
    CloseReplayFile();
    ShellState& sh = Shell();
    std::memset(sh.ReplayHeaderBuffer, 0, sizeof sh.ReplayHeaderBuffer);
    errno = 0;
    sh.ReplayFile = std::fopen(kStreamPath, "wb");
    sh.replayRecordingLost = sh.ReplayFile ? 0 : 1;
    sh.replayWriting = sh.ReplayFile ? 1 : 0;
    // Said once, at the run's start; the run plays on without a recording.
    if (!sh.ReplayFile)
        std::fprintf(stderr, "sorvantel: %s not created, this run is not recorded: %s\n", kStreamPath,
                     std::strerror(errno != 0 ? errno : EIO));
    ReplayHeaderSet(kHeaderVersion, kReplayVersion);
    ReplayHeaderSet(kHeaderStreamLength, 0);
    ReplayHeaderSet(kHeaderCharacter, Player().PlayerCharacter);
    ReplayHeaderSet(kHeaderDifficulty, Play().Difficulty);
    ReplayHeaderSet(kHeaderPracticeStage, Play().practiceStage);
}

int OpenReplayPlayback() {
    ShellState& sh = Shell();
    CloseReplayFile();
    const int slot = sh.ReplayListRow + 10 * sh.ReplayListPage;
    if (sh.ReplayListRow < 0 || sh.ReplayListRow > 9 || slot < 0 || slot >= kReplaySlots) return -1;
    char name[16];
    ReplaySlotFileName(slot, name);
    FILE* f = std::fopen(name, "rb");
    if (!f) return -1;
    uint8_t header[kReplayHeaderSize];
    bool ok = ReadHeaderFrom(f, header) && ReplayHeaderUsable(header);
    const int practice = ok ? HeaderWord(header, kHeaderPracticeStage) : 0;
    const int start = sh.PlaybackStartStage;
    if (ok && practice == 0) {
        if (start < 1 || start > 7) ok = false;
        if (ok && start >= 2) {
            // The snapshot's place in the stream must be a frame boundary inside the file.
            const int32_t length = HeaderWord(header, HeaderByStage(kHeaderStageStreamLength, start - 1));
            long size = -1;
            if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
            ok = length >= 0 && length % 2 == 0 && size >= 0 && int64_t(kReplayHeaderSize) + length <= size &&
                 std::fseek(f, kReplayHeaderSize, SEEK_SET) == 0;
        }
    }
    if (!ok) {
        std::fclose(f);
        return -1;
    }
    // The values a start restores are indices into play's tables.
    SetHeaderWord(header, kHeaderStreamLength, 0);
    for (int s = 1; s <= 7; ++s) {
        const int w = HeaderByStage(kHeaderWeapon, s);
        SetHeaderWord(header, w, Clamp(HeaderWord(header, w), 0, 4));
    }
    for (int k = 0; k <= 6; ++k) {
        const int l = HeaderByStage(kHeaderLevel, k);
        SetHeaderWord(header, l, Clamp(HeaderWord(header, l), 1, 5));
    }
    std::memcpy(sh.ReplayHeaderBuffer, header, sizeof header);
    sh.ReplayFile = f;
    return 0;
}

void SkipReplayStream(int bytes) {
    FILE* f = Shell().ReplayFile;
    if (!f || bytes <= 0) return;
    uint8_t drop[256];
    while (bytes > 0) {
        const size_t want = size_t(bytes) < sizeof drop ? size_t(bytes) : sizeof drop;
        const size_t got = std::fread(drop, 1, want, f);
        if (got == 0) return;
        bytes -= int(got);
    }
}

void AppendReplayFrame(uint8_t a, uint8_t b) {
    ShellState& sh = Shell();
    FILE* f = sh.ReplayFile;
    if (!f) return;
    // After the first failed write the stream has a gap: nothing more is written.
    if (!sh.replayRecordingLost) {
        const uint8_t frame[kReplayFrameBytes] = {a, b};
        errno = 0;
        if (std::fwrite(frame, 1, sizeof frame, f) != sizeof frame || std::ferror(f)) LoseRecording(errno);
    }
    ReplayHeaderSet(kHeaderStreamLength, ReplayHeaderGet(kHeaderStreamLength) + kReplayFrameBytes);
}

void ReadReplayFrameBytes(uint8_t* a, uint8_t* b) {
    uint8_t frame[kReplayFrameBytes] = {0, 0};
    FILE* f = Shell().ReplayFile;
    // Past the end of the stream a frame holds no keys.
    if (!f || std::fread(frame, 1, sizeof frame, f) != sizeof frame) frame[0] = frame[1] = 0;
    *a = frame[0];
    *b = frame[1];
    ReplayHeaderSet(kHeaderStreamLength, ReplayHeaderGet(kHeaderStreamLength) + kReplayFrameBytes);
}

void FinishReplayRecording() {
    ShellState& sh = Shell();
    const DateTimeRecord date = Today();
    const int length = Clamp(ScoreFile().nameLength, 0, 10);
    for (int i = 0; i < 10; ++i) ReplayHeaderSet(kHeaderName + 4 * i, i < length ? ScoreFile().nameBuffer[i] : kBlankCell);
    SetRunEndFields(date);
    // The frame of the run's last pass, unless the run ended paused or at the game-over menu.
    if (sh.ReplayPlayback == 0 && Play().PauseState < 2 && Play().GameOverState == 0)
        AppendReplayFrame(sh.ReplayByteA, sh.ReplayByteB);
    CloseReplayFile();
    Play().PauseState = 0;
    sh.ReplayByteA = sh.ReplayByteB = 0;
}

bool RunReplayCanBeSaved() { return Play().ContinueUsed != 1 && !Shell().replayRecordingLost; }

void SaveReplayFile() {
    ShellState& sh = Shell();
    if (sh.ReplayFile) {
        Play().PauseState = 0;
        CloseReplayFile();
    }
    // A run not recorded whole has nothing to save; that was said when the recording failed.
    const int slot = sh.ReplayListRow + 10 * sh.ReplayListPage;
    if (slot < 0 || slot >= kReplaySlots || sh.replayRecordingLost) return;

    // The stream first: without it, or without all of it, the slot is left as it is.
    char name[16];
    ReplaySlotFileName(slot, name);
    errno = 0;
    FILE* stream = std::fopen(kStreamPath, "rb");
    if (!stream) {
        SayNotSaved(name, kStreamPath, errno != 0 ? errno : EIO);
        return;
    }
    const int32_t length = ReplayHeaderGet(kHeaderStreamLength);
    long held = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) held = std::ftell(stream);
    if (held < 0 || std::fseek(stream, 0, SEEK_SET) != 0) {
        SayNotSaved(name, kStreamPath, errno != 0 ? errno : EIO);
        std::fclose(stream);
        return;
    }
    if (held < long(length)) {
        char why[96];
        std::snprintf(why, sizeof why, "it holds %ld of the %d bytes recorded in the run", held, int(length));
        SayNotSaved(name, kStreamPath, why);
        std::fclose(stream);
        return;
    }
    FileSave save;
    if (!BeginFileSave(&save, name)) {
        std::fclose(stream);
        return;
    }

    SetRunEndFields(Today());
    ReplayHeaderSet(kHeaderFinalMoneyEarned, Play().MoneyEarned);
    WriteFileSave(&save, sh.ReplayHeaderBuffer, kReplayHeaderSize);

    // The stream as long as the header says. The length in memory counts down to 0 as the bytes go
    // out; a stream that ends early after all (it changed since) fails the save.
    int32_t left = length;
    uint8_t chunk[4096];
    while (save.error == 0 && left > 0) {
        const size_t want = size_t(left) < sizeof chunk ? size_t(left) : sizeof chunk;
        errno = 0;
        if (std::fread(chunk, 1, want, stream) != want)
            FailFileSave(&save, std::ferror(stream) ? errno : ENODATA, kStreamPath);
        else
            WriteFileSave(&save, chunk, want);
        left -= int32_t(want);
    }
    ReplayHeaderSet(kHeaderStreamLength, left > 0 ? left : 0);
    std::fclose(stream);
    EndFileSave(&save);
}
