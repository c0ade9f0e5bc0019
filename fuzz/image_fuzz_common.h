// Shared body of the image decoder fuzz targets: decode from a memory stream, then read every pixel
// the image claims to have through the conversions that graphs and memory images use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/core/fileaccess.h"
#include "library/core/memory.h"
#include "library/graphics/imageload.h"
#include "library/graphics/memimg.h"
#include "library/graphics/pixelconvert.h"

inline int FuzzImageDecoder(ImageDecoder decoder, const uint8_t* data, size_t size) {
    // Small pictures only: a few header bytes can ask for hundreds of megabytes of zeros, and each
    // picture is then converted into a memory image four times its size.
    SetImageByteLimit(int64_t{1} << 20);
    const uintptr_t handle = OpenMemoryStream(data, size);
    if (!handle) return 0;
    StreamData sd{*GetMemoryStreamFunctions(), handle};
    GraphImage image{};
    if (decoder(&sd, &image) == 0) {
        // Every row and pixel the record describes must be readable.
        MEMIMG mem{};
        if (CreateMemImg(&mem, image.width, image.height, -1, 0, 1, 0, 1, 1) == 0) {
            TransferImageToMemImg(&image, nullptr, &mem, 0, 0, image.width, image.height, 0, 0, 0);
            ReleaseMemImg(&mem);
        }
        DibInfo info;
        uint8_t* bits = nullptr;
        if (GraphImageToDibBits(&image, &info, &bits, 1) == 1) FreeMemory(bits);
    }
    ReleaseGraphImage(&image);
    CloseMemoryStream(handle);
    return 0;
}
