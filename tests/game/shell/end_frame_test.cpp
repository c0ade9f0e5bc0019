// The end of frame: pacing on a scripted clock, the frame-rate figure, the key buffers from the
// keyboard and a virtual joypad, the replay-frame packing and the key-repeat counters.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/play/state.h"
#include "game/shell/frame.h"
#include "game/shell/resources.h"
#include "game/shell/shell.h"
#include "game/shell/state.h"
#include "library/redivuv.h"
#include "platform/input/input.h"
#include "tests/game/harness/harness.h"

namespace {

using namespace rdv;

// A clock that the test sets and a sleep that only records.
double g_now = 0;
std::vector<int> g_sleeps;
double FakeNow() { return g_now; }
void FakeSleep(int ms) { g_sleeps.push_back(ms); }

class EndFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.Start(), 0);
        game.Run(1);
        g_framePacing = {FakeNow, FakeSleep};
        g_sleeps.clear();
    }
    // One frame end after frameTimeMs of work; the sleeps it made.
    std::vector<int> FrameAfter(double frameTimeMs) {
        g_sleeps.clear();
        g_now = Shell().FrameClock + frameTimeMs;
        EndFrame();
        return g_sleeps;
    }
    gh::Game game;
};

TEST_F(EndFrameTest, SleepsUpToTenMillisecondsAFrameAndPresentsEachFrame) {
    struct Case {
        double frameTime;
        std::vector<int> sleeps;
    };
    const Case cases[] = {
        {9.5, {0}}, {3.2, {6}}, {0.0, {10}}, {10.0, {}}, {25.0, {}},
        // A clock that went back counts as no time: at most the 10 ms top-up.
        {-5000.0, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameTime);
        const uint64_t presents = game.Presents();
        EXPECT_EQ(FrameAfter(c.frameTime), c.sleeps);
        EXPECT_EQ(game.Presents(), presents + 1);
        EXPECT_GE(Shell().FrameTime, 0.0);
    }
}

TEST_F(EndFrameTest, CtrlFastForwardsOnlyAReplayBeingWatched) {
    struct Case {
        bool ctrl;
        int playback;
        int counterBefore; // FrameCounter before the end; the end adds 1
        std::vector<int> sleeps;
        bool presented;
    };
    const Case cases[] = {
        {true, 0, 2, {6}, true},   // recording: Ctrl changes nothing
        {false, 1, 2, {6}, true},  // watching without Ctrl
        {true, 1, 2, {}, false},   // frame 3: neither sleep nor present
        {true, 1, 3, {}, true},    // frame 4 is shown
        {true, 1, 57, {}, false},  // frame 58
        {true, 1, 59, {}, true},   // frame 60: 15 of every 60 frames are shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ctrl) + " " + std::to_string(c.playback) + " " +
                     std::to_string(c.counterBefore));
        Shell().ReplayPlayback = c.playback;
        Shell().FrameCounter = c.counterBefore;
        std::memset(Shell().LiveKeyBuffer, 0, 256);
        Shell().LiveKeyBuffer[c.counterBefore == 3 ? kKeyRightCtrl : kKeyLeftCtrl] = c.ctrl;
        const uint64_t presents = game.Presents();
        EXPECT_EQ(FrameAfter(3.2), c.sleeps);
        EXPECT_EQ(game.Presents(), presents + (c.presented ? 1 : 0));
    }
}

TEST_F(EndFrameTest, AveragesSixtyFramesForTheFigure) {
    Shell().FrameCounter = 0;
    Shell().FrameCheckpoint = Shell().FrameClock;
    Shell().AverageFrameTime = 0;
    for (int i = 0; i < 60; ++i) FrameAfter(16.0);
    EXPECT_EQ(Shell().AverageFrameTime, 0.0); // not before the 61st end
    FrameAfter(16.0);
    EXPECT_DOUBLE_EQ(Shell().AverageFrameTime, 16.0);
    EXPECT_EQ(Shell().FrameCounter, 1);
}

TEST(FpsFigure, LaysOutDigitsAndPoint) {
    struct Case {
        double average;
        int figure;
        std::vector<FigureGlyph> glyphs;
    };
    const Case cases[] = {
        {16.0, 625, {{6, 32, 6}, {2, 40, 6}, {-1, 46, 2}, {5, 54, 6}}},
        {16.6667, 599, {{5, 32, 6}, {9, 40, 6}, {-1, 46, 2}, {9, 54, 6}}},
        {9.9, 1010, {{1, 32, 6}, {0, 40, 6}, {1, 48, 6}, {-1, 54, 2}, {0, 62, 6}}},
        // An average of exactly 10 ms is 100.0, with its thousands digit.
        {10.0, 1000, {{1, 32, 6}, {0, 40, 6}, {0, 48, 6}, {-1, 54, 2}, {0, 62, 6}}},
        // Fast-forward without a vertical blank: kept to four digits.
        {0.9, 9999, {{9, 32, 6}, {9, 40, 6}, {9, 48, 6}, {-1, 54, 2}, {9, 62, 6}}},
        {-16.0, 0, {{0, 32, 6}, {0, 40, 6}, {-1, 46, 2}, {0, 54, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.average);
        const int figure = FpsFigureFromAverage(c.average);
        EXPECT_EQ(figure, c.figure);
        FigureGlyph out[5];
        const int n = LayoutFpsFigure(figure, out);
        ASSERT_EQ(n, int(c.glyphs.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(out[i].digit, c.glyphs[i].digit) << i;
            EXPECT_EQ(out[i].x, c.glyphs[i].x) << i;
            EXPECT_EQ(out[i].y, c.glyphs[i].y) << i;
        }
    }
}

// The figure is drawn in play only: the frame shows the digits of 62.5 where the layout puts them.
TEST_F(EndFrameTest, DrawsTheFigureInPlayOnly) {
    for (int d = 0; d < 10; ++d) {
        const std::string path = "Data/img/num/numberW" + std::to_string(d) + ".png";
        Res().digitsWhite[d] = LoadGraphFromFile(path.c_str(), 0);
        ASSERT_NE(Res().digitsWhite[d], -1) << path;
    }
    Res().font18 = CreateFontToHandle(nullptr, 18, 9, kFontNormal, -1, -1, 0, -1, -1);
    Res().colourWhite = GetColorCode(255, 255, 255);
    auto figureArea = [&] {
        int w = 0;
        const std::vector<uint32_t> frame = game.Frame(&w);
        std::vector<uint32_t> area;
        for (int y = 0; y < 32; ++y)
            for (int x = 24; x < 90; ++x) area.push_back(frame[size_t(y) * size_t(w) + size_t(x)]);
        return area;
    };
    auto blank = [](const std::vector<uint32_t>& area) {
        for (uint32_t p : area)
            if (p != 0) return false;
        return true;
    };
    for (int scene : {0, 101}) {
        Shell().SceneNumber = scene;
        Shell().AverageFrameTime = 16.0;
        Shell().FrameCounter = 5;
        ClearScreen();
        FrameAfter(16.0);
        EXPECT_EQ(blank(figureArea()), scene != 101) << scene;
    }
    EXPECT_EQ(Shell().FpsFigure, 625);
    const std::vector<uint32_t> drawn = figureArea();

    // The same glyphs drawn by hand give the same pixels.
    ClearScreen();
    DrawGraphAt(32, 6, Res().digitsWhite[6], 1);
    DrawGraphAt(40, 6, Res().digitsWhite[2], 1);
    DrawStringWithFontHandle(46, 2, ".", Res().colourWhite, Res().font18, Res().colourBlack, 0);
    DrawGraphAt(54, 6, Res().digitsWhite[5], 1);
    PresentFrame();
    EXPECT_EQ(figureArea(), drawn);
}

TEST(ReplayFrame, PacksAndUnpacksTheTwelvePlayKeys) {
    struct Case {
        std::vector<int> keys;
        uint8_t a, b;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{kKeyUp}, 0x01, 0},
        {{kKeyDown, kKeyRight}, 0x0A, 0},
        {{kKeyLeftShift, kKeyRightShift}, 0, 0x04},
        {{kKeyRightShift}, 0, 0x04},
        {{kKeyRightCtrl}, 0, 0x20},
        {{kKeyZ, kKeyX, kKeyV, kKeyC}, 0, 0x1B},
        {{kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyZ, kKeyX, kKeyLeftShift, kKeyRightShift, kKeyV, kKeyC, kKeyLeftCtrl,
          kKeyRightCtrl},
         0x0F, 0x3F},
        // Keys a replay does not carry.
        {{kKeyReturn, kKeyEscape, 0x10}, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t keys[256] = {};
        for (int k : c.keys) keys[k] = 1;
        uint8_t a = 0xFF, b = 0xFF;
        PackPlayKeys(keys, &a, &b);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
    // Decoding sets the left Shift and Ctrl, clears the right ones and touches no other key.
    uint8_t keys[256];
    std::memset(keys, 7, sizeof keys);
    UnpackPlayKeys(0xFF, 0xFF, keys);
    for (int k = 0; k < 256; ++k) {
        const bool left = k == kKeyUp || k == kKeyDown || k == kKeyLeft || k == kKeyRight || k == kKeyZ ||
                          k == kKeyX || k == kKeyLeftShift || k == kKeyV || k == kKeyC || k == kKeyLeftCtrl;
        const bool right = k == kKeyRightShift || k == kKeyRightCtrl;
        EXPECT_EQ(keys[k], left ? 1 : right ? 0 : 7) << k;
    }
}

// Packing in the frame end: ORed into the pending frame, not while paused, at the game-over menu
// or in playback; the recorded run's play keys read as the replay will decode them.
TEST_F(EndFrameTest, PacksThePlayKeysOnlyWhileAFrameIsRecorded) {
    // A scene number that runs nothing: the title would set the recording mode back itself.
    Shell().SceneNumber = 4;
    game.SetKeys({kKeyUp, kKeyRightShift, kKeyRightCtrl});
    struct Case {
        int pause, gameOver, playback;
        bool packed;
    };
    const Case cases[] = {
        {0, 0, 0, true}, {1, 0, 0, true}, {2, 0, 0, false}, {3, 0, 0, false},
        {0, 1, 0, false}, {0, 2, 0, false}, {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pause) + " " + std::to_string(c.gameOver) + " " + std::to_string(c.playback));
        Play().PauseState = c.pause;
        Play().GameOverState = c.gameOver;
        Shell().ReplayPlayback = c.playback;
        Shell().ReplayByteA = Shell().ReplayByteB = 0;
        game.Run(1);
        EXPECT_EQ(Shell().ReplayByteA, c.packed ? 0x01 : 0);
        EXPECT_EQ(Shell().ReplayByteB, c.packed ? 0x24 : 0);
        if (c.packed) {
            EXPECT_EQ(Shell().PlayKeyBuffer[kKeyLeftShift], 1);
            EXPECT_EQ(Shell().PlayKeyBuffer[kKeyRightShift], 0);
            EXPECT_EQ(Shell().PlayKeyBuffer[kKeyLeftCtrl], 1);
            EXPECT_EQ(Shell().PlayKeyBuffer[kKeyRightCtrl], 0);
        }
    }
    // Outside play nothing clears the pending frame: ORing keeps it to the keys' bits.
    Play().PauseState = Play().GameOverState = 0;
    Shell().ReplayPlayback = 0;
    for (int i = 0; i < 5; ++i) game.Run(1);
    EXPECT_EQ(Shell().ReplayByteA, 0x01);
    EXPECT_EQ(Shell().ReplayByteB, 0x24);
}

// In playback the play buffer belongs to the replay: the frame end leaves every byte of it alone.
TEST_F(EndFrameTest, PlaybackLeavesThePlayBufferAlone) {
    Shell().SceneNumber = 4; // not the title, which sets the recording mode back
    Shell().ReplayPlayback = 1;
    for (int k = 0; k < 256; ++k) Shell().PlayKeyBuffer[k] = uint8_t(k % 3 == 0);
    uint8_t before[256];
    std::memcpy(before, Shell().PlayKeyBuffer, 256);
    game.SetKeys({kKeyZ, kKeyDown, input::kDikNumpad8, kKeyRightCtrl});
    game.Run(2);
    EXPECT_EQ(std::memcmp(before, Shell().PlayKeyBuffer, 256), 0);
    EXPECT_EQ(Shell().LiveKeyBuffer[kKeyZ], 1);
    EXPECT_EQ(Shell().LiveKeyBuffer[kKeyUp], 1); // the numeric pad through the stick
}

void ReleaseAllRepeats() {
    std::memset(&g_shell, 0, sizeof g_shell);
    for (int32_t& c : Shell().menuRepeat) c = -1;
    for (int32_t& c : Shell().playRepeat) c = -1;
}

TEST(KeyRepeat, ReadsThirtyOnAPressAndEveryThirtyTwoFramesHeld) {
    ReleaseAllRepeats();
    std::vector<int> thirties;
    for (int frame = 1; frame <= 70; ++frame) {
        Shell().LiveKeyBuffer[kKeyDown] = 1;
        UpdateMenuKeyRepeat();
        if (Shell().menuRepeat[kRepeatDown] == 30) thirties.push_back(frame);
    }
    EXPECT_EQ(thirties, (std::vector<int>{1, 33, 65}));
    Shell().LiveKeyBuffer[kKeyDown] = 0;
    UpdateMenuKeyRepeat();
    EXPECT_EQ(Shell().menuRepeat[kRepeatDown], -1);

    // From 29 (a stage start), a held key first reads 30 thirty frames after the first.
    Shell().playRepeat[kPlayRepeatZ] = 29;
    Shell().PlayKeyBuffer[kKeyZ] = 1;
    int first = 0;
    for (int frame = 1; frame <= 40 && !first; ++frame) {
        UpdatePlayKeyRepeat();
        if (Shell().playRepeat[kPlayRepeatZ] == 30) first = frame;
    }
    EXPECT_EQ(first, 31);

    // Counters at 0 (program start): a key held from the first frame reads 30 on its second.
    std::memset(&g_shell, 0, sizeof g_shell);
    Shell().LiveKeyBuffer[kKeyUp] = 1;
    UpdateMenuKeyRepeat();
    EXPECT_EQ(Shell().menuRepeat[kRepeatUp], -1);
    UpdateMenuKeyRepeat();
    EXPECT_EQ(Shell().menuRepeat[kRepeatUp], 30);

    // Each set reads its own buffer only.
    ReleaseAllRepeats();
    Shell().LiveKeyBuffer[kKeyZ] = 1;
    Shell().LiveKeyBuffer[kKeyEscape] = 1;
    UpdatePlayKeyRepeat();
    UpdateMenuKeyRepeat();
    EXPECT_EQ(Shell().playRepeat[kPlayRepeatZ], -1);
    EXPECT_EQ(Shell().menuRepeat[kRepeatZ], 30);
    EXPECT_EQ(Shell().menuRepeat[kRepeatEsc], 30);
    EXPECT_EQ(Shell().menuRepeat[kRepeatUp], -1);
}

class JoypadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gh::Options options;
        options.pad = true;
        game = std::make_unique<gh::Game>(options);
        ASSERT_GE(game->PadHook(), -1);
        ASSERT_EQ(game->Start(), 0);
        ASSERT_GE(game->PadHook(), 0);
        // A scene number that runs nothing: the title would set the recording mode back itself.
        Shell().SceneNumber = 4;
        const int buttons[7] = {1, 5, 7, 8, 4, 6, 3};
        std::memcpy(ScoreFile().padButtons, buttons, sizeof buttons);
        ScoreFile().stickThreshold = 90;
    }
    void Buttons(const std::vector<int>& down) {
        for (int b = 0; b < 32; ++b) input::SetVirtualPadButton(game->PadHook(), b, false);
        for (int n : down) input::SetVirtualPadButton(game->PadHook(), n - 1, true);
    }
    static std::vector<int> Held(const uint8_t* buffer) {
        std::vector<int> keys;
        for (int k = 0; k < 256; ++k)
            if (buffer[k]) keys.push_back(k);
        return keys;
    }
    std::unique_ptr<gh::Game> game;
};

TEST_F(JoypadTest, ButtonsSetTheirActionsKeysInBothBuffers) {
    struct Case {
        std::vector<int> buttons;
        std::vector<int> keys; // ascending
    };
    // A recorded frame's play keys read as playback decodes them: right Ctrl as left Ctrl.
    auto asPlayed = [](std::vector<int> keys) {
        for (int& k : keys)
            if (k == kKeyRightCtrl) k = kKeyLeftCtrl;
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const Case cases[] = {
        {{1}, {kKeyReturn, kKeyZ}},
        {{5}, {kKeyEscape}},
        {{3, 7}, {kKeyX, kKeyC}},
        {{8, 4}, {kKeyLeftShift, kKeyRightCtrl}},
        {{6}, {kKeyV}},
        {{2, 9, 24}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.buttons));
        Buttons(c.buttons);
        game->Run(1);
        EXPECT_EQ(Held(Shell().LiveKeyBuffer), c.keys);
        EXPECT_EQ(Held(Shell().PlayKeyBuffer), asPlayed(c.keys));
    }
    // One button may drive several actions.
    ScoreFile().padButtons[2] = 1;
    Buttons({1});
    game->Run(1);
    EXPECT_EQ(Held(Shell().LiveKeyBuffer), (std::vector<int>{kKeyReturn, kKeyZ, kKeyX}));
    // In playback the buttons reach the live buffer only.
    Shell().ReplayPlayback = 1;
    std::memset(Shell().PlayKeyBuffer, 0, 256);
    game->Run(1);
    EXPECT_EQ(Held(Shell().LiveKeyBuffer), (std::vector<int>{kKeyReturn, kKeyZ, kKeyX}));
    EXPECT_EQ(Held(Shell().PlayKeyBuffer), std::vector<int>{});
}

TEST_F(JoypadTest, TheStickCountsBeyondTheThreshold) {
    Buttons({});
    // The raw axis values that the pad layer turns into 900 and 901 of 1000.
    auto rawFor = [](int value) {
        for (int raw = 0; raw <= 32767; ++raw)
            if (input::ScaleAxis(raw, -1000, 1000, 2500) == value) return raw;
        return -1;
    };
    const int raw900 = rawFor(900), raw901 = rawFor(901);
    ASSERT_GE(raw900, 0);
    ASSERT_GE(raw901, 0);
    struct Case {
        int axis;
        int raw;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, raw900, {}},           {0, raw901, {kKeyRight}},   {0, -raw901, {kKeyLeft}},
        {1, raw901, {kKeyDown}},   {1, -raw901, {kKeyUp}},     {1, -raw900, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " " + std::to_string(c.raw));
        input::SetVirtualPadAxis(game->PadHook(), 0, 0);
        input::SetVirtualPadAxis(game->PadHook(), 1, 0);
        input::SetVirtualPadAxis(game->PadHook(), c.axis, int16_t(c.raw));
        game->Run(1);
        EXPECT_EQ(Held(Shell().LiveKeyBuffer), c.keys);
        EXPECT_EQ(Held(Shell().PlayKeyBuffer), c.keys);
    }
}

} // namespace
