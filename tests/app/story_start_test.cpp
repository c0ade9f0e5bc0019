// A story run started from the title's menus with arrows and Z: the run's first recorded frame holds
// the keys its first frame was played with, not the keys that chose the run.
#include <cstdio>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/app/e2e_player.h"

namespace {

TEST(StoryStart, TheFirstRecordedFrameHoldsNoneOfTheMenusKeys) {
    gh::Game game({.draw = false});
    ASSERT_EQ(game.Start(), 0);
    // Right (the other character), Up (Easy), Z: all three are play keys of a replay frame.
    ASSERT_TRUE(e2e::StartStoryRun(game, 1, 1));
    game.Run(5); // five frames of play without a key
    game.Hold(rdv::kKeyLeft);
    game.Run(3);
    ASSERT_EQ(game.Scene(), 101);
    std::fflush(Shell().ReplayFile);
    const std::vector<uint8_t> stream = game.ReadFile("replay00.dat");
    ASSERT_EQ(stream.size(), 16u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(stream[i], 0) << "byte " << i;
    // Left is read at the end of the pass that holds it and played in the next.
    EXPECT_EQ(stream[10], 0);
    EXPECT_EQ(stream[12], 4);
    EXPECT_EQ(stream[14], 4);
}

} // namespace
