// "score.dat": the default record's bytes, reading (missing, foreign, short and hostile files) and
// saving that never leaves a broken file behind, never replaces a read-only one, keeps a file it
// could not read, and says every failure on standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/score_file.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "tests/game/harness/harness.h"
#include "tests/work_folder.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

using Bytes = std::vector<uint8_t>;

int32_t Word(const Bytes& b, size_t off) {
    return int32_t(uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 |
                   uint32_t(b[off + 3]) << 24);
}
void PutWord(Bytes& b, size_t off, int32_t v) {
    for (int i = 0; i < 4; ++i) b[off + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
Bytes Image(const ScoreRecord& r) {
    Bytes b(kScoreFileSize);
    EncodeScoreRecord(r, b.data());
    return b;
}

class ScoreFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.Enter("score_file_");
        std::memset(&g_shell, 0, sizeof g_shell);
    }
    void TearDown() override {
        std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all);
        folder_.Leave();
    }
    static void Write(const std::string& name, const Bytes& bytes) { gh::WriteBytes(name, bytes); }
    static Bytes Read(const std::string& name) { return gh::ReadBytes(name); }
    // A valid file with every field set to a value of its range that the defaults do not have.
    static Bytes StoredFile() {
        ScoreRecord r;
        std::memset(&r, 0, sizeof r);
        ResetScoreRecordInto(&r);
        r.windowMode = 1;
        r.colourDepth = 16;
        r.startingLevel = 5;
        r.musicVolume = 7;
        r.soundEffectVolume = 2;
        r.ranking[3][4].name[2] = 17;
        r.ranking[7][9].score = 4242;
        for (int i = 0; i < 10; ++i) r.nameBuffer[i] = 10 + i;
        r.nameLength = 6;
        r.stageReached[2] = 7;
        r.bestMoneyEarned[5] = 777;
        r.padButtons[0] = 12;
        r.stickThreshold = 40;
        for (int i = 0; i < 19; ++i) r.musicUnlocked[i] = uint8_t(i & 1);
        for (uint8_t& t : r.reservedTail) t = 0x5C;
        return Image(r);
    }
    static void ResetScoreRecordInto(ScoreRecord* r) {
        const ScoreRecord saved = ScoreFile();
        ScoreFile() = *r;
        ResetScoreRecord();
        *r = ScoreFile();
        ScoreFile() = saved;
    }
    TestFolder folder_;
};

TEST_F(ScoreFileTest, TheDefaultRecordsBytes) {
    std::memset(&ScoreFile(), 0xAA, sizeof(ScoreRecord));
    ResetScoreRecord();
    const Bytes b = Image(ScoreFile());
    ASSERT_EQ(b.size(), 4672u);
    EXPECT_EQ(Word(b, 0x0000), 100);
    EXPECT_EQ(Word(b, 0x0004), 0);
    EXPECT_EQ(Word(b, 0x0008), 0);
    EXPECT_EQ(Word(b, 0x000C), 32);
    EXPECT_EQ(Word(b, 0x0010), 3);
    EXPECT_EQ(Word(b, 0x0014), 10);
    EXPECT_EQ(Word(b, 0x0018), 4);
    // Table 5 (Normal, second character), entry 9.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Word(b, 0x0D04 + 4 * size_t(i)), 59) << i;
    EXPECT_EQ(Word(b, 0x0D2C), 100000);
    EXPECT_EQ(Word(b, 0x0D30), 2000);
    EXPECT_EQ(Word(b, 0x0D34), 1);
    EXPECT_EQ(Word(b, 0x0D38), 1);
    EXPECT_EQ(Word(b, 0x001C + 40), 1000000);
    EXPECT_EQ(Word(b, 0x11C4), 0);
    EXPECT_EQ(Word(b, 0x11C8), 1);
    EXPECT_EQ(Word(b, 0x11E4), 1);
    EXPECT_EQ(Word(b, 0x11E8), 0);
    const int32_t buttons[7] = {1, 5, 7, 8, 4, 6, 3};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Word(b, 0x1208 + 4 * size_t(i)), buttons[i]) << i;
    EXPECT_EQ(Word(b, 0x1224), 90);
    for (size_t i = 0x1228; i < 0x123C; ++i) EXPECT_EQ(b[i], 0) << i;
    // Kept: the name typed last and the last four bytes.
    for (size_t i = 0x119C; i < 0x11C4; ++i) EXPECT_EQ(b[i], 0xAA) << i;
    for (size_t i = 0x123C; i < 0x1240; ++i) EXPECT_EQ(b[i], 0xAA) << i;
}

TEST_F(ScoreFileTest, LoadsWholeShortMissingAndForeignFiles) {
    const Bytes stored = StoredFile();
    ScoreRecord defaults;
    std::memset(&defaults, 0, sizeof defaults);
    ResetScoreRecordInto(&defaults);
    // What memory holds before the read, as at start-up.
    ScoreRecord zero;
    std::memset(&zero, 0, sizeof zero);

    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::function<Bytes()> expected;
    };
    const Case cases[] = {
        {"missing", [] { std::filesystem::remove("score.dat"); }, [&] { return Image(defaults); }},
        {"empty", [] { Write("score.dat", {}); }, [&] { return Image(defaults); }},
        {"whole", [&] { Write("score.dat", stored); }, [&] { return stored; }},
        {"longer than the record", [&] {
             Bytes longer = stored;
             longer.resize(6000, 0x33);
             Write("score.dat", longer);
         },
         [&] { return stored; }},
        {"version 99", [&] {
             Bytes b = stored;
             PutWord(b, 0, 99);
             Write("score.dat", b);
         },
         [&] {
             // The reset keeps the name typed last and the last four bytes, which came from the file.
             Bytes e = Image(defaults);
             std::memcpy(e.data() + 0x119C, stored.data() + 0x119C, 40);
             std::memcpy(e.data() + 0x123C, stored.data() + 0x123C, 4);
             return e;
         }},
        {"8 bytes", [&] { Write("score.dat", Bytes(stored.begin(), stored.begin() + 8)); },
         [&] {
             // Two fields taken; the rest as memory held it, then put into range.
             ScoreRecord r = zero;
             r.version = 100;
             r.colourDepth = 32;
             r.startingLevel = 3;
             for (int32_t& s : r.stageReached) s = 1;
             r.stickThreshold = 90;
             for (auto& t : r.ranking)
                 for (RankingEntry& e : t)
                     for (int32_t& c : e.name) c = 0;
             return Image(r);
         }},
        {"100 bytes", [&] { Write("score.dat", Bytes(stored.begin(), stored.begin() + 100)); },
         [&] {
             ScoreRecord r = zero;
             DecodeScoreRecord(stored.data(), 100, &r);
             for (int32_t& s : r.stageReached) s = 1;
             r.stickThreshold = 90;
             return Image(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreFile() = zero;
        c.prepare();
        LoadScoreFile();
        EXPECT_EQ(Image(ScoreFile()), c.expected());
    }
}

// Each field of a hostile file is put into its range; every other byte is taken as stored.
TEST_F(ScoreFileTest, HostileFieldsAreChangedAloneIntoTheirRange) {
    const Bytes stored = StoredFile();
    struct Case {
        size_t offset;
        int32_t value, becomes;
    };
    const Case cases[] = {
        {0x001C + 560 * 2 + 56 * 3 + 4 * 5, 96, 94},   // a ranking name cell
        {0x001C + 560 * 7 + 56 * 9, -1, 94},
        {0x119C + 4 * 9, 1 << 30, 94},                  // the name typed last
        {0x11C4, 11, 10},                               // name length
        {0x11C4, -3, 0},
        {0x11C8 + 4 * 7, 8, 1},                         // stage reached
        {0x11C8, 0, 1},
        {0x000C, 24, 32},                               // colour depth
        {0x000C, 0, 32},
        {0x0010, 6, 3},                                 // starting level
        {0x0010, 0, 3},
        {0x0014, 11, 10},                               // music volume
        {0x0018, -1, 0},                                // sound-effect volume
        {0x1224, 0, 90},                                // stick threshold
        {0x1224, 100, 90},
        {0x1224, -90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " = " + std::to_string(c.value));
        Bytes hostile = stored;
        PutWord(hostile, c.offset, c.value);
        Write("score.dat", hostile);
        LoadScoreFile();
        Bytes expected = stored;
        PutWord(expected, c.offset, c.becomes);
        EXPECT_EQ(Image(ScoreFile()), expected);
    }
    // Values at the ends of their ranges are kept.
    Bytes edges = stored;
    PutWord(edges, 0x11C4, 10);
    PutWord(edges, 0x1224, 1);
    PutWord(edges, 0x0014, 0);
    PutWord(edges, 0x001C, 95);
    Write("score.dat", edges);
    LoadScoreFile();
    EXPECT_EQ(Image(ScoreFile()), edges);
}

TEST_F(ScoreFileTest, SavesAndReadsBackByteForByte) {
    const Bytes stored = StoredFile();
    DecodeScoreRecord(stored.data(), stored.size(), &ScoreFile());
    SaveScoreFile();
    EXPECT_EQ(Read("score.dat"), stored);
    EXPECT_FALSE(std::filesystem::exists("score.dat.tmp"));
    std::memset(&ScoreFile(), 0, sizeof(ScoreRecord));
    LoadScoreFile();
    EXPECT_EQ(Image(ScoreFile()), stored);
}

// A save that cannot be completed leaves the old file whole and the record in memory unchanged, and
// says why in one line.
TEST_F(ScoreFileTest, AFailedSaveKeepsTheOldFile) {
    const Bytes old = StoredFile();
    Write("score.dat", old);
    ScoreRecord changed;
    DecodeScoreRecord(old.data(), old.size(), &changed);
    changed.musicVolume = 1;
    changed.ranking[0][0].score = 9;
    std::optional<gh::FileSizeLimit> fullDisk;

    struct Case {
        const char* name;
        std::function<bool()> block; // false when the situation cannot be made here
        std::function<void()> unblock;
        const char* said;
    };
    const Case cases[] = {
        // The new file cannot be created.
        {"blocked", [] { return fs::create_directory("score.dat.tmp"); }, [] { fs::remove("score.dat.tmp"); },
         "sorvantel: score.dat not saved: score.dat.tmp: Is a directory"},
        // The disk is full: the writes fail when the file is flushed.
        {"full disk", [&] {
             fullDisk.emplace(512);
             return true;
         },
         [&] { fullDisk.reset(); }, "sorvantel: score.dat not saved: File too large"},
        // The file was made read-only: its bits say so whoever runs the game.
        {"read-only file", [] {
             fs::permissions("score.dat", kReadOnly);
             return true;
         },
         [] { fs::permissions("score.dat", fs::perms::owner_read | fs::perms::owner_write); },
         "sorvantel: score.dat not saved: Permission denied"},
        // A folder that cannot be written (only meaningful without root's rights).
        {"read-only folder", [this] {
             if (geteuid() == 0) return false;
             fs::permissions(folder_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
             return true;
         },
         [this] { fs::permissions(folder_.Path(), fs::perms::owner_all); },
         "sorvantel: score.dat not saved: score.dat.tmp: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.block()) continue;
        ScoreFile() = changed;
        testing::internal::CaptureStderr();
        SaveScoreFile();
        const std::string said = testing::internal::GetCapturedStderr();
        c.unblock();
        EXPECT_EQ(Read("score.dat"), old);
        EXPECT_EQ(Image(ScoreFile()), Image(changed));
        EXPECT_FALSE(fs::exists(fs::symlink_status("score.dat.tmp")));
        EXPECT_EQ(gh::GameLines(said), Lines{c.said});
    }
}

// A folder named "score.dat" cannot be saved into: said once, and the folder, what it holds and the
// record in memory stay.
TEST_F(ScoreFileTest, ASaveIntoAFolderNamedScoreDatSaysSoAndLosesNothing) {
    fs::create_directory("score.dat");
    Write("score.dat/notes.txt", {'h', 'i'});
    Write("replay01.dat", {1, 2, 3});
    LoadScoreFile(); // as the game starts: nothing to read there, so the defaults
    ScoreFile().musicVolume = 6;
    const Bytes inMemory = Image(ScoreFile());

    testing::internal::CaptureStderr();
    SaveScoreFile();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gh::GameLines(said), Lines{"sorvantel: score.dat not saved: Is a directory"});
    EXPECT_TRUE(fs::is_directory("score.dat"));
    EXPECT_EQ(Read("score.dat/notes.txt"), (Bytes{'h', 'i'}));
    EXPECT_EQ(Read("replay01.dat"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(fs::exists("score.dat.tmp"));
    EXPECT_FALSE(fs::exists("score.dat.bak"));
    EXPECT_EQ(Image(ScoreFile()), inMemory);
}

// A file the read could not take whole (another version, empty, short) is moved to "score.dat.bak"
// by the first save, replacing an older one, and that is said once. A file read whole, or none, gives
// no copy.
TEST_F(ScoreFileTest, AFileThatWasNotReadWholeIsKeptBesideTheFirstSave) {
    const Bytes stored = StoredFile();
    Bytes version99 = stored;
    PutWord(version99, 0, 99);
    const Bytes olderCopy = {7, 7, 7};
    struct Case {
        const char* name;
        std::optional<Bytes> file; // none: no score.dat
        bool kept;
    };
    const Case cases[] = {
        {"version 99", version99, true},
        {"empty", Bytes{}, true},
        {"8 bytes", Bytes(stored.begin(), stored.begin() + 8), true},
        {"one byte short", Bytes(stored.begin(), stored.end() - 1), true},
        {"whole", stored, false},
        {"missing", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("score.dat");
        Write("score.dat.bak", olderCopy);
        if (c.file) Write("score.dat", *c.file);
        std::memset(&g_shell, 0, sizeof g_shell);
        // The game reads the file at start-up and again at the start of a run, then saves.
        LoadScoreFile();
        LoadScoreFile();
        ScoreFile().ranking[1][0].score = 123;

        testing::internal::CaptureStderr();
        SaveScoreFile();
        const std::string first = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Read("score.dat"), Image(ScoreFile()));
        if (c.kept) {
            EXPECT_EQ(gh::GameLines(first),
                      Lines{"sorvantel: score.dat could not be read; it is kept as score.dat.bak"});
            EXPECT_EQ(Read("score.dat.bak"), *c.file);
        } else {
            EXPECT_EQ(gh::GameLines(first), Lines{});
            EXPECT_EQ(Read("score.dat.bak"), olderCopy);
        }

        // Later saves, with reads between them, keep the copy as it is and say nothing.
        const Bytes copy = Read("score.dat.bak");
        testing::internal::CaptureStderr();
        SaveScoreFile();
        LoadScoreFile();
        ScoreFile().musicVolume = 2;
        SaveScoreFile();
        EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()), Lines{});
        EXPECT_EQ(Read("score.dat.bak"), copy);
        EXPECT_EQ(Read("score.dat"), Image(ScoreFile()));
    }
}

// A save killed half-way leaves "score.dat.tmp": the next save replaces it whatever it is (a
// read-only file, a link elsewhere, which is not written through), and the new file keeps the old
// one's permissions.
TEST_F(ScoreFileTest, ASaveReplacesALeftoverTemporaryFileAndKeepsTheFilesMode) {
    Write("elsewhere", {5, 5});
    struct Case {
        const char* name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a stale file", [] { Write("score.dat.tmp", Bytes(100, 0xEE)); }},
        {"a read-only stale file", [] {
             Write("score.dat.tmp", Bytes(100, 0xEE));
             fs::permissions("score.dat.tmp", fs::perms::owner_read);
         }},
        {"a link", [] { fs::create_symlink("elsewhere", "score.dat.tmp"); }},
    };
    const Bytes stored = StoredFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("score.dat", Bytes(kScoreFileSize, 0));
        fs::permissions("score.dat", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        c.leave();
        DecodeScoreRecord(stored.data(), stored.size(), &ScoreFile());
        testing::internal::CaptureStderr();
        SaveScoreFile();
        EXPECT_EQ(gh::GameLines(testing::internal::GetCapturedStderr()), Lines{});
        EXPECT_EQ(Read("score.dat"), stored);
        EXPECT_FALSE(fs::exists(fs::symlink_status("score.dat.tmp")));
        EXPECT_EQ(fs::status("score.dat").permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(Read("elsewhere"), (Bytes{5, 5}));
    }
}

// In the game: a score.dat made read-only keeps its inode, mode and bytes when a run is quit from
// the pause menu (which saves the record); the failure is said once and the record plays on. A
// "replay00.dat" that cannot be created is said once at the run's start, not at every frame.
TEST_F(ScoreFileTest, InTheGameAReadOnlyScoreFileIsKeptAndFailuresAreSaidOnce) {
    const Bytes stored = StoredFile();
    gh::Game game;
    game.WriteFile("score.dat", stored);
    fs::permissions(game.PathOf("score.dat"), kReadOnly);
    fs::create_directory(game.PathOf("replay00.dat"));
    struct stat before {};
    ASSERT_EQ(stat(game.PathOf("score.dat").c_str(), &before), 0);

    testing::internal::CaptureStderr();
    ASSERT_EQ(game.Start(), 0);
    game.Run(3);
    ASSERT_TRUE(gh::StartRecordedRun(2, 0, 0));
    game.Run(120);
    ASSERT_EQ(game.Scene(), 101);
    ScoreFile().musicVolume = 3; // a change the save would have written

    // Esc pauses; Down, Z: quit, which asks "no" first; Up, Z: yes.
    auto press = [&](int key) {
        game.Tap(key);
        game.Run(2);
    };
    press(rdv::kKeyEscape); // the pause opens over the next passes
    ASSERT_TRUE(game.RunUntil([] { return Play().PauseState == 2; }, 60));
    for (int key : {rdv::kKeyDown, rdv::kKeyZ, rdv::kKeyUp, rdv::kKeyZ}) press(key);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.Scene(), 0);

    struct stat after {};
    ASSERT_EQ(stat(game.PathOf("score.dat").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(game.ReadFile("score.dat"), stored);
    EXPECT_FALSE(game.FileExists("score.dat.tmp"));
    EXPECT_EQ(ScoreFile().musicVolume, 3);
    EXPECT_EQ(gh::GameLines(said),
              (Lines{"sorvantel: replay00.dat not created, this run is not recorded: Is a directory",
                     "sorvantel: score.dat not saved: Permission denied"}));
}

// A folder whose file has gone keeps the valid record of the session (settings and rankings stay).
TEST_F(ScoreFileTest, AMissingFileKeepsAValidRecordInMemory) {
    const Bytes stored = StoredFile();
    DecodeScoreRecord(stored.data(), stored.size(), &ScoreFile());
    LoadScoreFile();
    EXPECT_EQ(Image(ScoreFile()), stored);
}

} // namespace
