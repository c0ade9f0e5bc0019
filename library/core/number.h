// Number routines: float and integer conversions that truncate toward zero whatever the rounding
// mode, decimal text conversion and 128-bit helpers.
#pragma once

#include <cstdint>

// Sine and cosine of one angle (radians), each rounded to float.
void SinCosFloat(float angle, float* sine, float* cosine);

// Absolute value; the most negative value stays as it is.
int32_t AbsInt(int32_t value);
// Negated when below 0; zero (also -0.0) and NaN are returned as they are.
float AbsFloat(float value);

// Truncation toward zero; NaN, infinities and values outside the 32-bit range give -2147483648.
// Inline: the software renderer's set-ups convert a dozen values per draw. The comparison is false
// for NaN as well; a cast truncates toward zero in every rounding mode.
inline int32_t FloatToIntTrunc(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(value);
}
inline int32_t DoubleToIntTrunc(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}
void Double4ToInt4Trunc(const double in[4], int32_t out[4]);

float SqrtFloat(float value);

// The first run of decimal digits (with a '-' directly before it) as a 32-bit wrapping value:
// -1 when the text has neither a digit nor a '-', 0 for a '-' without digits.
int32_t TextToInt(const char* text);
// value in radix 2..36 ('-' and the magnitude for negative values, lower-case letters for digits
// above 9); an empty text for another radix. The buffer must hold 34 bytes. Returns buffer.
char* IntToText(int32_t value, char* buffer, int radix);

// 128-bit numbers are four 32-bit words, least significant first.
void MulU64To128(uint64_t a, uint64_t b, uint32_t product[4]);
// The low 64 bits of dividend / divisor; divisor 0 gives 0.
void DivU128By64(const uint32_t dividend[4], uint64_t divisor, uint64_t* quotient);
