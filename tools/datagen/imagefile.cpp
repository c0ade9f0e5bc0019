// PNG and JPEG in memory.
#include "tools/datagen/imagefile.h"

#include <png.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace datagen {

// Two passes: a call with a null buffer reports the size needed, the second writes into a buffer
// of that size, and the last resize trims to the bytes written. rgba must hold width × height × 4
// bytes, with stride 0 meaning rows packed without padding.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgba, std::vector<uint8_t>* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return false;
  out->resize(size);
  if (!png_image_write_to_memory(&image, out->data(), &size, 0, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->resize(size);
  return true;
}

bool DecodePng(const std::vector<uint8_t>& data, Image* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
    *error = image.message;
    return false;
  }
  // The format is set after the header is read so that libpng converts any stored layout to 8-bit
  // RGBA; PNG_IMAGE_SIZE then gives width × height × 4, such as 4096 bytes for 32 by 32.
  image.format = PNG_FORMAT_RGBA;
  out->width = image.width;
  out->height = image.height;
  out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

namespace {

// mgr is the first member, so the jpeg_error_mgr pointer that libjpeg stores in info->err can be
// cast back to the whole JpegError.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error_exit, which ends the process: the message is saved and control
// jumps back to the setjmp in the calling encoder or decoder.
void OnJpegError(j_common_ptr info) {
  JpegError* err = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, err->message);
  longjmp(err->jump, 1);
}

}  // namespace

bool EncodeJpeg(int width, int height, int quality,
                const std::function<void(int, int, uint8_t*)>& fill, std::vector<uint8_t>* out) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  std::vector<uint8_t> band;
  // setjmp returns nonzero only when OnJpegError jumps back, and then the partial state and the
  // output memory are released.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates and grows mem itself while compressing; it is released with free after being
  // copied out.
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Bands bound memory whatever the height: at width 1920 one band is 1920 × 3 × 240 = 1,382,400
  // bytes.
  const int bandRows = 240;
  band.resize(static_cast<size_t>(width) * 3 * bandRows);
  for (int y0 = 0; y0 < height; y0 += bandRows) {
    // The last band may be short: a height of 500 gives bands of 240, 240 and 20 rows.
    int rows = std::min(bandRows, height - y0);
    fill(y0, rows, band.data());
    for (int r = 0; r < rows; ++r) {
      JSAMPROW row = band.data() + static_cast<size_t>(r) * width * 3;
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
  }
  jpeg_finish_compress(&cinfo);
  out->assign(mem, mem + memSize);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  return true;
}

bool DecodeJpeg(const std::vector<uint8_t>& data, Image* out, std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  std::vector<uint8_t> row;
  if (setjmp(err.jump)) {
    *error = err.message;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Set between the header and the start of decompression so that grey pictures also come out as
  // three bytes per pixel.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out->width = cinfo.output_width;
  out->height = cinfo.output_height;
  // The buffer is filled with 255 first, so the alpha byte of every pixel stays opaque while only
  // the RGB bytes are copied in.
  out->rgba.assign(static_cast<size_t>(out->width) * out->height * 4, 255);
  row.resize(static_cast<size_t>(out->width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Read before jpeg_read_scanlines, which advances output_scanline.
    size_t y = cinfo.output_scanline;
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&cinfo, &p, 1);
    for (int x = 0; x < out->width; ++x)
      std::memcpy(&out->rgba[(y * out->width + x) * 4], &row[x * 3], 3);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace datagen
