// Font handles: the font table and FontRecord, creation with its defaults and fall-backs, the
// sizing of the glyph cache, the default font, and the graphs and surfaces a font draws through.
#pragma once

#include <cstdint>
#include <vector>

#include "library/graphics/imageload.h"

namespace gdi {
struct Font;
}
struct MEMIMG;

// Font type bits: 0 plain, 1 edged, 2 anti-aliased, 3 anti-aliased and edged.
constexpr int kFontTypeEdge = 1;
constexpr int kFontTypeAntiAlias = 2;
constexpr int kFontSlots = 40;
constexpr int kMaxFontGlyphs = 2024;

// One cache slot. Record i owns cell i for the life of the cache.
struct GlyphRecord {
    int16_t inUse;
    int16_t xOffset; // the box's left from the pen
    int16_t yOffset; // the box's top from the top of the line
    int16_t advance; // plus twice the edge size for an edged font
    int32_t cacheSlot;
    int16_t width, height; // the box (clipped to the cell), plus twice the edge size when edged
    int32_t mapCode;       // the character whose map entry names this record (back link)
};

struct FontRecord {
    int32_t check;
    int32_t* deletedFlag;
    GlyphRecord glyphs[kMaxFontGlyphs + 1];
    // Indexed by a character's bytes read little-endian (first byte low); 0: not cached, else the
    // record index + 1.
    uint16_t glyphMap[65536];
    int32_t nextSlot;
    int32_t glyphCount;
    uint8_t* glyphBitmap; // memory font: one column of cells
    int32_t bitmapPitch;
    int32_t bitsPerPixel;
    char faceName[256];
    int32_t thickness, size;
    int32_t lineHeight;
    int32_t italic;
    int32_t spacing;
    int32_t cellSize;
    gdi::Font* gdiFont;
    int32_t fontType;
    int32_t charSetIndex;
    int32_t edgeSize;
    int32_t cacheWidth, cacheHeight;
    int32_t cellsPerColumn;
    int32_t workSurface, workSurfaceNeeded;
    int32_t cacheGraph, edgeGraph, textureNeeded;
    GraphImage scratch;   // texture font: one character assembled before it goes into the cache graph
    int32_t textureCache; // 1: texture font; 0: memory font
    // The GDI font's text metrics that the cache and the glyph offsets use.
    int32_t textHeight, ascent, maxCharWidth;
};

// The cache geometry of a font (pure; the sizing of creation).
struct FontCacheLayout {
    int cellSize, lineHeight;
    int glyphCount;
    int cacheWidth, cacheHeight, cellsPerColumn;
    int bitsPerPixel, pitch; // memory font only
};
// maxCharWidth and textHeight are the GDI text metrics; textureCache chooses the texture sizing.
// A cell too large for any texture gives glyphCount 0 for the texture sizing.
FontCacheLayout ComputeFontCacheLayout(int maxCharWidth, int textHeight, int fontType, int edgeSize,
                                       int textureCache);

// What fonts need of the graph and surface layers. Every entry may be null: texture fonts are then
// unavailable and a memory font has no work surface. Tests install recording fakes.
struct FontGraphBackend {
    // 1 when glyphs may live in textures: 3D graphs on, Direct3D up, software rendering off and both
    // 16-bit alpha texture formats offered.
    int (*textureFontsAvailable)();
    // The FontWorkSurface: a 2D surface of the screen's size and depth with deletedFlag registered.
    int (*createWorkSurface)(int antiAlias, int32_t* deletedFlag);
    int (*deleteWorkSurface)(int handle);
    // A 16-bit cache graph (alpha for anti-aliased fonts, transparent colour otherwise) filled with
    // white of alpha 0, deletedFlag registered; handle or -1. The settings it changes are restored.
    int (*createCacheGraph)(int width, int height, int antiAlias, int32_t* deletedFlag);
    int (*deriveGraph)(int x, int y, int width, int height, int base);
    int (*deleteGraph)(int handle);
    // Copies (sx, sy, w, h) of a 16-bit image into the graph at (dx, dy).
    int (*uploadToGraph)(int graph, const GraphImage* image, int sx, int sy, int w, int h, int dx, int dy);
    // Draws the quads still waiting in the batch (before their texture changes); null when the
    // upload itself draws them first.
    int (*flushBatch)();
    // Graph draws with transparency on.
    int (*drawGraphRect)(int x, int y, int sx, int sy, int w, int h, int graph);
    int (*drawGraphStretchedRect)(int x1, int y1, int x2, int y2, int sx, int sy, int w, int h, int graph);
    int (*drawGraphFourCorner)(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                               int graph);
    int (*setDrawArea)(int x1, int y1, int x2, int y2);
};
// Null restores the library's own backend.
void SetFontGraphBackend(const FontGraphBackend* backend);
const FontGraphBackend& GetFontGraphBackend();
// The library's own backend over the graph layer and the 3D graphs.
const FontGraphBackend* LibraryFontGraphBackend();

// The settings the default font is made from (graphics start-up sets them).
struct DefaultFontSettingsRecord {
    char faceName[128];
    int32_t size, thickness, fontType, charSetIndex, edgeSize, italic, spacing;
    int32_t handle;
};
DefaultFontSettingsRecord& DefaultFontSettings();

// 1 when the byte starts a two-byte character: with character-set index 2 any byte with the top bit
// set, otherwise 0x81..0x9F and 0xE0..0xFC.
int IsSjisLeadByte(const char* byte, int charSetIndex);

int CreateFontToHandleUnlocked(const char* faceName, int size, int thickness, int fontType, int charSetIndex,
                               int edgeSize, int italic, int slot, int checkNumber);
int DeleteFontHandle(int handle);
int ClearFontCache(int handle);
int SetFontHandleDeleteFlag(int handle, int32_t* flag);
int SetFontSpacing(int spacing, int handle);
int GetFontHandleSettings(char* faceName, int* size, int* thickness, int handle);
FontRecord* GetFontRecord(int handle);
int IsValidFontHandle(int handle);
int GetDefaultFontHandle();
int GetFontSizeOfHandle(int handle);
int SetupFontCacheScreen(int handle);
int RefreshDefaultFont();
int ChangeDefaultFontSettings(const char* faceName, int size, int thickness);
int InitFontManage();
int RecreateAllFonts();
// Deletes every font (library end).
int DeleteAllFontHandles();
int GetFontCount();

// --- Glyph cache ---

// One character of a string: its one or two bytes, zero-padded.
struct CharCell {
    uint8_t bytes[3];
};
// Splits the first length bytes (all for -1) into characters; a lead byte without a second byte
// inside the string and the length is a one-byte character. Returns the count.
int SplitStringChars(const char* text, int length, int charSetIndex, std::vector<CharCell>* cells);
// Splits into cells (into a shared buffer when null), stores the count, renders what is not cached.
int CacheStringGlyphs(int handle, const char* text, int length, std::vector<CharCell>* cells, int* count);
// Renders the characters into the next cache slots; the record of the last one, or null.
GlyphRecord* RenderGlyphsToTextCache(int handle, int count, const CharCell* cells);
// The record of a cached character, or null.
GlyphRecord* FindCachedGlyph(FontRecord* font, const CharCell& cell);
// The map key of a character cell.
inline uint16_t GlyphMapCode(const CharCell& c) {
    return static_cast<uint16_t>(c.bytes[0] | c.bytes[1] << 8);
}
// The one-byte space and the full-width space: an advance and no pixels.
bool IsSpaceChar(const CharCell& c);
// Counts of rasteriser calls (tests and benchmarks).
int64_t GetGlyphRenderCount();

// --- Text renderer ---

// Measures (mode 0) or draws (mode 1) a string. target: the MEMIMG to write into, clipped to the
// clip rectangle (when given) and always to the image; null draws a texture font through its cache
// graphs. The pen position truncated, or -1 (drawing disabled, no screen object, bad handle).
int RenderStringWithTextCache(int mode, int x, int y, int scaleFlag, double scaleX, double scaleY,
                              const char* text, uint32_t color, MEMIMG* target, const int32_t* clip,
                              int skipEmpty, int handle, uint32_t edgeColor, int length, int vertical,
                              int32_t* sizeOut);

// The rectangle a string drawn at (x, y) may touch on the draw target (for the front screen's
// upkeep). 0, or -1 for a bad handle.
int StringDrawRect(int handle, int x, int y, int vertical, int32_t* rect);
// Draws a string onto the draw target: a texture font through its cache graphs, a memory font into
// the target's image (straight in software rendering, else inside a software draw frame), clipped
// to the draw area. 0, or -1 (bad handle, no screen, the font's surfaces cannot be made).
int DrawStringWorker(int x, int y, const char* text, uint32_t color, int handle, uint32_t edgeColor,
                     int vertical);
