// Public functions of the library core's lock and log (each takes the library lock).
#pragma once

#include <cstdint>

// flag 0: no log file; 1: "Log.txt" is written. Returns 0.
int SetLogOutput(int flag);

// Milliseconds since process start, wrapping modulo 2^32; the argument is not used.
uint32_t GetMilliTime(int unused);
