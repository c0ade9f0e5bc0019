// Number routines: truncating conversions under every rounding mode, text conversions and the
// 128-bit helpers.
#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "library/core/number.h"

// Each case runs under all four rounding modes, so a result that followed the mode fails: under
// FE_UPWARD, 2.7 rounding would give 3 where truncation gives 2. Values outside the int32_t range,
// NaN and both infinities all give INT_MIN.
TEST(Number, TruncationIgnoresTheRoundingMode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 2147483648.0 is one past INT_MAX and gives INT_MIN, the same value that -2147483648.0 gives
    // as an in-range result. -2147483647.5 truncates toward zero to -2147483647, not down to
    // INT_MIN.
    const struct {
        double in;
        int32_t out;
    } doubles[] = {
        {-2.7, -2},
        {2.7, 2},
        {-0.5, 0},
        {0.5, 0},
        {-0.0, 0},
        {1.5, 1},
        {-1.5, -1},
        {2147483647.0, 2147483647},
        {2147483647.9, 2147483647},
        {2147483648.0, INT_MIN},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-2147483647.5, -2147483647},
        {-2147483649.0, INT_MIN},
        {1e300, INT_MIN},
        {nan, INT_MIN},
        {inf, INT_MIN},
        {-inf, INT_MIN},
    };
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    // A float holds 24 significant bits, so 2147483520 (2^31 - 128) is the largest float below
    // 2^31, and -2147483904 (-(2^31 + 256)) is the next float below -2^31.
    const struct {
        float in;
        int32_t out;
    } floats[] = {
        {-2.7f, -2},
        {2.7f, 2},
        {-0.5f, 0},
        {8388607.5f, 8388607},
        {2147483520.0f, 2147483520},
        {2147483648.0f, INT_MIN},
        {-2147483648.0f, INT_MIN},
        {-2147483904.0f, INT_MIN},
        {fnan, INT_MIN},
        {finf, INT_MIN},
        {-finf, INT_MIN},
    };
    const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    // The rounding mode is floating-point environment state that would carry into later tests, so
    // it is restored after the loop.
    const int saved = std::fegetround();
    for (int mode : modes) {
        // fesetround returns 0 only when the mode was set, so every case below really ran under
        // the intended mode.
        ASSERT_EQ(std::fesetround(mode), 0);
        for (const auto& c : doubles)
            EXPECT_EQ(DoubleToIntTrunc(c.in), c.out) << c.in << " mode " << mode;
        for (const auto& c : floats)
            EXPECT_EQ(FloatToIntTrunc(c.in), c.out) << c.in << " mode " << mode;
        // The third value is one past INT_MAX, so the four-at-once conversion must give INT_MIN in
        // that slot just as the scalar conversion does.
        const double rect[4] = {-1.9, 2.9, 2147483648.0, -3.5};
        int32_t out[4];
        Double4ToInt4Trunc(rect, out);
        EXPECT_EQ(out[0], -1);
        EXPECT_EQ(out[1], 2);
        EXPECT_EQ(out[2], INT_MIN);
        EXPECT_EQ(out[3], -3);
        EXPECT_EQ(std::fegetround(), mode) << "the rounding mode is left as it was";
    }
    std::fesetround(saved);
}

TEST(Number, AbsoluteValues) {
    EXPECT_EQ(AbsInt(-5), 5);
    EXPECT_EQ(AbsInt(7), 7);
    // No positive int32_t equals -INT_MIN, so the expected result is INT_MIN itself.
    EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);
    EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
    EXPECT_TRUE(std::signbit(AbsFloat(-0.0f))) << "-0.0 is not below 0 and stays";
    EXPECT_TRUE(std::isnan(AbsFloat(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(SqrtFloat(2.25f), 1.5f);
    float s, c;
    SinCosFloat(0.5f, &s, &c);
    // Exact equality: the results must be the double-precision sine and cosine rounded to float.
    EXPECT_EQ(s, static_cast<float>(std::sin(static_cast<double>(0.5f))));
    EXPECT_EQ(c, static_cast<float>(std::cos(static_cast<double>(0.5f))));
}

TEST(Number, TextToInt) {
    // Text before a digit or minus sign is skipped, and parsing stops at the first non-digit after
    // the number. "xy-12z" gives -12. A minus sign not followed by a digit gives 0, while text
    // with no digit and no minus sign gives -1. Overflow wraps modulo 2^32: 4294967297 is 2^32 + 1
    // and gives 1.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", -1},
        {"abc", -1},
        {"-", 0},
        {"-a12", 0},
        {"xy-12z", -12},
        {"  42 7", 42},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT_MIN},
        {"4294967297", 1},
        {"1234567890123456789012345678901234567890", static_cast<int32_t>(0xCE3F0AD2u)},
        {"--5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToInt(c.text), c.value) << '"' << c.text << '"';
}

// Only radixes 2 to 36 write digits; 0, 1 and 37 leave an empty string. Negative values are
// written as a sign plus the magnitude, so -10 in radix 16 is "-a", not a two's-complement form.
TEST(Number, IntToText) {
    const struct {
        int32_t value;
        int radix;
        const char* text;
    } cases[] = {
        {0, 10, "0"},
        {255, 16, "ff"},
        {-10, 10, "-10"},
        {-10, 16, "-a"},
        {INT_MIN, 10, "-2147483648"},
        {INT_MAX, 10, "2147483647"},
        {INT_MIN, 2, "-10000000000000000000000000000000"},
        {35, 36, "z"},
        {5, 2, "101"},
        {5, 1, ""},
        {5, 0, ""},
        {5, 37, ""},
    };
    for (const auto& c : cases) {
        // 34 bytes is the worst case: INT_MIN in radix 2 is '-', 32 digits and the terminator.
        char buffer[34];
        EXPECT_EQ(IntToText(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " radix " << c.radix;
    }
}

TEST(Number, WideArithmeticMatchesNative) {
    std::mt19937_64 random(12345);
    const uint64_t special[] = {0, 1, 2, 0xFFFFFFFFull, 0x100000000ull, ~0ull, 0x8000000000000000ull};
    for (int i = 0; i < 400; ++i) {
        // The first 49 passes pair each of the 7 special values with each of the 7 (i % 7 against
        // i / 7). Later passes shift b right by i % 64 to spread divisor sizes.
        const uint64_t a = i < 49 ? special[i % 7] : random();
        const uint64_t b = i < 49 ? special[i / 7] : random() >> (i % 64);
        uint32_t product[4];
        MulU64To128(a, b, product);
        // The compiler's native 128-bit type is the reference; product word w holds bits 32w to
        // 32w + 31.
        const unsigned __int128 expected = static_cast<unsigned __int128>(a) * b;
        for (int w = 0; w < 4; ++w)
            ASSERT_EQ(product[w], static_cast<uint32_t>(expected >> (32 * w)));

        // A dividend with bit 127 set, divided by anything from 1 to 2^64 - 1.
        uint32_t dividend[4] = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32),
                                static_cast<uint32_t>(random()), 0x80000000u | static_cast<uint32_t>(b)};
        unsigned __int128 n = 0;
        // The dividend is rebuilt from its highest word down, giving the value that DivU128By64
        // sees.
        for (int w = 3; w >= 0; --w)
            n = (n << 32) | dividend[w];
        // 12 is preset so that a call with b == 0 that leaves the quotient untouched is caught,
        // since 0 is expected then.
        uint64_t quotient = 12;
        DivU128By64(dividend, b, &quotient);
        // With bit 127 set and b below 2^64, n / b exceeds 2^63 and is often wider than 64 bits;
        // only its low 64 bits are expected.
        EXPECT_EQ(quotient, b == 0 ? 0 : static_cast<uint64_t>(n / b)) << a << " / " << b;
    }
}
