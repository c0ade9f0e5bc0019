// Shift-JIS-aware string helpers, byte-range helpers and string formatting.
#include "library/core/text.h"

#include <cstdio>
#include <cstring>

void CopyString(char* destination, const char* source) {
    std::strcpy(destination, source);
}

void AppendString(char* destination, const char* source) {
    std::strcat(destination, source);
}

// A lead byte skips its trail byte as well, so a trail byte that equals c, such as 0x5C after
// 0x95, never matches.
const char* FindByteSjis(const char* text, int c) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Only the low byte of c counts: 0x12F searches for 0x2F. For c = 0 the loop stops at the
    // terminator first and returns null.
    const auto wanted = static_cast<unsigned char>(c);
    while (*p != 0) {
        if (IsSjisLeadByte(*p)) {
            // A lead byte right before the terminator stands alone; never step over the zero.
            p += p[1] != 0 ? 2 : 1;
            continue;
        }
        if (*p == wanted) return reinterpret_cast<const char*>(p);
        ++p;
    }
    return nullptr;
}

char* FindByteSjis(char* text, int c) {
    return const_cast<char*>(FindByteSjis(static_cast<const char*>(text), c));
}

int CompareStrings(const char* a, const char* b) {
    // Only equality is reported: any difference gives 1, never a negative value.
    return std::strcmp(a, b) == 0 ? 0 : 1;
}

void ToUpperSjis(char* text) {
    auto* p = reinterpret_cast<unsigned char*>(text);
    while (*p != 0) {
        if (IsSjisLeadByte(*p)) {
            // Trail bytes are skipped, so a trail byte in the 0x61..0x7A range is not uppercased.
            p += p[1] != 0 ? 2 : 1;
            continue;
        }
        if (*p >= 'a' && *p <= 'z') *p = static_cast<unsigned char>(*p - 'a' + 'A');
        ++p;
    }
}

int CompareBytesCounted(const void* a, const void* b, int count) {
    // A negative count is reported as a difference instead of reaching memcmp as a huge size_t.
    if (count < 0) return 1;
    if (count == 0) return 0;
    return std::memcmp(a, b, static_cast<size_t>(count)) == 0 ? 0 : 1;
}

int CompareBytes(const void* a, const void* b, int count) {
    return CompareBytesCounted(a, b, count);
}

void FillBytes(void* destination, int value, int count) {
    if (count > 0) std::memset(destination, value, static_cast<size_t>(count));
}

void CopyBytes(void* destination, const void* source, int count) {
    if (count <= 0) return;
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    // The overlap case repeats bytes: with s = "ABCDE", d = s + 1 and count 4, the result is
    // "AAAAA".
    if (d <= s || d >= s + count) {
        std::memmove(d, s, static_cast<size_t>(count)); // same result as a forward copy here
        return;
    }
    // The destination starts inside the source: a forward copy repeats the bytes before it.
    for (int i = 0; i < count; ++i)
        d[i] = s[i];
}

void MoveBytes(void* destination, const void* source, int count) {
    // The same address for both ranges needs no copy.
    if (count > 0 && destination != source) std::memmove(destination, source, static_cast<size_t>(count));
}

int FormatStringV(char* buffer, size_t bufferSize, const char* format, va_list args) {
    return std::vsnprintf(buffer, bufferSize, format, args);
}

int FormatString(char* buffer, size_t bufferSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The length from vsnprintf is dropped; callers always get 0.
    FormatStringV(buffer, bufferSize, format, args);
    va_end(args);
    return 0;
}

std::string FormatTextV(const char* format, va_list args) {
    // Results under 512 bytes need one pass into this stack buffer. Only longer ones are formatted
    // a second time.
    char small[512];
    va_list again;
    // The first vsnprintf consumes args, so a copy is kept for the second pass.
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    std::string text;
    // A formatting error gives an empty string.
    if (length < 0) {
        va_end(again);
        return text;
    }
    // vsnprintf needs room for the terminator: 511 characters fit whole, while 512 take the second
    // pass.
    if (static_cast<size_t>(length) < sizeof small) {
        text.assign(small, static_cast<size_t>(length));
    } else {
        text.resize(static_cast<size_t>(length));
        // size() + 1 lets vsnprintf write its terminator into the string's own trailing zero. The
        // non-const data() requires C++17.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}
