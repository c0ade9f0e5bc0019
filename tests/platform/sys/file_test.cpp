// Plain files, letter-case resolution of paths, find over a directory and the current directory.
#include "platform/sys/file.h"
#include "platform/sys/find.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Missing parent directories are created first, so a tree can be laid out from file paths alone;
// an empty string gives an empty file.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A small tree in a fresh directory, which is also the current directory during the test.
class FileTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so tmpl then
        // holds its unique path.
        char tmpl[] = "/tmp/sv_sys_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // The previous directory is kept so TearDown can step out of the tree before removing it.
        old_ = fs::current_path();
        WriteBytes(root_ / "Data/sound/Player/x.wav", "0123456789");
        WriteBytes(root_ / "Data/sound/Player/Shot.WAV", "abc");
        WriteBytes(root_ / "Data/img/title.png", "png");
        WriteBytes(root_ / "Data/img/a.b.png", "");
        // The name is stored on disk in UTF-8, while the tests ask for it by its Shift-JIS bytes.
        WriteBytes(root_ / "Data/img/\xE8\xA1\xA8.bmp", "sjis"); // "表.bmp"
        fs::current_path(root_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(root_);
    }
    fs::path root_, old_;
};

// Each component found on disk replaces the asked one with its stored letter case, backslashes
// become '/', a doubled slash collapses and "." stays. Once a component is missing, it and every
// later one are kept exactly as asked.
TEST_F(FileTree, ResolvesComponentsWithoutRegardToCase) {
    struct Case {
        const char* asked;
        std::string resolved;
    } cases[] = {
        {"Data/sound/Player/x.wav", "Data/sound/Player/x.wav"},
        {"Data/sound/player/x.wav", "Data/sound/Player/x.wav"},
        {"DATA\\SOUND\\PLAYER\\X.WAV", "Data/sound/Player/x.wav"},
        {"data//sound/./player/shot.wav", "Data/sound/./Player/Shot.WAV"},
        {"Data/sound/player/missing.wav", "Data/sound/Player/missing.wav"}, // kept for creation
        {"Data/nothing/Player/x.wav", "Data/nothing/Player/x.wav"},         // nothing past a miss
        {"Data/img/\x95\x5C.BMP", "Data/img/\xE8\xA1\xA8.bmp"},             // 0x5C trail, not '\'
    };
    for (const Case& c : cases) {
        std::string out;
        ASSERT_EQ(sys::ResolvePath(c.asked, &out), 0) << c.asked;
        EXPECT_EQ(out, c.resolved) << c.asked;
    }
    std::string abs;
    // An absolute path resolves the same way; the root part already matches the disk and comes
    // back unchanged.
    ASSERT_EQ(sys::ResolvePath((root_.string() + "/data/SOUND/player").c_str(), &abs), 0);
    EXPECT_EQ(abs, root_.string() + "/Data/sound/Player");

    // GetPathKind ignores letter case in the same way before telling a directory, a file or a
    // missing path.
    EXPECT_EQ(sys::GetPathKind("data/Sound/PLAYER"), sys::kPathDirectory);
    EXPECT_EQ(sys::GetPathKind("data/sound/player/X.wav"), sys::kPathFile);
    EXPECT_EQ(sys::GetPathKind("data/sound/enemy"), sys::kPathMissing);
}

// x.wav holds the ten bytes "0123456789", so positions follow directly: after reading 4 there are
// 6 left, and seeking -3 from the end lands on 7.
TEST_F(FileTree, ReadSeekTellSizeEnd) {
    sys::File* f = sys::OpenFile("data/sound/player/x.wav", sys::FileMode::Read);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(sys::FileSize(f), 10);
    char buf[16] = {};
    EXPECT_EQ(sys::ReadFile(f, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(sys::TellFile(f), 4);
    EXPECT_EQ(sys::FileAtEnd(f), 0);
    // A read asking past the end returns only the bytes left, and only then does FileAtEnd report
    // 1.
    EXPECT_EQ(sys::ReadFile(f, buf, 16), 6); // short at the end
    EXPECT_EQ(sys::FileAtEnd(f), 1);
    EXPECT_EQ(sys::ReadFile(f, buf, 16), 0);
    EXPECT_EQ(sys::SeekFile(f, -3, sys::kSeekEnd), 0);
    EXPECT_EQ(sys::TellFile(f), 7);
    // From position 7, an offset of -8 would give -1, so the seek fails and the position stays 7.
    EXPECT_EQ(sys::SeekFile(f, -8, sys::kSeekCur), -1); // before the start: refused, unchanged
    EXPECT_EQ(sys::TellFile(f), 7);
    // 7 is not one of the seek origins, so the call is refused.
    EXPECT_EQ(sys::SeekFile(f, 2, 7), -1);
    // ReadFileAt reads at an absolute offset without moving the position; at offset 20, past the
    // 10-byte end, it returns 0.
    EXPECT_EQ(sys::ReadFileAt(f, 1, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "123");
    EXPECT_EQ(sys::TellFile(f), 7); // a positioned read leaves the position
    EXPECT_EQ(sys::ReadFileAt(f, 20, buf, 3), 0);
    EXPECT_EQ(sys::CloseFile(f), 0);

    EXPECT_EQ(sys::OpenFile("data/sound/player/none.wav", sys::FileMode::Read), nullptr);
    EXPECT_EQ(sys::OpenFile("data/sound", sys::FileMode::Read), nullptr); // a directory
    EXPECT_EQ(sys::CloseFile(nullptr), -1);
}

// "DATA" resolves to the existing Data directory, so the new file lands there; the second open
// finds it again under other letter case and appends to it.
TEST_F(FileTree, WriteAppendIntoCaseResolvedDirectory) {
    sys::File* w = sys::OpenFile("DATA/new.txt", sys::FileMode::Write);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(sys::WriteFile(w, "abc", 3), 3);
    sys::CloseFile(w);
    sys::File* a = sys::OpenFile("data/NEW.TXT", sys::FileMode::Append);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(sys::WriteFile(a, "de", 2), 2);
    sys::CloseFile(a);
    std::ifstream in(root_ / "Data/new.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "abcde");
    EXPECT_EQ(sys::DeleteFile("data/new.txt"), 0);
    // The file is already gone, so the second delete fails with -1.
    EXPECT_EQ(sys::DeleteFile("data/new.txt"), -1);
}

// Collects every name FindFirst and FindNext report for a pattern, returns nothing when no handle
// is given, and closes the handle once FindNext stops returning 0.
std::vector<std::string> FindAll(const char* pattern) {
    std::vector<std::string> names;
    sys::FindData d;
    sys::FindHandle* h = sys::FindFirst(pattern, &d);
    if (!h) return names;
    do names.push_back(d.name);
    while (sys::FindNext(h, &d) == 0);
    sys::FindClose(h);
    return names;
}

TEST_F(FileTree, FindListsMatchesInOrder) {
    using V = std::vector<std::string>;
    // Names come back in byte order, with "." and ".." included when the pattern matches them; the
    // UTF-8 file is reported under its Shift-JIS name.
    EXPECT_EQ(FindAll("data/IMG/*.PNG"), (V{"a.b.png", "title.png"}));
    EXPECT_EQ(FindAll("data\\img\\*.*"), (V{".", "..", "a.b.png", "title.png", "\x95\x5C.bmp"}));
    // '?' takes exactly one character, so only x.wav matches and Shot.WAV does not.
    EXPECT_EQ(FindAll("Data/sound/player/?.wav"), (V{"x.wav"}));
    EXPECT_EQ(FindAll("Data/*"), (V{".", "..", "img", "sound"}));
    EXPECT_EQ(FindAll("Data/img/*.jpg"), V{});
    // A missing directory yields no handle at all, hence an empty list.
    EXPECT_EQ(FindAll("Data/none/*"), V{});

    sys::FindData d;
    sys::FindHandle* h = sys::FindFirst("data/sound/player/x.wav", &d);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(d.name, "x.wav");
    // A plain file reports its ten bytes, the normal attribute and times in Unix seconds, which
    // are checked only against a fixed lower bound.
    EXPECT_EQ(d.size, 10u);
    EXPECT_EQ(d.attributes, sys::kFileAttributeNormal);
    EXPECT_GT(d.lastWriteTime, 1600000000);
    EXPECT_GT(d.creationTime, 1600000000);
    EXPECT_EQ(sys::FindNext(h, &d), -1);
    sys::FindClose(h);
    h = sys::FindFirst("data/s*", &d);
    ASSERT_NE(h, nullptr);
    // Only the directory bit is tested, so other attribute bits may be set as well.
    EXPECT_EQ(d.attributes & sys::kFileAttributeDirectory, sys::kFileAttributeDirectory);
    sys::FindClose(h);
}

TEST_F(FileTree, CurrentDirectoryGetSet) {
    char buf[4096];
    ASSERT_EQ(sys::GetCurrentDir(buf, sizeof(buf)), 0);
    // canonical resolves any symbolic link in the root path, so both sides name the directory the
    // same way.
    EXPECT_EQ(fs::path(buf), fs::canonical(root_));
    ASSERT_EQ(sys::SetCurrentDir("data/SOUND"), 0);
    ASSERT_EQ(sys::GetCurrentDir(buf, sizeof(buf)), 0);
    EXPECT_EQ(fs::path(buf), fs::canonical(root_ / "Data/sound"));
    EXPECT_EQ(sys::SetCurrentDir("nowhere"), -1);
    char small[4] = "xyz";
    // Four bytes cannot hold the path, so the call fails and leaves an empty string rather than a
    // truncated one.
    EXPECT_EQ(sys::GetCurrentDir(small, sizeof(small)), -1);
    EXPECT_STREQ(small, ""); // never a cut-off directory
}

} // namespace
