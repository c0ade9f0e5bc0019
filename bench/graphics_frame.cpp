// A game-like frame through the public functions: 500 sprites loaded from PNG files (alpha
// channel), half alpha-blended and half added, every tenth one rotated, on the display path (the
// 3D device when it is up) and in software rendering mode. DrawFrame measures the drawing alone,
// DrawAndPresent the drawing and the present (the vertical-blank wait runs on a clock that never
// sleeps, so only the work is measured). On the device no GL work is left hidden: every frame ends
// with its pixels read back into the screen's memory (by the present, or in DrawFrame as the next
// clear would), which waits for every draw. The counters give the device's work per frame.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/core/api.h"
#include "library/graphics/api.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/screen.h"
#include "library_scene.h"

namespace {

constexpr int kSprites = 500, kSize = 32;


// A ball with a soft rim in one of four tints.
void WriteSprite(const std::string& path, int tint) {
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
            uint8_t* p = &rgba[size_t(y * kSize + x) * 4];
            p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 8), p[2] = uint8_t(64 * tint);
            p[3] = uint8_t(255.0 * std::fmin(1.0, std::fmax(0.0, (15.0 - r) / 3.0)));
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSize;
    image.height = kSize;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
}

// The library started windowed in a scratch folder with four sprite graphs, on one path.
class Scene {
  public:
    explicit Scene(bool software) : library_("bench_frame_", software) {
        // Software rendering mode, once entered, lasts for the rest of the process: a display-path
        // scene after it would quietly measure the software renderer.
        ok_ = library_.ok() && (software || Device() != nullptr);
        for (int i = 0; i < 4 && ok_; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "s%d.png", i);
            WriteSprite(name, i);
            graphs_[i] = LoadGraphFromFile(name, 0);
            ok_ = graphs_[i] != -1;
        }
    }
    bool ok() const { return ok_; }
    // The 3D device the display path draws with; null in software rendering mode.
    static d3d::Device* Device() {
        const Direct3DState& st = GetDirect3DState();
        const Device3DRecord* rec = st.direct3D ? GetDevice3D(st.currentDevice) : nullptr;
        return rec ? rec->device : nullptr;
    }
    void Draw(int frame) const {
        ClearScreen();
        for (int i = 0; i < kSprites; ++i) {
            SetDrawBlend(i % 2 ? 2 : 1, 200);
            const int x = (i * 97 + frame) % (640 - kSize), y = (i * 61) % (480 - kSize);
            if (i % 10 == 0)
                DrawGraphRotated(x + kSize / 2, y + kSize / 2, 1.0, 0.01 * (frame + i), graphs_[i % 4], 1, 0);
            else
                DrawGraphAt(x, y, graphs_[i % 4], 1);
        }
        SetDrawBlend(0, 0);
    }

  private:
    LibraryScene library_;
    int graphs_[4] = {-1, -1, -1, -1};
    bool ok_ = false;
};

// The 3D device's work per frame as user counters (all 0 when the frame did not reach the
// device), so a figure can be told apart from one that skipped the device.
class DeviceCounters {
  public:
    DeviceCounters() : start_(Now()) {}
    void Report(benchmark::State& state) const {
        const d3d::DeviceStats end = Now();
        const auto perFrame = [&](uint32_t a, uint32_t b) {
            return benchmark::Counter(double(b - a), benchmark::Counter::kAvgIterations);
        };
        state.counters["drawCalls"] = perFrame(start_.drawCalls, end.drawCalls);
        state.counters["glDraws"] = perFrame(start_.glDraws, end.glDraws);
        state.counters["uploads"] = perFrame(start_.uploads, end.uploads);
        state.counters["readBacks"] = perFrame(start_.readBacks, end.readBacks);
    }

  private:
    static d3d::DeviceStats Now() {
        const d3d::Device* device = Scene::Device();
        return device ? device->Stats() : d3d::DeviceStats{};
    }
    d3d::DeviceStats start_;
};

// Draws frames, each ended by end (which leaves no GL work for the next one).
void RunFrames(benchmark::State& state, int (*end)()) {
    Scene scene(state.range(0) != 0);
    if (!scene.ok()) {
        state.SkipWithError("start-up or loading failed, or the display path has no 3D device");
        return;
    }
    int frame = 0;
    const DeviceCounters counters;
    for (auto _ : state) {
        scene.Draw(frame++);
        end();
    }
    counters.Report(state);
    state.SetItemsProcessed(state.iterations() * kSprites);
}

void DrawFrame(benchmark::State& state) { RunFrames(state, FlushVertices3D); }
void DrawAndPresent(benchmark::State& state) { RunFrames(state, PresentFrame); }

// Argument: 0 the display path, 1 software rendering mode. The display path runs first, since
// software rendering mode cannot be left again in the same process.
BENCHMARK(DrawFrame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawAndPresent)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawFrame)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawAndPresent)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
