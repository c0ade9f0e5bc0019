// Shift-JIS string helpers, byte-range helpers and formatting.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "library/core/text.h"

TEST(Text, FindByteSjisSkipsDoubleByteCharacters) {
    struct Case {
        const char* name;
        const char* text;
        int byte;
        int index; // -1: not found
    };
    // A trail byte never matches, even when it equals the target byte. A lead byte is never
    // matched itself. A lead byte just before the terminator must end the search there.
    const Case cases[] = {
        {"trail byte 5C is not a backslash", "\x95\x5C", '\\', -1},
        {"plain backslash", "a\\b", '\\', 1},
        {"backslash after a double-byte character", "\x95\x5C\\", '\\', 2},
        {"trail byte equal to a letter",
         "\x82\x61"
         "a",
         'a', 2},
        {"half-width katakana are single bytes", "\xB1\xB2", 0xB2, 1},
        {"lone lead byte at the end", "ab\x82", 'x', -1},
        {"UTF-8 a ends in a lead byte", "\xE3\x81\x82", 'x', -1},
        {"lead byte itself is never matched", "x\x82", 0x82, -1},
        {"empty", "", 'a', -1},
    };
    for (const Case& c : cases) {
        // An exact-size heap copy, so a read past the terminator is caught.
        const size_t n = std::strlen(c.text) + 1;
        std::unique_ptr<char[]> copy(new char[n]);
        std::memcpy(copy.get(), c.text, n);
        // The found pointer becomes an offset into the copy, and nullptr becomes -1.
        const char* found = FindByteSjis(static_cast<const char*>(copy.get()), c.byte);
        EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - copy.get()), c.index) << c.name;
    }
}

// Only single-byte letters change. The trail byte 0x61 inside a double-byte pair stays lower case,
// and a lone lead byte before the terminator is kept unchanged.
TEST(Text, ToUpperSjisLeavesDoubleByteCharactersAlone) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\x82\x61"
         "b",
         "A\x82\x61"
         "B"},
        {"abc-xyz09", "ABC-XYZ09"},
        {"\x95\x5Cz", "\x95\x5CZ"},
        {"q\x82", "Q\x82"},
        {"\xE3\x81\x82", "\xE3\x81\x82"},
    };
    for (const auto& c : cases) {
        const size_t n = std::strlen(c.in) + 1;
        std::unique_ptr<char[]> copy(new char[n]);
        std::memcpy(copy.get(), c.in, n);
        ToUpperSjis(copy.get());
        EXPECT_STREQ(copy.get(), c.out) << c.in;
    }
}

// CompareStrings gives 0 for equal strings and 1 for any difference, in either order.
TEST(Text, StringsCompareEqualOrDifferentOnly) {
    EXPECT_EQ(CompareStrings("abc", "abc"), 0);
    EXPECT_EQ(CompareStrings("abc", "abd"), 1);
    EXPECT_EQ(CompareStrings("abd", "abc"), 1) << "no ordering";
    EXPECT_EQ(CompareStrings("", "a"), 1);
    char buffer[16];
    CopyString(buffer, "ab");
    AppendString(buffer, "cd");
    AppendString(buffer, "");
    EXPECT_STREQ(buffer, "abcd");
}

// A count of 2 compares only "ab" and finds it equal. A count of 0 is equal, while a count of -1
// gives 1 even for identical inputs.
TEST(Text, ByteRangeHelpers) {
    const struct {
        const char* a;
        const char* b;
        int count;
        int counted;
        int plain;
    } compares[] = {
        {"abc", "abc", 3, 0, 0}, {"abc", "abd", 3, 1, 1}, {"abd", "abc", 3, 1, 1},
        {"abc", "abd", 2, 0, 0}, {"x", "y", 0, 0, 0},     {"x", "x", -1, 1, 1},
    };
    for (const auto& c : compares) {
        EXPECT_EQ(CompareBytesCounted(c.a, c.b, c.count), c.counted) << c.a << c.b << c.count;
        EXPECT_EQ(CompareBytes(c.a, c.b, c.count), c.plain) << c.a << c.b << c.count;
    }

    char buffer[12] = "0123456789";
    // Overlap is handled like memmove: 5 bytes from offset 0 land at offset 2, leaving "01" +
    // "01234" + "789".
    MoveBytes(buffer + 2, buffer, 5); // destination above the source
    EXPECT_STREQ(buffer, "0101234789");
    std::strcpy(buffer, "0123456789");
    MoveBytes(buffer, buffer + 3, 5); // destination below the source
    EXPECT_STREQ(buffer, "3456756789");
    MoveBytes(buffer, buffer, 5);
    EXPECT_STREQ(buffer, "3456756789");

    std::strcpy(buffer, "0123456789");
    // CopyBytes copies forward one byte at a time, so with the destination one byte above the
    // source, each step re-reads the '0' just written.
    CopyBytes(buffer + 1, buffer, 4); // a forward copy repeats the first byte
    EXPECT_STREQ(buffer, "0000056789");
    std::strcpy(buffer, "0123456789");
    CopyBytes(buffer, buffer + 2, 4);
    EXPECT_STREQ(buffer, "2345456789");

    FillBytes(buffer, 'z', 3);
    EXPECT_STREQ(buffer, "zzz5456789");
    FillBytes(buffer, 'q', -1);
    CopyBytes(buffer, "xx", -4);
    MoveBytes(buffer, "xx", 0);
    EXPECT_STREQ(buffer, "zzz5456789") << "counts of 0 or below do nothing";
}

namespace {

// Passes its arguments on as a va_list, so the test can see FormatStringV's return value, which
// FormatString does not give.
int FormatCount(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = FormatStringV(buffer, size, format, args);
    va_end(args);
    return n;
}

} // namespace

TEST(Text, FormattingIsBoundedOrWhole) {
    char small[8];
    // FormatString returns 0 and keeps size - 1 = 7 characters.
    EXPECT_EQ(FormatString(small, sizeof small, "%d-%s", 1234, "abcdef"), 0);
    EXPECT_STREQ(small, "1234-ab");
    EXPECT_EQ(FormatCount(small, sizeof small, "%s=%d", "key", 42), 6);
    EXPECT_STREQ(small, "key=42");
    // The return value is the length the full text needs (10), while the buffer keeps 7 characters
    // and the terminator.
    EXPECT_EQ(FormatCount(small, sizeof small, "%s", "0123456789"), 10) << "the whole length";
    EXPECT_STREQ(small, "0123456");

    // A 3000-byte argument shows FormatText returns the whole text rather than a fixed-size cut.
    const std::string wide(3000, 'w');
    EXPECT_EQ(FormatText("<%s>%d", wide.c_str(), 5), "<" + wide + ">5");
    // 23 / 1024 is 0.0224609375, which "%.3f" writes as "0.022".
    EXPECT_EQ(FormatText("%.3f", 23 / 1024.0), "0.022");
    EXPECT_EQ(FormatText("%s", ""), "");
}
