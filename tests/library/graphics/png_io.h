// Pictures the tests keep or leave behind for a look: 0xAARRGGBB pixels to and from PNG files.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes w by h pixels, packed rows top to bottom (stride 0), as a PNG. On a little-endian machine
// a 0xAARRGGBB word lies in memory as B, G, R, A, which is why the format is BGRA. Returns false
// when libpng fails.
inline bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, path.c_str(), 0, argb.data(), 0, nullptr) != 0;
}

inline bool ReadPng(const std::string& path, std::vector<uint32_t>* argb, int* w, int* h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The format is set after the header is read, so libpng turns whatever the file holds into
    // BGRA words.
    image.format = PNG_FORMAT_BGRA;
    *w = int(image.width);
    *h = int(image.height);
    // Sized before finish_read, which fills w*h packed words.
    argb->assign(size_t(*w) * size_t(*h), 0);
    return png_image_finish_read(&image, nullptr, argb->data(), 0, nullptr) != 0;
}
