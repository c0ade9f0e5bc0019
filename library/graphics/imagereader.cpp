// ImageReader over StreamData, and the size checks and pixel allocation shared by the decoders.
#include "library/graphics/imagereader.h"

#include "library/core/fileaccess.h"
#include "library/core/memory.h"

// The size is found by seeking to the end and then back to where the stream stood. ok_ is set only
// when all three functions are present and every step succeeds.
ImageReader::ImageReader(StreamData* stream) : stream_(stream) {
    if (!stream_ || !stream_->functions.tell || !stream_->functions.seek || !stream_->functions.read) return;
    const uintptr_t h = stream_->handle;
    const int64_t here = stream_->functions.tell(h);
    if (here < 0 || stream_->functions.seek(h, 0, kFileSeekEnd) != 0) return;
    const int64_t end = stream_->functions.tell(h);
    if (end < 0 || stream_->functions.seek(h, here, kFileSeekSet) != 0) return;
    size_ = end;
    ok_ = true;
}

int64_t ImageReader::tell() const {
    return stream_->functions.tell(stream_->handle);
}

bool ImageReader::seek(int64_t position) {
    // Only positions from 0 to the measured size are accepted, and the move counts only when tell
    // then reports the same position.
    if (position < 0 || position > size_) return false;
    return stream_->functions.seek(stream_->handle, position, kFileSeekSet) == 0 && tell() == position;
}

size_t ImageReader::readSome(void* buffer, size_t bytes) {
    if (bytes == 0) return 0;
    const int64_t got = stream_->functions.read(buffer, 1, bytes, stream_->handle);
    // A negative or zero count from read gives 0, and a count above the request is clamped to it.
    if (got <= 0) return 0;
    return static_cast<size_t>(got) > bytes ? bytes : static_cast<size_t>(got);
}

int64_t ImageReader::remaining() const {
    const int64_t here = tell();
    // A failed tell or a position beyond the measured end gives 0.
    return here < 0 || here > size_ ? 0 : size_ - here;
}

bool RewindImageStream(StreamData* stream) {
    return stream && stream->functions.seek && stream->functions.seek(stream->handle, 0, kFileSeekSet) == 0;
}

namespace {

int64_t g_maxImageBytes = kMaxImageBytes;

} // namespace

void SetImageByteLimit(int64_t bytes) {
    // Zero, negative values, and values at or above kMaxImageBytes restore the default.
    g_maxImageBytes = bytes > 0 && bytes < kMaxImageBytes ? bytes : kMaxImageBytes;
}

int64_t GetImageByteLimit() {
    return g_maxImageBytes;
}

bool ImageSizeFits(int64_t width, int64_t height, int64_t pitch) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide && pitch > 0 &&
           pitch * height <= g_maxImageBytes;
}

uint8_t* AllocImagePixels(int64_t pitch, int64_t height) {
    // Allocation is refused when pitch times height exceeds the current limit, the same bound
    // ImageSizeFits applies.
    if (pitch <= 0 || height <= 0 || pitch * height > g_maxImageBytes) return nullptr;
    return static_cast<uint8_t*>(SV_ALLOC(static_cast<size_t>(pitch * height)));
}
