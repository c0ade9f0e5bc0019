// The whole state a frame of play reads and writes (play, the player, the pools and the shell), kept
// aside and put back, so that a benchmark can measure the same frame again and again.
#pragma once

#include <cstddef>
#include <cstring>

#include "game/play/state.h"
#include "game/shell/state.h"

struct PlaySnapshot {
    PlayState play;
    PlayerState player;
    EnemyRecord enemies[kEnemySlots];
    ShotBlock blocks[kShotBlocks];
    ItemRecord items[kItemRecords];
    PlayerShot shots[kPlayerShotGroups][kPlayerShotsPerGroup];
    ShellState shell;

    void Take() { Copy(true); }
    void Restore() { Copy(false); }

  private:
    // Each piece of state beside its copy, copied one way or the other.
    void Copy(bool take) {
        struct Piece {
            void* live;
            void* kept;
            size_t size;
        } pieces[] = {{&g_play, &play, sizeof play},        {&g_player, &player, sizeof player},
                      {g_enemies, enemies, sizeof enemies}, {g_shotBlocks, blocks, sizeof blocks},
                      {g_items, items, sizeof items},       {g_playerShots, shots, sizeof shots},
                      {&g_shell, &shell, sizeof shell}};
        for (const Piece& p : pieces) {
            if (take)
                std::memcpy(p.kept, p.live, p.size);
            else
                std::memcpy(p.live, p.kept, p.size);
        }
    }
};
