// Replay files: the header by offset, the slot scan, the recording and its end, the save into a
// slot, and the playback reads, over hand-made files.
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"
#include "tests/work_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

class ReplayFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.Enter("replay_file_");
        ResetShellState();
        ResetPlayState();
    }
    void TearDown() override {
        ResetShellState();
        folder_.Leave();
    }
    static void Write(const std::string& name, const Bytes& bytes) { gh::WriteBytes(name, bytes); }
    static Bytes Read(const std::string& name) { return gh::ReadBytes(name); }
    // A usable header with a recognisable name, score and run counter.
    static Bytes Header(int difficulty, int character, int practice, int score) {
        Bytes h(kReplayHeaderSize, 0);
        SetHeaderWord(h.data(), kHeaderVersion, kReplayVersion);
        for (int i = 0; i < 10; ++i) SetHeaderWord(h.data(), kHeaderName + 4 * i, 64 + i);
        SetHeaderWord(h.data(), kHeaderDifficulty, difficulty);
        SetHeaderWord(h.data(), kHeaderCharacter, character);
        SetHeaderWord(h.data(), kHeaderPracticeStage, practice);
        SetHeaderWord(h.data(), kHeaderYear, 2031);
        SetHeaderWord(h.data(), kHeaderMonth, 7);
        SetHeaderWord(h.data(), kHeaderDay, 9);
        SetHeaderWord(h.data(), HeaderByStage(kHeaderLives, 0), score);
        SetHeaderWord(h.data(), kHeaderFinalMoneyEarned, score / 10);
        return h;
    }
    static Bytes Concat(Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    TestFolder folder_;
};

// level[3..6] are the bytes of upgrade row 0: one write reads back through both names, in the file
// image little-endian at its offset.
TEST_F(ReplayFileTest, TheHeadersOverlappingLevelsReadThroughBothNames) {
    for (int k = 3; k <= 6; ++k) {
        ReplayHeaderSet(HeaderByStage(kHeaderLevel, k), 0x01020300 + k);
        EXPECT_EQ(ReplayHeaderGet(HeaderRow(kHeaderUpgrades, 0, k - 3)), 0x01020300 + k);
    }
    ReplayHeaderSet(HeaderRow(kHeaderUpgrades, 0, 1), -2);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderLevel, 4)), -2);
    const uint8_t* b = Shell().ReplayHeaderBuffer;
    EXPECT_EQ(b[0x1A0], 0x03);
    EXPECT_EQ(b[0x1A1], 0x03);
    EXPECT_EQ(b[0x1A2], 0x02);
    EXPECT_EQ(b[0x1A3], 0x01);
    EXPECT_EQ(b[0x1A4], 0xFE);
    EXPECT_EQ(b[0x1A7], 0xFF);
    // The last fields end exactly at the header's end.
    ReplayHeaderSet(HeaderByStage(kHeaderStageStreamLength, 7), 0x7A7B7C7D);
    EXPECT_EQ(b[0x32C], 0x7D);
    EXPECT_EQ(b[0x32F], 0x7A);
    EXPECT_EQ(HeaderRow(kHeaderWeaponStocks, 7, 4) + 4, 0x2E0);
}

TEST_F(ReplayFileTest, TheScanListsUsableSlotsAndTreatsTheRestAsEmpty) {
    Write("replay01.dat", Concat(Header(2, 1, 0, 123450), Bytes(40, 1)));  // story
    Write("replay02.dat", Header(4, 0, 5, 777));                           // practice, no frames
    Bytes foreign = Header(1, 0, 0, 5);
    SetHeaderWord(foreign.data(), kHeaderVersion, 19);
    Write("replay03.dat", foreign);
    Bytes hostile = Header(9, 0, 0, 6);
    Write("replay04.dat", hostile);
    Bytes badCharacter = Header(1, 2, 0, 6);
    Write("replay05.dat", badCharacter);
    Bytes badPractice = Header(1, 0, 8, 6);
    Write("replay06.dat", badPractice);
    Bytes cells = Header(3, 1, 0, 42);
    SetHeaderWord(cells.data(), kHeaderName, 96);
    SetHeaderWord(cells.data(), kHeaderName + 4, -1);
    Write("replay10.dat", cells);
    // A short file that starts like a replay, after a whole one: the list must not show the
    // earlier slot's data for it.
    Bytes shortFile = Header(1, 0, 0, 99);
    shortFile.resize(100);
    Write("replay11.dat", shortFile);
    Write("replay40.dat", Header(1, 1, 7, 40));
    ScanReplayFiles();

    const ShellState& sh = Shell();
    EXPECT_EQ(sh.ReplayListScore[0], 123450);
    EXPECT_EQ(sh.ReplayListDifficulty[0], 2);
    EXPECT_EQ(sh.ReplayListCharacter[0], 1);
    EXPECT_EQ(sh.ReplayListStory[0], 1);
    EXPECT_EQ(sh.ReplayListYear[0], 2031);
    EXPECT_EQ(sh.ReplayListMonth[0], 7);
    EXPECT_EQ(sh.ReplayListDay[0], 9);
    EXPECT_EQ(sh.ReplayListMoneyEarned[0], 12345);
    EXPECT_EQ(sh.ReplayListName[0][9], 73);
    EXPECT_EQ(sh.ReplayListScore[1], 777);
    EXPECT_EQ(sh.ReplayListStory[1], 0);
    EXPECT_EQ(sh.ReplayListScore[9], 42);
    EXPECT_EQ(sh.ReplayListName[9][0], 94);
    EXPECT_EQ(sh.ReplayListName[9][1], 94);
    EXPECT_EQ(sh.ReplayListName[9][2], 66);
    EXPECT_EQ(sh.ReplayListScore[39], 40);
    EXPECT_EQ(sh.ReplayListStory[39], 0);
    for (int slot : {2, 3, 4, 5, 6, 7, 8, 10, 11, 38}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(sh.ReplayListScore[slot], -1);
        EXPECT_EQ(sh.ReplayListMoneyEarned[slot], 0);
        for (int cell : sh.ReplayListName[slot]) EXPECT_EQ(cell, 59);
    }
    // The buffer holds the last whole header read.
    EXPECT_EQ(HeaderWord(sh.ReplayHeaderBuffer, HeaderByStage(kHeaderLives, 0)), 40);
    uint8_t header[kReplayHeaderSize] = {};
    EXPECT_FALSE(ReadReplayHeader(10, header));
    EXPECT_EQ(HeaderWord(header, kHeaderVersion), 0);
    EXPECT_TRUE(ReadReplayHeader(9, header));
    EXPECT_EQ(HeaderWord(header, HeaderByStage(kHeaderLives, 0)), 42);
}

// A recording: frames appended, the last frame as a trailer, the end values, then a save into slot 10.
TEST_F(ReplayFileTest, ARecordedRunIsSavedWholeIntoItsSlot) {
    Play().Difficulty = 3;
    Player().PlayerCharacter = 1;
    Play().practiceStage = 0;
    // A header left by a scan must not leak into the recording.
    Write("replay05.dat", Header(1, 0, 0, 5));
    OpenReplayRecording();
    ASSERT_NE(Shell().ReplayFile, nullptr);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderLives, 0)), 0);
    EXPECT_EQ(ReplayHeaderGet(kHeaderName), 0);
    EXPECT_EQ(ReplayHeaderGet(kHeaderVersion), 20);
    EXPECT_EQ(ReplayHeaderGet(kHeaderDifficulty), 3);
    EXPECT_EQ(ReplayHeaderGet(kHeaderCharacter), 1);
    for (int i = 0; i < 10; ++i) AppendReplayFrame(uint8_t(i & 0xF), uint8_t(i * 3 & 0x3F));
    EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 20);
    ReplayHeaderSet(HeaderByStage(kHeaderLevel, 6), 4);

    Play().stage = 3;
    Player().score = 987650;
    Play().MoneyEarned = 321;
    ScoreFile().nameLength = 3;
    ScoreFile().nameBuffer[0] = 10;
    ScoreFile().nameBuffer[1] = 11;
    ScoreFile().nameBuffer[2] = 95;
    ScoreFile().nameBuffer[3] = 12;
    Shell().ReplayByteA = 0x05;
    Shell().ReplayByteB = 0x21;
    Play().PauseState = 1;
    FinishReplayRecording();
    EXPECT_EQ(Shell().ReplayFile, nullptr);
    EXPECT_EQ(Play().PauseState, 0);
    EXPECT_EQ(Shell().ReplayByteA, 0);
    EXPECT_EQ(Shell().ReplayByteB, 0);
    const Bytes stream = Read("replay00.dat");
    ASSERT_EQ(stream.size(), 22u);
    EXPECT_EQ(stream[20], 0x05);
    EXPECT_EQ(stream[21], 0x21);
    EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 22);

    Shell().ReplayListRow = 9;
    Shell().ReplayListPage = 0;
    SaveReplayFile();
    const Bytes saved = Read("replay10.dat");
    ASSERT_EQ(saved.size(), size_t(kReplayHeaderSize) + 22);
    const uint8_t* h = saved.data();
    DateTimeRecord today{};
    GetLocalDateTime(&today);
    EXPECT_EQ(HeaderWord(h, kHeaderVersion), 20);
    EXPECT_EQ(HeaderWord(h, kHeaderStreamLength), 22);
    EXPECT_EQ(HeaderWord(h, kHeaderName), 10);
    EXPECT_EQ(HeaderWord(h, kHeaderName + 8), 95);
    EXPECT_EQ(HeaderWord(h, kHeaderName + 12), 94);
    EXPECT_EQ(HeaderWord(h, kHeaderName + 36), 94);
    EXPECT_EQ(HeaderWord(h, kHeaderYear), today.year);
    EXPECT_EQ(HeaderWord(h, kHeaderMonth), today.month);
    EXPECT_EQ(HeaderWord(h, kHeaderDay), today.day);
    EXPECT_EQ(HeaderWord(h, HeaderByStage(kHeaderScore, 3)), 987650);
    EXPECT_EQ(HeaderWord(h, HeaderByStage(kHeaderScore, 0)), 2);
    EXPECT_EQ(HeaderWord(h, HeaderByStage(kHeaderLives, 0)), 987650);
    EXPECT_EQ(HeaderWord(h, kHeaderFinalMoneyEarned), 321);
    EXPECT_EQ(HeaderWord(h, HeaderRow(kHeaderUpgrades, 0, 3)), 4);
    EXPECT_EQ(Bytes(saved.begin() + kReplayHeaderSize, saved.end()), stream);
    EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 0); // counted down as the bytes went out
    EXPECT_FALSE(std::filesystem::exists("replay10.dat.tmp"));

    // The scan lists it; the last slot gets "replay40.dat".
    ScanReplayFiles();
    EXPECT_EQ(Shell().ReplayListScore[9], 987650);
    ReplayHeaderSet(kHeaderStreamLength, 22);
    Shell().ReplayListRow = 9;
    Shell().ReplayListPage = 3;
    SaveReplayFile();
    EXPECT_EQ(Read("replay40.dat").size(), size_t(kReplayHeaderSize) + 22);
}

// A run given up at the game-over menu (or ended paused) gets no trailer frame.
TEST_F(ReplayFileTest, NoTrailerWhenTheRunEndsPausedOrAtTheGameOverMenu) {
    for (int gameOver : {0, 2}) {
        for (int pause : {0, 2}) {
            SCOPED_TRACE(std::to_string(gameOver) + " " + std::to_string(pause));
            OpenReplayRecording();
            AppendReplayFrame(1, 1);
            Play().GameOverState = gameOver;
            Play().PauseState = pause;
            Shell().ReplayByteA = 8;
            FinishReplayRecording();
            EXPECT_EQ(Read("replay00.dat").size(), gameOver == 0 && pause == 0 ? 4u : 2u);
        }
    }
}

// A recording whose file cannot be created plays on and records nothing; that is said once, when
// the recording opens, and neither the frames nor the end nor a save say it again.
TEST_F(ReplayFileTest, ARecordingWithoutAFilePlaysOn) {
    fs::create_directory("replay00.dat");
    testing::internal::CaptureStderr();
    OpenReplayRecording();
    EXPECT_EQ(Shell().ReplayFile, nullptr);
    for (int i = 0; i < 5; ++i) AppendReplayFrame(1, 2);
    EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 0);
    FinishReplayRecording();
    EXPECT_EQ(Shell().ReplayFile, nullptr);
    // Nothing to save from: no slot appears.
    SaveReplayFile();
    EXPECT_FALSE(fs::exists("replay01.dat"));
    EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()),
              Lines{"sorvantel: replay00.dat not created, this run is not recorded: Is a directory"});
}

// Every save that cannot be made leaves the slot as it was, removes what it began, and says why in
// one line.
TEST_F(ReplayFileTest, ASaveThatCannotBeMadeLeavesTheSlotAloneAndSaysWhy) {
    const Bytes old = Concat(Header(1, 0, 0, 55), Bytes{1, 2, 3, 4});
    std::optional<gh::FileSizeLimit> fullDisk;
    struct Case {
        const char* name;
        std::function<void()> block, unblock;
        const char* said;
    };
    const Case cases[] = {
        {"no stream to copy", [] { fs::remove("replay00.dat"); }, [] {},
         "sorvantel: replay01.dat not saved: replay00.dat: No such file or directory"},
        {"the new file cannot be created", [] { fs::create_directory("replay01.dat.tmp"); },
         [] { fs::remove("replay01.dat.tmp"); },
         "sorvantel: replay01.dat not saved: replay01.dat.tmp: Is a directory"},
        {"the disk fills up while writing", [&] { fullDisk.emplace(512); }, [&] { fullDisk.reset(); },
         "sorvantel: replay01.dat not saved: File too large"},
        // A slot made read-only is the player's choice to keep it, also when root plays.
        {"a read-only slot",
         [] { fs::permissions("replay01.dat", fs::perms::owner_read | fs::perms::others_read); },
         [] { fs::permissions("replay01.dat", fs::perms::owner_read | fs::perms::owner_write); },
         "sorvantel: replay01.dat not saved: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("replay01.dat", old);
        Write("replay00.dat", Bytes{9, 9, 9, 9});
        Shell().ReplayListRow = 0;
        Shell().ReplayListPage = 0;
        ReplayHeaderSet(kHeaderVersion, 20);
        ReplayHeaderSet(kHeaderStreamLength, 4);
        c.block();
        testing::internal::CaptureStderr();
        SaveReplayFile();
        const std::string said = testing::internal::GetCapturedStderr();
        c.unblock();
        EXPECT_EQ(Read("replay01.dat"), old);
        EXPECT_FALSE(fs::exists(fs::symlink_status("replay01.dat.tmp")));
        EXPECT_EQ(gh::GameLines(said), Lines{c.said});
    }

    // A folder where the slot should be.
    fs::create_directory("replay02.dat");
    Write("replay00.dat", Bytes{9, 9, 9, 9});
    Shell().ReplayListRow = 1;
    testing::internal::CaptureStderr();
    SaveReplayFile();
    EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()),
              Lines{"sorvantel: replay02.dat not saved: Is a directory"});
    EXPECT_TRUE(fs::is_directory("replay02.dat"));
}

// A save killed half-way leaves "replayNN.dat.tmp": the next save of that slot replaces it whatever
// it is (a read-only file, a link elsewhere, which is not written through), and nothing is said.
TEST_F(ReplayFileTest, ASaveReplacesALeftoverTemporaryFile) {
    Write("elsewhere", {5, 5});
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a read-only stale file", [] {
             Write("replay05.dat.tmp", Bytes(900, 0xEE));
             fs::permissions("replay05.dat.tmp", fs::perms::owner_read);
         }},
        {"a link", [] { fs::create_symlink("elsewhere", "replay05.dat.tmp"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.leave();
        Write("replay00.dat", Bytes{1, 2, 3, 4});
        ReplayHeaderSet(kHeaderVersion, 20);
        ReplayHeaderSet(kHeaderStreamLength, 4);
        Shell().ReplayListRow = 4;
        testing::internal::CaptureStderr();
        SaveReplayFile();
        EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()), Lines{});
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("replay05.dat")));
        const Bytes saved = Read("replay05.dat");
        ASSERT_EQ(saved.size(), size_t(kReplayHeaderSize) + 4);
        EXPECT_EQ(Bytes(saved.begin() + kReplayHeaderSize, saved.end()), (Bytes{1, 2, 3, 4}));
        EXPECT_FALSE(fs::exists(fs::symlink_status("replay05.dat.tmp")));
        EXPECT_EQ(Read("elsewhere"), (Bytes{5, 5}));
    }
}

// A stream shorter than the run recorded (it was cut since) would play another run back: the save
// is refused, said, and the slot keeps what it held.
TEST_F(ReplayFileTest, AStreamShorterThanItsRunIsNotSaved) {
    const Bytes old = Concat(Header(1, 0, 0, 55), Bytes{1, 2, 3, 4});
    for (int have : {0, 3}) {
        SCOPED_TRACE(have);
        Write("replay02.dat", old);
        Write("replay00.dat", Bytes(size_t(have), 0x2F));
        ReplayHeaderSet(kHeaderVersion, 20);
        ReplayHeaderSet(kHeaderStreamLength, 8);
        Shell().ReplayListRow = 1;
        testing::internal::CaptureStderr();
        SaveReplayFile();
        EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()),
                  Lines{"sorvantel: replay02.dat not saved: replay00.dat: it holds " + std::to_string(have) +
                        " of the 8 bytes recorded in the run"});
        EXPECT_EQ(Read("replay02.dat"), old);
        EXPECT_FALSE(fs::exists("replay02.dat.tmp"));
    }
}

// A recording that cannot be written whole (a full disk), while the run goes on or when its last
// frames go out at its end, is said once; the run's replay is not saved (not even when a save is
// asked for), and a slot keeps its replay.
TEST_F(ReplayFileTest, ARecordingThatCannotBeWrittenWholeIsSaidOnceAndNotSaved) {
    const Bytes old = Concat(Header(1, 0, 0, 55), Bytes{1, 2, 3, 4});
    // The limit leaves room for the captured standard error.
    constexpr long kLimit = 1000;
    for (int frames : {3000, 600}) {
        SCOPED_TRACE(frames);
        ResetShellState();
        Write("replay01.dat", old);
        testing::internal::CaptureStderr();
        {
            const gh::FileSizeLimit fullDisk(kLimit);
            OpenReplayRecording();
            ASSERT_NE(Shell().ReplayFile, nullptr);
            for (int i = 0; i < frames; ++i) AppendReplayFrame(1, 2);
            FinishReplayRecording();
        }
        EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 2 * frames + 2);
        EXPECT_FALSE(RunReplayCanBeSaved());
        Shell().ReplayListRow = 0;
        Shell().ReplayListPage = 0;
        SaveReplayFile();
        EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()),
                  Lines{"sorvantel: replay00.dat could not be written, this run's replay is incomplete and is "
                        "not saved: File too large"});
        EXPECT_EQ(Read("replay01.dat"), old);
    }
    // The next run records afresh.
    ResetShellState();
    OpenReplayRecording();
    for (int i = 0; i < 10; ++i) AppendReplayFrame(1, 2);
    FinishReplayRecording();
    EXPECT_TRUE(RunReplayCanBeSaved());
    EXPECT_EQ(Read("replay00.dat").size(), 22u);
}

class PlaybackTest : public ReplayFileTest {
  protected:
    // A story slot with snapshots: stage s left after 10 s bytes of stream, 100 bytes in all.
    void SetUp() override {
        ReplayFileTest::SetUp();
        Bytes h = Header(2, 0, 0, 1000);
        for (int s = 1; s <= 6; ++s) {
            SetHeaderWord(h.data(), HeaderByStage(kHeaderStageStreamLength, s), 10 * s);
            SetHeaderWord(h.data(), HeaderByStage(kHeaderWeapon, s), s % 5);
            SetHeaderWord(h.data(), HeaderByStage(kHeaderScore, s), 100 * s);
        }
        for (int k = 0; k <= 6; ++k) SetHeaderWord(h.data(), HeaderByStage(kHeaderLevel, k), 1 + k % 5);
        SetHeaderWord(h.data(), kHeaderStreamLength, 100);
        story_ = h;
        Bytes stream(100);
        for (size_t i = 0; i < stream.size(); ++i) stream[i] = uint8_t(i);
        Write("replay03.dat", Concat(h, stream));
        Write("replay14.dat", Concat(Header(4, 1, 4, 50), stream));
    }
    int Start(int row, int page, int stage) {
        Shell().ReplayListRow = row;
        Shell().ReplayListPage = page;
        Shell().PlaybackStartStage = stage;
        return OpenReplayPlayback();
    }
    Bytes story_;
};

TEST_F(PlaybackTest, StartsAtTheFrameOfItsStage) {
    struct Case {
        int row, page, stage;
        int skip;  // what the run start drops: the snapshot's length and its frame
        uint8_t firstA;
    };
    const Case cases[] = {
        {2, 0, 1, 0, 0},
        {2, 0, 3, 20 + 2, 22},
        {3, 1, 4, 0, 0},  // practice: from its first frame whatever the stage cursor says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        ASSERT_EQ(Start(c.row, c.page, c.stage), 0);
        EXPECT_NE(Shell().ReplayFile, nullptr);
        EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 0);
        SkipReplayStream(c.skip);
        uint8_t a = 0xEE, b = 0xEE;
        ReadReplayFrameBytes(&a, &b);
        EXPECT_EQ(a, c.firstA);
        EXPECT_EQ(b, c.firstA + 1);
        EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 2);
    }
    // Past the end: frames without keys, the counter still counting.
    ASSERT_EQ(Start(2, 0, 1), 0);
    SkipReplayStream(99);
    uint8_t a = 0xEE, b = 0xEE;
    ReadReplayFrameBytes(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    ReadReplayFrameBytes(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(ReplayHeaderGet(kHeaderStreamLength), 4);
    // Without a file as well.
    std::fclose(Shell().ReplayFile);
    Shell().ReplayFile = nullptr;
    a = b = 0xEE;
    ReadReplayFrameBytes(&a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(PlaybackTest, RefusesSlotsItCannotPlay) {
    Bytes oddLength = story_;
    SetHeaderWord(oddLength.data(), HeaderByStage(kHeaderStageStreamLength, 2), 21);
    Bytes negative = story_;
    SetHeaderWord(negative.data(), HeaderByStage(kHeaderStageStreamLength, 2), -2);
    Bytes beyond = story_;
    SetHeaderWord(beyond.data(), HeaderByStage(kHeaderStageStreamLength, 2), 102);
    Bytes shortHeader = story_;
    shortHeader.resize(819);
    Bytes foreign = story_;
    SetHeaderWord(foreign.data(), kHeaderDifficulty, 0);
    Write("replay21.dat", Concat(oddLength, Bytes(100)));
    Write("replay22.dat", Concat(negative, Bytes(100)));
    Write("replay23.dat", Concat(beyond, Bytes(100)));
    Write("replay24.dat", shortHeader);
    Write("replay25.dat", Concat(foreign, Bytes(100)));
    ReplayHeaderSet(kHeaderVersion, 1234);
    struct Case {
        int row, page, stage;
    };
    const Case cases[] = {
        {0, 2, 3}, {1, 2, 3}, {2, 2, 3}, {3, 2, 1}, {4, 2, 1}, // the files above
        {5, 2, 1},                                             // missing
        {2, 0, 0}, {2, 0, 8},                                  // no such stage
        {10, 0, 1}, {2, 4, 1}, {-1, 0, 1},                     // no such slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.page) + " " + std::to_string(c.stage));
        EXPECT_EQ(Start(c.row, c.page, c.stage), -1);
        EXPECT_EQ(Shell().ReplayFile, nullptr);
        EXPECT_EQ(ReplayHeaderGet(kHeaderVersion), 1234);
    }
    // A snapshot at the very end of the stream can be started.
    EXPECT_EQ(Start(0, 2, 1), 0);
}

// The values a start restores are put into range, the rest taken as stored.
TEST_F(PlaybackTest, RestoredIndicesArePutIntoRange) {
    Bytes h = story_;
    SetHeaderWord(h.data(), HeaderByStage(kHeaderWeapon, 2), 5);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderWeapon, 3), -1);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderLevel, 1), 0);
    SetHeaderWord(h.data(), HeaderByStage(kHeaderLevel, 5), 6);
    Write("replay03.dat", Concat(h, Bytes(100)));
    ASSERT_EQ(Start(2, 0, 3), 0);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderWeapon, 2)), 4);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderWeapon, 3)), 0);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderWeapon, 4)), 4);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderLevel, 1)), 1);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderLevel, 5)), 5);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderLevel, 2)), 3);
    EXPECT_EQ(ReplayHeaderGet(HeaderByStage(kHeaderScore, 4)), 400);
}

} // namespace
