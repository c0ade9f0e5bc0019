// A story run of each character on Easy, played with keys from the title the way a player does it:
// seven stages with the shop between them, the ending, the ranking row named on the on-screen
// keyboard, the replay saved into a slot; then the replay list plays that slot back from stage 1 and
// from a later stage, and every frame of play gives the recording's state.
#include <cstring>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/state.h"
#include "tests/app/e2e_player.h"

namespace {

struct Case {
    int character;
    int slot;       // where the replay is saved: row + 10 page
    int laterStage; // the list's second playback starts here
    const char* name;
};

class LongRunStory : public testing::TestWithParam<Case> {};

TEST_P(LongRunStory, SevenStagesToTheEndingThenPlayedBackFromTheList) {
    const Case c = GetParam();
    gh::Game game({.keepPlayerAlive = true, .draw = false});
    ASSERT_EQ(game.Start(), 0);
    auto run = std::make_unique<e2e::StoryRun>();
    const std::vector<int> name = e2e::NameCells(c.name);
    e2e::PlayStoryRun(game, c.character, 1, name, c.slot, *run);
    if (HasFatalFailure()) return;

    // Seven stages, each left through the shop (the last through its results), then the ending.
    EXPECT_EQ(run->lastStage, 7);
    std::set<int> stages;
    for (const auto& [position, stage] : run->recording.stageAt) stages.insert(stage);
    EXPECT_EQ(stages, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(run->pilot.stagesLeft, 6);
    EXPECT_GT(run->pilot.purchases, 0);
    EXPECT_GE(run->moneyEarned, 300) << "stage 7 is offered only to a run that gathered 300";

    // The ranking row holds the typed name and the run's score, in memory and in "score.dat".
    const int table = 0 + 4 * c.character; // Easy
    ASSERT_GE(run->rankingRow, 0);
    ASSERT_LE(run->rankingRow, 9);
    const RankingEntry& entry = ScoreFile().ranking[table][run->rankingRow];
    EXPECT_EQ(entry.score, run->score);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(entry.name[i], i < name.size() ? name[i] : 94) << "name cell " << i;
    const std::vector<uint8_t> scoreFile = game.ReadFile("score.dat");
    ASSERT_EQ(scoreFile.size(), sizeof(ScoreRecord));
    EXPECT_EQ(std::memcmp(scoreFile.data(), &ScoreFile(), sizeof(ScoreRecord)), 0) << "score.dat is the record";

    // The saved slot: its header names the run, and its stream holds every frame of play and the
    // frame that ended the run.
    ASSERT_GE(run->slotFile.size(), size_t(kReplayHeaderSize));
    const uint8_t* header = run->slotFile.data();
    EXPECT_EQ(HeaderWord(header, kHeaderVersion), kReplayVersion);
    EXPECT_EQ(HeaderWord(header, kHeaderCharacter), c.character);
    EXPECT_EQ(HeaderWord(header, kHeaderDifficulty), 1);
    EXPECT_EQ(HeaderWord(header, kHeaderPracticeStage), 0);
    EXPECT_EQ(HeaderWord(header, HeaderByStage(kHeaderScore, 7)), run->score);
    EXPECT_EQ(HeaderWord(header, HeaderByStage(kHeaderScore, 0)), 6) << "the last stage less one";
    EXPECT_EQ(HeaderWord(header, kHeaderFinalMoneyEarned), run->moneyEarned);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(HeaderWord(header, kHeaderName + 4 * int(i)), i < name.size() ? name[i] : 94);
    // The frames compared; after them come the frame that ended the run and the trailer frame.
    const long frames = long(run->recording.hashes.size());
    EXPECT_EQ(HeaderWord(header, kHeaderStreamLength), 2 * frames + 4);
    EXPECT_EQ(long(run->slotFile.size()), kReplayHeaderSize + 2 * frames + 4);
    EXPECT_EQ(run->recording.hashes.rbegin()->first, 2 * frames) << "one frame every pass of play";

    // The list plays the slot from stage 1: every frame of play as recorded, to the title.
    {
        e2e::RunRecorder playback;
        e2e::PlayBackSlot(game, c.slot, 1, playback, 300000);
        if (HasFatalFailure()) return;
        const e2e::Comparison cmp = e2e::Compare(run->recording, playback);
        EXPECT_EQ(cmp.common, frames) << "the playback reached every recorded frame";
        EXPECT_EQ(cmp.firstDifference, -1) << "the playback left the recording at stream position "
                                           << cmp.firstDifference << " (stage "
                                           << run->recording.stageAt[cmp.firstDifference] << ")";
    }

    // And from a later stage: the run starts from the snapshot the shop took, past the frame that
    // left the shop, and plays on as recorded.
    {
        const long from = HeaderWord(header, HeaderByStage(kHeaderStageStreamLength, c.laterStage - 1)) + 2;
        e2e::RunRecorder playback;
        e2e::PlayBackSlot(game, c.slot, c.laterStage, playback, 300000);
        if (HasFatalFailure()) return;
        ASSERT_FALSE(playback.hashes.empty());
        EXPECT_EQ(playback.hashes.begin()->first, from + 2) << "the first frame played is the stage's first";
        EXPECT_EQ(playback.stageAt.begin()->second, c.laterStage);
        const e2e::Comparison cmp = e2e::Compare(run->recording, playback, from);
        EXPECT_EQ(cmp.common, frames - from / 2);
        EXPECT_EQ(cmp.firstDifference, -1) << "the playback from stage " << c.laterStage
                                           << " left the recording at stream position " << cmp.firstDifference;
    }
}

INSTANTIATE_TEST_SUITE_P(, LongRunStory,
                         testing::Values(Case{0, 12, 5, "PILOT"}, Case{1, 27, 3, "DAZIV7"}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return "Character" + std::to_string(info.param.character);
                         });

} // namespace
