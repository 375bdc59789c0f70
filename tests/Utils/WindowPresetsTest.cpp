// The access-window presets of the member and password screens, and the password grouping of the
// SMS that hands a password on.
#include <gtest/gtest.h>

#include <optional>

#include "Platform/Foundation/Date.h"
#include "Utils/SmsPasswordHelper.h"
#include "Utils/WindowPresetHelper.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"

namespace date = platform::date;
using W = WindowPresetHelper;

namespace {

// Runs each test with the phone in Shanghai's zone. Tests that need another zone put a second
// scoped one on top, which ends before this one does.
class WindowPresetsTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        phone.emplace(date::kShanghai);
    }
    void TearDown() override {
        // Undone in reverse order of SetUp: the zone goes first, while the base fixture is still
        // up.
        phone.reset();
        LockAppTest::TearDown();
    }
    // Optional so that the zone can begin after the base SetUp and end before the base TearDown,
    // which a plain member could not do.
    std::optional<testing_support::ScopedTimeZone> phone;
    // Reads the text in the zone in force at the call, so the same text means another moment under
    // a nested zone. The result is dereferenced unchecked: the text has to match the pattern,
    // milliseconds included.
    static platform::Micros at(const char* text) { return *date::parse(text, "yyyy-MM-dd HH:mm:ss.SSS"); }
    static std::string text(platform::Micros when) { return date::format(when, "yyyy-MM-dd HH:mm:ss.SSS"); }
};

}  // namespace

TEST_F(WindowPresetsTest, PresetEndsByCalendarFieldsWithTheSecondsCleared) {
    const auto now = at("2026-01-31 10:15:42.500");
    const std::optional<std::string> none;
    struct Case {
        int type;
        std::optional<std::string> lockerEndTime;
        const char* end;
    };
    // All rows start from 10:15:42.500, so an end at 10:15:00.000 shows that the seconds and the
    // fraction were cleared. Custom without a readable end runs for a thousand years, and an
    // unknown type such as 99 behaves like kUnchanged.
    for (const Case& c : std::initializer_list<Case>{
             {W::kOneHour, none, "2026-01-31 11:15:00.000"},
             {W::kOneDay, none, "2026-02-01 10:15:00.000"},
             {W::kOneWeek, none, "2026-02-07 10:15:00.000"},
             {W::kOneMonth, none, "2026-03-03 10:15:00.000"},  // 31 February rolls into March
             {W::kOneYear, none, "2027-01-31 10:15:00.000"},
             // The user's own end, its seconds cleared (2026-03-01 08:00:59.999 in Shanghai).
             {W::kCustom, "1772323259999", "2026-03-01 08:00:00.000"},
             {W::kCustom, none, "3026-01-31 10:15:00.000"},
             // An end stored empty or as no number is none stored, never 1970.
             {W::kCustom, "", "3026-01-31 10:15:00.000"},
             {W::kCustom, "2026/12/15 08:00:00", "3026-01-31 10:15:00.000"},
             {W::kUnchanged, none, "2026-01-31 10:15:00.000"},
             {W::kOneHour, "1772323259999", "2026-01-31 11:15:00.000"},  // only custom reads it
             {99, none, "2026-01-31 10:15:00.000"}}) {
        EXPECT_EQ(text(W::getDateForTimeType(c.type, now, c.lockerEndTime)), c.end) << c.type;
    }
    // A day is a calendar day in the phone's zone: 23 hours across New York's spring change.
    testing_support::ScopedTimeZone newYork("America/New_York");
    // Noon to noon spans the night in which an hour is skipped: 17:00 UTC to 16:00 UTC the next
    // day, 23 hours. The seconds are zero already, so clearing them does not disturb the
    // difference.
    const auto saturday = at("2026-03-07 12:00:00.000");
    EXPECT_EQ(W::getDateForTimeType(W::kOneDay, saturday, none) - saturday,
              23LL * 3600 * platform::kMicrosPerSecond);
}

TEST_F(WindowPresetsTest, CleaningAndTheWindowOfAPreset) {
    const auto now = at("2026-01-31 10:15:42.500");
    // Each mode also clears everything finer than its own field: minutes take seconds and fraction
    // with them. A mode that is not known, such as 3, leaves the time untouched.
    EXPECT_EQ(text(W::transformDate(now, W::kCleanMinutes)), "2026-01-31 10:00:00.000");
    EXPECT_EQ(text(W::transformDate(now, W::kCleanSeconds)), "2026-01-31 10:15:00.000");
    EXPECT_EQ(text(W::transformDate(now, W::kCleanFraction)), "2026-01-31 10:15:42.000");
    EXPECT_EQ(text(W::transformDate(now, 3)), "2026-01-31 10:15:42.500");

    auto week = W::windowFor(W::kOneWeek, now, std::nullopt);
    // The start loses its seconds as well as the end, so the window covers exactly seven days.
    EXPECT_EQ(text(week.start), "2026-01-31 10:15:00.000");
    EXPECT_EQ(text(week.end), "2026-02-07 10:15:00.000");
    EXPECT_EQ(W::dateText(week.end), "2026-02-07");
    EXPECT_EQ(W::timeText(week.end), "10:15");
    // A thousand years on, the milliseconds need 64 bits.
    auto custom = W::windowFor(W::kCustom, now, std::nullopt);
    // Goes the way of the screen: the end is split into date and time texts, joined again and
    // turned into milliseconds. Nothing is lost, because the end has no seconds that the two texts
    // would drop.
    const auto sent = W::turnTime(W::windowEndText(W::dateText(custom.end), W::timeText(custom.end)));
    // The end is in microseconds, the text in milliseconds.
    EXPECT_EQ(sent, std::to_string(custom.end / 1000));
    EXPECT_EQ(sent, "33326734500000");
}

TEST_F(WindowPresetsTest, TurnTimeReadsTheButtonsTextInThePhonesZone) {
    // The seconds are added here because turnTime needs them: the same text without them is among
    // the unreadable ones below.
    EXPECT_EQ(W::windowEndText("2026-01-31", "10:15"), "2026-01-31 10:15:00");
    EXPECT_EQ(W::turnTime("2026-01-31 10:15:00"), "1769825700000");
    testing_support::ScopedTimeZone utc("UTC");
    // The same text read in UTC is a moment 8 hours later, 28,800,000 milliseconds more than in
    // Shanghai.
    EXPECT_EQ(W::turnTime("2026-01-31 10:15:00"), "1769854500000");
    // The whole text has to match: missing seconds, a month 13 or one extra character give "0" and
    // not a partly read time.
    for (const char* unreadable :
         {"", "abc", "2026-01-31 10:15", "2026-13-01 00:00:00", "2026-01-31 10:15:00x"})
        EXPECT_EQ(W::turnTime(unreadable), "0") << unreadable;
}

TEST(SmsPasswordTest, TenCharactersGoFourThreeThreeOthersInFours) {
    struct Case {
        const char* password;
        const char* grouped;
    };
    // Only a length of exactly ten gets 4-3-3. Other lengths are cut into fours with a shorter
    // last group, and no hyphen trails after a full one, as 4 and 8 characters show. Length is
    // counted in characters: the nine Chinese ones take 27 bytes but split as 4-4-1.
    for (const Case& c : std::initializer_list<Case>{{"1234567890", "1234-567-890"},
                                                     {"ABCDEFGHIJ", "ABCD-EFG-HIJ"},
                                                     {"123456", "1234-56"},
                                                     {"12345678", "1234-5678"},
                                                     {"123456789012", "1234-5678-9012"},
                                                     {"12345678901", "1234-5678-901"},
                                                     {"12345", "1234-5"},
                                                     {"1234", "1234"},
                                                     {"门锁密码一二三四五", "门锁密码-一二三四-五"},
                                                     {"", ""}}) {
        EXPECT_EQ(SmsPasswordHelper::groupedPasswordText(std::string_view(c.password)), c.grouped)
            << c.password;
    }
    // An absent password gives empty text, and a present one is grouped just as through the view
    // overload above.
    EXPECT_EQ(SmsPasswordHelper::groupedPasswordText(std::optional<std::string>()), "");
    EXPECT_EQ(SmsPasswordHelper::groupedPasswordText(std::optional<std::string>("1234567890")),
              "1234-567-890");
}
