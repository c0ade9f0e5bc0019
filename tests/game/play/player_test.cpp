// The ship's movement: speeds by character and focus, diagonals, the bounds in both field sizes, the
// death timer, the sprite frame, and how long the sub-unit stays after focusing ends.
#include <initializer_list>

#include "objects_fixture.h"

namespace {

using namespace rdv;

class PlayerTest : public PlayObjectsTest {
protected:
    // Clears all six movement and Shift keys before setting the given ones, so no key held from an
    // earlier row or test leaks into this step.
    static void Keys(std::initializer_list<int> keys) {
        for (int k : {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyLeftShift, kKeyRightShift}) Shell().PlayKeyBuffer[k] = 0;
        for (int k : keys) Shell().PlayKeyBuffer[k] = 1;
    }
    // Sets the same speeds the run start gives each character: 500 and 100 focused for character
    // 0, 400 and 150 for character 1.
    static void Character(int c) {
        Player().PlayerCharacter = c;
        Play().PlayerSpeed = c == 0 ? 500 : 400;
        Play().PlayerFocusSpeed = c == 0 ? 100 : 150;
    }
};

TEST_F(PlayerTest, StepByKeysCharacterAndFocus) {
    struct Row {
        int character;
        std::initializer_list<int> keys;
        int dx, dy, sprite;
    };
    // A diagonal step is shorter on each axis than a straight one: 500 gives 354 and 400 gives
    // 283. With all four keys held, Right and Down win. Sprite frames differ for right, left, idle
    // and focus.
    const Row rows[] = {
        {0, {kKeyRight}, 500, 0, 1},
        {0, {kKeyLeft, kKeyUp}, -354, -354, 2},
        {0, {kKeyLeft, kKeyRight, kKeyUp, kKeyDown}, 354, 354, 1},
        {0, {kKeyDown, kKeyLeftShift}, 0, 100, 3},
        {0, {kKeyRight, kKeyUp, kKeyRightShift}, 70, -70, 4},
        {1, {kKeyUp}, 0, -400, 0},
        {1, {kKeyLeft, kKeyDown}, -283, 283, 2},
        {1, {kKeyLeft, kKeyDown, kKeyLeftShift}, -106, 106, 5},
        {1, {}, 0, 0, 0},
    };
    for (const Row& r : rows) {
        Character(r.character);
        // Mid-field, so that a single step never reaches a bound in either field size.
        Player().x = 32000;
        Player().y = 30000;
        Keys(r.keys);
        MovePlayer();
        EXPECT_EQ(Player().x - 32000, r.dx) << "character " << r.character;
        EXPECT_EQ(Player().y - 30000, r.dy) << "character " << r.character;
        EXPECT_EQ(Play().PlayerSpriteFrame, r.sprite) << "character " << r.character;
    }
}

// With GameOverState 2, Shift is ignored and the ship moves at the full 500.
TEST_F(PlayerTest, FocusNeedsAPlayingGame) {
    Character(0);
    Play().GameOverState = 2;
    Keys({kKeyRight, kKeyLeftShift});
    MovePlayer();
    EXPECT_EQ(Player().x, 32500);
}

// A coordinate of -1 marks the axis that must stay where it started.
TEST_F(PlayerTest, BoundsHoldExactlyOnTheEdge) {
    Character(0);
    struct Edge {
        int whole, key, x, y;
    };
    const Edge edges[] = {
        {0, kKeyLeft, 15600, -1}, {0, kKeyRight, 48500, -1}, {0, kKeyUp, -1, 4500}, {0, kKeyDown, -1, 44400},
        {1, kKeyLeft, 1400, -1},  {1, kKeyRight, 62600, -1}, {1, kKeyUp, -1, 2500}, {1, kKeyDown, -1, 46400},
    };
    for (const Edge& e : edges) {
        Play().wholeScreen = e.whole;
        Player().x = 32000;
        Player().y = 30000;
        Keys({e.key});
        // 200 steps at 500 cover 100000, well past every edge, so the ship must end clamped
        // exactly on the bound.
        for (int i = 0; i < 200; ++i) MovePlayer();
        EXPECT_EQ(Player().x, e.x >= 0 ? e.x : 32000);
        EXPECT_EQ(Player().y, e.y >= 0 ? e.y : 30000);
    }
}

TEST_F(PlayerTest, DeathTimerCountsDownAndTheSpriteKeepsItsFrameWhileHidden) {
    Character(0);
    Player().deathTimer = 246;
    Keys({kKeyRight});
    MovePlayer(); // 245: hidden
    EXPECT_EQ(Player().deathTimer, 245);
    EXPECT_EQ(Play().PlayerSpriteFrame, 0);
    for (int i = 0; i < 5; ++i) MovePlayer(); // 240: shown
    EXPECT_EQ(Play().PlayerSpriteFrame, 1);
    // From 1, two frames leave the timer at 0, so it stops there instead of going negative.
    Player().deathTimer = 1;
    MovePlayer();
    MovePlayer();
    EXPECT_EQ(Player().deathTimer, 0);
}

// Frames from the release of Shift until the sub-unit follows the ship again.
int FramesUntilTheSubUnitFollows(int character, int weapon) {
    // Focuses for five frames so the anchor settles. It then releases Shift and moves right, and
    // counts frames until the anchor moves. It gives -1 if the anchor has not moved within 199
    // frames.
    Player().PlayerCharacter = character;
    Player().weapon = weapon;
    Shell().PlayKeyBuffer[kKeyLeftShift] = 1;
    for (int i = 0; i < 5; ++i) {
        MovePlayer();
        UpdatePlayerShots();
    }
    const int anchorX = Play().ShotAnchorX;
    Shell().PlayKeyBuffer[kKeyLeftShift] = 0;
    Shell().PlayKeyBuffer[kKeyRight] = 1;
    for (int frame = 1; frame < 200; ++frame) {
        MovePlayer();
        UpdatePlayerShots();
        if (Play().ShotAnchorX != anchorX) return frame;
    }
    return -1;
}

TEST_F(PlayerTest, SubUnitStaysAfterFocusing) {
    Character(1);
    EXPECT_EQ(FramesUntilTheSubUnitFollows(1, 1), 61);
    // The reset keeps the first run's focus and anchor out of the second; Character is then set
    // again.
    ResetPlayState();
    Character(0);
    Player().x = 32000;
    EXPECT_EQ(FramesUntilTheSubUnitFollows(0, 2), 31);
    ResetPlayState();
    Character(0);
    // Weapon 0 is the case where MovePlayer must not touch the anchor.
    Player().weapon = 0;
    Play().ShotAnchorX = 5;
    MovePlayer();
    EXPECT_EQ(Play().ShotAnchorX, 5) << "weapons without a sub-unit leave the anchor alone";
}

} // namespace
