// The JPEG loader over libjpeg: grey and colour pictures, read through a source manager of our own
// over the stream; a truncated file decodes with its end made up, an empty one fails.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "library/core/memory.h"
#include "library/graphics/imagereader.h"

namespace {

constexpr size_t kJpegBufferSize = 4096;
// Working memory libjpeg may take for one picture (large progressive files need whole-image buffers).
constexpr long kJpegMemoryLimit = 256L * 1024 * 1024;

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct JpegSource {
    jpeg_source_mgr pub; // first: libjpeg sees only this part
    JOCTET* buffer;
    boolean startOfFile;
    ImageReader* reader;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    longjmp(err->jump, 1);
}

// Every file offered to the decoder table passes here first; its complaints are not printed.
void JpegOutputSilent(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    int64_t want = src->reader->remaining();
    if (want > static_cast<int64_t>(kJpegBufferSize)) want = kJpegBufferSize;
    size_t got = want > 0 ? src->reader->readSome(src->buffer, static_cast<size_t>(want)) : 0;
    if (got == 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = FALSE;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        JpegFillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

void SetJpegStreamSource(j_decompress_ptr cinfo, ImageReader* reader) {
    if (!cinfo->src) {
        auto* src = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                        JPOOL_PERMANENT, sizeof(JpegSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                      JPOOL_PERMANENT, kJpegBufferSize));
        cinfo->src = &src->pub;
    }
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->reader = reader;
}

} // namespace

// One function with raw pointers only: a long jump out of libjpeg skips no destructor.
int LoadJpegGraphImage(StreamData* stream, GraphImage* out) {
    ImageReader rd(stream);
    if (!rd.ok()) return -1;
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegErrorExit;
    jerr.pub.output_message = JpegOutputSilent;
    uint8_t* volatile pixels = nullptr;
    if (setjmp(jerr.jump)) {
        SV_FREE(pixels);
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
    SetJpegStreamSource(&cinfo, &rd);
    jpeg_read_header(&cinfo, TRUE);
    // Sizes are checked before libjpeg sets up its buffers for the whole picture.
    jpeg_calc_output_dimensions(&cinfo);
    if (!ImageSizeFits(cinfo.output_width, cinfo.output_height,
                       int64_t{cinfo.output_components} * cinfo.output_width))
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&cinfo);
    // Only grey and colour pictures: four-channel (CMYK) output has no 24-bit reading.
    const int comps = cinfo.output_components;
    if (comps != 1 && comps != 3) ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    const int64_t stride = int64_t{comps} * cinfo.output_width;
    if (!ImageSizeFits(cinfo.output_width, cinfo.output_height, stride)) ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 static_cast<JDIMENSION>(stride), 1);
    pixels = AllocImagePixels(stride, cinfo.output_height);
    if (!pixels) ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int64_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, line, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EOF);
        uint8_t* d = pixels + y * stride;
        if (comps == 1) {
            std::memcpy(d, line[0], static_cast<size_t>(stride));
        } else {
            for (int64_t x = 0; x < stride; x += 3) {
                d[x] = line[0][x + 2];
                d[x + 1] = line[0][x + 1];
                d[x + 2] = line[0][x];
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    GraphImage img{};
    if (comps == 1)
        SetColorDataGray8(&img.colorData);
    else
        SetColorData24Rgb(&img.colorData);
    img.width = static_cast<int32_t>(cinfo.output_width);
    img.height = static_cast<int32_t>(cinfo.output_height);
    img.pitch = static_cast<int32_t>(stride);
    img.pixels = pixels;
    jpeg_destroy_decompress(&cinfo);
    *out = img;
    return 0;
}
