// The stage background's state: stage 6's swaps and cross-fade, stage 7's closing fade, stage 3's
// dimming, the item score pop-ups and the notice pop-ups, in frames of play and in paused frames.
#include <gtest/gtest.h>

#include "game/play/play.h"
#include "game/play/state.h"
#include "game/shell/resources.h"

namespace {

constexpr int kOldLayer = 0x7FFF0001; // a handle no loader gives: replaced when the layer swaps

class Background : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPlayState();
        Player().bombTimer = -30;
        for (int& h : Res().StageBackgroundGraphs)
            h = kOldLayer;
    }
    static void FrameAt(int stageFrame) {
        Play().StageFrame = stageFrame;
        DrawStageBackground();
    }
};

TEST_F(Background, StageSixSwapsEachLayerOnceAndCrossFades) {
    Play().stage = 6;
    Play().BackgroundFade = 100;
    Play().StageScroll = 900.0;
    FrameAt(10180);
    EXPECT_EQ(Res().StageBackgroundGraphs[0], kOldLayer);
    EXPECT_EQ(Play().BackgroundFade, 100);
    FrameAt(10181);
    EXPECT_NE(Res().StageBackgroundGraphs[0], kOldLayer) << "the first layer is reloaded";
    EXPECT_EQ(Play().BackgroundFade, 99);
    // The clock stands still (the game-over menu): no second reload.
    Res().StageBackgroundGraphs[0] = kOldLayer;
    FrameAt(10181);
    EXPECT_EQ(Res().StageBackgroundGraphs[0], kOldLayer);
    // The fade falls to -1 and stays there.
    for (int f = 10182; f <= 11499; ++f)
        FrameAt(f);
    EXPECT_EQ(Play().BackgroundFade, -1);
    EXPECT_EQ(Res().StageBackgroundGraphs[1], kOldLayer);
    FrameAt(11500);
    EXPECT_NE(Res().StageBackgroundGraphs[1], kOldLayer) << "the second layer is reloaded";
    EXPECT_EQ(Play().StageScroll, 0.0);
    for (int f = 11501; f <= 11580; ++f)
        FrameAt(f);
    EXPECT_EQ(Play().BackgroundFade, -1);
    FrameAt(11581);
    EXPECT_EQ(Play().BackgroundFade, 0);
    for (int f = 11582; f <= 12000; ++f)
        FrameAt(f);
    EXPECT_EQ(Play().BackgroundFade, 255);
}

TEST_F(Background, StageSixSwapWaitsOutAPauseAndIgnoresABomb) {
    Play().stage = 6;
    Play().BackgroundFade = 100;
    Play().PauseState = 2;
    for (int i = 0; i < 5; ++i)
        FrameAt(10181);
    EXPECT_EQ(Res().StageBackgroundGraphs[0], kOldLayer);
    EXPECT_EQ(Play().BackgroundFade, 100);
    // The bomb blanks the layers but the swap still happens on its frame.
    Play().PauseState = 0;
    Player().bombTimer = 40;
    FrameAt(10181);
    EXPECT_NE(Res().StageBackgroundGraphs[0], kOldLayer);
    EXPECT_EQ(Play().BackgroundFade, 99);
}

TEST_F(Background, StageSixSwapsAgainOnTheNextVisit) {
    Play().stage = 6;
    FrameAt(10181);
    FrameAt(11500);
    // The stage starts again (a later run): its clock is back below the swaps.
    for (int& h : Res().StageBackgroundGraphs)
        h = kOldLayer;
    FrameAt(-200);
    FrameAt(10181);
    FrameAt(11500);
    EXPECT_NE(Res().StageBackgroundGraphs[0], kOldLayer);
    EXPECT_NE(Res().StageBackgroundGraphs[1], kOldLayer);
}

TEST_F(Background, StageSevenClosesByTwoAFrameOnceNudged) {
    Play().stage = 7;
    Play().BackgroundFade = 255;
    FrameAt(100);
    EXPECT_EQ(Play().BackgroundFade, 255) << "waits for the script";
    Play().BackgroundFade = 253;
    FrameAt(101);
    EXPECT_EQ(Play().BackgroundFade, 251);
    Play().PauseState = 2;
    FrameAt(101);
    EXPECT_EQ(Play().BackgroundFade, 251);
    Play().PauseState = 0;
    for (int i = 0; i < 200; ++i)
        FrameAt(102);
    EXPECT_EQ(Play().BackgroundFade, -1);
    // In whole-screen mode the shop's closing takes over.
    Play().wholeScreen = 1;
    Play().BackgroundFade = 100;
    FrameAt(103);
    EXPECT_EQ(Play().BackgroundFade, 100);
}

TEST_F(Background, StageThreeDimsByTheBossPhase) {
    Play().stage = 3;
    Play().DialogueStep = 10000;
    Play().Stage3Dim = 255;
    const struct {
        int count, from, frames, to;
    } cases[] = {
        {3, 255, 200, 35},  // down by 2 while above 35
        {5, 255, 200, 99},  // while above 100: 101 takes one more step
        {7, 100, 200, 200}, // up to 200
        {12, 200, 200, 90}, // down to 90
        {1, 40, 1, 255},    // the boss is beaten: full brightness
    };
    for (const auto& c : cases) {
        Play().BossPhaseCount = c.count;
        Play().Stage3Dim = c.from;
        for (int i = 0; i < c.frames; ++i)
            FrameAt(21000);
        EXPECT_EQ(Play().Stage3Dim, c.to) << "count " << c.count;
    }
    Play().BossPhaseCount = 3;
    Play().Stage3Dim = 200;
    Play().PauseState = 2;
    FrameAt(21000);
    EXPECT_EQ(Play().Stage3Dim, 200) << "paused";
    Play().PauseState = 0;
    Play().DialogueStep = 100;
    FrameAt(21000);
    EXPECT_EQ(Play().Stage3Dim, 200) << "only while the boss fight runs";
}

TEST_F(Background, ACollectedItemShowsItsValueRisingThenFrees) {
    Play().stage = 1;
    ItemRecord& item = Item(3);
    item.inUse = 10040;
    item.y = 30000;
    item.shownValue = 505;
    item.ItemKind = 8;
    for (int f = 1; f <= 39; ++f) {
        FrameAt(10);
        ASSERT_EQ(item.inUse, 10040 - f);
    }
    EXPECT_EQ(item.y, 30000 - 39 * 30);
    Play().PauseState = 2;
    FrameAt(10);
    EXPECT_EQ(item.inUse, 10001) << "frozen while paused";
    Play().PauseState = 0;
    Play().GameOverState = 2;
    FrameAt(10);
    EXPECT_EQ(item.inUse, 10001) << "and at the game-over menu";
    Play().GameOverState = 0;
    FrameAt(10);
    EXPECT_EQ(item.inUse, 0) << "freed on the 40th step";
}

TEST_F(Background, NoticesTakeTheShipsPlaceAtTheirStart) {
    Play().stage = 1;
    Player().x = 30000;
    Player().y = 40000;
    Play().NoticeTimer[1] = 60;
    FrameAt(10);
    EXPECT_EQ(Play().NoticeX[1], 31000);
    EXPECT_EQ(Play().NoticeY[1], 32000);
    EXPECT_EQ(Play().NoticeTimer[1], 59);
    Player().x = 20000; // the ship moves on; the notice stays where it began
    Play().PauseState = 2;
    FrameAt(10);
    EXPECT_EQ(Play().NoticeTimer[1], 59);
    Play().PauseState = 0;
    for (int i = 0; i < 70; ++i)
        FrameAt(10);
    EXPECT_EQ(Play().NoticeTimer[1], 0);
    EXPECT_EQ(Play().NoticeX[1], 31000);
}

} // namespace
