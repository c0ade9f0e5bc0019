// The archive packer: the encoder's output decodes to its input, and packed trees read back byte
// for byte through the file-access table (versions 1 and 2, stored and compressed, synchronous and
// asynchronous) with seek, tell and end of file.
#include "library/core/archivepack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "library/core/archive.h"
#include "library/core/archivefile.h"
#include "library/core/fileaccess.h"
#include "library/core/threadedfile.h"

namespace {

// Each input is encoded and then decoded into a buffer of exactly its own size. The decoder's
// return must equal that size and the bytes must match, so a decoder that stops short fails even
// when the bytes it did write are right. The empty input checks that zero bytes round-trip to zero
// bytes.
TEST(ArchiveEncode, DecodesToTheInput) {
    // A fixed seed gives the same noise and middle bytes on every run, so a failing input can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<std::vector<uint8_t>> inputs = {
        {},
        {0x42},
        std::vector<uint8_t>(100000, 0x00),  // one long run: the longest matches
        GameLikeBytes(300000, 1),
        GameLikeBytes(5000, 2),
    };
    std::vector<uint8_t> noise(70000); // every byte value, so the key byte is taken literally too
    // The cast keeps only the low byte of each 32-bit generator output.
    for (auto& b : noise) b = static_cast<uint8_t>(rng());
    inputs.push_back(noise);
    std::vector<uint8_t> far = GameLikeBytes(20000, 3); // a match over a distance of three bytes
    std::vector<uint8_t> mid(70000);
    for (auto& b : mid) b = static_cast<uint8_t>(rng());
    // spread is far, then 70000 random bytes, then far again: 110000 bytes in all. The second copy
    // of far starts 90000 bytes after the first.
    std::vector<uint8_t> spread = far;
    spread.insert(spread.end(), mid.begin(), mid.end());
    spread.insert(spread.end(), far.begin(), far.end());
    inputs.push_back(spread);

    for (const auto& in : inputs) {
        std::vector<uint8_t> packed;
        EncodeArchiveData(in.data(), in.size(), &packed);
        std::vector<uint8_t> out(in.size());
        EXPECT_EQ(DecodeArchiveData(packed.data(), packed.size(), out.data(), out.size()),
                  static_cast<int64_t>(in.size()));
        EXPECT_EQ(out, in) << in.size();
    }
    // The match finder finds real matches.
    std::vector<uint8_t> packed;
    // inputs[3] is the 300000-byte game-like input, so it must pack below 100000 bytes.
    EncodeArchiveData(inputs[3].data(), inputs[3].size(), &packed);
    EXPECT_LT(packed.size(), inputs[3].size() / 3);
    EncodeArchiveData(spread.data(), spread.size(), &packed);
    // The bound here is 110000 - 20000 / 2 = 100000 bytes, so at least 10000 bytes must be saved.
    EXPECT_LT(packed.size(), spread.size() - far.size() / 2);
}

// Each bad name is packed as the only child of a directory root. BuildArchiveImage must return -1
// and leave a message in error. The refused names are the empty name, the dot names and any name
// holding either kind of slash.
TEST(ArchivePack, RefusesUnusableNames) {
    const char* bad[] = {"", ".", "..", "a/b", "a\\b"};
    for (const char* name : bad) {
        // The root is built anew in each pass, so every case holds exactly one child.
        ArchivePackNode root;
        root.directory = true;
        root.children = {FileNode(name, Bytes("x"))};
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_EQ(BuildArchiveImage(root, {}, &image, &error), -1) << name;
        EXPECT_FALSE(error.empty());
    }
    ArchivePackNode twice;
    twice.directory = true;
    // These two names differ only in letter case, and the packer refuses them as duplicates.
    twice.children = {FileNode("a.png", Bytes("1")), FileNode("A.PNG", Bytes("2"))};
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_EQ(BuildArchiveImage(twice, {}, &image, &error), -1);
    // A Shift-JIS name whose trail byte is 0x5C is not a separator.
    ArchivePackNode sjis;
    sjis.directory = true;
    sjis.children = {FileNode("\x95\x5C.txt", Bytes("hyou"))};
    EXPECT_EQ(BuildArchiveImage(sjis, {}, &image, &error), 0) << error;
}

// Reads a whole file through the table in chunks of 3 bytes, checking tell as it goes.
std::vector<uint8_t> ReadAllInChunks(FileHandle f) {
    std::vector<uint8_t> out;
    uint8_t chunk[3];
    for (;;) {
        int64_t before = FileTell(f);
        int64_t n = FileRead(chunk, 1, sizeof(chunk), f);
        if (n <= 0) break;
        EXPECT_EQ(FileTell(f), before + n);
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

class PackedTree : public ::testing::Test {
  protected:
    // Every test starts from reset archive access and the default table, with the "dat" extension
    // and the key set. files_ is the tree that WriteArchive packs into Data.dat.
    void SetUp() override {
        InitArchiveFileAccess();
        SelectFileFunctions(nullptr);
        SetArchiveExtensionUnlocked("dat");
        SetArchiveKeyStringUnlocked("Wild7Ferns");
        // The sizes make the last 3-byte chunk differ from file to file. 9000 and 3000 end on a
        // whole chunk, 7777 leaves 1 byte, 20000 leaves 2 bytes and 4099 leaves 1 byte. The empty
        // file reads nothing at all.
        files_ = {
            {"img/back/stage1-01.jpg", GameLikeBytes(9000, 11)},
            {"img/Process/Standard.jpg", GameLikeBytes(3000, 12)},
            {"img/empty.png", {}},
            {"sound/player/shot.wav", GameLikeBytes(7777, 13)},
            {"sound/noise.wav", [] {
                 std::vector<uint8_t> v(4099);
                 std::mt19937 rng(5);
                 for (auto& b : v) b = static_cast<uint8_t>(rng());
                 return v; // does not pack: stored even in a compressed archive
             }()},
            {"bgm/M001.mp3", GameLikeBytes(20000, 14)},
            {"readme.txt", Bytes("top level")},
        };
    }
    void TearDown() override {
        // After termination, no reader thread started by an asynchronous open may still be
        // running.
        TerminateArchiveFileAccess();
        EXPECT_EQ(ThreadFileLiveThreads(), 0);
    }

    // Data.dat is rebuilt from files_ and overwritten on each call, with the given version and
    // compression.
    void WriteArchive(int version, bool compress) {
        ArchivePackNode root;
        root.directory = true;
        for (const auto& [path, data] : files_) Add(&root, path, data);
        WriteBytes("Data.dat", BuildImage(root, version, compress, true, "Wild7Ferns"));
    }

    // Add splits the path at its first slash and recurses. It reuses a child directory whose name
    // is equal (a case-sensitive compare), or else appends a new one and recurses into it. For
    // example, "img/back/stage1-01.jpg" creates img and then back. "img/Process/Standard.jpg" then
    // reuses img and adds Process beside back.
    static void Add(ArchivePackNode* dir, const std::string& path, const std::vector<uint8_t>& data) {
        size_t slash = path.find('/');
        if (slash == std::string::npos) {
            dir->children.push_back(FileNode(path, data));
            return;
        }
        std::string name = path.substr(0, slash);
        for (ArchivePackNode& c : dir->children)
            if (c.directory && c.name == name) return Add(&c, path.substr(slash + 1), data);
        dir->children.push_back(DirNode(name, {}));
        Add(&dir->children.back(), path.substr(slash + 1), data);
    }

    WorkFolder folder_;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};

// Every file is read back under each mode: version 1 stored (sync and async), version 2 stored,
// version 2 compressed (sync and async), and version 3 compressed. Each file is read in full, read
// again after a rewind, and read at odd offsets. At the end of each mode, all opens must have
// shared the single cached Data.dat.
TEST_F(PackedTree, ReadsBackThroughTheTable) {
    struct Mode {
        int version;
        bool compress;
        int async;
    } modes[] = {{1, false, 0}, {1, false, 1}, {2, false, 0}, {2, true, 0}, {2, true, 1}, {3, true, 0}};
    for (const Mode& m : modes) {
        SCOPED_TRACE("version " + std::to_string(m.version) + (m.compress ? " packed" : " stored") +
                     (m.async ? " async" : " sync"));
        // The settings are applied again, and Data.dat is rewritten, before each mode's files are
        // opened.
        InitArchiveFileAccess();
        SetArchiveExtensionUnlocked("dat");
        SetArchiveKeyStringUnlocked("Wild7Ferns");
        WriteArchive(m.version, m.compress);
        for (const auto& [path, data] : files_) {
            SCOPED_TRACE(path);
            FileHandle f = FileOpen(("Data/" + path).c_str(), 0, 1, m.async);
            ASSERT_NE(f, 0u);
            EXPECT_EQ(ReadAllInChunks(f), data);
            // After a full read, end of file is set. Seeking to the end puts tell at the size, and
            // seeking to the start clears the flag, so the second full read must give the same
            // bytes.
            EXPECT_NE(FileEof(f), 0);
            EXPECT_EQ(FileSeek(f, 0, kFileSeekEnd), 0);
            EXPECT_EQ(FileTell(f), static_cast<int64_t>(data.size()));
            EXPECT_EQ(FileSeek(f, 0, kFileSeekSet), 0);
            EXPECT_EQ(FileEof(f), 0);
            EXPECT_EQ(ReadAllInChunks(f), data);
            // Keeping size above 100 makes the last offset positive, and its 29-byte read ends 8
            // bytes before the end. For the 9000-byte file, at = 8963 and the read covers 8963 to
            // 8991.
            if (data.size() > 100) {
                // Odd offsets and lengths, across seeks: unscrambling must use the right phase.
                for (int64_t at : {int64_t(1), int64_t(13), int64_t(data.size()) - 37}) {
                    uint8_t buf[29];
                    ASSERT_EQ(FileSeek(f, at, kFileSeekSet), 0);
                    ASSERT_EQ(FileRead(buf, 1, sizeof(buf), f), 29);
                    while (FileIdleCheck(f) == 0) {
                    } // an asynchronous read fills the buffer later
                    EXPECT_TRUE(std::equal(buf, buf + 29, data.begin() + at)) << at;
                    // A 29-byte read leaves the position at at + 29, and going back 10 gives at +
                    // 19. For at = 13 that is 42, then 32.
                    ASSERT_EQ(FileSeek(f, -10, kFileSeekCurrent), 0);
                    EXPECT_EQ(FileTell(f), at + 19);
                }
            }
            EXPECT_EQ(FileClose(f), 0);
        }
        EXPECT_EQ(GetOpenArchiveCount(), 1);
    }
}

// The archive is version 2 and compressed. The plain file written under Data shares a name with a
// member, so it checks that the archive's copy is the one read.
TEST_F(PackedTree, GamePathGoesToArchiveOrPlainFile) {
    WriteArchive(2, true);
    WriteText("Other/img/a.png", "plain other");
    WriteText("Data/img/back/stage1-01.jpg", "plain copy that the archive hides");
    struct Case {
        const char* path;
        std::string expected; // empty: the open fails
    } cases[] = {
        {"Data/img/back/stage1-01.jpg", std::string(files_[0].second.begin(), files_[0].second.end())},
        {"data/IMG/BACK/STAGE1-01.JPG", std::string(files_[0].second.begin(), files_[0].second.end())},
        {"./Data/img/./x/../back/stage1-01.jpg", std::string(files_[0].second.begin(), files_[0].second.end())},
        {"Data/img/missing.jpg", ""}, // covered by the archive, not in it: no plain file is tried
        {"Data/img", ""},             // a folder of the archive is not a file
        {"Other/img/a.png", "plain other"},
        {"other/IMG/A.PNG", "plain other"}, // plain files: letter case resolved
        {"Other/img/none.png", ""},
    };
    for (const Case& c : cases) {
        FileHandle f = FileOpen(c.path, 0, 1, 0);
        // An empty expected value means the open itself must return 0. Otherwise the whole file is
        // read in chunks and compared as a string.
        if (c.expected.empty()) {
            EXPECT_EQ(f, 0u) << c.path;
            continue;
        }
        ASSERT_NE(f, 0u) << c.path;
        std::vector<uint8_t> got = ReadAllInChunks(f);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.expected) << c.path;
        FileClose(f);
    }
}

} // namespace
