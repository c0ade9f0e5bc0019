// Texture fonts on the screen: which fonts keep their glyphs in textures, the same strings drawn
// from the cache textures and from memory fonts (plain, edged, anti-aliased, turned, clipped, under
// a brightness, longer than the cache), and the cache graphs' lifetimes and fall-back.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "library/graphics/d3dstate.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/font.h"
#include "library/graphics/graph.h"
#include "library/graphics/imageload.h"
#include "library/graphics/pixelconvert.h"
#include "platform/sys/codepage.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// A memory font whatever the path: no texture back end while it is made.
int MemoryFont(int size, int thickness, int type) {
    static const FontGraphBackend none{};
    SetFontGraphBackend(&none);
    const int h = CreateFontToHandle(nullptr, size, thickness, type, -1, -1, 0, -1, -1);
    SetFontGraphBackend(nullptr);
    return h;
}

std::string ReadLog() {
    std::ifstream in("Log.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const uint32_t kNoEdge = 0;

class TextureFontTest : public ScreenTest {
  protected:
    // The frame presented after the screen was cleared and draw ran.
    static std::vector<uint32_t> SceneFrame(const std::function<void()>& draw) {
        ClearScreen();
        draw();
        EXPECT_EQ(PresentFrame(), 0);
        return Frame();
    }
    static std::vector<uint32_t> StringFrame(int font, const char* text, int x, int y, int vertical = 0) {
        return SceneFrame([&] {
            EXPECT_EQ(DrawStringWithFontHandle(x, y, text, GetColorCode(255, 255, 255), font,
                                               GetColorCode(255, 0, 0), vertical),
                      0);
        });
    }
    // Pixels that differ by more than tolerance in a channel, or that one frame inks and the other
    // leaves black (the coverage); the first of them in where.
    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance,
                           std::string* where) {
        int count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            bool differs = (a[i] == 0) != (b[i] == 0);
            for (int shift = 0; shift < 24; shift += 8)
                differs |= std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)) > tolerance;
            if (differs && count++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%zu, %zu): %06X against %06X", i % 640, i / 640, a[i],
                              b[i]);
                *where = text;
            }
        }
        return a.size() == b.size() ? count : -1;
    }
    static int Inked(const std::vector<uint32_t>& f) {
        int n = 0;
        for (uint32_t p : f)
            n += p != 0;
        return n;
    }
};

// Fonts keep their glyphs in textures exactly when graphs are drawn by the 3D device.
class FontPathTest : public ScreenTest {};

TEST_P(FontPathTest, TextureFontsOnlyWhenGraphsAreDrawnIn3D) {
    const int font = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
    ASSERT_NE(font, -1);
    const FontRecord* f = GetFontRecord(font);
    EXPECT_EQ(f->textureCache, GetParam() == Path::Direct3D ? 1 : 0);
    EXPECT_EQ(f->glyphBitmap == nullptr, f->textureCache == 1);
    // A texture font has nothing to draw with while the target cannot take 3D draws.
    if (f->textureCache) {
        GetDirect3DState().unavailable3D = 1;
        EXPECT_EQ(DrawStringWithFontHandle(0, 0, "A", GetColorCode(255, 255, 255), font, 0, 0), -1);
        GetDirect3DState().unavailable3D = 0;
        EXPECT_EQ(DrawStringWithFontHandle(0, 0, "A", GetColorCode(255, 255, 255), font, 0, 0), 0);
    }
    // With 3D graphs switched off every new font is a memory font.
    SetUseGraph3D(0);
    const int memory = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
    SetUseGraph3D(1);
    EXPECT_EQ(GetFontRecord(memory)->textureCache, 0);
    EXPECT_EQ(GetDrawState().useGraph3D, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, FontPathTest,
                         ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

// The memory path writes exactly the cells' pixels; the texture path must put the same pixels on
// the screen. Anti-aliased cells differ in their alpha scale: a memory font writes level l with
// alpha 16 l (240 at most), a 4-bit texel holds it as 17 l (255 at most), so white on black may
// differ by up to 15 a channel, plus one step of a 5-bit channel when the screen has 16 bits.
TEST_P(TextureFontTest, TheSameStringAsTheMemoryPath) {
    int depth = 0;
    GetScreenSizeAndDepth(nullptr, nullptr, &depth);
    const int kAlphaScaleTolerance = 15 + (depth == 16 ? 8 : 0);
    struct Case {
        const char* name;
        int size, thickness, type, vertical, tolerance;
    } cases[] = {
        {"plain", 18, 9, 0, 0, 0},
        {"edged", 24, 9, 1, 0, 0},
        {"anti-aliased", 24, 6, 2, 0, kAlphaScaleTolerance},
        {"plain turned", 20, 9, 0, 1, 0},
        {"edged turned", 24, 9, 1, 1, 0},
    };
    const char* text = "Ag Wy \x82\xA0\x82\xAA\x93\xFA\x96\x7B\xB1\x81\x40!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int memory = MemoryFont(c.size, c.thickness, c.type);
        const int texture = CreateFontToHandle(nullptr, c.size, c.thickness, c.type, -1, -1, 0, -1, -1);
        ASSERT_NE(memory, -1);
        ASSERT_NE(texture, -1);
        ASSERT_EQ(GetFontRecord(memory)->textureCache, 0);
        ASSERT_EQ(GetFontRecord(texture)->textureCache, 1);
        const std::vector<uint32_t> want = StringFrame(memory, text, 13, 17, c.vertical);
        const std::vector<uint32_t> got = StringFrame(texture, text, 13, 17, c.vertical);
        EXPECT_GT(Inked(want), 300);
        std::string where;
        EXPECT_EQ(Differences(got, want, c.tolerance, &where), 0) << where;
        // The characters are cached now: a second drawing is the same.
        EXPECT_EQ(StringFrame(texture, text, 13, 17, c.vertical), got);
        DeleteFontHandle(memory);
        DeleteFontHandle(texture);
    }
}

// A string of more new characters than the cache holds pushes out its own first characters while
// it is drawn; the quads already given those cells keep the glyphs they were drawn with.
TEST_P(TextureFontTest, AStringLongerThanTheCache) {
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const int memory = MemoryFont(20, 9, type);
        const int texture = CreateFontToHandle(nullptr, 20, 9, type, -1, -1, 0, -1, -1);
        FontRecord* f = GetFontRecord(texture);
        ASSERT_EQ(f->textureCache, 1);
        f->glyphCount = 10;
        ClearFontCache(texture);
        const int64_t before = GetGlyphRenderCount();
        const std::vector<uint32_t> got = StringFrame(texture, letters, 4, 30);
        EXPECT_EQ(GetGlyphRenderCount() - before, 25) << "10 before the string, 15 while it was drawn";
        EXPECT_EQ(FindCachedGlyph(f, CharCell{{'A', 0, 0}}), nullptr);
        EXPECT_EQ(got, StringFrame(memory, letters, 4, 30));
        DeleteFontHandle(memory);
        DeleteFontHandle(texture);
    }
}

// Quads drawn from a cell before new pixels are copied into it keep the old pixels, even when the
// device still holds them unsent.
TEST_P(TextureFontTest, QuadsDrawnBeforeACellIsRefilledKeepTheOldGlyph) {
    const int font = CreateFontToHandle(nullptr, 20, 9, 0, -1, -1, 0, -1, -1);
    FontRecord* f = GetFontRecord(font);
    ASSERT_EQ(f->textureCache, 1);
    f->glyphCount = 1;
    ClearFontCache(font);
    const int cell = f->cellSize;
    const CharCell a{{'A', 0, 0}}, w{{'W', 0, 0}};
    // The cell's picture drawn from the whole cache graph at x, after glyph was put in it.
    auto cellAt = [&](const std::vector<uint32_t>& frame, int x) {
        std::vector<uint32_t> px;
        for (int y = 0; y < cell; ++y)
            for (int i = 0; i < cell; ++i)
                px.push_back(At(frame, x + i, 100 + y));
        return px;
    };
    const std::vector<uint32_t> both = SceneFrame([&] {
        ASSERT_NE(RenderGlyphsToTextCache(font, 1, &a), nullptr);
        DrawGraphAt(0, 100, f->cacheGraph, 1);
        ASSERT_NE(RenderGlyphsToTextCache(font, 1, &w), nullptr);
        DrawGraphAt(200, 100, f->cacheGraph, 1);
    });
    const std::vector<uint32_t> onlyA = SceneFrame([&] {
        RenderGlyphsToTextCache(font, 1, &a);
        DrawGraphAt(0, 100, f->cacheGraph, 1);
    });
    EXPECT_GT(Inked(onlyA), 20);
    EXPECT_EQ(cellAt(both, 0), cellAt(onlyA, 0));
    EXPECT_NE(cellAt(both, 0), cellAt(both, 200));
}

// A draw area cuts every character on its edges as the memory path does; nothing lands outside.
TEST_P(TextureFontTest, ClippedAtTheDrawArea) {
    const char* text = "W\x82\x60M\x93\xFA";
    struct Case {
        const char* edge;
        int x, y;
    } cases[] = {
        {"left", 92, 34}, {"right", 220, 34}, {"top", 120, 20}, {"bottom", 120, 50}, {"all", 60, 10}};
    const int32_t area[4] = {100, 30, 250, 62};
    for (int type : {0, 1}) {
        const int memory = MemoryFont(24, 9, type);
        const int texture = CreateFontToHandle(nullptr, 24, 9, type, -1, -1, 0, -1, -1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.edge) + (type ? " edged" : " plain"));
            auto scene = [&](int font) {
                return SceneFrame([&] {
                    SetDrawArea(area[0], area[1], area[2], area[3]);
                    for (int vertical : {0, 1})
                        DrawStringWithFontHandle(c.x + 100 * vertical, c.y - 40 * vertical, text,
                                                 GetColorCode(255, 255, 255), font, GetColorCode(255, 0, 0),
                                                 vertical);
                    SetDrawArea(0, 0, 640, 480);
                });
            };
            const std::vector<uint32_t> want = scene(memory), got = scene(texture);
            EXPECT_EQ(got, want);
            int inside = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const bool in = x >= area[0] && x < area[2] && y >= area[1] && y < area[3];
                    if (!in) {
                        ASSERT_EQ(At(got, x, y), 0u) << x << "," << y;
                    }
                    inside += in && At(got, x, y) != 0;
                }
            EXPECT_GT(inside, 0);
        }
        DeleteFontHandle(memory);
        DeleteFontHandle(texture);
    }
}

// The draw brightness scales the text and edge colours once, and is the same afterwards.
TEST_P(TextureFontTest, BrightnessScalesTheColoursOnce) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const int memory = MemoryFont(24, 9, type);
        const int texture = CreateFontToHandle(nullptr, 24, 9, type, -1, -1, 0, -1, -1);
        auto scene = [](int font) {
            return SceneFrame([font] {
                SetDrawBrightness(128, 64, 255);
                DrawStringWithFontHandle(10, 10, "Hi \x82\xA0", GetColorCode(255, 255, 255), font,
                                         GetColorCode(255, 255, 0), 0);
                EXPECT_EQ(DrawBrightnessRgb(GetDrawState()), 0x8040FFu);
                SetDrawBrightness(255, 255, 255);
            });
        };
        const std::vector<uint32_t> want = scene(memory), got = scene(texture);
        EXPECT_EQ(got, want);
        int text = 0, edge = 0;
        for (uint32_t p : got) {
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            text += std::abs(r - 128) <= 8 && std::abs(g - 64) <= 4 && b >= 248;
            edge += std::abs(r - 128) <= 8 && std::abs(g - 64) <= 4 && b == 0;
        }
        EXPECT_GT(text, 50);
        if (type == 1) {
            EXPECT_GT(edge, 50);
        }
        DeleteFontHandle(memory);
        DeleteFontHandle(texture);
    }
}

// The cache graphs live and die with their font: deletion, a rebuild of every font and a restart
// give them back; one deleted from outside is made again by the next string.
TEST_P(TextureFontTest, CacheGraphsFollowTheirFont) {
    const int base = GetGraphCount();
    const int plain = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
    EXPECT_EQ(GetGraphCount(), base + 1);
    const int edged = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    EXPECT_EQ(GetGraphCount(), base + 3) << "an edged font has its edge graph too";
    const char* text = "Edge \x93\xFA";
    const std::vector<uint32_t> before = StringFrame(edged, text, 10, 10);
    EXPECT_GT(Inked(before), 100);

    SetFontSpacing(1, edged);
    RecreateAllFonts();
    EXPECT_EQ(GetGraphCount(), base + 3);
    ASSERT_EQ(IsValidFontHandle(edged), 1);
    EXPECT_EQ(GetFontRecord(edged)->textureCache, 1);
    SetFontSpacing(0, edged);
    EXPECT_EQ(StringFrame(edged, text, 10, 10), before);

    FontRecord* f = GetFontRecord(edged);
    ASSERT_EQ(DeleteGraphHandle(f->cacheGraph, 0), 0);
    EXPECT_EQ(f->textureNeeded, 1);
    EXPECT_EQ(StringFrame(edged, text, 10, 10), before);
    EXPECT_EQ(GetGraphCount(), base + 3) << "the old edge graph goes with its cache graph";

    // A restart of the graphics system makes every font again, in place of the old ones.
    EnterLibraryLock();
    const int restarted = RestartGraphicsSystem();
    LeaveLibraryLock();
    ASSERT_EQ(restarted, 0);
    EXPECT_EQ(GetGraphCount(), base + 3);
    ASSERT_EQ(IsValidFontHandle(edged), 1);
    EXPECT_EQ(GetFontRecord(edged)->textureCache, 1);
    EXPECT_NE(GetFontRecord(edged)->cacheGraph, -1);
    EXPECT_EQ(StringFrame(edged, text, 10, 10), before);

    DeleteFontHandle(edged);
    EXPECT_EQ(GetGraphCount(), base + 1);
    DeleteFontHandle(plain);
    EXPECT_EQ(GetGraphCount(), base);
}

// Cache graphs that cannot be made leave a memory font, nothing else behind, and the creation
// settings as they were.
TEST_P(TextureFontTest, AFailedCacheFallsBackToAMemoryFont) {
    DrawState& ds = GetDrawState();
    ds.newGraphDepth = 32;
    ds.alphaTestDefault = 0;
    ds.createDrawValid = 1;
    auto settingsKept = [&ds] {
        EXPECT_EQ(ds.newGraphDepth, 32);
        EXPECT_EQ(ds.alphaTestDefault, 0);
        EXPECT_EQ(ds.createDrawValid, 1);
        EXPECT_EQ(ds.useGraph3D, 1);
    };
    const int base = GetGraphCount();
    const int good = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    EXPECT_EQ(GetFontRecord(good)->textureCache, 1) << "made whatever the caller's settings";
    settingsKept();
    EXPECT_EQ(GetGraphCount(), base + 2);

    FontGraphBackend failing = *LibraryFontGraphBackend();
    failing.deriveGraph = [](int, int, int, int, int) { return -1; };
    SetFontGraphBackend(&failing);
    const int fallback = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    SetFontGraphBackend(nullptr);
    settingsKept();
    ds.newGraphDepth = 0;
    ds.alphaTestDefault = 1;
    ds.createDrawValid = 0;
    ASSERT_NE(fallback, -1);
    const FontRecord* f = GetFontRecord(fallback);
    EXPECT_EQ(f->textureCache, 0);
    EXPECT_NE(f->glyphBitmap, nullptr);
    EXPECT_EQ(f->cacheGraph, -1);
    EXPECT_EQ(GetGraphCount(), base + 2) << "the half-made cache graph is gone";
    EXPECT_NE(ReadLog().find(SJ("テクスチャ文字キャッシュの作成に失敗しました")), std::string::npos);
    const char* text = "Fall \x82\xA0";
    EXPECT_EQ(StringFrame(fallback, text, 10, 10), StringFrame(good, text, 10, 10));
}

// An anti-aliased edged font composes its two halves by its own rules (the edge levels add up where
// the memory path keeps the largest), so its picture is not the memory path's: full glyph pixels
// are the text colour, the edge shows around them, and nothing lands outside the line's box.
TEST_P(TextureFontTest, AntiAliasedEdgedTextShowsGlyphAndEdge) {
    const int font = CreateFontToHandle(nullptr, 24, 6, 3, -1, 2, 0, -1, -1);
    const FontRecord* f = GetFontRecord(font);
    ASSERT_EQ(f->textureCache, 1);
    ASSERT_EQ(f->fontType, 3);
    const char* text = "Ag\x82\xA0\x93\xFA";
    int32_t size[2] = {0, 0};
    RenderStringWithTextCache(0, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 1, font, 0, -1, 0, size);
    const std::vector<uint32_t> got = StringFrame(font, text, 20, 30);
    int white = 0, red = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t p = At(got, x, y);
            const bool inside = x >= 20 && x < 20 + size[0] && y >= 30 && y < 30 + size[1];
            if (!inside) {
                ASSERT_EQ(p, 0u) << x << "," << y;
            }
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            white += r > 240 && g > 240 && b > 240;
            red += r > 200 && g < 40 && b < 40;
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(red, 50);
}

// A cell lands in a graph of several textures in the pieces it overlaps, each clipped to its part.
TEST_P(TextureFontTest, ARectangleCopiedAcrossTwoTextures) {
    const int graph = CreateGraphOfSize(640, 64, 1, 0, 0);
    GraphRecord* g = GetGraphRecord(graph);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->uses3D, 1);
    ASSERT_EQ(g->pieceCount, 2) << "512 and 128 wide";
    ASSERT_EQ(FillGraph(graph, 0, 0, 248, 255), 0);
    // Colours every screen depth keeps exactly.
    std::vector<uint32_t> pixels(100 * 20);
    auto colour = [](int x, int y) {
        return uint32_t((x * 8) & 0xF8) << 16 | uint32_t((y * 12) & 0xFC) << 8 | 0x40u;
    };
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[size_t(y) * 100 + size_t(x)] = colour(x, y);
    GraphImage image{};
    BuildColorData(&image.colorData, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    image.width = 100;
    image.height = 20;
    image.pitch = 400;
    image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    const ImageRect rect{10, 5, 90, 15};
    ASSERT_EQ(TransferImageRectToGraphTextures(&image, nullptr, &rect, 470, 20, g), 0);
    const std::vector<uint32_t> frame = SceneFrame([graph] { DrawGraphAt(0, 100, graph, 0); });
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool in = x >= 470 && x < 550 && y >= 20 && y < 30;
            ASSERT_EQ(At(frame, x, 100 + y), in ? colour(x - 470 + 10, y - 20 + 5) : 0x0000F8u)
                << x << "," << y;
        }
    DeleteGraphHandle(graph, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureFontTest, ::testing::Values(Path::Direct3D), PathName);

} // namespace
