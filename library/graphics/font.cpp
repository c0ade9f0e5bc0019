// Font handles: creation with its defaults and fall-backs, the cache sizing, the lazy cache graphs
// and work surface, deletion, the default font and the re-creation of every font.
#include "library/graphics/font.h"

#include <cstring>
#include <string>

#include "library/core/handle.h"
#include "library/core/log.h"
#include "library/core/memory.h"
#include "library/core/text.h"
#include "library/graphics/colordata.h"
#include "library/graphics/drawstate.h"
#include "library/softrender/frame.h"
#include "platform/gdi/font.h"
#include "platform/sys/codepage.h"

namespace {

// The table is built on first use and kept for the rest of the process; every font lookup and slot
// query goes through it.
HandleTable<FontRecord>& Fonts() {
    static HandleTable<FontRecord>* table =
        new HandleTable<FontRecord>(kHandleKindFont, kHandleLimitFont, HandleSlotChoice::FirstFree);
    return *table;
}

// This is the check number given to fonts created without one; it counts up and wraps to 0 at
// kHandleCheckCount.
int g_checkCounter = 0;

// An empty backend, returned when no other exists; callers test each of its functions before
// calling it.
const FontGraphBackend kNoBackend{};
const FontGraphBackend* g_backend = nullptr;

// Indexed by charSetIndex, which the creator limits to 0 to 2.
constexpr int kFontCharSetTable[3] = {gdi::kCharSetDefault, gdi::kCharSetShiftJis, gdi::kCharSetHangeul};

// The largest texture side the cache sizing grows to.
constexpr int kMaxCacheTextureSide = 8192;

// A depth of 0 is treated as 16.
int ScreenDepth() {
    const int depth = GetScreenColorState()->screenDepth;
    return depth == 0 ? 16 : depth;
}

// Frees everything the record owns and empties its slot.
void ReleaseFont(int handle, FontRecord* f) {
    // The edge graph is deleted before the cache graph it was derived from, and only while a cache
    // graph exists; both handles are then reset to -1. If deletedFlag is set it receives 1, so its
    // owner sees the font is gone; the slot is emptied last.
    const FontGraphBackend& b = GetFontGraphBackend();
    if (f->gdiFont) gdi::DeleteFont(f->gdiFont);
    f->gdiFont = nullptr;
    SV_FREE(f->glyphBitmap);
    f->glyphBitmap = nullptr;
    if (f->workSurface != -1 && b.deleteWorkSurface) b.deleteWorkSurface(f->workSurface);
    f->workSurface = -1;
    if (f->cacheGraph != -1 && b.deleteGraph) {
        if (f->edgeGraph != -1) b.deleteGraph(f->edgeGraph);
        b.deleteGraph(f->cacheGraph);
    }
    f->cacheGraph = f->edgeGraph = -1;
    SV_FREE(f->scratch.pixels);
    f->scratch.pixels = nullptr;
    if (f->deletedFlag) *f->deletedFlag = 1;
    Fonts().Delete(handle);
}

// Up to three creation attempts are made, and the first success wins. A named face keeps the
// italic choice while the character set falls back from the table's set to the default and then to
// Shift-JIS. Without a name, the second and third tries use the default set without italic. The
// weight is thickness times 100, so 6 asks for 600.
gdi::Font* OpenGdiFont(const char* face, int size, int thickness, int italic, int charSetIndex) {
    struct Attempt {
        int charSet, italic;
    };
    const bool named = face && face[0];
    const int tableSet = kFontCharSetTable[charSetIndex];
    const Attempt withName[3] = {
        {tableSet, italic}, {gdi::kCharSetDefault, italic}, {gdi::kCharSetShiftJis, italic}};
    const Attempt withoutName[3] = {{tableSet, italic}, {gdi::kCharSetDefault, 0}, {gdi::kCharSetDefault, 0}};
    for (const Attempt& a : named ? withName : withoutName) {
        gdi::FontRequest r;
        r.faceName = named ? face : nullptr;
        r.height = size;
        r.weight = thickness * 100;
        r.italic = a.italic;
        r.charSet = a.charSet;
        if (gdi::Font* font = gdi::CreateFont(r)) return font;
    }
    return nullptr;
}

void ApplyLayout(FontRecord* f, const FontCacheLayout& l) {
    f->cellSize = l.cellSize;
    f->lineHeight = l.lineHeight;
    f->glyphCount = l.glyphCount;
    f->cacheWidth = l.cacheWidth;
    f->cacheHeight = l.cacheHeight;
    f->cellsPerColumn = l.cellsPerColumn;
    f->bitsPerPixel = l.bitsPerPixel;
    f->bitmapPitch = l.pitch;
}

// The texture font's scratch image: 16-bit in the cache's texture format.
int SetUpScratchImage(FontRecord* f) {
    // Anti-aliased fonts use 4 bits per colour with 4 bits of alpha; the others use 5 bits per
    // colour with 1 bit of alpha. An edged font's image is twice the cell wide and 2·edgeSize
    // taller: a cell of 24 with edge 2 gives 48 by 28, a pitch of 96 and 2688 zeroed bytes.
    const bool edged = (f->fontType & kFontTypeEdge) != 0;
    GraphImage& s = f->scratch;
    if (f->fontType & kFontTypeAntiAlias)
        BuildColorDataUnlocked(&s.colorData, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
    else
        BuildColorDataUnlocked(&s.colorData, 16, 0x7C00, 0x03E0, 0x001F, 0x8000);
    s.width = edged ? 2 * f->cellSize : f->cellSize;
    s.height = f->cellSize + (edged ? 2 * f->edgeSize : 0);
    s.pitch = s.width * 2;
    s.pixels = static_cast<uint8_t*>(SV_ALLOC_ZEROED(size_t(s.pitch) * s.height));
    return s.pixels ? 0 : -1;
}

} // namespace

FontCacheLayout ComputeFontCacheLayout(int maxCharWidth, int textHeight, int fontType, int edgeSize,
                                       int textureCache) {
    FontCacheLayout l{};
    const bool edged = (fontType & kFontTypeEdge) != 0;
    const int e = edged ? edgeSize : 0;
    // The cell side is the widest character plus 2 plus twice the edge, rounded up to a multiple
    // of 8; for example, a width of 15 without edge gives 17, which rounds to 24. The line height
    // is made even, and the cell is never smaller than it.
    l.cellSize = (maxCharWidth + 2 + 2 * e + 7) / 8 * 8;
    l.lineHeight = textHeight + 2 * e;
    if (l.lineHeight & 1) ++l.lineHeight;
    if (l.cellSize < l.lineHeight) l.cellSize = l.lineHeight;
    if (l.cellSize < 1) l.cellSize = 1;
    const int cell = l.cellSize;
    // The texture layout starts at 512 by 512 and doubles the smaller side (the width on a tie)
    // until at least 10 cells fit. A cell of 200 gives 4 cells at 512 square and 10 at 1024 wide.
    // A side above kMaxCacheTextureSide returns glyphCount 0, which the creator treats as failure.
    if (textureCache) {
        int w = 512, h = 512;
        int64_t count = int64_t(512 / cell) * (512 / cell);
        while (count < 10) {
            if (w > h)
                h *= 2;
            else
                w *= 2;
            if (w > kMaxCacheTextureSide || h > kMaxCacheTextureSide) {
                l.glyphCount = 0;
                return l;
            }
            count = int64_t(h / cell) * (w / cell);
        }
        // Any cells beyond kMaxFontGlyphs are left unused.
        l.glyphCount = count > kMaxFontGlyphs ? kMaxFontGlyphs : static_cast<int>(count);
        l.cacheWidth = w;
        l.cacheHeight = h;
        l.cellsPerColumn = h / cell;
        l.bitsPerPixel = 16;
        return l;
    }
    // The memory layout is one column of cells, 1 bit per pixel for type 0 fonts and 8 bits
    // otherwise. It holds about 0x50000 pixels in all, with at least 20 and at most kMaxFontGlyphs
    // cells. A cell of 24 gives 568 cells before the cap, and at 1 bit a pitch of 3 bytes.
    l.bitsPerPixel = (fontType == 0) ? 1 : 8;
    int64_t count = 0x50000 / (int64_t(cell) * cell);
    if (count < 20) count = 20;
    if (count > kMaxFontGlyphs) count = kMaxFontGlyphs;
    l.glyphCount = static_cast<int>(count);
    l.cacheWidth = cell;
    l.cacheHeight = static_cast<int>(count) * cell;
    l.cellsPerColumn = static_cast<int>(count);
    l.pitch = (cell * l.bitsPerPixel + 7) / 8;
    return l;
}

// Passing null restores the fall-back order used by GetFontGraphBackend.
void SetFontGraphBackend(const FontGraphBackend* backend) {
    g_backend = backend;
}

const FontGraphBackend& GetFontGraphBackend() {
    // The backend set from outside comes first, then the library's own, then the empty one.
    if (g_backend) return *g_backend;
    const FontGraphBackend* own = LibraryFontGraphBackend();
    return own ? *own : kNoBackend;
}

DefaultFontSettingsRecord& DefaultFontSettings() {
    static DefaultFontSettingsRecord settings = [] {
        DefaultFontSettingsRecord d{};
        d.size = 16;
        d.thickness = 6;
        d.fontType = 0;
        d.charSetIndex = 1;
        d.edgeSize = 1;
        d.handle = -1;
        return d;
    }();
    return settings;
}

int IsSjisLeadByte(const char* byte, int charSetIndex) {
    const auto c = static_cast<unsigned char>(*byte);
    // For charSetIndex 2, every byte from 0x80 up leads a two-byte character; for the other sets
    // only 0x81–0x9F and 0xE0–0xFC do.
    if (charSetIndex == 2) return c >= 0x80 ? 1 : 0;
    return ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 1 : 0;
}

FontRecord* GetFontRecord(int handle) {
    return Fonts().Get(handle);
}

int IsValidFontHandle(int handle) {
    return GetFontRecord(handle) ? 1 : 0;
}

int GetFontCount() {
    return Fonts().Count();
}

int GetDefaultFontHandle() {
    return DefaultFontSettings().handle;
}

int GetFontSizeOfHandle(int handle) {
    const FontRecord* f = GetFontRecord(handle);
    return f ? f->size : -1;
}

int CreateFontToHandleUnlocked(const char* faceName, int size, int thickness, int fontType, int charSetIndex,
                               int edgeSize, int italic, int slot, int checkNumber) {
    // Creation is refused unless a software renderer is present.
    if (!HasSoftwareRenderer(GetScreenFrameState())) return -1;
    // Refusals that would otherwise index outside the tables or make a handle that never validates.
    if (fontType < -1 || fontType > 3) return -1;
    if (charSetIndex < -1 || charSetIndex > 2) return -1;
    if (slot != -1 && (slot < 0 || slot >= kFontSlots)) return -1;
    if (checkNumber != -1 && (checkNumber < 0 || checkNumber >= kHandleCheckCount)) return -1;
    if (fontType == -1) fontType = 0;
    // An edge size over 1 turns on the edge type; any negative size, and 0, end up as 1 below.
    if (edgeSize < 0) edgeSize = -1; // every negative edge size is the default
    if (edgeSize > 1) fontType |= kFontTypeEdge;
    if (size == -1) size = 16;
    if (thickness == -1) thickness = 6;
    if (edgeSize == -1 || edgeSize == 0) edgeSize = 1;
    if (charSetIndex == -1) charSetIndex = 1; // no OEM code page 949 here

    HandleTable<FontRecord>& fonts = Fonts();
    // An explicit slot must be empty. Otherwise the lowest empty slot is taken, and a full table
    // is logged and refused.
    if (slot != -1) {
        if (fonts.At(slot)) return -1;
    } else {
        for (int i = 0; i < kFontSlots && slot == -1; ++i)
            if (!fonts.At(i)) slot = i;
        if (slot == -1) {
            LogPrintf(
                "%s",
                FormatText(SJ("作成できるフォントハンドル数 %d の限界を超えました"), kFontSlots).c_str());
            return -1;
        }
    }
    int check = checkNumber;
    if (check == -1) {
        check = g_checkCounter;
        g_checkCounter = (g_checkCounter + 1) % kHandleCheckCount;
    }
    // The handle is built from the kind, check number and slot; the given text is logged if the
    // record cannot be allocated.
    const int handle = fonts.Add(MakeHandle(kHandleKindFont, check, slot),
                                 {nullptr, SJ("フォント管理用メモリ領域の確保に失敗しました\n"), nullptr});
    if (handle == -1) return -1;
    FontRecord* f = fonts.Get(handle);
    // The value -1 marks the graphs and work surface as absent, so ReleaseFont on the failure
    // paths below skips them.
    f->workSurface = f->cacheGraph = f->edgeGraph = -1;
    // Anti-aliasing is dropped on an 8-bit screen.
    if (ScreenDepth() == 8) fontType &= ~kFontTypeAntiAlias;
    f->edgeSize = edgeSize;
    f->fontType = fontType;
    f->size = size;
    f->thickness = thickness;
    f->italic = italic ? 1 : 0;
    f->spacing = 0;
    f->charSetIndex = charSetIndex;
    const bool named = faceName && faceName[0];
    if (named) {
        std::strncpy(f->faceName, faceName, sizeof(f->faceName) - 1);
    }
    const FontGraphBackend& backend = GetFontGraphBackend();
    // A texture cache is used only when the backend offers the query and it answers yes.
    f->textureCache = backend.textureFontsAvailable && backend.textureFontsAvailable() ? 1 : 0;

    f->gdiFont = OpenGdiFont(faceName, size, thickness, f->italic, charSetIndex);
    if (!f->gdiFont) {
        LogWrite(named ? SJ("指定のフォントの作成に失敗しました\n") : SJ("フォントの作成に失敗しました\n"));
        ReleaseFont(handle, f);
        return -1;
    }
    gdi::TextMetrics tm{};
    gdi::GetTextMetrics(f->gdiFont, &tm);
    f->textHeight = tm.height;
    f->ascent = tm.ascent;
    f->maxCharWidth = tm.maxCharWidth;

    // A failure in the texture layout or graph creation falls back to the memory cache below; only
    // a failed scratch allocation ends the creation.
    if (f->textureCache) {
        const FontCacheLayout layout =
            ComputeFontCacheLayout(tm.maxCharWidth, tm.height, fontType, edgeSize, 1);
        ApplyLayout(f, layout);
        f->textureNeeded = 1;
        if (layout.glyphCount == 0 || SetupFontCacheScreen(handle) != 0) {
            LogWrite(SJ("テクスチャ文字キャッシュの作成に失敗しました\n"));
            f->textureCache = 0; // fall back to a memory font, sized as one
            f->textureNeeded = 0;
        } else if (SetUpScratchImage(f) != 0) {
            LogWrite(SJ("文字キャッシュ処理用メモリの確保に失敗しました\n"));
            ReleaseFont(handle, f);
            return -1;
        }
    }
    if (!f->textureCache) {
        ApplyLayout(f, ComputeFontCacheLayout(tm.maxCharWidth, tm.height, fontType, edgeSize, 0));
        // The glyph bitmap is pitch times cache height, and it is refused when that is zero or
        // over kMemoryMaxBlockSize.
        const int64_t bytes = int64_t(f->bitmapPitch) * f->cacheHeight;
        f->glyphBitmap = bytes > 0 && bytes <= int64_t(kMemoryMaxBlockSize)
                             ? static_cast<uint8_t*>(SV_ALLOC_ZEROED(static_cast<size_t>(bytes)))
                             : nullptr;
        if (!f->glyphBitmap) {
            LogWrite(SJ("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle\n"));
            ReleaseFont(handle, f);
            return -1;
        }
        // The work surface is requested through this flag, which SetupFontCacheScreen reads and
        // clears.
        f->workSurfaceNeeded = 1;
        if (SetupFontCacheScreen(handle) != 0) {
            LogWrite(SJ("フォント用描画スクリーンの作成に失敗しました\n"));
            ReleaseFont(handle, f);
            return -1;
        }
    }
    // Every glyph starts unmapped, and the delete flag is cleared before the handle is handed out.
    ClearFontCache(handle);
    f->deletedFlag = nullptr;
    return handle;
}

int DeleteFontHandle(int handle) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    ReleaseFont(handle, f);
    // Deleting the default font leaves no default handle.
    if (DefaultFontSettings().handle == handle) DefaultFontSettings().handle = -1;
    return 0;
}

int ClearFontCache(int handle) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    std::memset(f->glyphMap, 0, sizeof(f->glyphMap));
    std::memset(f->glyphs, 0, sizeof(f->glyphs));
    // Entries 0 through kMaxFontGlyphs are reset. Entry i owns cache slot i while i is below
    // glyphCount and no slot otherwise, with no code mapped; filling restarts at slot 0.
    for (int i = 0; i <= kMaxFontGlyphs; ++i) {
        f->glyphs[i].cacheSlot = i < f->glyphCount ? i : -1;
        f->glyphs[i].mapCode = -1;
    }
    f->nextSlot = 0;
    return 0;
}

int SetFontHandleDeleteFlag(int handle, int32_t* flag) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    f->deletedFlag = flag;
    // ReleaseFont later sets the flag to 1 when the font goes.
    if (flag) *flag = 0;
    return 0;
}

int SetFontSpacing(int spacing, int handle) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    f->spacing = spacing;
    return 0;
}

int GetFontHandleSettings(char* faceName, int* size, int* thickness, int handle) {
    const FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    if (faceName) std::strcpy(faceName, f->faceName);
    if (size) *size = f->size;
    if (thickness) *thickness = f->thickness;
    return 0;
}

int SetupFontCacheScreen(int handle) {
    FontRecord* f = GetFontRecord(handle);
    if (!f) return -1;
    const FontGraphBackend& b = GetFontGraphBackend();
    const int antiAlias = (f->fontType & kFontTypeAntiAlias) ? 1 : 0;
    // Each flag is cleared before its object is created, and the backend receives the flag's
    // address along with the request.
    if (f->workSurfaceNeeded == 1) {
        f->workSurfaceNeeded = 0;
        if (b.createWorkSurface) {
            f->workSurface = b.createWorkSurface(antiAlias, &f->workSurfaceNeeded);
            if (f->workSurface == -1) return -1;
        }
    }
    if (f->textureNeeded == 1) {
        f->textureNeeded = 0;
        if (!b.createCacheGraph) return -1;
        const bool edged = (f->fontType & kFontTypeEdge) != 0;
        // The cache graph went from outside; the edge graph derived from it may still be there.
        if (f->edgeGraph != -1 && b.deleteGraph) b.deleteGraph(f->edgeGraph);
        f->edgeGraph = -1;
        // An edged cache graph is twice the cache width; the edge graph is its right half, derived
        // from x = cacheWidth.
        f->cacheGraph = b.createCacheGraph(edged ? 2 * f->cacheWidth : f->cacheWidth, f->cacheHeight,
                                           antiAlias, &f->textureNeeded);
        // A failure leaves the graphs asked for again, so the next string tries once more.
        if (f->cacheGraph == -1) {
            f->textureNeeded = 1;
            return -1;
        }
        if (edged) {
            f->edgeGraph = b.deriveGraph
                               ? b.deriveGraph(f->cacheWidth, 0, f->cacheWidth, f->cacheHeight, f->cacheGraph)
                               : -1;
            if (f->edgeGraph == -1) {
                // Without its edge half the font cannot draw: drop the cache graph too.
                if (b.deleteGraph) b.deleteGraph(f->cacheGraph);
                f->cacheGraph = -1;
                f->textureNeeded = 1;
                return -1;
            }
        }
        // Newly made graphs hold no glyphs, so the glyph map is emptied.
        ClearFontCache(handle);
    }
    return 0;
}

namespace {

struct FontSettings {
    // The face is copied into a std::string so the settings outlive the deleted record.
    std::string face;
    int size, thickness, type, charSet, edge, italic, spacing, check;
};

FontSettings SettingsOf(const FontRecord* f) {
    return {f->faceName, f->size,   f->thickness, f->fontType, f->charSetIndex,
            f->edgeSize, f->italic, f->spacing,   f->check};
}

} // namespace

int RefreshDefaultFont() {
    DefaultFontSettingsRecord& d = DefaultFontSettings();
    if (const FontRecord* f = GetFontRecord(d.handle)) {
        // The default font is kept when every setting matches; otherwise it is deleted and made
        // again. The edge size is passed only for the edge type, and -1 (the default) otherwise.
        // This returns 0 whether or not creation succeeded.
        if (std::strcmp(f->faceName, d.faceName) == 0 && f->fontType == d.fontType && f->size == d.size &&
            f->thickness == d.thickness && f->charSetIndex == d.charSetIndex && f->edgeSize == d.edgeSize &&
            f->italic == d.italic)
            return 0;
        DeleteFontHandle(d.handle);
    }
    d.handle = CreateFontToHandleUnlocked(d.faceName, d.size, d.thickness, d.fontType, d.charSetIndex,
                                          (d.fontType & kFontTypeEdge) ? d.edgeSize : -1, d.italic, -1, -1);
    SetFontSpacing(d.spacing, d.handle);
    return 0;
}

int ChangeDefaultFontSettings(const char* /*faceName*/, int size, int thickness) {
    DefaultFontSettingsRecord& d = DefaultFontSettings();
    // The face name is ignored, and -1 restores the defaults of 16 and 6.
    d.size = size == -1 ? 16 : size;
    d.thickness = thickness == -1 ? 6 : thickness;
    return RefreshDefaultFont();
}

int DeleteAllFontHandles() {
    // Every occupied slot is deleted in order, and then the default handle is cleared.
    for (int slot = 0; slot < kFontSlots; ++slot) {
        const int handle = Fonts().HandleAt(slot);
        if (handle != -1) DeleteFontHandle(handle);
    }
    DefaultFontSettings().handle = -1;
    return 0;
}

int InitFontManage() {
    LogWrite(SJ("フォントの初期化を行います\n"));
    LogIndentIn();
    DefaultFontSettingsRecord& d = DefaultFontSettings();
    // Default settings are used when no default font exists; otherwise that font's settings are
    // copied before deletion. Only the default font is created again.
    FontSettings keep{"", 16, 6, 0, 1, 1, 0, 0, -1};
    if (const FontRecord* f = GetFontRecord(d.handle)) keep = SettingsOf(f);
    DeleteAllFontHandles();
    d.handle =
        CreateFontToHandleUnlocked(keep.face.c_str(), keep.size, keep.thickness, keep.type, keep.charSet,
                                   (keep.type & kFontTypeEdge) ? keep.edge : -1, keep.italic, -1, -1);
    LogIndentOut();
    LogWrite(SJ("フォントの初期化は正常に終了しました\n"));
    return 0;
}

int RecreateAllFonts() {
    // Each font is deleted and created again in the same slot with the same check number and
    // settings, so its handle is built from the same parts; the default handle follows it.
    for (int slot = 0; slot < kFontSlots; ++slot) {
        const int handle = Fonts().HandleAt(slot);
        const FontRecord* f = GetFontRecord(handle);
        if (!f) continue;
        const FontSettings s = SettingsOf(f);
        const bool isDefault = DefaultFontSettings().handle == handle;
        DeleteFontHandle(handle);
        const int again =
            CreateFontToHandleUnlocked(s.face.c_str(), s.size, s.thickness, s.type, s.charSet,
                                       (s.type & kFontTypeEdge) ? s.edge : -1, s.italic, slot, s.check);
        SetFontSpacing(s.spacing, again);
        if (isDefault) DefaultFontSettings().handle = again;
    }
    return 0;
}
