// The local date and time through the public function, against the C library's local time.
#include <gtest/gtest.h>

#include <ctime>

#include "library/core/api.h"
#include "library/core/fileaccess.h"

namespace {

TEST(LocalDateTime, MatchesTheLocalCalendarAndRefusesNull) {
    // Read twice around the library's reading, so that a second boundary between them is seen.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        DateTimeRecord record{};
        ASSERT_EQ(GetLocalDateTime(&record), 0);
        const std::time_t after = std::time(nullptr);
        if (before != after) continue;
        std::tm tm{};
        localtime_r(&before, &tm);
        EXPECT_EQ(record.year, tm.tm_year + 1900);
        EXPECT_EQ(record.month, tm.tm_mon + 1);
        EXPECT_EQ(record.day, tm.tm_mday);
        EXPECT_EQ(record.hour, tm.tm_hour);
        EXPECT_EQ(record.minute, tm.tm_min);
        EXPECT_EQ(record.second, tm.tm_sec);
        break;
    }
    EXPECT_EQ(GetLocalDateTime(nullptr), -1);
}

} // namespace
