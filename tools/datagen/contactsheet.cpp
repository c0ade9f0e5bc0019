// Contact sheets of generated pictures.
#include "tools/datagen/contactsheet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/datagen/canvas.h"
#include "tools/datagen/font.h"
#include "tools/datagen/imagefile.h"

namespace datagen {

namespace fs = std::filesystem;

// Collects every file under a folder whose extension is exactly ".png" or ".jpg" and whose full
// path contains a filter string, sorts the paths, and draws them seventy at a time into a 10 by 7
// grid of cells, one Canvas per page. Each cell gets a checkerboard background, then the picture
// decoded with the PNG or JPEG decoder and scaled by nearest sampling, then the file name
// underneath in the label font. Each page is encoded and written before the next is drawn, so an
// error leaves the earlier pages on disk. Returns the number of pages, which is 0 when nothing
// matches, or -1 with *error set.
int WriteContactSheets(const std::string& root, const std::string& filter, const std::string& outPrefix,
                       std::string* error) {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable folder from throwing; the loop stops at
  // the first error and the check below reports it.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string ext = it->path().extension().string();
    if ((ext == ".png" || ext == ".jpg") && it->path().string().find(filter) != std::string::npos)
      files.push_back(it->path());
  }
  if (ec) {
    *error = "cannot list " + root + ": " + ec.message();
    return -1;
  }
  // Sorting fixes the order of cells and pages, so two runs over the same tree give the same
  // sheets.
  std::sort(files.begin(), files.end());
  // With no font file the Font is not ok() and labels are skipped, but the pictures are still
  // drawn.
  Font font(FindLabelFontFile());
  // Every cell is 140 pixels square plus a 14-pixel label strip, so a page is 1400 by 1078 pixels.
  const int cols = 10, rows = 7, cell = 140, label = 14;
  const int perPage = cols * rows;
  int pages = 0;
  for (size_t first = 0; first < files.size(); first += perPage) {
    Canvas sheet(cols * cell, rows * (cell + label));
    sheet.Clear(Rgb(40, 40, 48));
    for (size_t k = first; k < std::min(files.size(), first + perPage); ++k) {
      int i = static_cast<int>(k - first);
      // Example: the 24th file of a page has i = 23, which is column 3 and row 2, so x0 = 420 and
      // y0 = 308.
      int x0 = (i % cols) * cell, y0 = (i / cols) * (cell + label);
      std::ifstream in(files[k], std::ios::binary);
      // An unreadable file gives empty data, the decoder then fails, and the cell shows only the
      // checkerboard with its name in red.
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Image img;
      std::string why;
      bool ok = files[k].extension() == ".png" ? DecodePng(data, &img, &why) : DecodeJpeg(data, &img, &why);
      // Alternating 8-pixel squares in two greys, inside a 2-pixel margin, show where the picture
      // is transparent.
      for (int y = 0; y < cell - 4; ++y)
        for (int x = 0; x < cell - 4; ++x)
          sheet.Blend(x0 + 2 + x, y0 + 2 + y, ((x / 8 + y / 8) % 2) ? Rgb(90, 90, 100) : Rgb(130, 130, 140), 1);
      if (ok && img.width > 0 && img.height > 0) {
        // The factor fits the picture into 136 by 136 but is capped at 4: a 32 by 32 sprite gets
        // min(4, 4.25) = 4 and becomes 128 by 128, while a 272 by 136 picture gets 0.5 and becomes
        // 136 by 68.
        float scale = std::min(4.0f, std::min((cell - 4.0f) / img.width, (cell - 4.0f) / img.height));  // small sprites enlarged
        int w = std::max(1, static_cast<int>(img.width * scale)), h = std::max(1, static_cast<int>(img.height * scale));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            // Nearest sample is enough to judge the art.
            int sx = std::min(img.width - 1, static_cast<int>(x / scale));
            // The clamps keep the rounded source index inside the picture at the right and bottom
            // edges.
            int sy = std::min(img.height - 1, static_cast<int>(y / scale));
            const uint8_t* p = &img.rgba[(static_cast<size_t>(sy) * img.width + sx) * 4];
            sheet.Blend(x0 + 2 + x, y0 + 2 + y, Rgb(p[0], p[1], p[2], p[3]), 1);
          }
      }
      std::string name = files[k].filename().string();
      // The baseline sits 3 pixels above the bottom of the label strip, at y0 + 151, with 10-pixel
      // text.
      if (font.ok())
        sheet.Text(font, name, x0 + 3, y0 + cell + label - 3, 10, ok ? Rgb(230, 230, 230) : Rgb(255, 80, 80));
    }
    std::vector<uint8_t> png;
    ++pages;
    // Pages are numbered from 1, so the first page is outPrefix + "-1.png".
    std::string out = outPrefix + "-" + std::to_string(pages) + ".png";
    if (!EncodePng(sheet.width(), sheet.height(), sheet.ToRgba8(), &png)) {
      *error = "cannot encode " + out;
      return -1;
    }
    std::ofstream o(out, std::ios::binary);
    o.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // The stream's state after the write catches a file that could not be opened as well as a
    // failed write.
    if (!o) {
      *error = "cannot write " + out;
      return -1;
    }
  }
  return pages;
}

}  // namespace datagen
