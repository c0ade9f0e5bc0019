// Stage 4: the mid-boss of two parts and both characters' boss blocks (HP, rows, deaths), the wave
// rows, the phases' schedules, streams and movements, and the frames in which the second character's
// boss moves, played frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/content/boss_model.h"
#include "game/content/stage4/stage4.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "tests/game/content/stage_fixture.h"

namespace {

using content_test::FreshStage;
using content_test::RowsAt;

// --- Boss blocks ---

TEST(Stage4Blocks, MidBossPartsKeepTheirHpWhileOnlyNormalLowersTheGauge) {
    struct Case {
        int count, character, difficulty;
        int slot0, slot1, slot2, gauge;
    } cases[] = {
        {7, 0, 1, 900, 900, 900, 900},     {7, 0, 2, 945, 1050, 1050, 945},  {7, 0, 3, 1050, 1050, 1050, 1050},
        {7, 1, 4, 1050, 1050, 1050, 1050}, {5, 0, 1, 975, 975, 975, 975},    {5, 1, 2, 945, 1050, 1050, 945},
        {3, 0, 2, 1755, 1950, 1500, 1755}, {3, 1, 3, 1950, 1950, 1500, 1950},
    };
    for (const Case& c : cases) {
        FreshStage(4, c.difficulty, 2000, c.count);
        Player().PlayerCharacter = c.character;
        Stage4Script();
        EXPECT_EQ(Enemy(0).hp, c.slot0) << c.count << " D" << c.difficulty;
        EXPECT_EQ(Enemy(1).hp, c.slot1) << c.count << " D" << c.difficulty;
        EXPECT_EQ(Enemy(2).hp, c.slot2) << c.count << " D" << c.difficulty;
        EXPECT_EQ(Play().BossGaugeMax, c.gauge) << c.count << " D" << c.difficulty;
        EXPECT_EQ(Play().BossPhaseCount, c.count - 1);
        EXPECT_EQ(Play().BossPhaseTimer, 1080);
        EXPECT_EQ(Play().BossShotStream, 1);
    }
}

TEST(Stage4Blocks, MidBossRowsSetThePartsAndWhoFightsTheThirdPhase) {
    FreshStage(4, 2, 2000, 7);
    Stage4Script();
    EXPECT_EQ(Enemy(1).BehaviourType, 40001);
    EXPECT_EQ(Enemy(2).BehaviourType, 40001);
    EXPECT_EQ(Play().PartHomeX[0], 45000);
    EXPECT_EQ(Play().PartHomeX[1], 19000);
    EXPECT_EQ(Play().NextPhaseRate, 2);
    EXPECT_EQ(Play().BossTargetSlot, 1);
    EXPECT_EQ(Enemy(0).age, 1000);
    // The bonus is worked out in place: ((4 + 5) * 200 + money) * factor * rate * 100 / 10.
    FreshStage(4, 2, 2000, 5);
    Play().MoneyEarned = 200;
    Play().DifficultyFactor = 10;
    Play().NextPhaseRate = 2;
    Stage4Script();
    EXPECT_EQ(Play().PhaseBonusValue, (1800 + 200) * 10 * 2 * 100 / 10);
    EXPECT_EQ(Play().PhaseRate, 2);
    EXPECT_EQ(Play().NextPhaseRate, 4);

    for (int character : {0, 1}) {
        FreshStage(4, 2, 2000, 3);
        Player().PlayerCharacter = character;
        Enemy(1).BehaviourType = Enemy(2).BehaviourType = 0;
        Stage4Script();
        EXPECT_EQ(Enemy(1).BehaviourType, character == 0 ? 0 : 80003);
        EXPECT_EQ(Enemy(2).BehaviourType, character == 0 ? 40003 : 0);
        EXPECT_EQ(Play().BossTargetSlot, character == 0 ? 2 : 1);
    }
}

TEST(Stage4Blocks, BossPhaseHpByDifficulty) {
    struct Case {
        int character, count, difficulty, hp;
    } cases[] = {
        {0, 19, 1, 812}, {0, 19, 2, 945},  {0, 19, 3, 1140}, {0, 19, 4, 1200}, {1, 19, 1, 855},
        {0, 17, 2, 1485}, {1, 17, 4, 1950}, {0, 3, 2, 1215},  {1, 5, 3, 1282},
    };
    for (const Case& c : cases) {
        FreshStage(4, c.difficulty, 6950, c.count);
        Player().PlayerCharacter = c.character;
        Stage4Script();
        EXPECT_EQ(Enemy(0).hp, c.hp) << "character " << c.character << " count " << c.count;
        EXPECT_EQ(Play().BossGaugeMax, c.hp);
    }
}

TEST(Stage4Blocks, EachCharacterMeetsItsOwnBoss) {
    struct Case {
        int character, count, type, timer, stream, homeX, homeY;
    } cases[] = {
        {0, 19, 40004, 1800, 1, 32000, 15000}, {1, 19, 80004, 1500, 1, 32000, 8000},
        {0, 5, 40011, 2400, 0, 32000, 10000},  {1, 5, 80011, 2400, 0, 32000, 5000},
        {0, 9, 40009, 1500, 1, 32000, 24000},  {1, 3, 80012, 1800, 1, 1234, 5678},
    };
    for (const Case& c : cases) {
        FreshStage(4, 2, 7000, c.count);
        Player().PlayerCharacter = c.character;
        Play().BossHomeX = 1234;
        Play().BossHomeY = 5678;
        Stage4Script();
        EXPECT_EQ(Enemy(0).BehaviourType, c.type);
        EXPECT_EQ(Play().BossPhaseTimer, c.timer);
        EXPECT_EQ(Play().BossShotStream, c.stream);
        EXPECT_EQ(Play().BossHomeX, c.homeX) << c.type;
        EXPECT_EQ(Play().BossHomeY, c.homeY) << c.type;
    }
}

TEST(Stage4Blocks, EachBlockRunsOnlyInsideItsFrames) {
    struct Case {
        int frame, count;
        bool starts;
    } cases[] = {{5999, 7, true}, {6000, 7, false}, {6100, 19, false}, {6101, 19, true}, {6050, 19, false}};
    for (const Case& c : cases) {
        FreshStage(4, 2, c.frame, c.count);
        Stage4Script();
        EXPECT_EQ(Play().BossPhaseCount, c.starts ? c.count - 1 : c.count) << c.frame;
    }
}

TEST(Stage4Deaths, MidBossDiesOnThePartThatFoughtLast) {
    for (int character : {0, 1}) {
        FreshStage(4, 3, 4000, 1);
        Player().PlayerCharacter = character;
        const int slot = 2 - character;
        Enemy(slot).alive = 1;
        Enemy(slot).x = 30000;
        Enemy(slot).y = 12000;
        Stage4Script();
        EXPECT_EQ(Enemy(slot).deathSeq, 1);
        EXPECT_EQ(Enemy(slot).x, 28000); // 20 px left, at its old height
        EXPECT_EQ(Enemy(slot).y, 12000);
        EXPECT_EQ(Enemy(0).alive, 0);
        EXPECT_EQ(Play().BossIndicatorFlags[0], 1);
        EXPECT_EQ(Play().BossPhaseTimer, -60);
        EXPECT_EQ(Play().BossPhaseCount, 0);
        EXPECT_EQ(Play().BossGaugeShown, 0);
        EXPECT_EQ(Play().StakeActive, 0);
    }
}

TEST(Stage4Deaths, BossDeathRaisesStocksAndTheBossCannotBeHitAgain) {
    for (int character : {0, 1}) {
        FreshStage(4, 2, 7000, 1);
        Player().PlayerCharacter = character;
        Enemy(0).hittable = 1;
        const int before[5] = {8, 9, 0, 3, 4};
        std::memcpy(Player().weaponStock, before, sizeof before);
        Stage4Script();
        const int after[5] = {9, 9, 1, 4, 4};
        for (int w = 0; w < 5; ++w) EXPECT_EQ(Player().weaponStock[w], after[w]) << w;
        EXPECT_EQ(Enemy(0).x, 32000);
        EXPECT_EQ(Enemy(0).y, 10000);
        EXPECT_EQ(Enemy(0).deathSeq, 1);
        EXPECT_EQ(Enemy(0).hittable, 0);
        EXPECT_EQ(Enemy(0).hp, 0);
        EXPECT_EQ(Play().BossPhaseCount, 0);
        EXPECT_EQ(Play().BossGaugeMax, 0);
    }
}

// --- Waves ---

TEST(Stage4Waves, RowsTypedFromTheList) {
    struct Row {
        int frame, kind, slot, type, drop, x, y;
    };
    const std::vector<Row> expected[] = {
        {{-210, 220, -1, 45, 2, 125, 40}},
        {{-140, 220, -1, 45, 0, 125, 320}},
        {{70, 220, -1, 45, 0, 100, 360}},
        {{501, 220, -1, 47, 0, 480, 10}},
        {{640, 220, -1, 47, 0, 480, -10}},
        // Two streams start here while two earlier ones are still falling.
        {{1149, 20, -1, 48, 2, 420, -10},
         {1149, 20, -1, 48, 0, 320, -10},
         {1149, 20, -1, 48, 1, 180, -10},
         {1149, 20, -1, 48, 2, 460, -10}},
        {{1229, 20, -1, 48, 1, 180, -10}, {1229, 20, -1, 48, 2, 460, -10}},
        {{1530, 21, -1, 49, 100, 320, -10}},
        {{3821, 21, 10, 49, 0, 240, 0}},
        {{5221, 21, 15, 49, 0, 400, 0}},
        {{3840, 22, 20, 50, 0, 480, 10}, {3840, 22, 21, 50, 0, 450, 10}},
        // The thirty-sixth pair starts the slot cycle again.
        {{4620, 22, 20, 51, 0, 290, 10}, {4620, 22, 21, 51, 0, 260, 10}},
        {{4120, 22, 44, 51, 0, 160, 10}, {4120, 22, 45, 51, 0, 190, 10}},
        {{5460, 22, 22, 50, 0, 350, 10}, {5460, 22, 23, 50, 0, 380, 10}},
        {{6060, 220, -1, 48, 1, 480, -10}},
    };
    for (const std::vector<Row>& rows : expected) {
        const int frame = rows.front().frame;
        std::vector<Wave> got = RowsAt(kStage4Def, frame);
        ASSERT_EQ(got.size(), rows.size()) << frame;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            EXPECT_EQ((std::vector<int>{got[i].kind, got[i].slot, got[i].type, got[i].drop, got[i].x, got[i].y}),
                      (std::vector<int>{r.kind, r.slot, r.type, r.drop, r.x, r.y}))
                << frame << " row " << i;
        }
    }
    // Frame 749 has the fourth of the first stream and the first of the second.
    EXPECT_EQ(RowsAt(kStage4Def, 749).size(), 2u);
    // 72 pairs from 3840 to 5460, one every 20 frames, each in two slots.
    int pairs = 0;
    for (int f = 3840; f <= 5460; f += 20)
        for (const Wave& w : RowsAt(kStage4Def, f)) pairs += w.kind == 22;
    EXPECT_EQ(pairs, 144);
}

// --- Phases ---

// Runs a phase for ages 1..last on slot `slot` and lists how far the stream moved at each age.
std::vector<int> StreamMoves(void (*phase)(int), int slot, int last, int32_t& counter, int start = 10) {
    std::vector<int> ages;
    Play().BossPhaseTimer = 100000;
    Enemy(0).hp = Enemy(1).hp = Enemy(2).hp = 1000;
    Play().BossGaugeMax = 1000;
    for (int a = 1; a <= last; ++a) {
        Enemy(slot).age = a;
        counter = start;
        phase(slot);
        for (int i = start; i < counter; ++i) ages.push_back(a);
    }
    return ages;
}

TEST(Stage4Phases, MidBossPartsFireTwiceEvery80FramesOnEasyAnd40Elsewhere) {
    for (int d = 1; d <= 4; ++d) {
        FreshStage(4, d, 2000);
        std::vector<int> part1 = StreamMoves(BossPhase40001Slot1, 1, 480, Play().BossShotStream);
        std::vector<int> part2 = StreamMoves(BossPhase40001Slot2, 2, 480, Play().BossShotStream);
        EXPECT_EQ(part1.size(), d == 1 ? 12u : 24u) << d;
        EXPECT_EQ(part1, part2);
        EXPECT_EQ(part1.front(), 10);
    }
}

TEST(Stage4Phases, StreamsKeepTheirOwnBounds) {
    struct Case {
        void (*phase)(int);
        int age, before, after;
    } cases[] = {
        {BossPhase40001Slot1, 3, 90, 0},  {BossPhase40001Slot1, 3, 89, 89}, {BossPhase40004, 3, 85, 0},
        {BossPhase40004, 3, 84, 84},      {BossPhase40004, 10, 84, 85},     {BossPhase40006, 3, 81, 0},
        {BossPhase40005, 5, 50, 97},      {BossPhase40005, 15, 0, 97},      {BossPhase40005, 15, 50, 50},
        {BossPhase40005, 41, 60, 59},     {BossPhase80004, 2, 70, 0},       {BossPhase80009, 2, 80, 0},
        {BossPhase80010, 2, 80, 0},       {BossPhase80010, 2, 79, 79},      {BossPhase80003, 3, 90, 0},
    };
    for (const Case& c : cases) {
        FreshStage(4, 2, 7000);
        Play().BossPhaseTimer = 500;
        Enemy(0).hp = Enemy(1).hp = Enemy(2).hp = 10;
        Play().BossGaugeMax = 10;
        Enemy(0).age = Enemy(1).age = Enemy(2).age = c.age;
        Play().BossShotStream = c.before;
        c.phase(c.phase == BossPhase40001Slot1 ? 1 : 0);
        EXPECT_EQ(Play().BossShotStream, c.after) << c.before << " at age " << c.age;
    }
}

// Every phase keeps its block counters inside the table over its whole time on every difficulty,
// also the phases that start many blocks a frame.
TEST(Stage4Phases, BlockCountersStayInsideTheTableForAWholePhase) {
    struct Case {
        void (*phase)(int);
        int slot, timer;
    } cases[] = {
        {BossPhase40003, 2, 1080},      {BossPhase40004, 0, 1800}, {BossPhase40005, 0, 1800},
        {BossPhase40006, 0, 1800},      {BossPhase40007Slot0, 0, 1800}, {BossPhase40008, 0, 1800},
        {BossPhase40009, 0, 1500},      {BossPhase40010Slot0, 0, 2100}, {BossPhase40011, 0, 2400},
        {BossPhase40012, 0, 3000},      {BossPhase80003, 0, 1080}, {BossPhase80004, 0, 1500},
        {BossPhase80005, 0, 1500},      {BossPhase80006, 0, 1500}, {BossPhase80007Slot0, 0, 1500},
        {BossPhase80008, 0, 1800},      {BossPhase80009, 0, 1800}, {BossPhase80010, 0, 1800},
        {BossPhase80011, 0, 2400},      {BossPhase80012, 0, 1800},
    };
    for (const Case& c : cases)
        for (int d = 1; d <= 4; ++d) {
            FreshStage(4, d, 7000);
            Play().BossShotStream = 1;
            Play().BossPhaseTimer = 100000;
            Enemy(c.slot).alive = 1;
            for (int a = 1; a <= c.timer; ++a) {
                Enemy(0).hp = Enemy(1).hp = Enemy(2).hp = 1000;
                Enemy(c.slot).age = a;
                c.phase(c.slot);
                for (int32_t counter : {Play().BossShotStream, Play().BossShotStream2, Play().BossShotStream3}) {
                    ASSERT_GE(counter, 0) << "D" << d << " age " << a;
                    ASSERT_LE(counter, 100) << "D" << d << " age " << a;
                }
            }
        }
}

TEST(Stage4Phases, SecondMidBossPhaseMovesOntoTheBody) {
    FreshStage(4, 2, 3000, 2);
    Enemy(0).alive = 0;
    EnemyRecord& part = Enemy(1);
    part.alive = 1;
    part.age = 1;
    part.hp = 700;
    part.EnemyImageType = 12;
    part.hitSize = 5000;
    part.BehaviourType = 80003;
    Play().BossPhaseTimer = 1000;
    BossPhase80003(1);
    EXPECT_EQ(Enemy(0).alive, 1);
    EXPECT_EQ(Enemy(0).hittable, 0); // shots land on the part
    EXPECT_EQ(Enemy(0).BehaviourType, 80003);
    EXPECT_EQ(Enemy(0).EnemyImageType, 12);
    EXPECT_EQ(Enemy(0).hitSize, 5000);
    EXPECT_EQ(Enemy(0).age, 0);
    EXPECT_EQ(part.BehaviourType, -1);
    EXPECT_EQ((std::vector<int>{Enemy(0).x, Enemy(0).y, part.x, part.y}), (std::vector<int>{17000, 9000, 17000, 9000}));

    // Run twice a frame from age 1: the body moves 500 a frame, the part rides along and holds the HP.
    Play().BossShotStream = 1;
    Enemy(0).age = 1;
    BossPhase80003(0);
    BossPhase80003(0);
    EXPECT_EQ(Enemy(0).y, 9500);
    EXPECT_EQ(part.y, 9500);
    EXPECT_EQ(Enemy(0).hp, 700);
    EXPECT_EQ(Play().BossShotStream, 9); // four patterns, twice
    part.hp = 0;
    Enemy(0).hp = 500;
    Enemy(0).age = 2;
    Enemy(3).alive = 1;
    BossPhase80003(0);
    EXPECT_EQ(Enemy(3).alive, 0); // ended on the part's HP: the field is cleared
}

TEST(Stage4Phases, WheelFanGrowsByTwoPairsAStep) {
    for (int d = 1; d <= 4; ++d) {
        FreshStage(4, d, 7000);
        std::vector<int> ages = StreamMoves(BossPhase80005, 0, 40, Play().BossShotStream);
        EXPECT_EQ(static_cast<int>(ages.size()) - (d >= 2 ? 1 : 0), 4 * d + 2) << d; // and 80520 at 15 from Normal
    }
}

TEST(Stage4Phases, SevenRingsStartEarlierEachStep) {
    for (int d = 1; d <= 4; ++d) {
        FreshStage(4, d, 7000);
        std::vector<int> ages = StreamMoves(BossPhase80009, 0, 179, Play().BossShotStream);
        std::vector<int> expected;
        for (int i = 0; i < 7; ++i) expected.push_back(50 - 10 * d + 10 * i);
        EXPECT_EQ(ages, expected) << d;
    }
}

TEST(Stage4Phases, JumpingBossLandsNearAnEdge) {
    for (int px = 1000; px < 64000; px += 3700)
        for (int py = 1000; py < 48000; py += 2900) {
            FreshStage(4, 2, 7000);
            Player().x = px;
            Player().y = py;
            Enemy(0).x = 32000;
            Enemy(0).y = 5000;
            Enemy(0).age = 120;
            Play().BossPhaseTimer = 100;
            Enemy(0).hp = 100;
            BossPhase80012(0);
            const int x = Enemy(0).x, y = Enemy(0).y;
            const bool inner = x > 17000 && x < 47000 && y > 6000 && y < 42000;
            EXPECT_TRUE(!inner || (x == 32000 && y == 5000)) << px << "," << py << " -> " << x << "," << y;
        }
}

TEST(Stage4Phases, OrbitingPartsTurnInBursts) {
    FreshStage(4, 2, 7000);
    EnemyRecord& part = Enemy(3);
    part.alive = 1;
    Bullet(0, 3).angle = 314;
    for (int age = 1; age <= 180; ++age) {
        part.age = age;
        BossPhase40010Parts(3);
        const double dx = part.x - 32000.0, dy = part.y - 24000.0;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 16000.0, 2.0);
    }
    EXPECT_EQ(Bullet(0, 3).angle, 314 + 3 * (6 * 2 + 40 - 1)); // ages 1..51 turn
    EXPECT_EQ(part.age, 1);                                    // back to 1 at age 180
}

TEST(Stage4Phases, RectangleWalkOfTheParts) {
    // A part on slot 1 starts right, a part on slot 3 starts down; both 2 px a frame.
    for (int slot : {1, 3}) {
        FreshStage(4, 4, 7000);
        EnemyRecord& part = Enemy(slot);
        part.x = 14000;
        part.y = 3000;
        part.age = 0;
        BossPhase40007Parts(slot);
        EXPECT_EQ(part.x, slot == 1 ? 14200 : 14000);
        EXPECT_EQ(part.y, slot == 1 ? 3000 : 3200);
        part.age = 779;
        BossPhase40007Parts(slot);
        EXPECT_EQ(part.y, slot == 1 ? 2800 : 3200);
    }
}

// --- The second character's boss, played frame by frame ---

// How a slot moves in one frame of its phase, by the phase's description.
struct Move {
    enum Kind { Still, By, Drift, Toward, Jump } kind = Still;
    int dx = 0, dy = 0; // By: exactly this; Drift: dx is the speed; Toward: dx is the step on each axis
};

Move Still() { return {}; }
Move By(int dx, int dy) { return {Move::By, dx, dy}; }
Move Drift(bool moving, int speed) { return moving ? Move{Move::Drift, speed} : Move{}; }
Move Jump(bool jumping) { return jumping ? Move{Move::Jump} : Move{}; }

// Whether one frame's move of a slot from (x0, y0) to (x1, y1) is `want` (the player stood at (px, py)):
// empty when it is, else what went wrong.
std::string MoveFault(const Move& want, int x0, int y0, int x1, int y1, int px, int py) {
    const int dx = x1 - x0, dy = y1 - y0;
    const std::string moved = ", moved by (" + std::to_string(dx) + ", " + std::to_string(dy) + ")";
    auto by = [](int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; };
    switch (want.kind) {
    case Move::Still:
        return dx == 0 && dy == 0 ? "" : "stands still" + moved;
    case Move::By:
        return dx == want.dx && dy == want.dy ? "" : "moves by " + by(want.dx, want.dy) + moved;
    case Move::Drift: {
        // Each axis is cut toward zero: the step is a little short of the speed, never longer.
        const double length = std::hypot(dx, dy);
        return length > want.dx - 2 && length <= want.dx
                   ? ""
                   : "drifts " + std::to_string(want.dx) + " a frame" + moved;
    }
    case Move::Toward: {
        const int wx = px >= x0 ? want.dx : -want.dx, wy = py >= y0 ? want.dx : -want.dx;
        return dx == wx && dy == wy ? "" : "steps toward the player by " + by(wx, wy) + moved;
    }
    case Move::Jump:
        return dx != 0 || dy != 0 ? "" : "jumps, but stood still";
    }
    return "";
}

// A phase of the second character's stage-4 boss: the boss count whose row starts it, and how the body
// (and the parts on slots 1 and 2, where it moves them) moves at each age a on difficulty d.
struct PhaseMoves {
    int count, type;
    int ages; // played from the phase's start up to this age
    Move (*body)(int a, int d);
    Move (*part1)(int a, int d);
    Move (*part2)(int a, int d);
};

// Phase 80012's parts trace a loop, slot 1 first to the left, slot 2 to the right.
Move LoopPart(int a, int side) {
    if (a < 30) return By(-550 * side, 0);
    if (a >= 31 && a <= 89) return By(0, 650);
    if (a >= 91 && a <= 119) return By(550 * side, 0);
    return Still();
}

const PhaseMoves kSecondBossMoves[] = {
    // Twice a frame along the four legs of a square of 400 frames.
    {3, 80003, 800,
     [](int a, int) {
         const int p = a % 400;
         if (p < 60) return By(0, 500);
         if (p > 100 && p < 160) return By(500, 0);
         if (p > 200 && p < 260) return By(0, -500);
         if (p > 300 && p < 360) return By(-500, 0);
         return Still();
     },
     nullptr, nullptr},
    // Drifts: moving for the first frames of each cycle, at the phase's speed.
    {19, 80004, 170, [](int a, int) { return Drift(a % 80 < 40, 300); }, nullptr, nullptr},
    // Toward the player by 30 x difficulty on each axis for 240 frames of every 360.
    {17, 80005, 730, [](int a, int d) { return a % 360 < 240 ? Move{Move::Toward, 30 * d} : Still(); },
     nullptr, nullptr},
    {15, 80006, 130, [](int a, int) { return Drift(a % 60 < 20, 500); }, nullptr, nullptr},
    {13, 80007, 130, [](int, int) { return Still(); }, nullptr, nullptr}, // no movement of its own
    {11, 80008, 170, [](int a, int) { return Drift(a % 80 < 30, 500); }, nullptr, nullptr},
    // Jumps every 180 frames.
    {9, 80009, 370, [](int a, int) { return Jump(a % 180 == 0); }, nullptr, nullptr},
    // A zigzag down the screen every 420 frames.
    {7, 80010, 430,
     [](int a, int) {
         switch (a % 420) {
         case 0: return Jump(true); // back to the top, on the side of the player
         case 101: return By(4000, 6000);
         case 121: case 161: case 201: return By(-8000, 6000);
         case 141: case 181: return By(8000, 6000);
         default: return Still();
         }
     },
     nullptr, nullptr},
    {5, 80011, 130, [](int, int) { return Still(); }, nullptr, nullptr}, // no movement of its own
    // Jumps every 120 frames, while its parts trace their loop once and leave.
    {3, 80012, 250, [](int a, int) { return Jump(a % 120 == 0); }, [](int a, int) { return LoopPart(a, 1); },
     [](int a, int) { return LoopPart(a, -1); }},
};

// Plays a phase of the second character's boss through the game's own frames: the stage script starts it
// at its count (80003 from the mid-boss's last count, on the surviving part that hands itself to slot 0),
// no key is held and the player is kept alive. Every frame in which the body ran its phase at an age from
// 2 on (age 1 places it) is checked against the phase's moves.
void CheckPhaseMoves(const PhaseMoves& m, int difficulty) {
    const bool midBoss = m.type == 80003;
    FreshStage(4, difficulty, midBoss ? 5000 : 7000, m.count);
    std::memset(&Shell(), 0, sizeof Shell());
    Player().PlayerCharacter = 1;
    Enemy(0).EnemyImageType = 12;
    if (midBoss) {
        Enemy(0).alive = 0;
        for (int s : {1, 2}) {
            Enemy(s).alive = 1;
            Enemy(s).hittable = 1;
            Enemy(s).EnemyImageType = 12;
            Enemy(s).hitSize = 5000;
            Enemy(s).x = 32000;
            Enemy(s).y = 10000;
        }
    }
    g_testKeepPlayerAlive = 1;
    const std::string phase =
        "phase " + std::to_string(m.type) + " on difficulty " + std::to_string(difficulty);
    int ran = 0;
    std::string fault;
    for (int frame = 0; frame < m.ages + 3 && ran < m.ages - 1 && fault.empty(); ++frame) {
        const EnemyRecord& body = Enemy(0);
        const int a = body.age, type = body.BehaviourType;
        const int x0 = body.x, y0 = body.y, px = Player().x, py = Player().y;
        const int p1x = Enemy(1).x, p1y = Enemy(1).y, p2x = Enemy(2).x, p2y = Enemy(2).y;
        PlaySceneFrame();
        if (type != m.type || a < 2) continue;
        ++ran;
        const std::string age = " at age " + std::to_string(a) + ": ";
        if (body.BehaviourType != m.type)
            fault = "ended" + age + "type " + std::to_string(body.BehaviourType);
        else if (std::string f = MoveFault(m.body(a, difficulty), x0, y0, body.x, body.y, px, py); !f.empty())
            fault = "body" + age + f;
        else if (m.part1 &&
                 !(f = MoveFault(m.part1(a, difficulty), p1x, p1y, Enemy(1).x, Enemy(1).y, px, py)).empty())
            fault = "slot 1" + age + f;
        else if (m.part2 &&
                 !(f = MoveFault(m.part2(a, difficulty), p2x, p2y, Enemy(2).x, Enemy(2).y, px, py)).empty())
            fault = "slot 2" + age + f;
    }
    // One frame's report is enough.
    EXPECT_TRUE(fault.empty()) << phase << ", " << fault;
    EXPECT_TRUE(!fault.empty() || ran == m.ages - 1) << phase << " ran at " << ran << " ages, not every age from 2 to "
                                                     << m.ages;
    g_testKeepPlayerAlive = 0;
}

TEST(Stage4SecondBoss, EachPhaseMovesInExactlyItsFrames) {
    for (const PhaseMoves& m : kSecondBossMoves)
        for (int d = 1; d <= 4; ++d) CheckPhaseMoves(m, d);
}

} // namespace
