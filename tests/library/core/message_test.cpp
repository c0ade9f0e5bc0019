// The window procedure and the message pump: close and quit, the wait while inactive, the pump
// thread's jobs, typed characters, the wheel, paint, window-mode changes and the sizing rule.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "library/core/api.h"
#include "library/core/lock.h"
#include "library/core/message.h"
#include "library/core/window.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/sys/thread.h"
#include "platform/window/window.h"
#include "manual_wait_clock.h"
#include "startup_fixture.h"
#include "wait_until.h"

namespace {

using MessageTest = StartupTest;

uint64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
                        .count());
}
// What a wait that must end is allowed: only a hang fails it.
const uint64_t kEndsWithinMs = uint64_t(kGenerousWait.count());

// The stream refills made on the calling (game) thread from Start on. Held inactive, a pass makes
// them itself; the pump thread, held too, makes none of its own then, and is not counted anyway.
struct GameThreadRefills {
    static std::atomic<uint64_t>& Thread() {
        static std::atomic<uint64_t> id{0};
        return id;
    }
    static std::atomic<int>& Count() {
        static std::atomic<int> n{0};
        return n;
    }
    static void Start() {
        Thread() = sys::CurrentThreadId();
        Count() = 0;
        GetLibrarySeam().ProcessStreamSounds = [] {
            SeamTrace::StreamPasses().fetch_add(1);
            if (sys::CurrentThreadId() == Thread().load()) Count().fetch_add(1);
            return 0;
        };
    }
};

TEST_F(MessageTest, ACloseOrQuitMakesTheNextPassReturnMinusOne) {
    struct Case {
        const char* name;
        int (*inject)();
    };
    const Case cases[] = {{"close", window::InjectClose}, {"quit", window::InjectQuit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(InitLibrary(), 0);
        EXPECT_EQ(ProcessMessage(), 0);
        ASSERT_EQ(c.inject(), 0);
        EXPECT_EQ(ProcessMessage(), -1);
        EXPECT_EQ(ProcessMessage(), -1);
        EXPECT_TRUE(window::IsHidden());
        ManualWaitClock clock;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(EndLibrary(), 0);
        EXPECT_LT(ElapsedMs(start), kEndsWithinMs);
        EXPECT_EQ(clock.Waited(), 0u) << "the window is gone already: no close to wait for";
        EXPECT_FALSE(window::IsOpen());
    }
    EXPECT_NE(LogText().find(SJ("ソフトを終了する準備が整いました")), std::string::npos);
}

TEST_F(MessageTest, InactiveWindowHoldsTheGameThreadButKeepsStreamsGoing) {
    ASSERT_EQ(InitLibrary(), 0);
    ASSERT_EQ(window::InjectFocus(0), 0);
    GameThreadRefills::Start();
    // The focus comes back only once the held pass has refilled the streams many times over.
    std::atomic<bool> focusBack{false};
    std::thread other([&] {
        WaitUntil([] { return GameThreadRefills::Count().load() > 20; });
        focusBack = true;
        window::InjectFocus(1);
    });
    EXPECT_EQ(ProcessMessage(), 0);
    const bool heldUntilFocusCameBack = focusBack.load();
    other.join();
    EXPECT_TRUE(heldUntilFocusCameBack);
    // The inactive wait refills streams itself (the pump thread is held too).
    EXPECT_GT(GameThreadRefills::Count().load(), 20);
    EXPECT_EQ(GetWindowActiveFlag(), 1);

    // A close while inactive ends the wait with -1.
    ASSERT_EQ(window::InjectFocus(0), 0);
    GameThreadRefills::Start();
    std::thread closer([] {
        WaitUntil([] { return GameThreadRefills::Count().load() > 0; });
        window::InjectClose();
    });
    EXPECT_EQ(ProcessMessage(), -1);
    closer.join();
}

TEST_F(MessageTest, DrawingWaitsWhileInactiveAndRestoresTheSurfacesAfterwards) {
    static int restored = 0;
    restored = 0;
    GetLibrarySeam().RestoreAllGraphSurfaces = [] { return ++restored, 0; };
    ASSERT_EQ(InitLibrary(), 0);
    EnterLibraryLock();
    WaitWhileInactive(); // active: nothing to wait for, nothing to restore
    EXPECT_EQ(restored, 0);

    window::Message lost{};
    lost.kind = window::MessageKind::Activate;
    MainWindowProc(lost);
    GameThreadRefills::Start();
    std::atomic<bool> focusBack{false};
    std::thread other([&] {
        WaitUntil([] { return GameThreadRefills::Count().load() > 2; }); // the wait is under way
        focusBack = true;
        window::InjectFocus(1);
    });
    WaitWhileInactive();
    const bool heldUntilFocusCameBack = focusBack.load();
    other.join();
    EXPECT_TRUE(heldUntilFocusCameBack);
    EXPECT_EQ(GetWindowActiveFlag(), 1);
    EXPECT_EQ(restored, 1);
    LeaveLibraryLock();
}

TEST_F(MessageTest, ThePumpThreadRunsTheJobsWhileTheGameThreadIsBusy) {
    static std::atomic<uint64_t> jobThread{0};
    static std::atomic<int> jobs{0};
    jobThread = 0;
    jobs = 0;
    GetLibrarySeam().RefreshMusicPlayFlags = [] {
        jobs.fetch_add(1);
        jobThread.store(sys::CurrentThreadId());
        return 0;
    };
    ASSERT_EQ(InitLibrary(), 0);
    // This thread is busy elsewhere, not in the library: the pump thread alone runs the jobs.
    const auto since = std::chrono::steady_clock::now();
    const int before = jobs.load();
    EXPECT_TRUE(WaitUntil([&] { return jobs.load() - before >= 5; }));
    const int ran = jobs.load() - before;
    // A pass at most every 17 ms, its sleep between passes being at least that long (a busy machine
    // makes passes rarer, never more frequent), and the one under way.
    EXPECT_LE(uint64_t(ran), ElapsedMs(since) / 17 + 2);
    EXPECT_NE(jobThread.load(), sys::CurrentThreadId());
    ManualWaitClock clock;
    const auto start = std::chrono::steady_clock::now();
    EndLibrary();
    EXPECT_LT(ElapsedMs(start), kEndsWithinMs);
    EXPECT_EQ(clock.Waited(), 0u) << "the close ends at the first pass, not after its two seconds";
    EXPECT_EQ(GetWindowState().pumpThreadEnded.load(), 1);
}

TEST_F(MessageTest, TypedKeysAndTextReachTheCharacterRingAsShiftJis) {
    ASSERT_EQ(InitLibrary(), 0);
    struct Case {
        const char* name;
        int (*inject)();
        std::string bytes;
    };
    const Case cases[] = {
        {"delete", [] { return window::InjectKeyDown(SDL_SCANCODE_DELETE); }, "\x10"},
        {"left", [] { return window::InjectKeyDown(SDL_SCANCODE_LEFT); }, "\x1d"},
        {"right", [] { return window::InjectKeyDown(SDL_SCANCODE_RIGHT); }, "\x1c"},
        {"up", [] { return window::InjectKeyDown(SDL_SCANCODE_UP); }, "\x1e"},
        {"down", [] { return window::InjectKeyDown(SDL_SCANCODE_DOWN); }, "\x1f"},
        {"backspace", [] { return window::InjectKeyDown(SDL_SCANCODE_BACKSPACE); }, "\x08"},
        {"tab", [] { return window::InjectKeyDown(SDL_SCANCODE_TAB); }, "\x09"},
        {"return", [] { return window::InjectKeyDown(SDL_SCANCODE_RETURN); }, "\x0d"},
        {"escape", [] { return window::InjectKeyDown(SDL_SCANCODE_ESCAPE); }, "\x1b"},
        {"letters", [] { return window::InjectText("Az"); }, "Az"},
        {"line feed as return", [] { return window::InjectText("\n"); }, "\x0d"},
        {"other control codes dropped", [] { return window::InjectText("\x1f\x01"); }, ""},
        {"hiragana", [] { return window::InjectText("あ"); }, "\x82\xa0"},
        {"kanji whose trail byte is a backslash", [] { return window::InjectText("表"); }, "\x95\x5c"},
        {"unconvertible dropped, the rest kept", [] { return window::InjectText("a😀b"); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeamTrace::Chars().clear();
        ASSERT_EQ(c.inject(), 0);
        ProcessMessage();
        EXPECT_EQ(SeamTrace::Chars(), c.bytes);
    }
}

TEST_F(MessageTest, WheelCountsStepsAndPaintShowsTheBackScreenOnly) {
    static int paints = 0;
    static int target = -2;
    paints = 0;
    GetLibrarySeam().PaintScreen = [] { return ++paints, 0; };
    GetLibrarySeam().GetDrawTarget = [] { return target; };
    ASSERT_EQ(InitLibrary(), 0);
    const int before = GetMouseWheelCount();
    window::InjectWheel(3);
    window::InjectWheel(-1);
    window::InjectWheel(-2);
    ProcessMessage();
    EXPECT_EQ(GetMouseWheelCount() - before, -1);

    target = -2;
    window::InjectExpose();
    ProcessMessage();
    EXPECT_EQ(paints, 1);
    target = -4;
    window::InjectExpose();
    ProcessMessage();
    EXPECT_EQ(paints, 1);
}

TEST_F(MessageTest, WindowModeChangesBeforeAndAfterStart) {
    LogCapture capture;
    EXPECT_EQ(ChangeWindowMode(0), 0);
    EXPECT_EQ(GetWindowModeFlag(), 0);
    EXPECT_EQ(ChangeWindowMode(1), 0);
    EXPECT_EQ(GetWindowModeFlag(), 1);
    EXPECT_NE(capture.text().find(SJ("ウインドウモードフラグが立てられました")), std::string::npos);

    static int applied = 0;
    applied = 0;
    GetLibrarySeam().ApplyScreenMode = [](int, int, int, int, int) { return ++applied, 0; };
    ASSERT_EQ(InitLibrary(), 0);
    {
        // No display change comes: the wait ends after its two seconds.
        ManualWaitClock clock;
        EXPECT_EQ(ChangeWindowMode(0), 0);
        EXPECT_EQ(clock.Waited(), 2000u);
    }
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(SDL_GetWindowFlags(window::SdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_EQ(ChangeWindowMode(1), 0);
    EXPECT_FALSE(SDL_GetWindowFlags(window::SdlWindow()) & SDL_WINDOW_FULLSCREEN);
    int rect[4];
    EnterLibraryLock();
    GetClientRectOnScreen(rect);
    LeaveLibraryLock();
    EXPECT_EQ(rect[2] - rect[0], 640);
    EXPECT_EQ(rect[3] - rect[1], 480);
    EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(MessageTest, TheWindowScaleSizesTheClientArea) {
    EnterLibraryLock();
    SetWindowScale(1.5);
    LeaveLibraryLock();
    ASSERT_EQ(InitLibrary(), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(window::SdlWindow(), &w, &h);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    EXPECT_DOUBLE_EQ(GetWindowScale(), 1.5);
    EndLibrary();
    EnterLibraryLock();
    SetWindowScale(0.0); // not positive: 1.0
    LeaveLibraryLock();
    ASSERT_EQ(InitLibrary(), 0);
    SDL_GetWindowSize(window::SdlWindow(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

// Counters of the graphics calls the activation changes make.
struct ActivationCalls {
    static int& Released() { static int n; return n; }
    static int& Flagged() { static int n; return n; }
    static int& Restarted() { static int n; return n; }
    static int& Played() { static int n; return n; }
    static int& Paused() { static int n; return n; }
    static int& ModeChanged() { static int n; return n; }
    static int& HasDirectDraw() { static int n; return n; }
    static int& HasCallback() { static int n; return n; }
    static void Install() {
        Released() = Flagged() = Restarted() = Played() = Paused() = 0;
        LibrarySeam& s = GetLibrarySeam();
        s.ReleaseDirectDrawObject = [] { return ++Released(), 0; };
        s.FlagScreenForRestore = [] { return ++Flagged(), 0; };
        s.RestartGraphicsSystem = [] { return ++Restarted(), 0; };
        s.PlayAllGraphMovies = [] { return ++Played(), 0; };
        s.PauseAllGraphMovies = [] { return ++Paused(), 0; };
        s.GetDisplayModeChanged = [] { return ModeChanged(); };
        s.HasDirectDrawObject = [] { return HasDirectDraw(); };
        s.HasGraphRestoreCallback = [] { return HasCallback(); };
    }
};

// Focus lost, then (from another thread, since the game thread is held) focus back.
int LoseAndRegainFocus() {
    window::InjectFocus(0);
    GameThreadRefills::Start();
    std::atomic<bool> returned{false};
    std::thread other([&] {
        // Once the pass is held inactive (or has ended, as a close ends it).
        WaitUntil([&] { return GameThreadRefills::Count().load() > 0 || returned.load(); });
        window::InjectFocus(1);
    });
    const int r = ProcessMessage();
    returned = true;
    other.join();
    return r;
}

TEST_F(MessageTest, FocusChangesRestoreOrCloseAsTheScreenAllows) {
    struct Case {
        const char* name;
        int windowMode, modeChanged, hasDirectDraw, hasCallback;
        int result, released, flagged, restarted, played, closeRequested;
    };
    const Case cases[] = {
        {"window mode", 1, 0, 1, 1, 0, 0, 0, 0, 1, 0},
        {"full screen", 0, 0, 1, 1, 0, 0, 1, 1, 0, 0},
        {"full screen, mode changed, no screen object", 0, 1, 0, 1, 0, 1, 0, 1, 0, 0},
        {"full screen, mode changed, no restore function", 0, 1, 1, 0, -1, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeWindowMode(c.windowMode);
        ActivationCalls::Install();
        ActivationCalls::ModeChanged() = c.modeChanged;
        ActivationCalls::HasDirectDraw() = c.hasDirectDraw;
        ActivationCalls::HasCallback() = c.hasCallback;
        ASSERT_EQ(InitLibrary(), 0);
        ActivationCalls::Install();
        EXPECT_EQ(LoseAndRegainFocus(), c.result);
        EXPECT_EQ(ActivationCalls::Released(), c.released);
        EXPECT_EQ(ActivationCalls::Flagged(), c.flagged);
        EXPECT_EQ(ActivationCalls::Restarted(), c.restarted);
        EXPECT_EQ(ActivationCalls::Played(), c.played);
        EXPECT_EQ(ActivationCalls::Paused(), 1);
        EXPECT_EQ(GetCloseRequestedFlag(), c.closeRequested);
        EndLibrary();
    }
    EXPECT_NE(LogText().find(SJ("復元関数が登録されていないため終了します")), std::string::npos);
}

// Counters of what a desktop mode change makes the library do, over a 640 x 480 32-bit screen.
struct DisplayCalls {
    static int& Rebuilt() { static int n; return n; }
    static int& HasCallback() { static int n; return n; }
    static void Install() {
        Rebuilt() = 0;
        LibrarySeam& s = GetLibrarySeam();
        s.GetScreenSizeAndDepth = [](int* w, int* h, int* bits) { return *w = 640, *h = 480, *bits = 32, 0; };
        s.HasGraphRestoreCallback = [] { return HasCallback(); };
        // The four steps of a rebuild, each counted; all four must run.
        s.ReleaseAllMovies = [] { return Rebuilt() += 1, 0; };
        s.SetupScreenColorData = [] { return Rebuilt() += 10, 0; };
        s.RestartGraphicsSystem = [] { return Rebuilt() += 100, 0; };
        s.PlayAllGraphMovies = [] { return Rebuilt() += 1000, 0; };
    }
};

TEST_F(MessageTest, ADesktopModeChangeRebuildsTheScreenOrEndsTheProgram) {
    struct Case {
        const char* name;
        int bits, width, height, hasCallback;
        int rebuilt; // 1111 when every step ran
        bool closes;
    };
    const Case cases[] = {
        {"a larger desktop", 32, 1920, 1080, 1, 1111, false},
        {"a 16-bit desktop", 16, 1024, 768, 1, 1111, false},
        {"the screen's own mode", 32, 640, 480, 1, 0, false},
        {"no restore function", 32, 1920, 1080, 0, 0, true},
        {"a 24-bit desktop", 24, 1920, 1080, 1, 0, true},
        {"an 8-bit desktop under a 32-bit screen", 8, 1920, 1080, 1, 0, true},
        {"a desktop smaller than the screen", 32, 800, 400, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!window::IsOpen()) {
            ASSERT_EQ(InitLibrary(), 0);
        }
        DisplayCalls::Install();
        DisplayCalls::HasCallback() = c.hasCallback;
        GetWindowState().displayChanged = 0;
        ASSERT_EQ(window::PostDisplayChange(c.bits, c.width, c.height), 0);
        const int first = ProcessMessage();
        EXPECT_EQ(GetWindowState().displayChanged, 1);
        EXPECT_EQ(DisplayCalls::Rebuilt(), c.rebuilt);
        EXPECT_EQ(GetCloseRequestedFlag(), c.closes ? 1 : 0);
        // The close the library posted to itself ends the program on a following pass.
        if (c.closes) {
            EXPECT_EQ(first == -1 || ProcessMessage() == -1, true);
            EndLibrary();
        } else {
            EXPECT_EQ(first, 0);
        }
    }
    EXPECT_NE(LogText().find(SJ("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\r\n")),
              std::string::npos);
}

TEST_F(MessageTest, AModeChangeEndsItsWaitOnTheDisplayChangeAndDoesNotRebuild) {
    ChangeWindowMode(0);
    ASSERT_EQ(InitLibrary(), 0);
    DisplayCalls::Install();
    DisplayCalls::HasCallback() = 0; // would end the program, were the change not the library's own
    GetLibrarySeam().ApplyScreenMode = [](int, int, int, int, int) {
        return window::PostDisplayChange(32, 1920, 1080);
    };
    ManualWaitClock clock;
    EXPECT_EQ(ChangeWindowMode(1), 0);
    // Well before the two seconds a silent switch waits: at the pass that takes the change.
    EXPECT_LE(clock.Waited(), 1u);
    EXPECT_EQ(DisplayCalls::Rebuilt(), 0);
    EXPECT_EQ(GetCloseRequestedFlag(), 0);
    EXPECT_EQ(ProcessMessage(), 0);
}

TEST(Sizing, DraggingKeepsTheScreenAspectAndSetsTheScale) {
    struct Case {
        int edge;
        int rect[4];
        int expected[4];
        double scale;
    };
    // Frame 8 x 30 around a client area, screen 640 x 480.
    const Case cases[] = {
        {2, {0, 0, 808, 530}, {0, 0, 808, 630}, 1.25},     // right edge: the height follows
        {1, {-160, 0, 648, 200}, {-160, 0, 648, 630}, 1.25}, // left edge
        {6, {0, 0, 100, 990}, {0, 0, 1288, 990}, 2.0},     // bottom edge: the width follows
        {8, {0, 0, 1288, 530}, {0, 0, 1288, 990}, 2.0},    // corner, width leads
        {8, {0, 0, 328, 990}, {0, 0, 1288, 990}, 2.0},     // corner, height leads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        int rect[4] = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
        const double scale = ApplySizingAspect(c.edge, rect, 8, 30, 640, 480);
        EXPECT_DOUBLE_EQ(scale, c.scale);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[i], c.expected[i]) << i;
    }
}

} // namespace
