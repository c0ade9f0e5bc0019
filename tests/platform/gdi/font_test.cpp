// The font layer: face matching and fallback, the cell-height metrics, synthetic bold, the code-page
// tables and glyphs in both forms.
#include "platform/gdi/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sys/codepage.h"

namespace {

struct FontDeleter {
    void operator()(gdi::Font* f) const { gdi::DeleteFont(f); }
};
using FontPtr = std::unique_ptr<gdi::Font, FontDeleter>;

FontPtr Make(int height, int weight = 900, const char* face = nullptr, int charSet = gdi::kCharSetShiftJis) {
    gdi::FontRequest r;
    r.faceName = face;
    r.height = height;
    r.weight = weight;
    r.charSet = charSet;
    return FontPtr(gdi::CreateFont(r));
}

int Bit(const gdi::Glyph& g, int x, int y) { return g.bits[y * g.pitch + x / 8] >> (7 - x % 8) & 1; }

TEST(GdiFont, DefaultFaceHasTheCellHeightAsked) {
    // The game's four sizes, the default size and the screen log's thin font.
    struct Case {
        int height, weight;
        bool bold;
    } cases[] = {{14, 900, true}, {18, 900, true}, {20, 900, true}, {24, 900, true}, {16, 600, true}, {16, 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        FontPtr f = Make(c.height, c.weight);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(gdi::GetFaceFamily(f.get()), gdi::kDefaultFaceFamily);
        EXPECT_EQ(gdi::IsSyntheticBold(f.get()), c.bold ? 1 : 0);
        gdi::TextMetrics m{};
        ASSERT_EQ(gdi::GetTextMetrics(f.get(), &m), 0);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.ascent + m.descent, m.height);
        EXPECT_GT(m.ascent, m.descent);
        // A fixed-pitch Japanese face: the widest advance is a full-width character, about the height.
        EXPECT_GE(m.maxCharWidth, c.height - 2);
        EXPECT_LE(m.maxCharWidth, c.height + 2);
    }
}

TEST(GdiFont, NamedFaceAndUnknownNameFallingBackToTheDefault) {
    FontPtr named = Make(16, 400, "DejaVu Sans");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(gdi::GetFaceFamily(named.get()), "DejaVu Sans");
    FontPtr missing = Make(16, 400, "No Such Face Anywhere");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(gdi::GetFaceFamily(missing.get()), gdi::kDefaultFaceFamily);
    // A Shift-JIS face name is read as Shift-JIS.
    FontPtr japanese = Make(16, 400, SJ("IPAゴシック"));
    ASSERT_NE(japanese, nullptr);
    EXPECT_STREQ(gdi::GetFaceFamily(japanese.get()), gdi::kDefaultFaceFamily);
}

TEST(GdiFont, CodePageTables) {
    struct Case {
        int codePage;
        uint32_t code;
        int32_t unicode;
    } cases[] = {
        {932, 'A', 'A'},       {932, 0x5C, 0x5C},     {932, 0x7E, 0x7E},     {932, 0xA1, 0xFF61},
        {932, 0xDF, 0xFF9F},   {932, 0x82A0, 0x3042}, {932, 0x8140, 0x3000}, {932, 0x81, -1},
        {932, 0x8740, 0x2460}, {932, 0x82FF, -1},     {949, 0xB0A1, 0xAC00}, {949, 'A', 'A'},
        {932, 0x10000, -1},    {1252, 'A', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codePage << " " << std::hex << c.code);
        EXPECT_EQ(gdi::CodeToUnicode(c.codePage, c.code), c.unicode);
    }
}

TEST(GdiFont, GlyphsInBothFormsWithTheirMetrics) {
    FontPtr f = Make(18, 400);
    ASSERT_NE(f, nullptr);
    gdi::TextMetrics tm{};
    gdi::GetTextMetrics(f.get(), &tm);

    gdi::Glyph space{}, a{}, hiragana{}, kana{};
    ASSERT_EQ(gdi::GetGlyph(f.get(), ' ', gdi::kGlyphBitmap, &space), 0);
    EXPECT_EQ(space.bits, nullptr);
    EXPECT_EQ(space.metrics.blackBoxX, 0);
    EXPECT_EQ(space.metrics.blackBoxY, 0);
    EXPECT_GT(space.metrics.cellIncX, 0);

    ASSERT_EQ(gdi::GetGlyph(f.get(), 'A', gdi::kGlyphBitmap, &a), 0);
    ASSERT_NE(a.bits, nullptr);
    EXPECT_EQ(a.metrics.cellIncX, space.metrics.cellIncX); // fixed pitch
    EXPECT_GT(a.metrics.blackBoxY, tm.height / 3);
    EXPECT_LE(a.metrics.originY, tm.ascent); // the box starts inside the line
    EXPECT_GE(a.metrics.originX, 0);
    int set = 0;
    for (int y = 0; y < a.metrics.blackBoxY; ++y)
        for (int x = 0; x < a.metrics.blackBoxX; ++x)
            set += Bit(a, x, y);
    EXPECT_GT(set, 10);

    // Two-byte and half-width katakana codes: full width is about twice half width (an odd number
    // of pixels per em rounds the half width).
    ASSERT_EQ(gdi::GetGlyph(f.get(), 0x82A0, gdi::kGlyphBitmap, &hiragana), 0);
    EXPECT_EQ(hiragana.metrics.cellIncX, tm.maxCharWidth);
    EXPECT_NEAR(hiragana.metrics.cellIncX, 2 * a.metrics.cellIncX, 1);
    ASSERT_EQ(gdi::GetGlyph(f.get(), 0xB1, gdi::kGlyphBitmap, &kana), 0);
    EXPECT_EQ(kana.metrics.cellIncX, a.metrics.cellIncX);
    EXPECT_NE(kana.bits, nullptr);

    // Levels: 0..16 with full coverage inside a large glyph, over the same box as the mask roughly.
    gdi::Glyph gray{};
    ASSERT_EQ(gdi::GetGlyph(f.get(), 0x82A0, gdi::kGlyphGray4, &gray), 0);
    ASSERT_NE(gray.bits, nullptr);
    int maxLevel = 0;
    for (int y = 0; y < gray.metrics.blackBoxY; ++y)
        for (int x = 0; x < gray.metrics.blackBoxX; ++x) {
            EXPECT_LE(gray.bits[y * gray.pitch + x], 16);
            maxLevel = std::max<int>(maxLevel, gray.bits[y * gray.pitch + x]);
        }
    EXPECT_EQ(maxLevel, 16);
    EXPECT_NEAR(gray.metrics.blackBoxX, hiragana.metrics.blackBoxX, 2);

    // A code with no character draws the face's missing glyph instead of failing.
    gdi::Glyph missing{};
    EXPECT_EQ(gdi::GetGlyph(f.get(), 0x82FF, gdi::kGlyphBitmap, &missing), 0);
    EXPECT_GT(missing.metrics.cellIncX, 0);
    EXPECT_EQ(gdi::GetGlyph(f.get(), 'A', 3, &missing), -1);
}

TEST(GdiFont, SyntheticBoldWidensInkAndAdvanceByOnePixel) {
    FontPtr thin = Make(20, 400), bold = Make(20, 900);
    ASSERT_NE(thin, nullptr);
    ASSERT_NE(bold, nullptr);
    gdi::TextMetrics mt{}, mb{};
    gdi::GetTextMetrics(thin.get(), &mt);
    gdi::GetTextMetrics(bold.get(), &mb);
    EXPECT_EQ(mb.maxCharWidth, mt.maxCharWidth + 1);
    EXPECT_EQ(mb.height, mt.height);
    gdi::Glyph gt{}, gb{};
    ASSERT_EQ(gdi::GetGlyph(thin.get(), 'H', gdi::kGlyphBitmap, &gt), 0);
    const int thinAdvance = gt.metrics.cellIncX, thinWidth = gt.metrics.blackBoxX;
    ASSERT_EQ(gdi::GetGlyph(bold.get(), 'H', gdi::kGlyphBitmap, &gb), 0);
    EXPECT_EQ(gb.metrics.cellIncX, thinAdvance + 1);
    EXPECT_GE(gb.metrics.blackBoxX, thinWidth + 1);
}

} // namespace
