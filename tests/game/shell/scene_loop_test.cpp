// The program's start-up and scene loop, run through the game harness.
#include <gtest/gtest.h>

#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "tests/game/harness/harness.h"

namespace {

TEST(SceneLoop, RunsSixtyPassesAnEmulatedSecond) {
    gh::Game game;
    ASSERT_EQ(game.Start(), 0);
    game.Run(1);
    const double start = game.ClockMs();
    const uint64_t presents = game.Presents();
    EXPECT_EQ(game.Run(600), 600);
    EXPECT_NEAR(game.ClockMs() - start, 10000.0, 1000.0 / 60);
    EXPECT_EQ(game.Presents() - presents, 600u);
    EXPECT_EQ(game.Scene(), 0);
}

} // namespace
