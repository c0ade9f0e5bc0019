// The vector spans of the 32-bit alpha-source blits against the per-pixel rules they stand for:
// every alpha at every parameter over a few colour patterns, and short, odd and misaligned spans.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "library/graphics/drawstate.h"
#include "library/softrender/blitloops.h"
#include "refmodel.h"

namespace {

// The per-pixel rules, one pixel at a time.
template <uint32_t Mode>
void ScalarSpan(const PixelTables& t, uint8_t* d, const uint8_t* s, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t c = Load32(s + 4 * i);
        AlphaSourcePixel<kPix32, Mode, false, false, true>(t, d + 4 * i, c, c >> 24, 1);
    }
}

// Colour bytes that meet the rounding and carry edges of both modes (fourth bytes included).
constexpr uint32_t kColours[] = {0x00000000, 0xFFFFFFFF, 0x00FFFFFF, 0x80808080, 0x7F7F7F7F, 0x01010101,
                                 0xFEFEFEFE, 0x12FF0180, 0xA5017FFE, 0x3C6E9DC4};

template <uint32_t Mode>
void CheckEveryAlpha(int p) {
    GetDrawState().blendMode = Mode;
    GetDrawState().blendParam = p;
    const PixelTables t = PixelTables::FromState(GetDrawState());
    // Each alpha with each colour pair, the pairs shifted against each other along the row; one
    // pixel per alpha, or four (whole groups of one alpha, 0 and 255 included).
    for (int spread : {1, 4})
    for (int shift = 0; shift < 10; ++shift) {
        const int n = 256 * 10 * spread;
        std::vector<uint8_t> src(4 * n), dst(4 * n);
        for (int i = 0; i < n; ++i) {
            const int k = i / spread;
            const uint32_t c = (kColours[(k / 256) % 10] & 0xFFFFFF) | uint32_t(k & 255) << 24;
            const uint32_t d = kColours[(k / 256 + shift) % 10] ^ uint32_t(i * 0x010203);
            std::memcpy(&src[4 * i], &c, 4);
            std::memcpy(&dst[4 * i], &d, 4);
        }
        std::vector<uint8_t> expected = dst;
        // Spans that end within a group of four too.
        ScalarSpan<Mode>(t, expected.data(), src.data(), n - shift % 4);
        AlphaSourceSpan32<Mode>(t, dst.data(), src.data(), n - shift % 4);
        ASSERT_EQ(dst, expected) << "mode " << Mode << " p " << p << " spread " << spread << " shift " << shift;
    }
}

TEST(SoftwareVectorSpans, EveryAlphaAtEveryParameterGivesThePerPixelBytes) {
    StateGuard guard;
    for (int p = 1; p < 255; ++p) CheckEveryAlpha<kBlendAlpha>(p);
    for (int p = 1; p < 256; ++p) CheckEveryAlpha<kBlendAdd>(p);
}

template <uint32_t Mode>
void CheckShortSpans() {
    GetDrawState().blendMode = Mode;
    GetDrawState().blendParam = 200;
    const PixelTables t = PixelTables::FromState(GetDrawState());
    std::mt19937 rng(11);
    for (int start = 0; start < 4; ++start)
        for (int n = 0; n <= 13; ++n) {
            // Random alphas weighted towards 0 and 255, so whole groups of both occur.
            std::vector<uint8_t> src(4 * 20 + 1), dst(4 * 20 + 1);
            for (auto& b : dst) b = uint8_t(rng());
            for (int i = 0; i < 20; ++i) {
                const uint32_t pick = rng() % 4;
                const uint32_t a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 255;
                const uint32_t c = (rng() & 0xFFFFFF) | a << 24;
                std::memcpy(&src[4 * i + 1], &c, 4);
            }
            // Byte offset 1 misaligns both rows; start moves the span within them.
            std::vector<uint8_t> expected = dst;
            const int off = 1 + 4 * start;
            ScalarSpan<Mode>(t, expected.data() + off, src.data() + off, n);
            AlphaSourceSpan32<Mode>(t, dst.data() + off, src.data() + off, n);
            ASSERT_EQ(dst, expected) << "mode " << Mode << " start " << start << " n " << n;
        }
}

TEST(SoftwareVectorSpans, ShortAndMisalignedSpansTouchOnlyTheirPixels) {
    StateGuard guard;
    CheckShortSpans<kBlendAlpha>();
    CheckShortSpans<kBlendAdd>();
}

}  // namespace
