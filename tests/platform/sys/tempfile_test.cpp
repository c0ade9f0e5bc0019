// Exclusive temporary files: new, empty, absolute names, refused cleanly when impossible.
#include "platform/sys/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class TempDir : public ::testing::Test {
  protected:
    // TMPDIR points at a fresh directory so created files can be found and counted there; its
    // earlier value and whether it existed are kept for TearDown.
    void SetUp() override {
        char tmpl[] = "/tmp/sv_tmp_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        const char* old = std::getenv("TMPDIR");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) setenv("TMPDIR", old_.c_str(), 1);
        else unsetenv("TMPDIR");
        // Write permission is restored first because one test makes the directory read-only, and
        // remove_all cannot delete entries inside it otherwise.
        chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
    }
    // Counts the directory's entries, which shows that a refused call left no file behind.
    size_t Count() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
    fs::path dir_;
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(TempDir, TwoCallsGiveTwoNewEmptyWritableFiles) {
    char a[260], b[260];
    sys::File* fa = sys::CreateTempFile(a, sizeof(a));
    sys::File* fb = sys::CreateTempFile(b, sizeof(b));
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_STRNE(a, b);
    for (const char* name : {a, b}) {
        fs::path p(name);
        EXPECT_TRUE(p.is_absolute()) << name;
        EXPECT_EQ(p.parent_path(), dir_);
        // rfind starting at 0 looks only at position 0, so this checks that the name begins with
        // "tmp".
        EXPECT_EQ(p.filename().string().rfind("tmp", 0), 0u) << name;
        EXPECT_EQ(fs::file_size(p), 0u);
    }
    EXPECT_EQ(sys::WriteFile(fa, "hello", 5), 5);
    sys::CloseFile(fa);
    sys::CloseFile(fb);
    // The five bytes written through fa are on disk once the file is closed.
    EXPECT_EQ(fs::file_size(a), 5u);
}

TEST_F(TempDir, RefusedWithoutTouchingTheName) {
    char name[260] = "unchanged";
    // Name buffer too small: nothing returned and no file left behind.
    EXPECT_EQ(sys::CreateTempFile(name, 8), nullptr);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(Count(), 0u);

    // Root ignores mode 0500, so the read-only case is tried only for other users.
    if (geteuid() != 0) { // root writes anywhere
        chmod(dir_.c_str(), 0500);
        EXPECT_EQ(sys::CreateTempFile(name, sizeof(name)), nullptr);
        EXPECT_STREQ(name, "unchanged");
    }
    // A TMPDIR that does not exist must also be refused and must leave the name as it was.
    setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
    EXPECT_EQ(sys::CreateTempFile(name, sizeof(name)), nullptr);
    EXPECT_STREQ(name, "unchanged");
}

} // namespace
