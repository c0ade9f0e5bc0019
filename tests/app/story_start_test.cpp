// A story run started from the title's menus with arrows and Z: the run's first recorded frame holds
// the keys its first frame was played with, not the keys that chose the run.
#include <cstdio>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/state.h"
#include "game/shell/screens.h"
#include "library/redivuv.h"
#include "platform/input/input.h"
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

// The joypad alone: its stick moves the title's and the selects' cursors, button 1 chooses, and in
// play the stick moves the ship.
TEST(StoryStart, AJoypadAloneStartsARunAndMovesTheShip) {
    gh::Game game({.draw = false, .pad = true});
    ASSERT_EQ(game.Start(), 0);
    ASSERT_TRUE(e2e::RunToScene(game, {0}, 10));
    const int pad = game.PadHook();
    // A press is read at the end of one pass and acted on in the next; each is let go after.
    auto button = [&](int index) {
        input::SetVirtualPadButton(pad, index, true);
        game.Run(2);
        input::SetVirtualPadButton(pad, index, false);
        game.Run(2);
    };
    auto stick = [&](int axis, int16_t value) {
        input::SetVirtualPadAxis(pad, axis, value);
        game.Run(2);
        input::SetVirtualPadAxis(pad, axis, 0);
        game.Run(2);
    };
    for (int guard = 0; guard < 8 && Screens().TitleCursor != 0; ++guard) stick(1, -32767);
    ASSERT_EQ(Screens().TitleCursor, 0);
    button(0);
    ASSERT_EQ(game.Scene(), 1);
    const int character = Player().PlayerCharacter;
    stick(0, 32767);
    EXPECT_NE(Player().PlayerCharacter, character) << "the stick changes the character";
    button(0);
    ASSERT_EQ(game.Scene(), 101);
    game.Run(60);
    const int x = Player().x;
    input::SetVirtualPadAxis(pad, 0, -32767);
    game.Run(20);
    EXPECT_LT(Player().x, x) << "the stick moves the ship";
}

} // namespace
