// "score.dat" as bytes: the record's file image, little-endian by offset, and the check that every
// field read from outside lies in its range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/shell/state.h"

constexpr int kScoreFileSize = 4672;
constexpr int kScoreVersion = 100;

// The file image of a record, and a record from the first size bytes of an image (the rest of the
// record is kept, as a short read keeps it).
void EncodeScoreRecord(const ScoreRecord& record, uint8_t out[kScoreFileSize]);
void DecodeScoreRecord(const uint8_t* bytes, size_t size, ScoreRecord* record);

// Puts every field that came from outside back into its range, changing only values outside it:
// name cells outside 0..95 become blanks (94), the name length is kept to 0..10, a stage reached
// outside 1..7 becomes 1, a colour depth other than 16 or 32 becomes 32, a starting level outside
// 1..5 becomes 3, volumes are kept to 0..10, a stick threshold outside 1..99 becomes 90.
void CheckScoreRecord(ScoreRecord* record);

// What a read found: no file (or none that opens), a whole file of this version, or a file that
// was not read whole (another version, empty, short): the record holds what came of it.
enum ScoreFileRead { kScoreMissing, kScoreWhole, kScorePartial };

// Reads the file into the record (as far as it goes); the record is as it was when it is missing.
ScoreFileRead ReadScoreFile(const char* path, ScoreRecord* record);
// LoadScoreFile from another path: the file read into ScoreFile(), the defaults when its version is
// not 100 (or when it is missing and memory holds no valid record), every field put into range.
ScoreFileRead LoadScoreFileFrom(const char* path);
