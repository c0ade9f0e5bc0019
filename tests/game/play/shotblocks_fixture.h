// A fresh play state for the shot-block, pattern and behaviour tests, and small readers of a block.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"

class FreshPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlayState();
        std::memset(&Shell(), 0, sizeof Shell());
        Play().Difficulty = 4;
    }

    // An enemy alive at (x, y) in 1/100 px.
    static EnemyRecord& PlaceEnemy(int slot, int32_t x, int32_t y, int32_t age = 0) {
        EnemyRecord& en = Enemy(slot);
        en.x = x;
        en.y = y;
        en.age = age;
        en.alive = 1;
        en.hittable = 1;
        return en;
    }
    static void PlacePlayer(int32_t x, int32_t y) {
        Player().x = x;
        Player().y = y;
    }
    static int Reserved(int block) {
        int n = 0;
        for (const BulletRecord& b : Block(block).bullets) n += b.reserved;
        return n;
    }
    // The indices of the reserved bullets of a block, in order.
    static std::vector<int> ReservedIndices(int block) {
        std::vector<int> out;
        for (int i = 0; i < kBulletsPerBlock; ++i)
            if (Bullet(block, i).reserved) out.push_back(i);
        return out;
    }
    // One frame of a block as the collision step runs it: the pattern, then the counters.
    static void RunBlockFrame(int block) {
        RunShotPattern(block);
        Block(block).emitter.frame += 1;
        for (BulletRecord& b : Block(block).bullets)
            if (b.reserved) b.counter += 1;
    }
};
