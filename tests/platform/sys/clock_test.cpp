// Clocks, Sleep and the system information.
#include "platform/sys/clock.h"
#include "platform/sys/sysinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Both clocks are read before and after one 25 ms sleep, and each difference must cover it: 25 ms
// on the millisecond clock and 25000 us on the microsecond clock. The differences are unsigned, so
// a millisecond counter that wrapped between the two readings would still subtract correctly.
TEST(Clock, MilliAndMicroAdvanceTogetherAcrossSleep) {
    uint32_t m0 = sys::MilliTime();
    uint64_t u0 = sys::MicroTime();
    sys::Sleep(25);
    uint32_t m1 = sys::MilliTime();
    uint64_t u1 = sys::MicroTime();
    EXPECT_GE(m1 - m0, 25u);
    EXPECT_GE(u1 - u0, 25000u);
    // Counted from process start, not from boot: a float of it still holds whole milliseconds.
    EXPECT_LT(m1, 1u << 24);
    // A zero-length sleep must simply return; reaching the end of the test is the whole check.
    sys::Sleep(0);
}

TEST(Clock, LocalTimeFollowsTimeZone) {
    // The earlier value and whether TZ existed at all decide below between setenv and unsetenv, so
    // the environment returns to its prior state.
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    sys::LocalTime utc{}, tokyo{};
    setenv("TZ", "UTC", 1);
    // tzset makes the C library reread TZ; without it the conversion could keep the previous zone.
    tzset();
    ASSERT_EQ(sys::UnixTimeToLocalTime(1700000000, &utc), 0); // 2023-11-14 22:13:20 UTC, Tuesday
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    ASSERT_EQ(sys::UnixTimeToLocalTime(1700000000, &tokyo), 0);
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    EXPECT_EQ(utc.year, 2023);
    EXPECT_EQ(utc.month, 11);
    EXPECT_EQ(utc.day, 14);
    EXPECT_EQ(utc.dayOfWeek, 2);
    EXPECT_EQ(utc.hour, 22);
    EXPECT_EQ(utc.minute, 13);
    EXPECT_EQ(utc.second, 20);
    // Tokyo is nine hours ahead with no daylight time, so 22:13 on the 14th becomes 07:13 on the
    // 15th and the minute stays 13.
    EXPECT_EQ(tokyo.day, 15);
    EXPECT_EQ(tokyo.hour, 7);
    EXPECT_EQ(tokyo.minute, 13);
}

TEST(SystemInfo, ReportsOsMemoryAndMmx) {
    sys::SystemInfo info;
    sys::GetSystemInfo(&info);
    EXPECT_STREQ(info.osName, "Linux");
    EXPECT_GT(std::strlen(info.osRelease), 0u);
    // MMX is expected on every machine the test runs on, while the CPUID, vendor and time-stamp
    // checks apply only to x86-64.
    EXPECT_EQ(info.hasMmx, 1);
#if defined(__x86_64__)
    EXPECT_EQ(info.hasCpuid, 1);
    EXPECT_EQ(std::strlen(info.cpuVendor), 12u);
    EXPECT_EQ(info.hasTimeStampCounter, 1);
#endif
    sys::MemoryStatus mem;
    sys::GetMemoryStatus(&mem);
    // 16ull << 20 is 16777216 bytes, so the machine must report more than 16 MiB.
    EXPECT_GT(mem.totalPhysical, 16ull << 20);
    EXPECT_GT(mem.availablePhysical, 0u);
    EXPECT_LE(mem.availablePhysical, mem.totalPhysical);
    uint64_t t0 = sys::ReadTimeStampCounter();
    sys::Sleep(2);
    // The counter only has to advance over a 2 ms sleep; no tick rate is assumed.
    EXPECT_GT(sys::ReadTimeStampCounter(), t0);
}

} // namespace
