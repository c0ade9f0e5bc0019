// Scenes: scrolling stage backgrounds, the menu backdrop, ending pictures, portraits and the
// stage previews. Backgrounds are drawn band by band in global coordinates.
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/art_parts.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Blends two shades (factors 0.55 and 0.25) of the stage colour along a sine in y with a 1400-px
// period, so the gradient repeats every 1400 px of the strip. Layer 2 pulls the first shade toward
// pale blue, and layer 3 pulls the second toward a near-black blue.
Color StageBase(int stage, int layer, float y) {
  Color a = Shade(StageColor(stage), 0.55f), b = Shade(StageColor(stage), 0.25f);
  if (layer == 2) a = Mix(a, Rgb(200, 220, 255), 0.35f);
  if (layer == 3) b = Mix(b, Rgb(0, 0, 40), 0.5f);
  float t = 0.5f + 0.5f * std::sin(y * 2 * kPi / 1400);
  return Mix(a, b, t);
}

// Scatters three shapes in each 90-px band of the strip. Each band seeds its own Rng from its band
// index. A band split across two canvases therefore draws the same shapes in both, whatever order
// the bands are drawn in.
void Decorations(Canvas& c, int stage, int layer, uint32_t seed) {
  const float cell = 90;
  // Bands reach 60 px past each canvas edge, so shapes centred just outside still show the part
  // that overlaps. Their vertical reach stays under 26 px. Example: originY 500 and height 480
  // give bands floor(440/90) = 4 through floor(1040/90) = 11.
  int first = static_cast<int>(std::floor((c.originY() - 60) / cell));
  int last = static_cast<int>(std::floor((c.originY() + c.height() + 60) / cell));
  Color theme = StageColor(stage);
  for (int i = first; i <= last; ++i) {
    Rng rng(seed * 1000003u + static_cast<uint32_t>(i + 100000));
    for (int k = 0; k < 3; ++k) {
      float x = rng.Range(10, c.width() - 10), y = i * cell + rng.Range(0, cell);
      float s = rng.Range(8, 26);
      // rng.Int(3) adds 0..2, so each stage and layer pair only ever uses three consecutive shapes
      // of the five.
      int shape = (stage + layer + rng.Int(3)) % 5;
      Color col = Mix(Shade(theme, rng.Range(0.8f, 1.5f)), Rgb(255, 255, 255), layer == 2 ? 0.4f : 0.1f);
      switch (shape) {
        case 0: c.Circle(x, y, s, WithAlpha(col, 0.8f)); c.Circle(x, y, s * 0.5f, Shade(col, 0.7f)); break;
        case 1: c.Polygon({{x, y - s}, {x + s * 0.8f, y + s}, {x - s * 0.8f, y + s}}, WithAlpha(col, 0.85f)); break;
        case 2: c.Polygon(RegularPolygon(x, y, s, 6, 0), WithAlpha(col, 0.7f)); break;
        case 3: c.Ellipse(x, y, s * 1.6f, s * 0.6f, WithAlpha(Mix(col, Rgb(255, 255, 255), 0.5f), 0.6f)); break;
        default: c.Polygon(StarPoints(x, y, s, s * 0.4f, 4, 0), WithAlpha(col, 0.85f)); break;
      }
    }
  }
}

// Draws a line every 250 px, labelled with its distance from the end of the strip. With fullHeight
// 2000, the line at y 250 reads "1750". Lines past fullHeight are skipped, and std::max keeps the
// first index from going negative.
void DistanceMarks(Canvas& c, Font& font, int fullHeight) {
  const int step = 250;
  int first = (c.originY() - 20) / step;
  int last = (c.originY() + c.height() + 20) / step;
  for (int i = std::max(0, first); i <= last; ++i) {
    float y = i * step;
    if (y > fullHeight) break;
    c.FillRect(0, y - 1, c.width(), y + 1, Rgb(255, 255, 255, 110));
    c.Text(font, std::to_string(fullHeight - static_cast<int>(y)), 4, y - 4, 12, Rgb(255, 255, 255, 200), 1,
           Rgb(0, 0, 0, 160));
  }
}

}  // namespace

void DrawScrollingBackground(Canvas& c, const std::string& stem, int fullHeight, Font& font) {
  // "stageN-0k" or "stage6-01b".
  int stage = DigitAt(stem, 5);
  // Example: "stage3-02" gives stage 3 (character 5) and layer 2 (character 8).
  int layer = DigitAt(stem, 8);
  // A trailing letter makes the stem longer than 9 characters. The gradient then shifts by 700 px,
  // half its 1400-px period, so the swapped strip starts at the opposite point of the colour
  // cycle.
  bool swapped = stem.size() > 9;
  uint32_t seed = HashName(stem);
  float tile = layer == 2 ? 70.0f : 50.0f;
  c.Paint([&](float x, float y) {
    Color base = StageBase(stage, layer, y + (swapped ? 700 : 0));
    // std::floor, unlike truncation, keeps every tile the same size on both sides of zero. (tx +
    // ty) & 1 still alternates for negative tile indices.
    int tx = static_cast<int>(std::floor(x / tile)), ty = static_cast<int>(std::floor(y / tile));
    if (layer == 3) {  // diagonal bands
      // The 10000 offset keeps the fmod argument positive for coordinates above -10000. fmod of a
      // negative value is negative, so it would count as "on" every time.
      bool on = std::fmod(x + y + 10000, 60.0f) < 30;
      return Shade(base, on ? 1.15f : 0.9f);
    }
    return Shade(base, ((tx + ty) & 1) ? 1.12f : 0.92f);
  });
  // Decorations and marks are drawn after Paint so they lie on top of the tiling.
  Decorations(c, stage, layer, seed);
  DistanceMarks(c, font, fullHeight);
}

void DrawMenuBackdrop(Canvas& c, Font& font) {
  c.Paint([&](float x, float y) {
    // Rings around (320, 240) repeat about every 105 px of distance (2π / 0.06). The grid adds
    // 1.2-px lines every 40 px.
    float d = std::hypot(x - 320, y - 240);
    float ring = 0.5f + 0.5f * std::sin(d * 0.06f);
    Color base = Mix(Rgb(15, 20, 55), Rgb(35, 45, 100), y / 480);
    bool grid = std::fmod(x, 40.0f) < 1.2f || std::fmod(y, 40.0f) < 1.2f;
    return Mix(Mix(base, Rgb(70, 90, 170), ring * 0.25f), Rgb(120, 140, 220), grid ? 0.2f : 0);
  });
  c.TextInBox(font, "SORVANTEL", 400, 430, 630, 470, Rgb(55, 70, 135), 0);
}

void DrawEndingPicture(Canvas& c, const std::string& stem, Font& font) {
  // "EDc-k" or "EDc-kb".
  int character = DigitAt(stem, 2);
  // Example: "ED1-3b" gives character 1, page 3 and late. Page 4 with late mixes the sky 0.5 + 0.2
  // = 0.7 toward the dark purple.
  int page = DigitAt(stem, 4);
  bool late = stem.size() > 5;
  Color sky = character == 1 ? Rgb(240, 150, 90) : Rgb(90, 130, 230);
  sky = Mix(sky, Rgb(40, 30, 80), page / 8.0f + (late ? 0.2f : 0));
  c.Paint([&](float x, float y) {
    float hill = 330 + 40 * std::sin(x * 0.012f + page) + 20 * std::sin(x * 0.031f);
    if (y > hill) return Mix(Rgb(30, 60, 40), Rgb(10, 20, 15), (y - hill) / 150);
    return Mix(Shade(sky, 1.2f), Shade(sky, 0.6f), y / 480);
  });
  // The sun moves 70 px right per page: page 0 sits at x 140 and page 4 at x 420.
  c.Circle(140 + page * 70, 130, 40, Rgb(255, 240, 200));
  // Two figures on the hill.
  for (int k = 0; k < 2; ++k) {
    // The figures' y follows only the hill's main sine term at the same x and page, 30 px above
    // its 330 base. They ride the hill as the page shifts it, while the smaller 0.031 term is
    // ignored.
    float x = 360 + k * 60, y = 300 + 40 * std::sin(x * 0.012f + page);
    c.Ellipse(x, y + 10, 14, 30, Rgb(20, 20, 30));
    c.Circle(x, y - 28, 10, Rgb(20, 20, 30));
  }
  c.TextInBox(font, "ENDING " + std::to_string(character) + " - " + std::to_string(page) + (late ? "b" : ""), 380,
              10, 630, 50, Rgb(255, 255, 255), 2, Rgb(0, 0, 0));
}

void DrawPortrait(Canvas& c, const std::string& stem, Font& font) {
  float w = c.width(), h = c.height();
  std::string label;
  Color col;
  int mood = 1;
  if (stem == "Zeraz" || stem == "Daziv") {
    label = stem == "Zeraz" ? "ZERAZ" : "DAZIV";
    col = stem == "Zeraz" ? Rgb(80, 130, 230) : Rgb(220, 80, 110);
  } else if (stem.rfind("Player", 0) == 0) {  // "PlayerC-i"
    int ch = DigitAt(stem, 6);
    // Example: "Player1-3" gives character 1 (character 6) and mood 3 (parsed from index 8), with
    // the label "ZERAZ 3". Any character digit other than 1 gives DAZIV.
    mood = std::stoi(stem.substr(8));
    label = (ch == 1 ? "ZERAZ " : "DAZIV ") + std::to_string(mood);
    col = ch == 1 ? Rgb(80, 130, 230) : Rgb(220, 80, 110);
  } else {  // "BossN-i"
    int stage = DigitAt(stem, 4);
    mood = std::stoi(stem.substr(6));
    label = "BOSS " + std::to_string(stage) + " - " + std::to_string(mood);
    // Stage 8 borrows stage 4's colour, pulled halfway toward purple.
    col = StageColor(stage == 8 ? 4 : stage);
    if (stage == 8) col = Mix(col, Rgb(120, 60, 200), 0.5f);
  }
  float cx = w / 2, headR = w * 0.17f, headY = h * 0.3f;
  // Shoulders and body down to the bottom edge, then neck, hair and head.
  c.Shape(2, headY, w - 2, h - 1,
          [&](float x, float y) {
            // The rounded box runs 40 px past the bottom edge. Taking the max with y - (h - 1.5)
            // keeps only points inside both shapes, so the body is cut flat just inside the
            // picture instead of rounding off.
            float d = DistBox(x, y, w * 0.12f, headY + headR * 1.8f, w * 0.88f, h + 40, w * 0.2f);
            return std::max(d, y - (h - 1.5f));
          },
          [&](float, float y) { return Mix(Shade(col, 0.9f), Shade(col, 0.45f), (y - headY) / (h - headY)); });
  // The drawing order stacks neck, back hair, face and then the fringe, so each part covers the
  // one before.
  c.RoundRect(cx - headR * 0.45f, headY + headR * 0.6f, cx + headR * 0.45f, headY + headR * 2.0f, 4, Rgb(230, 200, 180));
  c.Circle(cx, headY, headR * 1.15f, Shade(col, 0.5f));
  c.Circle(cx, headY + headR * 0.1f, headR, Rgb(240, 210, 190));
  c.Ellipse(cx, headY - headR * 0.75f, headR * 1.1f, headR * 0.45f, Shade(col, 0.5f));
  // Eyes and a mouth that changes with the portrait number.
  c.Circle(cx - headR * 0.35f, headY + headR * 0.05f, headR * 0.11f + 0.5f, Rgb(30, 30, 50));
  c.Circle(cx + headR * 0.35f, headY + headR * 0.05f, headR * 0.11f + 0.5f, Rgb(30, 30, 50));
  // (mood % 3) - 1 gives -1, 0 or +1. Mood 1 draws a flat mouth, and mood 2 drops its middle by
  // 0.15 head radii, a smile since y grows downward. Mood 3 raises the middle.
  float mouthCurve = ((mood % 3) - 1) * headR * 0.15f;
  c.Line(cx - headR * 0.3f, headY + headR * 0.5f, cx, headY + headR * 0.5f + mouthCurve, 2, Rgb(120, 40, 40));
  c.Line(cx, headY + headR * 0.5f + mouthCurve, cx + headR * 0.3f, headY + headR * 0.5f, 2, Rgb(120, 40, 40));
  c.RoundRect(w * 0.1f, h - 58, w * 0.9f, h - 18, 8, Rgb(0, 0, 0, 170));
  c.TextInBox(font, label, w * 0.12f, h - 56, w * 0.88f, h - 20, Rgb(255, 255, 255), 1.5f, Shade(col, 0.3f));
}

void DrawStagePreview(Canvas& c, int stage, Font& font) {
  // This builds the layer-1 stem of the stage with no trailing letter. With a 480-px strip, the
  // preview shows that layer's start, and its distance marks count down from 480.
  std::string stem = "stage" + std::to_string(stage) + "-01";
  DrawScrollingBackground(c, stem, 480, font);
  c.RoundRect(20, 190, 300, 290, 14, Rgb(0, 0, 0, 150));
  c.TextInBox(font, "STAGE " + std::to_string(stage), 30, 200, 290, 280, Rgb(255, 255, 255), 3,
              Shade(StageColor(stage), 0.4f));
}

}  // namespace datagen
