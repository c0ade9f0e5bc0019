// The label font: a face from Debian's packages located through fontconfig, rendered with
// FreeType. One Font per thread (FreeType faces are not shared between threads).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace datagen {

// Finds the font file once (DejaVu Sans Bold, else the IPA gothic); empty when neither exists.
std::string FindLabelFontFile();

class Font {
 public:
  // Opens the face; ok() is false when the file cannot be read.
  explicit Font(const std::string& file);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  bool ok() const { return face_ != nullptr; }

  // Advance width of the text in pixels at a size; ascent and descent of the face at that size.
  float Measure(const std::string& text, int pixelSize);
  float Ascent(int pixelSize);
  float Descent(int pixelSize);

  // Calls plot(x, y, coverage) for every covered pixel of the text with its baseline at (x, y).
  void Render(const std::string& text, float x, float y, int pixelSize,
              const std::function<void(int, int, float)>& plot);

 private:
  bool SetSize(int pixelSize);
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  int size_ = 0;
};

}  // namespace datagen
