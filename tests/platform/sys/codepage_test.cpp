// Code-page conversion round trips and the interned Shift-JIS literals.
#include "platform/sys/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(CodePage, JapaneseRoundTripKeepsTrailByte5C) {
    // "ソ" and "表" end in 0x5C, the byte of '\'; "テスト" and "ａ" ordinary pairs; "ｱ" a single
    // half-width byte; ASCII between them.
    const char* utf8 = "ソ表示テスト ok\\ｱａ";
    const std::string sjis = "\x83\x5C\x95\x5C\x8E\xA6\x83\x65\x83\x58\x83\x67 ok\\\xB1\x82\x81";
    std::string got;
    ASSERT_EQ(sys::Utf8ToShiftJis(utf8, &got), 0);
    EXPECT_EQ(got, sjis);
    std::string back;
    ASSERT_EQ(sys::ShiftJisToUtf8(got.c_str(), &back), 0);
    EXPECT_EQ(back, utf8);
}

TEST(CodePage, KoreanRoundTrip) {
    const char* utf8 = "한국어 OK";
    std::string cp949;
    ASSERT_EQ(sys::ConvertCodePage(sys::kCodePageUtf8, sys::kCodePageKorean, utf8, std::strlen(utf8), &cp949), 0);
    EXPECT_EQ(cp949, "\xC7\xD1\xB1\xB9\xBE\xEE OK");
    std::string back;
    ASSERT_EQ(sys::ConvertCodePage(sys::kCodePageKorean, sys::kCodePageUtf8, cp949.data(), cp949.size(), &back), 0);
    EXPECT_EQ(back, utf8);
}

TEST(CodePage, BadInputIsReportedAndTheRestKept) {
    struct Case {
        int from, to;
        std::string in, out;
    } cases[] = {
        // A lead byte cut off at the end.
        {sys::kCodePageShiftJis, sys::kCodePageUtf8, "ab\x95", "ab?"},
        // An invalid UTF-8 byte in the middle.
        {sys::kCodePageUtf8, sys::kCodePageShiftJis, "a\xFF" "b", "a?b"},
        // A character Shift-JIS does not have becomes one '?'.
        {sys::kCodePageUtf8, sys::kCodePageShiftJis, "x\xF0\x9F\x98\x80y", "x?y"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(sys::ConvertCodePage(c.from, c.to, c.in.data(), c.in.size(), &out), -1) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
    std::string out;
    EXPECT_EQ(sys::ConvertCodePage(1252, sys::kCodePageUtf8, "a", 1, &out), -1);
}

TEST(CodePage, LongTextConvertsWhole) {
    std::string utf8;
    for (int i = 0; i < 3000; ++i) utf8 += "表a";
    std::string sjis;
    ASSERT_EQ(sys::Utf8ToShiftJis(utf8.c_str(), &sjis), 0);
    EXPECT_EQ(sjis.size(), 9000u);
    std::string back;
    ASSERT_EQ(sys::ShiftJisToUtf8(sjis.c_str(), &back), 0);
    EXPECT_EQ(back, utf8);
}

TEST(SJ, InternedAndThreadSafe) {
    const char* a = SJ("ファイルのオープンに失敗しました");
    EXPECT_STREQ(SJ("表"), "\x95\x5C");
    EXPECT_STREQ(SJ("plain"), "plain");
    EXPECT_EQ(SJ("ファイルのオープンに失敗しました"), a);
    // A copy of the same text in another buffer gives the same pointer too.
    std::string copy = "ファイルのオープンに失敗しました";
    EXPECT_EQ(SJ(copy.c_str()), a);

    std::vector<std::thread> threads;
    std::vector<const char*> seen(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < 200; ++i) SJ(("テキスト" + std::to_string(i)).c_str());
            seen[t] = SJ("テキスト7");
        });
    }
    for (auto& th : threads) th.join();
    for (const char* p : seen) EXPECT_EQ(p, seen[0]);
    EXPECT_STREQ(seen[0], "\x83\x65\x83\x4C\x83\x58\x83\x67" "7");
}

} // namespace
