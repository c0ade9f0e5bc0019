// The densest second of each boss fight of stages 1 to 3: the 60 frames of play with the most enemy
// bullets, found by playing the stage on Nightmare (shot held, sweeping, the player kept alive), then
// played again and again from a copy of the state taken at its first frame. Logic measures the frames
// with every draw clipped away; Software draws them on the library's software renderer. The game runs
// headless on the generated data under a clock that never sleeps, so only the work is measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "bench/play_snapshot.h"
#include "tests/work_folder.h"

namespace {

constexpr int kScenePlay = 101;
constexpr int kSecond = 60;

// --- The generated data, made once per build tree ---

std::string DataFolder() {
    if (const char* own = std::getenv("SORVANTEL_BENCH_DATA")) return own;
    const std::string dir = SV_BENCH_DATA_DIR;
    if (!std::filesystem::exists(dir + "/stamp")) {
        const std::string command = std::string(SV_DATAGEN) + " " + dir + " > /dev/null";
        if (std::system(command.c_str()) != 0) return "";
        std::FILE* stamp = std::fopen((dir + "/stamp").c_str(), "w");
        if (stamp) std::fclose(stamp);
    }
    return dir;
}

// --- The manual clock ---

uint64_t g_micros = 1000000;
uint64_t ManualNow() { return g_micros; }
void ManualSleepUntil(uint64_t until) {
    if (until > g_micros) g_micros = until;
}
uint32_t ManualMillis() { return static_cast<uint32_t>(g_micros / 1000); }
void ManualSleepMillis(uint32_t ms) { g_micros += uint64_t(ms) * 1000; }
double FrameNow() { return double(g_micros) / 1000.0; }
void FrameSleep(int ms) {
    if (ms > 0) g_micros += uint64_t(ms) * 1000;
}

// --- Everything a frame of play reads and writes ---

// A frame's state and which way the scripted player was moving.
struct Snapshot : PlaySnapshot {
    bool goingRight = false;
    void Take(bool right) {
        PlaySnapshot::Take();
        goingRight = right;
    }
};

int ReservedBullets() {
    int n = 0;
    for (const ShotBlock& b : g_shotBlocks)
        if (b.emitter.inUse)
            for (const BulletRecord& r : b.bullets) n += r.reserved;
    return n;
}

// The game started headless in software rendering mode in a scratch folder holding the data.
class HeadlessGame {
  public:
    explicit HeadlessGame(const std::string& data) {
        setenv("LP_NUM_THREADS", "0", 0);
        folder_.Enter("sorvantel_bench_");
        std::error_code error;
        std::filesystem::create_symlink(std::filesystem::path(data) / "Data", folder_.Path() + "/Data", error);
        ResetShellState();
        ResetPlayState();
        std::memset(&g_res, 0xFF, sizeof g_res);
        g_testKeepPlayerAlive = 1;
        display::SetClock(ManualNow, ManualSleepUntil);
        SetModeChangeClock(ManualMillis, ManualSleepMillis);
        g_framePacing = {FrameNow, FrameSleep};
        display::SetDepthBufferFails(true);
        input::ClearInjectedKeys();
        ChangeWindowMode(1);
        ok_ = !error && StartGame() == 0;
    }
    ~HeadlessGame() {
        if (ok_) EndGame();
        input::ClearInjectedKeys();
        display::SetDepthBufferFails(false);
        display::SetClock(nullptr, nullptr);
        SetModeChangeClock(nullptr, nullptr);
        g_framePacing = {nullptr, nullptr};
        g_testKeepPlayerAlive = 0;
        folder_.Leave();
    }
    bool ok() const { return ok_; }

    // A practice run of `stage` on Nightmare, as the practice select starts it.
    void StartPractice(int stage) {
        Play().Difficulty = 4;
        Player().PlayerCharacter = 0;
        Play().practiceStage = stage;
        Shell().ReplayPlayback = 0;
        StartGameSession();
        Shell().SceneNumber = kScenePlay;
        goingRight_ = false;
    }

    // One pass of the scene loop with the scripted player's keys: false once play is left.
    bool Pass(bool draw) {
        input::ClearInjectedKeys();
        for (int key : Keys()) input::InjectKey(static_cast<uint8_t>(key), true);
        {
            // Logic alone: every draw is clipped away early; else the whole screen is drawn on.
            LibraryLockScope lock;
            if (draw) SetDrawArea(0, 0, 640, 480);
            else SetDrawArea(0, 0, 0, 0);
        }
        ++passes_;
        return RunScenePass() == 0 && Shell().SceneNumber == kScenePlay;
    }
    bool goingRight() const { return goingRight_; }
    void setGoingRight(bool right) { goingRight_ = right; }

  private:
    // Shot held, sweeping between 220 and 420 px under the boss, Ctrl through dialogue, the shop left by its last row.
    std::vector<int> Keys() {
        if (Play().BetweenStagesFlag == 1) {
            if (Play().ShopCursor != 5) return {rdv::kKeyDown};
            return passes_ % 4 < 2 ? std::vector<int>{rdv::kKeyZ} : std::vector<int>{};
        }
        std::vector<int> keys = {rdv::kKeyZ};
        if (Player().x <= 22000) goingRight_ = true;
        if (Player().x >= 42000) goingRight_ = false;
        keys.push_back(goingRight_ ? rdv::kKeyRight : rdv::kKeyLeft);
        if (Play().DialogueStep >= 1 && Play().DialogueStep <= 9999) keys.push_back(rdv::kKeyLeftCtrl);
        return keys;
    }
    TestFolder folder_;
    bool ok_ = false;
    bool goingRight_ = false;
    int passes_ = 0;
};

// A boss fight: the phase types of one boss.
struct Fight {
    const char* name;
    int stage, firstType, lastType;
};
constexpr Fight kFights[] = {
    {"Stage1MidBoss", 1, 10001, 10002}, {"Stage1Boss", 1, 10003, 10007},
    {"Stage2MidBoss", 2, 20001, 20002}, {"Stage2Boss", 2, 20003, 20008},
    {"Stage3MidBoss", 3, 30001, 30003}, {"Stage3Boss", 3, 30004, 30010},
};

// The densest second of a fight: the state at its first frame and the bullets it holds.
struct Densest {
    std::unique_ptr<Snapshot> start;
    long bullets = -1;
};

std::unique_ptr<HeadlessGame> g_game;
Densest g_densest[std::size(kFights)];
bool g_stagePlayed[4];

HeadlessGame* Game() {
    if (!g_game) {
        const std::string data = DataFolder();
        g_game = std::make_unique<HeadlessGame>(data);
        g_game->Pass(false);
        g_game->Pass(false);
    }
    return g_game->ok() ? g_game.get() : nullptr;
}

// Plays a stage to its clear and keeps, for each of its fights, the start of the 60 fight frames with
// the most bullets: a ring of the last 60 states gives the state at the first frame of each window.
void PlayStage(HeadlessGame& game, int stage) {
    std::vector<Snapshot> ring(kSecond);
    struct Window {
        std::vector<int> counts = std::vector<int>(kSecond, 0);
        long sum = 0;
        int inFight = 0;
    } windows[std::size(kFights)];
    game.StartPractice(stage);
    for (int pass = 0; pass < 60 * 60 * 20; ++pass) {
        const int slot = pass % kSecond;
        ring[slot].Take(game.goingRight());
        if (!game.Pass(false)) break;
        const int type = Enemy(0).BehaviourType, bullets = ReservedBullets();
        for (size_t f = 0; f < std::size(kFights); ++f) {
            if (kFights[f].stage != stage) continue;
            Window& w = windows[f];
            const bool fighting = type >= kFights[f].firstType && type <= kFights[f].lastType;
            w.inFight = fighting ? w.inFight + 1 : 0;
            w.sum += (fighting ? bullets : 0) - w.counts[slot];
            w.counts[slot] = fighting ? bullets : 0;
            if (w.inFight >= kSecond && w.sum > g_densest[f].bullets) {
                g_densest[f].bullets = w.sum;
                if (!g_densest[f].start) g_densest[f].start = std::make_unique<Snapshot>();
                *g_densest[f].start = ring[(pass + 1) % kSecond];
            }
        }
        if (Play().BetweenStagesFlag == 1 && Play().StageFrame >= 100000 && Play().stage == stage) break;
    }
}

bool FindDensest(size_t f) {
    HeadlessGame* game = Game();
    if (!game) return false;
    const int stage = kFights[f].stage;
    if (!g_stagePlayed[stage]) {
        g_stagePlayed[stage] = true;
        PlayStage(*game, stage);
    }
    return g_densest[f].start != nullptr;
}

void DensestSecond(benchmark::State& state, size_t f, bool draw) {
    if (!FindDensest(f)) {
        state.SkipWithError("the game did not start or the fight was not reached");
        return;
    }
    HeadlessGame* game = Game();
    Snapshot& start = *g_densest[f].start;
    for (auto _ : state) {
        state.PauseTiming();
        start.Restore();
        game->setGoingRight(start.goingRight);
        state.ResumeTiming();
        for (int i = 0; i < kSecond; ++i) game->Pass(draw);
    }
    state.counters["bullets_per_frame"] = double(g_densest[f].bullets) / kSecond;
    state.counters["frame_time"] =
        benchmark::Counter(double(state.iterations()) * kSecond, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

int RegisterAll() {
    for (size_t f = 0; f < std::size(kFights); ++f) {
        benchmark::RegisterBenchmark((std::string(kFights[f].name) + "/Logic").c_str(), DensestSecond, f, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(kFights[f].name) + "/Software").c_str(), DensestSecond, f, true)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}
const int kRegistered = RegisterAll();

} // namespace
