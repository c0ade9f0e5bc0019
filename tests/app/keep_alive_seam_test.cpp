// A run kept alive by the test seam through deaths with every weapon's stock spent stays a run the
// game can hold: no stock below zero, so its stage snapshots can start a playback.
#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/play/state.h"

namespace {

// Deaths of a ship holding `weapon` with the given stocks, under the seam: the stocks left.
std::vector<int32_t> StocksAfterDeaths(int weapon, std::vector<int32_t> stocks, int deaths) {
    ResetPlayState();
    g_testKeepPlayerAlive = 1;
    PlayerState& pl = Player();
    pl.lives = 3;
    pl.money = 10;
    pl.weapon = weapon;
    for (int w = 0; w < 5; ++w) pl.weaponStock[w] = stocks[size_t(w)];
    for (int death = 0; death < deaths; ++death) {
        pl.deathTimer = 240; // the frame a hit becomes a death
        ResolveCollisions();
    }
    g_testKeepPlayerAlive = 0;
    EXPECT_EQ(pl.lives, 3);
    EXPECT_EQ(Play().GameOverState, 0);
    return std::vector<int32_t>(pl.weaponStock, pl.weaponStock + 5);
}

TEST(KeepAliveSeam, DeathsCostTheWeaponInHandItsStockDownToZero) {
    EXPECT_EQ(StocksAfterDeaths(2, {0, 0, 2, 0, 0}, 1), (std::vector<int32_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(StocksAfterDeaths(0, {0, 1, 0, 0, 0}, 3), (std::vector<int32_t>{0, 1, 0, 0, 0}));
}

} // namespace
