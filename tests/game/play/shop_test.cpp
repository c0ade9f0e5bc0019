// The upgrade shop: prices by difficulty, money short, the fade-in and the key delay, the snapshot
// in the replay header, the hand-over to the next stage or the ending, paused frames, and the
// closing after stage 7.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "game/play/play.h"
#include "game/play/shop.h"
#include "game/play/state.h"
#include "game/shell/replay.h"
#include "game/shell/state.h"
#include "library/redivuv.h"

namespace {

// Tests of the upgrade shop that drive RunStageOverlays one frame at a time with a chosen set of
// held keys, then read money, upgrade levels, the stage, the scene and the replay header. SetUp
// puts play in stage 1's shop on difficulty 2, with keys already live, every upgrade at level 6
// and 500 money, and clears the key buffer and replay header so that header checks read zero
// wherever nothing was written. Frame sets the keys for one frame, Press follows a down frame with
// an up frame so that each press acts once, and ToRow walks the cursor to a row. Tests that loop
// over cases call SetUp again before each case.
class Shop : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlayState();
        // Cleared so that no key is left held from an earlier test or case.
        std::memset(Shell().PlayKeyBuffer, 0, sizeof Shell().PlayKeyBuffer);
        std::memset(Shell().ReplayHeaderBuffer, 0, sizeof Shell().ReplayHeaderBuffer);
        // -1 is the released state; the replay test waits for this value after letting go of Down
        // or Z.
        for (int32_t& c : Shell().playRepeat)
            c = -1;
        Shell().ReplayPlayback = 0;
        Shell().SceneNumber = 101;
        Play().Difficulty = 2;
        Play().stage = 1;
        Play().BetweenStagesFlag = 1;
        // Past the key delay: from 100000 the shop counts two steps a frame and goes live after 62
        // frames, at 100124.
        Play().StageFrame = 100200; // keys live
        for (int32_t& l : Player().upgradeLevel)
            l = 6;
        Player().powerCap = 100;
        Player().money = 500;
    }
    // One frame of the overlays with exactly these keys held.
    static void Frame(std::initializer_list<int> keys = {}) {
        // Only Up, Down and Z are cleared, so any other key a test sets stays held across frames.
        for (int k : {rdv::kKeyUp, rdv::kKeyDown, rdv::kKeyZ})
            Shell().PlayKeyBuffer[k] = 0;
        for (int k : keys)
            Shell().PlayKeyBuffer[k] = 1;
        RunStageOverlays();
    }
    // A key pressed for one frame and released in the next.
    static void Press(int key) {
        Frame({key});
        Frame();
    }
    static void ToRow(int row) {
        // Six presses of Up from any row leave the cursor on row 1, and each Down moves it one
        // row; for example, ToRow(5) is six Ups, then four Downs.
        for (int i = 0; i < 6; ++i)
            Press(rdv::kKeyUp);
        for (int r = 1; r < row; ++r)
            Press(rdv::kKeyDown);
    }
};

TEST_F(Shop, EachUpgradeIsBoughtAtItsPriceOnEachDifficulty) {
    // Bought from 6 to the top: 10 + 20 + 40 (+ 80), the last level not on Easy.
    const struct {
        int difficulty, top, spent;
    } cases[] = {{1, 9, 70}, {2, 10, 150}, {3, 10, 150}, {4, 10, 150}};
    for (const auto& c : cases) {
        for (int row = 1; row <= 4; ++row) {
            // A fresh shop with 500 money for each difficulty and row.
            SetUp();
            Play().Difficulty = c.difficulty;
            ToRow(row);
            ASSERT_EQ(Play().ShopCursor, row);
            // Six presses are more than the three or four levels for sale, so the surplus checks
            // that a level at its top takes no money.
            for (int i = 0; i < 6; ++i)
                Press(rdv::kKeyZ);
            SCOPED_TRACE(::testing::Message() << "difficulty " << c.difficulty << " row " << row);
            EXPECT_EQ(Player().upgradeLevel[row - 1], c.top);
            EXPECT_EQ(Player().money, 500 - c.spent);
        }
    }
}

TEST_F(Shop, TenUnitsOfMoneyCanNeverBeSpent) {
    // Level 7 to 8 costs 20, so with 29 money a purchase would leave 9, which is refused, and with
    // 30 it leaves exactly 10.
    Player().upgradeLevel[2] = 7;
    Player().money = 29;
    ToRow(3);
    Press(rdv::kKeyZ);
    EXPECT_EQ(Player().upgradeLevel[2], 7);
    EXPECT_EQ(Player().money, 29);
    Player().money = 30;
    Press(rdv::kKeyZ);
    EXPECT_EQ(Player().upgradeLevel[2], 8);
    EXPECT_EQ(Player().money, 10);
}

TEST_F(Shop, ALevelNotForSaleStaysUnsoldWhateverTheMoney) {
    // On difficulty 1 the top is 9, so nothing sells from there, however much money there is.
    Play().Difficulty = 1;
    Player().upgradeLevel[0] = 9;
    Player().money = 2000;
    ToRow(1);
    Press(rdv::kKeyZ);
    EXPECT_EQ(Player().upgradeLevel[0], 9);
    EXPECT_EQ(Player().money, 2000);
    EXPECT_EQ(UpgradePrice(10), kNotForSale);
}

// The power cap goes up 20 for each level, from 100 at level 6, and a purchase never lowers it.
TEST_F(Shop, TheFifthWeaponFollowsTheOtherFourAndThePowerCapFollowsTheLevel) {
    ToRow(1);
    Press(rdv::kKeyZ); // 7, 6, 6, 6: (25 + 2) / 4 = 6
    EXPECT_EQ(Player().upgradeLevel[4], 6);
    EXPECT_EQ(Player().powerCap, 120) << "level 7 needs a cap of 120";
    // Rows 2 and 3 are bought, and row 4 stays at 6.
    Press(rdv::kKeyDown);
    Press(rdv::kKeyZ);
    Press(rdv::kKeyDown);
    Press(rdv::kKeyZ); // 7, 7, 7, 6: (27 + 2) / 4 = 7
    EXPECT_EQ(Player().upgradeLevel[4], 7);
    ToRow(1);
    Press(rdv::kKeyZ); // row 1 to 8
    EXPECT_EQ(Player().powerCap, 140);
    Player().powerCap = 180;
    Press(rdv::kKeyZ); // to 9: a cap of 180 already allows level 10
    EXPECT_EQ(Player().powerCap, 180);
}

TEST_F(Shop, TheShotKeyDoesNothingBeforeARowIsChosen) {
    Press(rdv::kKeyZ);
    // With cursor 0 no row is chosen, so Z buys nothing and does not leave the shop.
    EXPECT_EQ(Play().ShopCursor, 0);
    EXPECT_EQ(Player().money, 500);
    for (int32_t l : Player().upgradeLevel)
        EXPECT_EQ(l, 6);
    EXPECT_EQ(Play().BetweenStagesFlag, 1);
}

// The play frame counts StageFrame too while the shop shows: two steps a frame.
int FramesUntilTheCursorMoves(std::initializer_list<int> pausedFrames) {
    // The shop is taken to open at 100000; each loop step and each overlay run adds one, which
    // gives the two steps a frame.
    Play().StageFrame = 100000;
    for (int frame = 1; frame <= 200; ++frame) {
        bool paused = false;
        for (int p : pausedFrames)
            paused |= p == frame;
        // A paused frame runs the overlays with PauseState 2 and without this loop's step, then
        // play is unpaused for the next frame.
        if (paused) {
            Play().PauseState = 2;
            RunStageOverlays();
            Play().PauseState = 0;
            continue;
        }
        Play().StageFrame += 1;
        Shell().PlayKeyBuffer[rdv::kKeyDown] = 1;
        RunStageOverlays();
        // The count includes paused frames, so ten of them turn 62 into 72.
        if (Play().ShopCursor != 0) return frame;
    }
    return -1;
}

TEST_F(Shop, KeysGoLiveSixtyTwoFramesAfterOpeningPausedFramesAside) {
    EXPECT_EQ(FramesUntilTheCursorMoves({}), 62);
    SetUp();
    // Ten paused frames early on: the keys go live ten frames later, after the same number of
    // frames of play, as a playback without those frames sees it.
    EXPECT_EQ(FramesUntilTheCursorMoves({3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 72);
}

TEST_F(Shop, APausedShopFrameChangesNothing) {
    ToRow(2);
    Play().PauseState = 2;
    // A paused frame with Z and Down held must leave the whole play state's hash unchanged.
    const uint64_t before = HashPlayState();
    Frame({rdv::kKeyZ, rdv::kKeyDown});
    Frame({rdv::kKeyZ});
    EXPECT_EQ(HashPlayState(), before);
}

// A replay header byte offset and the 32-bit value expected to be read from it.
struct Snapshot {
    int offset, value;
};

TEST_F(Shop, LeavingTakesTheSnapshotOfTheStageJustCleared) {
    PlayerState& pl = Player();
    PlayState& p = Play();
    p.stage = 3;
    pl.score = 1234567;
    pl.lives = 4;
    pl.extends = 2;
    pl.powerPoints = 150;
    pl.powerCap = 160;
    pl.bombs = 3;
    p.BombFragments = 45;
    p.GrazeCount = 321;
    pl.money = 77;
    p.MoneyEarned = 190;
    pl.level = 2;
    pl.weapon = 3;
    const int levels[5] = {7, 8, 6, 9, 8}, stocks[5] = {2, 1, 0, 2, 1};
    for (int i = 0; i < 5; ++i) {
        pl.upgradeLevel[i] = levels[i];
        pl.weaponStock[i] = stocks[i];
    }
    ReplayHeaderSet(0x004, 9876); // the stream written so far
    ToRow(5);
    Frame({rdv::kKeyZ});
    // Per-stage entries are 4 bytes apart, so stage 3's are at +12, while the level goes to stage
    // 4's entry at 0x190 + 16.
    const Snapshot expected[] = {
        {0x048 + 12, 1234567}, {0x06C + 12, 4},   {0x08C + 12, 2},  {0x0AC + 12, 150},
        {0x0CC + 12, 160},     {0x0EC + 12, 3},   {0x10C + 12, 45}, {0x12C + 12, 321},
        {0x14C + 12, 77},      {0x16C + 12, 190}, {0x1A0, 2}, // the level, as the start level of stage 4
        {0x1A0 + 60, 7},       {0x1A0 + 64, 8},   {0x1A0 + 68, 6},  {0x1A0 + 72, 9},
        {0x1A0 + 76, 8},       {0x240 + 60, 2},   {0x240 + 64, 1},  {0x240 + 68, 0},
        {0x240 + 72, 2},       {0x240 + 76, 1},   {0x2F0 + 12, 3},  {0x310 + 12, 9876},
    };
    for (const Snapshot& s : expected)
        EXPECT_EQ(ReplayHeaderGet(s.offset), s.value) << std::hex << s.offset;
    EXPECT_EQ(ReplayHeaderGet(0x190 + 12), 0) << "not the level entry of the stage just cleared";
    // 1234567 is 0x12D687, so its lowest byte, 0x87, comes first.
    EXPECT_EQ(Shell().ReplayHeaderBuffer[0x048 + 12], 0x87) << "little-endian";
    EXPECT_EQ(p.stage, 4);
    EXPECT_EQ(p.BetweenStagesFlag, 0);
    EXPECT_EQ(p.ShopCursor, 0);
    EXPECT_EQ(ReplayHeaderGet(0x18C), 0) << "no continue used yet";
}

TEST_F(Shop, TheSnapshotSaysWhetherAContinueHadBeenUsed) {
    // Flags of earlier snapshots stay; the bit of the stage just cleared follows the run.
    for (int continued : {1, 0}) {
        // This loop does not call SetUp, so the shop is reopened by hand for each case.
        Play().stage = 3;
        Play().ContinueUsed = continued;
        Play().BetweenStagesFlag = 1;
        Play().StageFrame = 100200;
        Play().ShopCursor = 0;
        ReplayHeaderSet(0x18C, 0b0110);
        ToRow(5);
        Frame({rdv::kKeyZ});
        // Stage 3's flag is bit 3 (0b1000), so a continue turns 0b0110 into 0b1110.
        EXPECT_EQ(ReplayHeaderGet(0x18C), continued ? 0b1110 : 0b0110) << continued;
    }
}

TEST_F(Shop, AfterStageSixOnlyACleanRichRunGoesOn) {
    const struct {
        int continued, earned, playback;
        int scene, stage;
    } cases[] = {
        {1, 500, 0, 30, 6}, {0, 299, 0, 30, 6}, {0, 300, 0, 101, 7}, {1, 500, 1, 0, 6}, {0, 300, 1, 101, 7},
    };
    for (const auto& c : cases) {
        SetUp();
        Play().stage = 6;
        Play().ContinueUsed = c.continued;
        Play().MoneyEarned = c.earned;
        Shell().ReplayPlayback = c.playback;
        ToRow(5);
        Frame({rdv::kKeyZ});
        SCOPED_TRACE(::testing::Message() << "continued " << c.continued << " earned " << c.earned);
        EXPECT_EQ(Shell().SceneNumber, c.scene);
        EXPECT_EQ(Play().stage, c.stage);
        // Stage 6's money-earned entry, at 0x16C + 6 * 4.
        EXPECT_NE(ReplayHeaderGet(0x16C + 24), 0) << "the snapshot is taken either way";
        EXPECT_EQ(Play().BetweenStagesFlag, 0);
    }
}

TEST_F(Shop, PracticeRunsEndAtTheirStageOrGoOnWithoutASnapshot) {
    Play().practiceStage = 3;
    Play().stage = 2; // the preset shop before stage 3
    ToRow(5);
    Frame({rdv::kKeyZ});
    EXPECT_EQ(Play().stage, 3);
    EXPECT_EQ(Play().BetweenStagesFlag, 0);
    // The preset shop before the practice stage writes no snapshot, so every header byte stays
    // zero.
    for (uint8_t b : Shell().ReplayHeaderBuffer)
        ASSERT_EQ(b, 0);

    for (int playback : {0, 1}) {
        SetUp();
        Play().practiceStage = 3;
        Play().stage = 3;
        Play().Difficulty = 4;
        Shell().ReplayPlayback = playback;
        ToRow(5);
        Frame({rdv::kKeyZ});
        EXPECT_EQ(Shell().SceneNumber, playback ? 0 : 112);
        EXPECT_EQ(Shell().rankingPage, 3);
    }
}

TEST_F(Shop, AfterStageSevenZStartsTheClosingAndItsEndHandsOver) {
    const struct { int practice, playback, scene; } cases[] = {{0, 0, 30}, {5, 0, 112}, {0, 1, 0}};
    for (const auto& c : cases) {
        SetUp();
        Play().stage = 7;
        Play().StageFrame = 1000180;
        Play().BackgroundFade = 255;
        Play().practiceStage = c.practice;
        Play().MoneyEarned = 640;
        Play().PanelFade = 200;
        Shell().ReplayPlayback = c.playback;
        // 640 beats this best, but only a run that is neither practice nor playback records it.
        ScoreFile().bestMoneyEarned[1] = 600;
        Frame();
        EXPECT_EQ(Play().BackgroundFade, 255) << "waits for Z";
        Frame({rdv::kKeyZ});
        EXPECT_EQ(Play().BackgroundFade, 245);
        int frames = 0;
        while (Shell().SceneNumber == 101 && frames < 100) {
            Frame();
            ++frames;
        }
        SCOPED_TRACE(::testing::Message() << "practice " << c.practice << " playback " << c.playback);
        EXPECT_EQ(frames, 49);
        EXPECT_EQ(Shell().SceneNumber, c.scene);
        EXPECT_EQ(Play().wholeScreen, 1);
        EXPECT_EQ(ReplayHeaderGet(0x16C + 28), 640) << "snapshot 7";
        // Stage 8's level entry, at 0x190 + 32, stays zero.
        EXPECT_EQ(ReplayHeaderGet(0x1B0), 0) << "no level after the last stage";
        EXPECT_EQ(ScoreFile().bestMoneyEarned[1], c.practice == 0 && c.playback == 0 ? 640 : 600);
        if (c.playback) {
            EXPECT_EQ(Play().PanelFade, 0);
        }
    }
}

} // namespace
