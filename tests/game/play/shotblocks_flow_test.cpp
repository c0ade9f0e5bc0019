// Shot blocks in the play frame's order: an enemy's start in the behaviour pass is fired and moved by
// the collision step of the same frame, and cancelled bullets stay reserved until they pay.
#include "game/play/shotblocks.h"

#include "tests/game/play/shotblocks_fixture.h"

namespace {

class ShotBlockFlow : public FreshPlay {
  protected:
    void SetUp() override {
        FreshPlay::SetUp();
        Player().bombTimer = -30;
        PlacePlayer(32000, 40000);
    }
    // The parts of a play frame that concern enemy fire, in their order.
    static void PlayFrame() {
        RunEnemyBehaviours();
        for (EnemyRecord& en : g_enemies)
            if (en.alive) en.age += 1;
        ResolveCollisions();
    }
};

TEST_F(ShotBlockFlow, AShotStartedByABehaviourFliesInTheSameFrame) {
    EnemyRecord& en = PlaceEnemy(20, 32000, 10000);
    en.BehaviourType = 1;
    PlayFrame();
    EXPECT_EQ(ReservedIndices(20), (std::vector<int>{0}));
    // Fired from where the enemy had moved to, (323, 100.6) px, one step of 400 toward the player.
    const BulletRecord& b = Bullet(20, 0);
    EXPECT_EQ(b.angle, 158);
    EXPECT_EQ(b.x, 32300 - 3);
    EXPECT_EQ(b.y, 10060 + 399);
    EXPECT_EQ(b.counter, 2);
    EXPECT_EQ(Block(20).emitter.frame, 1);
    EXPECT_EQ(Block(20).emitter.ShotPatternId, 1);
}

TEST_F(ShotBlockFlow, CancelledBulletsStayReservedAndPayWhenTheyReachThePlayer) {
    Play().GrazeCount = 85; // each pays 85 / 40 + 30 = 32
    PlaceEnemy(20, 32000, 10000);
    StartEnemyShot(20, 3, 12); // three aimed bullets
    for (int f = 0; f < 5; ++f) ResolveCollisions();
    ASSERT_EQ(Reserved(20), 3);
    const int32_t score = Player().score;
    CancelAllEnemyBullets();
    int frames = 0;
    while (Reserved(20) > 0 && frames < 100) {
        for (int i : ReservedIndices(20)) EXPECT_EQ(Bullet(20, i).kind, 190);
        ResolveCollisions();
        ++frames;
    }
    EXPECT_LT(frames, 40);
    EXPECT_EQ(Player().score - score, 3 * 32);
    EXPECT_EQ(Play().BulletBonusValue, 3 * 32);
    EXPECT_EQ(Player().deathTimer, 0);
    // The frame after its last bullet was collected the block goes idle.
    EXPECT_EQ(Block(20).emitter.inUse, 1);
    ResolveCollisions();
    EXPECT_EQ(Block(20).emitter.inUse, 0);
}

} // namespace
