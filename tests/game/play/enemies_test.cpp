// The enemy table: kinds filling their records, the free-slot search and its order, a full table, and
// emptying the table.
#include "objects_fixture.h"

namespace {

class EnemiesTest : public PlayObjectsTest {};

struct ImageCase {
    int kind, drop, image;
};

TEST_F(EnemiesTest, ImageOfCodeKindsComesFromTheDropCode) {
    // Rows give kind, drop code and expected image. For kinds 0, 220, 20 and 27 the image is the
    // drop code for some codes and 0 for others. Kind 1 with drop 2 gives 11.
    const ImageCase cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 5, 0}, {220, 2, 2}, {20, 7, 0}, {27, 5, 5}, {27, 1, 1}, {1, 2, 11},
    };
    for (const ImageCase& c : cases) {
        CreateEnemy(c.kind, 10, 5, c.drop, 100, 50);
        EXPECT_EQ(Enemy(10).EnemyImageType, c.image) << "kind " << c.kind << " drop " << c.drop;
        EXPECT_EQ(Enemy(10).itemDrop, c.drop);
    }
}

TEST_F(EnemiesTest, HitPointsFollowTheDifficultyOnlyWhereTheKindSaysSo) {
    int hp[2][5];
    // Index 0 of each row is unused so the difficulty can index directly.
    for (int d = 1; d <= 4; ++d) {
        Play().Difficulty = d;
        CreateEnemy(20, 5, 0, 0, 0, 0);
        hp[0][d] = Enemy(5).hp;
        CreateEnemy(21, 5, 0, 0, 0, 0);
        hp[1][d] = Enemy(5).hp;
    }
    // Kind 20's hit points rise with difficulty, while kind 21's are the same at 1 and 4.
    EXPECT_LT(hp[0][1], hp[0][2]);
    EXPECT_LT(hp[0][3], hp[0][4]);
    EXPECT_EQ(hp[1][1], hp[1][4]);
}

TEST_F(EnemiesTest, CreationWritesPositionTypeAndFlagsInTheGivenSlot) {
    // Preset fields show what a given slot keeps (deathSeq, lockOn) and what creation resets
    // (behaviourFlag).
    Enemy(7).deathSeq = 12;
    Enemy(7).lockOn = 3;
    Enemy(7).behaviourFlag = 1;
    // Positions are passed in pixels and stored times 100, so 320 and -40 become 32000 and -4000.
    CreateEnemy(14, 7, 44, 3, 320, -40);
    const EnemyRecord& e = Enemy(7);
    EXPECT_EQ(e.x, 32000);
    EXPECT_EQ(e.y, -4000);
    EXPECT_EQ(e.BehaviourType, 44);
    EXPECT_EQ(e.alive, 1);
    EXPECT_EQ(e.hittable, 0) << "kind 14 lets shots pass";
    EXPECT_EQ(e.age, -30) << "kind 14 starts before age 0";
    EXPECT_EQ(e.behaviourFlag, 0);
    EXPECT_EQ(e.deathSeq, 12) << "a given slot keeps its death sequence";
    EXPECT_EQ(e.lockOn, 3);
    EXPECT_EQ(Play().lastEnemySlot, 7);
}

TEST_F(EnemiesTest, BossKindWithoutSlotTakesSlotZeroAndLeavesItsFlags) {
    Enemy(0).alive = 1;
    Enemy(0).hittable = 0;
    Enemy(0).age = 9;
    Play().lastEnemySlot = 40;
    // With slot -1, kind 101 writes type and position into slot 0. It leaves hittable, age and
    // lastEnemySlot alone and sets BossGaugeMax to 2000.
    CreateEnemy(101, -1, 1001, 0, 320, -35);
    EXPECT_EQ(Enemy(0).hittable, 0);
    EXPECT_EQ(Enemy(0).age, 9);
    EXPECT_EQ(Enemy(0).BehaviourType, 1001);
    EXPECT_EQ(Enemy(0).y, -3500);
    EXPECT_EQ(Play().lastEnemySlot, 40);
    EXPECT_EQ(Play().BossGaugeMax, 2000);
}

TEST_F(EnemiesTest, UnknownKindKeepsWhatTheSlotHeld) {
    Enemy(3).hp = 77;
    Enemy(3).EnemyImageType = 9;
    // Kind 99 leaves hp and image as the slot held them but still marks it alive.
    CreateEnemy(99, 3, 1, 0, 10, 10);
    EXPECT_EQ(Enemy(3).hp, 77);
    EXPECT_EQ(Enemy(3).EnemyImageType, 9);
    EXPECT_EQ(Enemy(3).alive, 1);
}

TEST_F(EnemiesTest, FreeSlotSearchRunsOnFromTheLastSlotAndWrapsPastSlotZero) {
    // The search starts after slot 97. Slots 98 and 99 are taken, so it wraps, passes slot 0 and
    // taken slot 1, and lands on 2. The next search skips exploding slot 3 for 4, and the one
    // after that takes 5.
    Play().lastEnemySlot = 97;
    PlaceEnemy(98, 0, 0);
    PlaceEnemy(99, 0, 0);
    PlaceEnemy(1, 0, 0);
    Enemy(3).deathSeq = 5; // still exploding: busy although not alive
    int slots[3];
    for (int& s : slots) {
        CreateEnemy(0, -1, 1, 0, 100, 100);
        s = Play().lastEnemySlot;
    }
    EXPECT_EQ(slots[0], 2);
    EXPECT_EQ(slots[1], 4);
    EXPECT_EQ(slots[2], 5);
    EXPECT_EQ(Enemy(3).alive, 0);
}

TEST_F(EnemiesTest, FoundSlotStartsClean) {
    EnemyRecord& e = Enemy(2);
    e.age = 400;
    e.behaviourFlag = 1;
    e.hittable = 0;
    // FindFreeEnemySlot claims the slot itself, resetting age and behaviourFlag and marking it
    // hittable and alive.
    EXPECT_EQ(FindFreeEnemySlot(), 2);
    EXPECT_EQ(e.age, 0);
    EXPECT_EQ(e.behaviourFlag, 0);
    EXPECT_EQ(e.hittable, 1);
    EXPECT_EQ(e.alive, 1);
}

TEST_F(EnemiesTest, FullTableCreatesNothingAndShowsTheMarker) {
    // Slot 0 is left dead, yet the search never returns it, so the table counts as full.
    for (int i = 1; i < kEnemySlots; ++i) PlaceEnemy(i, i, i);
    Enemy(0).alive = 0;
    Shell().ShownHighScore = 123;
    uint64_t before = HashPlayState();
    CreateEnemy(0, -1, 5, 1, 300, 300);
    EXPECT_EQ(HashPlayState(), before) << "no record may change, slot 0 included";
    EXPECT_EQ(Shell().ShownHighScore, 645000);
    EXPECT_EQ(FindFreeEnemySlot(), -1);
}

TEST_F(EnemiesTest, ClearingKeepsExplosionsAndResetFreesEverything) {
    PlaceEnemy(4, 100, 100);
    Enemy(5).deathSeq = 10;
    PlaceBullet(4, 3, 1000, 1000).protectedFlag = 1;
    Bullet(4, 3).angle = 55;
    Item(2).inUse = 1;
    Play().StageFrame = 500;

    // ClearEnemies ends living enemies, but slot 5's death sequence keeps it busy, so a search
    // after slot 4 goes to 6.
    ClearEnemies();
    EXPECT_EQ(Enemy(4).alive, 0);
    Play().lastEnemySlot = 4;
    EXPECT_EQ(FindFreeEnemySlot(), 6) << "the dying slot stays busy";

    // ResetGameObjects zeroes stage frame, items, death sequences, emitters and bullet flags, but
    // keeps bullet positions and angles, so slot 5 becomes free.
    ResetGameObjects();
    EXPECT_EQ(Play().StageFrame, 0);
    EXPECT_EQ(Item(2).inUse, 0);
    EXPECT_EQ(Enemy(5).deathSeq, 0);
    EXPECT_EQ(Block(4).emitter.inUse, 0);
    EXPECT_EQ(Bullet(4, 3).reserved, 0);
    EXPECT_EQ(Bullet(4, 3).protectedFlag, 0);
    EXPECT_EQ(Bullet(4, 3).angle, 55) << "positions and angles stay";
    Play().lastEnemySlot = 4;
    EXPECT_EQ(FindFreeEnemySlot(), 5);
}

TEST_F(EnemiesTest, SlotOutsideTheTableCreatesNothing) {
    uint64_t before = HashPlayState();
    // Slots 100 and -2 both create nothing; only -1 asks for a search.
    CreateEnemy(0, 100, 1, 0, 0, 0);
    CreateEnemy(0, -2, 1, 0, 0, 0);
    EXPECT_EQ(HashPlayState(), before);
}

} // namespace
