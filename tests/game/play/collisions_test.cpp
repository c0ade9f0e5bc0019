// The collision step: shot hits at their boundary, a shot on two enemies, kills with their drops, the
// death step and the game over, the bomb's window after a hit, grazes, cancelled bullets collected,
// the lost stake's money, and the power level.
#include "objects_fixture.h"

namespace {

// Tests for the collision step, using PlayObjectsTest's placing helpers. In these helpers enemies
// are placed in whole pixels with an hp, while shots, bullets and the player use hundredths of a
// pixel.
class CollisionsTest : public PlayObjectsTest {
protected:
    // One frame as the playing frame runs its parts here: bomb start, ship, collisions.
    static void Frame(bool bombKey) {
        // The bomb key is set in the shell's key buffer before the steps run. Firing, moving and
        // resolving then run in the frame's order, which the bomb window test relies on to count
        // frames after the hit.
        Shell().PlayKeyBuffer[rdv::kKeyX] = bombKey ? 1 : 0;
        FirePlayerShots();
        MovePlayer();
        ResolveCollisions();
    }
};

TEST_F(CollisionsTest, ShotHitsInsideItsRadiusInTruncatedTenths) {
    // Radius 60 + 1550 / 10 = 215 tenths of a pixel; the difference is cut toward zero first.
    struct Case {
        int dx, dy;
        bool hit;
    };
    // For example, dx 2159 truncates to 215, which is not inside, while 2149 truncates to 214,
    // which is. (1289, 1719) truncates to (128, 171), and 128² + 171² = 45625 is below 215² =
    // 46225, so it hits. The comparison is strict.
    const Case cases[] = {
        {2150, 0, false}, {2159, 0, false}, {2149, 0, true},  {-2159, 0, false}, {-2149, 0, true},
        {0, -2150, false}, {1290, 1720, false}, {1289, 1719, true}, // 129^2 + 172^2 = 215^2
    };
    for (const Case& c : cases) {
        // Each case starts from a reset play state.
        ResetPlayState();
        Play().lastEnemySlot = 1;
        // An enemy at (300, 200) px with 5 hp. The shot sits at the same point, in hundredths,
        // plus the case's offset.
        PlaceEnemy(10, 300, 200, 5);
        PlaceShot(3, 0, 30000 + c.dx, 20000 + c.dy);
        ResolveCollisions();
        EXPECT_EQ(Enemy(10).hp, c.hit ? 4 : 5) << c.dx << "," << c.dy;
        // A hit sets the shot's hitTimer to 94.
        EXPECT_EQ(Shot(3, 0).hitTimer, c.hit ? 94 : 0) << c.dx << "," << c.dy;
    }
}

// Enemies 1 px apart both overlap the shot, so each loses one hp. A second pass in the same state
// changes neither.
TEST_F(CollisionsTest, OneShotHitsEveryEnemyItOverlapsInItsFrameOnly) {
    PlaceEnemy(10, 300, 200, 5);
    PlaceEnemy(11, 301, 200, 5);
    PlaceShot(2, 4, 30050, 20000);
    ResolveCollisions();
    EXPECT_EQ(Enemy(10).hp, 4);
    EXPECT_EQ(Enemy(11).hp, 4);
    EXPECT_EQ(Player().score, 2) << "a point a hit";
    ResolveCollisions();
    EXPECT_EQ(Enemy(10).hp, 4);
    EXPECT_EQ(Enemy(11).hp, 4);
}

TEST_F(CollisionsTest, KillScoresDropsAndStartsTheExplosion) {
    PlaceEnemy(12, 300, 200, 1).itemDrop = 100;
    Enemy(12).hittable = 1;
    PlaceShot(0, 5, 30000, 20000);
    ResolveCollisions();
    EXPECT_EQ(Enemy(12).alive, 0);
    EXPECT_EQ(Enemy(12).deathSeq, 1);
    // 51 is 50 for the kill plus 1 for the hit.
    EXPECT_EQ(Player().score, 51);
    // Code 100: a large bomb piece in the middle and two small ones 20 px to its sides.
    ASSERT_EQ(ItemsInUse(), 3);
    EXPECT_EQ(Item(0).ItemKind, 2);
    EXPECT_EQ(Item(0).x, 30000);
    EXPECT_EQ(Item(1).ItemKind, 3);
    EXPECT_EQ(Item(1).x, 32000);
    EXPECT_EQ(Item(2).x, 28000);
    EXPECT_EQ(Item(0).vy, -5500 + 100) << "the drop rose once in the same frame";
}

// With BossPhaseCount non-zero, slot 0 stays alive at 0 hp, while slot 5 dies as usual.
TEST_F(CollisionsTest, BossSlotsDoNotDieWhileAPhaseIsCounted) {
    PlaceEnemy(0, 300, 200, 1);
    PlaceEnemy(5, 300, 200, 1);
    Play().BossPhaseCount = 1;
    PlaceShot(0, 5, 30000, 20000);
    ResolveCollisions();
    EXPECT_EQ(Enemy(0).alive, 1);
    EXPECT_EQ(Enemy(0).hp, 0);
    EXPECT_EQ(Enemy(5).alive, 0);
}

// A shot over an unhittable enemy and a dead enemy hits neither and gets no hitTimer.
TEST_F(CollisionsTest, UntouchableAndDeadEnemiesAreNotHit) {
    PlaceEnemy(10, 300, 200, 5).hittable = 0;
    PlaceEnemy(11, 300, 200, 5).alive = 0;
    PlaceShot(0, 0, 30000, 20000);
    ResolveCollisions();
    EXPECT_EQ(Enemy(10).hp, 5);
    EXPECT_EQ(Enemy(11).hp, 5);
    EXPECT_EQ(Shot(0, 0).hitTimer, 0);
}

// Each row sets a death in progress (deathTimer 240) and checks the outcome. For example, "stake
// lost" takes the stake of 3 from money 10 and from earnings, leaving 7, and sets a release of 41.
// "Stake above money" empties the money, sets a release of 81 and ends the game. In playback, a
// last life sends the scene to 0 and the ranking page to 2 instead of ending the game.
TEST_F(CollisionsTest, DeathStep) {
    struct Row {
        const char* what;
        int lives, money, stake, stakeActive, stockLeft, playback;
        int livesAfter, moneyAfter, earnedAfter, release, stakeAfter, gameOver, scene;
    };
    const Row rows[] = {
        {"plain", 3, 10, 2, 0, 2, 0, 2, 10, 10, 0, 2, 0, 101},
        {"stake lost", 3, 10, 3, 1, 2, 0, 2, 7, 7, 41, 3, 0, 101},
        {"stake above money", 3, 4, 5, 1, 2, 0, 2, 0, 5, 81, 0, 2, 101},
        {"last life", 1, 10, 2, 0, 2, 0, 0, 10, 10, 0, 2, 2, 101},
        {"last stock", 3, 10, 2, 0, 0, 0, 2, 10, 10, 0, 2, 2, 101},
        {"last life in playback", 1, 10, 2, 0, 2, 1, 0, 10, 10, 0, 2, 0, 0},
    };
    for (const Row& r : rows) {
        ResetPlayState();
        Shell().SceneNumber = 101;
        Shell().ReplayPlayback = r.playback;
        PlayerState& pl = Player();
        pl.lives = r.lives;
        pl.money = r.money;
        Play().MoneyEarned = 10;
        Play().PhaseStake = r.stake;
        Play().StakeActive = r.stakeActive;
        Play().Difficulty = 3;
        pl.weapon = 1;
        pl.weaponStock[1] = 1;
        pl.weaponStock[3] = r.stockLeft;
        pl.powerPoints = 65;
        pl.powerLevel = 4;
        pl.bombs = 5;
        Play().BombFragments = 40;
        // At this value the death step runs in this call.
        pl.deathTimer = 240;
        ResolveCollisions();
        EXPECT_EQ(pl.lives, r.livesAfter) << r.what;
        EXPECT_EQ(pl.money, r.moneyAfter) << r.what;
        EXPECT_EQ(Play().MoneyEarned, r.earnedAfter) << r.what;
        EXPECT_EQ(Play().PhaseStake, r.stakeAfter) << r.what;
        EXPECT_EQ(Play().GameOverState, r.gameOver) << r.what;
        EXPECT_EQ(Shell().SceneNumber, r.scene) << r.what;
        EXPECT_EQ(pl.weaponStock[1], 0) << r.what;
        // Every row also loses 10 power points, which drops the level from 4 to 3, clears the
        // current weapon's stock and resets bombs to 2 and fragments to 0.
        EXPECT_EQ(pl.powerPoints, 55) << r.what;
        EXPECT_EQ(pl.powerLevel, 3) << r.what;
        EXPECT_EQ(pl.bombs, 2) << r.what;
        EXPECT_EQ(Play().BombFragments, 0) << r.what;
        // The release counter has already run once: the first item comes in the death frame.
        EXPECT_EQ(Play().lostStakeCounter, r.release > 0 ? r.release - 1 : 0) << r.what;
        if (r.playback) {
            EXPECT_EQ(Shell().rankingPage, 2) << r.what;
        }
    }
}

// With the test seam g_testKeepPlayerAlive set, a death on the last life with no money keeps the
// life and never sets GameOverState. The rest of the death step still runs.
TEST_F(CollisionsTest, KeepAliveSeamTakesNoLifeAndNeverEndsTheRun) {
    g_testKeepPlayerAlive = 1;
    Player().lives = 1;
    Player().money = 0;
    Player().weapon = 0;
    Player().weaponStock[0] = 1;
    Player().deathTimer = 240;
    ResolveCollisions();
    EXPECT_EQ(Player().lives, 1);
    EXPECT_EQ(Play().GameOverState, 0);
    EXPECT_EQ(Player().weaponStock[0], 0) << "the rest of the death happens";
    EXPECT_EQ(Player().bombs, 2);
}

// A lost stake of 3 releases three money items (kind 7, mode 2) on frames 0, 20 and 40. They start
// 20 px apart, from x 41600 leftward.
TEST_F(CollisionsTest, LostStakeReleasesItsMoneyTwentyFramesApart) {
    Play().StakeActive = 1;
    Play().PhaseStake = 3;
    Player().deathTimer = 241;
    // The money flies to the boss body, far above the field here so that none reaches it.
    PlaceEnemy(0, 300, -2000, 1);
    Play().BossTargetSlot = 0;
    std::vector<int> frames;
    for (int frame = 0; frame < 70; ++frame) {
        int before = ItemsInUse();
        MovePlayer();
        ResolveCollisions();
        if (ItemsInUse() > before) frames.push_back(frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 20, 40}));
    const int startX[3] = {41600, 39600, 37600};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Item(i).ItemKind, 7);
        EXPECT_EQ(Item(i).mode, 2);
        EXPECT_LT(Item(i).x, startX[i]) << "flown toward the boss since its start at " << startX[i];
        // Each item has moved since its start, but by less than 12 px per frame it has existed.
        EXPECT_GT(Item(i).x, startX[i] - 1200 * (70 - 20 * i));
    }
}

// A bomb pressed 8 frames after the hit saves the life. Pressed 9 frames after, the life is lost.
TEST_F(CollisionsTest, HitThenBombWithinEightFramesSavesTheLife) {
    for (int bombFrame : {8, 9}) {
        ResetPlayState();
        PlayerState& pl = Player();
        pl.x = 32000;
        pl.y = 40000;
        pl.lives = 3;
        pl.money = 10;
        pl.bombs = 2;
        // A negative bombTimer appears to leave bombing available, as in the graze test below.
        pl.bombTimer = -30;
        pl.weaponStock[0] = 2;
        // A protected bullet far off keeps its block in use after the hit clears the screen.
        PlaceBullet(7, 0, 20000, 10000).protectedFlag = 1;
        PlaceBullet(7, 1, 32000, 40000);
        Frame(false); // the hit
        // The hit itself sets deathTimer to 249.
        ASSERT_EQ(pl.deathTimer, 249);
        for (int f = 1; f <= 12; ++f) Frame(f == bombFrame);
        EXPECT_EQ(pl.lives, bombFrame == 8 ? 3 : 2) << "bomb " << bombFrame << " frames after the hit";
        EXPECT_EQ(Bullet(7, 0).reserved, 1) << "protected bullets survive the clear and the bomb";
        EXPECT_EQ(Bullet(7, 0).kind, 10);
    }
}

// With a bomb running, the unprotected bullet becomes kind 190 and moves 12 px toward the ship,
// while the protected one keeps kind 10.
TEST_F(CollisionsTest, BombTurnsUnprotectedBulletsIntoPointsThatFlyToThePlayer) {
    Player().bombTimer = 30;
    PlaceBullet(4, 0, 32000, 30000);
    PlaceBullet(4, 1, 30000, 40000).protectedFlag = 1;
    ResolveCollisions();
    EXPECT_EQ(Bullet(4, 0).kind, 190);
    EXPECT_NEAR(Bullet(4, 0).y, 31200, 1) << "12 px straight down toward the ship";
    EXPECT_EQ(Bullet(4, 0).x, 32000);
    EXPECT_EQ(Bullet(4, 1).kind, 10);
    EXPECT_EQ(Player().deathTimer, 150);
    // A target level with the bullet on its left: the bullet flies left.
    ResetPlayState();
    Player().x = 20000;
    Player().y = 30000;
    PlaceBullet(4, 0, 40000, 30000, 190);
    ResolveCollisions();
    EXPECT_NEAR(Bullet(4, 0).x, 38800, 1);
    EXPECT_EQ(Bullet(4, 0).y, 30000);
    // Collected within reach: points by the graze count, once.
    ResetPlayState();
    Player().x = 32000;
    Player().y = 40000;
    Play().GrazeCount = 85;
    PlaceBullet(4, 0, 32500, 40000, 190);
    ResolveCollisions();
    EXPECT_EQ(Bullet(4, 0).reserved, 0);
    // Collecting within reach scores 85 / 40 + 30 = 32, recorded also as BulletBonusValue, and
    // removes the bullet.
    EXPECT_EQ(Player().score, 85 / 40 + 30);
    EXPECT_EQ(Play().BulletBonusValue, 32);
    EXPECT_EQ(Player().deathTimer, 0);
}

// Each bullet is resolved twice. A graze counts at most once, and cancelled kinds 190 and 191
// never graze. Kind 110 has a hit radius of 0, so it only grazes.
TEST_F(CollisionsTest, GrazeOncePerBulletNeverForCancelledOnesAndRadiusZeroOnlyGrazes) {
    struct Row {
        int kind, dx;
        bool hit;
        int grazes;
    };
    const Row rows[] = {
        {10, 500, true, 1},   // inside 60: hit (and graze)
        {10, 2500, false, 1}, // inside 260: graze only
        {10, 2700, false, 0},
        {110, 100, false, 1}, // radius 0: never hits, grazes within 200
        {191, 100, false, 0},
        {190, 1300, false, 0},
    };
    for (const Row& r : rows) {
        ResetPlayState();
        Player().x = 32000;
        Player().y = 40000;
        Play().MoneyEarned = 10;
        Play().PhaseBonusIntact = 1;
        Play().PhaseBonusValue = 1000;
        Player().bombTimer = -30;
        BulletRecord& u = PlaceBullet(3, 0, 32000 + r.dx, 40000, r.kind);
        u.protectedFlag = 1; // stays through the hit's clear, to see the second frame
        ResolveCollisions();
        // The second pass shows a bullet grazes only once.
        ResolveCollisions();
        EXPECT_EQ(Player().deathTimer, r.hit ? 249 : 0) << r.kind << " at " << r.dx;
        EXPECT_EQ(Play().GrazeCount, r.grazes) << r.kind << " at " << r.dx;
        if (r.grazes) {
            // A graze gives 200 points plus twice MoneyEarned. Without a hit it raises the phase
            // bonus from 1000 to 1400.
            EXPECT_EQ(Player().score, 200 + 2 * 10) << r.kind;
            EXPECT_EQ(Play().PhaseBonusValue, r.hit ? 0 : 1400) << r.kind << ": a hit loses the bonus";
        }
    }
}

// x 9999 and y 52001 are outside the field, and x 54000 is inside. After its last bullet goes, the
// block stays in use for one more frame and is then freed.
TEST_F(CollisionsTest, BulletsLeaveTheFieldAndEmptyBlocksAreFreed) {
    PlaceBullet(2, 0, 9999, 20000);
    PlaceBullet(2, 1, 54000, 20000);
    PlaceBullet(2, 2, 30000, 52001);
    ResolveCollisions();
    EXPECT_EQ(Bullet(2, 0).reserved, 0);
    EXPECT_EQ(Bullet(2, 1).reserved, 1);
    EXPECT_EQ(Bullet(2, 2).reserved, 0);
    EXPECT_EQ(Block(2).emitter.frame, 1);
    Bullet(2, 1).x = 60000;
    ResolveCollisions();
    EXPECT_EQ(Block(2).emitter.inUse, 1) << "freed the frame after its last bullet went";
    ResolveCollisions();
    EXPECT_EQ(Block(2).emitter.inUse, 0);
    // While a bomb's timer has not run down, an empty block stays.
    PlaceBullet(2, 0, 9000, 20000);
    // While bombTimer is still -29, an emptied block is kept in use.
    Player().bombTimer = -29;
    ResolveCollisions();
    ResolveCollisions();
    EXPECT_EQ(Block(2).emitter.inUse, 1);
}

// Star kinds 165 and 155 turn by setting speed 5, but only while inside the field. A glowing star
// first turns after six passes.
TEST_F(CollisionsTest, StarsTurnOnlyWhileTheyStay) {
    BulletRecord& inside = PlaceBullet(2, 0, 30000, 20000, 165);
    BulletRecord& leaving = PlaceBullet(2, 1, 9000, 20000, 175);
    BulletRecord& glowing = PlaceBullet(2, 2, 30000, 20000, 155);
    glowing.glow = 1;
    ResolveCollisions();
    EXPECT_EQ(inside.speed, 5);
    EXPECT_EQ(leaving.speed, 0);
    EXPECT_EQ(glowing.speed, 0) << "the glowing first frames do not turn";
    for (int i = 0; i < 5; ++i) ResolveCollisions();
    EXPECT_EQ(glowing.speed, 5) << "from counter 6";
}

// Drawing items and bullets must leave the hashed play state unchanged.
TEST_F(CollisionsTest, StillDrawChangesNothing) {
    PlaceBullet(2, 0, 9000, 20000);
    PlaceBullet(2, 1, 30000, 20000, 155).glow = 1;
    PlaceItem(0, 30000, 20000, 1);
    uint64_t before = HashPlayState();
    DrawItemsAndBullets();
    EXPECT_EQ(HashPlayState(), before);
}

TEST_F(CollisionsTest, PowerLevelFromPoints) {
    struct Row {
        int points, before, after;
        bool notice;
    };
    // 20 points raise level 1 to 2, and 180 points give level 10, each with a 60-frame notice. 181
    // points leave level 7 as it was. 45 points lower level 6 to 3 without a notice.
    const Row rows[] = {
        {0, 1, 1, false}, {19, 1, 1, false}, {20, 1, 2, true},  {179, 8, 9, true},
        {180, 9, 10, true}, {181, 7, 7, false}, {45, 6, 3, false},
    };
    for (const Row& r : rows) {
        Player().powerPoints = r.points;
        Player().powerLevel = r.before;
        Play().NoticeTimer[1] = 0;
        UpdatePowerLevel();
        EXPECT_EQ(Player().powerLevel, r.after) << r.points;
        EXPECT_EQ(Play().NoticeTimer[1], r.notice ? 60 : 0) << r.points;
    }
}

} // namespace
