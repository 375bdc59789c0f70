/*
 * Checks conversion between microsecond instants and text, calendar fields and day starts.
 * Expected values are fixed instants, so a zone passed by name gives the same answer on any
 * machine. The device zone case instead swaps the process time zone through nested scopes and
 * compares with the C library.
 */
#include "Platform/Foundation/Date.h"

#include <gtest/gtest.h>

#include <ctime>

#include "Platform/Foundation/Environment.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"

using namespace platform;

class DateTest : public testing_support::LockAppTest {};

TEST_F(DateTest, FormatsAndParsesWithThePhonePatterns) {
    const Micros t = date::fromMillis(1481265000000);  // 2016-12-09 06:30:00 UTC
    EXPECT_EQ(date::format(t, "yyyy-MM-dd HH:mm:ss", date::kShanghai), "2016-12-09 14:30:00");
    EXPECT_EQ(date::format(t, "MM-dd/HH:mm", date::kShanghai), "12-09/14:30");
    EXPECT_EQ(date::format(t, "yyyy-MM-dd HH:mm", "UTC"), "2016-12-09 06:30");
    EXPECT_EQ(date::parse("2016-12-09 14:30:00", "yyyy-MM-dd HH:mm:ss", date::kShanghai), t);
    EXPECT_EQ(date::parse("2016-12-09", "yyyy-MM-dd", "UTC"), date::fromMillis(1481241600000));
    // Parsing must consume the whole text and match the whole pattern: a missing time, a month 13
    // and a trailing x each give nullopt.
    for (const char* bad : {"", "2016-12-09", "2016-13-09 14:30:00", "2016-12-09 14:30:00x", "前天"}) {
        EXPECT_EQ(date::parse(bad, "yyyy-MM-dd HH:mm:ss", date::kShanghai), std::nullopt) << bad;
    }
    // Roughly 146,000 years past 1970; formatting yields an empty string here, not a year.
    EXPECT_EQ(date::format(INT64_MAX / 2, "yyyy", "UTC"), "");
}

TEST_F(DateTest, TheDeviceZoneIsTheMachinesZoneAsTheCLibrarySeesIt) {
    testing_support::ScopedTimeZone machine("Europe/Berlin");
    EXPECT_EQ(date::deviceTimeZone(), "Europe/Berlin");
    EXPECT_EQ(date::format(0, "HH:mm"), "01:00");
    // No setting moves it away from the zone of localtime().
    Settings::shared().set("timeZone", date::kShanghai);
    Settings::shared().set("timeZoneOffset", "28800");
    EXPECT_EQ(date::format(0, "HH:mm"), "01:00");
    {
        testing_support::ScopedTimeZone india("Asia/Kolkata");
        const std::time_t epoch = 0;
        std::tm local{};
        localtime_r(&epoch, &local);
        EXPECT_EQ(date::format(0, "HH:mm"), "05:30");
        EXPECT_EQ(date::components(0).hour * 60 + date::components(0).minute,
                  local.tm_hour * 60 + local.tm_min);
    }
    // Leaving the inner scope brings Berlin back, so the zone must not be cached between calls.
    EXPECT_EQ(date::format(0, "HH:mm"), "01:00");
}

TEST_F(DateTest, CalendarFieldsAndDayStartsInAZone) {
    const Micros t = date::fromMillis(1767540600000);  // Sunday 2026-01-04 23:30 in Shanghai
    const auto c = date::components(t, date::kShanghai);
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 4);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 30);
    // Weekdays count from Sunday as 1.
    EXPECT_EQ(c.weekday, 1);
    // 23 hours 30 minutes before t, midnight in Shanghai rather than in UTC.
    EXPECT_EQ(date::startOfDay(t, date::kShanghai), date::fromMillis(1767456000000));
    EXPECT_EQ(date::fromComponents({2026, 1, 32, 0, 0, 0}, "UTC"), date::fromMillis(1769904000000));  // Feb 1
}
