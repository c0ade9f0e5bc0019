// Graphs from files with their "_a" companion, divided graphs, a graphics restart, the draw
// target's handle checks, screen-mode requests and the 60 Hz present schedule, on the display path
// and in software rendering mode.
#include <cstdlib>

#include "image_fixtures.h"
#include "library/graphics/dispatch.h"
#include "library/graphics/graph.h"
#include "library/graphics/graphload.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// A w x h 24-bit picture of colour(x, y).
template <typename F>
Bytes Bmp24(int w, int h, F colour) {
    Bytes px;
    const int pad = (4 - (w * 3) % 4) % 4;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = colour(x, y);
            px.push_back(uint8_t(c));
            px.push_back(uint8_t(c >> 8));
            px.push_back(uint8_t(c >> 16));
        }
        px.insert(px.end(), size_t(pad), 0);
    }
    return MakeBmp(w, h, 24, 0, {}, px);
}

// A 16 x 8 sheet of two rows of four 4 x 4 cells; cell i is filled with CellColour(i).
uint32_t CellColour(int i) { return uint32_t(0x20 + i * 0x18) << 16 | 0x4000u | uint32_t(i * 8); }
Bytes Sheet() {
    return Bmp24(16, 8, [](int x, int y) { return CellColour(y / 4 * 4 + x / 4); });
}

int Locked(int (*f)()) {
    EnterLibraryLock();
    const int r = f();
    LeaveLibraryLock();
    return r;
}

class GraphsTest : public ScreenTest {};

TEST_P(GraphsTest, TheCompanionAlphaImageBlendsThePicture) {
    WriteFile("ship.bmp", Bmp24(4, 2, [](int, int) { return 0xFF8000u; }));
    // Alpha from the companion's blue: opaque, half, clear, opaque.
    WriteFile("ship_a.bmp", Bmp24(4, 2, [](int x, int) { return x == 1 ? 0x808080u : x == 2 ? 0u : 0xFFFFFFu; }));
    const int g = LoadGraphFromFile("ship.bmp", 0);
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawBoxShape(0, 0, 16, 16, GetColorCode(0, 0, 0xFF), 1), 0);
    ASSERT_EQ(DrawGraphAt(4, 4, g, 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    EXPECT_EQ(At(f, 4, 4), 0xFF8000u);
    const uint32_t half = At(f, 5, 4);
    EXPECT_NEAR(int(half >> 16), 0x80, 4);
    EXPECT_NEAR(int(half >> 8 & 255), 0x40, 4);
    EXPECT_NEAR(int(half & 255), 0x7F, 4);
    EXPECT_EQ(At(f, 6, 4), 0x0000FFu);
    EXPECT_EQ(At(f, 7, 5), 0xFF8000u);
}

TEST_P(GraphsTest, DividedGraphsTakeTheirCellsAndAFailedDivisionLeavesNoGraph) {
    WriteFile("sheet.bmp", Sheet());
    int cells[8];
    ASSERT_EQ(LoadDivGraphFromFile("sheet.bmp", 8, 4, 2, 4, 4, cells, 0), 0);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(DrawGraphAt(i * 10, 0, cells[i], 0), 0);
    // Mirrored cells: each cell mirrored, in the same order.
    int turned[4];
    EnterLibraryLock();
    ASSERT_EQ(LoadDivGraphFromFileEx("sheet.bmp", 4, 4, 1, 4, 4, turned, 0, 1), 0);
    LeaveLibraryLock();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(DrawGraphAt(i * 10, 20, turned[i], 0), 0);
    // Fewer cells across than the sheet is wide: still the sheet's own cells, mirrored.
    int turned3[3];
    EnterLibraryLock();
    ASSERT_EQ(LoadDivGraphFromFileEx("sheet.bmp", 3, 3, 1, 4, 4, turned3, 0, 1), 0);
    LeaveLibraryLock();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(DrawGraphAt(i * 10, 30, turned3[i], 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(At(f, i * 10, 0), CellColour(i)) << i;
        EXPECT_EQ(At(f, i * 10 + 3, 3), CellColour(i)) << i;
        EXPECT_EQ(At(f, i * 10 + 4, 0), 0u) << i;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(f, i * 10, 20), CellColour(i)) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(f, i * 10, 30), CellColour(i)) << i;

    int out0[1] = {77};
    EnterLibraryLock();
    const int before = GetGraphCount();
    LeaveLibraryLock();
    struct Case {
        int total, across, down, w, h;
    };
    // Cells starting outside the picture, or of no size.
    const Case refused[] = {{8, 5, 2, 4, 4}, {12, 4, 3, 4, 4}, {8, 4, 2, 0, 4}, {8, 4, 2, 4, -1}};
    for (const Case& c : refused) {
        int out[8] = {77, 77, 77, 77, 77, 77, 77, 77};
        EXPECT_EQ(LoadDivGraphFromFile("sheet.bmp", c.total, c.across, c.down, c.w, c.h, out, 0), -1)
            << c.total << " " << c.across << " " << c.w << " " << c.h;
        EnterLibraryLock();
        EXPECT_EQ(GetGraphCount(), before);
        LeaveLibraryLock();
    }
    // None asked for: nothing made, and no failure.
    EXPECT_EQ(LoadDivGraphFromFile("sheet.bmp", 0, 4, 2, 4, 4, out0, 0), 0);
    EnterLibraryLock();
    EXPECT_EQ(GetGraphCount(), before);
    LeaveLibraryLock();
    // More asked for than the sheet holds: the cells made are named, the others are -1.
    int out[10];
    ASSERT_EQ(LoadDivGraphFromFile("sheet.bmp", 10, 4, 2, 4, 4, out, 0), 0);
    EnterLibraryLock();
    for (int i = 0; i < 8; ++i) EXPECT_NE(GetGraphRecord(out[i]), nullptr) << i;
    LeaveLibraryLock();
    EXPECT_EQ(out[8], -1);
    EXPECT_EQ(out[9], -1);
}

TEST_P(GraphsTest, ARestartKeepsEveryHandleWithItsPixels) {
    WriteFile("sheet.bmp", Sheet());
    const int whole = LoadGraphFromFile("sheet.bmp", 0);
    int cells[8];
    ASSERT_NE(whole, -1);
    ASSERT_EQ(LoadDivGraphFromFile("sheet.bmp", 8, 4, 2, 4, 4, cells, 0), 0);
    EnterLibraryLock();
    const int turned = LoadGraphFromFileEx("sheet.bmp", 0, 1, 0);
    LeaveLibraryLock();
    ASSERT_NE(turned, -1);
    ASSERT_EQ(Locked(RestartGraphicsSystem), 0);
    ASSERT_EQ(ClearScreen(), 0);
    ASSERT_EQ(DrawGraphAt(0, 0, whole, 0), 0);
    ASSERT_EQ(DrawGraphAt(30, 0, cells[5], 0), 0);
    ASSERT_EQ(DrawGraphAt(40, 0, turned, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    // The mirrored graph comes back mirrored.
    EXPECT_EQ(At(f, 40, 0), CellColour(3));
    EXPECT_EQ(At(f, 55, 7), CellColour(4));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(At(f, i % 4 * 4 + 1, i / 4 * 4 + 1), CellColour(i)) << i;
    EXPECT_EQ(At(f, 31, 1), CellColour(5));
}

TEST_P(GraphsTest, TheDrawTargetTakesOnlyLiveDrawableGraphs) {
    WriteFile("sheet.bmp", Sheet());
    const int picture = LoadGraphFromFile("sheet.bmp", 0);
    ASSERT_NE(picture, -1);
    EnterLibraryLock();
    SetCreateDrawValidGraphFlag(1);
    const int target = MakeScreenFormatGraph(32, 32, 1);
    SetCreateDrawValidGraphFlag(0);
    LeaveLibraryLock();
    ASSERT_NE(target, -1);
    ASSERT_EQ(SetDrawTarget(target), 0);
    // A slot-only match, a stale handle, a picture that is no target: refused, target unchanged.
    ASSERT_EQ(DeleteGraphHandle(picture, 0), 0);
    for (int bad : {-1, -3, picture, 0x7FFF0000, picture ^ 0x10000}) {
        EXPECT_EQ(SetDrawTarget(bad), -1) << bad;
        EnterLibraryLock();
        EXPECT_EQ(GetDrawTarget(), target) << bad;
        LeaveLibraryLock();
    }
    // Deleting the target graph puts drawing back on the front screen.
    ASSERT_EQ(DeleteGraphHandle(target, 0), 0);
    EnterLibraryLock();
    EXPECT_EQ(GetDrawTarget(), kDrawTargetFront);
    // A stretch from a source of no size is refused.
    const int g = LoadGraphFromFileUnlocked("sheet.bmp", 0);
    EXPECT_EQ(DrawGraphStretchedSourceRect(0, 0, 10, 10, 0, 0, 0, 4, g, 0), -1);
    EXPECT_EQ(DrawGraphStretchedSourceRect(0, 0, 10, 10, 0, 0, 4, 0, g, 0), -1);
    LeaveLibraryLock();
    EXPECT_EQ(DrawBoxShape(0, 0, 2, 2, GetColorCode(255, 255, 255), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_EQ(At(Frame(), 1, 1), 0xFFFFFFu);
}

TEST_P(GraphsTest, ATargetThatCannotBeSelectedFallsBackOnceThenToTheFrontScreen) {
    EnterLibraryLock();
    SetCreateDrawValidGraphFlag(1);
    const int a = MakeScreenFormatGraph(16, 16, 1);
    const int b = MakeScreenFormatGraph(16, 16, 1);
    SetCreateDrawValidGraphFlag(0);
    LeaveLibraryLock();
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    ASSERT_EQ(SetDrawTarget(a), 0);
    // A target graph whose image is gone passes the handle check but cannot be selected.
    EnterLibraryLock();
    GraphRecord* ga = GetGraphRecord(a);
    GraphRecord* gb = GetGraphRecord(b);
    const int pieces = gb->pieceCount;
    gb->pieceCount = 0;
    LeaveLibraryLock();
    // The old target is selected again.
    EXPECT_EQ(SetDrawTarget(b), -1);
    EnterLibraryLock();
    EXPECT_EQ(GetDrawTarget(), a);
    // The old target cannot be selected either: the front screen, in one step.
    ga->pieceCount = 0;
    LeaveLibraryLock();
    EXPECT_EQ(SetDrawTarget(b), -1);
    EnterLibraryLock();
    EXPECT_EQ(GetDrawTarget(), kDrawTargetFront);
    ga->pieceCount = pieces;
    gb->pieceCount = pieces;
    LeaveLibraryLock();
    EXPECT_EQ(DrawBoxShape(0, 0, 2, 2, GetColorCode(255, 255, 255), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_EQ(At(Frame(), 1, 1), 0xFFFFFFu);
}

TEST_P(GraphsTest, NothingIsMadeWhileDrawingIsDisabled) {
    WriteFile("sheet.bmp", Sheet());
    const int base = LoadGraphFromFile("sheet.bmp", 0);
    ASSERT_NE(base, -1);
    EnterLibraryLock();
    const int before = GetGraphCount();
    GetDrawState().drawDisabled = 1;
    int cells[2] = {77, 77};
    // Creations fail plainly (0 would pass for a handle); draws and setters do nothing.
    EXPECT_EQ(LoadGraphFromFileUnlocked("sheet.bmp", 0), -1);
    EXPECT_EQ(LoadDivGraphFromFileUnlocked("sheet.bmp", 2, 2, 1, 4, 4, cells, 0), -1);
    EXPECT_EQ(DeriveGraph(0, 0, 4, 4, base), -1);
    EXPECT_EQ(MakeScreenFormatGraph(8, 8, 1), -1);
    EXPECT_EQ(DrawGraphAtUnlocked(0, 0, base, 0), 0);
    EXPECT_EQ(GetGraphCount(), before);
    GetDrawState().drawDisabled = 0;
    LeaveLibraryLock();
}

TEST_P(GraphsTest, RefusedScreenModesKeepEveryGraph) {
    WriteFile("sheet.bmp", Sheet());
    const int g = LoadGraphFromFile("sheet.bmp", 0);
    ASSERT_NE(g, -1);
    struct Case {
        int w, h, depth;
    };
    const Case refused[] = {{0, 480, 16}, {640, 0, 16}, {-5, 480, 16}, {640, -2, 16}, {640, 480, 24}, {640, 480, 15}};
    for (const Case& c : refused) {
        EXPECT_EQ(SetScreenMode(c.w, c.h, c.depth, -1), -1) << c.w << " " << c.h << " " << c.depth;
        EnterLibraryLock();
        EXPECT_NE(GetGraphRecord(g), nullptr) << c.w << " " << c.h << " " << c.depth;
        LeaveLibraryLock();
    }
    int w = 0, h = 0;
    EnterLibraryLock();
    GetScreenSize(&w, &h);
    LeaveLibraryLock();
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // An accepted request re-makes the screen and deletes the graphs.
    EXPECT_EQ(SetScreenMode(320, 240, 32, -1), 0);
    EnterLibraryLock();
    GetScreenSize(&w, &h);
    EXPECT_EQ(GetGraphRecord(g), nullptr);
    LeaveLibraryLock();
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    ASSERT_EQ(DrawBoxShape(310, 230, 320, 240, GetColorCode(0, 255, 0), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    int fw, fh;
    const auto f = Frame(&fw, &fh);
    ASSERT_EQ(fw, 320);
    ASSERT_EQ(fh, 240);
    EXPECT_EQ(f[239 * 320 + 319], 0x00FF00u);
    // A palette screen is refused by the display: the mode in use is kept.
    EXPECT_EQ(SetScreenMode(-1, -1, 8, -1), -1);
    EnterLibraryLock();
    GetScreenSize(&w, &h);
    LeaveLibraryLock();
    EXPECT_EQ(w, 320);
}

TEST_P(GraphsTest, SixHundredPresentsTakeTenSecondsWhateverTheWork) {
    // Drawn once on the front screen: every present shows it again.
    ASSERT_EQ(DrawBoxShape(0, 0, 4, 4, GetColorCode(255, 255, 0), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);  // on the schedule from here
    const uint64_t start = ManualMicros();
    const uint64_t presents = display::PresentCount();
    std::srand(7);
    for (int i = 0; i < 600; ++i) {
        ManualMicros() += uint64_t(std::rand() % 15000);  // the frame's own work, under a frame
        ASSERT_EQ(PresentFrame(), 0);
    }
    const int64_t elapsed = int64_t(ManualMicros() - start);
    EXPECT_NEAR(double(elapsed), 10e6, 1e6 / 60);
    EXPECT_EQ(display::PresentCount() - presents, 600u);
    EXPECT_EQ(At(Frame(), 2, 2), 0xFFFF00u);
}

// Full screen, on a display whose modes a filter refuses.
class FullScreenTest : public ScreenTest {
  protected:
    bool Windowed() const override { return false; }
    static int Depth() {
        int w, h, depth;
        EnterLibraryLock();
        GetScreenSizeAndDepth(&w, &h, &depth);
        LeaveLibraryLock();
        return w * 100000 + h * 100 + depth;
    }
};

TEST_P(FullScreenTest, ARefusedModeFallsBackToTheOldOneAndThenTo640x480x16) {
    EXPECT_EQ(Depth(), 640 * 100000 + 480 * 100 + 16);
    EXPECT_TRUE(display::IsDisplayModeSet());
    ASSERT_EQ(SetScreenMode(800, 600, 32, -1), 0);
    EXPECT_EQ(Depth(), 800 * 100000 + 600 * 100 + 32);
    // 1024 x 768 refused: back to the mode in use.
    display::SetModeFilter([](int w, int, int, int) { return w == 1024; });
    EXPECT_EQ(SetScreenMode(1024, 768, 32, -1), -1);
    EXPECT_EQ(Depth(), 800 * 100000 + 600 * 100 + 32);
    // Only 640 x 480 at 16 bits left: the last step of the chain.
    display::SetModeFilter([](int w, int h, int bits, int) { return !(w == 640 && h == 480 && bits == 16); });
    EXPECT_EQ(SetScreenMode(1024, 768, 32, -1), -2);
    EXPECT_EQ(Depth(), 640 * 100000 + 480 * 100 + 16);
    ASSERT_EQ(DrawBoxShape(630, 470, 640, 480, GetColorCode(255, 0, 255), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    int fw, fh;
    auto f = Frame(&fw, &fh);
    ASSERT_EQ(fw, 640);
    EXPECT_EQ(f[479 * 640 + 639], 0xFF00FFu);
    // A refresh rate the display cannot run: the mode at the display's own rate, "not as asked".
    display::SetModeFilter(nullptr);
    EXPECT_EQ(SetScreenMode(800, 600, 32, 75), -1);
    EXPECT_EQ(Depth(), 800 * 100000 + 600 * 100 + 32);
    ASSERT_EQ(DrawBoxShape(790, 590, 800, 600, GetColorCode(255, 0, 255), 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    f = Frame(&fw, &fh);
    ASSERT_EQ(fw, 800);
    ASSERT_EQ(fh, 600);
    EXPECT_EQ(f[599 * 800 + 799], 0xFF00FFu);
}

TEST_P(FullScreenTest, DrawingOnTheFrontScreenSurvivesPresentsWithoutWaiting) {
    EXPECT_EQ(GetColorCode(0, 255, 255), 0x07FFu);
    ASSERT_EQ(DrawBoxShape(10, 10, 20, 20, GetColorCode(0, 255, 255), 1), 0);
    EnterLibraryLock();
    SetWaitVSync(0);
    LeaveLibraryLock();
    const uint64_t start = ManualMicros();
    ASSERT_EQ(PresentFrame(), 0);
    const uint32_t shown = At(Frame(), 15, 15);
    EXPECT_EQ(shown & 0xFF00FF, 0x0000FFu);
    EXPECT_GE(shown >> 8 & 255, 0xFCu);  // 5:6:5 green widened back to eight bits
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(PresentFrame(), 0);
        EXPECT_EQ(At(Frame(), 15, 15), shown) << i;  // never a stale back buffer
    }
    EXPECT_EQ(ManualMicros(), start);  // no blank waited for
    EnterLibraryLock();
    SetWaitVSync(1);
    LeaveLibraryLock();
    ASSERT_EQ(PresentFrame(), 0);
    EXPECT_GT(ManualMicros(), start);
    EXPECT_EQ(At(Frame(), 15, 15), shown);
}

INSTANTIATE_TEST_SUITE_P(Paths, FullScreenTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

INSTANTIATE_TEST_SUITE_P(Paths, GraphsTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

}  // namespace
