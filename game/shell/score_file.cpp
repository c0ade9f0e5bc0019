// "score.dat": the defaults, the read with its range checks, and the save through a temporary file
// that replaces the old one only when it was written whole.
#include "game/shell/score_file.h"

#include <cstdio>
#include <cstring>

#include "game/shell/shell.h"
#include "game/shell/stored_file.h"

namespace {

// The file's layout is the record's: every field up to the music unlocks is an int32 at the same
// offset, so the image is the record's words in little-endian order, then its bytes as they are.
static_assert(offsetof(ScoreRecord, windowMode) == 0x0008);
static_assert(offsetof(ScoreRecord, colourDepth) == 0x000C);
static_assert(offsetof(ScoreRecord, soundEffectVolume) == 0x0018);
static_assert(offsetof(ScoreRecord, ranking) == 0x001C);
static_assert(offsetof(ScoreRecord, nameBuffer) == 0x119C);
static_assert(offsetof(ScoreRecord, nameLength) == 0x11C4);
static_assert(offsetof(ScoreRecord, stageReached) == 0x11C8);
static_assert(offsetof(ScoreRecord, bestMoneyEarned) == 0x11E8);
static_assert(offsetof(ScoreRecord, padButtons) == 0x1208);
static_assert(offsetof(ScoreRecord, stickThreshold) == 0x1224);
static_assert(offsetof(ScoreRecord, musicUnlocked) == 0x1228);
static_assert(offsetof(ScoreRecord, reservedTail) == 0x123B);
constexpr size_t kWordBytes = offsetof(ScoreRecord, musicUnlocked);

constexpr char kScorePath[] = "score.dat";
constexpr char kScoreKeptPath[] = "score.dat.bak";

void CheckCells(int32_t* cells, int count) {
    for (int i = 0; i < count; ++i)
        if (cells[i] < 0 || cells[i] > 95) cells[i] = 94;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

} // namespace

void EncodeScoreRecord(const ScoreRecord& record, uint8_t out[kScoreFileSize]) {
    const auto* base = reinterpret_cast<const uint8_t*>(&record);
    for (size_t off = 0; off < kWordBytes; off += 4) {
        uint32_t v;
        std::memcpy(&v, base + off, 4);
        for (int i = 0; i < 4; ++i) out[off + size_t(i)] = uint8_t(v >> (8 * i));
    }
    std::memcpy(out + kWordBytes, base + kWordBytes, kScoreFileSize - kWordBytes);
}

void DecodeScoreRecord(const uint8_t* bytes, size_t size, ScoreRecord* record) {
    uint8_t image[kScoreFileSize];
    EncodeScoreRecord(*record, image);
    std::memcpy(image, bytes, size < sizeof image ? size : sizeof image);
    auto* base = reinterpret_cast<uint8_t*>(record);
    for (size_t off = 0; off < kWordBytes; off += 4) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(image[off + size_t(i)]) << (8 * i);
        std::memcpy(base + off, &v, 4);
    }
    std::memcpy(base + kWordBytes, image + kWordBytes, kScoreFileSize - kWordBytes);
}

void CheckScoreRecord(ScoreRecord* r) {
    for (auto& table : r->ranking)
        for (RankingEntry& e : table) CheckCells(e.name, 10);
    CheckCells(r->nameBuffer, 10);
    r->nameLength = Clamp(r->nameLength, 0, 10);
    for (int32_t& s : r->stageReached)
        if (s < 1 || s > 7) s = 1;
    if (r->colourDepth != 16 && r->colourDepth != 32) r->colourDepth = 32;
    if (r->startingLevel < 1 || r->startingLevel > 5) r->startingLevel = 3;
    r->musicVolume = Clamp(r->musicVolume, 0, 10);
    r->soundEffectVolume = Clamp(r->soundEffectVolume, 0, 10);
    if (r->stickThreshold < 1 || r->stickThreshold > 99) r->stickThreshold = 90;
}

ScoreFileRead ReadScoreFile(const char* path, ScoreRecord* record) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return kScoreMissing;
    uint8_t image[kScoreFileSize];
    const size_t got = std::fread(image, 1, sizeof image, f);
    std::fclose(f);
    DecodeScoreRecord(image, got, record);
    return got == sizeof image && record->version == kScoreVersion ? kScoreWhole : kScorePartial;
}

void ResetScoreRecord() {
    ScoreRecord& r = ScoreFile();
    r.version = kScoreVersion;
    r.reserved = 0;
    r.windowMode = 0;
    r.colourDepth = 32;
    r.startingLevel = 3;
    r.musicVolume = 10;
    r.soundEffectVolume = 4;
    for (auto& table : r.ranking) {
        for (int i = 0; i < 10; ++i) {
            RankingEntry& e = table[i];
            for (int32_t& cell : e.name) cell = 59;
            e.score = 1000000 - 100000 * i;
            e.year = 2000;
            e.month = 1;
            e.day = 1;
        }
    }
    r.nameLength = 0;
    for (int32_t& s : r.stageReached) s = 1;
    for (int32_t& m : r.bestMoneyEarned) m = 0;
    static constexpr int32_t kButtons[7] = {1, 5, 7, 8, 4, 6, 3};
    std::memcpy(r.padButtons, kButtons, sizeof kButtons);
    r.stickThreshold = 90;
    // The unlocks and the reserved byte after them; the name typed last and the last four bytes
    // stay as they are.
    std::memset(r.musicUnlocked, 0, sizeof r.musicUnlocked);
    r.reservedTail[0] = 0;
}

void LoadScoreFile() {
    // A file of another version, an empty or a short one is kept apart before the first save
    // replaces it: its rankings and settings may be worth more than the defaults.
    Shell().scoreFileUnread = LoadScoreFileFrom(kScorePath) == kScorePartial ? 1 : 0;
}

ScoreFileRead LoadScoreFileFrom(const char* path) {
    ScoreRecord& r = ScoreFile();
    const ScoreFileRead read = ReadScoreFile(path, &r);
    // A folder whose file has gone (or was never written) keeps the valid record of this session.
    if (read == kScoreMissing) {
        if (r.version != kScoreVersion) ResetScoreRecord();
        return read;
    }
    if (r.version != kScoreVersion) ResetScoreRecord();
    CheckScoreRecord(&r);
    return read;
}

void SaveScoreFile() {
    uint8_t image[kScoreFileSize];
    EncodeScoreRecord(ScoreFile(), image);
    // The old file is replaced only by a whole new one: a full disk, a folder that cannot be
    // written or a crash leave it as it was. A failure leaves the record in memory as it is.
    FileSave save;
    if (!BeginFileSave(&save, kScorePath)) return;
    WriteFileSave(&save, image, sizeof image);
    ShellState& sh = Shell();
    const bool keepOld = sh.scoreFileUnread != 0;
    if (EndFileSave(&save, keepOld ? kScoreKeptPath : nullptr) && keepOld) sh.scoreFileUnread = 0;
}
