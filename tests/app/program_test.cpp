// The game program as a user starts it: headless and under a real display, ended by closing its
// window, refusing to run without its library, and finding its data from another folder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/wait_until.h"
#include "tests/work_folder.h"

namespace {

namespace fs = std::filesystem;

struct Child {
    pid_t pid = -1;
    int stderrFd = -1;
};

// Starts the program in folder with the given environment changes ("NAME=value", or "NAME" to
// remove). Its standard error goes to a pipe.
Child Start(const std::string& exe, const std::string& folder, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        if (chdir(folder.c_str()) != 0) _exit(120);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        // The program's end is checked here; its leaks are checked by the harness's tests.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            if (eq == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

int Threads(pid_t pid) {
    std::error_code error;
    int n = 0;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
         !error && it != fs::directory_iterator(); it.increment(error))
        ++n;
    return n;
}

// A whole program's start or end, under the sanitizers on a busy machine, may take far longer than
// a thread's step: its deadlines are longer still.
constexpr auto kProgramWait = 3 * kGenerousWait;

// Waits until the program has its window and 3D device up (their threads are running); false when
// it ended before, or did not get there within a generous deadline.
bool WaitUntilRunning(pid_t pid) {
    bool ended = false;
    const bool running = WaitUntil([&] {
        ended = waitpid(pid, nullptr, WNOHANG) != 0;
        return ended || Threads(pid) >= 3;
    }, kProgramWait);
    return running && !ended;
}

// The exit status (-1 for a signal or a time-out) and what it wrote to standard error.
int Finish(const Child& child, std::string* errors) {
    int status = 0;
    const bool ended =
        WaitUntil([&] { return waitpid(child.pid, &status, WNOHANG) == child.pid; }, kProgramWait);
    if (!ended) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(child.stderrFd, buffer, sizeof buffer)) > 0) errors->append(buffer, size_t(n));
    close(child.stderrFd);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.Enter("sorvantel_program_");
        fs::create_symlink(fs::path(SV_GAME_DATA_DIR) / "Data", "Data");
    }
    void TearDown() override { folder_.Leave(); }

    // Runs the program until it is up, closes its window (the system's quit request) and returns
    // its exit status.
    int RunAndClose(const std::vector<std::string>& env) {
        const Child child = Start(SV_GAME_EXE, folder_.Path(), env);
        EXPECT_GT(child.pid, 0);
        const bool running = WaitUntilRunning(child.pid);
        EXPECT_TRUE(running) << "the program ended before it was running";
        if (running) kill(child.pid, SIGTERM);
        std::string errors;
        const int status = Finish(child, &errors);
        EXPECT_EQ(errors, "");
        return status;
    }
    TestFolder folder_;
};

TEST_F(ProgramTest, EndsWithStatusZeroWhenItsWindowCloses) { EXPECT_EQ(RunAndClose({}), 0); }

TEST_F(ProgramTest, ALibraryThatCannotStartEndsItAtOnce) {
    const Child child = Start(SV_GAME_EXE, folder_.Path(), {"SDL_VIDEODRIVER=no-such-driver"});
    std::string errors;
    EXPECT_EQ(Finish(child, &errors), 255);
    EXPECT_NE(errors.find("sorvantel: the game library could not start"), std::string::npos) << errors;
}

// Started from a folder without data, the program moves to its own folder when the data is there.
TEST_F(ProgramTest, FindsItsDataInItsOwnFolder) {
    const fs::path home = fs::path(folder_.Path()) / "home";
    const fs::path elsewhere = fs::path(folder_.Path()) / "elsewhere";
    fs::create_directories(home);
    fs::create_directories(elsewhere);
    fs::copy_file(SV_GAME_EXE, home / "sorvantel");
    fs::rename(fs::path(folder_.Path()) / "Data", home / "Data");
    const Child child = Start((home / "sorvantel").string(), elsewhere.string(), {});
    ASSERT_TRUE(WaitUntilRunning(child.pid));
    std::error_code error;
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(child.pid) + "/cwd", error), home);
    kill(child.pid, SIGTERM);
    std::string errors;
    EXPECT_EQ(Finish(child, &errors), 0);
}

// Under a real X display (the run under Xvfb): a real window, closed the same way.
TEST_F(ProgramTest, RealDisplayEndsWithStatusZeroWhenItsWindowCloses) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") || (driver && std::string(driver) == "offscreen"))
        GTEST_SKIP() << "needs an X display (run under Xvfb)";
    EXPECT_EQ(RunAndClose({}), 0);
}

} // namespace
