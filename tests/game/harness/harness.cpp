// The game harness: the game started headless in a fresh folder on a manual clock, keys injected
// into the library's keyboard, passes of the scene loop, state and the presented frame read back.
#include "tests/game/harness/harness.h"

#include <png.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/frame.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/core/lock.h"
#include "library/graphics/graph.h"
#include "library/graphics/screen.h"
#include "library/redivuv.h"
#include "platform/d3d/d3d.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "tests/gl_pin.h"
#include "tests/start_log.h"

#ifndef SV_GAME_DATA_DIR
#error "SV_GAME_DATA_DIR names the build tree's generated game data"
#endif

namespace gh {

namespace {

// The manual clock in microseconds: it moves only when something waits on it.
uint64_t g_micros = 0;
// Start sets this and g_micros to the same value (one second), so FrameNow and ClockMs count from
// zero at the game's start rather than from the clock's raw reading.
uint64_t g_startMicros = 0;
// Pass adds these 2000 µs (2 ms) before every pass on the manual clock, so time advances even in a
// pass where nothing sleeps.
constexpr uint64_t kPassWorkMicros = 2000;

uint64_t ManualNow() { return g_micros; }
// The clock only moves forward: a target already in the past leaves it where it is.
void ManualSleepUntil(uint64_t until) {
    if (until > g_micros) g_micros = until;
}
// Truncates to whole milliseconds: 1,002,999 µs reads as 1002 ms.
uint32_t ManualMillis() { return static_cast<uint32_t>(g_micros / 1000); }
void ManualSleepMillis(uint32_t ms) { g_micros += uint64_t(ms) * 1000; }
// Milliseconds since Start: with the start mark at 1,000,000 µs and the clock at 1,002,000 µs this
// gives 2.0.
double FrameNow() { return double(g_micros - g_startMicros) / 1000.0; }
// A zero or negative request leaves the clock unchanged.
void FrameSleep(int ms) {
    if (ms > 0) g_micros += uint64_t(ms) * 1000;
}

// Links the generated data (the archive file or the folder, per `archive`) into the run folder
// under the same name; a missing source or a failed link adds a non-fatal test failure and
// returns, leaving the folder without data.
void LinkData(const std::string& folder, bool archive) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(SV_GAME_DATA_DIR) / (archive ? "Data.dat" : "Data");
    if (!fs::exists(source)) {
        ADD_FAILURE() << "the generated game data is missing: " << source
                      << " (build the game_data target)";
        return;
    }
    std::error_code error;
    fs::create_symlink(source, fs::path(folder) / (archive ? "Data.dat" : "Data"), error);
    if (error) ADD_FAILURE() << "cannot link the game data into " << folder << ": " << error.message();
}

} // namespace

const char* RenderPathName(RenderPath path) {
    switch (path) {
    case RenderPath::Direct3D: return "Direct3D";
    case RenderPath::DirectDraw: return "DirectDraw";
    case RenderPath::Software: return "Software";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

// The final 0 in setenv keeps a value the environment already holds; the folder is entered before
// LinkData, which puts its link under folder_.Path().
Game::Game(const Options& options) : options_(options) {
    // Mesa's software rasteriser draws on the test's own thread: its worker threads could still be
    // starting or ending when the leak checker stops the process at exit.
    setenv("LP_NUM_THREADS", "0", 0);
    folder_.Enter("sorvantel_");
    LinkData(folder_.Path(), options_.archiveData);
}

// The game is ended first, then the injected keys and any virtual pad are removed, and the folder
// is left last.
Game::~Game() {
    End();
    input::ClearInjectedKeys();
    if (padHook_ >= 0) input::DetachVirtualPads();
    folder_.Leave();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file gives an empty vector, the same result as an empty file.
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open or write is not reported to the caller.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The same setup as a practice start: scene 101 with replay playback off, then the session is
// started and its result returned.
bool StartRecordedRun(int difficulty, int character, int practiceStage) {
    Play().Difficulty = difficulty;
    Player().PlayerCharacter = character;
    Play().practiceStage = practiceStage;
    Shell().ReplayPlayback = 0;
    Shell().SceneNumber = 101;
    return StartGameSession();
}

std::vector<std::string> GameLines(const std::string& captured) {
    std::vector<std::string> lines;
    std::istringstream in(captured);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("sorvantel: ", 0) == 0) lines.push_back(line);
    return lines;
}

// Only the soft limit is lowered; the hard limit stays. With SIGXFSZ ignored, a write past the
// limit fails with an error instead of killing the process.
FileSizeLimit::FileSizeLimit(long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldLimit_ = limit.rlim_cur;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Puts back the soft limit and the SIGXFSZ handler saved by the constructor.
FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(oldLimit_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

void Game::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const { WriteBytes(PathOf(name), bytes); }
std::vector<uint8_t> Game::ReadFile(const std::string& name) const { return ReadBytes(PathOf(name)); }

bool Game::FileExists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

// A Game starts at most once: a second call returns -1 without touching any state.
int Game::Start() {
    if (started_) return -1;
    started_ = true;
    // The process's game state as at program start.
    ResetShellState();
    ResetPlayState();
    std::memset(&g_res, 0xFF, sizeof g_res);
    g_testKeepPlayerAlive = options_.keepPlayerAlive ? 1 : 0;

    if (options_.realClock) {
        display::SetClock(nullptr, nullptr);
        g_framePacing = {nullptr, nullptr};
    } else {
        // The manual clock starts at one second with the start mark equal to it, so FrameNow and
        // ClockMs begin at 0.
        g_micros = g_startMicros = 1000000;
        display::SetClock(ManualNow, ManualSleepUntil);
        SetModeChangeClock(ManualMillis, ManualSleepMillis);
        g_framePacing = {FrameNow, FrameSleep};
    }
    // The path is this start's own choice, whatever an earlier game of this process ran on.
    if (ResetRenderModeForTest() != 0) ADD_FAILURE() << "the library's graphics still run from an earlier start";
    // The render path is chosen by failure: a failing depth buffer leads to Software, a failing
    // D3D interface to DirectDraw, and neither to Direct3D; the check after StartGame confirms
    // which path was taken.
    display::SetDepthBufferFails(options_.path == RenderPath::Software);
    d3d::SetFailure(options_.path == RenderPath::DirectDraw ? d3d::FailPoint::Interface : d3d::FailPoint::None);
    input::ClearInjectedKeys();
    if (options_.pad) padHook_ = input::AttachVirtualPad(6, 32, 1);
    // Before InitLibrary this only records the flag; the game itself asks only for window mode.
    if (options_.windowed) ChangeWindowMode(1);
    const StartLogCapture log;
    const int result = StartGame();
    // A failed start counts as ended, so Pass refuses to run and End skips EndGame.
    if (result != 0) ended_ = true;
    else if (ActivePath() != options_.path)
        ADD_FAILURE() << log.PathReport(RenderPathName(options_.path), RenderPathName(ActivePath()));
    return result;
}

// Rebuilt from scratch each pass: the held, tapped and driver keys are all injected as down.
void Game::ApplyKeys() {
    input::ClearInjectedKeys();
    for (int k : held_) input::InjectKey(static_cast<uint8_t>(k), true);
    for (int k : tapped_) input::InjectKey(static_cast<uint8_t>(k), true);
    for (int k : driverKeys_) input::InjectKey(static_cast<uint8_t>(k), true);
}

// Per pass: driver keys are cleared, every driver's BeforePass refills them, keys are injected,
// time advances and the scene runs. Taps are cleared afterwards, so a Tap lasts exactly one pass.
// AfterPass runs only when the scene pass returned 0.
bool Game::Pass() {
    if (!started_ || ended_ || loopEnded_ || Failed()) return false;
    driverKeys_.clear();
    for (Driver* d : drivers_) d->BeforePass(*this);
    ApplyKeys();
    // A pass's own work takes time too: the game draws to the back screen, and its present waits for
    // the next vertical blank only when the current one is over (1 ms), as on a real machine.
    if (!options_.realClock) g_micros += kPassWorkMicros;
    // With drawing off, each pass narrows the draw area to zero size under the library lock before
    // the scene runs.
    if (!options_.draw) {
        LibraryLockScope lock;
        SetDrawArea(0, 0, 0, 0);
    }
    const int r = RunScenePass();
    ++passes_;
    tapped_.clear();
    if (r != 0) {
        loopEnded_ = true;
        return false;
    }
    for (Driver* d : drivers_) d->AfterPass(*this);
    return !Failed();
}

int Game::Run(int n) {
    const int before = passes_;
    for (int i = 0; i < n; ++i)
        if (!Pass()) break;
    // Fewer than n when a pass refuses, e.g. after the loop ended or a failure.
    return passes_ - before;
}

// `done` is checked after each pass, never before the first. When a pass refuses, the result is
// whatever `done` says then, so a loop that ended with the condition met still counts as success.
bool Game::RunUntil(const std::function<bool()>& done, int maxPasses) {
    for (int i = 0; i < maxPasses; ++i) {
        if (!Pass()) return done();
        if (done()) return true;
    }
    return false;
}

// Runs at most once. After EndGame, every test hook (depth failure, D3D failure, clocks, pacing,
// keep-alive) is set back to its default, so a later Game in the process starts clean.
void Game::End() {
    if (!started_ || ended_) return;
    ended_ = true;
    PinGlLibraries();
    EndGame();
    display::SetDepthBufferFails(false);
    d3d::SetFailure(d3d::FailPoint::None);
    display::SetClock(nullptr, nullptr);
    SetModeChangeClock(nullptr, nullptr);
    g_framePacing = {nullptr, nullptr};
    g_testKeepPlayerAlive = 0;
}

void Game::Hold(int key) { held_.insert(key); }
void Game::Release(int key) { held_.erase(key); }
void Game::SetKeys(std::initializer_list<int> keys) { held_ = std::set<int>(keys); }
void Game::ReleaseAll() { held_.clear(); }
void Game::Tap(int key) { tapped_.insert(key); }

void Game::Fail(const std::string& why) {
    // Only the first reason is kept and reported; later calls are ignored.
    if (!failure_.empty()) return;
    failure_ = why;
    ADD_FAILURE() << "game run failed after " << passes_ << " passes: " << why;
}

int Game::Scene() const { return Shell().SceneNumber; }
uint64_t Game::Hash() const { return HashPlayState(); }
double Game::ClockMs() const { return double(g_micros - g_startMicros) / 1000.0; }
uint64_t Game::Presents() const { return display::PresentCount(); }

RenderPath Game::ActivePath() const {
    LibraryLockScope lock;
    if (GetScreenState().softwareRender) return RenderPath::Software;
    return GetGraphManageState().direct3DEnabled ? RenderPath::Direct3D : RenderPath::DirectDraw;
}

std::vector<uint32_t> Game::Frame(int* width, int* height) const {
    int w = 0, h = 0;
    const uint32_t* p = display::LastFrame(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
    // When no frame has been presented the result is empty, while width and height still receive
    // the values LastFrame gave.
    return p ? std::vector<uint32_t>(p, p + size_t(w) * size_t(h)) : std::vector<uint32_t>();
}

bool Game::WritePng(const std::string& path) const {
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = Frame(&w, &h);
    return !pixels.empty() && WritePngFile(path, pixels.data(), w, h);
}

bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(size_t(width) * 3);
    bool ok = png && info;
    // When libpng hits an error it returns here through setjmp with a nonzero value, which takes
    // the else branch and reports failure. The cleanup below runs in both cases.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
                row[size_t(x) * 3] = uint8_t(p >> 16);
                row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    std::fclose(f);
    return ok;
}

// Acts only in the play scene. The sweep turns right at or past leftEdge and left at or past
// rightEdge, and keeps its direction between them. Ctrl is held through dialogue steps 1..9999,
// and `extra` runs last, so it sees and can change all the keys set before it.
void ScriptedPlayer::BeforePass(Game& game) {
    if (game.Scene() != playScene) return;
    std::set<int>& keys = game.DriverKeys();
    if (shoot) keys.insert(rdv::kKeyZ);
    if (sweep) {
        const int x = Player().x;
        if (x <= leftEdge) goingRight_ = true;
        if (x >= rightEdge) goingRight_ = false;
        keys.insert(goingRight_ ? rdv::kKeyRight : rdv::kKeyLeft);
    }
    const int step = Play().DialogueStep;
    if (ctrlThroughDialogue && step >= 1 && step <= 9999) keys.insert(rdv::kKeyLeftCtrl);
    if (extra) extra(game, keys);
}

// Counts consecutive passes with an unchanged boss phase count (only when above 0) or dialogue
// step, and resets both counts on leaving the play scene. The first pass with a value counts 0, so
// with a limit of 100 the failure comes on the 102nd equal pass. Because Fail keeps only the first
// reason, repeated calls add nothing.
void Watchdog::AfterPass(Game& game) {
    if (game.Scene() != playScene) {
        bossStill_ = dialogueStill_ = 0;
        lastBossCount_ = lastDialogueStep_ = -1;
        return;
    }
    const int count = Play().BossPhaseCount;
    bossStill_ = (count > 0 && count == lastBossCount_) ? bossStill_ + 1 : 0;
    lastBossCount_ = count;
    const int step = Play().DialogueStep;
    const bool dialogue = step >= 1 && step <= 9999;
    dialogueStill_ = (dialogue && step == lastDialogueStep_) ? dialogueStill_ + 1 : 0;
    lastDialogueStep_ = step;
    if (bossStill_ > bossPhasePasses)
        game.Fail("BossPhaseCount stood at " + std::to_string(count) + " for " + std::to_string(bossStill_) +
                  " passes (stage " + std::to_string(Play().stage) + ", StageFrame " +
                  std::to_string(Play().StageFrame) + ")");
    if (dialogueStill_ > dialoguePasses)
        game.Fail("DialogueStep stood at " + std::to_string(step) + " for " + std::to_string(dialogueStill_) +
                  " passes (stage " + std::to_string(Play().stage) + ")");
}

// Records a state hash keyed by the replay stream's position. During playback the header size is
// subtracted, so positions from a recorded run and from its playback line up.
void HashRecorder::BeforePass(Game& game) { inPlay_ = game.Scene() == playScene; }

void HashRecorder::AfterPass(Game&) {
    FILE* f = Shell().ReplayFile;
    if (!inPlay_ || !f) return;
    long position = std::ftell(f);
    if (position < 0) return;
    if (Shell().ReplayPlayback) position -= kReplayHeaderSize;
    auto last = hashes.empty() ? hashes.end() : std::prev(hashes.end());
    // Only the last entry is compared, so a repeat of an earlier, non-last position is written
    // over rather than skipped.
    if (last != hashes.end() && last->first == position) return; // the stream did not move
    hashes[position] = HashPlayState();
}

// Returns the first of a's positions, in a's iteration order, whose hash differs from b's at the
// same position. Positions that only one side has are skipped. The result is -1 when no shared
// position differs, including when none are shared; `common` receives the count of shared
// positions.
long FirstDifference(const HashRecorder& a, const HashRecorder& b, int* common) {
    int n = 0;
    long first = -1;
    for (const auto& [position, hash] : a.hashes) {
        const auto it = b.hashes.find(position);
        if (it == b.hashes.end()) continue;
        ++n;
        if (first < 0 && it->second != hash) first = position;
    }
    if (common) *common = n;
    return first;
}

} // namespace gh
