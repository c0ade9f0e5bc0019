// The stored replay of a whole story run (fixture/story_run.dat) played back through the replay list
// in every build, its frames compared with the stored hash list (fixture/story_run.hashes): the
// opening minute from stage 1 and the start of stage 7 from its snapshot. The whole run is played in
// the optimised build (long/replay_fixture_run_test.cpp), on every render path too.
//
// When play changes on purpose (a formula, the order of a frame, a stage's content), the stored run
// no longer plays back and both files are made again, deliberately:
//
//   cmake --preset e2e && cmake --build --preset e2e
//   SV_REGENERATE_REPLAY_FIXTURE=1 build/e2e/test_app_long --gtest_filter='LongRunReplayFixture.Regenerate*'
//
// which plays the run again from the title with the tests' pilot and rewrites both files in the
// source tree; commit them with a message that says what changed in play and why.
#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/state.h"
#include "tests/app/replay_fixture.h"

namespace {

class ReplayFixture : public testing::Test {
  protected:
    void SetUp() override {
        replay_ = e2e::ReadFixtureReplay();
        ASSERT_FALSE(replay_.empty()) << "missing " << e2e::FixturePath("story_run.dat");
        ASSERT_TRUE(e2e::ReadHashList(list_)) << "missing or damaged " << e2e::FixturePath("story_run.hashes");
        ASSERT_GE(replay_.size(), size_t(kReplayHeaderSize));
        // The run's frames of play, the frame that ended it and the trailer frame.
        ASSERT_EQ(HeaderWord(replay_.data(), kHeaderStreamLength), long(list_.frames.size()) * 2 + 4)
            << "the replay and its hash list are of different runs";
    }
    std::vector<uint8_t> replay_;
    e2e::HashList list_;
};

TEST_F(ReplayFixture, TheOpeningMinutePlaysBackAsStored) {
    constexpr long kFrames = 3600;
    gh::Game game(e2e::FixtureOptions(gh::RenderPath::Direct3D, false));
    e2e::InstallFixture(game, replay_);
    ASSERT_EQ(game.Start(), 0);
    e2e::RunRecorder playback;
    game.Add(&playback);
    ASSERT_TRUE(e2e::PlaySlotFromTitle(game, e2e::kFixtureSlot, 1));
    game.RunUntil([&] { return long(playback.hashes.size()) >= kFrames || game.Scene() != 101; }, 2 * kFrames);
    const e2e::ListComparison c = e2e::CompareWithList(list_, playback);
    EXPECT_EQ(c.compared, kFrames);
    EXPECT_EQ(c.firstDifference, -1) << "the stored run left its recording at frame " << c.firstDifference;
}

TEST_F(ReplayFixture, StageSevenStartsFromItsSnapshotAsStored) {
    constexpr long kFrames = 1200;
    const long from = HeaderWord(replay_.data(), HeaderByStage(kHeaderStageStreamLength, 6)) + 2;
    gh::Game game(e2e::FixtureOptions(gh::RenderPath::Direct3D, false));
    e2e::InstallFixture(game, replay_);
    ASSERT_EQ(game.Start(), 0);
    e2e::RunRecorder playback;
    game.Add(&playback);
    ASSERT_TRUE(e2e::PlaySlotFromTitle(game, e2e::kFixtureSlot, 7));
    EXPECT_EQ(Play().stage, 7);
    game.RunUntil([&] { return long(playback.hashes.size()) >= kFrames || game.Scene() != 101; }, 2 * kFrames);
    const e2e::ListComparison c = e2e::CompareWithList(list_, playback, from / 2);
    EXPECT_EQ(c.compared, kFrames);
    EXPECT_EQ(c.firstDifference, -1) << "stage 7 left the recording at frame " << c.firstDifference;
}

} // namespace
