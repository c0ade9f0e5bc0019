// Archive-aware file access: which archive a path resolves to, letter case and normalisation,
// bad handles, the limits on open files and archives, find inside archives, and the settings.
#include "library/core/archivefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "library/core/archive.h"
#include "library/core/threadedfile.h"
#include "log_capture.h"
#include "platform/sys/codepage.h"
#include "platform/sys/thread.h"

namespace {

class ArchiveAccess : public ::testing::Test {
  protected:
    void SetUp() override {
        InitArchiveFileAccess();
        SelectFileFunctions(nullptr);
        SetArchiveExtensionUnlocked("dat");
        SetArchiveKeyStringUnlocked("Wild7Ferns");
    }
    void TearDown() override {
        TerminateArchiveFileAccess();
        EXPECT_EQ(ThreadFileLiveThreads(), 0);
    }
    static void Pack(const std::string& archive, ArchivePackNode root) {
        root.directory = true;
        WriteBytes(archive, BuildImage(root, 2, true, true, "Wild7Ferns"));
    }
    static std::string Read(const char* path) {
        FileHandle f = FileOpen(path, 0, 1, 0);
        if (!f) return "<none>";
        std::string out;
        char buf[64];
        int64_t n;
        while ((n = FileRead(buf, 1, sizeof(buf), f)) > 0) out.append(buf, static_cast<size_t>(n));
        FileClose(f);
        return out;
    }
    WorkFolder folder_;
};

TEST_F(ArchiveAccess, ShallowestArchiveWinsAndCoversItsFolder) {
    struct Case {
        const char* what;
        bool dataArchive, imgArchive, plain;
        std::string expected;
    } cases[] = {
        {"archive only", true, false, false, "in Data.dat"},
        {"plain only", false, false, true, "plain"},
        {"both: the archive", true, false, true, "in Data.dat"},
        {"deeper archive", false, true, true, "in img.dat"},
        {"two archives: the shallowest", true, true, true, "in Data.dat"},
    };
    for (const Case& c : cases) {
        TerminateArchiveFileAccess();
        InitArchiveFileAccess();
        SetArchiveExtensionUnlocked("dat");
        SetArchiveKeyStringUnlocked("Wild7Ferns");
        std::remove("Data.dat");
        std::remove("Data/img.dat");
        std::remove("Data/img/a.png");
        if (c.dataArchive) Pack("Data.dat", DirNode("", {DirNode("img", {FileNode("a.png", Bytes("in Data.dat"))})}));
        if (c.imgArchive) Pack("Data/img.dat", DirNode("", {FileNode("A.PNG", Bytes("in img.dat"))}));
        if (c.plain) WriteText("Data/img/a.png", "plain");
        EXPECT_EQ(Read("Data/img/a.png"), c.expected) << c.what;
    }
    // A name the archive covers but does not hold fails, though the plain file exists.
    WriteText("Data/img/b.png", "plain b");
    EXPECT_EQ(Read("Data/img/b.png"), "<none>");
    // The extension and the key are the game's: other extensions or keys find no archive.
    SetArchiveExtensionUnlocked("rda");
    EXPECT_EQ(Read("Data/img/b.png"), "plain b");
}

TEST_F(ArchiveAccess, WorkingDirectoryAndFoldersAboveAreNeverArchives) {
    // Working directory W, with archives named after W itself and after folders beside and below it.
    Pack("W.dat", DirNode("", {DirNode("Data", {FileNode("a.png", Bytes("in W.dat"))})}));
    Pack("Side.dat", DirNode("", {FileNode("s.png", Bytes("in Side.dat"))}));
    Pack("W/Other.dat", DirNode("", {FileNode("o.png", Bytes("in Other.dat"))}));
    WriteText("W/Data/a.png", "plain");
    ASSERT_EQ(SetCurrentDirWithArchive("W"), 0);
    const std::string w = folder_.path() + "/W";
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"Data/a.png", "plain"},
        {"../W/Data/a.png", "plain"},     // "../W" is the working directory
        {w + "/Data/a.png", "plain"},     // and so is its absolute name
        {"../w/Data/a.png", "plain"},     // in any letter case
        {"../Side/s.png", "in Side.dat"}, // a folder beside it is one
        {w + "/Other/o.png", "in Other.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.path.c_str()), c.expected) << c.path;
    ASSERT_EQ(SetCurrentDirWithArchive(folder_.path().c_str()), 0);
}

TEST_F(ArchiveAccess, NormalisedPathsShareTheCachedArchive) {
    Pack("Data.dat", DirNode("", {DirNode("img", {FileNode("a.png", Bytes("A")), FileNode("\x95\x5C.png", Bytes("hyou"))})}));
    const char* paths[] = {"Data/img/a.png", "Data/IMG/./x/../A.PNG", "./Data/img/a.png", "data\\img\\a.png",
                           "Data//img/a.png"};
    std::vector<FileHandle> open;
    for (const char* p : paths) {
        FileHandle f = FileOpen(p, 0, 1, 0);
        EXPECT_NE(f, 0u) << p;
        open.push_back(f);
    }
    EXPECT_EQ(GetOpenArchiveCount(), 1);
    EXPECT_EQ(GetArchiveReferenceCount("Data.dat"), 5);
    for (FileHandle f : open) FileClose(f);
    EXPECT_EQ(GetArchiveReferenceCount("Data.dat"), 0);
    EXPECT_EQ(GetOpenArchiveCount(), 1); // stays open without references
    EXPECT_EQ(Read("Data/img/\x95\x5C.png"), "hyou"); // a Shift-JIS name with trail byte 0x5C
    ReleaseUnusedArchives();
    EXPECT_EQ(GetOpenArchiveCount(), 0);
}

TEST_F(ArchiveAccess, BadHandlesAreRefused) {
    WriteText("p.txt", "x");
    FileHandle closed = FileOpen("p.txt", 0, 1, 0);
    ASSERT_NE(closed, 0u);
    FileClose(closed);
    const FileHandle bad[] = {0, kArchiveFileHandleBits | 512, kArchiveFileHandleBits | 7, closed, 3,
                              0x70000001u, ~FileHandle(0)};
    char buf[4];
    for (FileHandle h : bad) {
        EXPECT_EQ(CloseFileWithArchive(h), -1) << h;
        EXPECT_EQ(TellFileWithArchive(h), -1) << h;
        EXPECT_EQ(SeekFileWithArchive(h, 0, 0), -1) << h;
        EXPECT_EQ(ReadFileWithArchive(buf, 1, 4, h), -1) << h;
        EXPECT_EQ(EofFileWithArchive(h), -1) << h;
        EXPECT_EQ(IdleCheckFileWithArchive(h), -1) << h;
    }
    EXPECT_EQ(FindNextWithArchive(-1, nullptr), -1);
    EXPECT_EQ(FindCloseWithArchive(-1), -1);
}

TEST_F(ArchiveAccess, OpenFileLimit) {
    LogCapture log;
    WriteText("p.txt", "x");
    std::vector<FileHandle> open;
    for (int i = 0; i < kArchiveFileLimit; ++i) {
        open.push_back(FileOpen("p.txt", 0, 1, 0));
        ASSERT_NE(open.back(), 0u) << i;
    }
    EXPECT_EQ(FileOpen("p.txt", 0, 1, 0), 0u);
    EXPECT_NE(log.text().find(SJ("同時に開けるファイルの数が限界を超えました")), std::string::npos);
    FileClose(open[100]);
    FileHandle again = FileOpen("p.txt", 0, 1, 0);
    EXPECT_EQ(again, open[100]); // the freed entry
    open[100] = again;
    for (FileHandle f : open) EXPECT_EQ(FileClose(f), 0);
    EXPECT_EQ(GetOpenArchiveFileCount(), 0);
}

TEST_F(ArchiveAccess, ArchiveLimitReleasesUnusedOnes) {
    for (int i = 0; i <= kArchiveLimit; ++i)
        Pack("A" + std::to_string(i) + ".dat", DirNode("", {FileNode("f", Bytes(std::to_string(i)))}));
    FileHandle held = FileOpen("A0/f", 0, 1, 0);
    ASSERT_NE(held, 0u);
    for (int i = 1; i < kArchiveLimit; ++i)
        ASSERT_EQ(Read(("A" + std::to_string(i) + "/f").c_str()), std::to_string(i));
    EXPECT_EQ(GetOpenArchiveCount(), kArchiveLimit);
    // The 513th archive: the unreferenced ones go, the one still in use stays.
    EXPECT_EQ(Read(("A" + std::to_string(kArchiveLimit) + "/f").c_str()), std::to_string(kArchiveLimit));
    EXPECT_EQ(GetOpenArchiveCount(), 2);
    EXPECT_EQ(GetArchiveReferenceCount("A0.dat"), 1);
    FileClose(held);
}

std::vector<std::string> FindAll(const char* pattern, std::vector<FindData>* records = nullptr) {
    std::vector<std::string> names;
    FindData d;
    const FileAccessTable& t = GetFileAccessTable();
    FindHandle h = t.findFirst(pattern, &d);
    if (h == kInvalidFindHandle) return names;
    do {
        names.push_back(d.name);
        if (records) records->push_back(d);
    } while (t.findNext(h, &d) == 0);
    EXPECT_EQ(t.findClose(h), 0);
    return names;
}

TEST_F(ArchiveAccess, FindInsideAnArchive) {
    Pack("Data.dat", DirNode("", {DirNode("img", {FileNode("Title.png", Bytes("12345")),
                                                  FileNode("a.b.png", Bytes("1")), FileNode("c.jpg", Bytes("12")),
                                                  DirNode("Sub", {})}),
                                  FileNode("top.txt", Bytes("t"))}));
    using V = std::vector<std::string>;
    std::vector<FindData> records;
    EXPECT_EQ(FindAll("Data/img/*", &records), (V{".", "..", "Title.png", "a.b.png", "c.jpg", "Sub"}));
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].directory, 1u);
    EXPECT_EQ(records[2].sizeLow, 5u);
    EXPECT_EQ(records[2].directory, 0u);
    EXPECT_EQ(records[2].lastWriteTime.year, 2022); // the packed FILETIME, shown in local time
    EXPECT_EQ(records[5].directory, 1u);
    EXPECT_EQ(FindAll("Data/img/*.png"), (V{"Title.png", "a.b.png"})); // the star backtracks
    EXPECT_EQ(FindAll("data/IMG/t*"), (V{"Title.png"}));
    EXPECT_EQ(FindAll("Data/*"), (V{".", "img", "top.txt"})); // the root has no ".."
    EXPECT_EQ(FindAll("Data/img/*.bmp"), V{});
    EXPECT_EQ(FindAll("Data/none/*"), V{});
    EXPECT_EQ(GetArchiveReferenceCount("Data.dat"), 0); // every search gave its reference back
    // Plain folders are searched through the same slots.
    WriteText("Plain/x.txt", "x");
    EXPECT_EQ(FindAll("Plain/*.txt"), (V{"x.txt"}));
}

TEST_F(ArchiveAccess, SettingsAndCurrentDirectory) {
    Pack("Data.RDA", DirNode("", {FileNode("x", Bytes("rda"))}));
    Pack("Data.abc", DirNode("", {FileNode("x", Bytes("abc"))}));
    struct Case {
        const char* extension;
        std::string expected;
    } cases[] = {{"abc", "abc"}, {"", "rda"}, {nullptr, "rda"}, {"RDA", "rda"}};
    for (const Case& c : cases) {
        SetArchiveExtensionUnlocked(c.extension);
        ReleaseUnusedArchives();
        EXPECT_EQ(Read("Data/x"), c.expected) << (c.extension ? c.extension : "null");
    }
    std::string longExtension(64, 'e');
    SetArchiveExtensionUnlocked(longExtension.c_str()); // too long: the default again
    EXPECT_EQ(Read("Data/x"), "rda");

    // The key string keeps only its first 12 characters.
    Pack("K.dat", DirNode("", {FileNode("x", Bytes("keyed"))}));
    SetArchiveExtensionUnlocked("dat");
    SetArchiveKeyStringUnlocked("Wild7FernsWiXYZ");
    ReleaseUnusedArchives();
    EXPECT_EQ(Read("K/x"), "keyed");
    SetArchiveKeyStringUnlocked(nullptr); // the default key does not open it
    ReleaseUnusedArchives();
    EXPECT_EQ(Read("K/x"), "<none>");

    char dir[4096];
    ASSERT_EQ(GetCurrentDirWithArchive(dir, sizeof(dir)), 0);
    char tiny[2] = "x";
    EXPECT_EQ(GetCurrentDirWithArchive(tiny, sizeof(tiny)), -1);
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(SetCurrentDirWithArchive("no/such/folder"), -1);
    WriteText("Sub/K.dat", "not an archive");
    ASSERT_EQ(SetCurrentDirWithArchive("sub"), 0); // letter case resolved
    EXPECT_EQ(Read("K/x"), "<none>");                // a file named like an archive that is none
    ASSERT_EQ(SetCurrentDirWithArchive(dir), 0);
}

// The reader thread of an archive stops before each read until the test lets it go.
sys::Event g_letReadsGo(true, false);

TEST_F(ArchiveAccess, AsynchronousMemberCompletesInTheReadyCheck) {
    const std::vector<uint8_t> picture = GameLikeBytes(5000, 9);
    Pack("Data.dat", DirNode("", {FileNode("p.png", picture), FileNode("s.bin", Bytes("stored bytes"))}));
    EXPECT_EQ(Read("Data/s.bin"), "stored bytes"); // the archive is open (and its head read) before the hold
    g_letReadsGo.Reset();
    SetThreadFileCommandHook([](int command) {
        if (command == 2) g_letReadsGo.Wait();
    });
    FileHandle packed = FileOpen("Data/p.png", 0, 1, 1);
    ASSERT_NE(packed, 0u);
    EXPECT_EQ(FileIdleCheck(packed), 0); // the packed bytes are still being read
    EXPECT_EQ(FileIdleCheck(packed), 0);
    g_letReadsGo.Set();
    while (FileIdleCheck(packed) == 0) {
    }
    std::vector<uint8_t> got(picture.size());
    EXPECT_EQ(FileRead(got.data(), 1, got.size(), packed), static_cast<int64_t>(picture.size()));
    EXPECT_EQ(got, picture);
    SetThreadFileCommandHook(nullptr);
    FileClose(packed);
}

TEST_F(ArchiveAccess, ArchiveCutShortAfterOpenReadsNothing) {
    LogCapture log;
    // Stored, so the member is read from the archive at each read.
    ArchivePackNode root = DirNode("", {FileNode("s.bin", GameLikeBytes(3000, 3))});
    root.directory = true;
    WriteBytes("Data.dat", BuildImage(root, 2, false, true, "Wild7Ferns"));
    FileHandle f = FileOpen("Data/s.bin", 0, 1, 0);
    ASSERT_NE(f, 0u);
    WriteBytes("Data.dat", std::vector<uint8_t>(30, 0)); // the archive loses its data (it began at 24)
    std::vector<uint8_t> buf(64);
    EXPECT_EQ(FileRead(buf.data(), 1, buf.size(), f), 0); // not the 6 bytes that are left, unscrambled
    EXPECT_EQ(FileTell(f), 0);                            // nothing read, the position stays
    EXPECT_NE(log.text().find(SJ("アーカイブ内のファイルの読み込みに失敗しました")), std::string::npos);
    FileClose(f);
}

} // namespace
