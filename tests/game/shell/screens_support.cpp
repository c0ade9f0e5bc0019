// What the screens' tests share: key presses, a quiet menu background, score files and golden pictures.
#include "tests/game/shell/screens_support.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "game/play/state.h"
#include "game/shell/score_file.h"
#include "game/shell/shell.h"

namespace screens_support {

namespace {

std::string GoldenPath(const std::string& name) { return std::string(SV_TEST_SOURCE_DIR) + "/golden/" + name + ".png"; }

bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // The output format has to be set after the header is read and before PNG_IMAGE_SIZE, because
    // the buffer size depends on it; a row stride of 0 means the rows are packed one after
    // another.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(size_t(width) * height);
    // Each pixel is packed as red << 16 | green << 8 | blue, the same layout that Channel reads
    // back.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return true;
}

// Returns one 8-bit channel: shift 16 gives red, 8 gives green and 0 gives blue.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

} // namespace

// Box-averages the frame down to kWidth by kHeight blocks. The block size is rounded down, so any
// leftover right columns and bottom rows are ignored. The frame must be at least kWidth by kHeight
// so that each block holds a pixel. Averages are truncated.
std::vector<uint32_t> Shrink(const std::vector<uint32_t>& frame, int width, int height) {
    std::vector<uint32_t> out(size_t(kWidth) * kHeight, 0);
    const int bw = width / kWidth, bh = height / kHeight;
    for (int by = 0; by < kHeight; ++by) {
        for (int bx = 0; bx < kWidth; ++bx) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < bw; ++x) {
                    const uint32_t p = frame[size_t(by * bh + y) * width + bx * bw + x];
                    for (int c = 0; c < 3; ++c) sum[c] += Channel(p, 16 - 8 * c);
                }
            const int n = bw * bh;
            out[size_t(by) * kWidth + bx] = uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
        }
    }
    return out;
}

// Returns an empty string on a match or after regenerating the picture, and otherwise a message.
// With SV_UPDATE_GOLDEN set to 1 it writes the shrunk frame as the new golden picture and does not
// compare.
std::string CompareWithGolden(const gh::Game& game, const std::string& name, int tolerance) {
    int width = 0, height = 0;
    const std::vector<uint32_t> frame = game.Frame(&width, &height);
    // Golden pictures are shrunk from 640 x 480 frames, so any other size would average different
    // blocks.
    if (width != 640 || height != 480) return "no 640 x 480 frame was presented";
    const std::vector<uint32_t> small = Shrink(frame, width, height);
    const char* update = std::getenv("SV_UPDATE_GOLDEN");
    if (update && *update == '1') {
        if (!gh::WritePngFile(GoldenPath(name), small.data(), kWidth, kHeight)) return "cannot write the golden picture";
        // The whole frame too, for looking at what the golden picture was made from.
        game.WritePng("/tmp/sorvantel-golden-" + name + "-full.png");
        return {};
    }
    std::vector<uint32_t> golden;
    int gw = 0, gh = 0;
    // A missing golden picture, or one of the wrong size, fails here and is never created
    // implicitly.
    if (!ReadPng(GoldenPath(name), golden, gw, gh) || gw != kWidth || gh != kHeight)
        return "no golden picture " + GoldenPath(name);
    int worst = 0, differing = 0;
    for (size_t i = 0; i < small.size(); ++i) {
        int d = 0;
        // A block's difference is its largest channel difference. Only blocks above the tolerance
        // count, but worst tracks every block for the message.
        for (int shift : {16, 8, 0}) d = std::max(d, std::abs(Channel(small[i], shift) - Channel(golden[i], shift)));
        worst = std::max(worst, d);
        if (d > tolerance) ++differing;
    }
    if (differing == 0) return {};
    std::ostringstream why;
    why << differing << " of " << small.size() << " blocks differ from " << name << " (worst by " << worst << ")";
    // The full frame is written so the failure can be inspected beside the golden picture.
    game.WritePng("/tmp/sorvantel-golden-" + name + "-actual.png");
    return why.str();
}

// Two passes follow each tap before the next one.
void Press(gh::Game& game, int key, int times) {
    for (int i = 0; i < times; ++i) {
        game.Tap(key);
        game.Run(2);
    }
}

void QuietBackground(gh::Game& game) {
    // The emitters are switched off and the bullet fields cleared before the pass, so the pass
    // draws the background without them.
    for (ShotBlock& block : g_shotBlocks) {
        block.emitter.inUse = 0;
        for (BulletRecord& bullet : block.bullets) bullet.reserved = 0;
    }
    // Between two block starts of the animation's cycle.
    Play().StageFrame = 100;
    game.Run(1);
}

// Gets the defaults by resetting the global record and then restoring it, so the game's record is
// left unchanged. ResetScoreRecord keeps the name typed last and the last four bytes, so those
// bytes come from the current record.
ScoreRecord DefaultScoreRecord() {
    const ScoreRecord saved = ScoreFile();
    ResetScoreRecord();
    const ScoreRecord defaults = ScoreFile();
    ScoreFile() = saved;
    return defaults;
}

void WriteScoreFile(const gh::Game& game, const ScoreRecord& record) {
    std::vector<uint8_t> bytes(kScoreFileSize);
    EncodeScoreRecord(record, bytes.data());
    game.WriteFile("score.dat", bytes);
}

ScoreRecord ReadScoreFileOf(const gh::Game& game) {
    // Decoding starts from a zeroed record and uses only the bytes the file holds.
    ScoreRecord record{};
    const std::vector<uint8_t> bytes = game.ReadFile("score.dat");
    DecodeScoreRecord(bytes.data(), bytes.size(), &record);
    return record;
}

} // namespace screens_support
