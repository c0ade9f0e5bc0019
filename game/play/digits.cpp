// Numbers drawn from digit images, right-aligned, never reaching outside the ten images of a set.
#include "game/play/digits.h"

#include "library/redivuv.h"

int DigitCount(int64_t value, int minDigits, int maxDigits) {
    int count = 1;
    for (int64_t v = value < 0 ? 0 : value; v >= 10; v /= 10)
        ++count;
    if (count < minDigits) count = minDigits;
    return count > maxDigits ? maxDigits : count;
}

void DrawDigits(const int* digitSet, int64_t value, int rightX, int y, int step, int minDigits,
                int maxDigits) {
    int64_t v = value < 0 ? 0 : value;
    const int count = DigitCount(v, minDigits, maxDigits);
    for (int k = 0; k < count; ++k, v /= 10)
        DrawGraphAt(rightX - k * step, y, digitSet[v % 10], 1);
}
