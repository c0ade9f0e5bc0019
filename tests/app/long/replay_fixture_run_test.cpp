// The stored replay of a whole story run played back whole through the replay list: every frame
// gives the stored hash, the run ends at the title after stage 7, and each stage's hardest second is
// where the list says. Also the deliberate way to make the fixture again (see the top of
// ../replay_fixture_test.cpp).
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/state.h"
#include "tests/app/replay_fixture.h"

namespace {

TEST(LongRunReplayFixture, WholeRunPlaysBackAsStored) {
    const std::vector<uint8_t> replay = e2e::ReadFixtureReplay();
    e2e::HashList list;
    ASSERT_FALSE(replay.empty());
    ASSERT_TRUE(e2e::ReadHashList(list));
    gh::Game game(e2e::FixtureOptions(gh::RenderPath::Direct3D, false));
    e2e::InstallFixture(game, replay);
    ASSERT_EQ(game.Start(), 0);
    e2e::RunRecorder playback;
    e2e::PlayBackSlot(game, e2e::kFixtureSlot, 1, playback, 400000);
    if (HasFatalFailure()) return;

    const e2e::ListComparison c = e2e::CompareWithList(list, playback);
    EXPECT_EQ(c.compared, long(list.frames.size()));
    EXPECT_EQ(c.firstDifference, -1) << "the stored run left its recording at frame " << c.firstDifference
                                     << " (stage " << playback.stageAt[2 * (c.firstDifference + 1)] << ")";
    ASSERT_EQ(long(playback.hashes.size()), long(list.frames.size()));
    EXPECT_EQ(playback.hashes.rbegin()->second, list.lastHash);
    EXPECT_EQ(playback.stageAt.rbegin()->second, 7);

    const std::vector<e2e::HardSecond> hardest = e2e::HardestSeconds(playback);
    ASSERT_EQ(hardest.size(), list.hardest.size());
    for (size_t i = 0; i < hardest.size(); ++i) {
        EXPECT_EQ(hardest[i].stage, list.hardest[i].stage);
        EXPECT_EQ(hardest[i].firstPosition, list.hardest[i].firstPosition) << "stage " << hardest[i].stage;
        EXPECT_EQ(hardest[i].bullets, list.hardest[i].bullets) << "stage " << hardest[i].stage;
    }
}

// Plays the fixture's run again from the title and rewrites the replay and its hash list in the
// source tree, only when asked to.
TEST(LongRunReplayFixture, RegenerateWhenAsked) {
    const char* asked = std::getenv(e2e::kRegenerateVariable);
    if (!asked || std::string(asked) != "1")
        GTEST_SKIP() << "set " << e2e::kRegenerateVariable << "=1 to make the stored replay again";
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    auto run = std::make_unique<e2e::StoryRun>();
    e2e::PlayStoryRun(game, e2e::kFixtureCharacter, e2e::kFixtureDifficulty, e2e::NameCells(e2e::kFixtureName),
                      e2e::kFixtureSlot, *run);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run->lastStage, 7) << "the fixture is a run through all seven stages";
    ASSERT_TRUE(e2e::WriteFixture(run->slotFile, run->recording));
    std::printf("rewrote %s (%zu bytes) and its hash list: %zu frames\n", e2e::FixturePath("story_run.dat").c_str(),
                run->slotFile.size(), run->recording.hashes.size());
}

} // namespace
