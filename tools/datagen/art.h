// Placeholder pictures: chooses a drawing for each picture of the manifest by its folder and
// name, and encodes it as PNG (alpha 0 around sprite shapes) or JPEG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/manifest.h"

namespace datagen {

class Font;

// Draws and encodes the picture of a manifest entry; false with *error on failure.
bool MakePicture(const Entry& entry, Font& font, std::vector<uint8_t>* file, std::string* error);

// Deterministic helpers shared by the picture and sound makers.
uint32_t HashName(const std::string& s);
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t Next();
  float Uniform();  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_;
};

}  // namespace datagen
