/*
 * Checks the helpers that turn the server's millisecond texts into validity labels, date texts and
 * weekdays. The fixture's clock stands at a known moment, so expected texts can be written out in
 * full. Zone changes are scoped objects: date texts follow the device zone, whereas weekdays are
 * tied to Shanghai. Text that is no number has to be told apart from the number 0 throughout.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Date.h"
#include "Utils/HFTimeHelper.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"

using platform::kMicrosPerSecond;

class TimeHelpersTest : public testing_support::LockAppTest {
  protected:
    // Milliseconds from now, as the server writes them.
    std::string fromNow(double seconds) const {
        // Reads the same clock as the helper under test. The row whose start equals now relies on
        // that clock not moving before the helper runs.
        return std::to_string(platform::RunLoop::main().nowMillis() +
                              static_cast<std::int64_t>(seconds * 1000));
    }
};

TEST_F(TimeHelpersTest, ValidityTextOfAnAccessWindow) {
    const double hour = 3600;
    struct Case {
        double start, end;
        const char* text;
    };
    // Days left are whole days, but at least 1: 49 hours give 2, 36 hours give 1, and 600 seconds
    // are raised from 0 to 1. An end equal to now has already passed. A start still ahead is
    // decided first, even if the end lies before it.
    for (const Case& c : std::initializer_list<Case>{{-hour, 36 * hour, "剩余1天"},
                                                     {-hour, 49 * hour, "剩余2天"},
                                                     {-hour, 600, "剩余1天"},
                                                     {-hour, 24 * hour, "剩余1天"},
                                                     {hour, 36 * hour, "暂未生效"},
                                                     {2 * hour, hour, "暂未生效"},  // both ahead, end first
                                                     {-hour, -1, "已失效"},
                                                     {-hour, 0, "已失效"},
                                                     {0, hour, "已失效"}}) {
        EXPECT_EQ(KeyLostTimeHelper::keyLostTimeWithStrartTime(fromNow(c.start), fromNow(c.end)), c.text)
            << c.start << " " << c.end;
    }
    // A bound left out (empty or no number) is no bound, never 1970: without a start the window has
    // begun, without an end it never ends, and a running one without an end has no days to count.
    struct Open {
        std::string start, end;
        const char* text;
    };
    // One readable bound can settle the answer by itself: a past end means expired, a future start
    // means not yet valid. If neither does, the text is empty.
    for (const Open& c : std::initializer_list<Open>{{"", fromNow(36 * 3600), "剩余1天"},
                                                     {"abc", fromNow(-1), "已失效"},
                                                     {fromNow(3600), "", "暂未生效"},
                                                     {fromNow(-3600), "2100/01/01", ""},
                                                     {"", "", ""},
                                                     {"", "abc", ""}}) {
        EXPECT_EQ(KeyLostTimeHelper::keyLostTimeWithStrartTime(c.start, c.end), c.text)
            << '"' << c.start << "\" \"" << c.end << '"';
    }
}

TEST_F(TimeHelpersTest, MillisAreTheServicesDigitsOnly) {
    // An optional minus and digits must fill the whole text; blanks, a plus sign or a fraction
    // spoil it. The last row has 20 digits, more than a signed 64-bit number can hold, and is
    // refused instead of being wrapped or clamped.
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"1734220800000", 1734220800000LL},
        {"-1000", -1000},
        {"0", 0},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"+1", std::nullopt},
        {"-", std::nullopt},
        {"2026/12/15 08:00:00", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, millis] : cases)
        EXPECT_EQ(KeyLostTimeHelper::millisOf(text), millis) << '"' << text << '"';
}

TEST_F(TimeHelpersTest, MillisecondTextsInTheDeviceZone) {
    testing_support::ScopedTimeZone utc("UTC");
    // Milliseconds are cut off, not rounded: 1500 shows second 1, and 999 below adds nothing.
    EXPECT_EQ(KeyLostTimeHelper::getTime("1500"), "1970-01-01 00:00:01");
    EXPECT_EQ(KeyLostTimeHelper::getTime("1767225600999"), "2026-01-01 00:00:00");
    {
        // Lives only inside these braces. Shanghai is 8 hours ahead of UTC, which moves 00:00:01
        // to 08:00:01.
        testing_support::ScopedTimeZone shanghai(platform::date::kShanghai);
        EXPECT_EQ(KeyLostTimeHelper::getTime("1500"), "1970-01-01 08:00:01");
    }
    EXPECT_EQ(KeyLostTimeHelper::getTime("99999999999999999999"), "");
    // A time that is absent or no number is no moment: nothing, never a date of 1970.
    for (const char* unreadable : {"", " ", "abc", "-", "2026/12/15 08:00:00", " 1767225600999"})
        EXPECT_EQ(KeyLostTimeHelper::getTime(unreadable), "") << '"' << unreadable << '"';

    // The fixture's clock stands at 2026-01-01 00:00:00 UTC, the moment formatted above.
    EXPECT_EQ(KeyLostTimeHelper::getNowTimeStr(), "1767225600000");
    EXPECT_EQ(nlohmann::json::parse(KeyLostTimeHelper::getNowTime()),
              (nlohmann::json{{"t", "1767225600000"}}));
}

TEST_F(TimeHelpersTest, WeekdaysAreTakenInShanghaiWhateverTheMachineZone) {
    // Sunday 2026-01-04 23:30 in Shanghai: still Sunday afternoon in Los Angeles, Monday in Kiritimati.
    const auto sundayNight = platform::date::fromMillis(1767540600000);
    ASSERT_EQ(platform::date::format(sundayNight, "yyyy-MM-dd HH:mm EEEE", platform::date::kShanghai),
              "2026-01-04 23:30 星期日");
    // The moment is 15:30 UTC. In Kiritimati, 14 hours ahead, it is 05:30 on Monday, so a helper
    // that used the machine's zone would return 1 there instead of 7.
    for (const char* zone : {"America/Los_Angeles", "Pacific/Kiritimati", "Asia/Shanghai"}) {
        testing_support::ScopedTimeZone machine(zone);
        // Proves that the zone change took effect; otherwise the checks below could pass without
        // testing it.
        EXPECT_EQ(platform::date::deviceTimeZone(), zone);
        EXPECT_EQ(HFTimeHelper::weekdayIntegerFromDate(sundayNight), 7) << zone;
        EXPECT_EQ(HFTimeHelper::weekdayStringFromDate(sundayNight), "星期日") << zone;
    }
    // A week from Monday 00:00 Shanghai (Sunday 16:00 UTC).
    const auto monday = platform::date::fromMillis(1767542400000);
    const char* names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    for (int i = 0; i < 7; ++i) {
        // Fixed steps of 24 hours reach each midnight because Shanghai has no clock change that
        // week. Six days are 518,400,000,000 microseconds, hence the 64-bit factor.
        const auto day = monday + i * 86400LL * kMicrosPerSecond;
        EXPECT_EQ(HFTimeHelper::weekdayIntegerFromDate(day), i + 1);
        EXPECT_EQ(HFTimeHelper::weekdayStringFromDate(day), names[i]);
    }
    // One microsecond before Monday begins it is still Sunday, numbered 7.
    EXPECT_EQ(HFTimeHelper::weekdayIntegerFromDate(monday - 1), 7);
}
