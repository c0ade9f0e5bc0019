// Font lookup through fontconfig and glyph rendering through FreeType.
#include "tools/datagen/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>

namespace datagen {

namespace {

// Returns the file path of the font fontconfig picks for a pattern string, or an empty string when
// the pattern does not parse, nothing matches, or the matched family name does not contain
// wantFamily.
std::string MatchFile(FcConfig* config, const char* pattern, const char* wantFamily) {
  std::string file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (!pat) return file;
  // Both substitution steps have to run before FcFontMatch so the pattern carries the
  // configuration's rules and the default properties.
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pat, &result);
  if (match) {
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    // fontconfig always answers with something; accept only the family asked for.
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(family)).find(wantFamily) != std::string::npos)
      file = reinterpret_cast<char*>(path);
    // The path string points into the match pattern, so it is copied into file before the pattern
    // is destroyed.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

// Decodes UTF-8; bad bytes become '?'.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    char32_t cp = '?';
    int len = 1;
    // One byte below 0x80 is ASCII; a lead byte of the form 110xxxxx takes five bits plus six from
    // the next byte, so C3 A9 gives U+00E9; 1110xxxx takes four plus two times six bits. A
    // four-byte sequence, or one cut short at the end of the string, yields one '?' per byte.
    if (c < 0x80) cp = c;
    else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F), len = 2;
    else if ((c & 0xF0) == 0xE0 && i + 2 < s.size())
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F), len = 3;
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace

std::string FindLabelFontFile() {
  static std::once_flag once;
  static std::string file;
  // call_once makes the lookup run once per process even when several worker threads ask at once;
  // later calls return the cached path, including an empty one.
  std::call_once(once, [] {
    // A configuration of our own, destroyed after use: the lookup leaves no global state behind.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return;
    file = MatchFile(config, "DejaVu Sans:bold", "DejaVu Sans");
    // Reached only when no DejaVu Sans face was accepted.
    if (file.empty()) file = MatchFile(config, "IPAGothic", "IPA");
    FcConfigDestroy(config);
  });
  return file;
}

Font::Font(const std::string& file) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return;
  // The library is kept before the face is opened, so the destructor frees it even when opening
  // the face fails.
  library_ = lib;
  FT_Face face = nullptr;
  if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &face) != 0) return;
  face_ = face;
}

Font::~Font() {
  // The face belongs to the library, so it is released first.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::SetSize(int pixelSize) {
  if (!face_) return false;
  if (pixelSize < 1) pixelSize = 1;
  // The last size is remembered so that repeated calls at one size skip FT_Set_Pixel_Sizes; a
  // width of 0 makes FreeType use the height for both.
  if (pixelSize == size_) return true;
  if (FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, pixelSize) != 0) return false;
  size_ = pixelSize;
  return true;
}

float Font::Measure(const std::string& text, int pixelSize) {
  if (!SetSize(pixelSize)) return 0;
  FT_Face face = static_cast<FT_Face>(face_);
  float w = 0;
  for (char32_t cp : Decode(text)) {
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT) != 0) continue;
    // FreeType advances are in 26.6 fixed point, so 640 becomes 10 pixels; characters that fail to
    // load add nothing, and no kerning is applied.
    w += face->glyph->advance.x / 64.0f;
  }
  return w;
}

float Font::Ascent(int pixelSize) {
  if (!SetSize(pixelSize)) return 0;
  return static_cast<FT_Face>(face_)->size->metrics.ascender / 64.0f;
}

float Font::Descent(int pixelSize) {
  if (!SetSize(pixelSize)) return 0;
  // FreeType gives the descender as a negative offset below the baseline, so it is negated to
  // return a positive depth.
  return -static_cast<FT_Face>(face_)->size->metrics.descender / 64.0f;
}

void Font::Render(const std::string& text, float x, float y, int pixelSize,
                  const std::function<void(int, int, float)>& plot) {
  if (!SetSize(pixelSize)) return;
  FT_Face face = static_cast<FT_Face>(face_);
  float pen = x;
  // Only the baseline is rounded once; the pen stays fractional so rounding of each advance does
  // not add up along the text.
  int baseline = static_cast<int>(std::lround(y));
  for (char32_t cp : Decode(text)) {
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    int left = static_cast<int>(std::lround(pen)) + g->bitmap_left;
    // bitmap_top is the distance from the baseline up to the glyph's top row, so it is subtracted
    // to get the first row in y-down pixels.
    int top = baseline - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        // Rows are pitch bytes apart, which can be more than the bitmap width; each byte is an
        // 8-bit coverage value, and zero coverage is not plotted.
        unsigned char v = g->bitmap.buffer[row * g->bitmap.pitch + col];
        if (v) plot(left + static_cast<int>(col), top + static_cast<int>(row), v / 255.0f);
      }
    pen += g->advance.x / 64.0f;
  }
}

}  // namespace datagen
