// A fixture for the tests of the play frame's modules: a fresh play and shell state, the replay file
// closed afterwards, and helpers to place enemies, bullets and items directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/play/objects.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "work_folder.h"

class PlayObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Enter("play_objects_");
        CloseReplay();
        FreshState();
    }
    void TearDown() override {
        CloseReplay();
        g_testKeepPlayerAlive = 0;
        folder_.Leave();
    }
    // The state every test starts from: Normal, stage 1, the ship at its start, five lives.
    static void FreshState() {
        ResetPlayState();
        std::memset(&g_shell, 0, sizeof g_shell);
        Play().Difficulty = 2;
        Play().DifficultyFactor = 10;
        Play().ItemBaseValue = 5000;
        Play().stage = 1;
        Play().lastEnemySlot = 1;
        Player().x = 32000;
        Player().y = 40000;
        Player().lives = 5;
        Player().money = 10;
        Player().powerCap = 100;
        Player().bombTimer = -30;
        Play().MoneyEarned = 10;
        g_testKeepPlayerAlive = 0;
    }
    static void CloseReplay() {
        if (Shell().ReplayFile) std::fclose(Shell().ReplayFile);
        Shell().ReplayFile = nullptr;
    }

    // An ordinary enemy placed directly (pixels), alive and hittable.
    static EnemyRecord& PlaceEnemy(int slot, int xPixels, int yPixels, int hp = 10, int type = 0) {
        EnemyRecord& e = Enemy(slot);
        e.x = xPixels * 100;
        e.y = yPixels * 100;
        e.hp = hp;
        e.BehaviourType = type;
        e.alive = 1;
        e.hittable = 1;
        e.hitSize = 1550;
        e.EnemyImageType = 1;
        e.drawKind = 2;
        return e;
    }

    // A reserved bullet of block b (its block put in use), in 1/100 px.
    static BulletRecord& PlaceBullet(int block, int index, int x, int y, int kind = 10) {
        Block(block).emitter.inUse = 1;
        Block(block).emitter.ShotPatternId = 0;
        BulletRecord& u = Bullet(block, index);
        u.x = x;
        u.y = y;
        u.kind = kind;
        u.reserved = 1;
        u.grazable = 1;
        return u;
    }

    // A player shot in flight, in 1/100 px.
    static PlayerShot& PlaceShot(int g, int k, int x, int y) {
        PlayerShot& s = Shot(g, k);
        s.x = x;
        s.y = y;
        s.active = 1;
        s.hitTimer = 0;
        return s;
    }

    static ItemRecord& PlaceItem(int index, int x, int y, int kind, int mode = 0, int vy = 0) {
        ItemRecord& it = Item(index);
        it.x = x;
        it.y = y;
        it.ItemKind = kind;
        it.inUse = 1;
        it.mode = mode;
        it.vy = vy;
        return it;
    }

    static int ItemsInUse() {
        int n = 0;
        for (const ItemRecord& it : g_items) n += it.inUse == 1;
        return n;
    }

private:
    TestFolder folder_;
};
