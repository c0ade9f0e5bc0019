// Fuzz target: the JPEG decoder on arbitrary bytes from a memory stream.
#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageDecoder(LoadJpegGraphImage, data, size);
}
