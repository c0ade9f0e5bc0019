// Fixture writers for PNG and JPEG (through libpng's and libjpeg's encoders) and the vector stream.
#include "image_fixtures.h"

#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

namespace {

void PngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

int64_t VsTell(uintptr_t h) {
    return static_cast<int64_t>(reinterpret_cast<VectorStream*>(h)->position);
}

int VsSeek(uintptr_t h, int64_t offset, int origin) {
    auto* s = reinterpret_cast<VectorStream*>(h);
    int64_t base = origin == 0   ? 0
                   : origin == 1 ? static_cast<int64_t>(s->position)
                                 : static_cast<int64_t>(s->data.size());
    int64_t t = base + offset;
    if (t < 0) t = 0;
    if (t > static_cast<int64_t>(s->data.size())) t = static_cast<int64_t>(s->data.size());
    s->position = static_cast<size_t>(t);
    return 0;
}

int64_t VsRead(void* buffer, size_t size, size_t count, uintptr_t h) {
    auto* s = reinterpret_cast<VectorStream*>(h);
    const size_t left = s->data.size() - s->position;
    if (size == 0 || left == 0) return 0;
    size_t n = count;
    if (size * count > left) n = left / size;
    if (n == 0) {
        if (s->kind == 1) return 0;
        std::memcpy(buffer, s->data.data() + s->position, left);
        s->position = s->data.size();
        return 1;
    }
    std::memcpy(buffer, s->data.data() + s->position, n * size);
    s->position += n * size;
    return static_cast<int64_t>(n);
}

int VsEof(uintptr_t h) {
    auto* s = reinterpret_cast<VectorStream*>(h);
    return s->position >= s->data.size() ? 1 : 0;
}

int VsIdle(uintptr_t) {
    return 1;
}
int VsClose(uintptr_t) {
    return 0;
}

} // namespace

StreamData VectorStream::stream() {
    StreamData sd{};
    sd.functions = StreamFunctions{VsTell, VsSeek, VsRead, VsEof, VsIdle, VsClose};
    sd.handle = reinterpret_cast<uintptr_t>(this);
    return sd;
}

Bytes MakePng(int width, int height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
              const std::vector<uint8_t>& paletteRgb, const Bytes& trns, bool interlaced) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    for (size_t i = 0; i + 2 < paletteRgb.size(); i += 3)
        pal.push_back(png_color{paletteRgb[i], paletteRgb[i + 1], paletteRgb[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    if (!trns.empty()) {
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        } else {
            png_color_16 c{};
            c.gray = trns[0];
            c.red = trns[0];
            c.green = trns.size() > 1 ? trns[1] : 0;
            c.blue = trns.size() > 2 ? trns[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &c);
        }
    }
    png_write_info(png, info);
    std::vector<png_bytep> ptrs;
    for (const Bytes& r : rows)
        ptrs.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(int width, int height, int components, const Bytes& samples, int quality) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(samples.data() + static_cast<size_t>(c.next_scanline) * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(mem, mem + size);
    free(mem);
    return out;
}
