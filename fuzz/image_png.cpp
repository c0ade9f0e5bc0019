// Fuzz target: the PNG decoder on arbitrary bytes from a memory stream.
#include "image_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Mutated chunks keep their old checksums; reading them anyway lets the fuzzer reach the decoder.
    SetPngChecksumChecks(0);
    return FuzzImageDecoder(LoadPngGraphImage, data, size);
}
