// The DirectInput key codes that index GetAllKeyStates' buffer, for the library's callers.
#pragma once

#include "platform/input/keycodes.h"
