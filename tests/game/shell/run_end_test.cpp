// The end of a run through the game harness: the score's place in its ranking table, the name typed
// on the on-screen keyboard and kept in "score.dat", the replay saved into the chosen slot and then
// listed and offered for playback by stage; damaged slots are listed as empty and never played.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/resources.h"
#include "game/shell/score_file.h"
#include "game/shell/screens.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"
#include "tests/game/shell/screens_support.h"

namespace {

using namespace rdv;
using screens_support::CompareWithGolden;
using screens_support::QuietBackground;

// A table of ten by its scores, the rest of each entry distinct so that swaps can be told apart.
void FillTable(RankingEntry table[10], const std::vector<int32_t>& scores) {
    for (int r = 0; r < 10; ++r) {
        std::memset(&table[r], 0, sizeof table[r]);
        table[r].score = scores[r];
        table[r].name[0] = r;
        table[r].year = 2000 + r;
    }
}

TEST(RankingEntry, AScoreTakesItsPlaceBelowEqualScores) {
    struct Case {
        const char* what;
        std::vector<int32_t> scores;
        int32_t score;
        int row;
    };
    const std::vector<int32_t> defaults = {1000000, 900000, 800000, 700000, 600000,
                                           500000,  400000, 300000, 200000, 100000};
    const Case cases[] = {
        {"equal to the last", defaults, 100000, -1},
        {"just above the last", defaults, 100001, 9},
        {"equal to the best", defaults, 1000000, 1},
        {"above the best", defaults, 2000000, 0},
        {"equal in the middle", defaults, 500000, 6},
        // A damaged table, unsorted below the new score: the entries that swap among themselves do not
        // take the new entry's row with them.
        {"unsorted below", {100, 90, 80, 70, 60, 50, 40, 10, 30, 20}, 25, 9},
        {"unsorted above", {100, 90, 10, 70, 60, 50, 40, 30, 20, 5}, 65, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RankingEntry table[10];
        FillTable(table, c.scores);
        const int row = InsertRankingEntry(table, c.score, 2031, 7, 9);
        EXPECT_EQ(row, c.row);
        if (row < 0) continue;
        EXPECT_EQ(table[row].score, c.score);
        EXPECT_EQ(table[row].year, 2031);
        EXPECT_EQ(table[row].name[0], 9) << "the new entry keeps the last entry's name until it is named";
    }
}

class RunEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.Start(), 0);
        game.Run(2);
    }
    void Press(int key, int times = 1) { screens_support::Press(game, key, times); }
    // A recorded story run ending now, as play leaves it: the stream written, the header's stage
    // snapshots taken, the scene set to 112.
    void EndRecordedRun(int difficulty, int character, int32_t score, int practice = 0, int continued = 0,
                        bool recordingLost = false, bool diskFills = false) {
        // A disk that fills up under the recording: its last frames do not reach it at the run's end.
        std::optional<gh::FileSizeLimit> fullDisk;
        if (diskFills) fullDisk.emplace(100);
        Play().Difficulty = difficulty;
        Player().PlayerCharacter = character;
        Play().practiceStage = practice;
        Play().stage = 3;
        Play().ContinueUsed = continued;
        Play().MoneyEarned = 345;
        Shell().ReplayPlayback = 0;
        OpenReplayRecording();
        if (recordingLost) Shell().replayRecordingLost = 1;
        for (int i = 0; i < 120; ++i) AppendReplayFrame(uint8_t(i & 0x0F), uint8_t(i & 0x3F));
        ReplayHeaderSet(HeaderByStage(kHeaderScore, 1), 11111);
        ReplayHeaderSet(HeaderByStage(kHeaderScore, 2), 22222);
        // Stage 2's snapshot holds what a run can hold, so a playback may start there.
        for (int w = 0; w < 5; ++w) ReplayHeaderSet(HeaderRow(kHeaderUpgrades, 1, w), 6);
        Player().score = score;
        Shell().SceneNumber = 112;
        game.Run(1);
        fullDisk.reset();
    }
    // Moves the keyboard's cursor to a cell and types it.
    void TypeCell(int cell) {
        while (Shell().NameCursorRow != cell / 16) Press(Shell().NameCursorRow < cell / 16 ? kKeyDown : kKeyUp);
        while (Shell().NameCursorColumn != cell % 16) Press(Shell().NameCursorColumn < cell % 16 ? kKeyRight : kKeyLeft);
        Press(kKeyZ);
    }
    gh::Game game;
};

TEST_F(RunEnd, TheRunsEndLeadsToTheNameEntryTheSaveOrTheTitle) {
    struct Case {
        const char* what;
        int32_t score;
        int practice, continued;
        bool recordingLost;
        int scene;
        bool diskFills = false;
    };
    // A run whose "replay00.dat" could not be made, or not written whole, is offered no save: there
    // is nothing (whole) to save.
    const Case cases[] = {
        {"not enough", 100000, 0, 0, false, 114},      {"enough", 100001, 0, 0, false, 113},
        {"practice", 2000000, 3, 0, false, 114},       {"continued", 100000, 0, 1, false, 0},
        {"continued, enough", 150000, 0, 1, false, 113}, {"not recorded", 100000, 0, 0, true, 0},
        {"not recorded, enough", 150000, 0, 0, true, 113},
        {"disk full", 100000, 0, 0, false, 0, true},      {"disk full, enough", 150000, 0, 0, false, 113, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScoreFile().ranking[0][9].score = 100000;
        EndRecordedRun(1, 0, c.score, c.practice, c.continued, c.recordingLost, c.diskFills);
        EXPECT_EQ(Shell().SceneNumber, c.scene);
        EXPECT_EQ(Shell().NameCursorColumn, 15);
        EXPECT_EQ(Shell().NameCursorRow, 5);
        EXPECT_EQ(Shell().ReplayFile, nullptr);
        if (c.scene == 113) {
            EXPECT_EQ(ScoreFile().ranking[0][Screens().NewEntryRow].score, c.score);
            // The named entry goes on to the save only where there is a replay to save.
            TypeCell(95);
            EXPECT_EQ(Shell().SceneNumber, c.continued || c.recordingLost || c.diskFills ? 0 : 114);
        }
    }
}

// The keyboard's cursor moves one cell, two with Shift, and wraps once at the edges.
TEST_F(RunEnd, TheKeyboardCursorWrapsAtTheEdges) {
    EndRecordedRun(2, 0, 5000000);
    ASSERT_EQ(game.Scene(), 113);
    struct Case {
        int column, row, key;
        bool shift;
        int toColumn, toRow;
    };
    const Case cases[] = {
        {0, 0, kKeyLeft, false, 15, 0},  {1, 0, kKeyLeft, true, 15, 0},  {0, 0, kKeyLeft, true, 14, 0},
        {15, 2, kKeyRight, false, 0, 2}, {14, 2, kKeyRight, true, 0, 2}, {3, 0, kKeyUp, false, 3, 5},
        {3, 5, kKeyDown, false, 3, 0},   {3, 4, kKeyDown, true, 3, 0},   {3, 1, kKeyUp, true, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.column << "," << c.row << " key " << c.key << " shift " << c.shift);
        Shell().NameCursorColumn = c.column;
        Shell().NameCursorRow = c.row;
        if (c.shift) game.Hold(kKeyLeftShift);
        Press(c.key);
        game.Release(kKeyLeftShift);
        EXPECT_EQ(Shell().NameCursorColumn, c.toColumn);
        EXPECT_EQ(Shell().NameCursorRow, c.toRow);
    }
}

TEST_F(RunEnd, TypingReplacesTheTenthCellAndEscDeletes) {
    ScoreFile().nameLength = 0;
    EndRecordedRun(2, 1, 5000000);
    ASSERT_EQ(game.Scene(), 113);
    // Esc on an empty name only plays its sound, and leaves the press to the screen.
    Press(kKeyEscape);
    EXPECT_EQ(ScoreFile().nameLength, 0);
    for (int i = 0; i < 11; ++i) TypeCell(i < 10 ? 16 + i : 40);
    EXPECT_EQ(ScoreFile().nameLength, 10);
    EXPECT_EQ(ScoreFile().nameBuffer[8], 24);
    EXPECT_EQ(ScoreFile().nameBuffer[9], 40);
    Press(kKeyEscape, 3);
    EXPECT_EQ(ScoreFile().nameLength, 7);
    EXPECT_EQ(game.Scene(), 113);
}

// A damaged stored name (length or cells out of range) is neither written nor read outside its ten
// cells; the end cell with an empty name stores ten blanks.
TEST_F(RunEnd, ADamagedStoredNameStaysInsideItsCells) {
    for (int length : {-3, 11, 500}) {
        SCOPED_TRACE(length);
        ScoreFile().nameLength = length;
        ScoreFile().nameBuffer[0] = -1;
        ScoreFile().nameBuffer[1] = 200;
        const ScoreRecord before = ScoreFile();
        EndRecordedRun(2, 0, 5000000 + length);
        ASSERT_EQ(game.Scene(), 113);
        game.Run(2);
        EXPECT_GE(ScoreFile().nameLength, 0);
        EXPECT_LE(ScoreFile().nameLength, 10);
        EXPECT_EQ(std::memcmp(ScoreFile().stageReached, before.stageReached, sizeof before.stageReached), 0);
        TypeCell(33);
        EXPECT_LE(ScoreFile().nameLength, 10);
        EXPECT_EQ(std::memcmp(ScoreFile().bestMoneyEarned, before.bestMoneyEarned, sizeof before.bestMoneyEarned), 0);
        Shell().SceneNumber = 0;
        game.Run(2);
    }
    ScoreFile().nameLength = 0;
    EndRecordedRun(3, 0, 9000000);
    TypeCell(95);
    ASSERT_EQ(game.Scene(), 114);
    const RankingEntry& entry = ScoreFile().ranking[2][0];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(entry.name[i], 94);
}

// The whole way: a ranked run named on the keyboard, the name kept in "score.dat" at its entry's
// place, the replay saved into the chosen slot under the name, then listed with its stage rows and
// offered for playback from a stage it reached.
TEST_F(RunEnd, ANamedRunIsRankedSavedListedAndOfferedForPlayback) {
    ScoreFile().nameLength = 0;
    EndRecordedRun(2, 1, 4321000);
    ASSERT_EQ(game.Scene(), 113);
    const int row = Screens().NewEntryRow;
    ASSERT_EQ(row, 0);
    for (int cell : {25, 4, 17, 0}) TypeCell(cell);
    // The pictures show a fixed date, not today's.
    Screens().runYear = 2024;
    Screens().runMonth = 5;
    Screens().runDay = 17;
    QuietBackground(game);
    EXPECT_EQ(CompareWithGolden(game, "name_entry"), "");
    TypeCell(95);
    ASSERT_EQ(game.Scene(), 114);

    // In "score.dat", table (Normal, character 1) = 5, at the entry's offset.
    const std::vector<uint8_t> file = game.ReadFile("score.dat");
    ASSERT_EQ(file.size(), size_t(kScoreFileSize));
    const size_t at = 0x1C + 560 * 5 + 56 * row;
    const int32_t expected[5] = {25, 4, 17, 0, 94};
    for (int i = 0; i < 5; ++i) {
        int32_t cell;
        std::memcpy(&cell, &file[at + 4 * i], 4);
        EXPECT_EQ(cell, expected[i]) << i;
    }
    int32_t score;
    std::memcpy(&score, &file[at + 40], 4);
    EXPECT_EQ(score, 4321000);

    // The save: slot 12 (row 2 of page 1); the arrows move the list only before the name is typed.
    game.Run(1);
    Press(kKeyDown, 2);
    Press(kKeyRight);
    ASSERT_EQ(Shell().ReplayListRow + 10 * Shell().ReplayListPage, 12);
    Press(kKeyZ);
    ASSERT_EQ(Screens().ReplayMenuMode, 1);
    ReplayHeaderSet(kHeaderYear, 2024);
    ReplayHeaderSet(kHeaderMonth, 5);
    ReplayHeaderSet(kHeaderDay, 17);
    QuietBackground(game);
    EXPECT_EQ(CompareWithGolden(game, "replay_save"), "");
    Press(kKeyDown);
    EXPECT_EQ(Shell().ReplayListRow, 2);
    // Esc with a name deletes a cell and stays; the name typed for the ranking is offered again.
    Press(kKeyEscape);
    EXPECT_EQ(Screens().ReplayMenuMode, 1);
    EXPECT_EQ(ScoreFile().nameLength, 3);
    TypeCell(95);
    game.Run(1);
    EXPECT_EQ(game.Scene(), 0);
    EXPECT_EQ(Screens().ReplayMenuMode, 0);
    ASSERT_TRUE(game.FileExists("replay13.dat"));
    const std::vector<uint8_t> slot = game.ReadFile("replay13.dat");
    // The 120 frames of the run and the trailer frame of its end.
    ASSERT_EQ(slot.size(), size_t(kReplayHeaderSize) + 242);
    EXPECT_EQ(HeaderWord(slot.data(), kHeaderName), 25);
    EXPECT_EQ(HeaderWord(slot.data(), kHeaderName + 12), 94);
    EXPECT_EQ(HeaderWord(slot.data(), kHeaderLives), 4321000);

    // The list: title, replay, page 1, row 2.
    Screens().TitleCursor = 2;
    Press(kKeyZ);
    game.Run(1);
    ASSERT_EQ(game.Scene(), 6);
    EXPECT_EQ(Shell().ReplayListScore[12], 4321000);
    EXPECT_EQ(Shell().ReplayListName[12][0], 25);
    Press(kKeyZ);
    ASSERT_EQ(Screens().ReplayMenuMode, 1);
    Shell().ReplayListYear[12] = 2024;
    Shell().ReplayListMonth[12] = 5;
    Shell().ReplayListDay[12] = 17;
    QuietBackground(game);
    EXPECT_EQ(CompareWithGolden(game, "replay_play"), "");
    // Stage 4 was not reached: it cannot be chosen; stage 2 can.
    Press(kKeyDown, 3);
    Press(kKeyZ);
    EXPECT_EQ(game.Scene(), 6);
    Press(kKeyUp, 2);
    Press(kKeyZ);
    EXPECT_EQ(Shell().PlaybackStartStage, 2);
    EXPECT_EQ(Shell().ReplayPlayback, 1);
    EXPECT_EQ(Screens().ReplayMenuMode, 0);
    EXPECT_NE(Shell().SceneNumber, 6);
}

// Slots damaged before the list was made show as empty; a slot that goes after it is not played.
TEST_F(RunEnd, DamagedSlotsAreListedEmptyAndNeverPlayed) {
    EndRecordedRun(1, 0, 10);
    ASSERT_EQ(game.Scene(), 114);
    Shell().ReplayListRow = 0;
    Shell().ReplayListPage = 0;
    ScoreFile().nameLength = 0;
    Press(kKeyZ);
    TypeCell(95);
    ASSERT_TRUE(game.FileExists("replay01.dat"));
    std::vector<uint8_t> good = game.ReadFile("replay01.dat");
    game.WriteFile("replay02.dat", std::vector<uint8_t>(good.begin(), good.begin() + 400));
    std::vector<uint8_t> foreign = good;
    foreign[0] = 19;
    game.WriteFile("replay03.dat", foreign);
    game.WriteFile("replay04.dat", good);

    Screens().TitleCursor = 2;
    game.Run(1);
    Press(kKeyZ);
    game.Run(1);
    ASSERT_EQ(game.Scene(), 6);
    EXPECT_EQ(Shell().ReplayListScore[0], 10);
    EXPECT_EQ(Shell().ReplayListScore[1], -1);
    EXPECT_EQ(Shell().ReplayListScore[2], -1);
    EXPECT_EQ(Shell().ReplayListScore[3], 10);
    for (int row : {1, 2}) {
        Shell().ReplayListRow = row;
        Press(kKeyZ);
        EXPECT_EQ(Screens().ReplayMenuMode, 0) << row;
    }
    // Slot 4 is cut short after the list was made: choosing it finds it damaged.
    Shell().ReplayListRow = 3;
    game.WriteFile("replay04.dat", std::vector<uint8_t>(good.begin(), good.begin() + 100));
    Press(kKeyZ);
    game.Run(1);
    EXPECT_EQ(Screens().ReplayMenuMode, 0);
    EXPECT_EQ(Shell().ReplayListScore[3], -1);
    Press(kKeyZ);
    EXPECT_EQ(Screens().ReplayMenuMode, 0);
    EXPECT_EQ(game.Scene(), 6);
    EXPECT_EQ(Shell().ReplayPlayback, 0);

    // Slot 1 opens its stage list, then is cut before a stage is chosen: the playback cannot start
    // and the list stays, its slot not played.
    Shell().ReplayListRow = 0;
    Press(kKeyZ);
    ASSERT_EQ(Screens().ReplayMenuMode, 1);
    game.WriteFile("replay01.dat", std::vector<uint8_t>(good.begin(), good.begin() + 100));
    Press(kKeyZ);
    game.Run(1);
    EXPECT_EQ(game.Scene(), 6);
    EXPECT_EQ(Shell().ReplayPlayback, 0);
    EXPECT_EQ(Screens().ReplayMenuMode, 0);
}

} // namespace
