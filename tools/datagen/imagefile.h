// PNG and JPEG encoding and decoding in memory (libpng's simplified API, libjpeg).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom
};

bool EncodePng(int width, int height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>* out);

// Encodes a picture of any height in bands: fill(y0, rows, rgb) writes rows × width × 3 bytes.
bool EncodeJpeg(int width, int height, int quality,
                const std::function<void(int y0, int rows, uint8_t* rgb)>& fill, std::vector<uint8_t>* out);

bool DecodePng(const std::vector<uint8_t>& data, Image* out, std::string* error);
bool DecodeJpeg(const std::vector<uint8_t>& data, Image* out, std::string* error);  // alpha 255

}  // namespace datagen
