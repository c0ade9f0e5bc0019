// One frame of play logic over full pools: 100 enemies, 100 shot blocks of 200 bullets, 100 items and
// every player shot, through the ship's move, the behaviours, the stage step and the collisions. No
// image is loaded, so nothing is drawn; the figure is the logic's. Goal: under 0.5 ms.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"
#include "game/shell/state.h"

namespace {

// The pools as a busy frame holds them, kept so that every iteration starts from the same state.
struct Pools {
    EnemyRecord enemies[kEnemySlots];
    ShotBlock blocks[kShotBlocks];
    ItemRecord items[kItemRecords];
    PlayerShot shots[kPlayerShotGroups][kPlayerShotsPerGroup];
};

void FillPools() {
    ResetPlayState();
    // Nothing loaded: no draw reaches the library.
    std::memset(&g_res, 0xFF, sizeof g_res);
    PlayState& p = Play();
    PlayerState& pl = Player();
    p.Difficulty = 3;
    p.DifficultyFactor = 12;
    p.ItemBaseValue = 5000;
    p.stage = 2;
    p.StageFrame = 3000;
    p.PlayerSpeed = 500;
    p.PlayerFocusSpeed = 100;
    pl.x = 32000;
    pl.y = 44000;
    pl.lives = 5;
    pl.powerCap = 100;
    pl.bombTimer = -30;
    for (int i = 0; i < kEnemySlots; ++i) {
        EnemyRecord& e = Enemy(i);
        e.x = 12000 + (i % 10) * 4000;
        e.y = 3000 + (i / 10) * 2500;
        e.hp = 1000000;
        e.hitSize = 1550;
        e.alive = e.hittable = 1;
        e.BehaviourType = i % 2 ? 67 : 107;
        e.EnemyImageType = i % 3 ? 1 : 22;
        e.drawKind = 2;
        e.age = 60;
    }
    for (int b = 0; b < kShotBlocks; ++b) {
        Block(b).emitter.inUse = 1;
        Block(b).emitter.ShotPatternId = -1;
        for (int k = 0; k < kBulletsPerBlock; ++k) {
            BulletRecord& u = Bullet(b, k);
            u.reserved = 1;
            u.grazable = 1;
            u.kind = (b * 7 + k) % 150;
            u.x = 11000 + (k % 40) * 1000;
            u.y = 2000 + (b % 20) * 1500 + (k / 40) * 200;
            u.angle = k;
        }
    }
    for (int i = 0; i < kItemRecords; ++i) {
        ItemRecord& item = Item(i);
        item.inUse = 1;
        item.x = 13000 + (i % 20) * 1800;
        item.y = 5000 + (i / 20) * 3000;
        item.ItemKind = i % 6;
        item.vy = -2000;
    }
    for (int g = 0; g < kPlayerShotGroups; ++g)
        for (int k = 0; k < kPlayerShotsPerGroup; ++k) {
            PlayerShot& s = Shot(g, k);
            s.active = 1;
            s.x = 13000 + k * 1500;
            s.y = 20000 + g * 1000;
            s.target = kNoTarget;
        }
}

void PlayLogicFrame(benchmark::State& state) {
    FillPools();
    static Pools saved;
    std::memcpy(saved.enemies, g_enemies, sizeof g_enemies);
    std::memcpy(saved.blocks, g_shotBlocks, sizeof g_shotBlocks);
    std::memcpy(saved.items, g_items, sizeof g_items);
    std::memcpy(saved.shots, g_playerShots, sizeof g_playerShots);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(g_enemies, saved.enemies, sizeof g_enemies);
        std::memcpy(g_shotBlocks, saved.blocks, sizeof g_shotBlocks);
        std::memcpy(g_items, saved.items, sizeof g_items);
        std::memcpy(g_playerShots, saved.shots, sizeof g_playerShots);
        state.ResumeTiming();
        // The play frame's logic steps, in its order.
        Play().StageFrame += 1;
        DrawLargeEnemies();
        MovePlayer();
        RunEnemyBehaviours();
        RunStageFrame();
        ResolveCollisions();
    }
    state.counters["bullets"] = kShotBlocks * kBulletsPerBlock;
}
BENCHMARK(PlayLogicFrame)->Unit(benchmark::kMicrosecond);

} // namespace
