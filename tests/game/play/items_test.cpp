// Items: the drop codes' patterns, the fall of a dropped item, the flight to the player and to the
// boss, each kind's pickup, the chain, bomb pieces, and the full-table marker.
#include <array>
#include <vector>

#include "objects_fixture.h"

namespace {

class ItemsTest : public PlayObjectsTest {
protected:
    // Drops by code from an enemy at (x, y), returning (x, y, kind) of each item made.
    static std::vector<std::array<int, 3>> DropsOf(int code, int x, int y) {
        ResetPlayState();
        Player().powerCap = 100;
        EnemyRecord& e = PlaceEnemy(9, 0, 0);
        e.x = x;
        e.y = y;
        e.itemDrop = code;
        DropItemsByCode(9);
        std::vector<std::array<int, 3>> out;
        for (const ItemRecord& it : g_items)
            if (it.inUse == 1) out.push_back({it.x, it.y, it.ItemKind});
        return out;
    }
};

TEST_F(ItemsTest, DropCodes) {
    using V = std::vector<std::array<int, 3>>;
    EXPECT_EQ(DropsOf(-1, 30000, 20000), V{});
    EXPECT_EQ(DropsOf(5, 30000, 20000), (V{{30000, 20000, 5}}));
    EXPECT_EQ(DropsOf(101, 30000, 20000), (V{{31000, 20000, 2}, {29000, 20000, 2}}));
    EXPECT_EQ(DropsOf(102, 51000, 20000), (V{{51000, 20000, 2}, {52000, 20000, 2}, {49000, 20000, 2}}))
        << "kept inside 120..520 px";
    V ring = DropsOf(105, 30000, 20000);
    ASSERT_EQ(ring.size(), 9u);
    EXPECT_EQ(ring[8], (std::array<int, 3>{30000, 17000, 5}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ring[i][2], 1);
    V power = DropsOf(104, 30000, 20000);
    EXPECT_EQ(power[0][2], 0);
    EXPECT_EQ(power[8][2], 10);
    EXPECT_EQ(DropsOf(106, 30000, 20000), V{});
}

TEST_F(ItemsTest, PowerDroppedAtTheCapIsACapItem) {
    Player().powerPoints = 100;
    Player().powerCap = 100;
    DropItemAt(20000, 10000, 0);
    EXPECT_EQ(Item(0).ItemKind, 4);
    PlaceEnemy(4, 100, 100).itemDrop = -3;
    DropItemFromEnemy(4);
    EXPECT_EQ(ItemsInUse(), 1) << "a negative code drops nothing";
}

TEST_F(ItemsTest, DroppedItemRisesThenFallsAndLeavesBelowTheField) {
    Player().x = 0; // far away: no pickup
    DropItemAt(20000, 30000, 1);
    // y follows y += v / 15 with v from -5500 growing by 100 a frame up to 4500, jumping from a
    // standstill (0) straight to 1300.
    int y = 30000, v = -5500, leaveFrame = -1;
    for (int frame = 0; frame < 400 && leaveFrame < 0; ++frame) {
        if (v == 0) v = 1300;
        v += 100;
        if (v > 4500) v = 4500;
        y += v / 15;
        RunItems();
        if (y > 50000) {
            leaveFrame = frame;
            EXPECT_EQ(Item(0).inUse, 0);
        } else {
            ASSERT_EQ(Item(0).y, y) << frame;
        }
    }
    EXPECT_GT(leaveFrame, 100);
    // A money item leaves only below 540 px.
    SpawnSpecialItemMode1(20000);
    Item(0).mode = 0;
    Item(0).y = 50100;
    RunItems();
    EXPECT_EQ(Item(0).inUse, 1);
}

TEST_F(ItemsTest, EverythingFliesToAPlayerWhoStopsShooting) {
    PlaceItem(0, 20000, 10000, 1);
    PlaceItem(1, 20000, 10000, 7, 2);
    PlaceEnemy(0, 200, -500, 5);
    Play().BossTargetSlot = 0;
    Play().notFiringCounter = 10;
    RunItems();
    EXPECT_EQ(Item(0).mode, 0);
    Play().notFiringCounter = 11;
    RunItems();
    EXPECT_EQ(Item(0).mode, 1);
    EXPECT_EQ(Item(1).mode, 2) << "items bound for the boss keep their way";
}

TEST_F(ItemsTest, ItemsBoundForTheBossVanishWithItOrOnReachingIt) {
    PlaceEnemy(0, 200, 100, 5);
    Play().BossTargetSlot = 0;
    SpawnSpecialItemMode2(20000);
    EXPECT_EQ(Item(0).y, 20);
    RunItems();
    EXPECT_EQ(Item(0).inUse, 1);
    EXPECT_GT(Item(0).y, 20);
    Enemy(0).alive = 0;
    RunItems();
    EXPECT_EQ(Item(0).inUse, 0);
    PlaceEnemy(0, 200, 100, 5);
    PlaceItem(1, 20000 + 999, 10000, 7, 2);
    RunItems();
    EXPECT_EQ(Item(1).inUse, 0) << "within 10 px";
    // Never picked up by the ship.
    PlaceItem(2, Player().x, Player().y, 7, 2);
    RunItems();
    EXPECT_EQ(Player().money, 10);
}

TEST_F(ItemsTest, PointValues) {
    struct Row {
        int kind, y, earned, chainBefore, difficultyFactor;
        int value, kindAfter, fragments;
    };
    const Row rows[] = {
        {1, 45000, 10, 0, 10, 505, 1, 0},    // 500 x 101 x 10 / 1000
        {1, 15000, 10, 0, 10, 5050, 8, 0},   // picked high: the full value, shown red
        {1, 15000, 10, 0, 15, 7575, 8, 0},   // Nightmare
        {4, 15000, 200, 4, 12, 5040, 9, 1},  // 5000 x 120 x 14 / 2000 x 12 / 10
        {1, 48000, 10, 0, 10, 50, 1, 0},     // B' = 5000 - 4950
        {1, 49000, 10, 0, 10, 0, 1, 0},      // below 483 px a point item is worth nothing, never less
    };
    for (const Row& r : rows) {
        ResetPlayState();
        Play().ItemBaseValue = 5000;
        Play().MoneyEarned = r.earned;
        Play().DifficultyFactor = r.difficultyFactor;
        Play().ItemChain = r.chainBefore;
        Play().itemChainTimer = 5;
        Player().x = 30000;
        Player().y = r.y;
        Play().wholeScreen = 1;
        PlaceItem(0, 30000, r.y, r.kind, 1);
        Player().y = Item(0).y; // wherever the first step of its flight takes it
        RunItems();
        EXPECT_EQ(Player().score, r.value) << r.kind << " at " << r.y;
        EXPECT_EQ(Item(0).shownValue, r.value);
        EXPECT_EQ(Item(0).ItemKind, r.kindAfter);
        EXPECT_EQ(Item(0).inUse, 10061);
        EXPECT_EQ(Play().BombFragments, r.fragments);
    }
}

TEST_F(ItemsTest, ChainGrowsWithinThirtyFramesAndMoneyLeavesItAlone) {
    auto pick = [](int kind) {
        PlaceItem(0, Player().x, Player().y, kind, 0, 1); // nearly still, right on the ship
        RunItems();
    };
    pick(2);
    EXPECT_EQ(Play().ItemChain, 1);
    EXPECT_EQ(Item(0).shownValue, (1 * 5 + 45) * 2 / 10);
    for (int i = 0; i < 29; ++i) RunStageFrame();
    pick(7);
    EXPECT_EQ(Play().ItemChain, 1);
    pick(3);
    EXPECT_EQ(Play().ItemChain, 2) << "29 frames later the chain goes on";
    EXPECT_EQ(Play().BestItemChain, 1);
    for (int i = 0; i < 31; ++i) RunStageFrame();
    EXPECT_EQ(Play().BestItemChain, 2);
    pick(0);
    EXPECT_EQ(Play().ItemChain, 1) << "31 frames later it starts again";
}

TEST_F(ItemsTest, PickupEffects) {
    PlayerState& pl = Player();
    pl.powerPoints = 99;
    pl.powerCap = 100;
    pl.powerLevel = 5;
    auto pick = [](int kind) {
        PlaceItem(0, Player().x, Player().y, kind, 0, 1);
        RunItems();
    };
    pick(0);
    EXPECT_EQ(pl.powerPoints, 100);
    EXPECT_EQ(pl.powerLevel, 6);
    pick(0);
    EXPECT_EQ(pl.powerPoints, 100) << "not beyond the cap";
    pick(5);
    EXPECT_EQ(pl.lives, 6);
    EXPECT_EQ(Play().NoticeTimer[0], 60);
    pick(7);
    EXPECT_EQ(pl.money, 11);
    EXPECT_EQ(Play().MoneyEarned, 11);
    pl.bombs = 2;
    Play().BombFragments = 88;
    pick(2);
    EXPECT_EQ(pl.bombs, 3);
    EXPECT_EQ(Play().BombFragments, 1);
    EXPECT_EQ(Play().NoticeTimer[2], 60);
    pick(10);
    EXPECT_EQ(pl.bombs, 4);
    pl.bombs = 6;
    Play().BombFragments = 89;
    Play().NoticeTimer[2] = 0;
    pick(3);
    EXPECT_EQ(pl.bombs, 6);
    EXPECT_EQ(Play().BombFragments, 0);
    EXPECT_EQ(Play().NoticeTimer[2], 0);
    int score = pl.score;
    pick(6);
    EXPECT_EQ(pl.score, score) << "a kind no drop makes counts for nothing";
}

TEST_F(ItemsTest, PowerItemsTurnIntoCapItemsAndJumpWhenThePowerIsFull) {
    Player().x = 0;
    PlaceItem(0, 20000, 20000, 0, 0, 3000);
    PlaceItem(1, 20000, 20000, 0, 1);
    Player().powerPoints = 100;
    RunStageFrame();
    EXPECT_EQ(Item(0).ItemKind, 4);
    EXPECT_EQ(Item(0).vy, -5500);
    EXPECT_EQ(Item(1).ItemKind, 4);
    EXPECT_EQ(Item(1).vy, 0);
}

} // namespace

namespace {

// Each pool's full-table marker reaches the shown high score and no record: not the score, not the
// score file, not any pool entry beyond what the failed call itself re-arms.
TEST_F(ItemsTest, EveryFullPoolShowsItsMarkerAndWritesNoRecord) {
    Player().score = 1234;
    const ScoreRecord scoreFile = ScoreFile();
    auto check = [&](int32_t marker) {
        EXPECT_EQ(Shell().ShownHighScore, marker);
        EXPECT_EQ(Player().score, 1234);
        EXPECT_EQ(std::memcmp(&scoreFile, &ScoreFile(), sizeof scoreFile), 0);
    };
    // Enemies.
    for (int i = 1; i < kEnemySlots; ++i) PlaceEnemy(i, 100, 100);
    uint64_t before = HashPlayState();
    CreateEnemy(20, -1, 5, 0, 300, 100);
    EXPECT_EQ(HashPlayState(), before);
    check(645000);
    // Items, by every way of making one.
    for (int i = 0; i < kItemRecords; ++i) PlaceItem(i, 20000, 10000, 1);
    Enemy(5).itemDrop = 103;
    before = HashPlayState();
    DropItemsByCode(5);
    DropItemFromEnemy(5);
    SpawnSpecialItemMode1(20000);
    SpawnSpecialItemMode2(20000);
    EXPECT_EQ(HashPlayState(), before);
    check(77777777);
    // Bullets: the block stays re-armed with its new pattern; no bullet changes.
    for (int k = 0; k < kBulletsPerBlock; ++k) PlaceBullet(8, k, 20000 + k, 10000);
    const ShotBlock blockBefore = Block(8);
    StartEnemyShot(8, 135, 140);
    check(98700);
    for (int k = 0; k < kBulletsPerBlock; ++k) {
        EXPECT_EQ(Bullet(8, k).kind, blockBefore.bullets[k].kind);
        EXPECT_EQ(Bullet(8, k).x, blockBefore.bullets[k].x);
    }
}

} // namespace
