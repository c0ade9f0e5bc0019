// Shot starts and bullet releases: re-arming, the full block, boss starts on running blocks, the
// sound that restarts once, and starts outside the table.
#include "game/play/shotblocks.h"

#include <cstring>

#include "tests/game/play/shotblocks_fixture.h"

namespace {

using ShotBlocks = FreshPlay;

// The first start reserves bullet 0; the second re-arms the same emitter with the enemy's and the
// player's positions at that moment, and reserves the next free record, 1, leaving bullet 0's
// position and counter as they were.
TEST_F(ShotBlocks, AStartReArmsTheBlockAndReservesOneMoreBullet) {
    PlaceEnemy(5, 20000, 8000);
    PlacePlayer(30000, 40000);
    StartEnemyShot(5, 1, 12);
    // A bullet already in flight, protected by a boss pattern, before the second start.
    Bullet(5, 0).x = 12345;
    Bullet(5, 0).counter = 7;
    Bullet(5, 0).protectedFlag = 1;
    Bullet(5, 2).protectedFlag = 1; // beyond the first free record: not scanned
    Enemy(5).x = 21000;
    PlacePlayer(31000, 41000);
    // A non-zero frame shows that the start resets the emitter's frame to 0.
    Block(5).emitter.frame = 9;
    StartEnemyShot(5, 4, 3);

    const ShotEmitter& em = Block(5).emitter;
    EXPECT_EQ(em.ShotPatternId, 4);
    EXPECT_EQ(em.frame, 0);
    EXPECT_EQ(em.originX, 21000);
    // Only the enemy's x moved between the starts, so originY is still 8000.
    EXPECT_EQ(em.originY, 8000);
    EXPECT_EQ(em.aimX, 31000);
    EXPECT_EQ(em.aimY, 41000);
    EXPECT_EQ(em.inUse, 1);
    EXPECT_EQ(ReservedIndices(5), (std::vector<int>{0, 1}));
    EXPECT_EQ(Bullet(5, 0).x, 12345);
    EXPECT_EQ(Bullet(5, 0).counter, 7);
    // The scan for a free record clears the protected flag of each reserved bullet it passes, so
    // bullet 0 loses it while bullet 2 keeps it.
    EXPECT_EQ(Bullet(5, 0).protectedFlag, 0);
    EXPECT_EQ(Bullet(5, 2).protectedFlag, 1);
    const BulletRecord& b = Bullet(5, 1);
    EXPECT_EQ(b.kind, 3);
    EXPECT_EQ(b.counter, 0);
    // A freshly reserved record waits at (-100, -100) in 1/100 px until it is fired.
    EXPECT_EQ(b.x, -100);
    EXPECT_EQ(b.y, -100);
    // ShownHighScore stays 0 because a free record was found, so the full-block marker is not
    // shown.
    EXPECT_EQ(Shell().ShownHighScore, 0);
}

// With every record reserved, the start still sets the pattern and inUse and clears each protected
// flag it scans, but reserves nothing and keeps every kind; ShownHighScore is set to 98700 as the
// marker.
TEST_F(ShotBlocks, AFullBlockIsReArmedButReservesNothingAndShowsTheMarker) {
    PlaceEnemy(9, 20000, 8000);
    for (BulletRecord& b : Block(9).bullets) {
        b.reserved = 1;
        b.kind = 4;
        b.protectedFlag = 1;
    }
    StartEnemyShot(9, 7, 11);
    EXPECT_EQ(Shell().ShownHighScore, 98700);
    EXPECT_EQ(Block(9).emitter.ShotPatternId, 7);
    EXPECT_EQ(Block(9).emitter.inUse, 1);
    for (const BulletRecord& b : Block(9).bullets) {
        EXPECT_EQ(b.kind, 4);
        EXPECT_EQ(b.protectedFlag, 0);
    }
}

// Each start reserves one record, so 200 starts reserve 200 and the 201st finds none and shows the
// marker.
TEST_F(ShotBlocks, TwoHundredStartsFillTheBlockAndTheNextFindsNoBullet) {
    PlaceEnemy(3, 20000, 8000);
    for (int i = 0; i < 200; ++i) StartEnemyShot(3, 1, 0);
    EXPECT_EQ(Reserved(3), 200);
    EXPECT_EQ(Shell().ShownHighScore, 0);
    StartEnemyShot(3, 1, 0);
    EXPECT_EQ(Shell().ShownHighScore, 98700);
}

// The byte snapshot proves that a boss start on a block already in use leaves every byte of it
// unchanged.
TEST_F(ShotBlocks, ABossStartOnARunningBlockChangesNothing) {
    PlaceEnemy(0, 32000, 9000);
    StartEnemyShot(4, 1, 12);
    Bullet(4, 3).angle = 77;
    ShotBlock before;
    std::memcpy(&before, &Block(4), sizeof before);
    StartBossShot(4, 0, 20, 10100);
    EXPECT_EQ(std::memcmp(&before, &Block(4), sizeof before), 0);
}

TEST_F(ShotBlocks, ABossStartOnAnIdleBlockKeepsAnglesSpeedsGlowAndGraze) {
    PlaceEnemy(0, 32000, 9000);
    PlacePlayer(30000, 40000);
    for (BulletRecord& b : Block(40).bullets) {
        b = {5, 9, 100, 200, 300, 400, 1, 1, 1, 1};
    }
    // The origin comes from enemy 0, passed as the second argument, not from block 40's own slot.
    StartBossShot(40, 0, 54, 10200);
    for (const BulletRecord& b : Block(40).bullets) {
        EXPECT_EQ(b.kind, 54);
        EXPECT_EQ(b.counter, 0);
        EXPECT_EQ(b.x, 0);
        EXPECT_EQ(b.y, 0);
        EXPECT_EQ(b.reserved, 0);
        EXPECT_EQ(b.protectedFlag, 0);
        EXPECT_EQ(b.angle, 300);
        EXPECT_EQ(b.speed, 400);
        EXPECT_EQ(b.glow, 1);
        EXPECT_EQ(b.grazable, 1);
    }
    const ShotEmitter& em = Block(40).emitter;
    EXPECT_EQ(em.ShotPatternId, 10200);
    EXPECT_EQ(em.originX, 32000);
    EXPECT_EQ(em.originY, 9000);
    EXPECT_EQ(em.aimX, 30000);
    EXPECT_EQ(em.aimY, 40000);
    EXPECT_EQ(em.inUse, 1);
    EXPECT_EQ(em.frame, 0);
}

TEST_F(ShotBlocks, FiringPlacesTheBulletAtTheOriginAndRestartsTheSoundOnce) {
    PlaceEnemy(6, 15000, 7000);
    StartEnemyShot(6, 1, 0);
    // The first argument selects the sound flag, so only enemyShotSoundPlayed[0] is set, once,
    // over 200 releases; every release places its bullet at the enemy's position.
    for (int i = 0; i < 200; ++i) FireEnemyBullet(0, 6, i);
    EXPECT_EQ(Reserved(6), 200);
    EXPECT_EQ(Bullet(6, 150).x, 15000);
    EXPECT_EQ(Bullet(6, 150).y, 7000);
    EXPECT_EQ(Bullet(6, 150).grazable, 1);
    EXPECT_EQ(Play().enemyShotSoundPlayed[0], 1);
    EXPECT_EQ(Play().enemyShotSoundPlayed[3], 0);
}

TEST_F(ShotBlocks, FiringWithNoEnemyOnlyPlaysTheSound) {
    const uint64_t before = HashPlayState();
    // With enemy -1 no bullet is placed; clearing the one sound flag afterwards must restore the
    // hash, showing that nothing else changed.
    FireEnemyBullet(2, -1, 0);
    EXPECT_EQ(Play().enemyShotSoundPlayed[2], 1);
    Play().enemyShotSoundPlayed[2] = 0;
    EXPECT_EQ(HashPlayState(), before);
}

// Starts and releases that name a block or bullet outside the table are lost: the streams that boss
// phases and ordinary enemies advance together can step past their wrap values.
TEST_F(ShotBlocks, StartsAndReleasesOutsideTheTableAreLost) {
    PlaceEnemy(0, 32000, 9000);
    const uint64_t before = HashPlayState();
    for (int block : {-5, -1, 100, 101, 250}) {
        StartEnemyShot(block, 1, 0);
        StartBossShot(block, 0, 5, 10100);
        FireEnemyBullet(-3, block, 0);
    }
    // An enemy index of 100 for a boss start, and bullet indices of 200 and -1, fall outside the
    // table in the same way.
    StartBossShot(10, 100, 5, 10100);
    FireEnemyBullet(9, 10, 200);
    FireEnemyBullet(9, 10, -1);
    EXPECT_EQ(HashPlayState(), before);
    EXPECT_EQ(Shell().ShownHighScore, 0);
}

// The tables of everyday angles give the bits the functions give, at their edges and beyond.
TEST_F(ShotBlocks, BulletTurnsFromTheTablesMatchTheFunctions) {
    for (int32_t angle : {-2000000, -16385, -16384, -16383, -628, -1, 0, 1, 157, 314, 628, 16383, 16384, 123456}) {
        // Angles are in 1/100 radian, so 157 becomes 1.57; equality is exact, so the table entries
        // must match the float functions bit for bit.
        const float radians = static_cast<float>(angle) / 100.0f;
        EXPECT_EQ(BulletCos(angle), Cosf(radians)) << angle;
        EXPECT_EQ(BulletSin(angle), Sinf(radians)) << angle;
    }
}

} // namespace
