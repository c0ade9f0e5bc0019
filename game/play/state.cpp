// The play state's storage, its reset to a fresh run and its hash.
#include "game/play/state.h"

#include "game/play/play.h"

#include <cstring>

PlayState g_play;
PlayerState g_player;
EnemyRecord g_enemies[kEnemySlots];
ShotBlock g_shotBlocks[kShotBlocks];
ItemRecord g_items[kItemRecords];
PlayerShot g_playerShots[kPlayerShotGroups][kPlayerShotsPerGroup];
int g_testKeepPlayerAlive = 0;

void ResetPlayState() {
    std::memset(&g_play, 0, sizeof g_play);
    std::memset(&g_player, 0, sizeof g_player);
    std::memset(g_enemies, 0, sizeof g_enemies);
    std::memset(g_shotBlocks, 0, sizeof g_shotBlocks);
    std::memset(g_items, 0, sizeof g_items);
    std::memset(g_playerShots, 0, sizeof g_playerShots);
    for (auto& group : g_playerShots)
        for (PlayerShot& s : group) s.target = kNoTarget;
}

namespace {

// FNV-1a style over 64-bit words (the tail byte by byte): fast enough to hash every frame of a run.
uint64_t HashBytes(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

} // namespace

uint64_t HashPlayState() {
    // The pause menu and the game-over menu keep values of their own (state, cursor, fade) that follow
    // the live keys, which replays do not hold; recorded frames read no more of them than "paused or
    // not" (which decides whether a frame is recorded at all), so they are left out and a run and its
    // playback hash alike frame by frame.
    static PlayState copy;
    std::memcpy(&copy, &g_play, sizeof copy);
    copy.PauseState = 0;
    copy.PauseCursor = 0;
    copy.PauseFade = 0;
    copy.GameOverCursor = 0;
    copy.GameOverFade = 0;
    uint64_t h = 0xCBF29CE484222325ull;
    h = HashBytes(h, &copy, sizeof copy);
    h = HashBytes(h, &g_player, sizeof g_player);
    h = HashBytes(h, g_enemies, sizeof g_enemies);
    h = HashBytes(h, g_shotBlocks, sizeof g_shotBlocks);
    h = HashBytes(h, g_items, sizeof g_items);
    h = HashBytes(h, g_playerShots, sizeof g_playerShots);
    return h;
}
