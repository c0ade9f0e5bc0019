// Shift-JIS-aware string helpers, byte-range helpers and string formatting.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Lead bytes of a Shift-JIS double-byte character: 0x81..0x9F and 0xE0..0xFC. A lead byte directly
// before the terminating zero is taken as a single byte, so no scan passes the terminator.
inline bool IsSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// strcpy: up to and including the terminating zero.
void CopyString(char* destination, const char* source);
// strcat: the source is copied from the destination's terminating zero on.
void AppendString(char* destination, const char* source);
// The first single-byte character equal to c (double-byte characters skipped), or null.
const char* FindByteSjis(const char* text, int c);
char* FindByteSjis(char* text, int c);
// 0 when equal, 1 when different (no ordering).
int CompareStrings(const char* a, const char* b);
// Single-byte a..z become A..Z; double-byte characters are left as they are.
void ToUpperSjis(char* text);

// 0 when the first count bytes are equal or count is 0; 1 when they differ or count is negative.
int CompareBytesCounted(const void* a, const void* b, int count);
// 0 when equal (also for count 0); 1 when they differ or count is negative.
int CompareBytes(const void* a, const void* b, int count);
// The byte functions do nothing for a count of 0 or below.
void FillBytes(void* destination, int value, int count);
void CopyBytes(void* destination, const void* source, int count);
// Overlapping ranges are copied correctly in both directions.
void MoveBytes(void* destination, const void* source, int count);

// vsnprintf into a buffer of bufferSize bytes (always zero-terminated when bufferSize > 0).
// Returns the length of the whole result, which may exceed what fitted.
int FormatStringV(char* buffer, size_t bufferSize, const char* format, va_list args);
// The same with arguments; returns 0.
int FormatString(char* buffer, size_t bufferSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The whole formatted text, whatever its length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);
