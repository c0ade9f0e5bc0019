// Sprites: the player's ship and sub-unit, shots, beams, enemy bullets, items, enemies and
// explosions. Every shape stays at least a pixel inside its picture, so the border is clear.
#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/art_parts.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Scales the points, multiplies x by sx, rotates by angle and then moves them to (cx, cy). pts is
// taken by value, so each call works on its own copy.
std::vector<Point> Transform(std::vector<Point> pts, float cx, float cy, float scale, float angle, float sx = 1) {
  float cs = std::cos(angle), sn = std::sin(angle);
  for (Point& p : pts) {
    float x = p.x * scale * sx, y = p.y * scale;
    p = {cx + x * cs - y * sn, cy + x * sn + y * cs};
  }
  return pts;
}

// The ship in unit coordinates (nose up, about 60 x 44 at scale 1).
void Ship(Canvas& c, int character, float cx, float cy, float scale, float bank, bool focused) {
  // Character 0 is blue with a swept-wing outline, and any other value is red with forward wings.
  Color hull = character == 0 ? Rgb(90, 150, 250) : Rgb(235, 90, 110);
  Color trim = character == 0 ? Rgb(220, 235, 255) : Rgb(255, 220, 200);
  // A bank in -1..1 narrows the hull to 65% width at full bank and shifts it 4 * scale px
  // sideways. The focus marker stays at the unshifted (cx, cy), so it marks the same point in
  // every frame.
  float squeeze = 1 - std::fabs(bank) * 0.35f;
  float shift = bank * 4 * scale;
  if (character == 0) {
    c.Polygon(Transform({{0, -22}, {8, -4}, {28, 10}, {26, 16}, {8, 12}, {4, 20}, {-4, 20}, {-8, 12}, {-26, 16},
                         {-28, 10}, {-8, -4}},
                        cx + shift, cy, scale, 0, squeeze),
              hull);
  } else {
    c.Polygon(Transform({{0, -20}, {12, -8}, {14, 4}, {28, -2}, {24, 18}, {10, 14}, {6, 20}, {-6, 20}, {-10, 14},
                         {-24, 18}, {-28, -2}, {-14, 4}, {-12, -8}},
                        cx + shift, cy, scale, 0, squeeze),
              hull);
  }
  c.Ellipse(cx + shift, cy - 4 * scale, 4 * scale * squeeze, 8 * scale, trim);
  c.Circle(cx + shift - 4 * scale, cy + 20 * scale, 2.5f * scale, Rgb(255, 200, 80));
  c.Circle(cx + shift + 4 * scale, cy + 20 * scale, 2.5f * scale, Rgb(255, 200, 80));
  if (focused) {
    c.Ring(cx, cy, 5 * scale, 1.5f, Rgb(255, 255, 255));
    c.Circle(cx, cy, 2.5f * scale, Rgb(255, 60, 60));
  }
}

}  // namespace

void DrawPlayerSheet(Canvas& c, int character) {
  // Frames 0..2: still, moving right, moving left; frames 3..5 the same while focused.
  const float banks[3] = {0, 1, -1};
  // Six frames sit in a 3 x 2 grid of 64 x 48 cells, centred at (col * 64 + 32, row * 48 + 23). At
  // scale 0.92 the roughly 60 x 44 ship is about 55 x 40 and fits its cell. Frame index = row * 3
  // + col.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 3; ++col)
      Ship(c, character, col * 64 + 32.0f, row * 48 + 23.0f, 0.92f, banks[col], row == 1);
}

void DrawPlayerIcon(Canvas& c, int character, float cx, float cy, float scale) {
  Ship(c, character, cx, cy, scale, 0, false);
}

void DrawSubUnit(Canvas& c, int character) {
  Color col = character == 0 ? Rgb(100, 220, 255) : Rgb(255, 150, 90);
  // Radius 21 around 23 spans 2..44. Character 0 gets a ring, and others get a square outline
  // rotated 45 degrees.
  c.Orb(23, 23, 21, col);
  if (character == 0) c.Ring(23, 23, 15, 2, Rgb(255, 255, 255, 200));
  else c.PolygonOutline(RegularPolygon(23, 23, 16, 4, kPi / 4), 2, Rgb(255, 255, 255, 200));
}

void DrawPlayerShot(Canvas& c, const std::string& stem) {
  int n = DigitAt(stem, 0);
  const Color colors[6] = {Rgb(0, 0, 0), Rgb(255, 150, 60), Rgb(120, 230, 255), Rgb(160, 255, 120),
                           Rgb(255, 120, 220), Rgb(255, 240, 120)};
  // colors[0] is never chosen. Any n below 1, including -1 for a non-digit, and any n above 5 fall
  // back to index 2.
  Color col = colors[n < 1 || n > 5 ? 2 : n];
  float w = c.width(), h = c.height();
  if (n == 1) {  // missile: body and fins
    c.RoundRect(4, 3, w - 4, h - 5, 2, col);
    c.Polygon({{w / 2, 1}, {w - 4, 6}, {4, 6}}, Rgb(255, 255, 255));
    c.Polygon({{1.5f, h - 2}, {4, h - 10}, {4, h - 3}}, col);
    c.Polygon({{w - 1.5f, h - 2}, {w - 4, h - 10}, {w - 4, h - 3}}, col);
  } else {
    // A corner radius of (w - 4) / 2 makes fully rounded ends. Kind 4 nudges the white core 1 px
    // right, and kinds 3 and 5 add a coloured dot near the top.
    c.RoundRect(2, 1.5f, w - 2, h - 1.5f, (w - 4) / 2, WithAlpha(col, 0.6f));
    c.RoundRect(w / 2 - 2 + (n == 4 ? 1 : 0), 3, w / 2 + 2, h - 3, 2, Rgb(255, 255, 255));
    if (n == 3 || n == 5) c.Circle(w / 2, 6, 3, col);
  }
}

void DrawBeam(Canvas& c, bool vertical, Color color) {
  float w = c.width(), h = c.height();
  c.Paint([&](float x, float y) {
    float across = vertical ? (x / w) : (y / h);       // 0..1 across the beam
    float along = vertical ? (y / h) : (x / w);
    float core = 1 - std::fabs(across - 0.5f) * 2;     // 1 in the middle, 0 at the sides
    float pulse = 0.85f + 0.15f * std::sin(along * 60);
    // Alpha is (0.35 + core) * pulse, capped at 1. At the centre, 1.35 * 0.85 = 1.15, which caps
    // to 1; at the sides it is 0.35 * pulse, about 0.30 to 0.40. sin(along * 60) gives about 9.5
    // ripples along the beam.
    return WithAlpha(Mix(color, Rgb(255, 255, 255), core * 0.7f), std::min(1.0f, (0.35f + core) * pulse));
  });
}

void DrawSpark(Canvas& c, Color color) {
  // The radius comes from the width alone, leaving a 1-px margin on each side.
  float cx = c.width() / 2.0f, cy = c.height() / 2.0f, r = cx - 1;
  c.Polygon(StarPoints(cx, cy, r, r * 0.3f, 8, 0.2f), WithAlpha(color, 0.9f));
  c.Circle(cx, cy, r * 0.3f, Rgb(255, 255, 255));
}

void DrawEnemyBullet(Canvas& c, const std::string& stem) {
  float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  int digit = stem == "dream" ? 8 : -1;
  // Scans from the end, so the colour digit is the stem's last digit. "dream" has no digits and
  // keeps 8, and any other stem without digits passes -1 on.
  for (size_t i = stem.size(); i-- > 0;)
    if (stem[i] >= '0' && stem[i] <= '9') {
      digit = stem[i] - '0';
      break;
    }
  // Any stem containing "-2" takes its colour from character 6 instead of its last digit.
  if (stem.find("-2") != std::string::npos) digit = DigitAt(stem, 6);
  Color col = PaletteColor(digit);
  // Half the smaller side minus 1 keeps a clear pixel on the narrow side.
  float r = std::min(w, h) / 2 - 1;
  if (stem == "dream") {  // a swirl of three orbs
    for (int k = 0; k < 3; ++k) {
      float a = k * 2 * kPi / 3;
      // Three orbs 120 degrees apart use palette digits 2, 5 and 8.
      c.Circle(cx + std::cos(a) * r * 0.45f, cy + std::sin(a) * r * 0.45f, r * 0.5f, PaletteColor(k * 3 + 2));
    }
    c.Circle(cx, cy, r * 0.3f, Rgb(255, 255, 255));
  } else if (StartsWith(stem, "shotE")) {  // rice grains, pointing up
    c.Ellipse(cx, cy, r * 0.55f, r, col);
    c.Ellipse(cx, cy, r * 0.25f, r * 0.6f, Rgb(255, 255, 255));
  } else if (StartsWith(stem, "shotV")) {  // arrowheads
    c.Polygon({{cx, 1}, {w - 1, h - 1}, {cx, h * 0.7f}, {1, h - 1}}, col);
    c.Polygon({{cx, h * 0.25f}, {cx + w * 0.18f, h * 0.65f}, {cx - w * 0.18f, h * 0.65f}}, Rgb(255, 255, 255));
  } else if (StartsWith(stem, "shot")) {  // orbs, with a ring on the large ones
    c.Orb(cx, cy, r, col);
    // Only pictures at least 28 px wide get the ring.
    if (w >= 28) c.Ring(cx, cy, r * 0.85f, 1.5f, Shade(col, 0.6f));
  } else if (StartsWith(stem, "laserP")) {
    // Lasers whose stem contains "-2" get a white outline instead of a solid core.
    bool hollow = stem.find("-2") != std::string::npos;
    c.RoundRect(1, 1, w - 1, h - 1, (w - 2) / 2, WithAlpha(col, 0.75f));
    if (hollow) c.RoundRectOutline(3, 3, w - 3, h - 3, (w - 6) / 2, 2, Rgb(255, 255, 255));
    else c.RoundRect(w / 2 - 2, 4, w / 2 + 2, h - 4, 2, Rgb(255, 255, 255));
  } else if (StartsWith(stem, "laserS")) {
    c.RoundRect(1, 1, w - 1, h - 1, (w - 2) / 2, col);
    c.RoundRect(w / 2 - 1, 3, w / 2 + 1, h - 3, 1, Rgb(255, 255, 255));
  } else if (StartsWith(stem, "sword")) {  // blade up, hilt down
    c.Polygon({{cx, 1}, {w * 0.8f, h * 0.3f}, {w * 0.65f, h * 0.72f}, {w * 0.35f, h * 0.72f}, {w * 0.2f, h * 0.3f}},
              col);
    c.Line(cx, h * 0.12f, cx, h * 0.68f, 1.2f, Rgb(255, 255, 255));
    c.FillRect(1.5f, h * 0.72f, w - 1.5f, h * 0.8f, Rgb(200, 170, 90));
    c.FillRect(cx - 1.5f, h * 0.8f, cx + 1.5f, h - 1, Rgb(150, 110, 60));
  } else if (StartsWith(stem, "star")) {
    c.Polygon(StarPoints(cx, cy, r, r * 0.45f, 5, 0), col);
    c.Polygon(StarPoints(cx, cy, r * 0.45f, r * 0.2f, 5, 0), Rgb(255, 255, 255));
  } else {
    c.Orb(cx, cy, r, col);
  }
}

void DrawItem(Canvas& c, const std::string& stem, Font& font) {
  // Items are small (13 px): a shape and colour per kind, a letter where it fits.
  int n = (DigitAt(stem, 4) * 10) + DigitAt(stem, 5);
  float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  switch (n) {
    case 0:  // power
    case 2:  // large bomb piece
    case 4:  // power at the cap
    {
      // Cases 0, 2 and 4 share a rounded box and differ only in colour and letter (P, B or F).
      Color col = n == 0 ? Rgb(230, 50, 50) : n == 2 ? Rgb(40, 170, 70) : Rgb(245, 190, 30);
      c.RoundRect(1, 1, w - 1, h - 1, 2.5f, col);
      c.RoundRectOutline(1, 1, w - 1, h - 1, 2.5f, 1, Rgb(255, 255, 255));
      c.TextInBox(font, n == 0 ? "P" : n == 2 ? "B" : "F", 2.5f, 2.5f, w - 2.5f, h - 2.5f, Rgb(255, 255, 255));
      break;
    }
    case 1:  // point
      // A square standing on a corner, with a pale inner square of half the radius.
      c.Polygon(RegularPolygon(cx, cy, w / 2 - 1, 4, 0), Rgb(50, 110, 240));
      c.Polygon(RegularPolygon(cx, cy, w / 4, 4, 0), Rgb(220, 235, 255));
      break;
    case 3:  // small bomb piece
      c.Circle(cx, cy, w / 2 - 2.5f, Rgb(90, 200, 110));
      c.Ring(cx, cy, w / 2 - 2.5f, 1, Rgb(255, 255, 255));
      break;
    case 5:  // extra life
      c.Polygon(StarPoints(cx, cy + 0.5f, w / 2 - 1, w / 5, 5, 0), Rgb(250, 110, 190));
      c.Circle(cx, cy + 0.5f, 1.5f, Rgb(255, 255, 255));
      break;
    case 6: {  // a cancelled bullet turned into points: pale sparkle
      float r = std::min(w, h) / 2 - 1;
      c.Polygon(StarPoints(cx, cy, r, r / 4, 4, 0), Rgb(230, 240, 255, 220));
      c.Circle(cx, cy, r / 4, Rgb(255, 255, 255));
      break;
    }
    default:  // whole bomb
      c.Circle(cx, cy, w / 2 - 1, Rgb(25, 110, 50));
      c.Ring(cx, cy, w / 2 - 3, 1, Rgb(255, 240, 120));
      c.Circle(cx, cy, 1.5f, Rgb(255, 240, 120));
  }
}

namespace {

void Insect(Canvas& c, Color col, bool up) {
  float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  // Up raises the wings to 28% of the height, otherwise 42%. The wings are drawn first, so the
  // body covers them.
  float wy = up ? h * 0.28f : h * 0.42f;
  c.Ellipse(cx - w * 0.24f, wy, w * 0.2f, h * 0.14f, Rgb(220, 240, 255, 170));
  c.Ellipse(cx + w * 0.24f, wy, w * 0.2f, h * 0.14f, Rgb(220, 240, 255, 170));
  c.Ellipse(cx, cy + h * 0.05f, w * 0.14f, h * 0.32f, col);
  c.Circle(cx, cy - h * 0.26f, w * 0.12f, Shade(col, 0.7f));
  c.Circle(cx - w * 0.05f, cy - h * 0.28f, w * 0.035f + 0.5f, Rgb(255, 40, 40));
  c.Circle(cx + w * 0.05f, cy - h * 0.28f, w * 0.035f + 0.5f, Rgb(255, 40, 40));
}

void Spider(Canvas& c, Color col, float phase) {
  float w = c.width(), cx = w / 2, cy = c.height() / 2, r = w * 0.22f;
  for (int k = 0; k < 4; ++k)
    for (int side = -1; side <= 1; side += 2) {
      // Each side has four two-segment legs with the knee raised 0.4r. Phase turns odd and even
      // legs in opposite directions by 0.15 rad, so phase 1 moves neighbouring legs apart.
      float a = (-0.9f + k * 0.6f + phase * 0.15f * ((k % 2) ? 1 : -1));
      float x1 = cx + side * std::cos(a) * r * 2.1f, y1 = cy + std::sin(a) * r * 2.1f;
      c.Line(cx, cy, cx + side * std::cos(a) * r * 1.3f, cy + std::sin(a) * r * 1.3f - r * 0.4f, w * 0.035f, Shade(col, 0.6f));
      c.Line(cx + side * std::cos(a) * r * 1.3f, cy + std::sin(a) * r * 1.3f - r * 0.4f, x1, y1, w * 0.03f, Shade(col, 0.6f));
    }
  c.Circle(cx, cy + r * 0.3f, r, col);
  c.Circle(cx, cy - r * 0.8f, r * 0.55f, Shade(col, 0.8f));
  for (int k = -1; k <= 1; k += 2) c.Circle(cx + k * r * 0.22f, cy - r * 0.9f, r * 0.12f + 0.5f, Rgb(255, 230, 60));
}

void Bird(Canvas& c, Color col, bool up, bool large) {
  float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2;
  // Wingtips sit 1.5 px inside the side edges, at 15% of the height when up and 60% otherwise.
  float tip = up ? h * 0.15f : h * 0.6f;
  c.Polygon({{cx, cy - h * 0.1f}, {w - 1.5f, tip}, {cx + w * 0.12f, cy + h * 0.15f}, {cx, cy + h * 0.05f},
             {cx - w * 0.12f, cy + h * 0.15f}, {1.5f, tip}},
            col);
  c.Ellipse(cx, cy + h * 0.05f, w * 0.09f, h * 0.3f, Shade(col, 0.75f));
  c.Polygon({{cx, cy + h * 0.45f}, {cx - w * 0.03f, cy + h * 0.3f}, {cx + w * 0.03f, cy + h * 0.3f}}, Rgb(250, 200, 60));
  if (large) c.Ring(cx, cy, w * 0.12f, 1.5f, Rgb(255, 255, 255));
}

void Demon(Canvas& c, Color col, bool alt) {
  float w = c.width(), h = c.height(), cx = w / 2, cy = h / 2 + h * 0.05f, r = w * 0.3f;
  // The alternate pose widens the horns by 0.1r and moves the wingtips from 0.3r below centre to
  // 0.2r above it.
  float spread = alt ? 0.1f : 0;
  c.Polygon({{cx - r * 0.8f, cy - r * 0.4f}, {cx - r * (1.25f + spread), cy - r * 1.45f}, {cx - r * 0.25f, cy - r * 0.8f}}, Rgb(240, 230, 200));
  c.Polygon({{cx + r * 0.8f, cy - r * 0.4f}, {cx + r * (1.25f + spread), cy - r * 1.45f}, {cx + r * 0.25f, cy - r * 0.8f}}, Rgb(240, 230, 200));
  c.Polygon({{1.5f, cy + (alt ? -r * 0.2f : r * 0.3f)}, {cx - r * 0.6f, cy - r * 0.2f}, {cx - r * 0.6f, cy + r * 0.5f}}, Shade(col, 0.6f));
  c.Polygon({{w - 1.5f, cy + (alt ? -r * 0.2f : r * 0.3f)}, {cx + r * 0.6f, cy - r * 0.2f}, {cx + r * 0.6f, cy + r * 0.5f}}, Shade(col, 0.6f));
  c.Circle(cx, cy, r, col);
  c.Polygon({{cx - r * 0.55f, cy - r * 0.2f}, {cx - r * 0.15f, cy - r * 0.05f}, {cx - r * 0.5f, cy + r * 0.1f}}, Rgb(255, 240, 80));
  c.Polygon({{cx + r * 0.55f, cy - r * 0.2f}, {cx + r * 0.15f, cy - r * 0.05f}, {cx + r * 0.5f, cy + r * 0.1f}}, Rgb(255, 240, 80));
  c.Line(cx - r * 0.4f, cy + r * 0.5f, cx + r * 0.4f, cy + r * 0.5f, 1.5f, Rgb(40, 0, 0));
}

void Doll(Canvas& c, Color col, int frame) {
  float w = c.width(), h = c.height(), cx = w / 2;
  // Odd frames sway right and even frames left by 5% of the width. Body top, head, hair, eyes and
  // hand ends all shift together.
  float sway = (frame % 2 ? 1 : -1) * w * 0.05f;
  c.Polygon({{cx + sway, h * 0.35f}, {w * 0.85f, h - 2}, {w * 0.15f, h - 2}}, col);
  c.Line(cx - w * 0.12f, h * 0.45f, w * 0.12f + sway, h * 0.62f, 1.5f, Rgb(250, 220, 200));
  c.Line(cx + w * 0.12f, h * 0.45f, w * 0.88f + sway, h * 0.62f, 1.5f, Rgb(250, 220, 200));
  c.Circle(cx + sway, h * 0.25f, w * 0.17f, Rgb(250, 225, 205));
  c.Ellipse(cx + sway, h * 0.17f, w * 0.2f, h * 0.09f, Shade(col, 0.6f));
  c.Circle(cx + sway - w * 0.06f, h * 0.26f, w * 0.025f + 0.4f, Rgb(40, 40, 80));
  c.Circle(cx + sway + w * 0.06f, h * 0.26f, w * 0.025f + 0.4f, Rgb(40, 40, 80));
}

void Flower(Canvas& c, Color col, int petals) {
  float w = c.width(), cx = w / 2, cy = c.height() / 2, r = w / 2 - 1;
  for (int k = 0; k < petals; ++k) {
    float a = k * 2 * kPi / petals;
    // Petals are equal-axis ellipses of radius 0.42r, evenly spaced on a 0.55r circle, and the
    // yellow centre covers their inner ends.
    c.Ellipse(cx + std::cos(a) * r * 0.55f, cy + std::sin(a) * r * 0.55f, r * 0.42f, r * 0.42f, col);
  }
  c.Circle(cx, cy, r * 0.38f, Rgb(255, 220, 60));
}

void Rock(Canvas& c, uint32_t seed) {
  Rng rng(seed);
  float w = c.width(), cx = w / 2, cy = c.height() / 2;
  std::vector<Point> pts;
  for (int k = 0; k < 9; ++k) {
    // Nine vertices sit at 75 to 100% of half the width minus 1. The seed comes from the caller,
    // so the same seed gives the same outline.
    float a = k * 2 * kPi / 9, r = (w / 2 - 1) * rng.Range(0.75f, 1.0f);
    pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
  }
  c.Polygon(pts, Rgb(130, 115, 100));
  c.Circle(cx - w * 0.12f, cy - w * 0.1f, w * 0.1f, Rgb(160, 145, 130));
  c.Circle(cx + w * 0.15f, cy + w * 0.12f, w * 0.07f, Rgb(95, 85, 75));
}

void MagicCircle(Canvas& c, Color col, int points, float rotation) {
  float w = c.width(), cx = w / 2, cy = c.height() / 2, r = w / 2 - 2;
  c.Ring(cx, cy, r, 2, col);
  c.Ring(cx, cy, r * 0.75f, 1.2f, col);
  std::vector<Point> star;
  for (int k = 0; k < points; ++k) {
    // The angle step is 2 * 2π / points, so each line skips one vertex, starting from the top.
    // Five points make a pentagram, and seven make a seven-pointed star.
    float a = rotation + k * 2 * kPi * 2 / points - kPi / 2;
    star.push_back({cx + std::cos(a) * r * 0.75f, cy + std::sin(a) * r * 0.75f});
  }
  for (int k = 0; k < points; ++k) {
    const Point& a = star[k];
    const Point& b = star[(k + 1) % points];
    c.Line(a.x, a.y, b.x, b.y, 1.2f, col);
  }
  c.Circle(cx, cy, r * 0.15f, Shade(col, 1.3f));
}

void Explosion(Canvas& c, int kind) {
  float w = c.width(), cx = w / 2, cy = c.height() / 2, r = w / 2 - 1;
  if (kind == 1) {  // a burst
    c.Polygon(StarPoints(cx, cy, r, r * 0.45f, 12, 0), Rgb(255, 150, 40, 220));
    c.Polygon(StarPoints(cx, cy, r * 0.6f, r * 0.3f, 12, 0.3f), Rgb(255, 230, 120, 240));
    c.Circle(cx, cy, r * 0.2f, Rgb(255, 255, 255));
  } else if (kind == 2) {  // a ring
    c.Ring(cx, cy, r * 0.85f, r * 0.2f, Rgb(255, 200, 120, 210));
    c.Ring(cx, cy, r * 0.85f, r * 0.06f, Rgb(255, 255, 255, 240));
  } else {  // a swirl of sparks
    // The fixed seed 91 makes the swirl the same in every picture.
    Rng rng(91);
    for (int k = 0; k < 14; ++k) {
      float a = k * 2 * kPi / 14, d = r * rng.Range(0.3f, 0.8f);
      c.Circle(cx + std::cos(a) * d, cy + std::sin(a) * d, r * rng.Range(0.08f, 0.18f), Rgb(255, 120 + rng.Int(120), 60, 230));
    }
    c.Ring(cx, cy, r * 0.9f, 2, Rgb(255, 240, 200, 200));
  }
}

// Bosses: a large emblem with a core, armour plates, and its name in the middle.
void Boss(Canvas& c, Font& font, const std::string& stem, Color col) {
  float w = c.width(), cx = w / 2, cy = c.height() / 2, r = w / 2 - 2;
  uint32_t h = HashName(stem);
  // The name hash picks 5 to 8 sides, so a given stem always gets the same emblem.
  int sides = 5 + static_cast<int>(h % 4);
  // A stem starting with a digit marks the second form. It gets a sharper star rotated 0.3 rad and
  // a red core instead of yellow.
  bool form2 = std::isdigit(static_cast<unsigned char>(stem[0])) != 0;  // "1boss" forms
  c.Polygon(StarPoints(cx, cy, r, r * (form2 ? 0.55f : 0.75f), sides, form2 ? 0.3f : 0), Shade(col, 0.55f));
  c.Polygon(RegularPolygon(cx, cy, r * 0.72f, sides, 0), col);
  c.PolygonOutline(RegularPolygon(cx, cy, r * 0.72f, sides, 0), 2.5f, Shade(col, 1.5f));
  c.Orb(cx, cy - r * 0.05f, r * 0.3f, form2 ? Rgb(255, 80, 80) : Rgb(255, 230, 120));
  c.TextInBox(font, stem, cx - r * 0.7f, cy + r * 0.3f, cx + r * 0.7f, cy + r * 0.55f, Rgb(255, 255, 255), 1, Rgb(0, 0, 0));
}

}  // namespace

void DrawEnemy(Canvas& c, const std::string& stem, Font& font) {
  // The frame is the last character when the one before it is '-', otherwise 1. "fly1-2" gives
  // frame 2.
  int frame = stem.size() > 2 && stem[stem.size() - 2] == '-' ? DigitAt(stem, stem.size() - 1) : 1;
  int variant = 0;
  // The variant is the first digit from 1 to 9 found in the stem, so zeros are skipped. "fly1-2"
  // gives variant 1.
  for (char ch : stem)
    if (ch >= '1' && ch <= '9') {
      variant = ch - '0';
      break;
    }
  // "death" picks the burst and "death2" the ring. Any other stem starting with "death" gets the
  // swirl.
  if (StartsWith(stem, "death")) Explosion(c, stem == "death" ? 1 : stem == "death2" ? 2 : 3);
  else if (StartsWith(stem, "fly")) Insect(c, PaletteColor(variant == 1 ? 3 : variant == 2 ? 2 : 0), frame == 1);
  else if (StartsWith(stem, "spider")) Spider(c, variant == 1 ? Rgb(150, 70, 200) : Rgb(170, 110, 60), frame == 1 ? 0.0f : 1.0f);
  else if (StartsWith(stem, "bird")) Bird(c, PaletteColor(variant == 1 ? 5 : variant == 2 ? 7 : 1), frame == 1, false);
  else if (StartsWith(stem, "Lbird")) Bird(c, Rgb(60, 160, 230), frame == 1, true);
  else if (StartsWith(stem, "demon")) Demon(c, PaletteColor(variant == 1 ? 0 : variant == 2 ? 6 : 3), frame == 2);
  else if (StartsWith(stem, "Ldemon")) Demon(c, Rgb(140, 30, 60), frame == 2);
  else if (StartsWith(stem, "doll")) Doll(c, frame <= 2 ? Rgb(200, 60, 120) : Rgb(90, 60, 200), frame);
  else if (StartsWith(stem, "flower")) Flower(c, variant == 1 ? Rgb(240, 110, 150) : Rgb(170, 120, 250), variant == 1 ? 6 : 5);
  else if (stem == "Rock") Rock(c, HashName(stem));
  else if (stem == "circle") MagicCircle(c, Rgb(120, 220, 255), 5, 0);
  else if (stem == "circle3") MagicCircle(c, Rgb(255, 180, 80), 7, 0.2f);
  else if (StartsWith(stem, "magic")) {
    float w = c.width(), cx = w / 2, cy = c.height() / 2;
    float a = variant * kPi / 8;
    c.Polygon(RegularPolygon(cx, cy, w / 2 - 1.5f, 4, a), Rgb(180, 120, 255, 220));
    c.PolygonOutline(RegularPolygon(cx, cy, w / 2 - 5, 4, a + kPi / 4), 1.5f, Rgb(255, 255, 255));
    c.Circle(cx, cy, 3, Rgb(255, 255, 255));
  } else {
    // Any other stem is drawn as a boss. Variant 1..7 picks that stage's colour, and anything else
    // uses stage 4. Stems containing "-2", "boss2" or "boss3" are lightened 30% toward white.
    Color col = StageColor(variant >= 1 && variant <= 7 ? variant : 4);
    if (stem.find("-2") != std::string::npos || stem.find("boss2") != std::string::npos ||
        stem.find("boss3") != std::string::npos)
      col = Mix(col, Rgb(255, 255, 255), 0.3f);
    Boss(c, font, stem, col);
  }
}

}  // namespace datagen
