// Font handles, the glyph cache and the text renderer: creation and its refusals, the cache ring,
// measuring against drawing, pictures of plain and edged text, clipping, the texture path against
// the memory path, and strings drawn onto the screen through the public functions.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "library/core/handle.h"
#include "library/core/screenlog.h"
#include "library/core/text.h"
#include "library/graphics/drawstate.h"
#include "library/graphics/font.h"
#include "library/graphics/memimg.h"
#include "platform/sys/codepage.h"
#include "png_io.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// A 32-bit memory image over a buffer with guard bytes right of every row and below the last one.
struct Canvas {
    static constexpr int kGuard = 16;
    int width, height;
    std::vector<uint32_t> buffer;
    MEMIMG img{};
    // alpha: the image keeps an alpha channel (anti-aliased text writes its coverage there).
    Canvas(int w, int h, int alpha = 0)
        : width(w), height(h), buffer(size_t(w + kGuard) * size_t(h + kGuard), 0) {
        img.pixels = reinterpret_cast<uint8_t*>(buffer.data());
        CreateMemImg(&img, w, h, (w + kGuard) * 4, 0, kMemImgKind32, 0, alpha, 0);
    }
    uint32_t Argb(int x, int y) const { return buffer[size_t(y) * size_t(width + kGuard) + size_t(x)]; }
    ~Canvas() { ReleaseMemImg(&img); }
    uint32_t At(int x, int y) const {
        return buffer[size_t(y) * size_t(width + kGuard) + size_t(x)] & 0xFFFFFF;
    }
    bool GuardsClean() const {
        for (int y = 0; y < height + kGuard; ++y)
            for (int x = 0; x < width + kGuard; ++x)
                if ((x >= width || y >= height) &&
                    buffer[size_t(y) * size_t(width + kGuard) + size_t(x)] != 0)
                    return false;
        return true;
    }
    // The inked box (x1, y1, x2, y2), all -1 when nothing is inked.
    std::vector<int> Ink() const {
        std::vector<int> box{-1, -1, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y)) {
                    if (box[0] == -1 || x < box[0]) box[0] = x;
                    if (box[1] == -1) box[1] = y;
                    box[2] = std::max(box[2], x + 1);
                    box[3] = y + 1;
                }
        return box;
    }
};

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;

int Draw(Canvas& c, int font, const char* text, int x, int y, const int32_t* clip = nullptr, int vertical = 0,
         int length = -1) {
    return RenderStringWithTextCache(1, x, y, 0, 1.0, 1.0, text, GetColorCode(255, 255, 255), &c.img, clip, 1,
                                     font, GetColorCode(255, 0, 0), length, vertical, nullptr);
}
int Measure(int font, const char* text, int length = -1, int vertical = 0, int32_t* size = nullptr) {
    return RenderStringWithTextCache(0, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 1, font, 0, length,
                                     vertical, size);
}

std::string ReadLog() {
    std::ifstream in("Log.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two-byte kanji in code page 932, n of them, all different.
std::string Kanji(int n) {
    std::string s;
    for (int lead = 0x89; lead <= 0x8F && n > 0; ++lead)
        for (int trail = 0x40; trail <= 0xFC && n > 0; ++trail) {
            if (trail == 0x7F) continue;
            s += char(lead);
            s += char(trail);
            --n;
        }
    return s;
}

// Golden pictures: tests/library/graphics/golden/<name>.png, written by a run with
// SV_WRITE_GOLDEN=1 and checked in. A mismatch leaves the picture drawn in /tmp for a look.
void ExpectGoldenPicture(const char* name, const Canvas& c) {
    std::vector<uint32_t> got;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            got.push_back(c.img.useAlpha ? c.Argb(x, y) : 0xFF000000u | c.At(x, y));
    const std::string path = std::string(SV_TEST_SOURCE_DIR) + "/golden/" + name + ".png";
    if (std::getenv("SV_WRITE_GOLDEN")) {
        ASSERT_TRUE(WritePng(path, got, c.width, c.height)) << path;
        return;
    }
    std::vector<uint32_t> want;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadPng(path, &want, &w, &h)) << path << " is missing: run once with SV_WRITE_GOLDEN=1";
    if (w != c.width || h != c.height || want != got) {
        const std::string out = std::string("/tmp/") + name + ".actual.png";
        WritePng(out, got, c.width, c.height);
        ADD_FAILURE() << name << " differs from its golden picture; drawn: " << out;
    }
}

// A memory font whatever the path: no texture back end while it is made.
int CreateMemoryFont(int size, int thickness, int type, int edge = -1) {
    static const FontGraphBackend none{};
    SetFontGraphBackend(&none);
    const int h = CreateFontToHandle(nullptr, size, thickness, type, -1, edge, 0, -1, -1);
    SetFontGraphBackend(nullptr);
    return h;
}

class FontTest : public ScreenTest {};
class FontScreenTest : public ScreenTest {};

TEST_P(FontTest, CreationDefaultsFacesAndRefusals) {
    const int def = GetDefaultFontHandle();
    ASSERT_EQ(IsValidFontHandle(def), 1) << "graphics start-up makes the default font";
    const FontRecord* d = GetFontRecord(def);
    EXPECT_EQ(d->size, 16);
    EXPECT_EQ(d->thickness, 6);
    EXPECT_STREQ(d->faceName, "");

    // The game's four fonts.
    const int sizes[4] = {18, 14, 20, 24};
    int game[4];
    for (int i = 0; i < 4; ++i) {
        game[i] = CreateFontToHandle(nullptr, sizes[i], 9, i == 3 ? 1 : 0, -1, -1, 0, -1, -1);
        ASSERT_NE(game[i], -1);
        const FontRecord* f = GetFontRecord(game[i]);
        EXPECT_EQ(f->size, sizes[i]);
        EXPECT_EQ(f->fontType, i == 3 ? 1 : 0);
        EXPECT_EQ(f->edgeSize, 1);
        EXPECT_EQ(f->charSetIndex, 1);
        EXPECT_GE(f->cellSize, f->lineHeight);
        EXPECT_EQ(f->lineHeight % 2, 0);
        EXPECT_EQ(f->textureCache, 0);
        EXPECT_GE(f->glyphCount, 20);
    }
    EXPECT_EQ(GetFontRecord(game[3])->lineHeight % 2, 0);

    // A named face, and a face nobody has (the platform's best match stands in).
    struct Named {
        const char* face;
    } named[] = {{"IPAGothic"}, {"DejaVu Sans Mono"}, {"No Such Face At All"}};
    for (const Named& n : named) {
        SCOPED_TRACE(n.face);
        const int h = CreateFontToHandle(n.face, 20, -1, -1, -1, -1, 0, -1, -1);
        ASSERT_NE(h, -1);
        char face[256];
        int size = 0, thick = 0;
        ASSERT_EQ(GetFontHandleSettings(face, &size, &thick, h), 0);
        EXPECT_STREQ(face, n.face);
        EXPECT_EQ(size, 20);
        EXPECT_EQ(thick, 6);
        EXPECT_GT(Measure(h, "AB"), 0);
        EXPECT_EQ(DeleteFontHandle(h), 0);
        EXPECT_EQ(IsValidFontHandle(h), 0);
    }

    // Edge sizes: above 1 makes an edged font; negative ones are the default.
    struct Edge {
        int type, edge, wantType, wantEdge;
    } edges[] = {{0, 2, 1, 2}, {0, 1, 0, 1}, {0, 0, 0, 1}, {1, -5, 1, 1}, {1, 0, 1, 1}};
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.edge);
        const int h = CreateFontToHandle(nullptr, 16, -1, e.type, -1, e.edge, 0, -1, -1);
        ASSERT_NE(h, -1);
        EXPECT_EQ(GetFontRecord(h)->fontType, e.wantType);
        EXPECT_EQ(GetFontRecord(h)->edgeSize, e.wantEdge);
        Canvas c(80, 40);
        Draw(c, h, "AW", 4, 4);
        EXPECT_TRUE(c.GuardsClean());
        DeleteFontHandle(h);
    }

    // Size 0 is the default height; a negative size asks for an em height.
    for (int size : {0, -20}) {
        SCOPED_TRACE(size);
        const int h = CreateFontToHandle(nullptr, size, -1, -1, -1, -1, 0, -1, -1);
        ASSERT_NE(h, -1);
        EXPECT_GT(Measure(h, "AB"), 0);
        EXPECT_GT(GetFontRecord(h)->lineHeight, 10);
        DeleteFontHandle(h);
    }

    // Slots and check numbers outside their ranges, an occupied slot, an unknown type.
    EXPECT_EQ(CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0, 40, -1), -1);
    EXPECT_EQ(CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0, -2, -1), -1);
    EXPECT_EQ(CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0, -1, 2048), -1);
    EXPECT_EQ(CreateFontToHandle(nullptr, 16, -1, 4, -1, -1, 0, -1, -1), -1);
    EXPECT_EQ(CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0, HandleSlotOf(def), -1), -1);
    const int fixed = CreateFontToHandle(nullptr, 16, -1, -1, -1, -1, 0, 39, 2047);
    ASSERT_NE(fixed, -1);
    EXPECT_EQ(HandleSlotOf(fixed), 39);
    EXPECT_EQ(GetFontRecord(fixed)->check, 2047);

    // The table is full at 40; deleting one frees its slot for the next.
    std::vector<int> all;
    for (int h; (h = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1)) != -1;)
        all.push_back(h);
    EXPECT_EQ(GetFontCount(), kFontSlots);
    EXPECT_NE(ReadLog().find(FormatText(SJ("作成できるフォントハンドル数 %d の限界を超えました"), 40)),
              std::string::npos);
    DeleteFontHandle(all[3]);
    EXPECT_EQ(HandleSlotOf(CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1)), HandleSlotOf(all[3]));

    // After a rebuild every handle still names the same font.
    SetFontSpacing(3, game[3]);
    RecreateAllFonts();
    ASSERT_EQ(IsValidFontHandle(game[3]), 1);
    EXPECT_EQ(GetFontRecord(game[3])->spacing, 3);
    EXPECT_EQ(GetFontRecord(game[3])->fontType, 1);
    EXPECT_EQ(GetFontRecord(game[1])->size, 14);
    // Unchanged default settings keep the default font.
    const int before = GetDefaultFontHandle();
    ChangeDefaultFontSettings(nullptr, -1, -1);
    EXPECT_EQ(GetDefaultFontHandle(), before);
}

TEST_P(FontTest, TheCacheRingRefillsPastItsCellCount) {
    const int h = GetDefaultFontHandle();
    FontRecord* f = GetFontRecord(h);
    ASSERT_NE(f, nullptr);
    ASSERT_GE(f->glyphCount, 300);

    // At most 256 new characters are rendered by one split; the rest while the string is laid out.
    const std::string many = Kanji(300);
    const int one = Measure(h, "\x88\x9F");
    const int64_t start = GetGlyphRenderCount();
    int count = 0;
    ASSERT_EQ(CacheStringGlyphs(h, many.c_str(), -1, nullptr, &count), 0);
    EXPECT_EQ(count, 300);
    EXPECT_EQ(GetGlyphRenderCount() - start, 256);
    const int full = Measure(h, many.c_str());
    EXPECT_EQ(GetGlyphRenderCount() - start, 300);
    EXPECT_EQ(full, 300 * one);
    EXPECT_EQ(GetGlyphRenderCount() - start, 300);

    // A ring of 20: the 21st new character takes the first one's cell.
    f->glyphCount = 20;
    ClearFontCache(h);
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    const int64_t before = GetGlyphRenderCount();
    Canvas c(400, 40);
    Draw(c, h, letters, 0, 0);
    EXPECT_EQ(GetGlyphRenderCount() - before, 25);
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(letters[i]);
        const GlyphRecord* r = FindCachedGlyph(f, CharCell{{uint8_t(letters[i]), 0, 0}});
        if (i < 5) {
            EXPECT_EQ(r, nullptr);
        } else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->cacheSlot, i % 20);
        }
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(f->glyphMap[f->glyphs[i].mapCode], i + 1) << "back link of record " << i;
    // The pushed-out characters come back when met, in the next cells.
    Measure(h, "AB");
    EXPECT_EQ(GetGlyphRenderCount() - before, 27);
    EXPECT_EQ(FindCachedGlyph(f, CharCell{{'A', 0, 0}})->cacheSlot, 5);
    EXPECT_EQ(FindCachedGlyph(f, CharCell{{'F', 0, 0}}), nullptr);
    // Every drawn letter still looks like itself: a second drawing after the churn is the same.
    Canvas again(400, 40);
    Draw(again, h, letters, 0, 0);
    EXPECT_EQ(again.buffer, c.buffer);
}

TEST_P(FontTest, MeasuredWidthMatchesTheDrawnExtent) {
    const int plain = CreateFontToHandle(nullptr, 20, 9, 0, -1, -1, 0, -1, -1);
    const int edged = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    ASSERT_NE(plain, -1);
    ASSERT_NE(edged, -1);
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {{"ascii", "Score 0123"},
                 {"katakana", "\xB1\xB2\xB3\xB4"},
                 {"double-byte", "\x82\xA0\x82\xA2\x93\xFA"},
                 {"mixed", "A\x82\xA0"
                           "B"}};
    for (int font : {plain, edged}) {
        const int half = Measure(font, "A");
        ASSERT_GT(half, 0);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            const int width = Measure(font, k.text.c_str());
            // The sum of the characters' own advances, a two-byte one wider than a one-byte one.
            std::vector<CharCell> cells;
            int sum = 0;
            for (int i = 0, n = SplitStringChars(k.text.c_str(), -1, 1, &cells); i < n; ++i) {
                const char one[3] = {char(cells[i].bytes[0]), char(cells[i].bytes[1]), 0};
                const int advance = Measure(font, one);
                EXPECT_GE(advance, cells[i].bytes[1] ? half + 2 : half - 1);
                sum += advance;
            }
            EXPECT_EQ(width, sum);
            Canvas c(400, 48);
            EXPECT_EQ(Draw(c, font, k.text.c_str(), 10, 4), width);
            const std::vector<int> ink = c.Ink();
            ASSERT_NE(ink[0], -1);
            EXPECT_GE(ink[0], 10);
            EXPECT_LE(ink[2], 10 + width + 1);
            EXPECT_GT(ink[2], 10 + width - 2 * half);
            EXPECT_GE(ink[1], 4);
            EXPECT_LE(ink[3], 4 + GetFontRecord(font)->lineHeight);
        }
        // Spacing adds to every character; the size out holds the advance and the line height,
        // swapped for vertical writing.
        SetFontSpacing(2, font);
        int32_t size[2] = {0, 0};
        EXPECT_EQ(Measure(font, "AB", -1, 0, size), 2 * half + 4);
        EXPECT_EQ(size[0], 2 * half + 4);
        EXPECT_EQ(size[1], GetFontRecord(font)->lineHeight);
        Measure(font, "AB", -1, 1, size);
        EXPECT_EQ(size[1], 2 * half + 4);
        EXPECT_EQ(size[0], GetFontRecord(font)->lineHeight);
        SetFontSpacing(0, font);
        // A length ending inside the string; a null or empty string.
        EXPECT_EQ(Measure(font, "ABCD", 2), 2 * half);
        EXPECT_EQ(Measure(font, ""), 0);
        EXPECT_EQ(Measure(font, nullptr), 0);
    }

    // A lone lead byte at the very end of the string, or of the length, is one byte wide and the
    // walk stops there: the string lives in a buffer of its exact size.
    const std::unique_ptr<char[]> lone(new char[4]{'A', 'B', '\x82', 0});
    const int half = Measure(plain, "A");
    EXPECT_GE(Measure(plain, lone.get()), 2 * half);
    EXPECT_LE(Measure(plain, lone.get()), 2 * half + 2 * half);
    const std::unique_ptr<char[]> cut(new char[3]{'A', '\x82', '\xA0'});
    std::vector<CharCell> cells;
    EXPECT_EQ(SplitStringChars(cut.get(), 2, 1, &cells), 2);
    EXPECT_EQ(cells[1].bytes[1], 0);
    Canvas c(100, 40);
    Draw(c, plain, cut.get(), 0, 0, nullptr, 0, 2);
    EXPECT_TRUE(c.GuardsClean());
    // The lead-byte rule of each character set.
    EXPECT_EQ(SplitStringChars("\xA1\xA1", -1, 1, &cells), 2);
    EXPECT_EQ(SplitStringChars("\xA1\xA1", -1, 2, &cells), 1);
}

TEST_P(FontTest, PlainAndEdgedTextPictures) {
    const int plain = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
    const int edged = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    const int wide = CreateFontToHandle(nullptr, 16, 9, 1, -1, 3, 0, -1, -1);
    Canvas a(160, 24), b(160, 32), w(160, 28);
    Draw(a, plain, "Hi \x83\x65\x83\x4C\x83\x58\x83\x67", 2, 2);
    Draw(b, edged, "Hi \x93\xFA\x96\x7B", 2, 2);
    Draw(w, wide, "Ag\x82\xA0", 2, 2);
    ExpectGoldenPicture("text_plain18", a);
    ExpectGoldenPicture("text_edged24", b);
    ExpectGoldenPicture("text_edge3_16", w);
    // Anti-aliased text keeps its coverage in the alpha channel; edged, it blends edge into text.
    const int smooth = CreateFontToHandle(nullptr, 20, 6, 2, -1, -1, 0, -1, -1);
    const int smoothEdged = CreateFontToHandle(nullptr, 20, 6, 3, -1, 2, 0, -1, -1);
    Canvas aa(120, 28, 1), aaEdged(120, 30, 1);
    Draw(aa, smooth, "Ag\x82\xA0\x93\xFA", 2, 2);
    Draw(aaEdged, smoothEdged, "Ag\x82\xA0\x93\xFA", 2, 2);
    ExpectGoldenPicture("text_aa20", aa);
    ExpectGoldenPicture("text_aa_edged20", aaEdged);
    int partial = 0;
    for (int y = 0; y < aa.height; ++y)
        for (int x = 0; x < aa.width; ++x) {
            const uint32_t a = aa.Argb(x, y) >> 24;
            partial += a > 0 && a < 240;
            if (a) {
                EXPECT_EQ(aa.At(x, y), kWhite);
            }
        }
    EXPECT_GT(partial, 20);
    // An edged font never paints its edge over the glyph and draws only its two colours.
    int whites = 0, reds = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint32_t p = b.At(x, y);
            EXPECT_TRUE(p == 0 || p == kWhite || p == kRed) << x << "," << y;
            whites += p == kWhite;
            reds += p == kRed;
        }
    EXPECT_GT(whites, 20);
    EXPECT_GT(reds, whites / 2);
    // The draw brightness scales the colours.
    SetDrawBrightnessRgb(GetDrawState(), 0x808080);
    Canvas dim(160, 24);
    Draw(dim, plain, "Hi", 2, 2);
    SetDrawBrightnessRgb(GetDrawState(), kNoBrightness);
    for (int y = 0; y < dim.height; ++y)
        for (int x = 0; x < dim.width; ++x)
            EXPECT_TRUE(dim.At(x, y) == 0 || dim.At(x, y) == 0x808080);
    EXPECT_NE(dim.Ink()[0], -1);
}

TEST_P(FontTest, EveryGlyphStaysInsideItsCell) {
    // Faces and styles whose glyphs the cell sizing does not promise to bound: italic, heavy,
    // proportional faces, wide edges; characters the face lacks and codes that map to nothing.
    struct Case {
        const char* face;
        int size, thickness, type, edge, italic;
    } cases[] = {{nullptr, 16, 9, 1, 1, 1},
                 {"DejaVu Sans", 20, 9, 1, 6, 1},
                 {"DejaVu Serif", 12, 9, 0, -1, 1},
                 {nullptr, 24, 9, 3, 2, 0},
                 {nullptr, 14, 9, 2, -1, 1}};
    std::string text = "\t\x81\x40 ";
    for (int c = 0x21; c < 0x7F; ++c)
        text += char(c);
    text += Kanji(40) + "\xA0\xFD";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.face ? k.face : "default");
        const int font =
            CreateFontToHandle(k.face, k.size, k.thickness, k.type, -1, k.edge, k.italic, -1, -1);
        ASSERT_NE(font, -1);
        FontRecord* f = GetFontRecord(font);
        Canvas canvas(1600, 60);
        EXPECT_GT(Draw(canvas, font, text.c_str(), 0, 4), 0);
        EXPECT_TRUE(canvas.GuardsClean());
        std::vector<CharCell> cells;
        SplitStringChars(text.c_str(), -1, 1, &cells);
        for (const CharCell& cell : cells) {
            const GlyphRecord* r = FindCachedGlyph(f, cell);
            ASSERT_NE(r, nullptr);
            EXPECT_LE(r->width, f->cellSize);
            EXPECT_LE(r->height, f->cellSize);
            EXPECT_GT(r->advance, 0);
        }
        // The spaces take no pixels.
        EXPECT_EQ(FindCachedGlyph(f, cells[1])->height, (k.type & 1) ? 2 * f->edgeSize : 0);
        EXPECT_EQ(FindCachedGlyph(f, cells[2])->width, (k.type & 1) ? 2 * f->edgeSize : 0);
        DeleteFontHandle(font);
    }
    // A cell smaller than the glyphs: each is cut to the cell, its edge included.
    const int font = CreateFontToHandle(nullptr, 24, 9, 1, -1, 2, 0, -1, -1);
    FontRecord* f = GetFontRecord(font);
    f->cellSize = 12;
    ClearFontCache(font);
    Canvas canvas(200, 40);
    Draw(canvas, font, "W\x82\xA0M", 0, 0);
    EXPECT_TRUE(canvas.GuardsClean());
    for (const char* c : {"W", "\x82\xA0", "M"}) {
        std::vector<CharCell> cells;
        SplitStringChars(c, -1, 1, &cells);
        const GlyphRecord* r = FindCachedGlyph(f, cells[0]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->width, 12);
        EXPECT_LE(r->height, 12);
    }
}

TEST_P(FontTest, CellValuesBecomePixelsByTheFontType) {
    // One row of cell values of an anti-aliased edged font, drawn in white with a red edge.
    const int font = CreateFontToHandle(nullptr, 16, 6, 3, -1, 2, 0, -1, -1);
    FontRecord* f = GetFontRecord(font);
    ASSERT_EQ(f->fontType, 3);
    Measure(font, "A");
    GlyphRecord* r = FindCachedGlyph(f, CharCell{{'A', 0, 0}});
    ASSERT_NE(r, nullptr);
    struct Case {
        uint8_t value;   // edge level << 4 | glyph level
        uint32_t argb;   // 32-bit image with alpha; 0: untouched
        uint16_t rgb565; // 16-bit image without alpha, blended over black; 0: untouched
    } cases[] = {
        {0x00, 0, 0},               // nothing
        {0xF0, 0xF0FF0000, 0xF000}, // edge only, alpha 240
        {0x3F, 0xFFFFFFFF, 0xFFFF}, // full glyph
        {0x87, 0xB0FFA1A1, 0xB36D}, // A = 176, t = 162: edge + (text - edge) x 162 / 256
        {0x10, 0x10FF0000, 0x1000}, // faint edge
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    uint8_t* cell = f->glyphBitmap + size_t(r->cacheSlot) * size_t(f->cellSize) * size_t(f->bitmapPitch);
    std::memset(cell, 0, size_t(f->cellSize) * size_t(f->bitmapPitch));
    for (int i = 0; i < n; ++i)
        cell[i] = cases[i].value;
    r->xOffset = r->yOffset = 0;
    r->width = int16_t(n);
    r->height = 1;
    Canvas argb(16, 4, 1);
    Draw(argb, font, "A", 0, 0);
    std::vector<uint16_t> px565(16 * 4, 0);
    MEMIMG img565{};
    img565.pixels = reinterpret_cast<uint8_t*>(px565.data());
    ASSERT_EQ(CreateMemImg(&img565, 16, 4, 32, 0, kMemImgKind565, 0, 0, 0), 0);
    RenderStringWithTextCache(1, 0, 0, 0, 1.0, 1.0, "A", GetColorCode(255, 255, 255), &img565, nullptr, 1,
                              font, GetColorCode(255, 0, 0), -1, 0, nullptr);
    ReleaseMemImg(&img565);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(argb.Argb(i, 0), cases[i].argb);
        EXPECT_EQ(px565[size_t(i)], cases[i].rgb565);
    }
}

TEST_P(FontTest, VerticalWritingTurnsTheGlyphsClockwise) {
    const int font = CreateFontToHandle(nullptr, 20, 9, 0, -1, -1, 0, -1, -1);
    const FontRecord* f = GetFontRecord(font);
    Canvas h(80, 80), v(80, 80);
    Draw(h, font, "L", 0, 0);
    Draw(v, font, "L", 10, 10, nullptr, 1);
    const std::vector<int> ink = v.Ink();
    EXPECT_GE(ink[1], 10);
    EXPECT_GE(ink[0], 10);
    EXPECT_LE(ink[2], 10 + f->lineHeight);
    // The glyph's box turned: every horizontal pixel (x, y) of the box appears at (right - y, top + x).
    const GlyphRecord* r = FindCachedGlyph(const_cast<FontRecord*>(f), CharCell{{'L', 0, 0}});
    ASSERT_NE(r, nullptr);
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x) {
            const int hx = r->xOffset + x, hy = r->yOffset + y;
            const int vx = 10 + f->lineHeight - r->yOffset - 1 - y, vy = 10 + r->xOffset + x;
            EXPECT_EQ(h.At(hx, hy), v.At(vx, vy)) << x << "," << y;
        }
}

TEST_P(FontTest, ClippingAtEveryEdge) {
    const int font = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    const int32_t clip[4] = {12, 8, 68, 34};
    struct Case {
        const char* edge;
        int x, y;
    } cases[] = {{"left", 2, 10}, {"right", 50, 10}, {"top", 14, -4}, {"bottom", 14, 24}, {"all", -10, -10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edge);
        Canvas whole(80, 44), clipped(80, 44);
        Draw(whole, font, "W\x82\x60M", k.x, k.y);
        Draw(clipped, font, "W\x82\x60M", k.x, k.y, clip);
        int inside = 0;
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool in = x >= clip[0] && x < clip[2] && y >= clip[1] && y < clip[3];
                EXPECT_EQ(clipped.At(x, y), in ? whole.At(x, y) : 0u) << x << "," << y;
                inside += in && whole.At(x, y) != 0;
            }
        EXPECT_GT(inside, 0);
    }
    // Without a clip rectangle the image itself bounds the text, on every side.
    for (const Case& k : {Case{"past right and bottom", 60, 30}, Case{"past left and top", -12, -12}}) {
        SCOPED_TRACE(k.edge);
        Canvas c(70, 40);
        Draw(c, font, "W\x82\x60M\x82\xA0", k.x, k.y);
        EXPECT_TRUE(c.GuardsClean());
        EXPECT_NE(c.Ink()[0], -1);
    }
}

// --- The texture path, through graph operations that keep their textures in memory ---

struct FakeGraph {
    int width = 0, height = 0;
    std::vector<uint16_t> texels;
    int base = -1, x = 0, y = 0; // a derived graph
};
struct FakeGraphs {
    std::map<int, FakeGraph> graphs;
    int next = 1;
    Canvas* canvas = nullptr;
    std::vector<int> drawOrder;              // the graphs drawn from, in order
    std::vector<std::vector<float>> corners; // four-corner draws: x1, y1, .. x4, y4
    std::vector<std::vector<int>> areas;     // draw areas set
};
FakeGraphs* g_fake = nullptr;

const FontGraphBackend kFakeBackend = {
    [] { return 1; },
    nullptr,
    nullptr,
    [](int w, int h, int, int32_t* deleted) {
        FakeGraph g;
        g.width = w;
        g.height = h;
        g.texels.assign(size_t(w) * size_t(h), 0x7FFF);
        *deleted = 0;
        g_fake->graphs[g_fake->next] = g;
        return g_fake->next++;
    },
    [](int x, int y, int w, int h, int base) {
        FakeGraph g;
        g.width = w;
        g.height = h;
        g.base = base;
        g.x = x;
        g.y = y;
        g_fake->graphs[g_fake->next] = g;
        return g_fake->next++;
    },
    [](int h) { return g_fake->graphs.erase(h) ? 0 : -1; },
    [](int graph, const GraphImage* img, int sx, int sy, int w, int h, int dx, int dy) {
        FakeGraph& g = g_fake->graphs.at(graph);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                g.texels[size_t(dy + y) * size_t(g.width) + size_t(dx + x)] =
                    reinterpret_cast<const uint16_t*>(img->pixels +
                                                      size_t(sy + y) * size_t(img->pitch))[sx + x];
        return 0;
    },
    [] { return 0; },
    [](int x, int y, int sx, int sy, int w, int h, int graph) {
        g_fake->drawOrder.push_back(graph);
        const FakeGraph* g = &g_fake->graphs.at(graph);
        if (g->base != -1) {
            sx += g->x;
            sy += g->y;
            g = &g_fake->graphs.at(g->base);
        }
        const uint32_t colour = DrawBrightnessRgb(GetDrawState());
        Canvas& c = *g_fake->canvas;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (g->texels[size_t(sy + j) * size_t(g->width) + size_t(sx + i)] & 0x8000)
                    if (x + i >= 0 && y + j >= 0 && x + i < c.width && y + j < c.height)
                        c.buffer[size_t(y + j) * size_t(c.width + Canvas::kGuard) + size_t(x + i)] = colour;
        return 0;
    },
    nullptr,
    [](float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int graph) {
        g_fake->drawOrder.push_back(graph);
        g_fake->corners.push_back({x1, y1, x2, y2, x3, y3, x4, y4});
        return 0;
    },
    [](int x1, int y1, int x2, int y2) {
        g_fake->areas.push_back({x1, y1, x2, y2});
        return 0;
    },
};

TEST_P(FontTest, TheTexturePathCoversWhatTheMemoryPathDraws) {
    FakeGraphs fake;
    g_fake = &fake;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        const char* text = "Ag \x82\xA0\x93\xFA\xB1";
        const int memory = CreateFontToHandle(nullptr, 24, 9, type, -1, -1, 0, -1, -1);
        SetFontGraphBackend(&kFakeBackend);
        const int texture = CreateFontToHandle(nullptr, 24, 9, type, -1, -1, 0, -1, -1);
        ASSERT_NE(texture, -1);
        const FontRecord* t = GetFontRecord(texture);
        EXPECT_EQ(t->textureCache, 1);
        EXPECT_EQ(t->cacheWidth % t->cellSize, 0);
        EXPECT_GE(t->glyphCount, 10);
        Canvas fromMemory(200, 40), fromTexture(200, 40);
        fake.canvas = &fromTexture;
        fake.drawOrder.clear();
        const uint32_t brightness = DrawBrightnessRgb(GetDrawState());
        EXPECT_EQ(RenderStringWithTextCache(1, 4, 4, 0, 1.0, 1.0, text, GetColorCode(255, 255, 255), nullptr,
                                            GetDrawState().drawArea, 1, texture, GetColorCode(255, 0, 0), -1,
                                            0, nullptr),
                  Measure(memory, text));
        Draw(fromMemory, memory, text, 4, 4);
        EXPECT_EQ(fromTexture.buffer, fromMemory.buffer);
        EXPECT_NE(fromMemory.Ink()[0], -1);
        // The edge goes down before its glyph; the draw settings come back afterwards.
        if (type == 1) {
            ASSERT_EQ(fake.drawOrder.size() % 2, 0u);
            for (size_t i = 0; i < fake.drawOrder.size(); i += 2) {
                EXPECT_EQ(fake.drawOrder[i], t->edgeGraph);
                EXPECT_EQ(fake.drawOrder[i + 1], t->cacheGraph);
            }
        }
        EXPECT_EQ(DrawBrightnessRgb(GetDrawState()), brightness);
        DeleteFontHandle(texture);
        SetFontGraphBackend(nullptr);
        DeleteFontHandle(memory);
    }
    EXPECT_TRUE(fake.graphs.empty()) << "a deleted font leaves no graph behind";

    // Vertical writing: each character from a graph derived from its cell, turned clockwise onto
    // its box under a draw area narrowed around it, then the area restored and the graph deleted.
    SetFontGraphBackend(&kFakeBackend);
    const int texture = CreateFontToHandle(nullptr, 20, 9, 0, -1, -1, 0, -1, -1);
    const FontRecord* t = GetFontRecord(texture);
    fake.drawOrder.clear();
    RenderStringWithTextCache(1, 100, 50, 0, 1.0, 1.0, "L", GetColorCode(255, 255, 255), nullptr, nullptr, 1,
                              texture, 0, -1, 1, nullptr);
    const GlyphRecord* r = FindCachedGlyph(const_cast<FontRecord*>(t), CharCell{{'L', 0, 0}});
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(fake.corners.size(), 1u);
    const float left = float(100 + t->lineHeight - r->yOffset - r->height), right = left + float(r->height);
    const float top = float(50 + r->xOffset), bottom = top + float(r->width);
    const std::vector<float> want = {right - 0.5f, top - 0.5f,    right - 0.5f, bottom - 0.5f,
                                     left - 0.5f,  bottom - 0.5f, left - 0.5f,  top - 0.5f};
    EXPECT_EQ(fake.corners[0], want);
    ASSERT_EQ(fake.areas.size(), 2u);
    EXPECT_EQ(fake.areas[0], (std::vector<int>{int(left) - 1, int(top), int(right) + 1, int(bottom)}));
    const int32_t* area = GetDrawState().drawArea;
    EXPECT_EQ(fake.areas[1], (std::vector<int>{area[0], area[1], area[2], area[3]}));
    EXPECT_EQ(fake.graphs.count(fake.drawOrder[0]), 0u) << "the derived graph is deleted";
    DeleteFontHandle(texture);

    // Cache graphs that cannot be made: the font falls back to a memory font.
    FontGraphBackend failing = kFakeBackend;
    failing.createCacheGraph = [](int, int, int, int32_t*) { return -1; };
    SetFontGraphBackend(&failing);
    const int fallback = CreateFontToHandle(nullptr, 20, 9, 1, -1, -1, 0, -1, -1);
    SetFontGraphBackend(nullptr);
    ASSERT_NE(fallback, -1);
    EXPECT_EQ(GetFontRecord(fallback)->textureCache, 0);
    EXPECT_NE(GetFontRecord(fallback)->glyphBitmap, nullptr);
    EXPECT_NE(ReadLog().find(SJ("テクスチャ文字キャッシュの作成に失敗しました")), std::string::npos);
    Canvas c(100, 40);
    EXPECT_GT(Draw(c, fallback, "Ab", 2, 2), 0);
    EXPECT_NE(c.Ink()[0], -1);
    g_fake = nullptr;
}

// --- Strings drawn onto the screen through the public functions ---

TEST_P(FontScreenTest, StringsAreDrawnOnTheScreen) {
    const int plain = CreateFontToHandle(nullptr, 18, 9, 0, -1, -1, 0, -1, -1);
    const int edged = CreateFontToHandle(nullptr, 24, 9, 1, -1, -1, 0, -1, -1);
    ASSERT_NE(plain, -1);
    ASSERT_NE(edged, -1);
    ClearScreen();
    const char* line1 = "SCORE 012345 \x83\x58\x83\x52\x83\x41";
    const char* line2 = "GAME OVER \x93\xFA\x96\x7B";
    ASSERT_EQ(DrawStringWithFontHandle(20, 20, line1, GetColorCode(255, 255, 255), plain, 0, 0), 0);
    ASSERT_EQ(DrawStringWithFontHandle(20, 60, line2, GetColorCode(255, 255, 255), edged,
                                       GetColorCode(255, 0, 0), 0),
              0);
    // Off the right edge: nothing, no failure. A bad handle fails and says so.
    EXPECT_EQ(DrawStringWithFontHandle(640, 100, line1, GetColorCode(255, 255, 255), plain, 0, 0), 0);
    EXPECT_EQ(DrawStringWithFontHandle(0, 100, line1, GetColorCode(255, 255, 255), 12345, 0, 0), -1);
    EXPECT_NE(ReadLog().find(SJ("フォントハンドル値が異常です")), std::string::npos);
    ASSERT_EQ(PresentFrame(), 0);
    const std::vector<uint32_t> frame = Frame();
    ASSERT_EQ(frame.size(), 640u * 480u);

    // The frame holds what the renderer draws into a memory image of the same lines.
    Canvas want(640, 120);
    Draw(want, CreateMemoryFont(18, 9, 0), line1, 20, 20);
    Draw(want, CreateMemoryFont(24, 9, 1), line2, 20, 60);
    auto kind = [](uint32_t p) {
        const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
        if (r < 40 && g < 40 && b < 40) return 0;
        if (r > 200 && g > 200 && b > 200) return 1;
        if (r > 200 && g < 40 && b < 40) return 2;
        return 3;
    };
    int inked = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(kind(At(frame, x, y)), kind(want.At(x, y))) << x << "," << y;
            inked += want.At(x, y) != 0;
        }
    EXPECT_GT(inked, 300);
    for (int y = 120; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5)
            ASSERT_EQ(kind(At(frame, x, y)), 0);
}

TEST_P(FontScreenTest, AntiAliasedTextIsBlendedOntoTheScreen) {
    const int font = CreateFontToHandle(nullptr, 24, 6, 2, -1, -1, 0, -1, -1);
    ASSERT_EQ(GetFontRecord(font)->fontType, 2);
    ClearScreen();
    ASSERT_EQ(DrawBoxShape(0, 0, 640, 40, GetColorCode(0, 0, 255), 1), 0);
    ASSERT_EQ(DrawStringWithFontHandle(10, 8, "Ag\x82\xA0\x93\xFA", GetColorCode(255, 255, 255), font, 0, 0),
              0);
    ASSERT_EQ(PresentFrame(), 0);
    const std::vector<uint32_t> frame = Frame();
    int full = 0, partial = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t p = At(frame, x, y);
            const int r = int(p >> 16 & 255), b = int(p & 255);
            EXPECT_GE(b, 200) << "blended over the blue, never cut out of it";
            full += r > 220; // the fullest level is alpha 240
            partial += r > 30 && r < 200;
        }
    EXPECT_GT(full, 50);
    EXPECT_GT(partial, 30);
}

TEST_P(FontScreenTest, TheScreenLogHasItsFontAndDrawsWithIt) {
    const int font = GetScreenLogFont();
    ASSERT_EQ(IsValidFontHandle(font), 1);
    const FontRecord* f = GetFontRecord(font);
    EXPECT_EQ(f->size, 16);
    EXPECT_EQ(f->thickness, 4);
    EXPECT_EQ(f->fontType, 1);
    ClearScreen();
    EXPECT_EQ(DrawScreenLog(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, FontTest, ::testing::Values(Path::Software), PathName);
INSTANTIATE_TEST_SUITE_P(Paths, FontScreenTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software),
                         PathName);

} // namespace
