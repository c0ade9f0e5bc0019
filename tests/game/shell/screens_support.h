// What the screens' tests share: a press of a key as a player makes it, a menu background without
// its bullets, score files, and small golden pictures of the screens (the presented frame shrunk to
// 80 x 60, 8 x 8 blocks averaged, against a PNG checked in beside the tests; SV_UPDATE_GOLDEN=1
// writes them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/harness/harness.h"

#include "game/shell/state.h"

namespace screens_support {

constexpr int kWidth = 80, kHeight = 60;

// The frame shrunk to kWidth x kHeight, 0x00RRGGBB.
std::vector<uint32_t> Shrink(const std::vector<uint32_t>& frame, int width, int height);

// Compares the game's last frame with golden/<name>.png (or writes it when updating). Blocks may
// differ by `tolerance` per channel; an empty string means it matched, else what differed.
std::string CompareWithGolden(const gh::Game& game, const std::string& name, int tolerance = 24);

// A key held for one read: the screen acts on it in the pass after. Runs both passes.
void Press(gh::Game& game, int key, int times = 1);
// The menu background without its demonstration bullets for the next frames, so that a picture
// depends on the screen alone.
void QuietBackground(gh::Game& game);
// The default record as a fresh "score.dat" holds it.
ScoreRecord DefaultScoreRecord();
// "score.dat" of a record, in the game's folder.
void WriteScoreFile(const gh::Game& game, const ScoreRecord& record);
ScoreRecord ReadScoreFileOf(const gh::Game& game);

} // namespace screens_support
