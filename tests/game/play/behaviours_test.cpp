// The ordinary enemy behaviours, each spawned alone and run through its life: the ages it fires on
// with which pattern and bullet, where it is at chosen ages, and the types that die, vanish, steer or
// start shots in other blocks.
#include "game/play/behaviours.h"

#include <cmath>
#include <cstring>

#include "game/play/shotblocks.h"
#include "tests/game/play/shotblocks_fixture.h"

namespace {

// One recorded shot start: the age at which the behaviour left its block's emitter in use, the
// pattern id, the kind of the block's first bullet and the Reserved count for the slot. The
// defaulted == lets EXPECT_EQ compare whole vectors of starts.
struct Start {
    int32_t age;
    int pattern, kind, count;
    bool operator==(const Start&) const = default;
};
// Lets gtest print a differing start as {age A: pattern/kind xcount} in failure messages instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Start& s) {
    return os << "{age " << s.age << ": " << s.pattern << "/" << s.kind << " x" << s.count << "}";
}

// Builds on FreshPlay, whose SetUp gives a fresh play state. The helpers are static and work
// through the shared Enemy, Block, Bullet and Reserved accessors, so the tests can also call them
// between direct behaviour calls.
class Behaviours : public FreshPlay {
  protected:
    // Runs the behaviour of `type` in `slot` for ages from..to as the play frame would (the stage step
    // advances the age after the behaviours), recording the shot starts into the enemy's own block.
    static std::vector<Start> Life(int type, int slot, int32_t from, int32_t to) {
        // One entry per age whose call left the enemy's own emitter in use.
        std::vector<Start> starts;
        EnemyHandler run = FindOrdinaryBehaviour(type);
        // A type without a handler fails the test, but the function then returns an empty list
        // rather than calling a null pointer.
        EXPECT_NE(run, nullptr) << type;
        if (!run) return starts;
        // The type is written into the record as well, for behaviours that read BehaviourType from
        // their own record.
        Enemy(slot).BehaviourType = type;
        // Both ends are inclusive, so 0..250 is 251 calls. The loop stops once a call clears
        // alive, so an enemy that dies or vanishes mid-range records no later starts and keeps the
        // age of its last call.
        for (int32_t age = from; age <= to && Enemy(slot).alive; ++age) {
            // The block is zeroed before every call, so inUse, the pattern and Reserved show only
            // what this age's call started. Without it, a start from an earlier age would be
            // recorded again at every later age.
            std::memset(&Block(slot), 0, sizeof(ShotBlock));
            // The age is set rather than incremented, so a range may begin anywhere, even below
            // zero as in the ring gunner test.
            Enemy(slot).age = age;
            run(slot);
            // Only the enemy's own block is read here. Starts the behaviour makes in other blocks
            // (carrier guns, boss streams, beams) are checked directly by the tests that need
            // them.
            if (Block(slot).emitter.inUse)
                starts.push_back({age, Block(slot).emitter.ShotPatternId, Bullet(slot, 0).kind, Reserved(slot)});
        }
        return starts;
    }
    // Keeps only the ages, for tests that check the timing and not the pattern or bullet.
    static std::vector<int32_t> Ages(const std::vector<Start>& starts) {
        std::vector<int32_t> out;
        for (const Start& s : starts) out.push_back(s.age);
        return out;
    }
};

// Scans types 0 to 1200 and requires a handler for exactly the listed types. Gaps such as 0, 36 to
// 39, 67, 68 and 103 must have none. Beyond the scan, 100001 and 100002 must have one and 10001
// must not.
TEST_F(Behaviours, EveryTypeHasItsFunctionAndNoOtherTypeHasOne) {
    for (int type = 0; type <= 1200; ++type) {
        const bool own = (type >= 1 && type <= 35) || (type >= 40 && type <= 66) || (type >= 69 && type <= 75) ||
                         type == 101 || type == 102 || (type >= 104 && type <= 106) || (type >= 120 && type <= 122) ||
                         (type >= 201 && type <= 211) || type == 214 || type == 1002 || type == 1005 || type == 1006 ||
                         type == 1008 || type == 1009 || type == 1011;
        EXPECT_EQ(FindOrdinaryBehaviour(type) != nullptr, own) << type;
    }
    EXPECT_NE(FindOrdinaryBehaviour(100001), nullptr);
    EXPECT_NE(FindOrdinaryBehaviour(100002), nullptr);
    EXPECT_EQ(FindOrdinaryBehaviour(10001), nullptr);
}

TEST_F(Behaviours, TheyFireOnTheirAgesByDifficulty) {
    // image goes to EnemyImageType and code to itemDrop. Some types choose by them: type 15 with
    // image 20 never fires, while images 21 and 22 fire patterns 26 and 33 at different ages.
    struct Case {
        int type, slot, difficulty;
        int32_t x, y;
        int image, code;
        int32_t from, to;
        std::vector<Start> starts;
    };
    // For example, type 1 on difficulty 4 fires pattern 1 every 60 ages from 0, on difficulty 3
    // only once at age 100, and type 2 on difficulty 2 not at all in 0..250. Types 45 to 59 show
    // position mattering: 47 in slot 4 at x 20000 fires, but the same in slot 5 does not.
    const Case cases[] = {
        {1, 5, 4, 30000, 5000, 0, 0, 0, 250,
         {{0, 1, 0, 1}, {60, 1, 0, 1}, {120, 1, 0, 1}, {180, 1, 0, 1}, {240, 1, 0, 1}}},
        {1, 5, 3, 30000, 5000, 0, 0, 0, 250, {{100, 1, 0, 1}}},
        {2, 5, 2, 30000, 5000, 0, 0, 0, 250, {}},
        {5, 5, 1, 30000, 5000, 0, 0, 0, 400,
         {{0, 7, 10, 1}, {100, 8, 16, 1}, {200, 7, 10, 1}, {300, 8, 16, 1}, {400, 7, 10, 1}}},
        {5, 5, 2, 30000, 5000, 0, 0, 0, 200, {{0, 3, 10, 1}, {100, 8, 16, 1}, {200, 3, 10, 1}}},
        {5, 5, 3, 30000, 5000, 0, 0, 0, 200, {{0, 3, 10, 1}, {80, 9, 16, 1}, {160, 3, 10, 1}}},
        {5, 5, 4, 30000, 5000, 0, 0, 0, 100, {{0, 3, 10, 1}, {50, 9, 16, 1}, {100, 3, 10, 1}}},
        {7, 5, 3, 30000, 5000, 0, 0, 0, 300, {{80, 4, 10, 1}, {220, 4, 10, 1}}},
        // Nothing but the drop in up to age 70: the hard shot at 11 never comes.
        {8, 5, 3, 30000, 5000, 0, 0, 0, 200, {{91, 4, 0, 1}, {171, 4, 0, 1}}},
        {10, 5, 4, 30000, 5000, 0, 0, 0, 200, {{0, 21, 0, 1}, {20, 21, 0, 1}, {40, 21, 0, 1}, {60, 21, 0, 1},
                                                {80, 21, 0, 1}}},
        {12, 5, 2, 30000, 5000, 0, 0, 0, 30, {{0, 23, 19, 1}, {12, 23, 19, 1}, {24, 23, 19, 1}}},
        {13, 13, 3, 30000, 5000, 0, 0, 0, 300, {{130, 24, 0, 1}, {210, 24, 0, 1}}},
        {14, 6, 1, 30000, 5000, 0, 0, 0, 300, {{120, 25, 0, 1}}},
        {15, 5, 4, 30000, 5000, 20, 0, 0, 300, {}},
        {15, 5, 4, 30000, 5000, 21, 0, 0, 300, {{40, 26, 10, 1}, {140, 26, 10, 1}, {240, 26, 10, 1}}},
        {15, 5, 1, 30000, 5000, 22, 0, 0, 300, {{50, 33, 16, 1}, {170, 33, 16, 1}, {290, 33, 16, 1}}},
        {17, 3, 2, 30000, 5000, 0, 0, 0, 700, {{90, 24, 0, 1}, {390, 24, 0, 1}, {690, 24, 0, 1}}},
        {19, 4, 4, 30000, 5000, 0, 0, 0, 100, {{24, 4, 0, 1}, {84, 4, 0, 1}}},
        {20, 7, 3, 30000, 5000, 2, 0, 0, 100, {{88, 77, 76, 1}}},
        {21, 3, 4, 30000, 5000, 1, 0, 0, 90, {{66, 56, 73, 1}, {86, 56, 73, 1}}},
        {24, 12, 2, 30000, 5000, 0, 0, 0, 120, {{60, 54, 70, 1}, {110, 54, 70, 1}}},
        {25, 12, 3, 30000, 5000, 2, 0, 0, 70, {{36, 78, 76, 1}, {66, 78, 76, 1}}},
        // The turrets: from age 31 on their beat, a last shot at 241 and gone.
        {41, 9, 2, 30000, 5000, 0, 0, 0, 400, {{37, 81, 9, 1}, {49, 81, 9, 1}, {61, 81, 9, 1}, {73, 81, 9, 1},
                                                {85, 81, 9, 1}, {97, 81, 9, 1}, {109, 81, 9, 1}, {121, 81, 9, 1},
                                                {133, 81, 9, 1}, {145, 81, 9, 1}, {157, 81, 9, 1}, {169, 81, 9, 1},
                                                {181, 81, 9, 1}, {193, 81, 9, 1}, {205, 81, 9, 1}, {217, 81, 9, 1},
                                                {229, 81, 9, 1}, {241, 81, 9, 1}}},
        {34, 5, 3, 30000, 5000, 2, 0, 0, 40, {{0, 69, 73, 1}, {16, 69, 73, 1}, {32, 69, 73, 1}}},
        {35, 5, 1, 30000, 5000, 1, 0, 0, 40, {{0, 76, 76, 1}, {32, 76, 76, 1}}},
        {32, 5, 4, 30000, 5000, 3, 0, 0, 120, {{60, 73, 85, 1}, {90, 73, 85, 1}, {120, 73, 85, 1}}},
        {33, 5, 2, 30000, 5000, 1, 0, 0, 100, {{69, 71, 73, 1}, {99, 71, 73, 1}}},
        // Types 45 to 47: the side of the field picks the pattern; x 320 px counts as the right half.
        {45, 5, 3, 30000, 5000, 0, 0, 0, 60, {{48, 92, 70, 1}, {54, 92, 70, 1}, {60, 92, 70, 1}}},
        {47, 4, 3, 32000, 5000, 0, 0, 0, 60, {{36, 93, 70, 1}, {48, 93, 70, 1}, {60, 93, 70, 1}}},
        {47, 4, 2, 20000, 5000, 0, 0, 0, 80, {{48, 92, 70, 1}, {72, 92, 70, 1}}},
        {47, 5, 2, 20000, 5000, 0, 0, 0, 80, {}},
        // Type 48 fires only above the bottom of the field.
        {48, 2, 2, 30000, 45000, 0, 0, 0, 40, {{7, 82, 76, 1}}},
        {48, 3, 1, 30000, 0, 0, 0, 0, 100, {{31, 82, 71, 1}, {91, 82, 71, 1}}},
        {49, 3, 4, 30000, 0, 0, 0, 0, 300, {{48, 91, 75, 1}, {72, 91, 75, 1}, {96, 91, 75, 1}, {120, 91, 75, 1},
                                             {144, 91, 75, 1}, {168, 91, 75, 1}, {192, 91, 75, 1}, {216, 91, 75, 1},
                                             {240, 91, 75, 1}, {264, 91, 75, 1}}},
        {50, 13, 3, 20000, 0, 0, 2, 0, 200, {{40, 88, 76, 1}, {130, 88, 76, 1}}},
        {51, 13, 2, 20000, 0, 0, 0, 0, 200, {{50, 85, 70, 1}, {160, 85, 70, 1}}},
        {51, 13, 1, 20000, 0, 0, 0, 0, 300, {}},
        {53, 5, 4, 40000, 0, 0, 0, 0, 200, {{41, 104, 15, 1}, {51, 104, 15, 1}, {61, 104, 15, 1}, {71, 104, 15, 1},
                                             {81, 104, 15, 1}, {91, 104, 15, 1}, {101, 104, 15, 1},
                                             {111, 104, 15, 1}, {121, 104, 15, 1}, {131, 104, 15, 1},
                                             {141, 104, 15, 1}, {151, 104, 15, 1}, {161, 104, 15, 1}}},
        // Types 55 to 59 stop firing below their difficulty's line.
        {55, 5, 1, 30000, 15000, 0, 0, 0, 200, {{20, 101, 10, 1}}},
        {55, 5, 4, 30000, 10000, 0, 0, 0, 200, {{20, 101, 10, 1}, {170, 101, 10, 1}}},
        {57, 5, 4, 30000, 0, 0, 0, 0, 200, {{40, 103, 13, 1}, {100, 103, 13, 1}, {160, 103, 13, 1}}},
        {59, 5, 3, 30000, 0, 0, 0, 0, 200, {{80, 102, 16, 1}}},
        {61, 5, 2, 30000, 0, 0, 0, 0, 40, {{1, 108, 1, 1}, {19, 108, 1, 1}, {37, 108, 1, 1}}},
        {62, 5, 1, 30000, 0, 0, 0, 0, 50, {{1, 109, 1, 1}, {25, 109, 1, 1}, {49, 109, 1, 1}}},
        {63, 5, 3, 30000, 0, 0, 0, 0, 60, {{33, 106, 1, 1}, {49, 106, 1, 1}}},
        {65, 5, 2, 30000, 0, 0, 0, 0, 60, {{1, 105, 1, 1}, {28, 105, 1, 1}, {55, 105, 1, 1}}},
        {72, 5, 2, 30000, 5000, 0, 0, 0, 300, {{51, 120, 0, 1}, {135, 120, 0, 1}}},
        {73, 5, 1, 30000, 5000, 0, 0, 0, 300, {{52, 121, 6, 1}, {146, 121, 6, 1}}},
        {74, 5, 4, 30000, 5000, 0, 0, 0, 300, {{10, 120, 0, 1}, {30, 121, 6, 1}, {50, 120, 0, 1}, {70, 121, 6, 1},
                                                {90, 120, 0, 1}, {110, 121, 6, 1}, {130, 120, 0, 1},
                                                {150, 121, 6, 1}, {170, 120, 0, 1}, {190, 121, 6, 1}}},
        {101, 3, 4, 30000, 5000, 0, 1, 0, 300, {{200, 142, 64, 1}}},
        {104, 3, 1, 30000, 5000, 0, 0, 0, 300, {{90, 134, 135, 1}}},
        {104, 4, 1, 30000, 5000, 0, 0, 0, 300, {}},
        {104, 4, 2, 30000, 5000, 0, 0, 0, 300, {{45, 134, 135, 1}}},
        {120, 9, 2, 30000, 5000, 0, 0, 0, 70, {{1, 130, 6, 1}, {13, 130, 6, 1}, {61, 130, 6, 1}}},
        {201, 9, 1, 30000, 5000, 0, 0, 0, 50, {{43, 301, 5, 1}, {46, 301, 5, 1}, {49, 301, 5, 1}}},
        {203, 4, 1, 30000, 5000, 0, 0, 0, 200, {}},
        {204, 4, 2, 30000, 5000, 0, 0, 0, 200, {{51, 303, 120, 1}}},
        {209, 12, 3, 30000, 5000, 0, 0, 0, 95, {{91, 302, 1, 1}, {93, 302, 1, 1}, {95, 302, 1, 1}}},
    };
    for (const Case& c : cases) {
        // SetUp is run again for each case so that no enemy, block or difficulty carries over from
        // the case before. The fixture runs it only once per TEST_F.
        SetUp();
        Play().Difficulty = c.difficulty;
        EnemyRecord& en = PlaceEnemy(c.slot, c.x, c.y);
        en.EnemyImageType = c.image;
        en.itemDrop = c.code;
        // An hp of 500 keeps health far above the small values at which type 3 below ends itself,
        // so only age, difficulty and position decide the starts.
        en.hp = 500;
        // The table has no labels, so the streamed text names the failing case.
        EXPECT_EQ(Life(c.type, c.slot, c.from, c.to), c.starts)
            << "type " << c.type << " slot " << c.slot << " difficulty " << c.difficulty;
    }
}

// Each type runs from age 0 through lastAge, then its final position is compared. Positions are in
// hundredths of a pixel: type 1 ends at 300 * 51, 60 * 51, as if it had taken 51 steps of 3 px
// right and 0.6 px down in its 61 calls.
TEST_F(Behaviours, TheyMoveAlongTheirPaths) {
    struct Case {
        int type, slot;
        int32_t x, y, lastAge, endX, endY;
    };
    // Type 30 takes its end point from its slot: slots 1 and 15 end at 15001 and 44999, slots 25
    // and 35 at 18512 and 41488, mirror images about x 30000, and slot 45 stays at 30000.
    const Case cases[] = {
        {1, 5, 0, 0, 60, 300 * 51, 60 * 51},
        {3, 5, 5000, 10000, 79, 25000, 10000},
        {3, 5, 5000, 10000, 239, 25332, 35395},
        {3, 5, 5000, 10000, 400, 25213, 10000}, // one loop: back within 3.2 px of the arc's start
        {8, 5, 0, 0, 300, 0, 71 * 300 - 20 * 200},
        {11, 5, 30000, 0, 99, 30000, 12997},
        {18, 4, 30000, 0, 30, 32922, 4650},
        {22, 7, 10000, 0, 60, 19150, 27450},
        {30, 1, 30000, 5000, 50, 15001, 5476},
        {30, 15, 30000, 5000, 50, 44999, 5476},
        {30, 25, 30000, 5000, 50, 18512, 5476},
        {30, 35, 30000, 5000, 50, 41488, 5476},
        {30, 45, 30000, 5000, 50, 30000, 5476},
        {48, 5, 30000, 0, 49, 30377, 15000},
        {50, 13, 20000, -2000, 100, 20000, 12175},
        {53, 5, 40000, 0, 40, 45100, 9061},
        {53, 5, 40000, 0, 240, 45100, 6061},
        {72, 5, 30000, 5000, 100, 48254, -1917},
        {101, 3, 30000, 0, 119, 50428, -37046},
        {105, 5, 30000, 5000, 60, 17415, 10208},
        {211, 2, 30000, 0, 70, 30000, 60 * 200},
    };
    for (const Case& c : cases) {
        // A fresh state per case, as above.
        SetUp();
        // Life writes the type itself, so only the position and hp are set here.
        PlaceEnemy(c.slot, c.x, c.y).hp = 500;
        Life(c.type, c.slot, 0, c.lastAge);
        EXPECT_EQ(Enemy(c.slot).x, c.endX) << "type " << c.type << " slot " << c.slot << " age " << c.lastAge;
        EXPECT_EQ(Enemy(c.slot).y, c.endY) << "type " << c.type << " slot " << c.slot << " age " << c.lastAge;
    }
}

// Type 3 is called once at age 150. With hp from 1 to 5 it kills itself: alive 0, deathSeq 1, hp
// -2 and 50 points. At 6 hp, or at 0 where collisions handle the kill, nothing happens. A parting
// shot comes only on difficulties 2 to 4, its pattern set by difficulty and code (5, 6 or 2 in
// these cases).
TEST_F(Behaviours, ALowOnHealthLooperDiesByItsOwnHandWithAPartingShot) {
    struct Case {
        int difficulty, hp, code;
        int pattern;  // 0: no parting shot
        bool killed;
    };
    const Case cases[] = {
        {1, 5, 0, 0, true}, {2, 5, 0, 5, true}, {3, 1, -1, 6, true}, {4, 3, 2, 2, true}, {4, 6, 0, 0, false},
        {4, 0, 0, 0, false}, // at 0 it is the collisions' kill: no parting shot
    };
    for (const Case& c : cases) {
        SetUp();
        Play().Difficulty = c.difficulty;
        // A non-zero score makes the 50 points of the self-kill visible as 1000 to 1050.
        Player().score = 1000;
        // The fourth argument of PlaceEnemy is the enemy's age.
        EnemyRecord& en = PlaceEnemy(7, 30000, 10000, 150);
        en.hp = c.hp;
        en.itemDrop = c.code;
        EnemyBehaviour3(7);
        EXPECT_EQ(Block(7).emitter.ShotPatternId, c.pattern) << c.difficulty << " hp " << c.hp;
        EXPECT_EQ(Reserved(7), c.pattern ? 1 : 0);
        EXPECT_EQ(en.alive, c.killed ? 0 : 1);
        EXPECT_EQ(en.deathSeq, c.killed ? 1 : 0);
        EXPECT_EQ(en.hp, c.killed ? -2 : c.hp);
        EXPECT_EQ(Player().score, c.killed ? 1050 : 1000);
    }
}

TEST_F(Behaviours, TheRingsGunnersFireFasterWithAgeAndVanishWhenTheRingForms) {
    Play().Difficulty = 3;
    PlaceEnemy(51, 30000, 10000);
    // Both hard tests hold at age 1: two starts.
    EXPECT_EQ(Life(27, 51, -5, 62), (std::vector<Start>{{1, 52, 0, 2}, {61, 52, 0, 1}}));
    // On difficulty 1 the gunner fires only at ages 0 and 182 in 0..200.
    Play().Difficulty = 1;
    EXPECT_EQ(Ages(Life(27, 51, 0, 200)), (std::vector<int32_t>{0, 182}));
    // The divisors run out far beyond the ages the stage reaches: every frame at divisor 1, then
    // no shot (and no trap) at 0 and below.
    EXPECT_EQ(Ages(Life(27, 51, 1998, 2015)), (std::vector<int32_t>{1998, 1999}));
    // On difficulty 4 it fires every other age near 3125 and not at all from 3235 on.
    Play().Difficulty = 4;
    EXPECT_EQ(Ages(Life(27, 51, 3125, 3135)), (std::vector<int32_t>{3125, 3127, 3129}));
    EXPECT_EQ(Ages(Life(27, 51, 3235, 3250)), (std::vector<int32_t>{}));
    EXPECT_EQ(Ages(Life(27, 51, 4000, 4010)), (std::vector<int32_t>{}));
    // With StageFrame at 2800 a single call removes the gunner: alive 0 without a death sequence,
    // so it vanishes rather than exploding.
    Play().StageFrame = 2800;
    Life(27, 51, 100, 100);
    EXPECT_EQ(Enemy(51).alive, 0);
    EXPECT_EQ(Enemy(51).deathSeq, 0);
}

// Type 31 in slot 3 fires once at age 54 on difficulty 2. At x 40000 it uses pattern 65 with kind
// 0, at x 20000 pattern 66 with kind 6. Exactly at x 32000 it fires nothing.
TEST_F(Behaviours, StillAttendantsPickTheirPatternByTheirSideOfTheField) {
    Play().Difficulty = 2;
    PlaceEnemy(3, 40000, 10000);
    EXPECT_EQ(Life(31, 3, 0, 200), (std::vector<Start>{{54, 65, 0, 1}}));
    // The same enemy is reused. Life sets the age again from 0, so only x differs between the
    // three runs.
    Enemy(3).x = 20000;
    EXPECT_EQ(Life(31, 3, 0, 200), (std::vector<Start>{{54, 66, 6, 1}}));
    Enemy(3).x = 32000;
    EXPECT_EQ(Life(31, 3, 0, 200), (std::vector<Start>{}));
}

TEST_F(Behaviours, TheAttendantsBlowUpOrVanishBySlot) {
    Play().Difficulty = 2;
    // Ten attendants share one position, each with itemDrop -1.
    for (int slot : {1, 2, 3, 11, 12, 21, 22, 31, 32, 40}) PlaceEnemy(slot, 30000, 10000).itemDrop = -1;
    EnemyBehaviour44(40); // whoever calls, slots 2, 12, 22 and 32 go without a trace
    for (int slot : {2, 12, 22, 32}) {
        EXPECT_EQ(Enemy(slot).alive, 0) << slot;
        EXPECT_EQ(Enemy(slot).deathSeq, 0) << slot;
    }
    // The vanished attendants scored nothing.
    EXPECT_EQ(Player().score, 0);
    // Slots 11 and 21 blow up when they run type 44 themselves on difficulty 2, with a death
    // sequence and 100 points for the two together.
    EnemyBehaviour44(11);
    EnemyBehaviour44(21);
    EXPECT_EQ(Enemy(11).deathSeq, 1);
    EXPECT_EQ(Enemy(21).deathSeq, 1);
    EXPECT_EQ(Player().score, 100);
    // On difficulty 3, slot 11 running type 44 stays alive. Type 43 then blows up slot 3 but
    // leaves slot 1 alone.
    Play().Difficulty = 3;
    PlaceEnemy(11, 30000, 10000);
    EnemyBehaviour44(11);
    EXPECT_EQ(Enemy(11).alive, 1);
    EnemyBehaviour43(3);
    EnemyBehaviour43(1);
    EXPECT_EQ(Enemy(3).deathSeq, 1);
    EXPECT_EQ(Enemy(1).alive, 1);
}

// Type 66 in four slots at age 51 picks patterns 110, 111, 112 and back to 110, with bullet kind
// 7. Since four calls leave BossShotStream at 4, the turn lives in play state and not in the slot.
TEST_F(Behaviours, RoundRobinEnemiesFireTheThreePatternsInTurn) {
    Play().Difficulty = 1;
    std::vector<int> patterns;
    for (int slot : {4, 5, 6, 7}) {
        PlaceEnemy(slot, 30000, 10000, 51);
        EnemyBehaviour66(slot);
        patterns.push_back(Block(slot).emitter.ShotPatternId);
        EXPECT_EQ(Bullet(slot, 0).kind, 7);
    }
    EXPECT_EQ(patterns, (std::vector<int>{110, 111, 112, 110}));
    EXPECT_EQ(Play().BossShotStream, 4);
    // Type 69 at age 91 continues the same turn and takes 111.
    PlaceEnemy(8, 30000, 10000, 91);
    EnemyBehaviour69(8);
    EXPECT_EQ(Block(8).emitter.ShotPatternId, 111);
}

// The carrier in slot 1 fires pattern 96 every 20 ages from 0. It also moves slots 2 and 3, which
// start patterns 94 and 95 in their own blocks.
TEST_F(Behaviours, TheCarrierTakesSlotsTwoAndThreeAlongAsGuns) {
    PlaceEnemy(1, 30000, 10000);
    // The guns start at the origin. Only the carrier's calls move them.
    PlaceEnemy(2, 0, 0);
    PlaceEnemy(3, 0, 0);
    EXPECT_EQ(Life(52, 1, 0, 40), (std::vector<Start>{{0, 96, 75, 1}, {20, 96, 75, 1}, {40, 96, 75, 1}}));
    // The gun of slot 2 fired at age 25 and sits where the carrier was (it has stopped at age 30).
    EXPECT_EQ(Enemy(2).x, 30000);
    // 26 * 300 = 7800 below the carrier's start.
    EXPECT_EQ(Enemy(2).y, 10000 + 26 * 300);
    EXPECT_EQ(Block(2).emitter.ShotPatternId, 94);
    EXPECT_EQ(Block(3).emitter.ShotPatternId, 95);
    EXPECT_EQ(Bullet(3, 0).kind, 73);
    // Life zeroes only block 1, so block 2 keeps both of its starts.
    EXPECT_EQ(Reserved(2), 2); // ages 5 and 25
}

// Type 105 in slot 6 at age 17 with hp 99 starts pattern 133 and dies in the same call. Its
// Reserved count doubles with difficulty: 1, 2, 4 and 8.
TEST_F(Behaviours, TheStageSixLinerFiresEveryStartBeforeItDies) {
    for (int d = 1; d <= 4; ++d) {
        SetUp();
        Play().Difficulty = d;
        EnemyRecord& en = PlaceEnemy(6, 30000, 10000, 17);
        en.hp = 99;
        EnemyBehaviour105(6);
        EXPECT_EQ(Reserved(6), d == 1 ? 1 : d == 2 ? 2 : d == 3 ? 4 : 8) << d;
        EXPECT_EQ(Block(6).emitter.ShotPatternId, 133);
        EXPECT_EQ(en.deathSeq, 1);
        // The aimed line: each bullet at its record's own speed.
        RunShotPattern(6);
        // One run of the pattern leaves the first bullet's counter at 1.
        EXPECT_EQ(Bullet(6, 0).counter, 1);
    }
    // With hp 150 and StageFrame 1200 it starts pattern 132 instead and changes its image type to
    // 1 and its drawKind to 2. A call at StageFrame 2040 removes it.
    SetUp();
    PlaceEnemy(6, 30000, 10000, 17).hp = 150;
    Play().StageFrame = 1200;
    EnemyBehaviour105(6);
    EXPECT_EQ(Block(6).emitter.ShotPatternId, 132);
    EXPECT_EQ(Enemy(6).EnemyImageType, 1);
    EXPECT_EQ(Enemy(6).drawKind, 2);
    Play().StageFrame = 2040;
    EnemyBehaviour105(6);
    EXPECT_EQ(Enemy(6).alive, 0);
}

// The dasher, type 106, waits through ages 0 to 150, then becomes hittable with image type 2. It
// takes a heading of 92 toward the player at (35000, 30000).
TEST_F(Behaviours, TheDasherAimsOnceAndKeepsItsLine) {
    PlaceEnemy(9, 20000, 10000).itemDrop = 2;
    PlacePlayer(35000, 30000);
    Life(106, 9, 0, 150);
    EXPECT_EQ(Enemy(9).EnemyImageType, 2);
    EXPECT_EQ(Enemy(9).hittable, 1);
    EXPECT_EQ(Play().EnemyHeading[9], 92);
    PlacePlayer(0, 0); // moving afterwards changes nothing
    // After ten more ages it has moved 1810 right and 2380 down, along the heading set earlier.
    Life(106, 9, 151, 160);
    EXPECT_EQ(Enemy(9).x, 21810);
    EXPECT_EQ(Enemy(9).y, 12380);
    // A player right on the enemy at age 150: straight down, not right.
    SetUp();
    PlaceEnemy(9, 20000, 10000);
    PlacePlayer(20000, 10000);
    Life(106, 9, 150, 151);
    // With the player exactly on the enemy, the heading is 157, and one call moves it 299 straight
    // down.
    EXPECT_EQ(Play().EnemyHeading[9], 157);
    EXPECT_EQ(Enemy(9).x, 20000);
    EXPECT_EQ(Enemy(9).y, 10299);
}

// The guards, type 122, circle the boss in slot 0 at (32000, 15000). Slot 5 and slot 14 start from
// different headings.
TEST_F(Behaviours, TheGuardsOrbitTheBossAndWoundItWhenTheyFall) {
    PlaceEnemy(0, 32000, 15000).hp = 300;
    PlaceEnemy(5, 0, 0).hp = 50;
    PlaceEnemy(14, 0, 0).hp = 50;
    Play().EnemyHeading[5] = 999; // left by an earlier enemy: overwritten at age 1
    // The two are called in turn for ages 0 and 1 before the first check.
    for (int32_t age = 0; age <= 1; ++age) {
        Enemy(5).age = age;
        Enemy(14).age = age;
        EnemyBehaviour122(5);
        EnemyBehaviour122(14);
    }
    // Headings 316 and 881 after age 1 put the two guards on opposite sides of the boss.
    EXPECT_EQ(Play().EnemyHeading[5], 316);
    EXPECT_EQ(Enemy(5).x, 41998);
    EXPECT_EQ(Enemy(5).y, 15184);
    EXPECT_EQ(Play().EnemyHeading[14], 881);
    EXPECT_EQ(Enemy(14).x, 23831);
    EXPECT_EQ(Enemy(14).y, 9233);
    // 100 px from the body whatever the frame, turning opposite ways.
    for (int32_t age = 2; age < 300; ++age) {
        Enemy(5).age = age;
        Enemy(14).age = age;
        EnemyBehaviour122(5);
        EnemyBehaviour122(14);
        for (int slot : {5, 14}) {
            const double dx = Enemy(slot).x - 32000.0, dy = Enemy(slot).y - 15000.0;
            // A tolerance of 2 hundredths allows for rounding of the integer positions.
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 10000.0, 2.0) << slot << " age " << age;
        }
    }
    // Brought to 5 HP it dies by its own hand and takes 5 from the boss; taken to 0 by a hit it does not.
    Enemy(5).hp = 5;
    EnemyBehaviour122(5);
    // The guard's self-kill takes 5 from the boss's 300 hp and starts its death sequence. A guard
    // already at 0 hp leaves the boss at 295.
    EXPECT_EQ(Enemy(0).hp, 295);
    EXPECT_EQ(Enemy(5).deathSeq, 1);
    Enemy(14).hp = 0;
    EnemyBehaviour122(14);
    EXPECT_EQ(Enemy(0).hp, 295);
}

// A hidden enemy running type 101 at StageFrame 199 stays unhittable. Type 102 at StageFrame 200
// makes it hittable, with image type 2 and drawKind 2.
TEST_F(Behaviours, TheStageSixHiddenEnemiesAppearAtFrameTwoHundred) {
    PlaceEnemy(3, 30000, 5000, 50).itemDrop = 2;
    Enemy(3).hittable = 0;
    Play().StageFrame = 199;
    EnemyBehaviour101(3);
    EXPECT_EQ(Enemy(3).hittable, 0);
    Play().StageFrame = 200;
    EnemyBehaviour102(3);
    EXPECT_EQ(Enemy(3).hittable, 1);
    EXPECT_EQ(Enemy(3).EnemyImageType, 2);
    EXPECT_EQ(Enemy(3).drawKind, 2);
}

// Type 211 in slot 2 at age 76 skips block 51, which is busy, and starts beam pattern 304 with
// kind 134 in block 52. Its origin comes from the enemy in slot 52, and slot 2's own block stays
// unused.
TEST_F(Behaviours, TheBeamCarriersStartTheirBeamInTheFirstIdleHighBlock) {
    PlaceEnemy(2, 30000, 20000, 76);
    Block(51).emitter.inUse = 1;
    PlaceEnemy(52, 1000, 2000);
    EnemyBehaviour211(2);
    EXPECT_EQ(Block(52).emitter.ShotPatternId, 304);
    EXPECT_EQ(Block(52).emitter.originX, 1000); // the origin comes from the enemy of that number
    EXPECT_EQ(Bullet(52, 0).kind, 134);
    EXPECT_EQ(Block(2).emitter.inUse, 0);
    // With blocks 51 to 99 all busy at age 101, the call must change nothing. A hash of the whole
    // play state is taken before and after.
    for (int j = 51; j < 100; ++j) Block(j).emitter.inUse = 1;
    Enemy(2).age = 101;
    const uint64_t before = HashPlayState();
    EnemyBehaviour211(2);
    EXPECT_EQ(HashPlayState(), before);
}

// Satellites, type 214, start boss streams from the boss's position in blocks taken in turn from
// BossShotStream. A call can also start a slow spread in the satellite's own block.
TEST_F(Behaviours, TheSatellitesStartBossStreamsInTurn) {
    Play().Difficulty = 2;
    PlaceEnemy(0, 32000, 8000);
    Play().BossShotStream = 61;
    PlaceEnemy(2, 30000, 10000, 600);
    EnemyBehaviour214(2);
    // Reset to 10 first; slot 2 on normal at age 600: its stream and the second one.
    EXPECT_EQ(Play().BossShotStream, 12);
    EXPECT_EQ(Block(10).emitter.ShotPatternId, 71212);
    EXPECT_EQ(Block(11).emitter.ShotPatternId, 71222);
    EXPECT_EQ(Block(10).bullets[0].kind, 115);
    EXPECT_EQ(Block(10).emitter.originX, 32000);
    // At age 300 no second stream on normal; a busy block loses its start but the stream moves on.
    Block(12).emitter.inUse = 1;
    Enemy(2).age = 300;
    EnemyBehaviour214(2);
    EXPECT_EQ(Play().BossShotStream, 13);
    EXPECT_EQ(Block(12).emitter.ShotPatternId, 0);
    // Slot 7 fires at a % 300 = 90, and every slot its own slow spread at a % 190 = 61 after age 60.
    PlaceEnemy(7, 30000, 10000, 90);
    EnemyBehaviour214(7);
    // Slot 7 takes the next stream block, 13, with its own pattern 71217 and kind 114.
    EXPECT_EQ(Block(13).emitter.ShotPatternId, 71217);
    EXPECT_EQ(Bullet(13, 0).kind, 114);
    Enemy(7).age = 251;
    EnemyBehaviour214(7);
    EXPECT_EQ(Block(7).emitter.ShotPatternId, 71230);
    EXPECT_EQ(Bullet(7, 0).kind, 17);
}

// Types 40 and 42 run until age 241, and types 72 and 75 until 201. The last call clears alive
// without a death sequence or points, even though each enemy carries item code 3.
TEST_F(Behaviours, TurretsAndSweepersLeaveQuietly) {
    for (int type : {40, 42, 72, 75}) {
        SetUp();
        PlaceEnemy(9, 30000, 10000).itemDrop = 3;
        Life(type, 9, 0, 260);
        EXPECT_EQ(Enemy(9).alive, 0) << type;
        // Life stops calling once alive is clear, so the age left is that of the removing call.
        EXPECT_EQ(Enemy(9).age, type < 72 ? 241 : 201) << type; // the age of the last call
        EXPECT_EQ(Enemy(9).deathSeq, 0) << type;
        EXPECT_EQ(Player().score, 0) << type;
    }
}

} // namespace
