// The library log: file lines, stamps and tabs, line-feed conversion, log off, long and empty texts.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "library/core/api.h"
#include "library/core/log.h"
#include "log_capture.h"
#include "platform/sys/codepage.h"

TEST(Log, FileLinesCarryStampsTabsAndCrLf) {
    LogFileFixture log;
    LogCapture sink;
    log.Clock() = 1000;
    EXPECT_EQ(StartLog(), 1);
    EXPECT_TRUE(log.exists());
    EXPECT_EQ(log.contents(), "");

    log.Clock() = 1005;
    EXPECT_EQ(LogWrite("a\n"), -1);
    EXPECT_EQ(LogIndentIn(), 0);
    log.Clock() = 1017;
    LogWrite("b");
    log.Clock() = 1018; // a continued line gets no second stamp
    LogWrite("c\n");
    log.Clock() = 1234;
    LogWrite("x\r\ny\n");
    EXPECT_EQ(LogIndentOut(), 0);
    EXPECT_EQ(LogIndentOut(), 0);
    EXPECT_EQ(GetLogIndent(), 0);
    log.Clock() = 100000;
    LogPrintf("z%d", 7);

    EXPECT_EQ(log.contents(), "5:a\r\n17:\tbc\r\n234:\tx\r\ny\r\n99000:z7\r\n");
    // The sink gets the tabs and the texts, never the stamps.
    EXPECT_EQ(sink.text(), "a\r\n\tbc\r\n\tx\r\ny\r\nz7\r\n");
}

TEST(Log, StartLogEmptiesAnOldFile) {
    LogFileFixture log;
    { std::ofstream(log.path()) << "old"; }
    StartLog();
    EXPECT_EQ(log.contents(), "");
}

TEST(Log, LogOffLeavesTheFileAloneAndFeedsTheSinkOnly) {
    LogFileFixture log;
    LogCapture sink;
    { std::ofstream(log.path()) << "old"; }
    EXPECT_EQ(SetLogOutput(0), 0);
    EXPECT_EQ(GetLogOutput(), 0);
    LogIndentIn();
    StartLog();
    LogWrite("one\n");
    LogPrintf("two");
    LogIndentOut();
    EXPECT_EQ(log.contents(), "old");
    EXPECT_EQ(sink.text(), "one\r\ntwo\r\n");

    // The unfinished line of a write that reached no file does not swallow the next stamp.
    LogWrite("partial");
    SetLogOutput(1);
    LogWrite("next\n");
    EXPECT_EQ(log.contents(), "old0:next\r\n");

    // No directory: the same, with the log on.
    SetLogOutput(1);
    SetLogDirectory("");
    sink.clear();
    LogWrite("three\n");
    EXPECT_EQ(sink.text(), "three\r\n");
}

TEST(Log, LineFeedsAreConvertedShiftJisWise) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"bare LF", "a\nb", "a\r\nb"},
        {"existing CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"leading LF", "\nx", "\r\nx"},
        {"two LFs", "\n\n", "\r\n\r\n"},
        {"trail byte 5C then LF", "\x95\x5C\n", "\x95\x5C\r\n"},
        {"lead byte swallows LF", "\x81\n", "\x81\n"},
        {"lone lead byte at the end", "ab\x82", "ab\x82"},
        {"UTF-8 ta then LF is misread", "\xE3\x81\x9F\n", "\xE3\x81\x9F\n"},
        {"Shift-JIS ta then LF", std::string(SJ("た")) + "\n", std::string(SJ("た")) + "\r\n"},
        {"half-width katakana", "\xB1\n", "\xB1\r\n"},
    };
    LogFileFixture log;
    LogCapture sink;
    for (const Case& c : cases) {
        // Log off: the converted text alone, to the sink only.
        SetLogOutputUnlocked(0);
        sink.clear();
        LogWrite(c.in.c_str());
        EXPECT_EQ(sink.text(), c.out) << c.name;

        // Log on, one step open: the file gets stamp, tab and text; the sink the tab and text.
        SetLogOutputUnlocked(1);
        log.Clock() = 0;
        StartLog();
        LogIndentIn();
        log.Clock() = 42;
        sink.clear();
        LogWrite(c.in.c_str());
        EXPECT_EQ(log.contents(), "42:\t" + c.out) << c.name;
        EXPECT_EQ(sink.text(), "\t" + c.out) << c.name;
    }
}

TEST(Log, LongTextsAreWrittenWhole) {
    LogFileFixture log;
    StartLog();
    const std::string text(300, 'm');
    LogWrite((text + "\n").c_str());
    const std::string feeds(300, '\n');
    LogWrite(feeds.c_str());
    const std::string wide(5000, 'w');
    LogPrintf("[%s]", wide.c_str());

    std::string expected = "0:" + text + "\r\n";
    for (int i = 0; i < 300; ++i)
        expected += i == 0 ? "0:\r\n" : "\r\n";
    expected += "0:[" + wide + "]\r\n";
    EXPECT_EQ(log.contents(), expected);
}

TEST(Log, EmptyTextWritesNothingAndKeepsTheLineOpen) {
    LogFileFixture log;
    LogCapture sink;
    StartLog();
    LogIndentIn();
    LogWrite("a");
    EXPECT_EQ(LogWrite(""), -1);
    LogWrite("b\n");
    EXPECT_EQ(LogWrite(""), -1);
    LogWrite("c\n");
    LogIndentOut();
    EXPECT_EQ(log.contents(), "0:\tab\r\n0:\tc\r\n");
    EXPECT_EQ(sink.text(), "\tab\r\n\tc\r\n");
}

TEST(Log, MilliTimeIsMonotonicAndCountsFromProcessStart) {
    const uint32_t a = GetMilliTime(0);
    const uint32_t b = GetMilliTime(123);
    EXPECT_LE(a, b);
    // Small numbers keep full millisecond precision when the game reads them as floats.
    EXPECT_LT(a, 10u * 60u * 1000u) << "a test process is younger than ten minutes";
}

TEST(Log, DefaultSinkWritesUtf8ToStandardErrorWhenSwitchedOn) {
    LogFileFixture log;
    SetLogOutputUnlocked(0);
    const std::string text = std::string(SJ("表示しました")) + "\n";

    unsetenv("REDIVUV_DEBUG_LOG");
    testing::internal::CaptureStderr();
    LogWrite(text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "off by default";

    setenv("REDIVUV_DEBUG_LOG", "0", 1);
    testing::internal::CaptureStderr();
    LogWrite(text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("REDIVUV_DEBUG_LOG", "1", 1);
    testing::internal::CaptureStderr();
    LogWrite(text.c_str());
    LogWrite("a\r\nb\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "表示しました\na\nb\n") << "UTF-8, plain line feeds";
    unsetenv("REDIVUV_DEBUG_LOG");
}
