// The font half of the GDI layer: faces found through fontconfig, glyphs rasterised by FreeType as a
// 1-bit mask or as 17 coverage levels, with the cell metrics of the Windows text model.
#pragma once

#include <cstdint>

namespace gdi {

// Character sets of a font request; they choose how two-byte codes are read (932 or 949).
constexpr int kCharSetDefault = 1;
constexpr int kCharSetShiftJis = 0x80;
constexpr int kCharSetHangeul = 0x81;

// Glyph forms.
constexpr int kGlyphBitmap = 1; // 1 bit a pixel, most significant bit leftmost
constexpr int kGlyphGray4 = 5;  // 1 byte a pixel, levels 0..16 (16 = fully covered)

// The family of the default face: a Japanese fixed-pitch gothic.
extern const char* const kDefaultFaceFamily;

struct FontRequest {
    const char* faceName = nullptr; // Shift-JIS (or code page 949 with the Hangeul set); null or
                                    // empty: the default face
    int height = 0;                 // > 0: cell height (ascent + descent); < 0: em height; 0: 16
    int weight = 400;               // 100..900; well above the face's own weight emboldens
    int italic = 0;
    int charSet = kCharSetShiftJis;
};

struct TextMetrics {
    int height;       // ascent + descent
    int ascent;       // baseline from the top of the cell
    int descent;
    int maxCharWidth; // the widest advance
    int aveCharWidth; // the advance of 'x'
};

struct GlyphMetrics {
    int blackBoxX, blackBoxY; // the inked box; 0 x 0 for a blank glyph
    int originX, originY;     // the box's top-left: x from the pen, y up from the baseline
    int cellIncX;             // the advance
};

// A rendered glyph. bits is valid until the next glyph call on the same font; rows run top-down.
struct Glyph {
    GlyphMetrics metrics;
    const uint8_t* bits; // null when the box is empty
    int pitch;           // bytes from one row to the next
};

struct Font;

// A font for the request, or null when no face could be opened or sized. fontconfig always names a
// best match, so an unknown face name gives the default face rather than a failure.
Font* CreateFont(const FontRequest& request);
void DeleteFont(Font* font);
int GetTextMetrics(const Font* font, TextMetrics* out);
// The family name of the face in use (UTF-8).
const char* GetFaceFamily(const Font* font);
// 1 when the face is drawn with synthetic bold.
int IsSyntheticBold(const Font* font);

// Renders one character: code is the byte of a one-byte character or (lead << 8) | trail of a
// two-byte one, in the font's character set. A code the face lacks gives the face's missing
// glyph. 0, or -1 when FreeType cannot load or render it (out is then zeroed).
int GetGlyph(Font* font, uint32_t code, int format, Glyph* out);

// The Unicode code point of a code in a code page (932 or 949), or -1 when it names none. Each
// code page is converted once, as a whole table, on first use.
int32_t CodeToUnicode(int codePage, uint32_t code);

} // namespace gdi
