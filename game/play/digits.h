// Numbers drawn from digit images: one routine for every digit set (ten images, digit d at d).
#pragma once

#include <cstdint>

// Draws value from its last digit leftward: the last digit with its left edge at rightX, each
// further digit `step` px to the left. As many digits as the value has, but at least minDigits
// (leading zeros) and at most maxDigits (the higher digits dropped). Digit k is (v / 10^k) % 10 of
// v = max(value, 0), so no image outside the ten is ever asked for.
void DrawDigits(const int* digitSet, int64_t value, int rightX, int y, int step, int minDigits,
                int maxDigits);

// A fixed count of digits with leading zeros.
inline void DrawFixedDigits(const int* digitSet, int64_t value, int rightX, int y, int step, int count) {
    DrawDigits(digitSet, value, rightX, y, step, count, count);
}

// How many digits DrawDigits draws for value within those bounds.
int DigitCount(int64_t value, int minDigits, int maxDigits);
