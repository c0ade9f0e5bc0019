// Number routines: truncating conversions, decimal text conversion and 128-bit helpers.
#include "library/core/number.h"

#include <cmath>

void SinCosFloat(float angle, float* sine, float* cosine) {
    // Evaluated in double and rounded once to float, as a combined x87 evaluation would be.
    const double a = static_cast<double>(angle);
    *sine = static_cast<float>(std::sin(a));
    *cosine = static_cast<float>(std::cos(a));
}

int32_t AbsInt(int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    // Negating in unsigned keeps every input defined: -5 gives 0u - 0xFFFFFFFB = 5, and INT32_MIN
    // gives 0x80000000 back, which casts to INT32_MIN again.
    return static_cast<int32_t>(value < 0 ? 0u - u : u);
}

float AbsFloat(float value) {
    return value < 0.0f ? -value : value;
}

void Double4ToInt4Trunc(const double in[4], int32_t out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = DoubleToIntTrunc(in[i]);
}

float SqrtFloat(float value) {
    return std::sqrt(value);
}

int32_t TextToInt(const char* text) {
    const char* p = text;
    // Skips to the first digit or '-', so "ab-12" reads -12, while "x-y7" stops at the '-', finds
    // no digit after it and gives 0.
    while (*p != 0 && *p != '-' && !(*p >= '0' && *p <= '9'))
        ++p;
    if (*p == 0) return -1;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // Wrapping 32-bit accumulation equals keeping only the last 32 digits (10^32 is 0 mod 2^32).
    uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10u + static_cast<uint32_t>(*p - '0');
        ++p;
    }
    return static_cast<int32_t>(negative ? 0u - value : value);
}

char* IntToText(int32_t value, char* buffer, int radix) {
    char* out = buffer;
    if (radix < 2 || radix > 36) {
        *out = 0;
        return buffer;
    }
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude; // also right for the most negative value
    }
    // At most 32 digits (radix 2); with a '-' and the terminator the output needs the 34 bytes the
    // header asks for.
    char digits[33];
    int n = 0;
    // Digits come out least significant first and are copied back reversed: 26 in radix 16 yields
    // 'a' then '1', written as "1a". The do-while writes "0" for zero.
    do {
        const uint32_t d = magnitude % static_cast<uint32_t>(radix);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    while (n > 0)
        *out++ = digits[--n];
    *out = 0;
    return buffer;
}

void MulU64To128(uint64_t a, uint64_t b, uint32_t product[4]) {
    // unsigned __int128 is a GCC/Clang extension; the full product of two 64-bit values always
    // fits in it.
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    for (int i = 0; i < 4; ++i)
        product[i] = static_cast<uint32_t>(p >> (32 * i));
}

void DivU128By64(const uint32_t dividend[4], uint64_t divisor, uint64_t* quotient) {
    if (divisor == 0) {
        *quotient = 0;
        return;
    }
    unsigned __int128 n = 0;
    // Word 3 goes in first, so after four shifts it sits in the most significant position.
    for (int i = 3; i >= 0; --i)
        n = (n << 32) | dividend[i];
    *quotient = static_cast<uint64_t>(n / divisor);
}
