// The stage machinery on stage 1's record: boss blocks and phase starts, the final step, scroll, fade
// and the frame rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "game/content/content.h"
#include "game/content/stage1/stage1.h"
#include "game/content/stage_script.h"
#include "game/play/play.h"
#include "game/play/state.h"
#include "tests/game/content/stage_fixture.h"

namespace {

using content_test::FreshStage;

// A fresh stage 1 run at `frame` with a boss count waiting to be started.
void SetUpStage1(int difficulty, int frame, int count) { FreshStage(1, difficulty, frame, count); }

// Each case starts from a fresh stage 1 run with the boss count waiting and runs one script step.
// Frame 1700 with count 5 gives 412 on every difficulty. Frame 4821 with count 9 gives 475, 450,
// 475 and 500 for difficulties 1 to 4. The gauge maximum must equal the new hit points, and the
// count must drop by one, which shows a phase really started.
TEST(StageBossBlock, PhaseHpByDifficulty) {
    // The mid-boss takes no difficulty factor in stage 1; Normal gives the main boss less than Easy.
    struct Case {
        int frame, count, difficulty, hp;
    } cases[] = {
        {1700, 5, 1, 412}, {1700, 5, 2, 412}, {1700, 5, 3, 412}, {1700, 5, 4, 412},
        {4821, 9, 1, 475}, {4821, 9, 2, 450}, {4821, 9, 3, 475}, {4821, 9, 4, 500},
    };
    for (const Case& c : cases) {
        SetUpStage1(c.difficulty, c.frame, c.count);
        Stage1Script();
        // The frame and difficulty go into the failure message, so a wrong value can be traced to
        // its case.
        EXPECT_EQ(Enemy(0).hp, c.hp) << c.frame << " D" << c.difficulty;
        EXPECT_EQ(Play().BossGaugeMax, c.hp);
        EXPECT_EQ(Play().BossPhaseCount, c.count - 1);
    }
}

// Age, both drifts and the wait timer start from values other than zero. The expectations below
// can then only pass if the phase start resets them. A wait of 0 is what lets the start go ahead,
// as the wait cases further down show.
TEST(StageBossBlock, PhaseStartSetsTheRow) {
    SetUpStage1(2, 4821, 11);
    Enemy(0).age = 77;
    Play().BossDriftX = 1;
    Play().BossDriftYCount = -1;
    Play().PhaseWaitTimer = 0;
    Stage1Script();
    EXPECT_EQ(Enemy(0).BehaviourType, 10003);
    // The running timer and its start value both get 1200, so the phase begins with a full timer.
    EXPECT_EQ(Play().BossPhaseTimer, 1200);
    EXPECT_EQ(Play().BossPhaseTimerStart, 1200);
    EXPECT_EQ(Enemy(0).age, 0);
    EXPECT_EQ(Play().BossDriftX, 0);
    EXPECT_EQ(Play().BossDriftYCount, 0);
    EXPECT_EQ(Play().StakeActive, 1);
    EXPECT_EQ(Play().PhaseBonusIntact, 1);
    EXPECT_EQ(Play().BossKillSoundFlag, 1);
    EXPECT_EQ(Play().PhaseStake, 3);
    EXPECT_EQ(Play().BossShotStream, 1);
    // The home position is where FreshStage put the body, (320, 100) px in hundredths of a pixel.
    EXPECT_EQ(Play().BossHomeX, 32000);
    EXPECT_EQ(Play().BossHomeY, 10000);
}

TEST(StageBossBlock, RateInForceFollowsTheRowBefore) {
    // The rate in force is the one the previous phase announced: 1 for 10003, then 2, 1, 2, 4.
    SetUpStage1(4, 4821, 11);
    const int expected[] = {1, 2, 1, 2, 4};
    const int types[] = {10003, 10004, 10005, 10006, 10007};
    for (int i = 0; i < 5; ++i) {
        Stage1Script();
        EXPECT_EQ(Enemy(0).BehaviourType, types[i]);
        EXPECT_EQ(Play().PhaseRate, expected[i]) << types[i];
        // The script's start takes the count from 11 to 10, and this line takes it to 9. Each pass
        // therefore meets an odd count again (11, 9, 7, 5, 3), and each pass starts the next phase
        // type.
        Play().BossPhaseCount -= 1; // the phase's end
        ++Play().StageFrame;
    }
}

// Each case shows whether a phase starts. The wait timer must be 0 or below (0 and -5 start, 1
// does not). The frame must fall in the block's range: at count 11, 4821 starts and 4720 does not;
// at count 5, 4699 starts and 4700 and 4710 do not. The count must be odd, and neither -1 nor 0
// starts anything.
TEST(StageBossBlock, WaitsForTheTimerTheRangeAndAnOddCount) {
    struct Case {
        int frame, count, wait;
        bool starts;
    } cases[] = {
        {4821, 11, 0, true},  {4821, 11, 1, false}, {4821, 11, -5, true}, {4720, 11, 0, false},
        {4700, 5, 0, false},  {4699, 5, 0, true},   {4710, 5, 0, false},  {4821, 10, 0, false},
        {4821, -1, 0, false}, {1700, 0, 0, false},
    };
    for (const Case& c : cases) {
        SetUpStage1(2, c.frame, c.count);
        Play().PhaseWaitTimer = c.wait;
        Stage1Script();
        // A start is detected only by the count having changed from the value set up.
        EXPECT_EQ(Play().BossPhaseCount != c.count, c.starts) << c.frame << " " << c.count << " " << c.wait;
    }
}

// No phase row exists for count 13. The step still lowers the count and scales the hit points by
// 5/4, but it leaves the behaviour type at 0.
TEST(StageBossBlock, AnOddCountTheTableLacksKeepsTheHp) {
    SetUpStage1(4, 4821, 13);
    Enemy(0).hp = 80;
    Enemy(0).BehaviourType = 0;
    Stage1Script();
    EXPECT_EQ(Play().BossPhaseCount, 12);
    EXPECT_EQ(Enemy(0).hp, 100); // 80 * 5 / 4
    EXPECT_EQ(Enemy(0).BehaviourType, 0);
}

// At count 1 the mid-boss takes its final step. The boss is placed at frame 2500 with 12 hit
// points left and the gauge, stake and sound flags all raised. One script call must clear every
// one of them and drop the fan of items.
TEST(StageBossBlock, FinalStepOfTheMidBoss) {
    SetUpStage1(3, 2500, 1);
    Enemy(0).hp = 12;
    Enemy(0).age = 40;
    Play().BossGaugeShown = 1;
    Play().StakeActive = 1;
    Play().BossKillSoundFlag = 1;
    Stage1Script();
    const EnemyRecord& boss = Enemy(0);
    // Lowered by 40 px, then moved through the fan: it ends 20 px left at its old height.
    EXPECT_EQ(boss.x, 30000);
    EXPECT_EQ(boss.y, 10000);
    EXPECT_EQ(boss.itemDrop, 7);
    // The age jumps to 100000 while the body is marked dead and put into its death sequence.
    EXPECT_EQ(boss.age, 100000);
    EXPECT_EQ(boss.deathSeq, 1);
    EXPECT_EQ(boss.alive, 0);
    EXPECT_EQ(boss.hp, 0);
    EXPECT_EQ(Play().BossGaugeMax, 0);
    EXPECT_EQ(Play().BossPhaseCount, 0);
    // The final step leaves both the timer and its start value at -60.
    EXPECT_EQ(Play().BossPhaseTimer, -60);
    EXPECT_EQ(Play().BossPhaseTimerStart, -60);
    EXPECT_EQ(Play().StakeActive, 0);
    EXPECT_EQ(Play().BossKillSoundFlag, 0);
    EXPECT_EQ(Play().BossGaugeShown, 0);
}

// The main boss's final step at frame 5000 differs from the mid-boss's. The body keeps its
// position and its age of 40, and only the death sequence starts.
TEST(StageBossBlock, FinalStepOfTheMainBossEndsWhereTheBodyWas) {
    SetUpStage1(1, 5000, 1);
    Enemy(0).age = 40;
    Stage1Script();
    EXPECT_EQ(Enemy(0).x, 32000);
    EXPECT_EQ(Enemy(0).y, 10000);
    EXPECT_EQ(Enemy(0).age, 40);
    EXPECT_EQ(Enemy(0).deathSeq, 1);
    EXPECT_EQ(Play().BossPhaseCount, 0);
}

TEST(StageBossFans, DropPointsFromTheLoweredBody) {
    // Mid: rows of 1, 2, 3, the middle of the top row code 10. Main: rows of 1 to 5, then five more.
    const auto mid = MidBossFan(10);
    const int midPoints[6][3] = {{0, 0, 7},       {1000, -2000, 7}, {-1000, -2000, 7},
                                 {2000, -4000, 7}, {0, -4000, 10},  {-2000, -4000, 7}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mid[i].dx, midPoints[i][0]);
        EXPECT_EQ(mid[i].dy, midPoints[i][1]);
        EXPECT_EQ(mid[i].code, midPoints[i][2]);
    }
    // The stage text lists the big fan in pixels from the body before it was lowered by 80 px.
    const int mainPx[20][2] = {{0, 80},   {10, 60},  {-10, 60}, {20, 40},   {0, 40},   {-20, 40},  {30, 20},
                               {10, 20},  {-10, 20}, {-30, 20}, {40, 0},    {20, 0},   {0, 0},     {-20, 0},
                               {-40, 0},  {40, -20}, {20, -20}, {0, -20},   {-20, -20}, {-40, -20}};
    const auto main = MainBossFan();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(main[i].dx, mainPx[i][0] * 100) << i;
        // The stage text gives dy in pixels measured from the body before it was lowered. Each
        // entry is therefore scaled by 100 and moved up by 8000. For example, {0, 80} becomes dy
        // 80 * 100 - 8000 = 0, and {40, -20} becomes -10000.
        EXPECT_EQ(main[i].dy, mainPx[i][1] * 100 - 8000) << i;
        EXPECT_EQ(main[i].code, 7);
    }
}

TEST(StageScroll, EasesAndStops) {
    const StageDef& s = kStage1Def;
    auto step = [&](int f) { return ScrollStep(s.scroll, s.scrollCount, f); };
    EXPECT_EQ(step(-229), 1.0);
    EXPECT_EQ(step(4429), 1.0);
    EXPECT_NEAR(step(4430), 0.56, 0.01);
    EXPECT_EQ(step(4580), 1.0);
    EXPECT_NEAR(step(4669), 0.84, 0.01);
    EXPECT_EQ(step(4670), 0.0);
    EXPECT_EQ(step(100000), 0.0);
    for (int f = 4430; f < 4670; ++f) {
        const double v = step(f);
        // A double that survives a round trip through float unchanged was produced by float
        // arithmetic.
        EXPECT_EQ(static_cast<double>(static_cast<float>(v)), v) << "rounded to float before the addition";
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

// The run starts at frame -230, and the frame is advanced before each script call. After 500 calls
// it reaches 270. The fade must reach 252 exactly at frame -50, stay inside -5..252 throughout
// (the same bounds the run invariants use) and end at -3.
TEST(StageFade, RisesTo252ThenFallsToMinus3) {
    SetUpStage1(2, -230, 0);
    int peak = 0;
    for (int i = 0; i < 500; ++i) {
        ++Play().StageFrame;
        Stage1Script();
        peak = std::max(peak, Play().StageFade);
        ASSERT_GE(Play().StageFade, -5);
        ASSERT_LE(Play().StageFade, 252);
        if (Play().StageFrame == -50) {
            EXPECT_EQ(Play().StageFade, 252);
        }
    }
    EXPECT_EQ(peak, 252);
    EXPECT_EQ(Play().StageFade, -3);
}

TEST(StageWaves, RowsOfAFrameInTableOrder) {
    // Independently typed from the stage's frame list: frames 1350 and 4300.
    const StageDef& s = kStage1Def;
    struct Spawn {
        int kind, type, drop, x, y;
    };
    const Spawn at1350[] = {{0, 6, 0, 220, 0}, {0, 6, 0, 180, 0}, {0, 6, 1, 140, 0}, {0, 6, 1, 100, 0},
                            {0, 7, 1, 540, 0}, {0, 7, 2, 500, 0}, {0, 7, 2, 460, 0}, {0, 7, 0, 420, 0}};
    const Spawn at4300[] = {{2, 8, 1, 470, -60}, {2, 8, 0, 420, -40}, {2, 8, 2, 370, -20}, {2, 8, 2, 320, 0},
                            {2, 8, 1, 270, -20}, {2, 8, 0, 220, -40}, {2, 8, 0, 170, -60}};
    // Each tuple pairs a frame with its hand-typed rows and their count. The rows must come back
    // from RowsAt in that exact order.
    for (auto [frame, list, n] : {std::tuple{1350, at1350, 8}, std::tuple{4300, at4300, 7}}) {
        const auto rows = content_test::RowsAt(s, frame);
        ASSERT_EQ(static_cast<int>(rows.size()), n) << frame;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(rows[i].kind, list[i].kind);
            // Every row at these two frames has slot -1 and no event attached.
            EXPECT_EQ(rows[i].slot, -1);
            EXPECT_EQ(rows[i].type, list[i].type);
            EXPECT_EQ(rows[i].drop, list[i].drop) << frame << " row " << i;
            EXPECT_EQ(rows[i].x, list[i].x);
            EXPECT_EQ(rows[i].y, list[i].y);
            EXPECT_EQ(rows[i].event, nullptr);
        }
    }
}

TEST(StageWaves, FramesWithCases) {
    // Every listed frame has rows and no other frame has any.
    std::set<int> expected;
    // The expected frames are built as runs of equal strides plus a list of single frames.
    for (int f = 15; f <= 105; f += 15) expected.insert(f);
    for (int start : {150, 300, 450})
        for (int f = start; f <= start + 105; f += 15) expected.insert(f);
    for (int f = 625; f <= 1000; f += 25) expected.insert(f);
    for (int f = 1100; f <= 1280; f += 20) expected.insert(f);
    for (int f = 2660; f <= 3200; f += 60) expected.insert(f);
    for (int f = 3370; f <= 3700; f += 30) expected.insert(f);
    for (int f = 3770; f <= 4100; f += 30) expected.insert(f);
    for (int f : {740, 1350, 1400, 1600, 1620, 3401, 3551, 3851, 4200, 4300, 4400, 4670, 4700}) expected.insert(f);
    std::set<int> got;
    const StageDef& s = kStage1Def;
    for (int i = 0; i < s.waveCount; ++i) {
        got.insert(s.waves[i].frame);
        if (i > 0) {
            // The table must be sorted by frame. FramesWithRows in the fixture removes duplicates
            // only against the previous entry, so it depends on that order.
            EXPECT_LE(s.waves[i - 1].frame, s.waves[i].frame);
        }
    }
    EXPECT_EQ(got, expected);
    int spawns = 0;
    // A spawn row is any row without an event.
    for (int i = 0; i < s.waveCount; ++i) spawns += s.waves[i].event == nullptr;
    // 7 + 3 x 8 + 16 x 2 + 2 + 10 x 2 + 2 x 8 + 10 x 2 + 24 + 2 + 1 + 4 + 3 x 7
    EXPECT_EQ(spawns, 7 + 24 + 32 + 2 + 20 + 16 + 20 + 24 + 2 + 1 + 4 + 21);
}

// This test covers three frames. At 1620 the mid-boss arrives with 100000 hit points and count 2.
// At 1600 every slot from 1 up is cleared while slot 0 is left alone. At 4700 the dialogue opens
// and the next-phase rate is reset from 4 to 1.
TEST(StageEvents, MidBossArrivalAndDialogue) {
    SetUpStage1(2, 1620, 0);
    // Slot 0 starts dead, so only the arrival can set it alive.
    Enemy(0).alive = 0;
    Stage1Script();
    EXPECT_EQ(Enemy(0).alive, 1);
    EXPECT_EQ(Enemy(0).hittable, 1);
    EXPECT_EQ(Enemy(0).hp, 100000);
    EXPECT_EQ(Play().BossGaugeMax, 100000);
    EXPECT_EQ(Play().BossGaugeShown, 1);
    EXPECT_EQ(Play().BossPhaseCount, 2);
    EXPECT_EQ(Play().NextPhaseRate, 1);

    SetUpStage1(2, 1600, 0);
    for (int i = 1; i < kEnemySlots; ++i) Enemy(i).alive = 1;
    Stage1Script();
    for (int i = 1; i < kEnemySlots; ++i) EXPECT_EQ(Enemy(i).alive, 0);
    EXPECT_EQ(Enemy(0).alive, 1);
    EXPECT_EQ(Play().BossPlateEnd, 2);
    EXPECT_EQ(Play().BossPlateY, 208);

    SetUpStage1(2, 4700, 0);
    Play().NextPhaseRate = 4;
    Stage1Script();
    EXPECT_EQ(Play().DialogueStep, 1);
    EXPECT_EQ(Play().NextPhaseRate, 1);
    EXPECT_EQ(Play().BossPlateFirst, 2);
    EXPECT_EQ(Play().BossPlateBase, 2);
    EXPECT_EQ(Play().BossPlateEnd, 7);
}

// Slot 1 is already taken, so the eight spawns at frame 1350 fill slots 2 to 9 in table order.
// Slot 10 stays free, which shows nothing extra was spawned.
TEST(StageWaves, SpawnsOfAFrameTakeFreeSlotsInTableOrder) {
    SetUpStage1(2, 1350, 0);
    Enemy(1).alive = 1; // a slot in use is passed over
    Stage1Script();
    const int slots[] = {2, 3, 4, 5, 6, 7, 8, 9};
    const int types[] = {6, 6, 6, 6, 7, 7, 7, 7};
    const int xs[] = {220, 180, 140, 100, 540, 500, 460, 420};
    for (int i = 0; i < 8; ++i) {
        const EnemyRecord& e = Enemy(slots[i]);
        EXPECT_EQ(e.alive, 1);
        EXPECT_EQ(e.BehaviourType, types[i]);
        // Table coordinates are in pixels, while enemy positions are kept in hundredths of a
        // pixel.
        EXPECT_EQ(e.x, xs[i] * 100);
        EXPECT_EQ(e.y, 0);
    }
    EXPECT_EQ(Enemy(10).alive, 0);
}

// The item positions are the fan offsets added to the lowered body at (320, 140) px. For example,
// the second entry (1000, -2000) lands at (33000, 12000). Item 6 must stay unused, so exactly six
// items drop.
TEST(StageBossFans, ItemsFallWhereTheBodyStood) {
    SetUpStage1(2, 2500, 1);
    Stage1Script();
    // Mid-boss: lowered 40 px from (320, 100), rows of 1, 2, 3 upward; the fifth has code 10.
    const int expected[6][3] = {{32000, 14000, 7}, {33000, 12000, 7}, {31000, 12000, 7},
                                {34000, 10000, 7}, {32000, 10000, 10}, {30000, 10000, 7}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Item(i).inUse, 1);
        EXPECT_EQ(Item(i).x, expected[i][0]) << i;
        EXPECT_EQ(Item(i).y, expected[i][1]) << i;
        EXPECT_EQ(Item(i).ItemKind, expected[i][2]) << i;
    }
    EXPECT_EQ(Item(6).inUse, 0);
}

TEST(StageBossBlock, PausedFramesDoNotFillTheCount) {
    // The gauge fill's last step comes once, even when the game is paused on that frame: else the
    // count would end even (no phase would start) or above the stage's maximum.
    SetUpStage1(2, 4819, 10);
    // The arrival frame is one frame after the current frame 4819. The count sits at 10, one below
    // the stage maximum of 11, ready for the fill's last step.
    Play().BossArrivalFrame = 4820;
    Play().BossPhaseCountMax = 11;
    Play().DialogueStep = 10000;
    Play().PauseState = 2;
    // Five overlay passes while paused must leave the count untouched. The single unpaused pass
    // that follows then raises it to the maximum, 11.
    for (int i = 0; i < 5; ++i) RunStageOverlays();
    EXPECT_EQ(Play().BossPhaseCount, 10);
    Play().PauseState = 0;
    RunStageOverlays();
    EXPECT_EQ(Play().BossPhaseCount, 11);
}

// A phase is looked up by number: 10004 is found along with its slot-0 function, while 10008 and 5
// return null. Stage 1's content points at its script, and running pattern 10150 reports false.
TEST(StageContentLookup, FindsPhasesAndPatternsByNumber) {
    ASSERT_NE(FindBossPhase(10004), nullptr);
    EXPECT_EQ(FindBossPhase(10004)->slot0, BossPhase10004);
    EXPECT_EQ(FindBossPhase(10008), nullptr);
    EXPECT_EQ(FindBossPhase(5), nullptr);
    EXPECT_EQ(GetStageContent(1)->script, Stage1Script);
    EXPECT_FALSE(RunBossPattern(10150, 3, 0));
}

} // namespace
