// The stored story run (tests/app/fixture/story_run.dat, all seven stages) played back through the
// game harness: headless with drawing skipped (goal: at least 100 times real time), drawing every
// frame in software mode (goal: at least 20 times real time), and the hardest frame of each stage
// (the middle of its second with the most live bullets) drawn and presented on each render path
// (goals: under 3 ms in software mode, under 5 ms on Direct3D over Mesa's llvmpipe).
//
// "x_real_time" is the run's length at 60 frames a second over the time it took to play. The whole
// runs take a minute or more each: filter them (--benchmark_filter) when only one figure is wanted.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/core/lock.h"
#include "library/graphics/graph.h"
#include "bench/play_snapshot.h"
#include "tests/app/replay_fixture.h"

namespace {

using gh::RenderPath;

void Headless() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The game runs llvmpipe with its own choice of threads, one a processor; the game harness would
    // keep it to the calling thread (as the leak checker of the test build needs).
    setenv("LP_NUM_THREADS", std::to_string(std::max(1u, std::thread::hardware_concurrency())).c_str(), 0);
}

struct StoredRun {
    std::vector<uint8_t> replay;
    e2e::HashList list;
    bool ok = false;
};

const StoredRun& Stored() {
    static StoredRun run = [] {
        StoredRun r;
        r.replay = e2e::ReadFixtureReplay();
        r.ok = !r.replay.empty() && e2e::ReadHashList(r.list);
        return r;
    }();
    return run;
}

// Empties the draw area before every pass while `skip` holds, and gives the whole screen back
// otherwise.
class DrawSwitch : public gh::Driver {
  public:
    bool skip = true;
    void BeforePass(gh::Game&) override {
        LibraryLockScope lock;
        if (skip)
            SetDrawArea(0, 0, 0, 0);
        else
            SetDrawArea(0, 0, 640, 480);
    }
};

// A game playing the stored run back from `stage`, at the first frame of play.
std::unique_ptr<gh::Game> StartPlayback(RenderPath path, bool draw, int stage) {
    Headless();
    auto game = std::make_unique<gh::Game>(e2e::FixtureOptions(path, draw));
    e2e::InstallFixture(*game, Stored().replay);
    if (game->Start() != 0 || !e2e::PlaySlotFromTitle(*game, e2e::kFixtureSlot, stage)) return nullptr;
    return game;
}

void PlayWholeRun(benchmark::State& state, RenderPath path, bool draw) {
    if (!Stored().ok) {
        state.SkipWithError("the stored run is missing (tests/app/fixture)");
        return;
    }
    long frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::unique_ptr<gh::Game> game = StartPlayback(path, draw, 1);
        if (!game) {
            state.SkipWithError("the playback did not start");
            return;
        }
        frames = 0;
        const auto start = std::chrono::steady_clock::now();
        while (game->Scene() == 101 && game->Pass()) ++frames;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["frames"] = double(frames);
    state.counters["ms_per_frame"] = 1000.0 * seconds / double(state.iterations()) / double(frames);
    state.counters["x_real_time"] = double(frames) / 60.0 / (seconds / double(state.iterations()));
}

void WholeRunHeadless(benchmark::State& state) { PlayWholeRun(state, RenderPath(state.range(0)), false); }
// The benchmarks on the software path are registered last: once a game of the process has dropped
// to software rendering, later games of the process stay there.
BENCHMARK(WholeRunHeadless)->Arg(int(RenderPath::Direct3D))->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void WholeRunDrawnInSoftwareMode(benchmark::State& state) { PlayWholeRun(state, RenderPath::Software, true); }

// The whole state of play at one frame and where the replay was read, put back before each measured
// pass.
struct RunSnapshot : PlaySnapshot {
    long filePosition = 0;
    void Take() {
        PlaySnapshot::Take();
        filePosition = std::ftell(Shell().ReplayFile);
    }
    void Restore() {
        PlaySnapshot::Restore();
        std::fseek(Shell().ReplayFile, filePosition, SEEK_SET);
    }
};

// One pass of play (its logic, every draw and the present) at the stage's hardest frame.
void HardestFrame(benchmark::State& state) {
    const int stage = int(state.range(0));
    const RenderPath path = RenderPath(state.range(1));
    if (!Stored().ok || Stored().list.hardest.size() < size_t(stage)) {
        state.SkipWithError("the stored run is missing (tests/app/fixture)");
        return;
    }
    const e2e::HardSecond& hard = Stored().list.hardest[size_t(stage - 1)];
    const long before = hard.firstPosition + 2 * 29; // the frame before the second's middle
    DrawSwitch drawSwitch;
    std::unique_ptr<gh::Game> game = StartPlayback(path, true, stage);
    if (!game) {
        state.SkipWithError("the playback did not start");
        return;
    }
    game->Add(&drawSwitch);
    game->RunUntil([&] { return std::ftell(Shell().ReplayFile) - kReplayHeaderSize >= before; }, 200000);
    if (game->Scene() != 101 || game->ActivePath() != path) {
        state.SkipWithError("the hardest frame was not reached on this path");
        return;
    }
    // The pass before is drawn too, so that the measured one finds the screen as play leaves it.
    drawSwitch.skip = false;
    auto snapshot = std::make_unique<RunSnapshot>();
    snapshot->Take();
    game->Pass();
    int bullets = 0;
    for (auto _ : state) {
        snapshot->Restore();
        const auto start = std::chrono::steady_clock::now();
        game->Pass();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        bullets = e2e::LiveBullets();
    }
    state.counters["bullets"] = bullets;
    state.SetLabel(gh::RenderPathName(path));
}
BENCHMARK(HardestFrame)
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7},
                   {int(RenderPath::Direct3D), int(RenderPath::DirectDraw), int(RenderPath::Software)}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(WholeRunHeadless)->Arg(int(RenderPath::Software))->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(WholeRunDrawnInSoftwareMode)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
