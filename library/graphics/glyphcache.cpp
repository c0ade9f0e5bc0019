// The glyph cache: a string split into characters, the missing ones rendered by the GDI layer into
// the next cells of the font's ring, with their edges grown, into the glyph bitmap (memory font) or
// the cache graphs (texture font). Every glyph is clipped to its cell.
#include "library/graphics/font.h"

#include <algorithm>
#include <cstring>

#include "library/graphics/drawstate.h"
#include "library/softrender/frame.h"
#include "platform/gdi/font.h"
#include "platform/sys/codepage.h"

namespace {

// CacheStringGlyphs gathers at most this many uncached characters per call. The limit keeps its
// pending array a fixed size on the stack. Characters beyond the limit stay uncached for that
// call.
constexpr int kPendingGlyphLimit = 256;

// Counts every GetGlyph call, including the ones that fail; it is read through
// GetGlyphRenderCount.
int64_t g_renderCount = 0;

struct Offset {
    int8_t dx, dy;
};

// The pixels an edge of size e grows around a glyph pixel.
const std::vector<Offset>& EdgeNeighbourhood(int e) {
    // Tables for e 0..4 are built once and kept. Every e above 4 shares slot 5, which is rebuilt
    // on each call because the square's size depends on e. Each table includes the centre offset
    // (0, 0).
    static std::vector<Offset> tables[6];
    const int index = e > 4 ? 5 : e;
    std::vector<Offset>& t = tables[index];
    if (!t.empty() && index != 5) return t;
    static const char* const kMask2[] = {".xxx.", "xxxxx", "xxxxx", "xxxxx", ".xxx."};
    static const char* const kMask3[] = {"...x...", ".xxxxx.", ".xxxxx.", "xxxxxxx",
                                         ".xxxxx.", ".xxxxx.", "...x..."};
    static const char* const kMask4[] = {"..xxxxx..", ".xxxxxxx.", "xxxxxxxxx", "xxxxxxxxx", "xxxxxxxxx",
                                         "xxxxxxxxx", "xxxxxxxxx", ".xxxxxxx.", "..xxxxx.."};
    t.clear();
    if (e == 1) {
        // e 1 is the four-neighbour cross. e 2 is the 5x5 mask minus its corners, which gives 21
        // offsets. e 6 is the full 13x13 square, which gives 169 offsets.
        t = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    } else if (e >= 2 && e <= 4) {
        const char* const* mask = e == 2 ? kMask2 : (e == 3 ? kMask3 : kMask4);
        for (int y = 0; y <= 2 * e; ++y)
            for (int x = 0; x <= 2 * e; ++x)
                if (mask[y][x] == 'x') t.push_back({int8_t(x - e), int8_t(y - e)});
    } else {
        // The full square; its size changes with e, so it is rebuilt for each e.
        const int c = std::min(e, 127);
        for (int y = -c; y <= c; ++y)
            for (int x = -c; x <= c; ++x)
                t.push_back({int8_t(x), int8_t(y)});
    }
    return t;
}

// The buffer is allocated once and never deleted here, so the reference it hands out stays valid
// through program exit. CacheStringGlyphs uses it when the caller passes no vector.
std::vector<CharCell>& SharedCells() {
    static std::vector<CharCell>* cells = new std::vector<CharCell>;
    return *cells;
}

// The glyph's level at (x, y): 0..16 (a set bit of the mask is 16).
inline int GlyphLevel(const gdi::Glyph& g, int format, int x, int y) {
    const uint8_t* row = g.bits + static_cast<ptrdiff_t>(g.pitch) * y;
    // A 1-bit glyph is packed most significant bit first. For x 10, that is byte 1, bit 5.
    if (format == gdi::kGlyphBitmap) return (row[x >> 3] >> (7 - (x & 7)) & 1) ? 16 : 0;
    return row[x];
}

// Memory font: writes the clipped glyph (gw x gh at (e, e)) into the cell's rows.
void StoreInBitmap(FontRecord* f, const gdi::Glyph& g, int format, int gw, int gh, int e, int slot) {
    const int cell = f->cellSize;
    // The memory cache is one column of cells: slot s starts s * cellSize rows down, and each row
    // is bitmapPitch bytes.
    uint8_t* top = f->glyphBitmap + static_cast<size_t>(slot) * cell * f->bitmapPitch;
    const int pitch = f->bitmapPitch;
    const std::vector<Offset>* ring = (f->fontType & kFontTypeEdge) ? &EdgeNeighbourhood(e) : nullptr;
    for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
            const int v = GlyphLevel(g, format, x, y);
            if (v == 0) continue;
            // The glyph sits e pixels in from the cell's corner. Because gw and gh were clipped to
            // cellSize - 2e, every ring offset still lands inside the cell.
            const int px = x + e, py = y + e;
            switch (f->fontType) {
            case 0:
                // Plain font: one bit per pixel, most significant bit first.
                top[py * pitch + (px >> 3)] |= uint8_t(0x80 >> (px & 7));
                break;
            case 2:
                // Anti-aliased font: one byte per pixel holding level - 1, so level 16 is stored
                // as 15.
                top[py * pitch + px] = uint8_t(v - 1);
                break;
            case 1:
                // Edged font: 1 marks a glyph pixel and 2 an edge pixel. An edge never overwrites
                // a glyph pixel, but a later glyph pixel overwrites an edge.
                top[py * pitch + px] = 1;
                for (const Offset& o : *ring) {
                    uint8_t& p = top[(py + o.dy) * pitch + px + o.dx];
                    if (p != 1) p = 2;
                }
                break;
            case 3: {
                // Anti-aliased edged font: the low nibble is the glyph level - 1. The high nibble
                // keeps the largest level - 1 of any glyph pixel whose ring reaches this pixel;
                // for example, v 16 writes 0xF0.
                top[py * pitch + px] = uint8_t((top[py * pitch + px] & 0xF0) | (v - 1));
                const uint8_t high = uint8_t((v - 1) << 4);
                for (const Offset& o : *ring) {
                    uint8_t& p = top[(py + o.dy) * pitch + px + o.dx];
                    if ((p & 0xF0) < high) p = uint8_t((p & 0x0F) | high);
                }
                break;
            }
            }
        }
    }
}

// A level 0..16 as a white texel of the cache's format (transparent white for 0).
inline uint16_t LevelTexel(const ColorData& cd, int v) {
    const uint32_t colour = cd.redMask | cd.greenMask | cd.blueMask;
    if (v <= 0) return uint16_t(colour);
    // Shifting v places level 16 just above the top of the alpha field, and subtracting 1 fills
    // every bit below it. With 4-bit alpha at bit 12, v 16 gives 0xFFFF and v 8 gives 0x7FFF
    // (alpha 7). With 1-bit alpha at bit 15, only v 9 and above are opaque.
    return uint16_t((((uint32_t(v) << (cd.alphaShift + cd.alphaWidth - 4)) - 1) | colour) & 0xFFFF);
}

// Texture font: assembles the glyph (and its edge in the right half) in the scratch image as levels,
// converts them to texels and copies the cell into the cache graph(s).
void StoreInTexture(FontRecord* f, const gdi::Glyph& g, int format, int gw, int gh, int e, int slot) {
    const int cell = f->cellSize;
    const bool edged = (f->fontType & kFontTypeEdge) != 0;
    std::vector<uint8_t> glyph(size_t(cell) * cell, 0), edge;
    if (edged) edge.assign(size_t(cell) * cell, 0);
    const std::vector<Offset>* ring = edged ? &EdgeNeighbourhood(e) : nullptr;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const int v = GlyphLevel(g, format, x, y);
            if (v == 0) continue;
            const int px = x + e, py = y + e;
            glyph[size_t(py) * cell + px] = uint8_t(v);
            if (!edged) continue;
            for (const Offset& o : *ring) {
                uint8_t& p = edge[size_t(py + o.dy) * cell + px + o.dx];
                // Edge levels combine like a screen blend in sixteenths: 16 - (16 - p)(16 - v)/16.
                // For example, p 8 and v 8 give 12, and any p with v 16 gives 16.
                p = uint8_t((256 - (16 - p) * (16 - v)) >> 4);
            }
        }
    GraphImage& s = f->scratch;
    // The glyph texels go in columns 0..cell-1 of the scratch image and the edge texels in the
    // next cell columns.
    for (int y = 0; y < cell && y < s.height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(s.pixels + size_t(y) * s.pitch);
        for (int x = 0; x < cell; ++x) {
            row[x] = LevelTexel(s.colorData, glyph[size_t(y) * cell + x]);
            if (edged) row[cell + x] = LevelTexel(s.colorData, edge[size_t(y) * cell + x]);
        }
    }
    // Without a cache graph or an upload entry, the cell is only assembled in the scratch image.
    if (f->cacheGraph == -1) return;
    const FontGraphBackend& b = GetFontGraphBackend();
    if (!b.uploadToGraph) return;
    // Quads of this string already queued still read the old cell: draw them first.
    if (b.flushBatch) b.flushBatch();
    // Cells fill each column top to bottom. With 8 cells per column, slot 19 lands at column 2,
    // row 3. The edge copy goes cacheWidth further right in the same graph.
    const int column = slot / f->cellsPerColumn, row = slot % f->cellsPerColumn;
    b.uploadToGraph(f->cacheGraph, &s, 0, 0, cell, cell, column * cell, row * cell);
    if (edged)
        b.uploadToGraph(f->cacheGraph, &s, cell, 0, cell, cell, f->cacheWidth + column * cell, row * cell);
}

void ClearCell(FontRecord* f, int slot) {
    // A texture font resets the whole scratch image to transparent white and does not touch the
    // graph. Its graph cell is rewritten only by StoreInTexture, for a glyph that has pixels.
    if (f->textureCache) {
        GraphImage& s = f->scratch;
        const uint16_t clear = LevelTexel(s.colorData, 0);
        for (int y = 0; y < s.height; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(s.pixels + size_t(y) * s.pitch);
            std::fill(row, row + s.width, clear);
        }
    } else {
        std::memset(f->glyphBitmap + size_t(slot) * f->cellSize * f->bitmapPitch, 0,
                    size_t(f->cellSize) * f->bitmapPitch);
    }
}

} // namespace

int64_t GetGlyphRenderCount() {
    return g_renderCount;
}

bool IsSpaceChar(const CharCell& c) {
    return (c.bytes[0] == 0x20 && c.bytes[1] == 0) || (c.bytes[0] == 0x81 && c.bytes[1] == 0x40);
}

int SplitStringChars(const char* text, int length, int charSetIndex, std::vector<CharCell>* cells) {
    cells->clear();
    if (!text) return 0;
    // Stops at the first NUL or after length bytes. With charSetIndex 0, "A\x82\xA0" gives two
    // cells, A and 82 A0. With length 2 the lead byte stands alone as a one-byte cell.
    for (int i = 0; (length < 0 || i < length) && text[i] != 0;) {
        CharCell c{};
        c.bytes[0] = static_cast<uint8_t>(text[i]);
        const bool room = text[i + 1] != 0 && (length < 0 || i + 1 < length);
        if (IsSjisLeadByte(text + i, charSetIndex) && room) {
            c.bytes[1] = static_cast<uint8_t>(text[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        cells->push_back(c);
    }
    return static_cast<int>(cells->size());
}

GlyphRecord* FindCachedGlyph(FontRecord* font, const CharCell& cell) {
    const uint16_t entry = font->glyphMap[GlyphMapCode(cell)];
    // A map entry holds the record index + 1, so 0 can mean "not cached".
    return entry ? &font->glyphs[entry - 1] : nullptr;
}

int CacheStringGlyphs(int handle, const char* text, int length, std::vector<CharCell>* cells, int* count) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    std::vector<CharCell>& out = cells ? *cells : SharedCells();
    const int n = SplitStringChars(text, length, f->charSetIndex, &out);
    if (count) *count = n;
    // Capped by glyphCount so that one batch never wraps around the ring onto its own earlier
    // slots. An uncached character that appears twice is gathered twice.
    const int limit = std::min(kPendingGlyphLimit, f->glyphCount);
    CharCell pending[kPendingGlyphLimit];
    int pendingCount = 0;
    for (int i = 0; i < n && pendingCount < limit; ++i)
        if (!FindCachedGlyph(f, out[i])) pending[pendingCount++] = out[i];
    if (pendingCount > 0) RenderGlyphsToTextCache(handle, pendingCount, pending);
    return 0;
}

GlyphRecord* RenderGlyphsToTextCache(int handle, int count, const CharCell* cells) {
    FontRecord* f = GetFontRecord(handle);
    if (!f || count < 1 || !cells || GetDrawState().drawDisabled ||
        !HasSoftwareRenderer(GetScreenFrameState()))
        return nullptr;
    // Nothing can be rendered without the GDI font and the font's store, which is the scratch
    // image for a texture font and the glyph bitmap for a memory font.
    if (f->glyphCount < 1 || !f->gdiFont || (f->textureCache ? !f->scratch.pixels : !f->glyphBitmap))
        return nullptr;
    const int format = (f->fontType & kFontTypeAntiAlias) ? gdi::kGlyphGray4 : gdi::kGlyphBitmap;
    const bool edged = (f->fontType & kFontTypeEdge) != 0;
    const int e = edged ? f->edgeSize : 0;
    GlyphRecord* last = nullptr;
    for (int i = 0; i < count; ++i) {
        const CharCell& c = cells[i];
        const int index = f->nextSlot;
        GlyphRecord* r = &f->glyphs[index];
        if (r->inUse) {
            // The oldest character leaves the ring; a newer copy of it keeps its own entry.
            if (r->mapCode >= 0 && f->glyphMap[r->mapCode] == index + 1) f->glyphMap[r->mapCode] = 0;
            r->inUse = 0;
        }
        const uint16_t code = GlyphMapCode(c);
        // index is below glyphCount, which is at most 2024, so index + 1 fits the 16-bit entry.
        f->glyphMap[code] = static_cast<uint16_t>(index + 1);
        r->mapCode = code;
        r->inUse = 1;
        r->xOffset = r->yOffset = r->width = r->height = 0;
        ClearCell(f, r->cacheSlot);

        const bool twoByte = c.bytes[1] != 0;
        // The GDI code puts the lead byte high (82 A0 gives 0x82A0), whereas the map key puts it
        // low (0xA082).
        const uint32_t gdiCode = twoByte ? (uint32_t(c.bytes[0]) << 8 | c.bytes[1]) : c.bytes[0];
        gdi::Glyph g{};
        ++g_renderCount;
        if (gdi::GetGlyph(f->gdiFont, gdiCode, format, &g) != 0) {
            // Nothing the face can draw: an empty character of the usual width.
            g = gdi::Glyph{};
            // With maxCharWidth 20, a failed one-byte character advances 10 and a two-byte
            // character advances 20.
            g.metrics.cellIncX = twoByte ? f->maxCharWidth : f->maxCharWidth / 2;
        }
        r->advance = static_cast<int16_t>(g.metrics.cellIncX);
        const int cell = f->cellSize;
        // The clip leaves room for the edge ring. With cell 32 and e 3, the box is at most 26 by
        // 26.
        const int gw = std::min(g.metrics.blackBoxX, cell - 2 * e);
        const int gh = std::min(g.metrics.blackBoxY, cell - 2 * e);
        // Spaces and empty boxes keep zero offsets and size, and their cell stays cleared.
        if (!IsSpaceChar(c) && g.bits && gw > 0 && gh > 0) {
            r->xOffset = static_cast<int16_t>(g.metrics.originX);
            // The box's top measured from the top of the line: with ascent 24 and originY 18,
            // yOffset is 6.
            r->yOffset = static_cast<int16_t>(f->ascent - g.metrics.originY);
            r->width = static_cast<int16_t>(gw);
            r->height = static_cast<int16_t>(gh);
            if (f->textureCache)
                StoreInTexture(f, g, format, gw, gh, e, r->cacheSlot);
            else
                StoreInBitmap(f, g, format, gw, gh, e, r->cacheSlot);
        }
        if (edged) {
            // The growth is applied even to an empty glyph. With e 2, a box 10 wide becomes 14 and
            // an advance of 12 becomes 16.
            r->advance = static_cast<int16_t>(r->advance + 2 * e);
            r->width = static_cast<int16_t>(r->width + 2 * e);
            r->height = static_cast<int16_t>(r->height + 2 * e);
        }
        // The ring wraps: with glyphCount 100, the slot after 99 is 0, which evicts the oldest
        // character.
        f->nextSlot = (f->nextSlot + 1) % f->glyphCount;
        last = r;
    }
    return last;
}
