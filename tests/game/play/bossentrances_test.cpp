// The boss entrances: how they glide in, and the frame on which each lets the phase count turn odd.
#include "game/play/behaviours.h"

#include "tests/game/play/shotblocks_fixture.h"

namespace {

class BossEntrances : public FreshPlay {
  protected:
    // One frame: each listed slot runs its entrance in slot order, then every age advances.
    static void Frame(std::initializer_list<int> slots) {
        for (int slot : slots) FindOrdinaryBehaviour(Enemy(slot).BehaviourType)(slot);
        for (int slot : slots) Enemy(slot).age += 1;
    }
    static EnemyRecord& Boss(int slot, int type, int32_t x, int32_t y, int32_t age = 0) {
        EnemyRecord& en = PlaceEnemy(slot, x, y, age);
        en.BehaviourType = type;
        return en;
    }
};

TEST_F(BossEntrances, TheBobbingDescentTurnsTheCountOddAtAgeFiftyFive) {
    Boss(0, 1002, 32000, 0);
    for (int32_t age = 0; age <= 55; ++age) {
        Frame({0});
        EXPECT_EQ(Play().BossPhaseCount, age == 55 ? 5 : 4) << age;
    }
    EXPECT_EQ(Enemy(0).y, 16132);
    Frame({0});
    EXPECT_EQ(Play().BossPhaseCount, 4);
}

TEST_F(BossEntrances, TheClimbingCountTicksEverySeventeenFramesAndTurnsOddAt118) {
    Boss(0, 1005, 32000, 0);
    Boss(1, 1005, 20000, 0, 40); // a part runs it too: it moves the body, not itself
    std::vector<int32_t> counts;
    for (int32_t age = 0; age <= 118; ++age) {
        FindOrdinaryBehaviour(1005)(0);
        Enemy(0).age += 1;
        counts.push_back(Play().BossPhaseCount);
    }
    EXPECT_EQ(Play().BossPhaseCount, 15);
    EXPECT_EQ(counts[16], 2);
    EXPECT_EQ(counts[17], 4);
    EXPECT_EQ(counts[117], 14);
    EXPECT_EQ(Enemy(0).y, 119 * 120);
    FindOrdinaryBehaviour(1005)(1);
    EXPECT_EQ(Enemy(0).y, 120 * 120);
    EXPECT_EQ(Enemy(1).y, 0);
    // Still there at 119 (7 x 17): two more.
    EXPECT_EQ(Play().BossPhaseCount, 17);
}

TEST_F(BossEntrances, TheStageFourBossSpreadsItsPartsAndTheLastToRunDecides) {
    Boss(0, 1006, 32000, 10000);
    Boss(1, 1006, 30000, 10000);
    Boss(2, 1006, 34000, 10000);
    for (int32_t age = 0; age <= 106; ++age) {
        Frame({0, 1, 2});
        EXPECT_EQ(Play().BossPhaseCount, age == 106 ? 7 : 4) << age;
    }
    EXPECT_EQ(Enemy(1).x, 57681);
    EXPECT_EQ(Enemy(1).y, 815);
    EXPECT_EQ(Enemy(0).x, 32000);
    EXPECT_EQ(Enemy(2).x - 34000, 30000 - Enemy(1).x); // the mirror image
    EXPECT_EQ(Enemy(2).y, Enemy(1).y);
    // Parts three frames younger: the body's moment is overwritten by the parts running after it.
    SetUp();
    Boss(0, 1006, 32000, 10000, 100);
    Boss(1, 1006, 30000, 10000, 97);
    Boss(2, 1006, 34000, 10000, 97);
    std::vector<int32_t> counts;
    for (int f = 0; f < 12; ++f) {
        Frame({0, 1, 2});
        counts.push_back(Play().BossPhaseCount);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{4, 4, 4, 4, 4, 4, 4, 4, 4, 7, 4, 4}));
}

TEST_F(BossEntrances, TheStoryFiguresSwoopInAndAway) {
    Boss(0, 0, 32000, 5000, 0);
    Boss(3, 1008, 30000, 0);
    for (int f = 0; f < 89; ++f) {
        FindOrdinaryBehaviour(1008)(3);
        Enemy(3).age += 1;
        Enemy(0).age += 1;
    }
    EXPECT_EQ(Enemy(3).x, 50007);
    EXPECT_EQ(Enemy(3).y, -37008);
    FindOrdinaryBehaviour(1008)(3); // the body is 89 now: no more motion
    EXPECT_EQ(Enemy(3).x, 50007);
    EXPECT_EQ(Play().BossPhaseCount, 0);

    Boss(2, 1009, 30000, 20000);
    for (int32_t age = 0; age <= 88; ++age) Frame({2});
    EXPECT_EQ(Enemy(2).x, 39982);
    EXPECT_EQ(Enemy(2).y, 1524);
    EXPECT_EQ(Enemy(2).alive, 1);
    Frame({2});
    EXPECT_EQ(Enemy(2).alive, 0);
    EXPECT_EQ(Enemy(2).deathSeq, 0);
    EXPECT_EQ(Player().score, 0);
}

TEST_F(BossEntrances, ThePartsSpreadSidewaysAndStand) {
    Boss(2, 1011, 30000, 9000);
    Boss(0, 1011, 32000, 9000);
    for (int32_t age = 0; age < 50; ++age) Frame({0, 2});
    EXPECT_EQ(Enemy(2).x, 14205);
    EXPECT_EQ(Enemy(2).y, 9000);
    EXPECT_EQ(Enemy(0).x, 32000);
    EXPECT_EQ(Enemy(2).BehaviourType, 1011);
    Frame({0, 2});
    EXPECT_EQ(Enemy(0).BehaviourType, 0);
    EXPECT_EQ(Enemy(2).BehaviourType, 0);
    EXPECT_EQ(Enemy(2).x, 14205);
}

} // namespace
