// Enemy fire at its fullest: all 100 shot blocks running generic patterns with all 200 bullets out.
// Patterns measures the patterns alone (release walk and motion of every record); CollisionStep the
// collision step's bullet pass too (counters, the field test, hits and grazes against the player)
// with no library started, so each draw call fails at once; Frame the whole frame on a started
// library, the bullets drawn from their sprites and the frame presented, on the display path (the 3D
// device) and in software rendering mode. Every iteration starts from the same full state.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "library/core/api.h"
#include "library/graphics/api.h"
#include "library_scene.h"

namespace {

// Generic patterns that move every record of their block and release nothing new.
constexpr int kPatterns[] = {84, 24, 91, 30, 61, 105};

// Every block in use with its 200 bullets reserved inside the field, away from the player.
void FillBlocks() {
    ResetPlayState();
    Play().Difficulty = 4;
    Player().x = 32000;
    Player().y = 47000;
    for (int b = 0; b < kShotBlocks; ++b) {
        EnemyRecord& en = Enemy(b);
        en.x = 12000 + (b * 431) % 40000;
        en.y = 2000 + (b * 257) % 20000;
        en.alive = 1;
        ShotEmitter& em = Block(b).emitter;
        em = {kPatterns[b % std::size(kPatterns)], 30, en.x, en.y, Player().x, Player().y, 1, {}};
        for (int i = 0; i < kBulletsPerBlock; ++i) {
            BulletRecord& u = Bullet(b, i);
            u.kind = (b % 9) * 10 + i % 8;
            u.counter = 10 + i % 20;
            u.x = 11000 + (b * 431 + i * 197) % 42000;
            u.y = 1000 + (b * 257 + i * 89) % 36000;
            u.angle = (b * 37 + i * 53) % 628;
            u.speed = 0;
            u.reserved = 1;
        }
    }
}

// A snapshot of the full state, put back before each iteration.
struct Snapshot {
    Snapshot() {
        FillBlocks();
        std::memcpy(blocks.get(), g_shotBlocks, sizeof g_shotBlocks);
        std::memcpy(&play, &g_play, sizeof g_play);
        std::memcpy(&player, &g_player, sizeof g_player);
    }
    void Restore() const {
        std::memcpy(g_shotBlocks, blocks.get(), sizeof g_shotBlocks);
        std::memcpy(&g_play, &play, sizeof g_play);
        std::memcpy(&g_player, &player, sizeof g_player);
    }
    std::unique_ptr<ShotBlock[]> blocks{new ShotBlock[kShotBlocks]};
    PlayState play;
    PlayerState player;
};

void Patterns(benchmark::State& state) {
    const Snapshot full;
    for (auto _ : state) {
        state.PauseTiming();
        full.Restore();
        state.ResumeTiming();
        for (int b = 0; b < kShotBlocks; ++b) RunShotPattern(b);
        benchmark::DoNotOptimize(g_shotBlocks);
    }
    state.SetItemsProcessed(state.iterations() * kShotBlocks * kBulletsPerBlock);
}

void CollisionStep(benchmark::State& state) {
    for (int& g : Res().BulletGraphTable) g = -1;
    const Snapshot full;
    for (auto _ : state) {
        state.PauseTiming();
        full.Restore();
        state.ResumeTiming();
        ResolveCollisions();
        benchmark::DoNotOptimize(g_shotBlocks);
    }
    state.SetItemsProcessed(state.iterations() * kShotBlocks * kBulletsPerBlock);
}

// Bullet sprites by shape, sized as the game's: a round spot in the colour's tint.
void WriteSprite(const std::string& path, int size, int colour) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - c, y - c);
            uint8_t* p = &rgba[size_t(y * size + x) * 4];
            p[0] = uint8_t(60 + 24 * colour), p[1] = uint8_t(250 - 24 * colour), p[2] = 200;
            p[3] = uint8_t(255.0 * std::fmin(1.0, std::fmax(0.0, (c + 0.5 - r) / 1.5)));
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr);
}

void Frame(benchmark::State& state) {
    LibraryScene library("bench_shots_", state.range(0) != 0);
    bool ok = library.ok();
    static constexpr int kShapeSize[9] = {8, 12, 20, 28, 40, 8, 16, 8, 16};
    for (int kind = 0; kind < 90 && ok; ++kind) {
        if (kind % 10 > 7) continue;
        char name[24];
        std::snprintf(name, sizeof name, "b%d.png", kind);
        WriteSprite(name, kShapeSize[kind / 10], kind % 10);
        Res().BulletGraphTable[kind] = LoadGraphFromFile(name, 0);
        ok = Res().BulletGraphTable[kind] != -1;
    }
    if (!ok) {
        state.SkipWithError("start-up or loading failed");
        return;
    }
    const Snapshot full;
    for (auto _ : state) {
        state.PauseTiming();
        full.Restore();
        state.ResumeTiming();
        ClearScreen();
        ResolveCollisions();
        PresentFrame();
    }
    state.SetItemsProcessed(state.iterations() * kShotBlocks * kBulletsPerBlock);
}

BENCHMARK(Patterns)->Unit(benchmark::kMicrosecond);
BENCHMARK(CollisionStep)->Unit(benchmark::kMicrosecond);
// Argument: 0 the display path, 1 software rendering mode (which cannot be left again, so last).
BENCHMARK(Frame)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Frame)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
