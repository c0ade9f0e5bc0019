// The game's arithmetic in one place: the runtime's trigonometry (double, and the float wrappers that
// round through it), truncation toward zero, and the wrapping 32-bit products that replays depend on.
#pragma once

#include <cstdint>

// The runtime's sin, cos and atan2 on doubles. Every angle of play goes through these or the float
// forms below, so one build gives one rounding everywhere.
double Sin(double a);
double Cos(double a);
double Atan2(double y, double x);

// Float radians in, float out, through the runtime's double functions.
float Sinf(float a);
float Cosf(float a);
// y first, x second; the double atan2 of (y, x) rounded to float.
float Atan2f(float y, float x);

// A double (or float) cut toward zero to an int32, as a C cast does. Values beyond the int32 range
// saturate instead of being undefined. Inline: play calls it for every coordinate of every bullet.
inline int32_t Trunc(double v) {
    if (!(v == v)) return 0; // NaN
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// 32-bit two's-complement arithmetic that wraps instead of overflowing (signed overflow is undefined
// in C++; the game's products wrap).
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The run's counters (score, graze count, money, money earned, lives, the item chain, the bonuses)
// grow through SatAdd: at the ends of the int32 range they stop instead of overflowing, whatever a
// replay file or a very long run brings. No real run comes near the top, so every value a run
// produces is the same as with plain addition. Amounts that are products are formed with SatMul,
// which stops at the ends of int64, and narrowed with Saturate.
inline int32_t Saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
inline int64_t SatMul(int64_t a, int64_t b) {
    int64_t product;
    if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return product;
}
inline int32_t SatAdd(int32_t counter, int64_t amount) {
    int64_t sum;
    if (__builtin_add_overflow(static_cast<int64_t>(counter), amount, &sum))
        return amount < 0 ? INT32_MIN : INT32_MAX;
    return Saturate(sum);
}

// C's truncating division and remainder (the remainder takes the dividend's sign). A zero divisor
// gives 0 rather than a crash; INT32_MIN / -1 wraps.
inline int32_t Div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return WrapSub(0, a);
    return a / b;
}
inline int32_t Mod(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// pi as the game takes it when it converts angles.
constexpr double kGamePi = 3.14;
