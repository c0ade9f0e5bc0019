// A small RGBA drawing surface for placeholder art: antialiased shapes from signed distances,
// gradients, and text through FreeType. Coordinates are global, so a tall picture can be drawn
// in horizontal bands (a canvas covers rows originY .. originY + height - 1).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

Color Rgb(int r, int g, int b, int a = 255);
Color Mix(Color x, Color y, float t);
Color Shade(Color c, float factor);  // scales r, g, b (clamped), keeps alpha
Color WithAlpha(Color c, float a);

struct Point {
  float x = 0, y = 0;
};

class Font;

class Canvas {
 public:
  Canvas(int width, int height, int originY = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  int originY() const { return originY_; }

  void Clear(Color c);
  // Source-over blend of colour c with coverage 0..1 at pixel (x, y) in global coordinates.
  void Blend(int x, int y, Color c, float coverage);
  // Every pixel of the band: paint(x, y) gives the colour, drawn over what is there.
  void Paint(const std::function<Color(float x, float y)>& paint);
  // A shape given by its signed distance (negative inside), antialiased, within a bounding box.
  void Shape(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& dist,
             const std::function<Color(float, float)>& paint);
  void ShapeSolid(float x0, float y0, float x1, float y1, const std::function<float(float, float)>& dist,
                  Color c);

  void FillRect(float x0, float y0, float x1, float y1, Color c);
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Color c);
  void RoundRectOutline(float x0, float y0, float x1, float y1, float radius, float thickness, Color c);
  void Circle(float cx, float cy, float r, Color c);
  void Ring(float cx, float cy, float r, float thickness, Color c);
  void Ellipse(float cx, float cy, float rx, float ry, Color c);
  void Line(float x0, float y0, float x1, float y1, float thickness, Color c);
  void Polygon(const std::vector<Point>& pts, Color c);
  void PolygonOutline(const std::vector<Point>& pts, float thickness, Color c);
  // A glowing orb: soft halo, body, highlight.
  void Orb(float cx, float cy, float r, Color c);

  // Text with its baseline starting at (x, y); outline > 0 draws a dark rim first.
  void Text(Font& font, const std::string& text, float x, float y, int pixelSize, Color c,
            float outline = 0, Color outlineColor = Rgb(0, 0, 0));
  // Text centred in a box, its size chosen to fill the box's height (up to maxSize) and
  // shrunk until it fits the width.
  void TextInBox(Font& font, const std::string& text, float x0, float y0, float x1, float y1, Color c,
                 float outline = 0, Color outlineColor = Rgb(0, 0, 0), int maxSize = 1000);

  // 8-bit straight-alpha RGBA rows of the band.
  std::vector<uint8_t> ToRgba8() const;
  std::vector<uint8_t> ToRgb8() const;  // alpha dropped, over black

 private:
  int width_, height_, originY_;
  std::vector<float> px_;  // premultiplied RGBA
};

std::vector<Point> StarPoints(float cx, float cy, float outer, float inner, int points, float rotation);
std::vector<Point> RegularPolygon(float cx, float cy, float r, int sides, float rotation);

// Signed distances, shared by callers that build their own shapes.
float DistCircle(float x, float y, float cx, float cy, float r);
float DistBox(float x, float y, float x0, float y0, float x1, float y1, float radius);
float DistSegment(float x, float y, float ax, float ay, float bx, float by);
float DistPolygon(float x, float y, const std::vector<Point>& pts);

}  // namespace datagen
