// Library start-up and shutdown: the order of the steps, failures that end cleanly, a second start
// in the same process and in another process, and nothing left behind after the end.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

#include "library/core/api.h"
#include "library/core/fileaccess.h"
#include "library/core/init.h"
#include "library/core/lock.h"
#include "library/core/memory.h"
#include "library/core/window.h"
#include "platform/sys/codepage.h"
#include "platform/window/window.h"
#include "startup_fixture.h"

// The spawned child gets a copy of this process's environment plus one variable.
extern char** environ;

namespace {

// Counts the entries in /proc/self/task, skipping the dot entries. Returns 0 if the folder cannot
// be opened.
int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Searches text for the SJ form of a UTF-8 literal, because the expected log lines are written in
// UTF-8.
bool Contains(const std::string& text, const char* utf8) { return text.find(SJ(utf8)) != std::string::npos; }

using InitTest = StartupTest;

// Descriptor for the instance lock taken by the "window refused" case. -1 stands for none. Each
// round releases it so that the following start can succeed.
int& HeldLock() {
    static int fd = -1;
    return fd;
}

TEST_F(InitTest, StartsAndEndsInOrder) {
    ASSERT_EQ(InitLibrary(), 0);
    EXPECT_TRUE(window::IsOpen());
    EXPECT_EQ(GetLibraryInitialisedFlag(), 1);
    const std::vector<std::string> start = {
        "ResetGraphRestoreCallback",
        "ClearHttpHandleTable", "InitializeDirectSound", "InitGraphicsSystem", "InitCharCodeBuffer",
        "SetWaitVSync", "SetDrawTarget(-2)", "SetDrawTarget(-4)", "RunGraphicsWarmUp",
    };
    // SeamTrace::Take returns the seam calls recorded so far and clears them, so the start and end
    // sequences are compared separately and in exact order.
    EXPECT_EQ(SeamTrace::Take(), start);
    ASSERT_EQ(EndLibrary(), 0);
    const std::vector<std::string> end = {
        "DeleteAllHttpHandles", "EndNetWork",         "StopMusic", "TerminateGraphicsSystem",
        "TerminateDirectSound", "DeleteAllKeyInputs",
    };
    EXPECT_EQ(SeamTrace::Take(), end);
    EXPECT_FALSE(window::IsOpen());

    // The log must hold the start-up report lines, the window lines and the shutdown lines.
    const std::string log = LogText();
    for (const char* line : {"システムの情報を出力します\r\n", "REdivuv Ver2.24b\r\n", "ＣＯＭの初期化... 成功しました",
                             "ソフトの二重起動検査... 二重起動はされていませんでした",
                             "ウインドウモード起動用のウインドウを作成します", "ウインドウを閉じようとしています",
                             "ソフトを終了する準備が整いました", "ＣＯＭを終了... 完了", "ＯＳ  Linux ",
                             " ( Build 0  )", "ＭＭＸ命令を使用します\r\n", "メモリ総量:"})
        EXPECT_TRUE(Contains(log, line)) << line;
}

// Starting and ending twice checks that EndLibrary joins the pump thread and frees every tracked
// block, so a restart starts from nothing.
TEST_F(InitTest, TwoStartsAndEndsLeaveNoWindowThreadOrAllocation) {
    const int threadsBefore = ThreadCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(InitLibrary(), 0);
        EXPECT_TRUE(window::IsOpen());
        EXPECT_EQ(GetWindowState().pumpThreadStarted, 1);
        EXPECT_GT(ThreadCount(), threadsBefore);
        ASSERT_EQ(EndLibrary(), 0);
        EXPECT_FALSE(window::IsOpen());
        EXPECT_EQ(GetWindowState().pumpThreadStarted, 0);
        EXPECT_EQ(GetWindowState().pumpThreadEnded.load(), 1);
        // The pump thread is gone, not merely flagged as ended.
        EXPECT_EQ(ThreadCount(), threadsBefore);
        EXPECT_EQ(GetAllocCount(), 0);
    }
}

TEST_F(InitTest, ASecondStartLeavesTheRunningLibraryAlone) {
    ASSERT_EQ(InitLibrary(), 0);
    { std::ofstream(dir_ + "/open.bin", std::ios::binary) << "abcdef"; }
    // File calls here run inside the library lock.
    EnterLibraryLock();
    const FileHandle file = FileOpen("open.bin", 0, 1, 0);
    char head[3] = {};
    EXPECT_EQ(FileRead(head, 1, 3, file), 3);
    LeaveLibraryLock();
    ASSERT_NE(file, 0u);
    SeamTrace::Take();

    // A second InitLibrary while running returns -1 and makes no seam call, so nothing is torn
    // down.
    EXPECT_EQ(InitLibrary(), -1);
    EXPECT_TRUE(SeamTrace::Take().empty()); // nothing restarted, nothing ended
    EXPECT_TRUE(window::IsOpen());
    EXPECT_EQ(GetLibraryInitialisedFlag(), 1);
    EXPECT_EQ(ProcessMessage(), 0);
    // A file opened before goes on where it was.
    EnterLibraryLock();
    char tail[4] = {};
    // The read goes on from offset 3, so the open file kept its position through the refused
    // start.
    EXPECT_EQ(FileRead(tail, 1, 3, file), 3);
    EXPECT_STREQ(tail, "def");
    FileClose(file);
    LeaveLibraryLock();
}

TEST_F(InitTest, FailedStartsEndEverythingAndAllowAnotherStart) {
    struct Case {
        const char* name;
        void (*arrange)();
        bool endSequence;
    };
    // endSequence tells whether the failure came late enough for the end sequence to run, with
    // TerminateDirectSound among the calls. The 24-bit refusal happens before that and only logs
    // its message.
    const Case cases[] = {
        {"graphics cannot start", [] { SeamTrace::GraphicsResult() = -1; }, true},
        {"24-bit colour requested",
         [] { GetLibrarySeam().GetRequestedColorBitDepth = [] { return 24; }; }, false},
        // Another instance holds the class: the window is never made and no pump thread started.
        {"window refused", [] { AcquireInstanceLock(GetWindowState().className, &HeldLock()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seam is reinstalled each round because a case may have replaced one of its
        // functions.
        InstallRecordingSeam();
        SeamTrace::GraphicsResult() = 0;
        c.arrange();
        SeamTrace::Take();
        EXPECT_EQ(InitLibrary(), -1);
        const std::vector<std::string> calls = SeamTrace::Take();
        const bool ended = std::find(calls.begin(), calls.end(), "TerminateDirectSound") != calls.end();
        EXPECT_EQ(ended, c.endSequence);
        EXPECT_FALSE(window::IsOpen());
        EXPECT_EQ(GetWindowState().pumpThreadStarted, 0);
        EXPECT_EQ(GetLibraryInitialisedFlag(), 0);
        EXPECT_EQ(GetSystemState().startup, 0);
        if (!c.endSequence) {
            EXPECT_TRUE(Contains(LogText(), "REdivuvは２４ビットカラーモードに対応していません\r\n"));
        }

        // The lock is released before a normal start, which must then succeed: a failed start
        // leaves nothing behind.
        ReleaseInstanceLock(&HeldLock());
        InstallRecordingSeam();
        SeamTrace::GraphicsResult() = 0;
        ASSERT_EQ(InitLibrary(), 0);
        EXPECT_TRUE(window::IsOpen());
        EndLibrary();
    }
}

TEST_F(InitTest, NothingMissingFromTheSeamStopsAStart) {
    // With no recorded seam, missing functions are logged as skipped rather than failing the
    // start.
    ResetLibrarySeam();
    LogCapture capture;
    ASSERT_EQ(InitLibrary(), 0);
    EXPECT_NE(capture.text().find("InitGraphicsSystem: not available, skipped"), std::string::npos);
    EXPECT_EQ(ProcessMessage(), 0);
}

// Runs as the second process of the test below; skipped otherwise.
TEST(SecondProcess, StartsWithTheSameTitle) {
    // The child variant: without the variable it does nothing.
    const char* title = std::getenv("CORE_SECOND_START_TITLE");
    if (!title) GTEST_SKIP() << "only as the second process";
    SetLogOutput(1);
    ChangeWindowMode(1);
    SetWindowTitle(title);
    const int result = InitLibrary();
    EndLibrary();
    // The exit code carries the result to the parent: 0 means the start was refused, as required.
    std::exit(result == -1 ? 0 : 1);
}

TEST_F(InitTest, ASecondProcessWithTheSameTitleIsRefused) {
    // The title, and so the window class name, is unique to this process, so only the spawned
    // child can clash with it.
    const std::string title = "core-double-" + std::to_string(getpid());
    SetWindowTitle(title.c_str());
    EnterLibraryLock();
    SetMainWindowClassNameUnlocked(title.c_str());
    LeaveLibraryLock();
    ASSERT_EQ(InitLibrary(), 0);

    const std::string childDir = dir_ + "/second";
    std::filesystem::create_directory(childDir);
    // The child is this same test binary, filtered down to the SecondProcess test.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back("CORE_SECOND_START_TITLE=" + title);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=SecondProcess.StartsWithTheSameTitle";
    char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs in its own folder, so its Log.txt does not mix with the parent's.
    posix_spawn_file_actions_addchdir_np(&actions, childDir.c_str());
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must exit normally; a signal would fail here before its exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::ifstream in(childDir + "/Log.txt", std::ios::binary);
    const std::string childLog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Contains(childLog, "ソフトの二重起動検査... 二重起動されています、ソフトを終了します\r\n"));
    // The first instance runs on.
    EXPECT_TRUE(window::IsOpen());
    EXPECT_EQ(ProcessMessage(), 0);
}

// A folder for a death test's child, made by the parent (the child is forked from it) and removed
// by it afterwards.
class FatalFolder {
  public:
    // The "fast" death-test style forks the child directly, so it shares dir_ with the parent.
    FatalFolder() {
        char pattern[] = "/tmp/core_fatal_XXXXXX";
        dir_ = mkdtemp(pattern);
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    ~FatalFolder() {
        std::error_code ignored;
        // Removal errors are ignored so that the destructor never throws.
        std::filesystem::remove_all(dir_, ignored);
    }
    // In the child: the library started windowed in the folder.
    void Start(const char* titlePrefix) const {
        std::filesystem::current_path(dir_);
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ResetLibrarySeam();
        ChangeWindowMode(1);
        SetWindowTitle((titlePrefix + std::to_string(getpid())).c_str());
        // Exit code 3 matches none of the codes the death tests expect, so a failed start fails
        // the test.
        if (InitLibrary() != 0) std::exit(3);
    }

  private:
    std::string dir_;
};

// Exit code 255 is expected. The pattern needs SEEN (the debug sink got all 3000 characters at
// once), then the "cannot go on" line on standard error, then CLOSED (the window close logged
// while ending).
TEST(FatalExit, LogsAndSaysTheMessageEndsTheLibraryAndExitsWithMinusOne) {
    FatalFolder folder;
    EXPECT_EXIT(
        {
            LogCapture capture;
            folder.Start("core-fatal-");
            EnterLibraryLock();
            // A long message is written whole.
            const std::string longText(3000, 'x');
            SetLogDebugSink([](const char* text, size_t length) {
                const std::string t(text, length);
                if (t == "fatal: " + std::string(3000, 'x')) std::fputs("SEEN\n", stderr);
                if (t.find(SJ("ウインドウを閉じようとしています")) != std::string::npos) std::fputs("CLOSED\n", stderr);
            });
            FatalErrorExitFmt("fatal: %s", longText.c_str());
        },
        // The process's user learns why on standard error too, before the library ends.
        ::testing::ExitedWithCode(255), "SEEN\n(.|\n)*: cannot go on: fatal: x{3000}\n(.|\n)*CLOSED");
}

// The fatal exit is made from a thread holding the library lock. If it returned, join would finish
// and the exit code would be 4 instead of 255.
TEST(FatalExit, FromAnotherThreadEndsWithoutWaitingForItself) {
    FatalFolder folder;
    EXPECT_EXIT(
        {
            folder.Start("core-fatal-thread-");
            std::thread other([] {
                EnterLibraryLock();
                FatalErrorExit("fatal off the main thread");
            });
            other.join();
            std::exit(4);
        },
        ::testing::ExitedWithCode(255), "");
}

} // namespace

namespace {

// A started library left running must not keep the process from exiting with its own code.
TEST(ProcessEnd, WithoutEndLibraryTheProgramStillExits) {
    FatalFolder folder;
    EXPECT_EXIT(
        {
            folder.Start("core-exit-");
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
