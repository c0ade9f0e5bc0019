// Pictures loaded from files, drawn through the public functions and read back from the presented
// frame, on the DirectDraw path and in software rendering mode alike.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "image_fixtures.h"
#include "library/core/archivepack.h"
#include "library/graphics/graph.h"
#include "screen_fixture.h"

using namespace screentest;

namespace {

// An 8 x 8 24-bit picture: red x * 32, green y * 32, blue 0x40.
Bytes Picture(int w = 8, int h = 8) {
    Bytes px;
    const int pad = (4 - (w * 3) % 4) % 4;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            px.push_back(0x40);
            px.push_back(uint8_t(y * 32));
            px.push_back(uint8_t(x * 32));
        }
        px.insert(px.end(), size_t(pad), 0);
    }
    return MakeBmp(w, h, 24, 0, {}, px);
}
uint32_t PictureAt(int x, int y) { return uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 0x40; }

// Each channel within tol of the expected one.
::testing::AssertionResult Near(uint32_t got, uint32_t want, int tol = 8) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(got >> s & 255) - int(want >> s & 255)) > tol)
        {
            char text[48];
            std::snprintf(text, sizeof text, "got 0x%06x, want 0x%06x", got, want);
            return ::testing::AssertionFailure() << text;
        }
    return ::testing::AssertionSuccess();
}

uint64_t Checksum(const std::vector<uint32_t>& f) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : f) h = (h ^ p) * 1099511628211ull;
    return h;
}

// Golden pictures: the part of the frame a scene draws on, kept as a PNG beside this file. A missing
// picture is made from the frame of the run (check it in after looking at it); a picture that
// differs is explained by the differing pixels and left, with a picture of the differences, in the
// folder the tests run in.
const std::filesystem::path kRunFolder = std::filesystem::current_path();

struct Crop {
    int x, y, w, h;
};

std::vector<uint32_t> Cut(const std::vector<uint32_t>& f, const Crop& c) {
    std::vector<uint32_t> out;
    for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x) out.push_back(f[size_t(y) * 640 + size_t(x)]);
    return out;
}

bool WritePicture(const std::string& path, int w, int h, const std::vector<uint32_t>& px) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    for (uint32_t p : px) {
        rgb.push_back(uint8_t(p >> 16));
        rgb.push_back(uint8_t(p >> 8));
        rgb.push_back(uint8_t(p));
    }
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool ReadPicture(const std::string& path, int* w, int* h, std::vector<uint32_t>* px) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    *w = int(image.width);
    *h = int(image.height);
    px->clear();
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        px->push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    return true;
}

::testing::AssertionResult MatchesPicture(const std::string& scene, const std::string& path,
                                          const std::vector<uint32_t>& frame, const Crop& c) {
    const std::vector<uint32_t> got = Cut(frame, c);
    const std::string file = std::string(SV_TEST_SOURCE_DIR) + "/golden/" + scene + ".png";
    int w = 0, h = 0;
    std::vector<uint32_t> want;
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(std::string(SV_TEST_SOURCE_DIR) + "/golden");
        // Both paths may make it at once: each writes a file of its own and renames it.
        const std::string part = file + "." + path;
        if (!WritePicture(part, c.w, c.h, got)) return ::testing::AssertionFailure() << "cannot write " << file;
        std::filesystem::rename(part, file);
        std::printf("made the golden picture %s\n", file.c_str());
        return ::testing::AssertionSuccess();
    }
    if (!ReadPicture(file, &w, &h, &want)) return ::testing::AssertionFailure() << "cannot read " << file;
    if (w != c.w || h != c.h)
        return ::testing::AssertionFailure() << file << " is " << w << " x " << h << ", the scene's part " << c.w
                                             << " x " << c.h;
    int count = 0, x1 = c.w, y1 = c.h, x2 = -1, y2 = -1;
    std::string first;
    std::vector<uint32_t> diff(got.size(), 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const size_t i = size_t(y) * size_t(c.w) + size_t(x);
            if (got[i] == want[i]) continue;
            diff[i] = 0xFF00FF;
            if (count++ < 5) {
                char text[64];
                std::snprintf(text, sizeof text, " (%d, %d) 0x%06x for 0x%06x;", c.x + x, c.y + y, got[i], want[i]);
                first += text;
            }
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, x);
            y2 = std::max(y2, y);
        }
    if (count == 0) return ::testing::AssertionSuccess();
    const std::string stem = (kRunFolder / (scene + "-" + path)).string();
    WritePicture(stem + ".actual.png", c.w, c.h, got);
    WritePicture(stem + ".diff.png", c.w, c.h, diff);
    return ::testing::AssertionFailure() << scene << ": " << count << " pixels differ within (" << c.x + x1 << ", "
                                         << c.y + y1 << ")-(" << c.x + x2 << ", " << c.y + y2 << "):" << first
                                         << " see " << stem << ".actual.png and .diff.png";
}

class DrawTest : public ScreenTest {
  protected:
    int LoadPicture() {
        WriteFile("pic.bmp", Picture());
        return LoadGraphFromFile("pic.bmp", 0);
    }
    // Compares the frame with the scene's golden picture and the whole frame's recorded checksum:
    // both paths present the very same frame.
    void ExpectGolden(const char* scene, const std::vector<uint32_t>& f) {
        struct Golden {
            uint64_t checksum;
            Crop crop;
        };
        static const std::map<std::string, Golden> golden = {
            {"plain", {0xfcf72629f251f183ull, {0, 0, 32, 32}}},
            {"sourceRect", {0xf08dc1f989059583ull, {196, 46, 138, 268}}},
            {"rotated", {0x9383b47b72144783ull, {88, 88, 224, 24}}},
            {"blend", {0x9a4f88ec52ac23f3ull, {0, 0, 420, 24}}},
        };
        const std::string key = scene;
        const auto it = golden.find(key);
        char text[40];
        std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(Checksum(f)));
        if (it == golden.end()) {
            ADD_FAILURE() << "no golden for " << key << ": " << text;
            return;
        }
        EXPECT_TRUE(MatchesPicture(key, PathName({GetParam(), 0}), f, it->second.crop));
        EXPECT_EQ(Checksum(f), it->second.checksum) << key << " now " << text;
    }
};

TEST_P(DrawTest, APictureDrawnAtAPointIsPresented) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawGraphAt(10, 20, g, 0), 0);
    ASSERT_EQ(DrawGraphAt(636, 476, g, 0), 0);  // clipped by the screen's edge
    ASSERT_EQ(PresentFrame(), 0);
    int w, h;
    const auto f = Frame(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(At(f, 10, 20), PictureAt(0, 0));
    EXPECT_EQ(At(f, 13, 22), PictureAt(3, 2));
    EXPECT_EQ(At(f, 17, 27), PictureAt(7, 7));
    EXPECT_EQ(At(f, 9, 20), 0u);
    EXPECT_EQ(At(f, 18, 20), 0u);
    EXPECT_EQ(At(f, 639, 479), PictureAt(3, 3));
    ExpectGolden("plain", f);
}

TEST_P(DrawTest, APictureFromTheDataArchiveIsTheSame) {
    ArchivePackNode pic{"pic.bmp", false, Picture(), 0, 0, {}};
    ArchivePackNode img{"img", true, {}, 0, 0, {pic}};
    ArchivePackNode root{"", true, {}, 0, 0, {img}};
    ArchivePackOptions options;
    options.keyString = "Wild7Ferns";
    Bytes image;
    std::string error;
    ASSERT_EQ(BuildArchiveImage(root, options, &image, &error), 0) << error;
    WriteFile("Data.dat", image);
    ASSERT_EQ(SetArchiveExtension("dat"), 0);
    ASSERT_EQ(SetArchiveKeyString("Wild7Ferns"), 0);
    const int g = LoadGraphFromFile("Data/img/pic.bmp", 0);
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawGraphAt(10, 20, g, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    EXPECT_EQ(At(f, 10, 20), PictureAt(0, 0));
    EXPECT_EQ(At(f, 17, 27), PictureAt(7, 7));
    EXPECT_EQ(LoadGraphFromFile("Data/img/none.bmp", 0), -1);
}

TEST_P(DrawTest, SourceRectanglesPlainAndMirroredAndBoxes) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawGraphSourceRect(200, 50, 2, 2, 4, 4, g, 0, 0), 0);
    ASSERT_EQ(DrawGraphSourceRect(220, 50, 2, 2, 4, 4, g, 0, 1), 0);
    ASSERT_EQ(DrawBoxShape(300, 300, 310, 310, GetColorCode(255, 0, 0), 1), 0);
    ASSERT_EQ(DrawBoxShape(320, 300, 330, 310, GetColorCode(0, 255, 0), 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    EXPECT_EQ(At(f, 200, 50), PictureAt(2, 2));
    EXPECT_EQ(At(f, 203, 53), PictureAt(5, 5));
    EXPECT_EQ(At(f, 204, 50), 0u);
    EXPECT_EQ(At(f, 220, 50), PictureAt(5, 2));  // mirrored: the rectangle's right column first
    EXPECT_EQ(At(f, 223, 51), PictureAt(2, 3));
    EXPECT_EQ(At(f, 300, 300), 0xFF0000u);
    EXPECT_EQ(At(f, 309, 309), 0xFF0000u);
    EXPECT_EQ(At(f, 310, 310), 0u);
    EXPECT_EQ(At(f, 320, 305), 0x00FF00u);
    EXPECT_EQ(At(f, 329, 309), 0x00FF00u);
    EXPECT_EQ(At(f, 325, 305), 0u);  // a frame is hollow
    ExpectGolden("sourceRect", f);
}

TEST_P(DrawTest, RotatedAndScaled) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawGraphRotated(100, 100, 2.0, 0.0, g, 0, 0), 0);
    ASSERT_EQ(DrawGraphRotated(200, 100, 2.0, M_PI / 2, g, 0, 0), 0);
    ASSERT_EQ(DrawGraphRotated(300, 100, 1.0, 0.0, g, 0, 1), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    // Scaled twice about the centre: 92..107 both ways.
    EXPECT_EQ(At(f, 92, 92), PictureAt(0, 0));
    EXPECT_EQ(At(f, 107, 107), PictureAt(7, 7));
    EXPECT_EQ(At(f, 101, 95), PictureAt(4, 1));
    EXPECT_EQ(At(f, 91, 100), 0u);
    EXPECT_EQ(At(f, 108, 100), 0u);
    // A quarter turn clockwise about the whole pixel (200, 100): the picture's left column becomes
    // the top row, 193..208 across.
    EXPECT_EQ(At(f, 208, 92), PictureAt(0, 0));
    EXPECT_EQ(At(f, 193, 92), PictureAt(0, 7));
    EXPECT_EQ(At(f, 208, 107), PictureAt(7, 0));
    EXPECT_EQ(At(f, 192, 100), 0u);
    // Mirrored, drawn as a quad whose pixel centres fall one column to the right.
    EXPECT_EQ(At(f, 297, 96), PictureAt(7, 0));
    EXPECT_EQ(At(f, 304, 96), PictureAt(0, 0));
    EXPECT_EQ(At(f, 296, 96), 0u);
    ExpectGolden("rotated", f);
}

TEST_P(DrawTest, BlendModesAndBrightness) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    const uint32_t grey = GetColorCode(0x40, 0x40, 0x40), white = GetColorCode(255, 255, 255);
    ASSERT_EQ(DrawBoxShape(100, 0, 120, 20, grey, 1), 0);
    ASSERT_EQ(DrawBoxShape(200, 0, 220, 20, white, 1), 0);
    ASSERT_EQ(SetDrawBlend(1, 128), 0);
    ASSERT_EQ(DrawGraphAt(0, 0, g, 0), 0);
    ASSERT_EQ(SetDrawBlend(2, 128), 0);
    ASSERT_EQ(DrawGraphAt(100, 0, g, 0), 0);
    ASSERT_EQ(SetDrawBlend(3, 255), 0);
    ASSERT_EQ(DrawGraphAt(200, 0, g, 0), 0);
    ASSERT_EQ(SetDrawBlend(0, 0), 0);
    ASSERT_EQ(SetDrawBrightness(255, 128, 0), 0);
    ASSERT_EQ(DrawGraphAt(300, 0, g, 0), 0);
    ASSERT_EQ(SetDrawBrightness(255, 255, 255), 0);
    // Out of the table: refused, the mode kept.
    EXPECT_EQ(SetDrawBlend(12, 0), -1);
    EXPECT_EQ(SetDrawBlend(-1, 0), -1);
    ASSERT_EQ(DrawGraphAt(400, 0, g, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    const uint32_t p = PictureAt(4, 6);  // 0x80C040
    EXPECT_TRUE(Near(At(f, 4, 6), 0x406020));                   // half over black
    EXPECT_TRUE(Near(At(f, 104, 6), 0x80A060));                 // half added to grey
    EXPECT_TRUE(Near(At(f, 110, 15), 0x404040));                // grey outside the picture
    EXPECT_TRUE(Near(At(f, 204, 6), 0xFFFFFF - p));             // subtracted from white
    EXPECT_TRUE(Near(At(f, 304, 6), 0x806000));                 // brightness 255, 128, 0
    EXPECT_EQ(At(f, 404, 6), p);                                // plain again
    ExpectGolden("blend", f);
}

TEST_P(DrawTest, MultiplyBlendAndSamplingSetting) {
    const int g = LoadPicture();
    ASSERT_NE(g, -1);
    ASSERT_EQ(DrawBoxShape(0, 0, 20, 20, GetColorCode(0x80, 0x80, 0x80), 1), 0);
    ASSERT_EQ(DrawBoxShape(100, 0, 120, 20, GetColorCode(255, 255, 255), 1), 0);
    // Multiply ignores the parameter: the destination scaled by the picture.
    ASSERT_EQ(SetDrawBlend(4, 0), 0);
    ASSERT_EQ(DrawGraphAt(0, 0, g, 0), 0);
    ASSERT_EQ(DrawGraphAt(100, 0, g, 0), 0);
    ASSERT_EQ(DrawGraphAt(200, 0, g, 0), 0);  // over black: stays black
    ASSERT_EQ(SetDrawBlend(0, 0), 0);
    // Linear sampling is a Direct3D setting: drawn without it, a scaled picture keeps its pixels.
    EXPECT_EQ(GetDrawSampling(), 0);
    ASSERT_EQ(SetDrawSampling(1), 0);
    EXPECT_EQ(GetDrawSampling(), 1);
    ASSERT_EQ(DrawGraphRotated(308, 8, 2.0, 0.0, g, 0, 0), 0);
    ASSERT_EQ(SetDrawSampling(0), 0);
    ASSERT_EQ(DrawGraphRotated(408, 8, 2.0, 0.0, g, 0, 0), 0);
    ASSERT_EQ(PresentFrame(), 0);
    const auto f = Frame();
    const uint32_t p = PictureAt(4, 6);  // 0x80C040
    EXPECT_TRUE(Near(At(f, 4, 6), 0x406020));    // halved by the grey
    EXPECT_TRUE(Near(At(f, 10, 15), 0x808080));  // grey outside the picture
    EXPECT_TRUE(Near(At(f, 104, 6), p));         // white keeps the picture
    EXPECT_EQ(At(f, 204, 6), 0u);
    if (GetParam() == Path::Direct3D) return;  // the 3D device does filter
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(At(f, 300 + x, y), At(f, 400 + x, y)) << x << ", " << y;
    EXPECT_EQ(At(f, 300, 0), PictureAt(0, 0));
    EXPECT_EQ(At(f, 301, 0), PictureAt(0, 0));  // no filtering between neighbours
}

INSTANTIATE_TEST_SUITE_P(Paths, DrawTest, ::testing::Values(Path::DirectDraw, Path::Direct3D, Path::Software), PathName);

}  // namespace
