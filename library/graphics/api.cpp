// Public functions of the library graphics: the library lock around each worker.
#include "library/graphics/api.h"

#include "library/core/lock.h"
#include "library/graphics/colordata.h"

uint32_t GetColorCode(int red, int green, int blue) { return CallLocked(GetColorCodeUnlocked, red, green, blue); }

int GetColorComponents(uint32_t code, int* red, int* green, int* blue) {
    return CallLocked(GetColorComponentsUnlocked, code, red, green, blue);
}
