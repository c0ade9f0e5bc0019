// Code-page conversion between Shift-JIS (932), Korean (949) and UTF-8 through iconv,
// and SJ(), the one way to get Shift-JIS bytes from a UTF-8 literal.
#pragma once

#include <cstddef>
#include <string>

namespace sys {

constexpr int kCodePageShiftJis = 932;
constexpr int kCodePageKorean = 949;
constexpr int kCodePageUtf8 = 65001;

// Converts len bytes of text from one code page to another (932, 949 or 65001), appending to *out.
// 0 when every character converted; -1 when the code pages are unknown or some bytes could not be
// converted: those bytes become '?' in *out and the rest is still converted.
int ConvertCodePage(int fromCodePage, int toCodePage, const char* text, size_t len, std::string* out);

// Shorthands for the common directions over a zero-terminated text (same results as above).
int ShiftJisToUtf8(const char* sjis, std::string* out);
int Utf8ToShiftJis(const char* utf8, std::string* out);

// Shift-JIS lead bytes: 0x81..0x9F and 0xE0..0xFC. The byte after a lead byte is part of the same
// character, whatever its value (it may be 0x5C '\' or a lower-case letter).
inline bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

} // namespace sys

// The Shift-JIS bytes of a UTF-8 text (normally a literal): an interned copy that lives as long as the
// process, so the same text gives the same pointer. Thread safe. Characters without a Shift-JIS form
// become '?'.
const char* SJ(const char* utf8);
