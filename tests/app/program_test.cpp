// The game program as a user starts it: headless and under a real display, ended by closing its
// window, refusing to run without its library, a display, its data or beside itself and saying why,
// finding its data from another folder, and running on data it can only partly read.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/harness/harness.h"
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

// Reads the program's standard error while it runs until it holds text; false when the program
// ended, or did not get there within a generous deadline. What was read is appended to errors.
bool WaitForOutput(const Child& child, const std::string& text, std::string* errors) {
    const int flags = fcntl(child.stderrFd, F_GETFL);
    fcntl(child.stderrFd, F_SETFL, flags | O_NONBLOCK);
    const bool found = WaitUntil([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(child.stderrFd, buffer, sizeof buffer)) > 0) errors->append(buffer, size_t(n));
        return errors->find(text) != std::string::npos || n == 0;
    }, kProgramWait);
    fcntl(child.stderrFd, F_SETFL, flags);
    return found && errors->find(text) != std::string::npos;
}

// The exit status (-1 for a signal or a time-out) and what it wrote to standard error (appended).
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

// What a program wrote, line by line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An X display name that no server on this machine answers.
std::string AbsentDisplay() {
    for (int n = 917;; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
}

// Without a display the program would run where nobody sees it: it ends at once instead, in one line
// that names the display it tried and SDL's reason.
TEST_F(ProgramTest, WithoutADisplayItEndsAndSaysWhichDisplayItTried) {
    const std::string absent = AbsentDisplay();
    struct Case {
        std::vector<std::string> env;
        std::string tried;
    };
    const Case cases[] = {
        {{"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}, "(DISPLAY not set, WAYLAND_DISPLAY not set)"},
        {{"SDL_VIDEODRIVER", "DISPLAY=" + absent, "WAYLAND_DISPLAY"},
         "(DISPLAY \"" + absent + "\", WAYLAND_DISPLAY not set)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tried);
        const Child child = Start(SV_GAME_EXE, folder_.Path(), c.env);
        std::string errors;
        EXPECT_EQ(Finish(child, &errors), 255);
        const std::vector<std::string> lines = Lines(errors);
        ASSERT_EQ(lines.size(), 1u) << errors;
        const std::string said = "sorvantel: the game library could not start: no display could be opened " + c.tried + ": ";
        EXPECT_EQ(lines[0].substr(0, said.size()), said);
        EXPECT_GT(lines[0].size(), said.size()) << "SDL's reason";
        EXPECT_FALSE(fs::exists("score.dat")) << "a start that failed saves nothing";
    }
}

// Started where neither its working folder nor its own folder holds the data (the project's root,
// say), the program ends before its library starts and says where it looked and how data is made.
TEST_F(ProgramTest, WithoutGameDataItEndsAndSaysWhereItLooked) {
    fs::remove("Data");
    const Child child = Start(SV_GAME_EXE, folder_.Path(), {});
    std::string errors;
    EXPECT_EQ(Finish(child, &errors), 1);
    const std::vector<std::string> lines = Lines(errors);
    ASSERT_EQ(lines.size(), 1u) << errors;
    const std::string own = fs::canonical(SV_GAME_EXE).parent_path().string();
    EXPECT_EQ(lines[0].rfind("sorvantel: no game data: neither " + folder_.Path() + " nor " + own +
                                 " holds Data/ or Data.dat. ",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("scripts/play"), std::string::npos);
    EXPECT_NE(lines[0].find("sorvantel-datagen FOLDER"), std::string::npos);
}

// A second start beside a running game names the one that runs, and leaves it running.
TEST_F(ProgramTest, ASecondStartNamesTheGameAlreadyRunning) {
    const Child first = Start(SV_GAME_EXE, folder_.Path(), {});
    ASSERT_TRUE(WaitUntilRunning(first.pid));
    const Child second = Start(SV_GAME_EXE, folder_.Path(), {});
    std::string errors;
    EXPECT_EQ(Finish(second, &errors), 255);
    EXPECT_EQ(errors, "sorvantel: the game library could not start: another Sorvantel is already running (its "
                      "lock file: " +
                          folder_.Path() + "/redivuv-Sorvantel.lock)\n");
    EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first game runs on";
    kill(first.pid, SIGTERM);
    std::string firstErrors;
    EXPECT_EQ(Finish(first, &firstErrors), 0);
    EXPECT_EQ(firstErrors, "");
}

// With a Data.dat cut short the game runs its scenes on, drawing what it has: the archive is said
// once, and every file it could not load once with its reason, with no sanitizer report.
TEST_F(ProgramTest, ADataArchiveCutShortIsSaidOnceAndTheGameRunsOn) {
    fs::remove("Data");
    {
        std::vector<uint8_t> whole = gh::ReadBytes((fs::path(SV_GAME_DATA_DIR) / "Data.dat").string());
        ASSERT_GT(whole.size(), 1000u);
        whole.resize(whole.size() / 2);
        gh::WriteBytes("Data.dat", whole);
    }
    const Child child = Start(SV_GAME_EXE, folder_.Path(), {});
    // The title's music is loaded by the scene loop's first pass: the loop runs once it is said.
    std::string errors;
    EXPECT_TRUE(WaitForOutput(child, "sorvantel: Data/bgm/", &errors)) << errors;
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Finish(child, &errors), 0);
    const std::vector<std::string> lines = Lines(errors);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "sorvantel: Data.dat could not be read: its index lies past its end: the file is cut short");
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        EXPECT_TRUE(seen.insert(line).second) << "said twice: " << line;
        if (&line == &lines[0]) continue;
        EXPECT_EQ(line.rfind("sorvantel: Data/", 0), 0u) << line;
        EXPECT_NE(line.find(" could not be read: No such file or directory"), std::string::npos) << line;
    }
    EXPECT_TRUE(seen.count("sorvantel: Data/img/process/cursor.png could not be read: No such file or directory"));
    EXPECT_TRUE(seen.count("sorvantel: Data/sound/others/move.wav could not be read: No such file or directory"));
}

// Under a real X display (the run under Xvfb): a real window, closed the same way.
TEST_F(ProgramTest, RealDisplayEndsWithStatusZeroWhenItsWindowCloses) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") || (driver && std::string(driver) == "offscreen"))
        GTEST_SKIP() << "needs an X display (run under Xvfb)";
    EXPECT_EQ(RunAndClose({}), 0);
}

} // namespace
