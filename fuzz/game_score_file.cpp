// Fuzz target: "score.dat" of any bytes is read into the score record over a record that is
// missing, default or left from an earlier read; every field must then lie in its range.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/shell/score_file.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"

namespace {

// A folder of its own, named by absolute path (the working directory stays the fuzzer's).
char g_folder[] = "/tmp/fuzz_score_XXXXXX";
char g_file[sizeof(g_folder) + 16];

const char* ScorePath() {
    static const bool made = [] {
        if (!mkdtemp(g_folder)) abort();
        std::snprintf(g_file, sizeof(g_file), "%s/score.dat", g_folder);
        std::atexit([] {
            std::remove(g_file);
            rmdir(g_folder);
        });
        return true;
    }();
    (void)made;
    return g_file;
}

void Require(bool holds) {
    if (!holds) abort();
}

bool Cells(const int32_t* cells) {
    for (int i = 0; i < 10; ++i)
        if (cells[i] < 0 || cells[i] > 95) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = ScorePath();
    FILE* f = std::fopen(path, "wb");
    if (!f) abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The record the read starts from: zero (start-up), the defaults, or the same file read before.
    std::memset(&ScoreFile(), 0, sizeof(ScoreRecord));
    if (size && data[0] % 3 == 1) ResetScoreRecord();
    if (size && data[0] % 3 == 2) LoadScoreFileFrom(path);
    LoadScoreFileFrom(path);

    const ScoreRecord& r = ScoreFile();
    Require(r.version == kScoreVersion);
    for (const auto& table : r.ranking)
        for (const RankingEntry& e : table) Require(Cells(e.name));
    Require(Cells(r.nameBuffer));
    Require(r.nameLength >= 0 && r.nameLength <= 10);
    for (int32_t s : r.stageReached) Require(s >= 1 && s <= 7);
    Require(r.colourDepth == 16 || r.colourDepth == 32);
    Require(r.startingLevel >= 1 && r.startingLevel <= 5);
    Require(r.musicVolume >= 0 && r.musicVolume <= 10);
    Require(r.soundEffectVolume >= 0 && r.soundEffectVolume <= 10);
    Require(r.stickThreshold >= 1 && r.stickThreshold <= 99);

    // A whole file of a valid record reads back as it was written.
    uint8_t image[kScoreFileSize];
    EncodeScoreRecord(r, image);
    ScoreRecord again;
    std::memset(&again, 0, sizeof again);
    DecodeScoreRecord(image, sizeof image, &again);
    Require(std::memcmp(&again, &r, sizeof r) == 0);
    return 0;
}
