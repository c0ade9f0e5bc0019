// ImageReader: the byte-exact view of a StreamData that the image decoders read through, and the
// size checks they share before allocating.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/graphics/imageload.h"

struct StreamData;

class ImageReader {
  public:
    // Measures the stream (the position of its end) and leaves the position where it was.
    explicit ImageReader(StreamData* stream);

    bool ok() const { return ok_; }
    int64_t size() const { return size_; }
    int64_t tell() const;
    bool seek(int64_t position);
    // Bytes actually read (element size 1, so every stream kind counts bytes).
    size_t readSome(void* buffer, size_t bytes);
    // True only when all the bytes came.
    bool read(void* buffer, size_t bytes) { return readSome(buffer, bytes) == bytes; }
    int64_t remaining() const;
    StreamData* stream() const { return stream_; }

  private:
    StreamData* stream_;
    int64_t size_ = 0;
    bool ok_ = false;
};

// The largest width or height a decoder accepts (graph pieces keep their sizes in 16 bits).
constexpr int64_t kMaxImageSide = 65535;
// The largest pixel buffer a decoder makes by default: run-length and compressed formats can
// describe huge pictures in a few bytes, and every later conversion works in int32 sizes.
constexpr int64_t kMaxImageBytes = int64_t{1} << 28;

// True when width and height are 1..kMaxImageSide and pitch x height is within the byte limit.
bool ImageSizeFits(int64_t width, int64_t height, int64_t pitch);

// Little-endian field readers over a byte buffer.
inline uint16_t LoadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t LoadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Allocates the image's pixel buffer (pitch x height bytes, tracked); null when memory fails.
uint8_t* AllocImagePixels(int64_t pitch, int64_t height);

// Seeks the stream to its start. False when the stream refuses.
bool RewindImageStream(StreamData* stream);
