// Picture dispatch by folder and name, and the labelled pictures: menu items, captions,
// digits, the glyph sheet, panels, banners and icons.
#include "tools/datagen/art.h"

#include <cmath>
#include <cstring>
#include <map>

#include "tools/datagen/art_parts.h"
#include "tools/datagen/imagefile.h"

namespace datagen {

// Each byte is xored into the running value and then multiplied, with unsigned arithmetic wrapping
// mod 2^32. An empty string returns the starting value unchanged.
uint32_t HashName(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
  return h;
}

// The state advances by a fixed step on each call and is then mixed. The same starting state
// always yields the same sequence.
uint32_t Rng::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  // The top 48 bits are kept after the shift, and the cast then keeps bits 16 to 47 of the mixed
  // value.
  return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

// The low 24 bits are divided by 2^24, giving [0, 1). The largest value, 16777215 / 16777216, is
// exact in a float and stays below 1.
float Rng::Uniform() { return (Next() & 0xFFFFFF) / 16777216.0f; }

Color PaletteColor(int digit) {
  static const int table[10][3] = {{235, 45, 45},   {245, 145, 30}, {240, 225, 40},  {55, 205, 70},
                                   {40, 205, 235},  {60, 95, 245},  {170, 70, 235},  {240, 240, 240},
                                   {245, 105, 185}, {120, 120, 130}};
  // An out-of-range digit, including the -1 from DigitAt, falls back to entry 9 (120, 120, 130).
  if (digit < 0 || digit > 9) digit = 9;
  return Rgb(table[digit][0], table[digit][1], table[digit][2]);
}

Color StageColor(int stage) {
  static const int table[8][3] = {{70, 90, 160},  {60, 150, 70},  {210, 150, 60}, {70, 150, 220},
                                  {200, 70, 50},  {130, 70, 190}, {70, 190, 200}, {200, 170, 60}};
  // Any stage outside 0 to 7 uses entry 0.
  if (stage < 0 || stage > 7) stage = 0;
  return Rgb(table[stage][0], table[stage][1], table[stage][2]);
}

// The result is -1 past the end or on a non-digit, and callers pass that -1 on as is.
int DigitAt(const std::string& s, size_t pos) {
  if (pos >= s.size() || s[pos] < '0' || s[pos] > '9') return -1;
  return s[pos] - '0';
}

namespace {

// With a start position of 0, rfind can only match at the front, so this tests a prefix without
// scanning the string.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Text of the labelled pictures by file stem.
const std::map<std::string, std::string>& LabelTexts() {
  // Keys are file stems, compared exactly and case-sensitively. Several stems share text, such as
  // levelW and levelR, or easy and EasyLevel.
  static const std::map<std::string, std::string> t = {
      {"mode1-0", "STORY"}, {"mode1-1", "PRACTICE"}, {"mode1-2", "REPLAY"}, {"mode1-3", "RANKING"},
      {"mode1-4", "MUSIC ROOM"}, {"mode1-5", "CONFIG"}, {"mode1-6", "EXIT"},
      {"mode2-1", "MODE A"}, {"mode2-2", "MODE B"}, {"mode2-3", "MODE C"}, {"mode2-4", "MODE D"},
      {"easy", "EASY"}, {"normal", "NORMAL"}, {"hard", "HARD"}, {"nightmare", "NIGHTMARE"},
      {"storyMode", "Story Mode"}, {"practiceMode", "Practice Mode"}, {"PlayingScore", "Ranking"},
      {"GameConfig", "Configuration"}, {"ReplayMode", "Replay"}, {"KeyConfig", "Key Config"},
      {"MusicRoom", "Music Room"},
      {"Config1L", "WINDOW MODE"}, {"Config2L", "COLOR DEPTH"}, {"Config3L", "MUSIC VOLUME"},
      {"Config4L", "SOUND VOLUME"}, {"Config5L", "START LEVEL"}, {"Config6L", "KEY CONFIG"},
      {"Config7L", "DEFAULTS"}, {"Config8L", "EXIT"},
      {"Config1-1", "FULL SCREEN"}, {"Config1-2", "WINDOW"}, {"Config2-1", "32 BIT"}, {"Config2-2", "16 BIT"},
      {"KeyC1", "SHOT"}, {"KeyC2", "PAUSE"}, {"KeyC3", "BOMB"}, {"KeyC4", "SLOW"}, {"KeyC5", "SKIP"},
      {"KeyC6", "WEAPON"}, {"KeyC7", "LEVEL"}, {"KeyC8", "STICK"}, {"KeyC9", "BUTTON"},
      {"loading", "NOW LOADING"},
      {"breakBonus", "BREAK BONUS"}, {"bulletBonus", "BULLET BONUS"},
      {"1up", "1UP!"}, {"levelup", "LEVEL UP"}, {"bombup", "BOMB UP"}, {"weaponup", "WEAPON UP"},
      {"levelW", "Lv"}, {"levelR", "Lv"}, {"ELifeL", "ENEMY"}, {"bonus", "BONUS"},
      {"Death1", "NO LIVES LEFT"}, {"Death2", "NO MONEY LEFT"}, {"Death3", "CONTINUE: LIVES 5, MONEY 10"},
      {"poseSelect1", "RESUME"}, {"poseSelect2", "QUIT"}, {"poseSelect3", "CONTINUE?"},
      {"poseSelect4", "REALLY"}, {"poseSelect5", "YES"}, {"poseSelect6", "NO"},
      {"EasyLevel", "EASY"}, {"NormalLevel", "NORMAL"}, {"HardLevel", "HARD"}, {"NightmareLevel", "NIGHTMARE"},
  };
  return t;
}

// The match works on a substring without the first letter, so both cases match. "easy" and
// "EasyLevel" both contain "asy", and "hard" and "HardLevel" both contain "ard". Other stems get
// white.
Color DifficultyColor(const std::string& stem) {
  if (stem.find("asy") != std::string::npos) return Rgb(90, 220, 110);
  if (stem.find("ormal") != std::string::npos) return Rgb(90, 160, 250);
  if (stem.find("ightmare") != std::string::npos) return Rgb(200, 90, 240);
  if (stem.find("ard") != std::string::npos) return Rgb(250, 150, 60);
  return Rgb(240, 240, 240);
}

// MusicTitle indexes this table directly by the number in the stem.
const char* const kTrackTitles[20] = {
    "? ? ? ? ? ? ?",      "Over the Ferns",    "Morning Sortie",   "Spider Queen",
    "Dune Patrol",        "Sandstorm Duel",    "Cloud Harbor",     "Sky Tyrant",
    "Ember Road",         "Molten Heart A",    "Molten Heart B",   "Night Parade",
    "Moonlit Demon",      "Frozen Gate",       "Glacier Core",     "Last Tower",
    "Doll Sovereign",     "Final Phase",       "After the Rain",   "Wild Seven",
};

// A menu word: outlined text, transparent around it.
void LabelPicture(Canvas& c, Font& font, const std::string& text, Color color) {
  c.TextInBox(font, text, 2, 2, c.width() - 2, c.height() - 2, color, 2, Rgb(10, 10, 30));
}

// A plate: rounded translucent box with a border and text.
void Plate(Canvas& c, Font& font, const std::string& text, Color color, float alpha = 0.85f) {
  float w = c.width(), h = c.height();
  // Corners are a third of the height, capped at 8. The border is h / 12, clamped to between 1 and
  // 2. For example, h = 24 gives radius 8, border 2 and pad 2.88.
  float r = std::min(h / 3, 8.0f);
  c.RoundRect(1, 1, w - 1, h - 1, r, WithAlpha(Shade(color, 0.35f), alpha));
  c.RoundRectOutline(1, 1, w - 1, h - 1, r, std::max(1.0f, std::min(2.0f, h / 12)), color);
  float pad = std::max(2.0f, h * 0.12f);
  // Text gets a one-pixel outline only on plates 20 px or taller.
  c.TextInBox(font, text, 1 + pad, 1 + pad, w - 1 - pad, h - 1 - pad, Rgb(250, 250, 250), h >= 20 ? 1 : 0,
              Rgb(0, 0, 0));
}

void DigitPicture(Canvas& c, Font& font, int digit, Color color) {
  // Only digits 0 to 9 yield a digit character.
  std::string s(1, static_cast<char>('0' + digit));
  c.TextInBox(font, s, 0, 0, c.width(), c.height(), color, 1, Rgb(0, 0, 0));
}

// The name-entry keyboard: 16 x 6 cells of 32 x 32.
std::string GlyphOfCell(int cell) {
  static const char* const extra[] = {"!", "?", "&", "'", "\"", "#"};          // 26..31
  static const char* const row3[] = {"+", "-", "=", "\xC3\x97", "/", ":"};     // 58..63
  static const char* const row4[] = {".", ",", ";", "%", "*", "~"};            // 74..79
  static const char* const row5[] = {".", ",", "!", "?", "(", ")", "[", "]", "<", ">", "#", "&", "Lv", "\xE2\x99\xAA"};  // 80..93
  // Cells 0 to 25 are 'A' to 'Z', 32 to 57 are 'a' to 'z', and 64 to 73 are '0' to '9'. The tables
  // fill the gaps between. For example, cell 40 gives 'a' + 8 = 'i', and cell 94 and up give "".
  if (cell < 26) return std::string(1, static_cast<char>('A' + cell));
  if (cell < 32) return extra[cell - 26];
  if (cell < 58) return std::string(1, static_cast<char>('a' + cell - 32));
  if (cell < 64) return row3[cell - 58];
  if (cell < 74) return std::string(1, static_cast<char>('0' + cell - 64));
  if (cell < 80) return row4[cell - 74];
  if (cell < 94) return row5[cell - 80];
  return "";
}

void GlyphSheet(Canvas& c, Font& font) {
  // Names are drawn a cell every 16 px and numbers every 12 px, so each glyph sits in the left
  // 15 px of its 32 px cell (digits in 12); the keyboard shows the cells 28 px apart.
  for (int cell = 0; cell < 96; ++cell) {
    // Sixteen 32 px cells make up each row. For example, cell 40 sits in column 8, row 2, at (256,
    // 64).
    float x0 = (cell % 16) * 32.0f, y0 = (cell / 16) * 32.0f;
    if (cell == 94) continue;  // the blank
    if (cell == 95) {          // the end mark, only ever shown on the keyboard
      c.RoundRect(x0 + 2, y0 + 6, x0 + 30, y0 + 26, 4, Rgb(200, 40, 40));
      c.TextInBox(font, "END", x0 + 4, y0 + 9, x0 + 28, y0 + 23, Rgb(255, 255, 255));
      continue;
    }
    bool digit = cell >= 64 && cell < 74;
    std::string g = GlyphOfCell(cell);
    float room = digit ? 10.5f : 13.5f;
    int size = digit ? 17 : 14;
    while (size > 6 && font.Measure(g, size) > room) --size;
    // The glyph is centred within its room, which starts 2.5 px in from the cell's left edge, and
    // it sits on a baseline 23 px down.
    float x = x0 + 2.5f + (room - font.Measure(g, size)) / 2;
    Color col = digit ? Rgb(255, 240, 120) : Rgb(240, 240, 255);
    c.Text(font, g, x, y0 + 23, size, col, 1, Rgb(20, 20, 60));
  }
}

void BonusNumbers(Canvas& c, Font& font) {
  // There are four colour rows of the ten digits. Each digit sits in a 17 x 24 box, so digit d of
  // row r starts at (d * 17 + 1, r * 24 + 1).
  const Color rows[4] = {Rgb(245, 245, 245), Rgb(250, 80, 80), Rgb(90, 150, 255), Rgb(250, 220, 60)};
  for (int r = 0; r < 4; ++r)
    for (int d = 0; d < 10; ++d) {
      std::string s(1, static_cast<char>('0' + d));
      c.TextInBox(font, s, d * 17 + 1, r * 24 + 1, d * 17 + 16, r * 24 + 23, rows[r], 1, Rgb(0, 0, 0));
    }
}

void ReplayLevels(Canvas& c, Font& font) {
  // The four letters sit in 32 px cells left to right. Each takes the colour that DifficultyColor
  // gives the matching full stem.
  const char* names[4] = {"E", "N", "H", "X"};
  const char* stems[4] = {"easy", "normal", "hard", "nightmare"};
  for (int i = 0; i < 4; ++i) {
    float x0 = i * 32.0f;
    Color col = DifficultyColor(stems[i]);
    c.RoundRect(x0 + 2, 2, x0 + 30, 30, 6, Shade(col, 0.5f));
    c.RoundRectOutline(x0 + 2, 2, x0 + 30, 30, 6, 2, col);
    c.TextInBox(font, names[i], x0 + 6, 6, x0 + 26, 26, Rgb(255, 255, 255));
  }
}

void Coin(Canvas& c, int kind) {
  float cx = c.width() / 2.0f, cy = c.height() / 2.0f, r = c.width() / 2.0f - 1;
  // The kind comes from the stem's digit. Anything but 1, 2 or 3, including -1, draws the crossed
  // locked coin.
  switch (kind) {
    case 1:  // lit
      c.Circle(cx, cy, r, Rgb(250, 200, 40));
      c.Ring(cx, cy, r - 1.5f, 1.2f, Rgb(160, 100, 10));
      c.Polygon(StarPoints(cx, cy, r * 0.6f, r * 0.28f, 5, 0), Rgb(255, 250, 200));
      break;
    case 2:  // bonus lost
      c.Circle(cx, cy, r, Rgb(200, 60, 60));
      c.Ring(cx, cy, r - 1.5f, 1.2f, Rgb(110, 20, 20));
      c.Polygon(StarPoints(cx, cy, r * 0.6f, r * 0.28f, 5, 0), Rgb(250, 170, 170));
      break;
    case 3:  // unlit
      c.Circle(cx, cy, r, Rgb(70, 70, 90));
      c.Ring(cx, cy, r - 1.5f, 1.2f, Rgb(130, 130, 150));
      break;
    default:  // locked
      c.Circle(cx, cy, r, Rgb(90, 90, 100));
      c.Line(cx - r * 0.5f, cy - r * 0.5f, cx + r * 0.5f, cy + r * 0.5f, 2, Rgb(240, 60, 60));
      c.Line(cx + r * 0.5f, cy - r * 0.5f, cx - r * 0.5f, cy + r * 0.5f, 2, Rgb(240, 60, 60));
  }
}

// A vertical panel with a theme colour, a header and labelled rows.
void SidePanel(Canvas& c, Font& font, Color theme, const std::string& header,
               const std::vector<std::pair<int, std::string>>& rows, int seed) {
  float w = c.width(), h = c.height();
  c.Paint([&](float x, float y) {
    float t = y / h;
    Color base = Mix(Shade(theme, 0.45f), Shade(theme, 0.18f), t);
    // Diagonal stripes 2 px wide repeat every 24 px along x + y / 2 and lighten the base by 8%.
    // The seed shifts them, so panels with different seeds do not line up.
    float stripe = std::fmod(x + y * 0.5f + seed * 7, 24.0f) < 2 ? 0.08f : 0;
    return Mix(base, Rgb(255, 255, 255), stripe);
  });
  // Bright 3 px bars mark both side edges.
  c.FillRect(0, 0, 3, h, Shade(theme, 1.2f));
  c.FillRect(w - 3, 0, w, h, Shade(theme, 1.2f));
  if (!header.empty()) c.TextInBox(font, header, 6, 4, w - 6, 30, Rgb(255, 255, 255), 1.5f, Shade(theme, 0.2f));
  // Row labels to the left, clear of the values the panel draws from about a third across.
  for (const auto& row : rows) {
    int size = 10;
    while (size > 7 && font.Measure(row.second, size) > w * 0.33f) --size;
    c.Text(font, row.second, 6, row.first + 11, size, Rgb(230, 230, 240), 1, Rgb(0, 0, 0));
  }
}

void RightPanel(Canvas& c, Font& font, int character, bool extraLives) {
  Color theme = character == 0 ? Rgb(70, 110, 200) : Rgb(190, 70, 90);
  // The seed is character * 3 + extraLives, giving 0, 1, 3 or 4, so each of the four panels gets
  // its own stripe offset.
  if (extraLives) theme = Shade(theme, 1.2f);
  // Row labels at the heights of the status panel's values (panel at x 495).
  SidePanel(c, font, theme, "", {{4, "HI"}, {21, "SCORE"}, {98, "LIFE"}, {120, "POWER"}, {144, "SHOT"},
                                 {167, "BOMB"}, {192, "CHAIN"}, {217, "GRAZE"}, {240, "POINT"}, {264, "MONEY"},
                                 {284, "LEVEL"}, {322, "WEAPON"}},
            character * 3 + extraLives);
  c.TextInBox(font, character == 0 ? "ZERAZ" : "DAZIV", 10, 440, c.width() - 10, 470, Rgb(255, 255, 255), 1,
              Rgb(0, 0, 0));
}

void Shop(Canvas& c, Font& font, int character) {
  // Backdrop at (145, 22): rows of the shop at screen y 226 + 35 r, money at (412, 105).
  Color theme = character == 0 ? Rgb(40, 70, 140) : Rgb(130, 40, 70);
  // The gradient runs over the backdrop's 438 px height and the whole fill is 90% opaque.
  c.Paint([&](float, float y) { return WithAlpha(Mix(Shade(theme, 0.9f), Shade(theme, 0.4f), y / 438), 0.9f); });
  c.RoundRectOutline(4, 4, 346, 434, 10, 3, Rgb(230, 210, 120));
  c.TextInBox(font, "UPGRADE SHOP", 20, 14, 330, 50, Rgb(255, 240, 160), 2, Rgb(40, 20, 0));
  c.TextInBox(font, "MONEY", 150, 80, 255, 102, Rgb(255, 255, 255));
  const char* rows[5] = {"WEAPON 1", "WEAPON 2", "WEAPON 3", "WEAPON 4", "NEXT STAGE"};
  for (int r = 0; r < 5; ++r) {
    // The row's screen y is turned into backdrop coordinates by subtracting the backdrop's top of
    // 22. For example, r = 1 gives 261 - 22 = 239.
    float y = 226 + 35 * r - 22;
    c.TextInBox(font, rows[r], 40, y - 2, 190, y + 18, Rgb(240, 240, 250), 1, Rgb(0, 0, 0));
    if (r < 4) c.TextInBox(font, "Lv", 180, y - 1, 204, y + 16, Rgb(200, 220, 255));
  }
  c.TextInBox(font, "PRICE", 270, 170, 330, 190, Rgb(255, 220, 160));
}

void ResultsSheet(Canvas& c, Font& font, bool final) {
  float w = c.width(), h = c.height();
  c.RoundRect(2, 2, w - 2, h - 2, 8, Rgb(20, 30, 60, 210));
  c.RoundRectOutline(2, 2, w - 2, h - 2, 8, 2, Rgb(250, 220, 120));
  c.TextInBox(font, final ? "ALL CLEAR" : "STAGE CLEAR", 8, 8, w - 8, 34, Rgb(255, 230, 120), 1, Rgb(0, 0, 0));
  // Rows at screen y 140 (rate), 170 .. 260, 290 (chain), 340 (total), 390 (score); sheet at y 83.
  const std::pair<int, const char*> rows[] = {{140, "RATE"}, {170, "STAGE"}, {200, "LIFE"}, {230, "GRAZE"},
                                              {260, "MONEY"}, {290, "CHAIN"}, {340, "TOTAL"}, {390, "SCORE"}};
  for (const auto& row : rows) {
    // SCORE appears only on the final sheet.
    if (row.first == 390 && !final) continue;
    // A row's screen y becomes sheet y by subtracting the sheet top of 83. RATE at 140 gives 57,
    // so its label fills 43 to 56, just above that line.
    float y = row.first - 83.0f;
    c.TextInBox(font, row.second, 8, y - 14, 60, y - 1, Rgb(200, 210, 240));
  }
}

void Banner(Canvas& c, Font& font, const std::string& text, Color color, bool stripes) {
  float w = c.width(), h = c.height();
  if (stripes)
    c.Paint([&](float x, float y) {
      // Bands 20 px wide alternate along x + y with a 40 px period, and both shades are drawn at
      // 35% opacity.
      bool on = std::fmod(x + y, 40.0f) < 20;
      return WithAlpha(on ? color : Shade(color, 0.5f), 0.35f);
    });
  // The text is confined to the band from 30% to 60% of the height, between 5% and 95% of the
  // width.
  c.TextInBox(font, text, w * 0.05f, h * 0.3f, w * 0.95f, h * 0.6f, Rgb(255, 255, 255), 3, Shade(color, 0.4f));
}

void EntryBanner(Canvas& c, Font& font, const std::string& title, Color color) {
  // Label piece at (179, 42) and digits at (179, 73) inside the banner: text on the left half.
  c.RoundRect(1, 8, 349, 92, 10, WithAlpha(Shade(color, 0.4f), 0.85f));
  c.RoundRectOutline(1, 8, 349, 92, 10, 3, color);
  c.TextInBox(font, title, 10, 16, 170, 50, Rgb(255, 255, 255), 1.5f, Rgb(0, 0, 0));
  c.TextInBox(font, "WAIT", 10, 60, 170, 86, Shade(color, 1.3f), 1, Rgb(0, 0, 0));
}

void MessageWindow(Canvas& c) {
  float w = c.width(), h = c.height();
  c.RoundRect(1, 1, w - 1, h - 1, 12, Rgb(10, 20, 50, 200));
  c.RoundRectOutline(1, 1, w - 1, h - 1, 12, 3, Rgb(200, 210, 255));
  c.Line(14, 33, w - 14, 33, 1.5f, Rgb(120, 140, 220));
}

void Overlay(Canvas& c, Font& font, const std::string& text, Color tint, float alpha) {
  c.Paint([&](float, float) { return WithAlpha(tint, alpha); });
  float w = c.width();
  c.TextInBox(font, text, w * 0.1f, 40, w * 0.9f, 100, Rgb(255, 255, 255), 2, Rgb(0, 0, 0));
}

void StageTitle(Canvas& c, Font& font, int stage) {
  static const char* const names[8] = {"", "Fern Valley", "Dune Sea", "Cloud Harbor", "Ember Road",
                                       "Night Parade", "Frozen Gate", "Last Tower"};
  Color col = StageColor(stage);
  // Stage 0 would get an empty name from the table's first entry.
  c.TextInBox(font, "STAGE " + std::to_string(stage), 10, 4, c.width() - 10, 62, Rgb(255, 255, 255), 3,
              Shade(col, 0.4f));
  c.TextInBox(font, names[stage], 30, 64, c.width() - 30, 94, Shade(col, 1.4f), 1.5f, Rgb(0, 0, 0));
}

void LeftPanel(Canvas& c, Font& font, int stage, bool boss, int variant) {
  // A boss panel mixes the stage colour 60% toward red. Its seed is the stage plus 10, so its
  // stripes differ from the stage panel's.
  Color theme = boss ? Mix(StageColor(stage), Rgb(200, 30, 30), 0.6f) : StageColor(stage);
  std::vector<std::pair<int, std::string>> rows;
  if (boss) rows = {{86, "BOSS"}, {145, "BONUS"}, {192, "PHASES"}};
  // With a nonzero variant, the header reads "BOSS 3-B" for stage 3. Otherwise it reads "BOSS 3"
  // or "STAGE 3".
  std::string header = boss ? (variant ? "BOSS " + std::to_string(stage) + "-B" : "BOSS " + std::to_string(stage))
                            : "STAGE " + std::to_string(stage);
  SidePanel(c, font, theme, header, rows, stage + (boss ? 10 : 0));
  // Emblem low on the panel so the overlays above stay readable.
  float cx = c.width() / 2.0f, cy = 400;
  // A stage panel's star has stage + 3 points and a boss star has 8.
  c.Polygon(StarPoints(cx, cy, 40, 18, boss ? 8 : stage + 3, 0), WithAlpha(Shade(theme, 1.4f), 0.7f));
  c.Ring(cx, cy, 48, 3, WithAlpha(Shade(theme, 1.6f), 0.8f));
}

void WeaponIcon(Canvas& c, Font& font, int character, int weapon) {
  static const char* const names[2][5] = {{"HOMING", "LASER", "MISSILE", "WIDE", "SPREAD"},
                                          {"SEEKER", "CROSS", "WAVE", "BURST", "STORM"}};
  // The palette index is reduced mod 9, so it never reaches entry 9. For example, character 1 with
  // weapon 2 gives 9 % 9 = 0.
  Color col = PaletteColor((weapon * 2 + character * 5) % 9);
  c.RoundRect(1, 1, c.width() - 1, c.height() - 1, 5, WithAlpha(Shade(col, 0.45f), 0.9f));
  c.RoundRectOutline(1, 1, c.width() - 1, c.height() - 1, 5, 1.5f, col);
  // Weapons are numbered from 1, hence weapon - 1. The character picks which of the two name rows
  // is used.
  c.TextInBox(font, names[character][weapon - 1], 4, 3, c.width() - 4, c.height() - 3, Rgb(255, 255, 255));
}

void PhasePlate(Canvas& c, Font& font, const std::string& stem) {
  // weaponSJJ: stage S, plate JJ.
  int stage = DigitAt(stem, 6);
  // The stem's last three digits are the stage and a two-digit plate. For example, "weapon412"
  // gives stage 4 and plate 12.
  int plate = (DigitAt(stem, 7) * 10) + DigitAt(stem, 8);
  // Stage 8 takes stage 4's colour and is labelled "4B".
  Color col = StageColor(stage == 8 ? 4 : stage);
  c.RoundRect(1, 1, c.width() - 1, c.height() - 1, 4, WithAlpha(Shade(col, 0.5f), 0.85f));
  c.FillRect(1, 1, 8, c.height() - 1, col);
  std::string text = "PHASE " + std::to_string(stage) + "-" + std::to_string(plate);
  if (stage == 8) text = "PHASE 4B-" + std::to_string(plate);
  c.TextInBox(font, text, 12, 3, c.width() - 4, c.height() - 3, Rgb(255, 255, 255));
}

void Logo(Canvas& c, Font& font, bool glow) {
  float w = c.width(), h = c.height();
  if (glow) {
    c.Shape(0, 0, w, h, [&](float x, float y) { return DistBox(x, y, 20, 40, w - 20, 150, 50); },
            [&](float x, float y) {
              // Inside the box, opacity grows with the negated distance divided by 50. It reaches
              // its full 45% at 50 px in and is capped there.
              float d = -DistBox(x, y, 20, 40, w - 20, 150, 50) / 50;
              return WithAlpha(Rgb(120, 200, 255), std::min(1.0f, d) * 0.45f);
            });
    c.TextInBox(font, "SORVANTEL", 10, 30, w - 10, 130, Rgb(230, 250, 255), 4, Rgb(60, 140, 255));
  } else {
    c.Line(30, 140, w - 30, 140, 3, Rgb(240, 200, 80));
    c.TextInBox(font, "SORVANTEL", 10, 30, w - 10, 130, Rgb(250, 250, 255), 4, Rgb(20, 40, 120));
    c.TextInBox(font, "a vertical shooter", 100, 146, w - 100, 178, Rgb(240, 200, 80), 1.5f, Rgb(20, 20, 40));
  }
}

void MusicTitle(Canvas& c, Font& font, int n) {
  std::string text = n == 0 ? kTrackTitles[0] : kTrackTitles[n];
  c.TextInBox(font, text, 2, 3, c.width() - 2, c.height() - 3, n == 0 ? Rgb(150, 150, 160) : Rgb(240, 240, 255),
              1.5f, Rgb(10, 10, 40));
}

void TrackPicture(Canvas& c, Font& font, int track, int side) {
  // The colour index is track * 3 + side mod 9. For example, track 4 side 1 gives 13 % 9 = 4.
  Color col = PaletteColor((track * 3 + side) % 9);
  float w = c.width(), h = c.height();
  c.Paint([&](float x, float y) {
    float t = y / h;
    Color sky = Mix(Shade(col, 0.9f), Shade(col, 0.3f), t);
    // A hill line near 65% of the height ripples by up to 8 px, and side B's line sits 6 px lower.
    // Pixels below the line take the dark ground colour.
    float hill = h * 0.65f + std::sin(x * 0.05f + track) * 8 + side * 6;
    return y > hill ? Shade(col, 0.2f) : sky;
  });
  c.Circle(w * (side ? 0.75f : 0.25f), h * 0.3f, 12, Rgb(255, 245, 200));
  // Tracks are zero-padded to two digits. For example, track 7 side 0 reads "TRACK 07 A".
  c.TextInBox(font, "TRACK " + std::string(track < 10 ? "0" : "") + std::to_string(track) + (side ? " B" : " A"),
              6, h - 30, w - 6, h - 6, Rgb(255, 255, 255), 1.5f, Rgb(0, 0, 0));
}

// The folder in the path is matched first, then the stem. A false return means nothing matched,
// and MakePicture reports it as an error.
bool DrawPng(const Entry& e, Canvas& c, Font& font) {
  const std::string stem = Stem(e.path);
  const std::string& p = e.path;
  const auto& labels = LabelTexts();
  auto label = labels.find(stem);

  if (p.find("/img/process/") != std::string::npos) {
    // Order matters. "Music" needs a digit at position 5, so "MusicRoom" falls through to its
    // label. "stageView" is tested before the general "stage" prefix that it also starts with.
    if (StartsWith(stem, "sorvantel")) Logo(c, font, stem == "sorvantel2");
    else if (stem == "wordList") GlyphSheet(c, font);
    else if (stem == "replayLevel") ReplayLevels(c, font);
    else if (stem == "cursor") {
      c.RoundRectOutline(1, 1, c.width() - 1, c.height() - 1, 5, 3, Rgb(255, 230, 60));
    } else if (stem == "Config3-1") {
      c.RoundRect(2, 2, c.width() - 2, c.height() - 2, 3, Rgb(90, 230, 120));
      c.RoundRectOutline(2, 2, c.width() - 2, c.height() - 2, 3, 1.5f, Rgb(20, 90, 40));
    } else if (StartsWith(stem, "Music") && DigitAt(stem, 5) >= 0) MusicTitle(c, font, std::stoi(stem.substr(5)));
    else if (StartsWith(stem, "stageView")) DrawStagePreview(c, DigitAt(stem, 9), font);
    else if (stem == "Zeraz" || stem == "Daziv") DrawPortrait(c, stem, font);
    else if (StartsWith(stem, "stage")) LabelPicture(c, font, "STAGE " + stem.substr(5), StageColor(DigitAt(stem, 5)));
    else if (StartsWith(stem, "ss") && stem.size() == 6) TrackPicture(c, font, std::stoi(stem.substr(2, 2)), DigitAt(stem, 5) - 1);
    else if (stem == "waku") {
      c.RoundRectOutline(0.5f, 0.5f, c.width() - 0.5f, c.height() - 0.5f, 3, 3, Rgb(230, 200, 120));
    } else if (label != labels.end()) {
      // Pictures 60 px or taller get the underlined caption style. Smaller ones are plates or
      // plain menu words.
      bool caption = e.height >= 60;
      Color col = DifficultyColor(stem);
      if (caption) {
        c.Line(8, e.height - 10, e.width - 8, e.height - 10, 3, Rgb(240, 200, 80));
        c.TextInBox(font, label->second, 4, 4, e.width - 4, e.height - 16, Rgb(250, 250, 255), 2.5f, Rgb(20, 30, 90));
      } else if (stem == "loading") {
        Plate(c, font, label->second, Rgb(90, 140, 230));
      } else {
        LabelPicture(c, font, label->second, col);
      }
    } else return false;
    return true;
  }
  if (p.find("/img/player/") != std::string::npos) {
    // The stem picks the sheet: player1 and sub draw number 0, and player2 and sub2 draw number 1.
    if (stem == "player1" || stem == "player2") DrawPlayerSheet(c, stem == "player1" ? 0 : 1);
    else if (stem == "sub" || stem == "sub2") DrawSubUnit(c, stem == "sub" ? 0 : 1);
    else if (StartsWith(stem, "player_process")) DrawPlayerIcon(c, DigitAt(stem, 14) - 1, 16, 16, 0.45f);
    else if (stem == "life") {
      c.Polygon(StarPoints(8, 8.5f, 6, 2.8f, 5, 0), Rgb(255, 120, 160));
      c.PolygonOutline(StarPoints(8, 8.5f, 6, 2.8f, 5, 0), 1, Rgb(120, 20, 60));
    } else return false;
    return true;
  }
  if (p.find("/img/num/") != std::string::npos) {
    if (StartsWith(stem, "number") && stem.size() == 8) {
      // The letter at position 6 picks a palette entry through these two tables. For example,
      // "numberG5" gives 'G' at index 2, palette[2] = 3, so digit 5 is drawn in PaletteColor(3).
      static const std::string colors = "RWGBY";
      static const int palette[5] = {0, 7, 3, 5, 2};
      DigitPicture(c, font, DigitAt(stem, 7), PaletteColor(palette[colors.find(stem[6])]));
    } else if (stem == "bonusNumList") BonusNumbers(c, font);
    else if (stem == "levelW" || stem == "levelR")
      c.TextInBox(font, "Lv", 0, 0, c.width(), c.height(), stem == "levelR" ? PaletteColor(0) : Rgb(245, 245, 245), 1,
                  Rgb(0, 0, 0));
    else if (stem == "breakBonus") {
      // The multiplier's two digits go at x 53..77 of the label's first line: leave that gap.
      c.TextInBox(font, "BREAK", 1, 2, 38, 22, Rgb(255, 230, 90), 1.5f, Rgb(40, 10, 0));
      c.TextInBox(font, "\xC3\x97", 39, 4, 52, 20, Rgb(255, 255, 255), 1, Rgb(40, 10, 0));
      c.TextInBox(font, "BONUS", 82, 2, 178, 22, Rgb(255, 230, 90), 1.5f, Rgb(40, 10, 0));
    } else if (label != labels.end())
      c.TextInBox(font, label->second, 1, 1, c.width() - 1, c.height() - 1,
                  stem == "1up" ? Rgb(255, 130, 170) : Rgb(255, 230, 90), 1.5f, Rgb(40, 10, 0));
    else return false;
    return true;
  }
  if (p.find("/img/back/") != std::string::npos) {
    if (stem == "ELife") c.Polygon(StarPoints(4, 4.3f, 2.9f, 1.3f, 5, 0), Rgb(255, 220, 60));
    else if (stem == "gauge0")
      c.Paint([&](float x, float) { return Mix(Rgb(250, 60, 40), Rgb(250, 230, 60), x / e.width); });
    else if (StartsWith(stem, "bet")) Coin(c, DigitAt(stem, 3));
    else if (stem == "EnemyMarker") {
      c.Polygon({{17, 1}, {33, 11}, {1, 11}}, Rgb(250, 70, 70));
      c.TextInBox(font, "BOSS", 6, 10, 28, 17, Rgb(255, 255, 255));
    } else if (stem == "backsub2" || stem == "backsub3") {
      c.Paint([&](float, float y) { return Mix(Rgb(90, 100, 130), Rgb(40, 45, 70), y / e.height); });
      // backsub2 gets its 2 px bar along the bottom edge and backsub3 along the top.
      c.FillRect(0, stem == "backsub2" ? e.height - 2 : 0, e.width, stem == "backsub2" ? e.height : 2, Rgb(220, 190, 90));
    } else if (StartsWith(stem, "backsub1-")) {
      int k = DigitAt(stem, 9);
      // A digit of 3 or more selects character 1, and an even digit selects extra lives. For
      // example, "backsub1-4" is character 1 with extra lives, and "backsub1-1" is character 0
      // without.
      RightPanel(c, font, k >= 3 ? 1 : 0, k % 2 == 0);
    } else if (StartsWith(stem, "backextend")) Shop(c, font, stem == "backextend" ? 0 : 1);
    else if (StartsWith(stem, "backLeft")) LeftPanel(c, font, DigitAt(stem, 8), false, 0);
    else if (StartsWith(stem, "backBoss")) LeftPanel(c, font, DigitAt(stem, 8), true, stem.size() > 9);
    else if (StartsWith(stem, "stageTitle")) StageTitle(c, font, DigitAt(stem, 10));
    else if (StartsWith(stem, "clearBonus")) ResultsSheet(c, font, stem == "clearBonus2");
    else if (stem == "RateChangeW") EntryBanner(c, font, "CHALLENGER", Rgb(230, 230, 240));
    else if (stem == "RateChangeR") EntryBanner(c, font, "BOSS ATTACK", Rgb(240, 70, 70));
    else if (stem == "RateChangeB") EntryBanner(c, font, "FINAL PHASE", Rgb(80, 130, 250));
    else if (stem == "pose" || stem == "pose2") Overlay(c, font, "PAUSE", Rgb(0, 0, 20), 0.6f);
    else if (stem == "warning" || stem == "warning2") Banner(c, font, "WARNING!", Rgb(230, 30, 30), true);
    else if (stem == "Lastweapon") Banner(c, font, "LAST PHASE", Rgb(80, 120, 250), false);
    else if (stem == "message") MessageWindow(c);
    else if (StartsWith(stem, "weapon") && stem.size() == 9) WeaponIcon(c, font, DigitAt(stem, 6) - 1, DigitAt(stem, 8));
    else if (stem.find("Level") != std::string::npos) Plate(c, font, label->second, DifficultyColor(stem));
    else if (StartsWith(stem, "poseSelect")) LabelPicture(c, font, label->second, Rgb(250, 250, 255));
    else if (label != labels.end()) LabelPicture(c, font, label->second, Rgb(255, 230, 120));
    else return false;
    return true;
  }
  if (p.find("/img/weapon/") != std::string::npos) {
    // Every picture in this folder is a phase plate, so this branch always returns true.
    PhasePlate(c, font, stem);
    return true;
  }
  if (p.find("/img/shot/player/") != std::string::npos) {
    if (StartsWith(stem, "laser") && stem != "lasersub") {
      // The beam runs vertically when the picture is taller than wide. A '3' in the stem is
      // checked before a '2', so a stem holding both gets the first colour.
      bool vertical = e.height > e.width;
      DrawBeam(c, vertical, stem.find('3') != std::string::npos ? Rgb(200, 90, 255)
                            : stem.find('2') != std::string::npos ? Rgb(255, 120, 60) : Rgb(80, 200, 255));
    } else if (stem == "lasersub") {
      c.Orb(10, 10, 9, Rgb(120, 220, 255));
      c.Ring(10, 10, 6, 1.5f, Rgb(255, 255, 255));
    } else if (stem == "bulletHit") DrawSpark(c, Rgb(255, 230, 120));
    else DrawPlayerShot(c, stem);
    return true;
  }
  if (p.find("/img/shot/enemy/") != std::string::npos) {
    // The enemy-bullet, item, enemy and portrait folders each hand every stem to one drawing
    // function and always report success.
    DrawEnemyBullet(c, stem);
    return true;
  }
  if (p.find("/img/item/") != std::string::npos) {
    DrawItem(c, stem, font);
    return true;
  }
  if (p.find("/img/enemy/") != std::string::npos) {
    DrawEnemy(c, stem, font);
    return true;
  }
  if (p.find("/img/char/") != std::string::npos) {
    DrawPortrait(c, stem, font);
    return true;
  }
  return false;
}

}  // namespace

// A PNG is drawn whole on one canvas and then encoded. A JPEG is drawn band by band through the
// encoder's callback, so this callback holds only one band's pixels at a time.
bool MakePicture(const Entry& e, Font& font, std::vector<uint8_t>* file, std::string* error) {
  const std::string stem = Stem(e.path);
  if (e.kind == Kind::Png) {
    Canvas c(e.width, e.height);
    if (!DrawPng(e, c, font)) {
      *error = "no drawing for " + e.path;
      return false;
    }
    if (!EncodePng(e.width, e.height, c.ToRgba8(), file)) {
      *error = "PNG encoding failed for " + e.path;
      return false;
    }
    return true;
  }
  if (e.kind != Kind::Jpg) {
    *error = "not a picture: " + e.path;
    return false;
  }
  // Quality is fixed at 88.
  bool ok = EncodeJpeg(e.width, e.height, 88,
                       [&](int y0, int rows, uint8_t* rgb) {
                         // Each band is a canvas of rows lines created with y0. The drawing
                         // functions also receive the full height through e.height.
                         Canvas band(e.width, rows, y0);
                         band.Clear(Rgb(0, 0, 0));
                         if (StartsWith(stem, "stage")) DrawScrollingBackground(band, stem, e.height, font);
                         else if (stem == "Standard") DrawMenuBackdrop(band, font);
                         else if (stem != "black") DrawEndingPicture(band, stem, font);
                         std::vector<uint8_t> px = band.ToRgb8();
                         // The band's RGB bytes, width * rows * 3, are copied straight into the
                         // encoder's buffer.
                         std::memcpy(rgb, px.data(), px.size());
                       },
                       file);
  if (!ok) *error = "JPEG encoding failed for " + e.path;
  return ok;
}

}  // namespace datagen
