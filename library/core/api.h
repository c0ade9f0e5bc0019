// Public functions of the library core's lock and log (each takes the library lock).
#pragma once

#include <cstdint>

// flag 0: no log file; 1: "Log.txt" is written. Returns 0.
int SetLogOutput(int flag);

// Milliseconds since process start, wrapping modulo 2^32; the argument is not used.
uint32_t GetMilliTime(int unused);

// --- Data archives ---

// The extension of archive files, without the point ("dat" for the game; null, empty, or 64
// characters or more: "RDA"). Returns 0.
int SetArchiveExtension(const char* extension);
// The key string archives are scrambled with (its first 12 characters; null: the built-in key).
// Returns 0.
int SetArchiveKeyString(const char* keyString);
