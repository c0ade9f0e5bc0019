// A saved replay whose stream ends before its run does (a file cut short): the playback goes on
// without keys, as the recorded frames ran out, and the viewer leaves it through the pause menu.
#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/app/replay_fixture.h"

namespace {

using namespace rdv;

TEST(ReplayStreamEnd, PlayGoesOnWithoutKeysAndThePauseMenuQuitsToTheTitle) {
    constexpr long kFrames = 900;
    std::vector<uint8_t> replay = e2e::ReadFixtureReplay();
    ASSERT_GT(replay.size(), size_t(kReplayHeaderSize + 2 * kFrames));
    replay.resize(size_t(kReplayHeaderSize + 2 * kFrames)); // the header still announces the whole run
    e2e::HashList list;
    ASSERT_TRUE(e2e::ReadHashList(list));

    gh::Game game(e2e::FixtureOptions(gh::RenderPath::Software, false));
    e2e::InstallFixture(game, replay);
    ASSERT_EQ(game.Start(), 0);
    e2e::RunRecorder playback;
    game.Add(&playback);
    ASSERT_TRUE(e2e::PlaySlotFromTitle(game, e2e::kFixtureSlot, 1));
    ASSERT_TRUE(game.RunUntil([&] { return long(playback.hashes.size()) >= kFrames; }, 2 * kFrames));
    const e2e::ListComparison c = e2e::CompareWithList(list, playback);
    EXPECT_EQ(c.compared, kFrames);
    EXPECT_EQ(c.firstDifference, -1);

    // Past the end: no keys, so the ship neither moves nor shoots, and the run goes on.
    const int32_t x = Player().x, y = Player().y, frame = Play().StageFrame;
    game.Run(300);
    EXPECT_EQ(game.Scene(), 101);
    EXPECT_EQ(Play().StageFrame, frame + 300);
    EXPECT_EQ(Player().x, x);
    EXPECT_EQ(Player().y, y);
    for (int k : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyZ, kKeyX, kKeyLeftShift, kKeyV, kKeyC, kKeyLeftCtrl})
        EXPECT_EQ(Shell().PlayKeyBuffer[k], 0) << "key " << k;

    // Esc pauses (on its release); Down, Z: quit, which asks "no" first; Up, Z: yes.
    ASSERT_TRUE(e2e::Press(game, kKeyEscape));
    game.Run(1);
    ASSERT_EQ(Play().PauseState, 2);
    ASSERT_TRUE(e2e::Press(game, kKeyDown));
    ASSERT_TRUE(e2e::Press(game, kKeyZ));
    ASSERT_TRUE(e2e::Press(game, kKeyUp));
    ASSERT_TRUE(e2e::Press(game, kKeyZ));
    EXPECT_EQ(game.Scene(), 0);
    game.Run(2);
    EXPECT_EQ(game.Scene(), 0);
    EXPECT_EQ(Shell().ReplayFile, nullptr) << "the title closes the played slot";
    EXPECT_EQ(Shell().ReplayPlayback, 0);
}

} // namespace
