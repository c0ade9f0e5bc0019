// Graphs drawn through the Direct3D path against the same graphs drawn by the software renderer in
// the same session (loaded without 3D pieces): coverage and point-sampled pixels exactly, blends
// against a small model of the device's fixed-function arithmetic.
#include <cmath>
#include <cstdlib>

#include "image_fixtures.h"
#include "library/core/lock.h"
#include "library/graphics/api.h"
#include "library/graphics/d3dstate.h"
#include "library/graphics/dispatch.h"
#include "library/graphics/graph.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// A 12 x 10 24-bit picture: red x * 20, green y * 25, blue 0x40; the transparent colour (black)
// in a 3 x 3 block at (4, 3).
Bytes Picture() {
    const int w = 12, h = 10;
    Bytes px;
    const int pad = (4 - (w * 3) % 4) % 4;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const bool hole = x >= 4 && x < 7 && y >= 3 && y < 6;
            px.push_back(hole ? 0 : 0x40);
            px.push_back(hole ? 0 : uint8_t(y * 25));
            px.push_back(hole ? 0 : uint8_t(x * 20));
        }
        px.insert(px.end(), size_t(pad), 0);
    }
    return MakeBmp(w, h, 24, 0, {}, px);
}

class Direct3DDrawTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // 32 bits, so that blends are compared without the 16-bit screen's rounding.
        ASSERT_EQ(SetScreenMode(640, 480, 32, -1), 0);
        WriteFile("pic.bmp", Picture());
        g3d_ = LoadGraphFromFile("pic.bmp", 0);
        g2d_ = LoadGraphFromFile("pic.bmp", 1);
    }
    // The scene drawn with one of the two graphs, presented; the frame.
    template <class Scene> std::vector<uint32_t> Draw(int graph, Scene scene) {
        EXPECT_EQ(ClearScreen(), 0);
        scene(graph);
        EXPECT_EQ(PresentFrame(), 0);
        return Frame();
    }
    template <class Scene> std::pair<std::vector<uint32_t>, std::vector<uint32_t>> BothBoxPaths(Scene scene);
    int g3d_ = -1, g2d_ = -1;
};

// Pixels that differ, with the first few listed.
::testing::AssertionResult SameFrames(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tol,
                                      bool coverageOnly = false) {
    if (a.size() != b.size() || a.empty()) return ::testing::AssertionFailure() << "frame sizes";
    int bad = 0;
    auto out = ::testing::AssertionFailure();
    for (size_t i = 0; i < a.size(); ++i) {
        bool differs;
        if (coverageOnly) {
            differs = ((a[i] & 0xFFFFFF) != 0) != ((b[i] & 0xFFFFFF) != 0);
        } else {
            differs = false;
            for (int s = 0; s < 24; s += 8)
                differs |= std::abs(int(a[i] >> s & 255) - int(b[i] >> s & 255)) > tol;
        }
        if (differs && ++bad <= 5)
            out << "(" << i % 640 << "," << i / 640 << ") 3D " << std::hex << a[i] << " soft " << b[i] << std::dec
                << "; ";
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return out << bad << " pixels differ";
}

TEST_P(Direct3DDrawTest, GraphsGetTexturePiecesAndAreDrawnByTheDevice) {
    const GraphRecord* g = GetGraphRecord(g3d_);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->uses3D, 1);
    ASSERT_EQ(g->pieceCount, 1);
    const Surface3DDataRecord* p = GetSurface3DData(g->pieces[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->texture->width, 16);
    EXPECT_EQ(p->texture->height, 16);
    EXPECT_EQ(GetGraphRecord(g2d_)->uses3D, 0);
    d3d::Device* dev = GetDevice3D(GetDirect3DState().currentDevice)->device;
    const uint32_t before = dev->Stats().drawCalls;
    ASSERT_EQ(DrawGraphAt(10, 10, g3d_, 1), 0);
    EXPECT_GT(dev->Stats().drawCalls, before);
}

// Runs f under the library lock (for the draws that have no public locked form).
template <class F> int Locked(F f) {
    EnterLibraryLock();
    const int r = f();
    LeaveLibraryLock();
    return r;
}

TEST_P(Direct3DDrawTest, PointSampledDrawsCoverAndShowExactlyWhatTheSoftwareRendererDoes) {
    struct Scene {
        const char* name;
        void (*draw)(int graph);
    };
    const Scene scenes[] = {
        {"at", [](int g) { DrawGraphAt(30, 40, g, 0); }},
        {"transparent", [](int g) { DrawGraphAt(31, 41, g, 1); }},
        {"clipped", [](int g) {
             DrawGraphAt(-5, -4, g, 1);
             DrawGraphAt(634, 475, g, 0);
         }},
        {"drawArea", [](int g) {
             SetDrawArea(20, 20, 36, 28);
             DrawGraphAt(17, 17, g, 1);
         }},
        {"stretched", [](int g) {
             Locked([g] { return DrawGraphStretched(100, 100, 124, 130, g, 1); });
             Locked([g] { return DrawGraphStretched(200, 100, 200 + 36, 100 + 20, g, 0); });
         }},
        {"mirrored", [](int g) {
             Locked([g] { return DrawGraphMirrored(300, 50, g, 1); });
             DrawGraphSourceRect(300, 150, 2, 1, 8, 7, g, 0, 1);
         }},
        {"quarterTurns", [](int g) {
             for (int k = 0; k < 4; ++k) DrawGraphRotated(100 + 60 * k, 300, 1.0, M_PI / 2 * k, g, 1, 0);
             DrawGraphRotated(400, 300, 2.0, M_PI / 2, g, 0, 0);
             DrawGraphRotated(500, 300, 1.0, 0.0, g, 1, 1);
         }},
    };
    for (const Scene& s : scenes) {
        const auto a = Draw(g3d_, s.draw);
        SetDrawArea(0, 0, 640, 480);
        const auto b = Draw(g2d_, s.draw);
        SetDrawArea(0, 0, 640, 480);
        EXPECT_TRUE(SameFrames(a, b, 0)) << s.name;
    }
}

TEST_P(Direct3DDrawTest, RotatedAndFreeFormDrawsCoverWhatTheSoftwareRendererCovers) {
    const auto scene = [](int g) {
        DrawGraphRotated(100, 100, 1.5, 0.5, g, 0, 0);
        DrawGraphRotated(300, 100, 3.0, -2.0, g, 0, 1);
        // Mirrored and turned: the software renderer draws it as a free quad.
        DrawGraphRotated(500, 100, 2.0, M_PI / 2, g, 0, 1);
        Locked([g] { return DrawGraphFourCorner(400, 300, 460, 310, 450, 370, 390, 350, g, 0); });
    };
    const auto a = Draw(g3d_, scene), b = Draw(g2d_, scene);
    int covered = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        covered += (b[i] & 0xFFFFFF) != 0;
        differ += ((a[i] & 0xFFFFFF) != 0) != ((b[i] & 0xFFFFFF) != 0);
    }
    ASSERT_GT(covered, 1000);
    // Only edge pixels may fall the other way.
    EXPECT_LT(differ, covered / 25) << differ << " of " << covered;
}

// Pixels covered in b, and pixels covered in one frame but not the other.
std::pair<int, int> CoverageDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int covered = 0, differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        covered += (b[i] & 0xFFFFFF) != 0;
        differ += ((a[i] & 0xFFFFFF) != 0) != ((b[i] & 0xFFFFFF) != 0);
    }
    return {covered, differ};
}

TEST_P(Direct3DDrawTest, FreeQuadsBendAlongTheirSidesAsTheSoftwareRendererDoes) {
    // Corners top-left, top-right, bottom-right, bottom-left; none of them has parallel sides.
    // Over white, so that the picture's black pixels count as covered.
    const auto scene = [](int g) {
        DrawBoxShape(0, 0, 640, 480, GetColorCode(255, 255, 255), 1);
        Locked([g] { return DrawGraphFourCorner(100, 100, 220, 120, 240, 300, 80, 240, g, 0); });
        Locked([g] { return DrawGraphFourCorner(400, 50, 420, 50, 600, 250, 300, 200, g, 0); });
    };
    auto a = Draw(g3d_, scene), b = Draw(g2d_, scene);
    for (auto* f : {&a, &b})
        for (uint32_t& px : *f) px = (px & 0xFFFFFF) == 0xFFFFFF ? 0 : 1;
    const auto [covered, differ] = CoverageDifference(a, b);
    ASSERT_GT(covered, 20000);
    // Only edge pixels may fall the other way.
    EXPECT_LT(differ, covered / 50) << differ << " of " << covered;

    // The device gets an 8 x 8 grid of strips for a free quad, two triangles for a parallelogram.
    d3d::Device* dev = GetDevice3D(GetDirect3DState().currentDevice)->device;
    std::vector<d3d::DeviceCall> calls;
    const auto draws = [&calls](d3d::DeviceCall::Kind kind) {
        std::vector<d3d::DeviceCall> out;
        for (const d3d::DeviceCall& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    };
    dev->SetCallLog(&calls);
    Locked([this] { return DrawGraphFourCorner(100, 100, 220, 120, 240, 300, 80, 240, g3d_, 0); });
    auto strips = draws(d3d::DeviceCall::DrawIndexedPrimitive);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].a, uint32_t(d3d::kPtTriangleStrip));
    EXPECT_EQ(strips[0].c, 64u);
    EXPECT_EQ(strips[0].d, 7u * 16u + 6u * 2u);
    calls.clear();
    Locked([this] { return DrawGraphFourCorner(100, 100, 220, 120, 240, 300, 120, 280, g3d_, 0); });
    EXPECT_TRUE(draws(d3d::DeviceCall::DrawIndexedPrimitive).empty());
    ASSERT_EQ(draws(d3d::DeviceCall::DrawPrimitive).size(), 1u);
    EXPECT_EQ(draws(d3d::DeviceCall::DrawPrimitive)[0].c, 6u);
    dev->SetCallLog(nullptr);
}

TEST_P(Direct3DDrawTest, DividedGraphsShareTheirSheetsTextureAndRestartKeepsThePixels) {
    int cells3d[6], cells2d[6];
    ASSERT_EQ(LoadDivGraphFromFile("pic.bmp", 6, 3, 2, 4, 5, cells3d, 0), 0);
    ASSERT_EQ(LoadDivGraphFromFile("pic.bmp", 6, 3, 2, 4, 5, cells2d, 1), 0);
    const Surface3DDataRecord* first = GetSurface3DData(GetGraphRecord(cells3d[0])->pieces[0]);
    const Surface3DDataRecord* last = GetSurface3DData(GetGraphRecord(cells3d[5])->pieces[0]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->texture, last->texture);
    EXPECT_EQ(last->texX, 8);
    EXPECT_EQ(last->texY, 5);
    const auto scene = [](const int* cells) {
        return [cells](int) {
            for (int i = 0; i < 6; ++i) DrawGraphAt(50 + 10 * i, 60 + 3 * i, cells[i], 1);
        };
    };
    const auto a = Draw(0, scene(cells3d));
    EXPECT_TRUE(SameFrames(a, Draw(0, scene(cells2d)), 0));
    // A restart re-makes the screen and the device; the graphs come back with their pixels.
    EnterLibraryLock();
    const int restarted = RestartGraphicsSystem();
    LeaveLibraryLock();
    ASSERT_EQ(restarted, 0);
    EXPECT_NE(GetDirect3DState().direct3D, nullptr);
    EXPECT_TRUE(SameFrames(Draw(0, scene(cells3d)), a, 0));
    // Deleting the cells releases the shared texture once, with the last of them.
    const int pieces = GetSurface3DCount();
    for (int c : cells3d) EXPECT_EQ(DeleteGraphHandle(c, 0), 0);
    EXPECT_EQ(GetSurface3DCount(), pieces - 6);
}

TEST_P(Direct3DDrawTest, TransparentPixelsStayTransparentAcrossARestart) {
    // One graph cut by the alpha test, one by its alpha channel: both wholly transparent.
    const int tested = Locked([] { return CreateGraphOfSize(64, 64, 1, 0, 0); });
    GetDrawState().alphaTestDefault = 0;
    const int blended = Locked([] { return CreateGraphOfSize(64, 64, 1, 1, 0); });
    GetDrawState().alphaTestDefault = 1;
    ASSERT_EQ(GetGraphRecord(tested)->uses3D, 1);
    ASSERT_EQ(GetGraphRecord(blended)->uses3D, 1);
    const auto scene = [&](int) {
        for (int g : {tested, blended}) {
            EXPECT_EQ(Locked([g] { return FillGraph(g, 255, 255, 255, 0); }), 0);
            DrawGraphAt(g == tested ? 20 : 120, 20, g, 1);
        }
    };
    const auto inked = [](const std::vector<uint32_t>& f) {
        size_t n = 0;
        for (uint32_t p : f) n += (p & 0xFFFFFF) != 0;
        return n;
    };
    EXPECT_EQ(inked(Draw(0, scene)), 0u);
    EnterLibraryLock();
    const int restarted = RestartGraphicsSystem();
    LeaveLibraryLock();
    ASSERT_EQ(restarted, 0);
    // The new device starts from its own defaults; the states the library relies on go to it again.
    EXPECT_EQ(inked(Draw(0, scene)), 0u);
}

TEST_P(Direct3DDrawTest, CapturesRememberTheFirstMethodThatWorksPerKindOfGraph) {
    ASSERT_EQ(DrawGraphAt(10, 10, g3d_, 0), 0);
    // New graphs get the alpha test by default; a plain one is made without.
    GetDrawState().alphaTestDefault = 0;
    const int plain = Locked([] { return CreateGraphOfSize(12, 10, 1, 0, 0); });
    const int edge = Locked([] { return CreateGraphOfSize(12, 10, 1, 0, 0); });
    GetDrawState().alphaTestDefault = 1;
    const int alpha = Locked([] { return CreateGraphOfSize(12, 10, 1, 1, 0); });
    ASSERT_EQ(GetGraphRecord(plain)->uses3D, 1);
    ASSERT_EQ(GetGraphRecord(alpha)->uses3D, 1);
    const int32_t* slot = GetDirect3DState().captureMethod;
    ASSERT_EQ(slot[0], -1);
    ASSERT_EQ(slot[1], -1);
    const auto capture = [](int x1, int y1, int x2, int y2, int g, int front) {
        return Locked([=] { return CaptureScreenToGraph(x1, y1, x2, y2, g, front); });
    };
    // Wider than the graph: every method refuses and nothing is remembered.
    EXPECT_EQ(capture(10, 10, 23, 20, plain, 1), -1);
    EXPECT_EQ(capture(10, 10, 22, 21, alpha, 1), -1);
    EXPECT_EQ(slot[0], -1);
    EXPECT_EQ(slot[1], -1);
    // The first method (through a work surface) works for a plain graph.
    ASSERT_EQ(capture(10, 10, 22, 20, plain, 1), 0);
    EXPECT_EQ(slot[0], 0);
    // The front screen of a window without the front flag: the first method refuses, the second
    // (a straight copy) works, and the graphs with alpha remember it on their own.
    ASSERT_EQ(capture(10, 10, 22, 20, alpha, 0), 0);
    EXPECT_EQ(slot[1], 1);
    EXPECT_EQ(slot[0], 0);
    // A remembered method that fails sends the capture back through the table.
    ASSERT_EQ(capture(10, 10, 22, 20, plain, 0), 0);
    EXPECT_EQ(slot[0], 1);
    ASSERT_EQ(capture(10, 10, 22, 20, plain, 1), 0);
    EXPECT_EQ(slot[0], 1);
    // The rectangle may run past the target; what lies outside is not copied.
    ASSERT_EQ(DrawGraphAt(630, 300, g3d_, 0), 0);
    EXPECT_EQ(capture(630, 300, 642, 310, edge, 1), 0);
    EXPECT_EQ(capture(640, 300, 652, 310, edge, 1), -1);

    ClearScreen();
    ASSERT_EQ(DrawGraphAt(10, 10, g3d_, 0), 0);
    ASSERT_EQ(DrawGraphAt(100, 200, plain, 0), 0);
    ASSERT_EQ(DrawGraphAt(200, 200, alpha, 0), 0);
    ASSERT_EQ(DrawGraphAt(300, 200, edge, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t want = f[size_t(10 + y) * 640 + size_t(10 + x)];
            EXPECT_EQ(f[size_t(200 + y) * 640 + size_t(100 + x)], want) << x << "," << y;
            EXPECT_EQ(f[size_t(200 + y) * 640 + size_t(200 + x)], want) << x << "," << y;
            if (x < 10) {
                EXPECT_EQ(f[size_t(200 + y) * 640 + size_t(300 + x)], want) << x << "," << y;
            }
        }
}

TEST_P(Direct3DDrawTest, ATargetTheDeviceCannotDrawIntoStopsItsDrawsUntilTheTargetChanges) {
    // A graph of more than one texture has no one surface to draw into: refused, and the device's
    // draws are not sent to the screen instead.
    const int wide = Locked([] { return CreateGraphOfSize(3000, 10, 1, 0, 0); });
    ASSERT_NE(wide, -1);
    ASSERT_GT(GetGraphRecord(wide)->pieceCount, 1);
    EXPECT_EQ(Locked([wide] { return SetDrawTarget3D(wide, -4); }), -1);
    EXPECT_EQ(GetDirect3DState().unavailable3D, 1);
    d3d::Device* dev = GetDevice3D(GetDirect3DState().currentDevice)->device;
    const uint32_t before = dev->Stats().drawCalls;
    EXPECT_EQ(DrawGraphAt(0, 0, g3d_, 0), 0);
    EXPECT_EQ(DrawBoxShape(0, 0, 10, 10, GetColorCode(255, 0, 0), 1), 0);
    EXPECT_EQ(dev->Stats().drawCalls, before);
    // Any change of target makes the device draw again.
    ASSERT_EQ(SetDrawTarget(-4), 0);
    EXPECT_EQ(GetDirect3DState().unavailable3D, 0);
    EXPECT_EQ(DrawGraphAt(0, 0, g3d_, 0), 0);
    EXPECT_GT(dev->Stats().drawCalls, before);
}

TEST_P(Direct3DDrawTest, TheDeviceViewportFollowsTheDrawArea) {
    d3d::Device* dev = GetDevice3D(GetDirect3DState().currentDevice)->device;
    ASSERT_EQ(DrawGraphAt(0, 0, g3d_, 0), 0);
    ASSERT_EQ(SetDrawArea(30, 20, 130, 70), 0);
    d3d::Viewport vp;
    ASSERT_EQ(dev->GetViewport(&vp), 0);
    EXPECT_EQ(vp.x, 30u);
    EXPECT_EQ(vp.y, 20u);
    EXPECT_EQ(vp.width, 100u);
    EXPECT_EQ(vp.height, 50u);
    // Set again from the draw area after the target's surfaces were made again.
    EXPECT_EQ(dev->SetViewport(d3d::Viewport{0, 0, 640, 480, 0.0f, 1.0f}), 0);
    GetDevice3D(GetDirect3DState().currentDevice)->cache.viewport = d3d::Viewport{};
    ASSERT_EQ(Locked([] { return SetDrawAreaViewport3D(0); }), 0);
    ASSERT_EQ(dev->GetViewport(&vp), 0);
    EXPECT_EQ(vp.width, 100u);
    EXPECT_EQ(vp.height, 50u);
}

TEST_P(Direct3DDrawTest, ABlendGraphCutsTheDrawAndParameter255HidesIt) {
    const uint32_t white = GetColorCode(255, 255, 255);
    struct Case {
        int param;
        bool drawn, holeDrawn;
    };
    // The picture's own alpha (0 in its transparent hole) against the threshold; 255 hides it all.
    for (const Case c : {Case{0, true, true}, Case{1, true, false}, Case{255, false, false}}) {
        ClearScreen();
        DrawBoxShape(0, 0, 100, 100, white, 1);
        ASSERT_EQ(Locked([&] { return SetDrawBlendGraph(g3d_, c.param, 0); }), 0);
        ASSERT_EQ(DrawGraphAt(20, 30, g3d_, 0), 0);
        ASSERT_EQ(Locked([] { return SetDrawBlendGraph(-1, 0, 0); }), 0);
        // Without the blend graph the next draw shows again, hole and all.
        ASSERT_EQ(DrawGraphAt(50, 30, g3d_, 0), 0);
        ASSERT_EQ(PresentFrame(), 0);
        const auto f = Frame();
        auto at = [&f](int x, int y) { return f[size_t(y) * 640 + size_t(x)] & 0xFFFFFF; };
        EXPECT_EQ(at(20 + 2, 30 + 1) != 0xFFFFFF, c.drawn) << c.param;
        EXPECT_EQ(at(20 + 5, 30 + 4) != 0xFFFFFF, c.holeDrawn) << c.param;
        EXPECT_EQ(at(50 + 5, 30 + 4), 0u) << c.param;
        EXPECT_EQ(at(50 + 2, 30 + 1), uint32_t(2 * 20) << 16 | 25 << 8 | 0x40) << c.param;
    }
}

TEST_P(Direct3DDrawTest, LargeGridsAreDrawnInStripListsOfAtMostAThousandIndices) {
    const int index = GetDirect3DState().currentDevice;
    std::vector<Surface3DVertex> grid(40 * 30, Surface3DVertex{0, 0, 0, 1, 0xFFFFFFFF, 0, 0});
    EXPECT_EQ(DrawDeviceGrid(index, 1, 30, grid.data()), -1);
    EXPECT_EQ(DrawDeviceGrid(index, 40, 1, grid.data()), -1);
    d3d::Device* dev = GetDevice3D(index)->device;
    std::vector<d3d::DeviceCall> calls;
    dev->SetCallLog(&calls);
    ASSERT_EQ(DrawDeviceGrid(index, 40, 30, grid.data()), 0);
    dev->SetCallLog(nullptr);
    // 29 row pairs of 80 indices, joined by two repeated indices each within one list.
    uint32_t lists = 0, indices = 0;
    for (const d3d::DeviceCall& c : calls) {
        if (c.kind != d3d::DeviceCall::DrawIndexedPrimitive) continue;
        ++lists;
        EXPECT_LE(c.d, 1000u);
        EXPECT_EQ(c.c, 40u * 30u);
        indices += c.d;
    }
    EXPECT_EQ(lists, 3u);
    EXPECT_EQ(indices, 29u * 80u + (29u - lists) * 2u);
}

TEST_P(Direct3DDrawTest, AFourCornerDrawWithABlendGraphMapsEachHalfOfTheQuad) {
    // A parallelogram: both halves' maps are the one affine map of the plain draw.
    const auto scene = [](bool blend) {
        return [blend](int g) {
            if (blend) Locked([g] { return SetDrawBlendGraph(g, 0, 0); });
            Locked([g] { return DrawGraphFourCorner(300, 300, 360, 320, 340, 400, 280, 380, g, 0); });
            if (blend) Locked([] { return SetDrawBlendGraph(-1, 0, 0); });
        };
    };
    const auto a = Draw(g3d_, scene(true)), b = Draw(g3d_, scene(false));
    const auto [covered, differ] = CoverageDifference(a, b);
    ASSERT_GT(covered, 3000);
    EXPECT_LT(differ, covered / 25) << differ << " of " << covered;
    // A rectangle with a blend graph is a stretched draw, pixel for pixel.
    const auto rect = [](bool blend) {
        return [blend](int g) {
            if (blend) Locked([g] { return SetDrawBlendGraph(g, 0, 0); });
            Locked([g] { return DrawGraphFourCorner(50, 60, 74, 60, 74, 80, 50, 80, g, 0); });
            if (blend) Locked([] { return SetDrawBlendGraph(-1, 0, 0); });
        };
    };
    EXPECT_TRUE(SameFrames(Draw(g3d_, rect(true)), Draw(g3d_, rect(false)), 0));
}

TEST_P(Direct3DDrawTest, TheDeviceDrawsIntoAGraphThatIsTheDrawTarget) {
    ASSERT_EQ(Locked([] { return SetCreateDrawValidGraphFlag(1); }), 0);
    const int target = Locked([] { return CreateGraphOfSize(40, 30, 1, 0, 0); });
    ASSERT_EQ(Locked([] { return SetCreateDrawValidGraphFlag(0); }), 0);
    ASSERT_NE(target, -1);
    const auto scene = [target](int g) {
        SetDrawTarget(target);
        Locked([target] { return FillGraph(target, 0, 0, 255, 255); });
        DrawGraphAt(5, 6, g, 1);
        DrawGraphRotated(30, 20, 1.0, M_PI, g, 1, 0);
        DrawBoxShape(30, 2, 38, 8, GetColorCode(255, 255, 0), 1);
        DrawBoxShape(1, 20, 12, 29, GetColorCode(0, 255, 255), 0);
        SetDrawTarget(-4);
        DrawGraphAt(200, 100, target, 0);
        // Cleared while it is the target: the background colour, the device's draws gone too.
        SetDrawTarget(target);
        ClearScreen();
        DrawBoxShape(10, 10, 20, 20, GetColorCode(255, 0, 255), 1);
        SetDrawTarget(-4);
        DrawGraphAt(300, 100, target, 0);
        SetDrawTarget(target);
        Locked([target] { return FillGraph(target, 0, 0, 255, 255); });
        DrawGraphAt(5, 6, g, 1);
        SetDrawTarget(-4);
        DrawGraphAt(100, 100, target, 0);
    };
    const auto byDevice = Draw(g3d_, scene);
    // Boxes too by the software renderer.
    ASSERT_EQ(Locked([] { return SetUseGraph3D(0); }), 0);
    const auto bySoftware = Draw(g2d_, scene);
    ASSERT_EQ(Locked([] { return SetUseGraph3D(1); }), 0);
    EXPECT_TRUE(SameFrames(byDevice, bySoftware, 0));
}

// The device's arithmetic on 8-bit values: products and sums rounded to the nearest, then clamped.
int Mul(int a, int b) { return (a * b + 127) / 255; }
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

TEST_P(Direct3DDrawTest, BlendsFollowTheFixedFunctionModelWithinOne) {
    const uint32_t dst = 0x80A060;
    struct Case {
        int mode, param;
        uint32_t brightness;
        int (*model)(int src, int dst, int param, int bright);
    };
    const Case cases[] = {
        {1, 128, 0xFFFFFF, [](int s, int d, int p, int) { return Clamp(Mul(s, p) + Mul(d, 255 - p)); }},
        {2, 100, 0xFFFFFF, [](int s, int d, int p, int) { return Clamp(d + Mul(s, p)); }},
        {3, 200, 0xFFFFFF, [](int s, int d, int p, int) { return Clamp(d - Mul(s, p)); }},
        {4, 255, 0xFFFFFF, [](int s, int d, int, int) { return Mul(d, s); }},
        {4, 0, 0xFFFFFF, [](int s, int d, int, int) { return Mul(d, s); }},  // the parameter plays no part
        {0, 0, 0x80FF40, [](int s, int, int, int b) { return Mul(s, b); }},
        {1, 200, 0xC04080, [](int s, int d, int p, int b) { return Clamp(Mul(Mul(s, b), p) + Mul(d, 255 - p)); }},
    };
    for (const Case& c : cases) {
        ClearScreen();
        DrawBoxShape(0, 0, 100, 100, GetColorCode(0x80, 0xA0, 0x60), 1);
        SetDrawBlend(c.mode, c.param);
        SetDrawBrightness(int(c.brightness >> 16), int(c.brightness >> 8 & 255), int(c.brightness & 255));
        ASSERT_EQ(DrawGraphAt(20, 30, g3d_, 0), 0);
        SetDrawBlend(0, 0);
        SetDrawBrightness(255, 255, 255);
        ASSERT_EQ(PresentFrame(), 0);
        const auto f = Frame();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool hole = x >= 4 && x < 7 && y >= 3 && y < 6;
                const int src[3] = {hole ? 0 : 0x40, hole ? 0 : y * 25, hole ? 0 : x * 20};  // blue, green, red
                const uint32_t got = f[size_t(30 + y) * 640 + size_t(20 + x)];
                for (int ch = 0; ch < 3; ++ch) {
                    const int want = c.model(src[ch], int(dst >> (8 * ch) & 255), c.param,
                                             int(c.brightness >> (8 * ch) & 255));
                    EXPECT_LE(std::abs(int(got >> (8 * ch) & 255) - want), 1)
                        << "mode " << c.mode << " at " << x << "," << y << " channel " << ch;
                }
            }
        // Outside the graph the box is untouched.
        EXPECT_EQ(f[size_t(29) * 640 + 20] & 0xFFFFFF, dst) << c.mode;
    }
}

// The scene with boxes drawn by the device, then by the software renderer (3D graphs off).
template <class Scene>
std::pair<std::vector<uint32_t>, std::vector<uint32_t>> Direct3DDrawTest::BothBoxPaths(Scene scene) {
    std::vector<uint32_t> frames[2];
    for (int soft = 0; soft < 2; ++soft) {
        EXPECT_EQ(Locked([soft] { return SetUseGraph3D(soft ? 0 : 1); }), 0);
        EXPECT_EQ(ClearScreen(), 0);
        d3d::Device* dev = GetDevice3D(GetDirect3DState().currentDevice)->device;
        const uint32_t before = dev->Stats().drawCalls;
        scene();
        EXPECT_EQ(dev->Stats().drawCalls > before, soft == 0);
        EXPECT_EQ(PresentFrame(), 0);
        frames[soft] = Frame();
        SetDrawBlend(0, 0);
        SetDrawBrightness(255, 255, 255);
        SetDrawArea(0, 0, 640, 480);
    }
    EXPECT_EQ(Locked([] { return SetUseGraph3D(1); }), 0);
    return {frames[0], frames[1]};
}

TEST_P(Direct3DDrawTest, BoxesAndFramesCoverExactlyWhatTheSoftwareRendererCovers) {
    struct Scene {
        const char* name;
        int tolerance;  // brightness: the software renderer scales by 256ths, the device by 255ths
        void (*draw)();
    };
    const Scene scenes[] = {
        {"boxes", 0, [] {
             DrawBoxShape(10, 20, 40, 35, GetColorCode(255, 0, 0), 1);
             DrawBoxShape(70, 60, 50, 40, GetColorCode(0, 200, 100), 1);  // corners swapped
             DrawBoxShape(600, 450, 700, 500, GetColorCode(10, 20, 30), 1);
             DrawBoxShape(100, 100, 101, 101, GetColorCode(255, 255, 255), 1);
         }},
        {"frames", 0, [] {
             DrawBoxShape(10, 20, 40, 35, GetColorCode(255, 0, 0), 0);
             DrawBoxShape(70, 60, 50, 40, GetColorCode(0, 200, 100), 0);
             DrawBoxShape(100, 100, 102, 102, GetColorCode(255, 255, 255), 0);
             DrawBoxShape(120, 100, 121, 130, GetColorCode(255, 255, 0), 0);
             DrawBoxShape(-10, -10, 650, 490, GetColorCode(0, 0, 255), 0);
         }},
        {"drawArea", 0, [] {
             SetDrawArea(30, 30, 90, 80);
             DrawBoxShape(0, 0, 60, 60, GetColorCode(255, 128, 0), 1);
             DrawBoxShape(50, 50, 200, 200, GetColorCode(0, 128, 255), 0);
         }},
        {"brightness", 1, [] {
             SetDrawBrightness(128, 255, 64);
             DrawBoxShape(10, 10, 60, 60, GetColorCode(255, 255, 255), 1);
             DrawBoxShape(70, 10, 120, 60, GetColorCode(200, 100, 50), 0);
         }},
    };
    for (const Scene& s : scenes) {
        const auto [a, b] = BothBoxPaths(s.draw);
        EXPECT_TRUE(SameFrames(a, b, 0, true)) << s.name;
        EXPECT_TRUE(SameFrames(a, b, s.tolerance)) << s.name;
    }
}

TEST_P(Direct3DDrawTest, BlendedBoxesAndFramesFollowTheFixedFunctionModelWithinOne) {
    const uint32_t dst = 0x80A060, box = 0x30F090, frame = 0xF04020, bright = 0xFFC880;
    const int p = 100;
    struct Case {
        int mode;
        int (*model)(int src, int dst, int param);
    };
    const Case cases[] = {
        {1, [](int s, int d, int p) { return Clamp(Mul(s, p) + Mul(d, 255 - p)); }},
        {2, [](int s, int d, int p) { return Clamp(d + Mul(s, p)); }},
        {3, [](int s, int d, int p) { return Clamp(d - Mul(s, p)); }},
        {4, [](int s, int d, int) { return Mul(d, s); }},
    };
    for (const Case& c : cases) {
        const auto [a, b] = BothBoxPaths([&c] {
            DrawBoxShape(0, 0, 200, 100, GetColorCode(0x80, 0xA0, 0x60), 1);
            SetDrawBlend(c.mode, p);
            SetDrawBrightness(int(bright >> 16), int(bright >> 8 & 255), int(bright & 255));
            DrawBoxShape(20, 20, 80, 70, GetColorCode(0x30, 0xF0, 0x90), 1);
            DrawBoxShape(100, 20, 180, 70, GetColorCode(0xF0, 0x40, 0x20), 0);
        });
        // The box colour is scaled by the brightness with a whole division, then blended.
        const auto want = [&c, bright](uint32_t colour) {
            uint32_t w = 0;
            for (int s = 0; s < 24; s += 8) {
                const int src = int(colour >> s & 255) * int(bright >> s & 255) / 255;
                w |= uint32_t(c.model(src, int(dst >> s & 255), p)) << s;
            }
            return w;
        };
        std::vector<uint32_t> expected = a;
        for (int y = 20; y < 70; ++y)
            for (int x = 20; x < 80; ++x) expected[size_t(y) * 640 + size_t(x)] = want(box);
        for (int y = 20; y < 70; ++y)
            for (int x = 100; x < 180; ++x)
                if (x == 100 || x == 179 || y == 20 || y == 69) expected[size_t(y) * 640 + size_t(x)] = want(frame);
        EXPECT_TRUE(SameFrames(a, expected, 1)) << "mode " << c.mode;
        // The software renderer blends the same pixels (with its own rounding).
        EXPECT_TRUE(SameFrames(a, b, 3)) << "mode " << c.mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Direct3DDrawTest, ::testing::Values(Path::Direct3D), PathName);

}  // namespace
