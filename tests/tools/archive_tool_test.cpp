// The archive tool: pack, list and extract a tree of game-like files (nested folders, names in
// both letter cases, a Japanese name) with identical bytes out; hostile names are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/core/archive.h"
#include "library/core/archivepack.h"
#include "tools/archive/archivetool.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields no characters, so the result
// is an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so a nested path such as img/back/stage1-01.jpg can be written
// into an empty tree.
void Put(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Gives bytes that compress well but not trivially. Each step advances a linear congruential
// generator. Only when its top five bits are zero, about one step in 32, does the byte come from
// that state. Every other byte follows the ramp (i % 48) * 5, so i = 50 gives 10 and the pattern
// repeats every 48 bytes.
std::string GameLike(size_t n, unsigned seed) {
    std::string s(n, 0);
    unsigned x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>((x >> 27) == 0 ? (x >> 16) : (i % 48) * 5);
    }
    return s;
}

// Every regular file below root, by relative path.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    // Keys are paths relative to root, so a packed source and an extraction folder compare
    // directly; folders are not entries, so an empty folder would not show.
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = Slurp(e.path());
    return files;
}

class ToolFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array;
        // each test gets a folder of its own.
        char pattern[] = "/tmp/archive_tool_XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ToolFolder, PackListExtractRoundTrip) {
    const fs::path data = dir_ / "Data";
    // The tree mixes folder depths, capitalised and lower-case folder names, an upper-case
    // extension, a Japanese name and an empty file, so each of these must survive the round trip.
    Put(data / "img/back/stage1-01.jpg", GameLike(30000, 1));
    Put(data / "img/Process/Standard.jpg", GameLike(5000, 2));
    Put(data / "img/Process/lower.png", GameLike(700, 3));
    Put(data / "sound/Player/shot.wav", GameLike(9000, 4));
    Put(data / "sound/Player/Shot2.WAV", GameLike(100, 5));
    Put(data / "text/表示テスト.txt", "ソ表");
    Put(data / "empty.bin", "");
    std::map<std::string, std::string> before = Tree(data);

    struct Mode {
        archivetool::PackSettings settings;
        const char* what;
    };
    // Settings left untouched keep their defaults, and mode 3 changes nothing. The size check
    // picks its branch from the settings themselves, not from the labels.
    std::vector<Mode> modes(4);
    modes[0].what = "game key, version 2, packed";
    modes[0].settings.key = {archivetool::KeyChoice::String, "Wild7Ferns"};
    modes[1].what = "version 1";
    modes[1].settings.version = 1;
    modes[2].what = "plain, stored";
    modes[2].settings.key.kind = archivetool::KeyChoice::Plain;
    modes[2].settings.compress = false;
    modes[3].what = "default key";
    std::string error;
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        // Every mode reuses one archive path, so the wrong-key check at the end opens the archive
        // from the last mode.
        const std::string archive = (dir_ / "Data.dat").string();
        ASSERT_EQ(archivetool::PackFolder(data.string(), archive, m.settings, &error), 0) << error;
        std::vector<archivetool::ListedEntry> entries;
        ASSERT_EQ(archivetool::ListArchive(archive, m.settings.key, &entries, &error), 0) << error;
        std::map<std::string, uint32_t> listed;
        size_t packedCount = 0;
        for (const auto& e : entries) {
            if (!e.directory) listed[e.path] = e.size;
            // An entry counts as packed when its packed size is anything but kArchiveNotPacked.
            if (e.packedSize != kArchiveNotPacked) ++packedCount;
        }
        ASSERT_EQ(listed.size(), before.size());
        for (const auto& [path, bytes] : before) EXPECT_EQ(listed[path], bytes.size()) << path;
        if (m.settings.version >= 2 && m.settings.compress) {
            EXPECT_GT(packedCount, 0u);
            // 30000 + 5000 + 9000 = 44000 bytes is the three largest files alone, so an archive
            // below that must have shrunk them.
            EXPECT_LT(fs::file_size(archive), 30000u + 5000u + 9000u); // real matches were found
        } else {
            EXPECT_EQ(packedCount, 0u);
        }
        const fs::path out = dir_ / "out";
        // Clearing the output first stops files left from the previous mode from making the trees
        // look equal.
        fs::remove_all(out);
        ASSERT_EQ(archivetool::ExtractArchive(archive, m.settings.key, out.string(), &error), 0) << error;
        EXPECT_EQ(Tree(out), before);
    }
    // Names that an archive lookup (which ignores letter case) could not tell apart are refused.
    Put(data / "sound/player/other.wav", "x");
    // The clash is between sound/Player and the new sound/player; packing with default settings
    // must return -1.
    EXPECT_EQ(archivetool::PackFolder(data.string(), (dir_ / "Clash.dat").string(), {}, &error), -1);
    EXPECT_NE(error.find("letter case"), std::string::npos) << error;
    // Another key does not open it.
    std::vector<archivetool::ListedEntry> entries;
    EXPECT_EQ(archivetool::ListArchive((dir_ / "Data.dat").string(), {archivetool::KeyChoice::String, "nope"},
                                       &entries, &error),
              -1);
    EXPECT_FALSE(error.empty());
}

TEST_F(ToolFolder, ExtractRefusesUnsafeNames) {
    // Archives built by hand with names the packer itself would refuse.
    struct Case {
        const char* name;
    } cases[] = {{".."}, {"."}, {""}, {"a/b"}, {"..\\x"}};
    for (const Case& c : cases) {
        // Build a valid archive with a placeholder name of the same length class, then patch it.
        ArchivePackNode root;
        root.directory = true;
        ArchivePackNode file;
        file.name = "PLACEHOLDER";
        file.data = {'x'};
        root.children = {file};
        ArchivePackOptions options;
        // Without scrambling the name lies in the image as plain bytes, so it can be found and
        // patched; the Plain key then reads it back.
        options.scramble = false;
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_EQ(BuildArchiveImage(root, options, &image, &error), 0);
        // The stored name follows the folded one (12 bytes for 11 characters) in the name record
        // at the start of the head block.
        uint32_t head;
        std::memcpy(&head, image.data() + 12, 4);
        char* stored = reinterpret_cast<char*>(image.data() + head + 4 + 12);
        // Confirms that the offset arithmetic landed on the name before anything is overwritten.
        ASSERT_STREQ(stored, "PLACEHOLDER");
        // All eleven bytes are cleared first, so a shorter name ends in zeros. The longest case,
        // ..\x, is four bytes, and the empty name leaves all eleven bytes zero.
        std::memset(stored, 0, 11);
        std::memcpy(stored, c.name, std::strlen(c.name));
        const fs::path archive = dir_ / "bad.dat";
        std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
        // The output folder sits inside an empty folder of its own, so the count at the end also
        // catches anything written beside it, as a parent step would.
        const fs::path out = dir_ / "inner" / "out";
        fs::create_directories(dir_ / "inner");
        EXPECT_EQ(archivetool::ExtractArchive(archive.string(), {archivetool::KeyChoice::Plain, ""}, out.string(),
                                              &error),
                  -1)
            << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name; // nothing written at all
        EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "inner"), fs::directory_iterator()), 0);
    }
}

TEST_F(ToolFolder, FoldersNestedTooDeeplyAreRefused) {
    // A chain of folders "d/d/.../f": within the limit it lists, beyond it the tool refuses
    // instead of running out of stack.
    auto chain = [](int depth) {
        ArchivePackNode node;
        node.name = "f";
        node.data = {'x'};
        // Each pass wraps the current node in one more folder, so depth 2 gives root, d, d, f:
        // depth folders and one file.
        for (int i = 0; i < depth; ++i) {
            ArchivePackNode dir;
            dir.name = "d";
            dir.directory = true;
            dir.children.push_back(std::move(node));
            node = std::move(dir);
        }
        ArchivePackNode root;
        root.directory = true;
        root.children.push_back(std::move(node));
        return root;
    };
    struct Case {
        int depth;
        int result;
    } cases[] = {{1000, 0}, {1100, -1}};
    // The limit lies between 1000 and 1100 levels. Both images use default options and are listed
    // with the default key choice.
    for (const Case& c : cases) {
        ArchivePackOptions options;
        std::vector<uint8_t> image;
        std::string error;
        ASSERT_EQ(BuildArchiveImage(chain(c.depth), options, &image, &error), 0) << error;
        const fs::path archive = dir_ / "deep.dat";
        std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
        std::vector<archivetool::ListedEntry> entries;
        EXPECT_EQ(archivetool::ListArchive(archive.string(), {}, &entries, &error), c.result) << c.depth;
        if (c.result == 0) {
            // Depth folders plus the one file: 1001 entries for depth 1000.
            EXPECT_EQ(entries.size(), static_cast<size_t>(c.depth) + 1);
        } else {
            EXPECT_NE(error.find("nested"), std::string::npos) << error;
        }
    }
}

} // namespace
