// The stored replay of a whole story run and the list of its per-frame state hashes, kept in the
// repository (tests/app/fixture/): how they are read, written and made again.
//
// fixture/story_run.dat is a saved replay slot file as the game writes it (character 0, Easy, all
// seven stages and the ending, played by the tests' pilot with the keep-alive seam on).
// fixture/story_run.hashes holds, little-endian:
//   "SVRH", version 1, the number of frames N, the number of stages S (uint32 each);
//   S records of (stage, stream position of the first frame of its hardest second, the live enemy
//   bullets summed over that second) (uint32 each);
//   the whole 64-bit play-state hash after the last frame;
//   N 16-bit folds of the play-state hash after each frame of play, in stream order (the frame that
//   ends the run is not among them: after it a recording and a playback leave play differently).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/e2e_player.h"

namespace e2e {

// Set to 1 to play the run again and rewrite both files (see the top of replay_fixture_test.cpp).
inline constexpr const char* kRegenerateVariable = "SV_REGENERATE_REPLAY_FIXTURE";

// The run the fixture holds: who plays it, on which difficulty, and the name it is saved under.
inline constexpr int kFixtureCharacter = 0;
inline constexpr int kFixtureDifficulty = 1;
inline constexpr const char* kFixtureName = "FIXTURE";
// The slot the tests copy the fixture into before they play it from the list.
inline constexpr int kFixtureSlot = 0;

struct HashList {
    std::vector<uint16_t> frames; // frame k (from 0) ends at stream position 2 (k + 1)
    std::vector<HardSecond> hardest;
    uint64_t lastHash = 0;
};

// A 64-bit hash folded to the 16 bits the list keeps.
uint16_t Fold(uint64_t hash);

std::string FixturePath(const std::string& name); // in the source tree's test folder
std::vector<uint8_t> ReadFixtureReplay();         // empty when missing
bool ReadHashList(HashList& out);                 // false when missing or damaged
bool WriteFixture(const std::vector<uint8_t>& replay, const RunRecorder& recording);

// Compares a playback with the list from `firstFrame` on: the number of frames compared and the
// first that differs (-1 none).
struct ListComparison {
    long compared = 0;
    long firstDifference = -1; // frame index
};
ListComparison CompareWithList(const HashList& list, const gh::HashRecorder& playback, long firstFrame = 0);

// A game started with the fixture copied into slot kFixtureSlot, on a render path, kept alive as
// the recording was.
gh::Options FixtureOptions(gh::RenderPath path, bool draw);
void InstallFixture(gh::Game& game, const std::vector<uint8_t>& replay);

} // namespace e2e
