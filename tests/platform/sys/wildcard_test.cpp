// The wildcard matcher of find: '*', '?', letter case, "*.*", Shift-JIS pairs.
#include "platform/sys/find.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* pattern;
    const char* name;
    bool match;
};

TEST(WildcardMatch, Table) {
    const Case cases[] = {
        {"*", "anything.txt", true},
        {"*", "", true},
        {"*.*", "README", true}, // every name, with or without a point
        {"*.*", "a.b.c", true},
        {"*.*", ".", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "a.b.txt", true}, // the star backtracks past the first point
        {"*.txt", "a.txt.bak", false},
        {"*.TXT", "notes.txt", true}, // letter case ignored both ways
        {"Data*", "DATA01.dat", true},
        {"?.png", "a.png", true},
        {"?.png", "ab.png", false},
        {"?.png", ".png", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},
        {"**x", "abx", true},
        {"*x*", "x", true},
        {"abc", "abc", true},
        {"abc", "abcd", false},
        {"abcd", "abc", false},
        {"", "", true},
        {"", "a", false},
        // Shift-JIS: a pair is one character for '?', and its trail byte is never case-folded or
        // taken as a separate byte ("表" is 95 5C, "ソ" is 83 5C, "Ａ" is 82 60 and "ａ" is 82 81).
        {"?.txt", "\x95\x5C.txt", true},
        {"??.txt", "\x95\x5C.txt", false},
        {"*\x5C", "\x95\x5C", false},
        {"\x83\x5C*", "\x83\x5C\x95\x5C.bmp", true},
        {"\x82\x60", "\x82\x81", false}, // full-width letters are distinct characters
        {"*\x82\x61", "x\x82\x61", true},
        {"*a", "x\x82\x61", false}, // 0x61 here is a trail byte, not 'a'
        // A lead byte right before the end is one character on its own and stops there.
        {"a\x95", "a\x95", true},
        {"a?", "a\x95", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sys::WildcardMatch(c.pattern, c.name), c.match)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
    }
}

TEST(WildcardMatch, NullIsNoMatch) {
    EXPECT_FALSE(sys::WildcardMatch(nullptr, "a"));
    EXPECT_FALSE(sys::WildcardMatch("*", nullptr));
}

} // namespace
