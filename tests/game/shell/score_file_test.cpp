// "score.dat": the default record's bytes, reading (missing, foreign, short and hostile files) and
// saving that never leaves a broken file behind.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/shell/score_file.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "tests/game/harness/harness.h"
#include "tests/work_folder.h"

namespace {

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

// A save that cannot be completed leaves the old file whole and the record in memory unchanged.
TEST_F(ScoreFileTest, AFailedSaveKeepsTheOldFile) {
    const Bytes old = StoredFile();
    Write("score.dat", old);
    ScoreRecord changed;
    DecodeScoreRecord(old.data(), old.size(), &changed);
    changed.musicVolume = 1;
    changed.ranking[0][0].score = 9;

    struct Case {
        const char* name;
        std::function<bool()> block; // false when the situation cannot be made here
        std::function<void()> unblock;
    };
    const Case cases[] = {
        // The new file cannot be created.
        {"blocked", [] { return std::filesystem::create_directory("score.dat.tmp"); },
         [] { std::filesystem::remove("score.dat.tmp"); }},
        // The disk is full: the writes fail when the file is flushed.
        {"full disk", [] {
             std::filesystem::create_symlink("/dev/full", "score.dat.tmp");
             return true;
         },
         [] {}},
        // A folder that cannot be written (only meaningful without root's rights).
        {"read-only folder", [this] {
             if (geteuid() == 0) return false;
             std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
             return true;
         },
         [this] { std::filesystem::permissions(folder_.Path(), std::filesystem::perms::owner_all); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.block()) continue;
        ScoreFile() = changed;
        SaveScoreFile();
        c.unblock();
        EXPECT_EQ(Read("score.dat"), old);
        EXPECT_EQ(Image(ScoreFile()), Image(changed));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("score.dat.tmp")));
    }
}

// A folder whose file has gone keeps the valid record of the session (settings and rankings stay).
TEST_F(ScoreFileTest, AMissingFileKeepsAValidRecordInMemory) {
    const Bytes stored = StoredFile();
    DecodeScoreRecord(stored.data(), stored.size(), &ScoreFile());
    LoadScoreFile();
    EXPECT_EQ(Image(ScoreFile()), stored);
}

} // namespace
