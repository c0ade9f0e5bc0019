// The archive decoder beside zlib's inflate on the same game-like data (decoded pictures and
// sound samples), each packed by its own compressor: output bytes per second, and the ratios.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "library/core/archive.h"
#include "library/core/archivepack.h"

namespace {

// 32-bit pictures as the game's files decode to: flat backgrounds, gradients, outlined sprites
// on a transparent key colour and a little noise, in several 256x256 sheets.
std::vector<uint8_t> Pictures() {
    // Pictures come out as B, G, R, A bytes: 8 sheets of 256 x 256 pixels at 4 bytes each,
    // 2,097,152 bytes in all.
    std::vector<uint8_t> out;
    // A fixed seed with a linear congruential step, so every run builds the same bytes and the
    // ratios can be compared between runs.
    uint32_t x = 12345;
    for (int sheet = 0; sheet < 8; ++sheet) {
        for (int py = 0; py < 256; ++py) {
            for (int px = 0; px < 256; ++px) {
                x = x * 1664525u + 1013904223u;
                // cx and cy place the pixel in a 64 x 64 tile centred on (32, 32); r2 < 600 picks
                // a disc of radius about 24. Pixel (70, 40) gives cx = -26, cy = 8, r2 = 740:
                // outside the disc, so an even sheet makes it key colour.
                int cx = px % 64 - 32, cy = py % 64 - 32;
                int r2 = cx * cx + cy * cy;
                uint8_t b, g, r, a = 255;
                // Even sheets hold discs on the transparent key colour; odd sheets hold gradients.
                if (sheet % 2 == 0 && r2 < 600) {
                    // The cast keeps the low 8 bits, so blue wraps on later sheets: sheet 6 with
                    // r2 = 599 gives 314, stored as 58.
                    b = static_cast<uint8_t>(40 * sheet + r2 / 8);
                    // r2 < 600 keeps r2 / 4 at 149 or less, so green stays between 51 and 200 and
                    // never wraps.
                    g = static_cast<uint8_t>(200 - r2 / 4);
                    // Red steps by 30 per tile column: 90, 120, 150, 180.
                    r = static_cast<uint8_t>(90 + (px / 64) * 30);
                } else if (sheet % 2 == 0) {
                    b = g = r = 0; // key colour
                    a = 0;
                } else {
                    b = static_cast<uint8_t>(py);
                    g = static_cast<uint8_t>((px + sheet * 16) / 2);
                    // The top 3 bits of the generator (0 to 7) add a little noise: red is 64 to
                    // 71.
                    r = static_cast<uint8_t>(64 + (x >> 29));
                }
                out.insert(out.end(), {b, g, r, a});
            }
        }
    }
    return out;
}

// 16-bit stereo sound effects: decaying tones with a short noise burst, 44100 Hz.
std::vector<uint8_t> Sounds() {
    std::vector<uint8_t> out;
    uint32_t x = 99;
    for (int effect = 0; effect < 6; ++effect) {
        const double frequency = 220.0 * (effect + 1);
        // Half a second per effect, 22050 samples.
        const int samples = 44100 / 2;
        for (int i = 0; i < samples; ++i) {
            x = x * 1664525u + 1013904223u;
            // The envelope falls from 1 to about 0.05 (e to the -3) by the effect's end.
            double envelope = std::exp(-3.0 * i / samples);
            double noise = i < 800 ? ((x >> 16) % 2000 - 1000) / 1000.0 : 0.0;
            // A square-ish tone quantised the way placeholder effects are made.
            double v = (std::sin(2 * M_PI * frequency * i / 44100.0) > 0 ? 0.5 : -0.5) * envelope + 0.2 * noise;
            // Clearing the low six bits makes every sample a multiple of 64, rounding down: 4000
            // becomes 3968 and -4000 becomes -4032.
            int16_t s = static_cast<int16_t>(std::lround(v * 8000) & ~0x3F);
            // The same sample goes to both channels, low byte first. The six effects add 6 x 22050
            // x 2 x 2 = 529,200 bytes.
            for (int ch = 0; ch < 2; ++ch) {
                out.push_back(static_cast<uint8_t>(s));
                out.push_back(static_cast<uint8_t>(s >> 8));
            }
        }
    }
    return out;
}

// Built once, on the first call, and shared by both benchmarks, so each decodes the same bytes.
const std::vector<uint8_t>& GameData() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d = Pictures();
        std::vector<uint8_t> s = Sounds();
        d.insert(d.end(), s.begin(), s.end());
        return d;
    }();
    return data;
}

void BM_ArchiveDecode(benchmark::State& state) {
    const std::vector<uint8_t>& data = GameData();
    std::vector<uint8_t> packed;
    // Packing happens once, before the timed loop, so only decoding is measured.
    EncodeArchiveData(data.data(), data.size(), &packed);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        int64_t n = DecodeArchiveData(packed.data(), packed.size(), out.data(), out.size());
        // These keep the decode call and its writes into out from being optimised away.
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Checked after the loop, so this compares the bytes left by the last iteration.
    if (out != data) state.SkipWithError("decoded bytes differ");
    // The rate counts output bytes, the unpacked size, not the packed input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    // Packed size over original size: below 1 means the compressor made the data smaller.
    state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_ArchiveDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<uint8_t>& data = GameData();
    // compressBound gives the largest size compress2 can write; compress2 then puts the real size
    // into packedSize, and resize trims to it.
    uLongf packedSize = compressBound(data.size());
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
    packed.resize(packedSize);
    std::vector<uint8_t> out(data.size());
    for (auto _ : state) {
        // Reset on every iteration because uncompress replaces it with the number of bytes it
        // wrote.
        uLongf outSize = out.size();
        int r = uncompress(out.data(), &outSize, packed.data(), packed.size());
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    if (out != data) state.SkipWithError("inflated bytes differ");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(data.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace
