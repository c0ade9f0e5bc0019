// Drawing primitives of the placeholder art.
#include "tools/datagen/canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/font.h"

namespace datagen {

namespace {
constexpr float kPi = 3.14159265358979f;
// Limits v to [0, 1]; used for coverage, alpha and channel values.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

// Maps 0..255 to 0..1, so 128 becomes about 0.502.
Color Rgb(int r, int g, int b, int a) { return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// Linear per channel including alpha; t = 0 gives x and t = 1 gives y. t is not clamped.
Color Mix(Color x, Color y, float t) {
  return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Shade(Color c, float f) { return Color{Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f), c.a}; }

Color WithAlpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// Negative inside the circle, zero on its edge.
float DistCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Shrinks the half-sizes by the radius, measures to that inner box, then subtracts the radius to
// round the corners. For box 0..10 with radius 2, the point (12, 5) gives qx = 4 and qy = -3, so
// the distance is 4 - 2 = 2.
float DistBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Projects onto the segment with the parameter clamped to [0, 1]. A zero-length segment gives the
// distance to a.
float DistSegment(float x, float y, float ax, float ay, float bx, float by) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
  return std::hypot(px - dx * t, py - dy * t);
}

// The magnitude is the smallest distance to any edge. The sign flips for each edge that a
// horizontal ray through y crosses on one side, so the result is negative inside. At least one
// vertex is required.
float DistPolygon(float x, float y, const std::vector<Point>& v) {
  size_t n = v.size();
  float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
  float s = 1;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = x - v[i].x, wy = y - v[i].y;
    float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Makes 2 * points vertices alternating outer and inner, pi / points apart. With rotation 0 the
// first vertex is at (cx, cy - outer).
std::vector<Point> StarPoints(float cx, float cy, float outer, float inner, int points, float rotation) {
  std::vector<Point> p;
  for (int i = 0; i < points * 2; ++i) {
    float r = (i % 2) ? inner : outer;
    float a = rotation - kPi / 2 + i * kPi / points;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// With rotation 0 the first vertex is at (cx, cy - r), and vertices are 2pi / sides apart.
std::vector<Point> RegularPolygon(float cx, float cy, float r, int sides, float rotation) {
  std::vector<Point> p;
  for (int i = 0; i < sides; ++i) {
    float a = rotation - kPi / 2 + i * 2 * kPi / sides;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// Starts with all floats at zero, which is transparent black.
Canvas::Canvas(int width, int height, int originY)
    : width_(width), height_(height), originY_(originY), px_(static_cast<size_t>(width) * height * 4, 0.0f) {}

// Stored premultiplied: Rgb(255, 0, 0, 128) is stored as r 0.502 and a 0.502.
void Canvas::Clear(Color c) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = c.r * c.a;
    px_[i + 1] = c.g * c.a;
    px_[i + 2] = c.b * c.a;
    px_[i + 3] = c.a;
  }
}

// Converts the global y to a band row and ignores pixels outside the band. The straight colour is
// multiplied by the effective alpha, and the destination is scaled by 1 - alpha.
void Canvas::Blend(int x, int y, Color c, float coverage) {
  int row = y - originY_;
  if (x < 0 || x >= width_ || row < 0 || row >= height_) return;
  float a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  float* p = &px_[(static_cast<size_t>(row) * width_ + x) * 4];
  float k = 1 - a;
  p[0] = c.r * a + p[0] * k;
  p[1] = c.g * a + p[1] * k;
  p[2] = c.b * a + p[2] * k;
  p[3] = a + p[3] * k;
}

// Samples paint at pixel centres with full coverage.
void Canvas::Paint(const std::function<Color(float, float)>& paint) {
  for (int row = 0; row < height_; ++row)
    for (int x = 0; x < width_; ++x) Blend(x, originY_ + row, paint(x + 0.5f, originY_ + row + 0.5f), 1);
}

// Pads the box by one pixel and clips it to the band. Coverage 0.5 - distance gives a one-pixel
// ramp: a centre on the edge gets 0.5, and half a pixel inside gets 1.
void Canvas::Shape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& dist,
                   const std::function<Color(float, float)>& paint) {
  int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  int ix1 = std::min(width_ - 1, static_cast<int>(std::ceil(x1)) + 1);
  int iy0 = std::max(originY_, static_cast<int>(std::floor(y0)) - 1);
  int iy1 = std::min(originY_ + height_ - 1, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y <= iy1; ++y)
    for (int x = ix0; x <= ix1; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float cov = Clamp01(0.5f - dist(fx, fy));
      if (cov > 0) Blend(x, y, paint(fx, fy), cov);
    }
}

void Canvas::ShapeSolid(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& dist,
                        Color c) {
  Shape(x0, y0, x1, y1, dist, [c](float, float) { return c; });
}

// A box with zero radius has square corners.
void Canvas::FillRect(float x0, float y0, float x1, float y1, Color c) { RoundRect(x0, y0, x1, y1, 0, c); }

void Canvas::RoundRect(float x0, float y0, float x1, float y1, float radius, Color c) {
  ShapeSolid(x0, y0, x1, y1, [=](float x, float y) { return DistBox(x, y, x0, y0, x1, y1, radius); }, c);
}

// The stroke is inset by half its thickness, so its outer edge lies on the rectangle. The inner
// radius is reduced by the same amount, down to 0.
void Canvas::RoundRectOutline(float x0, float y0, float x1, float y1, float radius, float t, Color c) {
  ShapeSolid(x0, y0, x1, y1,
             [=](float x, float y) {
               float d = DistBox(x, y, x0 + t / 2, y0 + t / 2, x1 - t / 2, y1 - t / 2, std::max(0.0f, radius - t / 2));
               return std::fabs(d) - t / 2;
             },
             c);
}

void Canvas::Circle(float cx, float cy, float r, Color c) {
  ShapeSolid(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return DistCircle(x, y, cx, cy, r); }, c);
}

// A band of width t centred on radius r; the box is padded by a full t.
void Canvas::Ring(float cx, float cy, float r, float t, Color c) {
  ShapeSolid(cx - r - t, cy - r - t, cx + r + t, cy + r + t,
             [=](float x, float y) { return std::fabs(DistCircle(x, y, cx, cy, r)) - t / 2; }, c);
}

// Distance is approximated as (k - 1) / |grad k|, where |grad k| = g / k. On the x axis one pixel
// outside the ellipse this gives exactly 1. At the centre g is 0, so it returns -min(rx, ry),
// which means full coverage.
void Canvas::Ellipse(float cx, float cy, float rx, float ry, Color c) {
  ShapeSolid(cx - rx, cy - ry, cx + rx, cy + ry,
             [=](float x, float y) {
               float nx = (x - cx) / rx, ny = (y - cy) / ry;
               float k = std::hypot(nx, ny);
               // First-order distance: exact on the axes, close enough elsewhere for sprites.
               float gx = nx / rx, gy = ny / ry;
               float g = std::hypot(gx, gy);
               return g > 0 ? (k - 1) * k / g : -std::min(rx, ry);
             },
             c);
}

// Distance to the segment gives round caps at both ends.
void Canvas::Line(float x0, float y0, float x1, float y1, float t, Color c) {
  ShapeSolid(std::min(x0, x1) - t, std::min(y0, y1) - t, std::max(x0, x1) + t, std::max(y0, y1) + t,
             [=](float x, float y) { return DistSegment(x, y, x0, y0, x1, y1) - t / 2; }, c);
}

// Axis-aligned bounds; pts must not be empty.
static void Bounds(const std::vector<Point>& pts, float* x0, float* y0, float* x1, float* y1) {
  *x0 = *x1 = pts[0].x;
  *y0 = *y1 = pts[0].y;
  for (const Point& p : pts) {
    *x0 = std::min(*x0, p.x), *x1 = std::max(*x1, p.x);
    *y0 = std::min(*y0, p.y), *y1 = std::max(*y1, p.y);
  }
}

void Canvas::Polygon(const std::vector<Point>& pts, Color c) {
  // Fewer than three points draws nothing; this also keeps Bounds and DistPolygon off an empty
  // list.
  if (pts.size() < 3) return;
  float x0, y0, x1, y1;
  Bounds(pts, &x0, &y0, &x1, &y1);
  // Capturing pts by reference is fine because Shape finishes drawing before returning.
  ShapeSolid(x0, y0, x1, y1, [&pts](float x, float y) { return DistPolygon(x, y, pts); }, c);
}

void Canvas::PolygonOutline(const std::vector<Point>& pts, float t, Color c) {
  if (pts.size() < 3) return;
  float x0, y0, x1, y1;
  Bounds(pts, &x0, &y0, &x1, &y1);
  // A band of width t centred on the polygon edge.
  ShapeSolid(x0 - t, y0 - t, x1 + t, y1 + t, [&pts, t](float x, float y) { return std::fabs(DistPolygon(x, y, pts)) - t / 2; },
             c);
}

void Canvas::Orb(float cx, float cy, float r, Color c) {
  // Halo fading out to r, a body of 0.7 r, a white core shifted up-left.
  Shape(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) { return DistCircle(x, y, cx, cy, r); },
        [=](float x, float y) {
          float d = std::hypot(x - cx, y - cy) / r;
          // The halo stays at 0.8 of alpha up to d ≈ 0.545, where (1 - d) * 2.2 reaches 1, then
          // fades to 0 at r.
          return WithAlpha(c, c.a * Clamp01((1 - d) * 2.2f) * 0.8f);
        });
  float body = r * 0.72f;
  Shape(cx - body, cy - body, cx + body, cy + body, [=](float x, float y) { return DistCircle(x, y, cx, cy, body); },
        [=](float x, float y) {
          // The highlight centre sits 0.3 body radii up-left of centre. The colour blends from
          // white to c, reaching c at about 0.91 body radii from the highlight.
          float d = std::hypot(x - cx + body * 0.3f, y - cy + body * 0.3f) / body;
          return Mix(Rgb(255, 255, 255), c, Clamp01(d * 1.1f));
        });
}

void Canvas::Text(Font& font, const std::string& text, float x, float y, int size, Color c, float outline,
                  Color outlineColor) {
  if (outline > 0) {
    int o = static_cast<int>(std::ceil(outline));
    for (int dy = -o; dy <= o; ++dy)
      for (int dx = -o; dx <= o; ++dx) {
        if (dx == 0 && dy == 0) continue;
        if (dx * dx + dy * dy > outline * outline + 0.5f) continue;
        font.Render(text, x + dx, y + dy, size, [&](int px, int py, float cov) { Blend(px, py, outlineColor, cov); });
      }
  }
  font.Render(text, x, y, size, [&](int px, int py, float cov) { Blend(px, py, c, cov); });
}

void Canvas::TextInBox(Font& font, const std::string& text, float x0, float y0, float x1, float y1, Color c,
                       float outline, Color outlineColor, int maxSize) {
  // The usable box excludes the outline on each side; boxes of one pixel or less, or empty text,
  // draw nothing.
  float bw = x1 - x0 - 2 * outline, bh = y1 - y0 - 2 * outline;
  if (bw <= 1 || bh <= 1 || text.empty()) return;
  // Cap height is about 0.73 of the pixel size in the label faces; fill the box height.
  int size = std::min(maxSize, static_cast<int>(bh / 0.92f));
  while (size > 6 && font.Measure(text, size) > bw) --size;
  // The text is centred horizontally on its measured width. The baseline is placed so the
  // ascent-to-descent span is centred vertically.
  float w = font.Measure(text, size);
  float asc = font.Ascent(size), desc = font.Descent(size);
  float x = x0 + (x1 - x0 - w) / 2;
  float base = y0 + (y1 - y0 + asc - desc) / 2;
  // Keep digits and capitals visually centred: the ascent includes room for accents.
  base -= (asc - 0.73f * size) * 0.5f;
  Text(font, text, x, base, size, c, outline, outlineColor);
}

std::vector<uint8_t> Canvas::ToRgba8() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  for (size_t i = 0; i < out.size(); i += 4) {
    float a = px_[i + 3];
    if (a <= 0.5f / 255) {
      out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
      continue;
    }
    // Un-premultiplies by dividing each colour channel by alpha. Pixels with less than half a
    // level of alpha become all zero.
    for (int k = 0; k < 3; ++k) out[i + k] = static_cast<uint8_t>(std::lround(Clamp01(px_[i + k] / a) * 255));
    out[i + 3] = static_cast<uint8_t>(std::lround(Clamp01(a) * 255));
  }
  return out;
}

// Premultiplied channels are written directly, which is the same as compositing over black.
std::vector<uint8_t> Canvas::ToRgb8() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0, j = 0; j < out.size(); i += 4, j += 3)
    for (int k = 0; k < 3; ++k) out[j + k] = static_cast<uint8_t>(std::lround(Clamp01(px_[i + k]) * 255));
  return out;
}

}  // namespace datagen
