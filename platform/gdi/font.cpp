// Fonts over fontconfig and FreeType: face matching, the cell-height size rule, synthetic bold and
// italic, glyph rendering as a 1-bit mask or 17 levels, and the code-page tables to Unicode.
#include "platform/gdi/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/codepage.h"

namespace gdi {

const char* const kDefaultFaceFamily = "IPAGothic";

namespace {

// Weights from this one up are drawn bold on a face of ordinary weight, as the Windows mapper does
// for thickness 6 and above.
constexpr int kSyntheticBoldWeight = 600;
// The face's own weight below which a bold request is synthesised.
constexpr int kFaceBoldWeight = 600;
// Synthetic bold widens each glyph by one pixel (26.6 units) and its advance by one pixel.
constexpr FT_Pos kBoldStrength = 64;
// Synthetic italic: the outline sheared by 0.2 (16.16).
constexpr FT_Fixed kItalicShear = 0x3333;

// One FreeType library for the process. Creating and destroying faces share it, so they go under
// this mutex; a face itself is used by one thread at a time (the caller's lock).
std::mutex& LibraryMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
FT_Library SharedLibrary() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

int CodePageOfCharSet(int charSet) { return charSet == kCharSetHangeul ? sys::kCodePageKorean : sys::kCodePageShiftJis; }

bool IsLead(int codePage, unsigned c) {
    if (codePage == sys::kCodePageKorean) return c >= 0x81 && c <= 0xFE;
    return sys::IsShiftJisLeadByte(static_cast<unsigned char>(c));
}

// The whole table of a code page: index = the code as GetGlyph takes it, value = code point or -1.
std::vector<int32_t> BuildCodeTable(int codePage) {
    std::vector<int32_t> table(65536, -1);
    iconv_t cd = iconv_open("UTF-32LE", codePage == sys::kCodePageKorean ? "CP949" : "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    auto convert = [&](const char* bytes, size_t n) -> int32_t {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = n;
        uint32_t out[2] = {0, 0};
        char* dst = reinterpret_cast<char*>(out);
        size_t dstLeft = sizeof(out);
        if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            dstLeft != sizeof(out) - 4)
            return -1;
        return static_cast<int32_t>(out[0]);
    };
    for (unsigned c = 0; c < 256; ++c) {
        if (IsLead(codePage, c)) continue;
        char b = static_cast<char>(c);
        table[c] = c == 0 ? 0 : convert(&b, 1);
    }
    for (unsigned lead = 0x81; lead < 0x100; ++lead) {
        if (!IsLead(codePage, lead)) continue;
        for (unsigned trail = 0x40; trail < 0x100; ++trail) {
            char b[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            table[lead << 8 | trail] = convert(b, 2);
        }
    }
    iconv_close(cd);
    return table;
}

int RoundDiv(int64_t a, int64_t b) { return static_cast<int>((a + b / 2) / b); }

} // namespace

int32_t CodeToUnicode(int codePage, uint32_t code) {
    static std::once_flag once932, once949;
    static std::vector<int32_t>* table932 = nullptr;
    static std::vector<int32_t>* table949 = nullptr;
    if (code > 0xFFFF) return -1;
    if (codePage == sys::kCodePageKorean) {
        std::call_once(once949, [] { table949 = new std::vector<int32_t>(BuildCodeTable(sys::kCodePageKorean)); });
        return (*table949)[code];
    }
    if (codePage != sys::kCodePageShiftJis) return -1;
    std::call_once(once932, [] { table932 = new std::vector<int32_t>(BuildCodeTable(sys::kCodePageShiftJis)); });
    return (*table932)[code];
}

struct Font {
    FT_Face face = nullptr;
    int codePage = sys::kCodePageShiftJis;
    bool bold = false;
    bool shear = false;
    TextMetrics metrics{};
    std::string family;
    std::vector<uint8_t> levels; // the 17-level copy of the last gray glyph
};

namespace {

// The face file that fontconfig names for the request: the named family first, the default face
// behind it so that an unknown name maps to the default face.
bool MatchFace(const FontRequest& r, const std::string& name, std::string* file, int* index, std::string* family,
               bool* italicFace) {
    static std::once_flag once;
    std::call_once(once, [] { FcInit(); });
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kDefaultFaceFamily));
    if (name.empty()) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
    FcPatternAddString(pattern, FC_LANG,
                       reinterpret_cast<const FcChar8*>(r.charSet == kCharSetHangeul ? "ko" : "ja"));
    int weight = r.weight <= 0 ? 400 : (r.weight > 1000 ? 1000 : r.weight);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, r.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    FcChar8* fam = nullptr;
    int slant = FC_SLANT_ROMAN;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            *family = reinterpret_cast<const char*>(fam);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        *italicFace = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return ok;
}

// Sizes the face so that a positive height is the cell height (the face's Windows ascent plus
// descent), and fills the text metrics.
bool SizeFace(Font* f, int height) {
    FT_Face face = f->face;
    const int upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    int64_t winAscent = face->ascender, winDescent = -face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = upem;
        winDescent = 0;
    }
    if (height == 0) height = 16;
    // Whole pixels per em, as the Windows rasteriser uses: the hinted advances then stay whole.
    int64_t ppem = height > 0 ? (int64_t(height) * upem + (winAscent + winDescent) / 2) / (winAscent + winDescent)
                              : int64_t(-height);
    if (ppem < 1) ppem = 1;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return false;
    const int64_t ppem64 = ppem * 64;
    TextMetrics& m = f->metrics;
    m.ascent = RoundDiv(winAscent * ppem64, int64_t(upem) * 64);
    if (height > 0) {
        m.height = height;
        if (m.ascent > height) m.ascent = height;
        m.descent = height - m.ascent;
    } else {
        m.descent = RoundDiv(winDescent * ppem64, int64_t(upem) * 64);
        m.height = m.ascent + m.descent;
    }
    m.maxCharWidth = RoundDiv(int64_t(face->max_advance_width) * ppem64, int64_t(upem) * 64) + (f->bold ? 1 : 0);
    int avg = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF)
        avg = os2->xAvgCharWidth;
    m.aveCharWidth = RoundDiv(int64_t(avg) * ppem64, int64_t(upem) * 64) + (f->bold ? 1 : 0);
    return true;
}

} // namespace

Font* CreateFont(const FontRequest& request) {
    std::string name;
    if (request.faceName && request.faceName[0]) {
        sys::ConvertCodePage(CodePageOfCharSet(request.charSet), sys::kCodePageUtf8, request.faceName,
                             std::strlen(request.faceName), &name);
    }
    std::string file, family;
    int index = 0;
    bool italicFace = false;
    if (!MatchFace(request, name, &file, &index, &family, &italicFace)) return nullptr;

    auto font = std::make_unique<Font>();
    font->codePage = CodePageOfCharSet(request.charSet);
    font->family = family;
    {
        std::lock_guard<std::mutex> lock(LibraryMutex());
        FT_Library library = SharedLibrary();
        if (!library || FT_New_Face(library, file.c_str(), index, &font->face) != 0) return nullptr;
    }
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(font->face, FT_SFNT_OS2));
    int faceWeight = os2 && os2->version != 0xFFFF ? os2->usWeightClass
                                                   : ((font->face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    font->bold = request.weight >= kSyntheticBoldWeight && faceWeight < kFaceBoldWeight;
    font->shear = request.italic && !italicFace;
    if (!SizeFace(font.get(), request.height)) {
        DeleteFont(font.release());
        return nullptr;
    }
    return font.release();
}

void DeleteFont(Font* font) {
    if (!font) return;
    if (font->face) {
        std::lock_guard<std::mutex> lock(LibraryMutex());
        FT_Done_Face(font->face);
    }
    delete font;
}

int GetTextMetrics(const Font* font, TextMetrics* out) {
    if (!font || !out) return -1;
    *out = font->metrics;
    return 0;
}

const char* GetFaceFamily(const Font* font) { return font ? font->family.c_str() : ""; }

int IsSyntheticBold(const Font* font) { return font && font->bold ? 1 : 0; }

int GetGlyph(Font* font, uint32_t code, int format, Glyph* out) {
    if (!out) return -1;
    *out = Glyph{};
    if (!font || (format != kGlyphBitmap && format != kGlyphGray4)) return -1;
    FT_Face face = font->face;
    const bool mono = format == kGlyphBitmap;
    const int32_t unicode = CodeToUnicode(font->codePage, code);
    // A code with no character, or one the face lacks, gives the missing glyph (index 0).
    const FT_UInt index = unicode < 0 ? 0 : FT_Get_Char_Index(face, static_cast<FT_ULong>(unicode));
    FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_IS_SCALABLE(face)) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face, index, flags) != 0) return -1;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (font->bold) FT_Outline_EmboldenXY(&slot->outline, kBoldStrength, 0);
        if (font->shear) {
            FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return -1;
    const FT_Bitmap& bm = slot->bitmap;
    GlyphMetrics& m = out->metrics;
    m.cellIncX = static_cast<int>((slot->advance.x + 32) >> 6) + (font->bold ? 1 : 0);
    if (bm.width == 0 || bm.rows == 0 || bm.buffer == nullptr) return 0;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    const int srcPitch = bm.pitch;
    const uint8_t* top = srcPitch >= 0 ? bm.buffer : bm.buffer - srcPitch * (h - 1);
    // A glyph without ink (a space renders as one empty pixel) is a blank: advance only.
    const int rowBytes = mono ? (w + 7) / 8 : w;
    bool ink = false;
    for (int y = 0; y < h && !ink; ++y) {
        const uint8_t* row = top + static_cast<ptrdiff_t>(srcPitch) * y;
        for (int x = 0; x < rowBytes && !ink; ++x)
            ink = row[x] != 0;
    }
    if (!ink) return 0;
    m.blackBoxX = w;
    m.blackBoxY = h;
    m.originX = slot->bitmap_left;
    m.originY = slot->bitmap_top;
    if (mono) {
        if (bm.pixel_mode != FT_PIXEL_MODE_MONO) return -1;
        out->bits = top;
        out->pitch = srcPitch;
        return 0;
    }
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return -1;
    const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    font->levels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = top + static_cast<ptrdiff_t>(srcPitch) * y;
        for (int x = 0; x < w; ++x)
            font->levels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((row[x] * 16 + grays / 2) / grays);
    }
    out->bits = font->levels.data();
    out->pitch = w;
    return 0;
}

} // namespace gdi
