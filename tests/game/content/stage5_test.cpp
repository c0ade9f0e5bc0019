// Stage 5: its three boss blocks (HP, rows, ranges, deaths), the wave rows and their gates, the
// phases' block counts and streams, and its own patterns on their blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/content/boss_model.h"
#include "game/content/stage5/stage5.h"
#include "game/play/state.h"
#include "tests/game/content/stage45_block_fixture.h"
#include "tests/game/content/stage_fixture.h"

namespace {

using content_test::BlockFrame;
using content_test::FreshBoss;
using content_test::FreshStage;
using content_test::Taken;

// Counts item records whose inUse is exactly 1, across all kItemRecords, whichever code put them
// there.
int ItemsPresent() {
    int n = 0;
    for (int i = 0; i < kItemRecords; ++i) n += Item(i).inUse == 1;
    return n;
}

// Starts at slot 1, so the boss in slot 0 never counts and only wave spawns and summons are seen.
int EnemiesAlive() {
    int n = 0;
    for (int s = 1; s < kEnemySlots; ++s) n += Enemy(s).alive;
    return n;
}

// --- Boss blocks ---

TEST(Stage5Blocks, PhaseHpByDifficulty) {
    struct Case {
        int frame, count, difficulty, hp;
    } cases[] = {
        {3000, 5, 1, 997},  {3000, 5, 4, 1200}, {3000, 3, 2, 1080}, {7000, 5, 3, 1140}, {9700, 17, 2, 621},
        {9700, 17, 4, 825}, {9700, 3, 2, 2160}, {9700, 3, 4, 2400}, {9700, 9, 1, 684},
    };
    for (const Case& c : cases) {
        FreshStage(5, c.difficulty, c.frame, c.count);
        Stage5Script();
        // The stream message names the case, because the table repeats frames with different
        // counts and difficulties.
        EXPECT_EQ(Enemy(0).hp, c.hp) << c.frame << " count " << c.count << " D" << c.difficulty;
        EXPECT_EQ(Play().BossGaugeMax, c.hp);
        EXPECT_EQ(Play().BossPhaseCount, c.count - 1);
    }
}

// The row at frame 7000 with count 5 sets a home height that grows with difficulty. For example,
// D3 gives 11000 + 3000 = 14000.
TEST(Stage5Blocks, RowsHomesAndStreams) {
    for (int d = 1; d <= 4; ++d) {
        FreshStage(5, d, 7000, 5);
        Stage5Script();
        EXPECT_EQ(Enemy(0).BehaviourType, 50003);
        EXPECT_EQ(Play().BossHomeY, 11000 + 1000 * d);
        EXPECT_EQ(Play().NextPhaseRate, 4);
    }
    // The stream is preset to 50 so the test can see that this block resets it to 0 rather than
    // leaving it alone.
    FreshStage(5, 2, 9700, 9);
    Play().BossShotStream = 50;
    Stage5Script();
    EXPECT_EQ(Enemy(0).BehaviourType, 50009);
    EXPECT_EQ(Play().BossShotStream, 0);
    EXPECT_EQ(Play().BossPhaseTimer, 1800);
    // The home height is preset to 777 and must survive, so this block sets no home. It only
    // copies NextPhaseRate into PhaseRate.
    FreshStage(5, 2, 9700, 3);
    Play().BossHomeY = 777;
    Play().NextPhaseRate = 4;
    Stage5Script();
    EXPECT_EQ(Enemy(0).BehaviourType, 50012);
    EXPECT_EQ(Play().BossHomeY, 777);
    EXPECT_EQ(Play().PhaseRate, 4);
    EXPECT_EQ(Play().NextPhaseRate, 4);
}

TEST(Stage5Blocks, EachBlockRunsOnlyInsideItsFrames) {
    struct Case {
        int frame, type; // 0: no phase starts
    } cases[] = {{5999, 50001}, {6000, 0}, {6001, 50003}, {8999, 50003}, {9000, 0}, {9001, 50005}};
    for (const Case& c : cases) {
        // Frames past 9000 get count 17 and the rest get 5, each a count the block at that frame
        // accepts.
        FreshStage(5, 2, c.frame, c.frame > 9000 ? 17 : 5);
        Enemy(0).BehaviourType = 0;
        Stage5Script();
        EXPECT_EQ(Enemy(0).BehaviourType, c.type) << c.frame;
    }
}

// Count 1 with a hittable boss takes the death path instead of a phase start.
TEST(Stage5Deaths, MidBossDropsElevenItemsAndIsGone) {
    FreshStage(5, 2, 3000, 1);
    Enemy(0).hittable = 1;
    Stage5Script();
    EXPECT_EQ(ItemsPresent(), 11);
    EXPECT_EQ(Enemy(0).x, 32000);
    EXPECT_EQ(Enemy(0).y, 8000); // 20 px above where it was
    EXPECT_EQ(Enemy(0).alive, 0);
    EXPECT_EQ(Enemy(0).deathSeq, 1);
    // The mid-boss death leaves a timer of -60 and a count of 0.
    EXPECT_EQ(Play().BossPhaseTimer, -60);
    EXPECT_EQ(Play().BossPhaseCount, 0);
}

// The stage boss at count 1 dies once and is made unhittable, so a second hit finds nothing to
// kill.
TEST(Stage5Deaths, BossDropsTwentyItemsAndCannotBeKilledAgain) {
    FreshStage(5, 3, 9800, 1);
    Enemy(0).hittable = 1;
    Stage5Script();
    EXPECT_EQ(ItemsPresent(), 20);
    EXPECT_EQ(Enemy(0).x, 33000);
    EXPECT_EQ(Enemy(0).y, 8000);
    EXPECT_EQ(Enemy(0).hittable, 0);
    EXPECT_EQ(Enemy(0).deathSeq, 1);
    // The stage end waits 60 frames and the gauge is hidden.
    EXPECT_EQ(Play().StageEndDelay, 60);
    EXPECT_EQ(Play().BossGaugeShown, 0);
}

// --- Waves ---

TEST(Stage5Waves, RowsAndTheirCounts) {
    // Collects every row whose frame matches exactly, in table order. A frame with no row gives an
    // empty vector.
    auto rowsAt = [](int frame) {
        std::vector<Wave> out;
        for (int i = 0; i < kStage5WaveCount; ++i)
            if (kStage5Waves[i].frame == frame) out.push_back(kStage5Waves[i]);
        return out;
    };
    // Counts rows that spawn something at the given difficulty over an inclusive frame range.
    // Event rows and rows needing a higher minDifficulty are skipped.
    auto spawnsIn = [&](int from, int to, int difficulty) {
        int n = 0;
        for (int f = from; f <= to; ++f)
            for (const Wave& w : rowsAt(f)) n += !w.event && w.minDifficulty <= difficulty;
        return n;
    };
    EXPECT_TRUE(rowsAt(40).empty());
    EXPECT_EQ(spawnsIn(10, 70, 1), 12);
    int kind29 = 0;
    for (int f = 720; f <= 1440; ++f)
        for (const Wave& w : rowsAt(f)) kind29 += w.kind == 29;
    EXPECT_EQ(kind29, 60); // 20 trios
    EXPECT_EQ(spawnsIn(2840, 5161, 1), 90);                          // ten groups of nine
    EXPECT_EQ(rowsAt(8288).size(), 4u);                              // two rows meet
    // The row at 8929 needs difficulty 2: Easy sees none of it, Normal sees two spawns.
    EXPECT_EQ(spawnsIn(8929, 8929, 1), 0);
    EXPECT_EQ(spawnsIn(8929, 8929, 2), 2);
    const std::vector<Wave> first = rowsAt(10);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ((std::vector<int>{first[0].kind, first[0].type, first[0].drop, first[0].x, first[0].y}),
              (std::vector<int>{24, 53, 0, 240, -20}));
    EXPECT_EQ((std::vector<int>{first[1].drop, first[1].x}), (std::vector<int>{1, 200}));
    const std::vector<Wave> group = rowsAt(3321);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ((std::vector<int>{group[0].type, group[0].drop, group[0].x, group[0].y}),
              (std::vector<int>{62, 1, 510, 40}));
}

TEST(Stage5Waves, GatedFramesAreLostWhileAMidBossLives) {
    struct Case {
        int frame, count;
        bool spawns;
    } cases[] = {{3080, 2, false}, {3080, 0, true}, {5940, 2, true}, {7988, 4, false}, {7988, 0, true},
                 {1051, 2, true}};
    for (const Case& c : cases) {
        // At 3080 and 7988 a live mid-boss (count above 0) stops the spawn. Frame 1051 is outside
        // any gate, so count 2 still spawns there.
        FreshStage(5, 2, c.frame, c.count);
        Play().PhaseWaitTimer = 100; // keeps the boss blocks still
        Stage5Script();
        EXPECT_EQ(EnemiesAlive() > 0, c.spawns) << c.frame << " count " << c.count;
    }
}

// --- Phases ---

// Blocks started at each age (the stream moves by one per block, upward or down).
std::vector<int> BlocksAtAges(void (*phase)(int), const std::vector<int>& ages) {
    std::vector<int> out;
    // The timer and the hit points reset in the loop are kept high so the phase only fires and
    // does not end during the probe.
    Play().BossPhaseTimer = 100000;
    for (int a : ages) {
        Enemy(0).hp = 1000;
        Enemy(0).age = a;
        Play().BossShotStream = 5;
        phase(0);
        // The stream may move up or down, so only the distance from 5 counts. For example, 5 to 9
        // or 5 to 1 both give 4 blocks.
        out.push_back(std::abs(Play().BossShotStream - 5));
    }
    return out;
}

TEST(Stage5Phases, BlocksStartedInOneFrame) {
    struct Case {
        void (*phase)(int);
        int difficulty;
        std::vector<int> ages, blocks;
    } cases[] = {
        {BossPhase50004, 2, {1, 3, 401}, {4, 0, 4}},
        {BossPhase50004, 3, {1, 3, 2}, {4, 4, 0}},
        {BossPhase50007, 2, {361, 1, 11, 301}, {7, 1, 1, 0}},
        {BossPhase50008, 4, {1, 11, 121, 5}, {5, 1, 5, 0}},
        {BossPhase50011, 1, {3, 203, 4}, {16, 16, 0}},
        {BossPhase50012, 1, {330, 810}, {8, 8}},
        {BossPhase50012, 2, {330, 161}, {16, 1}},
        {BossPhase50009, 4, {1, 61, 121, 3, 63}, {4, 4, 4, 1, 1}},
    };
    for (const Case& c : cases) {
        // The case lists pair each age with the blocks started at it. BossPhase50012 on D2 starts
        // 16 at age 330 but only 1 at 161.
        FreshStage(5, c.difficulty, 9800);
        EXPECT_EQ(BlocksAtAges(c.phase, c.ages), c.blocks) << "D" << c.difficulty;
    }
}

TEST(Stage5Phases, StreamsStayInsideTheTableForAWholePhase) {
    struct Case {
        void (*phase)(int);
        int timer, start;
    } cases[] = {
        {BossPhase50001, 900, 1},   {BossPhase50002, 1080, 1},  {BossPhase50003, 900, 1},   {BossPhase50004, 1080, 1},
        {BossPhase50005, 1200, 1},  {BossPhase50006, 1800, 1},  {BossPhase50007, 1960, 1},  {BossPhase50008, 1200, 1},
        {BossPhase50009, 1800, 0},  {BossPhase50010, 1800, 1},  {BossPhase50011, 1800, 1},  {BossPhase50012, 1960, 1},
    };
    for (const Case& c : cases)
        for (int d = 1; d <= 4; ++d) {
            FreshStage(5, d, 9800);
            Play().BossShotStream = c.start;
            Play().BossPhaseTimer = 100000;
            for (int a = 1; a <= c.timer; ++a) {
                Enemy(0).hp = 1000;
                Enemy(0).age = a;
                c.phase(0);
                ASSERT_GE(Play().BossShotStream, 0) << "D" << d << " age " << a;
                ASSERT_LE(Play().BossShotStream, 99) << "D" << d << " age " << a;
            }
        }
}

TEST(Stage5Phases, LastPhaseSwoopsFromThePlayersSide) {
    // One player x is left of the centre 32000 and one is right, so both swoop directions are
    // covered.
    for (int px : {20000, 50000}) {
        FreshStage(5, 2, 9800);
        Player().x = px;
        Play().BossPhaseTimer = 100000;
        // Of these 89 frames, only the last 59 move the boss. The first 30 leave it at the centre.
        for (int a = 1; a <= 89; ++a) {
            Enemy(0).age = a;
            Enemy(0).hp = 1000;
            BossPhase50012(0);
        }
        // From the centre, 59 frames of 2.6 px sideways (away from the player's half) and 3 px down.
        EXPECT_EQ(Enemy(0).x, px <= 32000 ? 32000 - 59 * 260 : 32000 + 59 * 260);
        EXPECT_EQ(Enemy(0).y, 10000 + 59 * 300);
    }
}

// --- Patterns ---

TEST(Stage5Patterns, BouncingFourStayInsideTheirBox) {
    for (int d = 1; d <= 4; ++d)
        for (int id : {50310, 50410}) {
            FreshBoss(d);
            // The two patterns run on different blocks, 81 and 84, each with its own third
            // argument.
            const int b = id == 50310 ? 81 : 84;
            StartBossShot(b, 0, id == 50310 ? 26 : 36, id);
            for (int t = 0; t < 2000; ++t) {
                BlockFrame(b);
                for (int i = 0; i < 4; ++i) {
                    const BulletRecord& r = Bullet(b, i);
                    if (!r.reserved) continue;
                    // The box spans x 14000..50000 and y 2000..46000, with 350 units of slack on
                    // each side.
                    ASSERT_TRUE(r.x >= 14000 - 350 && r.x <= 50000 + 350 && r.y >= 2000 - 350 && r.y <= 46000 + 350)
                        << id << " D" << d << " bullet " << i << " at " << r.x << "," << r.y;
                }
            }
            // Taken reports 4 for every case except 50410 on D1, which reports 2.
            EXPECT_EQ(Taken(b), id == 50410 && d == 1 ? 2 : 4) << id << " D" << d;
        }
}

TEST(Stage5Patterns, HeldFanRidesWithTheBossAndVanishes) {
    FreshBoss(2);
    const int b = 20;
    StartBossShot(b, 0, 9, 51012);
    for (int f = 0; f < 100; ++f) {
        Enemy(0).x = 30000 + 10 * f;
        BlockFrame(b);
        for (int i = 0; i < 90; ++i) {
            const BulletRecord& r = Bullet(b, i);
            // Six bullets are released every two frames, so bullet 89 is freed at frame 28. Each
            // stays reserved for 62 frames, so bullet 0 holds from frame 0 to frame 61.
            const int released = 2 * (i / 6);
            ASSERT_EQ(r.reserved, f >= released && f < released + 62 ? 1 : 0) << "bullet " << i << " at " << f;
            if (r.reserved && f < 60) {
                ASSERT_EQ(r.x, Enemy(0).x);
            }
        }
    }
}

TEST(Stage5Patterns, FanReboundsAFewOfEveryForty) {
    const int rebound[] = {2, 4, 6, 7};
    for (int d = 1; d <= 4; ++d) {
        FreshBoss(d);
        const int b = 30;
        StartBossShot(b, 0, 9, 51000);
        std::vector<bool> turned(90, false);
        for (int f = 0; f < 200; ++f) {
            BlockFrame(b);
            for (int i = 0; i < 90; ++i)
                if (Bullet(b, i).reserved && Bullet(b, i).kind == 19) turned[i] = true;
        }
        // A bullet turns to kind 19 when i % 40 is at most that difficulty's limit. On D1, bullets
        // 0..2, 40..42 and 80..82 turn.
        for (int i = 0; i < 90; ++i) EXPECT_EQ(turned[i], i % 40 <= rebound[d - 1]) << "D" << d << " bullet " << i;
    }
}

TEST(Stage5Patterns, TrailStopsWhenItsLeaderIsCancelled) {
    FreshBoss(3);
    const int b = 40;
    StartBossShot(b, 0, 75, 50810);
    for (int f = 0; f < 31; ++f) BlockFrame(b);
    // After 31 frames bullet 199 holds kind 85 and bullet 3 is already out.
    EXPECT_EQ(Bullet(b, 199).kind, 85);
    EXPECT_EQ(Bullet(b, 3).reserved, 1);
    // Changing the leader's kind to 190 cancels it.
    Bullet(b, 199).kind = 190;
    for (int f = 31; f < 80; ++f) BlockFrame(b);
    // Bullets 4 and 5 are never released after the leader is gone.
    EXPECT_EQ(Bullet(b, 4).reserved, 0);
    EXPECT_EQ(Bullet(b, 5).reserved, 0);
}

} // namespace
