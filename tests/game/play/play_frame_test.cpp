// The play frame: what runs before what in a playing frame, the paused frame that changes nothing,
// the pause menu's ways out, the game-over menu, the weapon check and keys, and the level key.
#include <cstdio>
#include <vector>

#include "objects_fixture.h"

namespace {

using namespace rdv;

// Adds a playing scene (101), ship speeds, weapon stocks, levels and a starting level of 2 to the
// base fixture, and opens a replay file so each frame's recording can be counted.
class PlayFrameTest : public PlayObjectsTest {
protected:
    void SetUp() override {
        PlayObjectsTest::SetUp();
        for (int32_t& c : Shell().menuRepeat) c = -1;
        Shell().SceneNumber = 101;
        Play().PlayerSpeed = 500;
        Play().PlayerFocusSpeed = 100;
        Player().weaponStock[0] = 2;
        Player().weaponStock[1] = 2;
        Player().weaponStock[2] = 2;
        Player().weaponStock[3] = 2;
        Player().weaponStock[4] = 1;
        Player().upgradeLevel[0] = 6;
        Player().powerLevel = 1;
        Player().shotLevel = 1;
        Player().level = 1;
        ScoreFile().musicVolume = 8;
        ScoreFile().startingLevel = 2;
        // A recording into a file of the test's own.
        Shell().ReplayFile = std::fopen("replay00.dat", "wb");
        ReplayHeaderSet(kHeaderVersion, kReplayVersion);
    }
    // Both 256-entry key buffers are cleared first, so a key counts as held only in the frames
    // that list it; here play keys drive the ship and fire, live keys the Esc and menu keys.
    static void Frame(std::initializer_list<int> playKeys = {}, std::initializer_list<int> liveKeys = {}) {
        std::memset(Shell().PlayKeyBuffer, 0, 256);
        std::memset(Shell().LiveKeyBuffer, 0, 256);
        for (int k : playKeys) Shell().PlayKeyBuffer[k] = 1;
        for (int k : liveKeys) Shell().LiveKeyBuffer[k] = 1;
        PlaySceneFrame();
    }
    // Reads the stream length from the replay header as two entries per recorded frame.
    static int Recorded() { return ReplayHeaderGet(kHeaderStreamLength) / 2; }
};

// --- The order within a playing frame ---

TEST_F(PlayFrameTest, SoundFlagsClearOnTheStageFrameBeforeItAdvances) {
    // The flags are cleared for the clock value the frame starts on: 3 clears nothing, 4 clears
    // entry 0, and 10 clears entry 2.
    Play().StageFrame = 3;
    Play().enemyShotSoundPlayed[0] = 1;
    Play().enemyShotSoundPlayed[2] = 1;
    Frame();
    EXPECT_EQ(Play().StageFrame, 4);
    EXPECT_EQ(Play().enemyShotSoundPlayed[0], 1) << "frame 3 clears nothing";
    Frame();
    EXPECT_EQ(Play().enemyShotSoundPlayed[0], 0) << "frame 4 clears the 4-frame group";
    EXPECT_EQ(Play().enemyShotSoundPlayed[2], 1);
    Play().StageFrame = 10;
    Frame();
    EXPECT_EQ(Play().enemyShotSoundPlayed[2], 0);
}

// Behaviour 1000 sees the enemy's age; with image 25 it has already become 106 and the test
// expects a phase count of 5, while with image 12 it still reads 105 and the count is 4.
TEST_F(PlayFrameTest, LargeEnemiesAgeBeforeTheBehavioursSmallOnesAfter) {
    for (int image : {25, 12}) {
        ResetPlayState();
        PlaceEnemy(0, 320, 100, 50, 1000).EnemyImageType = image;
        Enemy(0).age = 105;
        Frame();
        EXPECT_EQ(Play().BossPhaseCount, image >= 21 ? 5 : 4) << image;
        EXPECT_EQ(Enemy(0).age, 106);
    }
}

TEST_F(PlayFrameTest, TheShipMovesBeforeTheCollisions) {
    // The bullet is 1000 to the right, 10 px; at a speed of 500 the ship moves 5 px in the frame
    // and is hit before the frame ends.
    PlaceBullet(5, 0, Player().x + 1000, Player().y).protectedFlag = 1;
    Frame({kKeyRight});
    EXPECT_EQ(Player().deathTimer, 249) << "moved 5 px onto a bullet 10 px away, hit in the same frame";
}

TEST_F(PlayFrameTest, AKillExplodesFromTheNextFrame) {
    // A shot on the enemy's own point kills its 1 hit point; the explosion sequence starts at 1
    // and advances only in the next frame.
    PlaceEnemy(8, 300, 100, 1);
    Shot(3, 0).x = 30000;
    Shot(3, 0).y = 10000;
    Shot(3, 0).active = 1;
    Frame();
    EXPECT_EQ(Enemy(8).alive, 0);
    EXPECT_EQ(Enemy(8).deathSeq, 1);
    Frame();
    EXPECT_EQ(Enemy(8).deathSeq, 2);
}

TEST_F(PlayFrameTest, DialogueStopsTheStageClockAndTheFiring) {
    Play().DialogueStep = 5;
    Play().StageFrame = 100;
    Player().bombs = 2;
    Frame({kKeyX});
    EXPECT_EQ(Play().StageFrame, 100);
    EXPECT_EQ(Player().bombs, 2);
    Play().DialogueStep = 10000;
    Frame({kKeyX});
    EXPECT_EQ(Play().StageFrame, 101);
    EXPECT_EQ(Player().bombs, 1);
}

TEST_F(PlayFrameTest, BetweenStagesOnlyTheClockRuns) {
    // With the flag set, neither the ship nor the enemy moves and the enemy does not age.
    Play().BetweenStagesFlag = 1;
    PlaceEnemy(5, 300, 100, 5, 67);
    Frame({kKeyRight});
    EXPECT_EQ(Player().x, 32000);
    EXPECT_EQ(Enemy(5).y, 10000);
    EXPECT_EQ(Enemy(5).age, 0);
}

// --- Recording and the pause ---

TEST_F(PlayFrameTest, EscOpensThePauseOnReleaseAfterARecordedFrame) {
    Shell().ReplayByteA = 5;
    // While Esc is held the pause is only armed (state 1); it opens (state 2) on the frame Esc is
    // released, and that frame is still played and recorded.
    Frame({}, {kKeyEscape});
    EXPECT_EQ(Play().PauseState, 1);
    EXPECT_EQ(Recorded(), 1);
    EXPECT_EQ(Shell().ReplayByteA, 0) << "the frame's bytes are spent";
    Frame({}, {kKeyEscape});
    Frame({}, {});
    EXPECT_EQ(Play().PauseState, 2);
    EXPECT_EQ(Recorded(), 3) << "the release frame is played and recorded";
    EXPECT_EQ(Play().StageFrame, 3);
    for (int i = 0; i < 5; ++i) Frame({kKeyRight}, {});
    EXPECT_EQ(Recorded(), 3);
    EXPECT_EQ(Play().StageFrame, 3);
    EXPECT_EQ(Player().x, 32000);
}

TEST_F(PlayFrameTest, PausedFramesChangeNothingThatPlayReads) {
    // A busy field: enemies of both passes, explosions, bullets, items, chain and timers.
    PlaceEnemy(4, 300, 100, 5, 67);
    PlaceEnemy(5, 300, 100, 5, 0).EnemyImageType = 25;
    PlaceEnemy(6, -30, 100, 5, 0);
    Enemy(7).deathSeq = 3;
    Enemy(0).deathSeq = 3;
    Play().DialogueStep = 2000;
    PlaceBullet(3, 0, 20000, 20000, 155);
    PlaceBullet(3, 1, 5000, 20000);
    PlaceItem(2, 20000, 20000, 0);
    Play().itemChainTimer = 9;
    Play().StageFrame = 100000;
    Play().PauseState = 2;
    Player().deathTimer = 150;
    Player().lives = 1;
    // The whole play state is hashed, so any change made by the 40 paused frames with movement,
    // shot and bomb held would show.
    const uint64_t before = HashPlayState();
    for (int i = 0; i < 40; ++i) Frame({kKeyRight, kKeyZ, kKeyX}, {});
    EXPECT_EQ(Play().PauseState, 2);
    EXPECT_EQ(HashPlayState(), before);
    EXPECT_EQ(Recorded(), 0);
}

TEST_F(PlayFrameTest, ResumeWithZ) {
    Play().PauseState = 2;
    Frame({}, {kKeyZ});
    EXPECT_EQ(Play().PauseState, 0) << "with Esc up the pause ends in the same frame";
    EXPECT_EQ(Play().StageFrame, 0) << "that frame is still a paused one";
    Frame();
    EXPECT_EQ(Play().StageFrame, 1);
    // Z while Esc is still held waits for its release.
    Play().PauseState = 2;
    Frame({}, {});
    Frame({}, {kKeyZ, kKeyEscape});
    EXPECT_EQ(Play().PauseState, 3);
    Frame({}, {kKeyEscape});
    EXPECT_EQ(Play().PauseState, 3);
    Frame({}, {});
    EXPECT_EQ(Play().PauseState, 0);
}

TEST_F(PlayFrameTest, ASecondEscResumesOnItsRelease) {
    Play().PauseState = 2;
    Frame({}, {kKeyEscape});
    EXPECT_EQ(Play().PauseState, 3);
    for (int i = 0; i < 40; ++i) Frame({}, {kKeyEscape});
    EXPECT_EQ(Play().PauseState, 3);
    Frame({}, {});
    EXPECT_EQ(Play().PauseState, 0);
}

// Cursor 1 is quit and 0 the entry above it; inside the confirmation 22 is no and 21 yes, and Z on
// no returns to cursor 1.
TEST_F(PlayFrameTest, QuitAsksFirstAndNoGoesBack) {
    Play().PauseState = 2;
    Frame({}, {kKeyDown});
    EXPECT_EQ(Play().PauseCursor, 1);
    Frame({}, {});
    Frame({}, {kKeyZ});
    EXPECT_EQ(Play().PauseCursor, 22) << "the confirmation opens on no";
    Frame({}, {});
    Frame({}, {kKeyZ});
    EXPECT_EQ(Play().PauseCursor, 1);
    EXPECT_EQ(Shell().SceneNumber, 101);
    // Into the confirmation again; Esc leaves it.
    Frame({}, {});
    Frame({}, {kKeyZ});
    Frame({}, {});
    Frame({}, {kKeyEscape});
    EXPECT_EQ(Play().PauseCursor, 1);
    EXPECT_EQ(Play().PauseState, 2);
    // Up from the main menu's top wraps to quit; yes ends the run.
    Frame({}, {});
    Frame({}, {kKeyUp});
    EXPECT_EQ(Play().PauseCursor, 0);
    Frame({}, {});
    Frame({}, {kKeyUp});
    EXPECT_EQ(Play().PauseCursor, 1);
    Frame({}, {});
    Frame({}, {kKeyZ});
    Frame({}, {});
    Frame({}, {kKeyUp});
    EXPECT_EQ(Play().PauseCursor, 21);
    // The enemy shows that choosing yes also clears the field, along with scene 0 and background
    // music 0.
    PlaceEnemy(3, 100, 100);
    Frame({}, {});
    Frame({}, {kKeyZ});
    EXPECT_EQ(Shell().SceneNumber, 0);
    EXPECT_EQ(Play().PauseState, 0);
    EXPECT_EQ(Enemy(3).alive, 0);
    EXPECT_EQ(Shell().RequestedBgm, 0);
}

// --- The game-over menu ---

TEST_F(PlayFrameTest, GameOverMenuFramesChangeNothingUntilAChoice) {
    PlaceEnemy(4, 300, 100, 5, 67);
    PlaceBullet(3, 0, 20000, 20000);
    PlaceItem(2, 20000, 20000, 0);
    Play().GameOverState = 2;
    Play().StageFrame = 500;
    const uint64_t before = HashPlayState();
    // Down is pressed every other frame, so the cursor keeps moving until it stops at 2.
    for (int i = 0; i < 40; ++i) Frame({kKeyRight, kKeyZ, kKeyV, kKeyC, kKeyX}, i % 2 ? std::initializer_list<int>{kKeyDown} : std::initializer_list<int>{});
    EXPECT_EQ(HashPlayState(), before);
    EXPECT_EQ(Recorded(), 0);
    EXPECT_EQ(Play().GameOverCursor, 2) << "stops at the bottom";
}

// After the continue, power points are filled to the cap of 140, money and lives are back to 10
// and 5, score, chains and graze are zeroed, the level and stake take the starting level 2, and
// stock 1 is refilled to 2 while stock 4 stays at 1.
TEST_F(PlayFrameTest, ContinueSetsTheRunBack) {
    PlayerState& pl = Player();
    Play().GameOverState = 2;
    pl.powerCap = 140;
    pl.powerPoints = 20;
    pl.lives = 0;
    pl.money = 3;
    pl.score = 999;
    pl.extends = 3;
    Play().ItemChain = 4;
    Play().BestItemChain = 9;
    Play().GrazeCount = 50;
    Play().MoneyEarned = 70;
    pl.weaponStock[1] = 0;
    Frame({}, {kKeyUp});
    EXPECT_EQ(Play().GameOverCursor, 0) << "no wrap above the heading";
    Frame({}, {kKeyZ});
    EXPECT_EQ(Play().GameOverState, 2) << "Z on the heading does nothing";
    Frame({}, {kKeyDown});
    Frame({}, {kKeyDown, kKeyZ});
    EXPECT_EQ(Play().GameOverState, 0);
    EXPECT_EQ(pl.powerPoints, 140);
    EXPECT_EQ(pl.powerLevel, 8);
    EXPECT_EQ(pl.money, 10);
    EXPECT_EQ(Play().MoneyEarned, 10);
    EXPECT_EQ(pl.lives, 5);
    EXPECT_EQ(pl.score, 0);
    EXPECT_EQ(pl.extends, 0);
    EXPECT_EQ(Play().ItemChain, 0);
    EXPECT_EQ(Play().BestItemChain, 0);
    EXPECT_EQ(Play().GrazeCount, 0);
    EXPECT_EQ(Play().ContinueUsed, 1);
    EXPECT_EQ(pl.level, 2);
    EXPECT_EQ(Play().PhaseStake, 2);
    EXPECT_EQ(pl.weaponStock[1], 2);
    EXPECT_EQ(pl.weaponStock[4], 1);
}

// With continues barred, the cursor stays on give up (2), and Z moves to scene 112, raising best
// money entry 6, the one this difficulty 3 and character 1 use, from 300 to 321.
TEST_F(PlayFrameTest, GiveUpAndBarredContinues) {
    Play().GameOverState = 2;
    Play().noContinue = 1;
    Play().Difficulty = 3;
    Player().PlayerCharacter = 1;
    Play().MoneyEarned = 321;
    ScoreFile().bestMoneyEarned[6] = 300;
    Frame({}, {kKeyUp});
    EXPECT_EQ(Play().GameOverCursor, 2) << "only give up is offered";
    Frame({}, {kKeyZ});
    EXPECT_EQ(Shell().SceneNumber, 112);
    EXPECT_EQ(ScoreFile().bestMoneyEarned[6], 321);
    EXPECT_EQ(Shell().rankingPage, 2);
}

// --- Weapons and the level ---

TEST_F(PlayFrameTest, WeaponCheck) {
    // Stocks, lives and practice stage in, the weapon held before the frame, and the weapon
    // expected after it.
    struct Row {
        int stocks[5], lives, practice, weapon, after;
    };
    const Row rows[] = {
        {{2, 2, 2, 2, 1}, 3, 0, 4, 0},  // weapon 4 is for the last life
        {{2, 2, 2, 2, 1}, 1, 0, 4, 4},
        {{2, 2, 2, 2, 1}, 3, 2, 4, 4},  // and for practice
        {{0, 2, 0, 2, 1}, 3, 0, 2, 1},  // out of stock: the lowest with stock
        {{0, 2, 0, 2, 1}, 1, 0, 2, 4},  // on the last life weapon 4 first
        {{0, 0, 0, 0, 1}, 3, 0, 0, 4},  // weapon 4 alone has stock
        {{0, 0, 0, 0, 0}, 3, 0, 2, 2},  // nothing has stock: it stays
    };
    // Each row starts from a reset state, with money and level put back so that only the stocks,
    // lives and practice stage change.
    for (const Row& r : rows) {
        ResetPlayState();
        std::copy(std::begin(r.stocks), std::end(r.stocks), Player().weaponStock);
        Player().lives = r.lives;
        Player().money = 10;
        Player().level = 1;
        Play().practiceStage = r.practice;
        Player().weapon = r.weapon;
        Frame();
        EXPECT_EQ(Player().weapon, r.after) << "weapon " << r.weapon << " lives " << r.lives;
    }
}

// A press moves the weapon once until the key is released; with 3 lives the order runs 1, 2, 3,
// then back to 0.
TEST_F(PlayFrameTest, WeaponKeyMovesOncePerPressAndNeverHangs) {
    Player().lives = 3;
    Shot(4, 2).active = 1;
    Frame({kKeyV});
    EXPECT_EQ(Player().weapon, 1);
    EXPECT_EQ(Shot(4, 2).active, 0) << "a weapon change ends every shot in flight";
    for (int i = 0; i < 5; ++i) Frame({kKeyV});
    EXPECT_EQ(Player().weapon, 1) << "held, it moves once";
    Frame();
    Frame({kKeyV});
    Frame();
    Frame({kKeyV});
    Frame();
    Frame({kKeyV});
    EXPECT_EQ(Player().weapon, 0) << "past 3 to 0: weapon 4 is not offered before the last life";
    // Only weapon 4 has stock in a story run with lives to spare: one press, no endless search.
    std::fill(std::begin(Player().weaponStock), std::end(Player().weaponStock), 0);
    Player().weaponStock[4] = 1;
    for (int i = 0; i < 3; ++i) {
        Frame();
        Frame({kKeyV});
    }
    Frame({kKeyV});
    EXPECT_GE(Player().weapon, 0);
    EXPECT_LE(Player().weapon, 4);
}

// Each press raises the level by one up to the money (3), then wraps to 1; at 0 money the next
// frame drops the level to 0, a press gives 1, and the frame after drops it back to 0.
TEST_F(PlayFrameTest, LevelKey) {
    PlayerState& pl = Player();
    pl.money = 3;
    pl.level = 2;
    Frame({kKeyC});
    EXPECT_EQ(pl.level, 3);
    Frame({kKeyC});
    EXPECT_EQ(pl.level, 3) << "held, it moves once";
    Frame();
    Frame({kKeyC});
    EXPECT_EQ(pl.level, 1) << "above the money it starts again at 1";
    pl.money = 0;
    Frame();
    EXPECT_EQ(pl.level, 0);
    Frame({kKeyC});
    EXPECT_EQ(pl.level, 1);
    Frame();
    EXPECT_EQ(pl.level, 0);
    // Locked (stage 7), the key does nothing; the panel then shows the level the money allows.
    pl.money = 3;
    // Locked, the key is ignored and the level is set to what the money allows, 3 here.
    Play().levelKeyLocked = 1;
    Frame();
    Frame({kKeyC});
    EXPECT_EQ(pl.level, 3);
}

} // namespace
