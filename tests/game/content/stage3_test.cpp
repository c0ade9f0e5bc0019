// Stage 3: boss rows, the mid-boss death with its attendants and the clock jump, scroll, the frame rows
// by difficulty, the phases' streams and the stage's own patterns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/content/boss_model.h"
#include "game/content/stage3/stage3.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "tests/game/content/stage_fixture.h"

namespace {

using content_test::FillBlock;
using content_test::FreshStage;

// The stage 3 cases read enemy 0's hp after one script call, as in stage 2. At 2800 with count 7
// the values are 712, 675, 712 and 750 for Easy to Nightmare. At 22300 with count 5, Easy gives
// 1653 and Nightmare 2100; frame 15000 sets no hp, leaving the -1 sentinel.
TEST(Stage3Blocks, PhaseHpTakesTheStageFactorAndTheDifficulty) {
    struct Case {
        int frame, count, difficulty, hp;
    } cases[] = {
        {2800, 7, 1, 712},     {2800, 7, 2, 675},     {2800, 7, 3, 712},    {2800, 7, 4, 750},
        {2800, 3, 2, 810},     {2800, 3, 3, 997},     {22300, 3, 2, 1080},  {22300, 3, 4, 1200},
        {22300, 5, 1, 1653},   {22300, 5, 4, 2100},   {15000, 7, 2, -1},
    };
    for (const Case& c : cases) {
        FreshStage(3, c.difficulty, c.frame, c.count);
        Enemy(0).hp = -1;
        Stage3Script();
        EXPECT_EQ(Enemy(0).hp, c.hp) << c.frame << " count " << c.count << " D" << c.difficulty;
    }
}

// At frame 2800 with count 5, BossHomeY steps from 20000 on Easy to 28000 on Nightmare, and the
// boss always takes behaviour 30002.
TEST(Stage3Blocks, MidBossHomeDependsOnTheDifficulty) {
    const int y[] = {20000, 24000, 26000, 28000};
    for (int d = 1; d <= 4; ++d) {
        FreshStage(3, d, 2800, 5);
        Stage3Script();
        EXPECT_EQ(Play().BossHomeY, y[d - 1]);
        EXPECT_EQ(Enemy(0).BehaviourType, 30002);
    }
}

// Attendants stand in slots 1 and 11 when the mid-boss dies at frame 5000. Both difficulties take
// slot 1, but slot 11 is taken only on Hard, and the score rises by 50 on Normal and 100 on Hard.
// StageFrame jumps to 19760, and the boss ends at x 30000 with item drop 7.
TEST(Stage3Blocks, MidBossDeathTakesItsAttendantsAndJumpsTheClock) {
    for (int d : {2, 3}) {
        FreshStage(3, d, 5000, 1);
        Player().score = 1000;
        for (int slot : {1, 11}) {
            Enemy(slot).alive = 1;
            Enemy(slot).x = 20000;
            Enemy(slot).y = 15000;
        }
        Stage3Script();
        EXPECT_EQ(Play().StageFrame, 19760);
        EXPECT_EQ(Player().score, d == 2 ? 1050 : 1100);
        EXPECT_EQ(Enemy(1).deathSeq, 1);
        EXPECT_EQ(Enemy(11).deathSeq, d == 2 ? 0 : 1);
        EXPECT_EQ(Enemy(0).deathSeq, 1);
        EXPECT_EQ(Enemy(0).x, 30000);
        EXPECT_EQ(Enemy(0).itemDrop, 7);
        EXPECT_EQ(Play().BossPhaseCount, 0);
        // The scroll stands until 19760 and starts again from the next frame.
        const double scroll = Play().StageScroll;
        ++Play().StageFrame;
        Stage3Script();
        EXPECT_GT(Play().StageScroll, scroll);
    }
}

// The main boss's death on Nightmare ends at (33000, 8000). It leaves weapon stock 0 and
// StageFrame unchanged, unlike the mid-boss, which moves the clock.
TEST(Stage3Blocks, MainBossDeathEndsAboveAndRightOfItsPlace) {
    FreshStage(3, 4, 23000, 1);
    Player().weaponStock[0] = 5;
    Stage3Script();
    EXPECT_EQ(Enemy(0).x, 33000);
    EXPECT_EQ(Enemy(0).y, 8000);
    EXPECT_EQ(Player().weaponStock[0], 5);
    EXPECT_EQ(Play().StageFrame, 23000);
}

// ScrollStep is read straight from kStage3Def's segments. It drops from 1.0 to 0.5 at 1500, climbs
// near 1.0 by 1599 and snaps back to 0.5 at 1600. It runs down to 0 by 2900 and holds 0 through
// 19760. It then ramps to 1.0 by 20000, drops to 0.5 at 21101, and reaches 0 at 22071. Segment
// ends are compared exactly and ramps within tolerances.
TEST(Stage3Script, ScrollSegments) {
    auto step = [](int f) { return ScrollStep(kStage3Def.scroll, kStage3Def.scrollCount, f); };
    EXPECT_EQ(step(1499), 1.0);
    EXPECT_EQ(step(1500), 0.5);
    EXPECT_NEAR(step(1599), 1.0, 0.001);
    EXPECT_EQ(step(1600), 0.5); // back to 0.5 at once
    EXPECT_EQ(step(2719), 0.5);
    EXPECT_EQ(step(2720), 0.5);
    EXPECT_NEAR(step(2899), 0.0, 0.01);
    EXPECT_EQ(step(2900), 0.0);
    EXPECT_EQ(step(19760), 0.0);
    EXPECT_NEAR(step(19761), 0.0065, 0.0001);
    EXPECT_NEAR(step(20000), 1.0, 0.001);
    EXPECT_EQ(step(20001), 1.0);
    EXPECT_NEAR(step(21100), 1.0, 0.001);
    EXPECT_EQ(step(21101), 0.5);
    EXPECT_NEAR(step(22001), 0.0065, 0.0001);
    EXPECT_NE(step(22070), 0.0);
    EXPECT_EQ(step(22071), 0.0);
}

TEST(Stage3Script, MusicBeforeFrame60AndAgainAt325) {
    FreshStage(3, 2, 5);
    std::vector<int> requested;
    for (int i = 0; i < 400; ++i) {
        ++Play().StageFrame;
        // Clearing the request each frame means a frame is recorded only if its own call asks for
        // BGM 5.
        Shell().RequestedBgm = 0;
        Stage3Script();
        if (Shell().RequestedBgm == 5) requested.push_back(Play().StageFrame);
    }
    // Frames 6 to 59 give 54 requests, indices 0 to 53, and frame 325 gives the 55th.
    ASSERT_EQ(requested.size(), 55u);
    EXPECT_EQ(requested.front(), 6);
    EXPECT_EQ(requested[53], 59);
    EXPECT_EQ(requested.back(), 325);
}

// The helper counts non-event waves whose frame lies in [from, to] and whose minDifficulty is at
// most d. Frames 1600..2020 give 8 rows on Normal and 16 on Hard, and 21100..21820 give 19 on Easy
// and 38 on Nightmare. The row checks then confirm the fixed slots and the Hard-only twins.
TEST(Stage3Waves, DenserOnTheUpperDifficulties) {
    // The attendant pairs: 4 against 8; the box run: 19 against 38.
    auto count = [](int from, int to, int d) {
        int n = 0;
        for (int i = 0; i < kStage3Def.waveCount; ++i) {
            const Wave& w = kStage3Def.waves[i];
            // The comparison adds true as 1.
            n += w.frame >= from && w.frame <= to && !w.event && w.minDifficulty <= d;
        }
        return n;
    };
    EXPECT_EQ(count(1600, 2020, 2), 8);
    EXPECT_EQ(count(1600, 2020, 3), 16);
    EXPECT_EQ(count(21100, 21820, 1), 19);
    EXPECT_EQ(count(21100, 21820, 4), 38);
    // Fixed slots of the pairs, the clearing first at 1600.
    const auto at1600 = content_test::RowsAt(kStage3Def, 1600);
    ASSERT_EQ(at1600.size(), 3u);
    EXPECT_NE(at1600[0].event, nullptr);
    EXPECT_EQ(at1600[1].slot, 5);
    EXPECT_EQ(at1600[2].slot, 51);
    const auto at1900 = content_test::RowsAt(kStage3Def, 1900);
    ASSERT_EQ(at1900.size(), 2u);
    EXPECT_EQ(at1900[0].slot, 2);
    EXPECT_EQ(at1900[1].slot, 56);
    EXPECT_EQ(at1900[0].minDifficulty, 3);
    // The box run's mirrored twin on Hard and Nightmare.
    const auto at21220 = content_test::RowsAt(kStage3Def, 21220);
    ASSERT_EQ(at21220.size(), 2u);
    EXPECT_EQ(at21220[0].x, 160);
    EXPECT_EQ(at21220[0].y, 120);
    // The twin's x of 480 is 640 - 160, the first row mirrored about x 320; only the twin needs
    // minDifficulty 3.
    EXPECT_EQ(at21220[1].x, 480);
    EXPECT_EQ(at21220[1].minDifficulty, 3);
}

// The rows at each frame are compared field by field as in stage 2. SpawnCount gives 177 on Normal
// and 204 on Hard, a difference of 27, the 8 pair rows plus the 19 box-run twins.
TEST(Stage3Waves, RowsTypedFromTheList) {
    struct Spawn {
        int kind, type, drop, x, y;
    };
    const struct {
        int frame;
        std::vector<Spawn> rows;
    } cases[] = {
        {305, {{9, 20, 0, 290, -40}, {9, 21, 0, 350, -40}}},
        {385, {{9, 21, 0, 410, -10}, {9, 21, 0, 370, -30}}},
        {635, {{15, 23, 101, 380, 0}}},
        {1145, {{15, 23, 101, 550, 0}}},
        {1460, {{9, 24, 2, 130, 70}, {9, 25, 2, 530, 70}}},
        {20330, {{9, 33, 1, 200, -50}, {9, 33, 1, 160, -50}}},
        {20770, {{9, 35, 2, 390, 0}, {9, 35, 2, 360, 0}}},
    };
    for (const auto& c : cases) {
        const auto rows = content_test::RowsAt(kStage3Def, c.frame);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.frame;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, c.rows[i].kind) << c.frame;
            EXPECT_EQ(rows[i].type, c.rows[i].type) << c.frame;
            EXPECT_EQ(rows[i].drop, c.rows[i].drop) << c.frame << " row " << i;
            EXPECT_EQ(rows[i].x, c.rows[i].x) << c.frame;
            EXPECT_EQ(rows[i].y, c.rows[i].y) << c.frame;
        }
    }
    // 20 + 10 + 36 + 24 + 8 (+ 8) + 2 + 4 + 4 + 2 + 4 + 4 + 40 + 19 (+ 19).
    EXPECT_EQ(content_test::SpawnCount(kStage3Def, 2), 177);
    EXPECT_EQ(content_test::SpawnCount(kStage3Def, 3), 204);
}

// With slots 1 to 9 alive, 30001 at age 1 gives slots 1 to 8 behaviour 31 and age 1, leaves slot 9
// alone and sets the stream to 50. With timer 0 at age 2, slots 1 to 8 move to behaviour 43. Then
// 30002 at age 1 clears slots 3 to 9 and sets the stream to 50, and 30003 at age 1 sets it to 20.
TEST(Stage3Phases, FirstFramesAndWhatFollowsTheEnd) {
    FreshStage(3, 2, 2900);
    Play().BossPhaseTimer = 1200;
    Enemy(0).hp = 100;
    for (int i = 1; i <= 9; ++i) Enemy(i).alive = 1;
    Enemy(0).age = 1;
    BossPhase30001(0);
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(Enemy(i).BehaviourType, 31);
        EXPECT_EQ(Enemy(i).age, 1);
    }
    EXPECT_EQ(Enemy(9).BehaviourType, 0);
    EXPECT_EQ(Play().BossShotStream, 50);
    Play().BossPhaseTimer = 0;
    Enemy(0).age = 2;
    BossPhase30001(0);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(Enemy(i).BehaviourType, 43);

    Play().BossPhaseTimer = 1200;
    Enemy(0).age = 1;
    BossPhase30002(0);
    for (int i = 3; i <= 9; ++i) EXPECT_EQ(Enemy(i).alive, 0);
    EXPECT_EQ(Play().BossShotStream, 50);

    Enemy(0).age = 1;
    BossPhase30003(0);
    EXPECT_EQ(Play().BossShotStream, 20);
}

// Each case runs one call at Normal, frame 22300, and checks the stream's value after. 30008 at
// age 3 resets 48 to 0 but leaves 47 and 49. 30003 and 30001 wrap to 20 and 50, the values they
// set at age 1 in the test above. 30009 at age 10 moves 90 to 91.
TEST(Stage3Phases, StreamRules) {
    struct Case {
        void (*phase)(int);
        int age, before, after;
    } cases[] = {
        {BossPhase30008, 3, 48, 0},  {BossPhase30008, 3, 49, 49}, {BossPhase30008, 3, 47, 47},
        {BossPhase30005, 3, 40, 0},  {BossPhase30003, 3, 96, 20}, {BossPhase30001, 3, 91, 50},
        {BossPhase30004, 3, 96, 0},  {BossPhase30009, 3, 91, 0},  {BossPhase30009, 10, 90, 91},
    };
    for (const Case& c : cases) {
        FreshStage(3, 2, 22300);
        Play().BossPhaseTimer = 1000;
        Enemy(0).hp = 100;
        Enemy(0).age = c.age;
        Play().BossShotStream = c.before;
        c.phase(0);
        EXPECT_EQ(Play().BossShotStream, c.after) << c.before;
    }
}

// 30002 at age 1 leaves slots 1, 2, 11 and 12 alive on Easy, and adds 21, 22, 31 and 32 on Hard,
// where slot 32 stands at x 18000 with drop 2. 30003 then keeps only slot 1, plus slot 11 on Hard,
// and gives slot 1 behaviour 28.
TEST(Stage3Phases, AttendantsStandInTheirSlots) {
    for (int d : {1, 3}) {
        FreshStage(3, d, 2900);
        Play().BossPhaseTimer = 1200;
        Enemy(0).hp = 100;
        for (int i = 1; i <= 9; ++i) Enemy(i).alive = 1; // the attendant pairs of the waves
        Enemy(0).age = 1;
        BossPhase30002(0);
        std::vector<int> alive;
        for (int i = 1; i < 50; ++i)
            if (Enemy(i).alive) alive.push_back(i);
        EXPECT_EQ(alive, d > 2 ? (std::vector<int>{1, 2, 11, 12, 21, 22, 31, 32}) : (std::vector<int>{1, 2, 11, 12}));
        if (d > 2) {
            EXPECT_EQ(Enemy(21).x, 46000);
            EXPECT_EQ(Enemy(32).x, 18000);
            EXPECT_EQ(Enemy(32).itemDrop, 2);
        }
        Enemy(0).age = 1;
        BossPhase30003(0);
        alive.clear();
        for (int i = 1; i < 50; ++i)
            if (Enemy(i).alive) alive.push_back(i);
        EXPECT_EQ(alive, d > 2 ? (std::vector<int>{1, 11}) : (std::vector<int>{1}));
        EXPECT_EQ(Enemy(1).BehaviourType, 28);
    }
}

// The summon goes into the slot named by the stream, 5, which then becomes 6.
TEST(Stage3Phases, SummonPositionsTakeCsRemainders) {
    // With a + py + px positive the remainder of its negation is 0 or negative: y = 440 + r lies in
    // 41..440 (a floored remainder would put it below the screen).
    FreshStage(3, 2, 22300);
    Play().BossPhaseTimer = 1000;
    Enemy(0).hp = 100;
    Player().x = 30050, Player().y = 40000, Player().score = 7000;
    Enemy(0).age = 121;
    Play().BossShotStream = 5;
    BossPhase30004(0);
    const EnemyRecord& e = Enemy(5);
    EXPECT_EQ(e.alive, 1);
    EXPECT_EQ(e.BehaviourType, 40);
    // x = (7000 / 70 + 22300) mod 380 + 130; y = 440 + (-(121 + 40000 + 30050)) mod 400.
    EXPECT_EQ(e.x, ((100 + 22300) % 380 + 130) * 100);
    // 121 + 40000 + 30050 = 70171, and -70171 % 400 truncates to -171, so y = 440 - 171 = 269 px.
    EXPECT_EQ(e.y, (440 - 171) * 100);
    EXPECT_EQ(Play().BossShotStream, 6);
}

// A timer of 100000 keeps 30004 running for all 1500 ages on Nightmare. The stream's highest value
// seen must not pass 96.
TEST(Stage3Phases, SummonsNeverTakeTheBossSlot) {
    // Over a whole 30004 on Nightmare the stream stays below 96 and a summon never names slot 0.
    FreshStage(3, 4, 22300);
    Play().BossPhaseTimer = 100000;
    Enemy(0).hp = 100;
    Play().BossShotStream = 1;
    int highest = 0;
    for (int a = 1; a <= 1500; ++a) {
        Enemy(0).age = a;
        BossPhase30004(0);
        highest = std::max(highest, Play().BossShotStream);
    }
    EXPECT_LE(highest, 96);
    // A wrapped stream summons into slot 1.
    Enemy(0).age = 121;
    Play().BossShotStream = 96;
    BossPhase30004(0);
    // Stream 96 wraps so that the summon takes slot 1, and the stream then stands at 2.
    EXPECT_EQ(Play().BossShotStream, 2);
}

// With the timer at 0, the call that ends 30010 still makes one start on Nightmare at age 100. On
// Easy at age 130 the edge start alone raises the stream by one.
TEST(Stage3Phases, LastPhaseFiresAfterItsEnd) {
    FreshStage(3, 4, 22300);
    Enemy(0).hp = 100;
    Play().BossPhaseTimer = 0; // ends in this call
    Enemy(0).age = 100;        // 100 mod 30 = 10
    Play().BossShotStream = 7;
    BossPhase30010(0);
    EXPECT_EQ(Play().BossShotStream, 8);
    FreshStage(3, 1, 22300);
    Enemy(0).hp = 100;
    Play().BossPhaseTimer = 50;
    Enemy(0).age = 130; // an edge start (130 mod 80 = 50), no aimed shot on Easy
    Play().BossShotStream = 7;
    BossPhase30010(0);
    EXPECT_EQ(Play().BossShotStream, 8);
}

// The helper sets the emitter's frame and runs the pattern with block b and argument k.
void RunAt(void (*pattern)(int, int), int b, int f, int k = 0) {
    Block(b).emitter.frame = f;
    pattern(b, k);
}

// Block 40 starts at (50800, 24000) on Easy. Bullet 5 steps 84 a frame until it passes x 51000 and
// turns to kind 19. After that turn it moves 50 left a frame with no change in y.
TEST(Stage3Patterns, BouncerTurnsBackAtTheSides) {
    FreshStage(3, 1, 22300);
    const int b = 40;
    FillBlock(b, 1000, 15, 0, 50800, 24000);
    RunAt(ShotPattern30900, b, 1000);
    // Bullet 0 moves 50 * 100 / 65 = 76 to x 50876; bullet 5 moves 84 to 50884: both still inside.
    EXPECT_EQ(Bullet(b, 5).kind, 15);
    EXPECT_EQ(Bullet(b, 5).x, 50884);
    for (int i = 0; i < 3; ++i) RunAt(ShotPattern30900, b, 1000);
    EXPECT_EQ(Bullet(b, 5).kind, 19); // past 51000
    const int x = Bullet(b, 5).x, y = Bullet(b, 5).y;
    RunAt(ShotPattern30900, b, 1000);
    EXPECT_EQ(Bullet(b, 5).x - x, -50);
    EXPECT_EQ(Bullet(b, 5).y - y, 0);
}

// On Nightmare, 36 frames on block 5 with k = 0 assign kinds by bullet index. Block 7 with k = 2
// starts from the left edge, and a bullet at (31500, 24000) on block 9 is switched off.
TEST(Stage3Patterns, EdgeRainKindsAndTheCentre) {
    FreshStage(3, 4, 22300);
    const int b = 5;
    FillBlock(b, 0, 10, 0);
    for (BulletRecord& r : Block(b).bullets) r.reserved = 0;
    for (int f = 0; f < 36; ++f) RunAt(ShotPattern31000, b, f, 0);
    // Even bullets kind 0; k mod 6 = 3 kind 20; (k + 5) mod 22 = 11 kind 30; others the block's 10.
    const int kinds[18] = {0, 10, 0, 20, 0, 10, 0, 10, 0, 20, 0, 10, 0, 10, 0, 20, 0, 10};
    for (int k = 0; k < 18; ++k) EXPECT_EQ(Bullet(b, k).kind, kinds[k]) << k;
    FillBlock(7, 0, 10, 0);
    for (BulletRecord& r : Block(7).bullets) r.reserved = 0;
    for (int f = 0; f < 36; ++f) RunAt(ShotPattern31000, 7, f, 2);
    EXPECT_EQ(Bullet(7, 1).kind, 10);
    EXPECT_EQ(Bullet(7, 3).kind, 20);
    EXPECT_EQ(Bullet(7, 4).kind, 0);
    // An angle in hundredths of a radian with a cosine above 0.5 points rightward, away from the
    // left edge.
    EXPECT_GT(std::cos(Bullet(7, 4).angle / 100.0), 0.5); // from the left edge toward the centre
    // Near the centre a bullet is switched off.
    FillBlock(9, 100, 10, 0, 31500, 24000);
    RunAt(ShotPattern31000, 9, 100, 0);
    EXPECT_EQ(Bullet(9, 50).reserved, 0);
}

// Each run uses a fresh Normal stage with bullet 0 of block 11 at one counter, and the x step
// follows the counter. The step is 250 to counter 23, 150 at 24, 50 from 48 to 60, 0 from 61 to
// 79, then 300 at 80 and 400 at 96.
TEST(Stage3Patterns, ShedderSpeedsByCounter) {
    const int counters[] = {0, 23, 24, 48, 60, 61, 79, 80, 96};
    const int steps[] = {250, 250, 150, 50, 50, 0, 0, 300, 400};
    for (int i = 0; i < 9; ++i) {
        FreshStage(3, 2, 22300);
        FillBlock(11, 300, 39, 0);
        Bullet(11, 0).counter = counters[i];
        RunAt(ShotPattern30800, 11, 300, 0);
        EXPECT_EQ(Bullet(11, 0).x - 32000, steps[i]) << counters[i];
    }
}

// Bullet 0 of block 14 starts the chain at (32000, 20000) on Nightmare. After each frame, any
// bullet that has received an angle is marked reserved.
TEST(Stage3Patterns, BurstChainStopsAtTheFirstGap) {
    FreshStage(3, 4, 22300);
    const int b = 14;
    FillBlock(b, 0, 39, -9999);
    for (BulletRecord& r : Block(b).bullets) r.reserved = 0;
    Bullet(b, 0).reserved = 1;
    Bullet(b, 0).x = 32000, Bullet(b, 0).y = 20000;
    for (int f = 1; f <= 125; ++f) {
        RunAt(ShotPattern30700, b, f);
        for (int k = 1; k < 34; ++k)
            if (Bullet(b, k).angle != -9999) Bullet(b, k).reserved = 1; // as the release does
    }
    // The first link switches off bullet 0, and bullets 1 to 5 take kind 9.
    EXPECT_EQ(Bullet(b, 0).reserved, 0); // switched off by the first link
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(Bullet(b, k).kind, 9) << k;
    Bullet(b, 5).kind = 190;
    RunAt(ShotPattern30700, b, 126);
    // With bullet 5 turned to kind 190, frame 126 gives bullet 6 no angle, so the chain stops
    // there.
    EXPECT_EQ(Bullet(b, 6).angle, -9999);
}

// The emitter aims straight below from (32000, 10000), so the base angle is 157. Each volley's x
// comes from enemy 0's x at that frame, not from the emitter's originX. Five volleys of three
// would fill bullets 0 to 14, so bullet 15 must stay unset after frame 40.
TEST(Stage3Patterns, VolleysComeFromTheBossAsItStands) {
    FreshStage(3, 2, 3000);
    const int b = 52;
    FillBlock(b, 0, 19, -9999);
    for (BulletRecord& r : Block(b).bullets) r.reserved = 0;
    ShotEmitter& e = Block(b).emitter;
    e.originX = 32000, e.originY = 10000, e.aimX = 32000, e.aimY = 40000;
    Enemy(0).x = 30000;
    RunAt(ShotPattern30200, b, 0);
    EXPECT_EQ(Bullet(b, 0).angle, 157);
    EXPECT_EQ(Bullet(b, 1).angle, 157 + 15);
    EXPECT_EQ(Bullet(b, 2).angle, 157 - 15);
    EXPECT_EQ(Bullet(b, 0).x, 30000);
    Enemy(0).x = 34000;
    RunAt(ShotPattern30200, b, 8);
    EXPECT_EQ(Bullet(b, 3).angle, 157 + 0 * 15);
    EXPECT_EQ(Bullet(b, 4).angle, 157 - 15);
    EXPECT_EQ(Bullet(b, 3).x, 34000);
    RunAt(ShotPattern30200, b, 40);
    EXPECT_EQ(Bullet(b, 15).angle, -9999); // five volleys only
}

} // namespace
