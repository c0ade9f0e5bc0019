// Stage 2: boss rows and rewards, the frame rows, the phases' block bookkeeping and the stage's own
// patterns (laser line, braking pair, falling row, carriers, spiral).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "game/content/boss_model.h"
#include "game/content/stage2/stage2.h"
#include "game/play/state.h"
#include "game/shell/state.h"
#include "tests/game/content/stage_fixture.h"

namespace {

using content_test::FillBlock;
using content_test::FreshStage;

// Each case builds a fresh stage 2 at a frame with a boss count and a difficulty, runs the script
// once and reads enemy 0's hp. At frame 1700 with count 5, Easy and Hard both give 399, Normal
// gives 378 and Nightmare gives 420. At frame 4800 on Normal, count 3 gives 1134 and count 13
// gives 403.
TEST(Stage2Blocks, PhaseHpTakesTheStageFactorAndTheDifficulty) {
    struct Case {
        int frame, count, difficulty, hp;
    } cases[] = {
        {1700, 5, 1, 399}, {1700, 5, 2, 378}, {1700, 5, 3, 399}, {1700, 5, 4, 420},
        {4800, 13, 2, 403}, {4800, 13, 4, 448}, {4800, 3, 2, 1134}, {4710, 13, 2, -1},
    };
    for (const Case& c : cases) {
        FreshStage(2, c.difficulty, c.frame, c.count);
        // This is a sentinel: a frame that assigns no hp leaves -1, which is what the 4710 case
        // expects.
        Enemy(0).hp = -1;
        Stage2Script();
        EXPECT_EQ(Enemy(0).hp, c.hp) << c.frame << " count " << c.count << " D" << c.difficulty;
    }
}

// The main boss dies at frame 5500 with a boss count of 1. Stocks {8, 9, 0, 3, 4} become {9, 9, 1,
// 4, 4}, so weapons 0, 2 and 3 gain one while weapons 1 and 4 keep their values. The death also
// clears the phase count.
TEST(Stage2Blocks, MainBossDeathRaisesWeaponStocks) {
    FreshStage(2, 2, 5500, 1);
    const int before[5] = {8, 9, 0, 3, 4};
    // The copy fills exactly the first five ints of weaponStock.
    std::memcpy(Player().weaponStock, before, sizeof before);
    Stage2Script();
    const int after[5] = {9, 9, 1, 4, 4};
    for (int w = 0; w < 5; ++w) EXPECT_EQ(Player().weaponStock[w], after[w]) << w;
    EXPECT_EQ(Enemy(0).x, 32000); // back at its own x after the fan
    EXPECT_EQ(Enemy(0).y, 10000);
    EXPECT_EQ(Enemy(0).deathSeq, 1);
    EXPECT_EQ(Play().BossPhaseCount, 0);
}

// The mid-boss death on Easy places the boss 2000 left of the main boss's 32000 and sets item drop
// 7. It leaves weapon stock 0 at 3, unlike the main boss's death, and sets the phase timer to -60.
TEST(Stage2Blocks, MidBossDeathEndsLeftOfItsPlace) {
    FreshStage(2, 1, 3000, 1);
    Player().weaponStock[0] = 3;
    Stage2Script();
    EXPECT_EQ(Enemy(0).x, 30000);
    EXPECT_EQ(Enemy(0).y, 10000);
    EXPECT_EQ(Enemy(0).itemDrop, 7);
    EXPECT_EQ(Player().weaponStock[0], 3);
    EXPECT_EQ(Play().BossPhaseTimer, -60);
}

// Starting at -210 and incrementing before each call, the script sees frames -209 to 190. The
// music request must come within the first ten of those frames, and none may come later.
TEST(Stage2Script, MusicAndFade) {
    FreshStage(2, 2, -210);
    Shell().RequestedBgm = 0;
    int peak = 0;
    for (int i = 0; i < 400; ++i) {
        ++Play().StageFrame;
        // This check runs before the script's call for frame -199, so it sees only requests made
        // on frames -209 to -200; clearing RequestedBgm afterwards lets the final check catch any
        // later request.
        if (Play().StageFrame == -199) {
            EXPECT_EQ(Shell().RequestedBgm, 3);
            Shell().RequestedBgm = 0;
        }
        Stage2Script();
        peak = std::max(peak, Play().StageFade);
    }
    EXPECT_EQ(Shell().RequestedBgm, 0); // only before frame -200
    // 252 is the highest fade reached over the run, and by frame 190 the fade has settled at -3.
    EXPECT_EQ(peak, 252);
    EXPECT_EQ(Play().StageFade, -3);
}

// Frame 2560 spawns enemy 1 only when the boss count is 0 or below: counts 0 and -1 spawn, count 4
// does not. Frame 1350 spawns whatever the count.
TEST(Stage2Waves, GatedFramesAreLostWhileABossIsCounted) {
    for (int count : {0, 4, -1}) {
        FreshStage(2, 2, 2560, count);
        Stage2Script();
        EXPECT_EQ(Enemy(1).alive, count <= 0 ? 1 : 0) << count;
        // Outside the gate the frame runs whatever the count.
        FreshStage(2, 2, 1350, count);
        Stage2Script();
        EXPECT_EQ(Enemy(1).alive, 1) << count;
    }
}

// RowsAt gives the rows of kStage2Def at one frame in list order, and each row is compared field
// by field with the table.
TEST(Stage2Waves, RowsTypedFromTheList) {
    struct Spawn {
        int kind, type, drop, x, y;
    };
    const struct {
        int frame;
        std::vector<Spawn> rows;
    } cases[] = {
        {35, {{4, 9, 2, 200, -20}, {4, 9, 1, 240, -20}}},
        {235, {{4, 10, 2, 440, -20}, {4, 10, 0, 400, -20}}},
        {860, {{5, 11, 100, 220, 0}}},
        {1350, {{4, 13, 0, 490, 0}, {4, 14, 0, 150, 0}}},
        {3443, {{7, 15, 100, 356, 0}, {6, 15, 100, 197, 0}}},
        {3681, {{4, 13, 0, 520, 0}, {4, 14, 0, 120, 0}}},
        {4501, {{4, 16, 0, 140, 100}, {4, 17, 0, 500, 250}}},
        {4801, {{4, 19, 2, 310, 0}, {4, 18, 2, 330, 0}}},
        {5161, {{4, 19, 2, 310, 0}, {4, 18, 2, 330, 0}}},
    };
    for (const auto& c : cases) {
        const auto rows = content_test::RowsAt(kStage2Def, c.frame);
        // ASSERT ends the whole test here, so the index loop never reads past either vector.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.frame;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, c.rows[i].kind) << c.frame;
            EXPECT_EQ(rows[i].type, c.rows[i].type) << c.frame;
            EXPECT_EQ(rows[i].drop, c.rows[i].drop) << c.frame << " row " << i;
            EXPECT_EQ(rows[i].x, c.rows[i].x) << c.frame;
            EXPECT_EQ(rows[i].y, c.rows[i].y) << c.frame;
        }
    }
    // Frame 4791 has no rows at all.
    EXPECT_TRUE(content_test::RowsAt(kStage2Def, 4791).empty());
    // 40 + 1 + 9 + 32 + 1 + 5 + 1 + 17 + 20 + 2 + 50 + 40 enemies.
    EXPECT_EQ(content_test::SpawnCount(kStage2Def, 4), 218);
    // The frame counts add up to 128 distinct frames with rows, against 218 enemies spawned at
    // difficulty 4.
    EXPECT_EQ(content_test::FramesWithRows(kStage2Def).size(), 20u + 1 + 9 + 16 + 1 + 5 + 2 + 1 + 15 + 10 + 1 + 25 + 20 + 2);
}

// On Hard with a long timer and positive hp the phase keeps running for 500 ages. A burst is seen
// whenever BurstBlock rises, and it records where that burst started.
TEST(Stage2Phases, LaserBurstsTakeTheirOwnBlocks) {
    // Hard: bursts of 16 on blocks 0-15, 16-31, 32-47, then from 0 again; the stream keeps to 60..95.
    FreshStage(2, 3, 3000);
    Play().BossPhaseTimer = 5000;
    Enemy(0).hp = 100;
    std::vector<int> burstStarts;
    int streamLow = 1000, streamHigh = -1;
    for (int a = 1; a <= 500; ++a) {
        Enemy(0).age = a;
        // After the burst on 32..47, BurstBlock is 48; the next burst from 0 leaves 16, which is
        // not above 48. So any value of 40 or more is read as 0, letting that rise count.
        const int before = a == 1 || Play().BurstBlock >= 40 ? 0 : Play().BurstBlock; // after the wrap
        BossPhase20002(0);
        // BurstBlock points just past the last block a burst took, so the start is 16 less: 32
        // after a burst on 16..31.
        if (Play().BurstBlock > before) burstStarts.push_back(Play().BurstBlock - 16);
        // Age 1 is left out of the stream range and only later ages are held to it.
        if (a > 1) {
            streamLow = std::min(streamLow, Play().BossShotStream);
            streamHigh = std::max(streamHigh, Play().BossShotStream);
        }
    }
    EXPECT_EQ(burstStarts, (std::vector<int>{0, 16, 32, 0, 16}));
    EXPECT_GE(streamLow, 60);
    EXPECT_LE(streamHigh, 96);
}

// Each case runs a phase over ages first..last with the player at the boss's x, and counts the
// rise of BossShotStream from 5. For example, 20004 on Nightmare gives 5 starts over ages 1 to 4
// but only 1 on Easy, and 20007 gives 4 at age 161 on Easy and 8 at age 1 on Nightmare.
TEST(Stage2Phases, StartsPerCycle) {
    struct Case {
        void (*phase)(int);
        int difficulty, first, last, starts;
    } cases[] = {
        {BossPhase20004, 4, 1, 4, 5}, // m = 1, 2, 3 and twice at 4
        {BossPhase20004, 1, 1, 4, 1},
        {BossPhase20006, 1, 1, 1, 3},  {BossPhase20006, 4, 101, 101, 6},
        {BossPhase20007, 1, 161, 161, 4}, {BossPhase20007, 4, 1, 1, 8},
        {BossPhase20008, 2, 10, 10, 3}, // two rings and a spiral
    };
    for (const Case& c : cases) {
        FreshStage(2, c.difficulty, 5500);
        Play().BossPhaseTimer = 5000;
        Enemy(0).hp = 100;
        Player().x = Enemy(0).x;
        Play().BossShotStream = 5;
        for (int a = c.first; a <= c.last; ++a) {
            Enemy(0).age = a;
            c.phase(0);
        }
        // Each start advances the stream by one, so the rise from 5 is the number of starts; no
        // case in the table reaches a wrap.
        EXPECT_EQ(Play().BossShotStream - 5, c.starts) << c.difficulty << " " << c.first;
    }
}

// In 20003 at age 186, a start from 91 ends at 0. In 20008 at age 10, stream 40 first wraps to 0
// and then its three starts (two rings and a spiral, as in the table above) leave 3.
TEST(Stage2Phases, StreamWrapsBeforeOrAfterTheShots) {
    // 20003 wraps after its shots (a start at 91 leaves 0), 20008 before them (40 wraps first).
    FreshStage(2, 2, 5500);
    Play().BossPhaseTimer = 5000;
    Enemy(0).hp = 100;
    Enemy(0).age = 186;
    Play().BossShotStream = 91;
    BossPhase20003(0);
    EXPECT_EQ(Play().BossShotStream, 0);
    Enemy(0).age = 10;
    Play().BossShotStream = 40;
    BossPhase20008(0);
    EXPECT_EQ(Play().BossShotStream, 3);
}

// The helper sets the emitter's frame and then runs the pattern on block b with argument k; every
// pattern test drives time through this frame.
void RunAt(void (*pattern)(int, int), int b, int f, int k = 0) {
    Block(b).emitter.frame = f;
    pattern(b, k);
}

// On block 12 with the emitter at (32000, 10000), frame 0 lays out a still line. Frames 1 to 59
// move nothing, frame 60 switches the line's kinds, and by frame 140 the whole block is released.
TEST(Stage2Patterns, LaserLineTimeline) {
    FreshStage(2, 2, 5000);
    const int b = 12;
    ShotEmitter& e = Block(b).emitter;
    e.inUse = 1, e.originX = 32000, e.originY = 10000;
    RunAt(ShotPattern20200, b, 0);
    // For block 12, 12 * 16014 / 720 is 192192 / 720, which integer division truncates to 266, so
    // every line bullet takes angle 266.
    const int theta = b * 16014 / 720;
    EXPECT_EQ(Bullet(b, 0).kind, 110);
    EXPECT_EQ(Bullet(b, 0).grazable, 1);
    for (int k = 1; k < kBulletsPerBlock; ++k) {
        const BulletRecord& r = Bullet(b, k);
        ASSERT_EQ(r.kind, 118);
        EXPECT_EQ(r.reserved, 1);
        EXPECT_EQ(r.grazable, 0);
        EXPECT_EQ(r.angle, theta);
    }
    // Bullets 1 and 2 stand 3 and 6 px from the origin on opposite sides of it.
    EXPECT_LT((Bullet(b, 1).x - 32000) * (Bullet(b, 2).x - 32000), 0);
    const int x5 = Bullet(b, 5).x;
    for (int f = 1; f < 60; ++f) RunAt(ShotPattern20200, b, f);
    EXPECT_EQ(Bullet(b, 5).x, x5); // nothing moves
    // By the end of the still frames, shot sound 2 has been marked as played.
    EXPECT_EQ(Play().enemyShotSoundPlayed[2], 1);
    RunAt(ShotPattern20200, b, 60);
    EXPECT_EQ(Bullet(b, 0).kind, 100);
    for (int k = 1; k < kBulletsPerBlock; ++k) {
        EXPECT_EQ(Bullet(b, k).kind, 108);
        // Only bullets 2, 5, 8 and so on (k mod 3 = 2) become grazable after the switch.
        EXPECT_EQ(Bullet(b, k).grazable, k % 3 == 2 ? 1 : 0) << k;
    }
    for (int f = 61; f <= 140; ++f) RunAt(ShotPattern20200, b, f);
    // After frames 61 to 140, every bullet of the block has reserved 0.
    for (const BulletRecord& r : Block(b).bullets) EXPECT_EQ(r.reserved, 0);
}

// On Nightmare, bullet 0 of block 20 starts at (32000, 24000) with the aim straight below. Each
// counter gets one step, measured as the distance moved: 400 up to counter 14, 300 at 15, 100 from
// 45 to 59, 0 at 60, then 100 at 75 and 200 at 90.
TEST(Stage2Patterns, BrakingPairStopsThenTurnsOnTheAim) {
    FreshStage(2, 4, 5000);
    const int b = 20;
    FillBlock(b, 200, 73, 0);
    ShotEmitter& e = Block(b).emitter;
    e.aimX = 32000, e.aimY = 44000; // straight below the bullets
    const int counters[] = {0, 14, 15, 45, 59, 60, 75, 90};
    const int steps[] = {400, 400, 300, 100, 100, 0, 100, 200};
    for (int i = 0; i < 8; ++i) {
        FillBlock(b, 200, 73, 0);
        Bullet(b, 0).counter = counters[i];
        RunAt(ShotPattern20410, b, 200);
        const BulletRecord& r = Bullet(b, 0);
        // For a move that is straight down or sideways, the sum of the two offsets is the whole
        // step, e.g. 300 at counter 15.
        EXPECT_EQ(std::abs(r.x - 32000) + std::abs(r.y - 24000), steps[i]) << counters[i];
    }
    // At counter 60 the pairs take +10, 0 and -10 about the aim on Hard and Nightmare.
    FillBlock(b, 200, 73, 0);
    for (int k = 0; k < 6; ++k) Bullet(b, k).counter = 60;
    RunAt(ShotPattern20410, b, 200);
    // Pairs 0-1, 2-3 and 4-5 take 157 + 10, 157 and 157 - 10, where 157 is the angle toward the
    // aim straight below, in hundredths of a radian.
    const int expected[] = {167, 167, 157, 157, 147, 147};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(Bullet(b, k).angle, expected[k]) << k;
}

// Block 30 on Easy with side k = 0: bullet 4 at counter 0 spreads sideways only. From counter 60
// on, bullet 0 falls down and to the left, each axis capped at (1 + 4) * 50 = 250 a frame; side 1
// mirrors it to the right.
TEST(Stage2Patterns, FallingRowSpreadsThenFallsUpToTheCap) {
    FreshStage(2, 1, 5000);
    const int b = 30;
    FillBlock(b, 200, 70, 0);
    Bullet(b, 4).counter = 0;
    RunAt(ShotPattern20500, b, 200, 0);
    // Positions are in hundredths of a pixel, so 750 is 7.5 px.
    EXPECT_EQ(Bullet(b, 4).x - 32000, 750); // bullet 4 starts at 7.5 px a frame
    EXPECT_EQ(Bullet(b, 4).y, 24000);
    // Falling: from counter 60 down, outward (left for side 0), never more than (D + 4) * 50 a frame.
    for (int c : {60, 61, 100, 250, 400}) {
        FillBlock(b, 200, 70, 0);
        Bullet(b, 0).counter = c;
        RunAt(ShotPattern20500, b, 200, 0);
        const int dx = Bullet(b, 0).x - 32000, dy = Bullet(b, 0).y - 24000;
        EXPECT_LE(dx, 0) << c;
        EXPECT_GE(dy, 0) << c;
        EXPECT_LE(-dx, 250) << c;
        EXPECT_LE(dy, 250) << c;
        if (dx != 0 && dy != 0) {
            // Past 157 the angle's cosine turns negative, so a bullet moving down and left must
            // face beyond straight down.
            EXPECT_GT(Bullet(b, 0).angle, 157) << "faces down and to the left";
        }
    }
    FillBlock(b, 200, 70, 0);
    Bullet(b, 0).counter = 400;
    RunAt(ShotPattern20500, b, 200, 1);
    // At counter 400 the fall has reached the cap, 250, on side 1.
    EXPECT_EQ(Bullet(b, 0).y - 24000, 250);
    EXPECT_GT(Bullet(b, 0).x, 32000);
}

// Block 17 starts with every angle at -9999 as a "not dropped" marker, and bullet 199 acts as the
// carrier. Over 80 frames, the test records each frame on which a new bullet receives an angle.
// Drops land where f mod 15 equals 17 mod 15 = 2.
TEST(Stage2Patterns, CarrierDropsCrossesEveryFifteenFrames) {
    for (int d : {2, 3}) {
        FreshStage(2, d, 5000);
        const int b = 17;
        FillBlock(b, 0, 74, -9999);
        for (BulletRecord& r : Block(b).bullets) r.reserved = 0;
        Bullet(b, 199).kind = 84; // raised on its first frame
        Bullet(b, 199).angle = 100;
        std::vector<int> dropFrames;
        std::set<int> dropped;
        for (int f = 1; f <= 80; ++f) {
            RunAt(ShotPattern20600, b, f, 0);
            for (int i = 0; i < 199; ++i)
                if (Bullet(b, i).angle != -9999 && dropped.insert(i).second && (dropFrames.empty() || dropFrames.back() != f))
                    dropFrames.push_back(f);
        }
        // b mod 15 = 2: drops at 17, 32, 47, 62, 77; two bullets (1, 3) or four (0..3) each.
        EXPECT_EQ(dropFrames, (std::vector<int>{17, 32, 47, 62, 77})) << d;
        // Five drops give 10 bullets at two a drop on Normal and 20 at four a drop on Hard.
        EXPECT_EQ(dropped.size(), d > 2 ? 20u : 10u);
        EXPECT_EQ(Bullet(b, 1).angle, 0);
        EXPECT_EQ(Bullet(b, 3).angle, 314);
        if (d > 2) {
            EXPECT_EQ(Bullet(b, 2).angle, 414);
        }
    }
    // A carrier of another kind (or cancelled) drops nothing.
    FreshStage(2, 3, 5000);
    FillBlock(17, 0, 190, -9999);
    for (int f = 1; f <= 40; ++f) RunAt(ShotPattern20700, 17, f, 0);
    EXPECT_EQ(Bullet(17, 1).angle, -9999);
}

// On Nightmare the carrier in bullet 199 of block 98 runs pattern 20700 for 2600 frames. Its kind
// stays 86 and its x stays 32000. The drops stop at bullet 198, and block 99 must come out byte
// for byte as it went in.
TEST(Stage2Patterns, FrozenCarrierStaysInsideItsBlock) {
    // A hit on the player releases the carrier but leaves its kind: the drops go on from where it
    // stopped for the whole phase, and must not reach past bullet 198.
    FreshStage(2, 4, 5000);
    const int b = 98;
    FillBlock(b, 0, 81, 0);
    for (BulletRecord& r : Block(b).bullets) r.reserved = 0;
    Bullet(b, 199).kind = 86;
    // The copy is taken before the run so the byte compare afterwards can show any write into
    // block 99.
    const ShotBlock next = Block(99);
    for (int f = 1; f <= 2600; ++f) RunAt(ShotPattern20700, b, f, 0);
    EXPECT_EQ(Bullet(b, 199).kind, 86);
    EXPECT_EQ(Bullet(b, 199).x, 32000);
    EXPECT_EQ(std::memcmp(&Block(99), &next, sizeof next), 0);
    // At four bullets a drop, drop k = 49 with j = 2 lands on 4 * 49 + 2 = 198, the last index
    // below the carrier's 199.
    EXPECT_EQ(Bullet(b, 198).angle, 314); // the last drop that fits (k = 49, j = 2)
    EXPECT_EQ(Bullet(b, 199).angle, 0);
}

// On Easy, frames 0 to 260 fill bullets 0 to 129 of block 44 and leave bullet 130 untouched. Each
// angle is the score mod 360 plus 20 per bullet; the score 1234567 is 360 * 3429 + 127.
TEST(Stage2Patterns, SpiralTurnsTwentyABullet) {
    FreshStage(2, 1, 5000);
    Player().score = 1234567; // mod 360 = 127
    const int b = 44;
    FillBlock(b, 0, 83, -9999);
    for (BulletRecord& r : Block(b).bullets) r.reserved = 0;
    for (int f = 0; f <= 260; ++f) RunAt(ShotPattern20800, b, f);
    // The angles are not reduced: bullet 129 expects 127 + 2580 = 2707.
    for (int k = 0; k < 130; ++k) EXPECT_EQ(Bullet(b, k).angle, 127 + 20 * k);
    EXPECT_EQ(Bullet(b, 130).angle, -9999);
}

} // namespace
