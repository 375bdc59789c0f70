// The member record of a Bluetooth lock and the keypad password records: filling from the server,
// the exact flags, and the remaining-time and expired texts the lists show.

#include <gtest/gtest.h>

#include "Classes/Core/Models/PasswordRecords.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Platform/Foundation/Date.h"
#include "tests/support/LockAppTest.h"
#include "tests/support/ScopedTimeZone.h"

using nlohmann::json;

namespace {

// In milliseconds, the unit in which the records keep their end times and the history rows their
// count of what is left.
constexpr std::int64_t kMinute = 60'000, kHour = 60 * kMinute;

class PasswordRecordsTest : public testing_support::LockAppTest {
  protected:
    // Reads the main run loop's clock in whole milliseconds. The tests move that clock themselves,
    // so an end computed from it stays exact until the next advanceTo or runFor.
    static std::int64_t nowMillis() { return platform::RunLoop::main().nowMillis(); }
    // A password of the lock's list ending `millis` from now.
    static HFBlePWDataModel endingIn(std::int64_t millis) {
        // The end goes in as a number and the fill keeps it as decimal text. resetTimeDes has to
        // follow the fill: the shown text is set there and not by the fill, so without it
        // valid_time_des() would hold nothing.
        HFBlePWDataModel password;
        password.setValuesForKeys({{"valid_time_end", nowMillis() + millis}});
        password.resetTimeDes();
        return password;
    }
    // A history row that the server judged valid or not, with its own count of what is left.
    static HFOneTimePWDataModel historyRow(const json& expiredStatus, std::int64_t left,
                                           std::int64_t end = 0) {
        // The server's count and the end are separate arguments so that a test can make them
        // disagree and see which one the text follows. The status is raw json because a row may
        // also carry null.
        HFOneTimePWDataModel row;
        row.setValuesForKeys(
            {{"expired_status", expiredStatus}, {"valid_time_left", left}, {"valid_time_end", end}});
        // Comes last, since the text is chosen from the status, the count and the end that were
        // just filled.
        row.resetTimeDes();
        return row;
    }
    // The text must match the format exactly, because the parse result is dereferenced without a
    // check. The zone is fixed to Shanghai, so the moment is the same whatever zone a test gives
    // the phone.
    void moveClockTo(const char* shanghaiTime) {
        clock().advanceTo(
            *platform::date::parse(shanghaiTime, "yyyy-MM-dd HH:mm", platform::date::kShanghai));
    }
    // A moment in Shanghai as the server's milliseconds.
    static std::int64_t shanghai(const char* text) {
        return platform::date::toMillis(
            *platform::date::parse(text, "yyyy-MM-dd HH:mm", platform::date::kShanghai));
    }
};

}  // namespace

// Covers the fill by key name together with the two flags, which are worked out from the texts
// "allow_auth" and "child_flag" and have no stored value of their own.
TEST(MemberRecordTest, FillsTextsAndJudgesTheFlagsExactly) {
    HFBleMemberListDataModel member;
    member.setValuesForKeys({{"id", 3},
                             {"user_id", 12},
                             {"auth_time_start", 1767225600000},
                             {"allow_auth", "Y"},
                             {"from_user_name", "房主"},
                             {"from_user_id", 7},
                             {"unknown", "x"}});
    EXPECT_EQ(member.user_id, "12");
    EXPECT_EQ(member.auth_time_start, "1767225600000");
    EXPECT_EQ(member.from_user_id, "7");
    EXPECT_EQ(member.from_user_name, "房主");
    // This record has no field for the entry's "id", so the 3 is dropped like the unknown key. The
    // user's number is in user_id.
    EXPECT_EQ(member.field("Id"), nullptr);
    EXPECT_FALSE(member.child_flag);  // no "child_flag" in the entry
    EXPECT_FALSE(member.isChild());
    EXPECT_TRUE(member.is_allow_auth());

    // Near misses of "Y": lower case, a longer word, a leading space, the number 1 and null. None
    // of them counts as yes, so the comparison may neither trim, fold case nor convert. A new
    // record for each value keeps an earlier fill from hiding a wrong answer.
    for (const json& value : {json("y"), json("YES"), json("N"), json(""), json(" Y"), json(1), json()}) {
        HFBleMemberListDataModel other;
        other.setValuesForKeys({{"allow_auth", value}, {"child_flag", value}});
        EXPECT_FALSE(other.is_allow_auth()) << value.dump();
        EXPECT_FALSE(other.isChild()) << value.dump();
    }
    // A second fill of the same record replaces the earlier texts, and the flags follow at once:
    // allow_auth goes from "Y" to "N" and is_allow_auth() from true to false.
    member.setValuesForKeys({{"child_flag", "Y"}, {"allow_auth", "N"}});
    EXPECT_TRUE(member.isChild());
    EXPECT_FALSE(member.is_allow_auth());
    // Read-only: an entry naming a flag does not set it.
    member.setValuesForKeys({{"isChild", false}, {"is_allow_auth", true}});
    EXPECT_TRUE(member.isChild());
    EXPECT_FALSE(member.is_allow_auth());
}

TEST(KeyHolderRecordTest, TakesTheIdAndNumbersAsTextAndIgnoresUnknownKeys) {
    // The end time is deliberately a floating-point number: a whole one must come out as
    // "1767398400000", with no fraction or exponent. Both "unknown" and "Unknown" are present to
    // show that neither spelling gets in.
    const json entry = {{"id", 31},
                        {"user_id", 9},
                        {"mobile", "13900000009"},
                        {"auth_time_start", 1767225600000},
                        {"auth_time_end", 1767398400000.0},
                        {"allow_auth", "Y"},
                        {"auth_type", 20},
                        {"remark_user_name", "老李"},
                        {"unknown", "x"},
                        {"Unknown", 1}};
    MyUseringKeyDataModel holder;
    holder.setValuesForKeys(entry);
    // Comparing the whole set also proves what is missing: of the sixteen text properties just the
    // eight that were given appear, and "id" is listed under the field's name "Id".
    EXPECT_EQ(holder.textValues(), json({{"Id", "31"},
                                         {"user_id", "9"},
                                         {"mobile", "13900000009"},
                                         {"auth_time_start", "1767225600000"},
                                         {"auth_time_end", "1767398400000"},
                                         {"allow_auth", "Y"},
                                         {"auth_type", "20"},
                                         {"remark_user_name", "老李"}}));
    // Made as the list makes it: the fill by name, then the record's own.
    auto listed = MyUseringKeyDataModel::modelWithDictionary({{"id", "k-7"}, {"name", "张三"}});
    // The second fill repeats the same entry and must leave the same values, with "id" still
    // landing in Id.
    listed->setValuesForKeys({{"id", "k-7"}, {"name", "张三"}});
    EXPECT_EQ(listed->Id, "k-7");
    EXPECT_EQ(listed->name, "张三");
    // Sixteen text properties, in the server's order.
    const auto properties = MyUseringKeyDataModel::runtimePropertiesForClass();
    // Stops the test on a wrong count, since front() and back() below may not be called on an
    // empty list. The order matters as well as the number, so a new property must not be added
    // before the first or after the last without changing this test.
    ASSERT_EQ(properties.size(), 16u);
    EXPECT_EQ(properties.front(), std::make_pair(std::string("Id"), std::string("NSString")));
    EXPECT_EQ(properties.back(), std::make_pair(std::string("auth_type"), std::string("NSString")));
}

TEST_F(PasswordRecordsTest, FillsNumbersAsDecimalTextAndTheHistoryId) {
    HFBlePWDataModel password;
    // The entry mixes numbers and texts on purpose; both end as text, so 5 is read back as "5". It
    // also names valid_time_des, which the fill must leave alone.
    password.setValuesForKeys({{"lock_id", 5},
                               {"pwd_type", "4"},
                               {"pwd_no", 3},
                               {"valid_time_start", 1767225600000},
                               {"pwd_user_mobile", "13900139005"},
                               {"id", 9},
                               {"valid_time_des", "snapshot"}});
    EXPECT_EQ(password.lock_id, "5");
    EXPECT_EQ(password.pwd_no, "3");
    EXPECT_EQ(password.valid_time_start, "1767225600000");
    EXPECT_EQ(password.pwd_user_mobile, "13900139005");
    EXPECT_FALSE(password.valid_time_des());  // set by resetTimeDes only

    // The id may come as a number or as text and gives the same Id. The mobile number is above the
    // 32-bit range, so it has to pass through a 64-bit integer to keep its digits.
    for (const json& id : {json(42), json("42")}) {
        HFOneTimePWDataModel row;
        row.setValuesForKeys({{"id", id}, {"user_mobile", 13900139005LL}, {"expired_status", 1}});
        EXPECT_EQ(row.Id, "42") << id.dump();
        EXPECT_EQ(row.user_mobile, "13900139005");
        EXPECT_EQ(row.expired_status, "1");
    }
}

TEST_F(PasswordRecordsTest, RemainingTimeRoundsToMinutes) {
    struct Case {
        std::int64_t left;
        const char* text;
    };
    // The time is rounded to minutes before it is split into hours and minutes, otherwise 59
    // minutes 45 seconds would show 60 minutes and not one hour. Exactly half a minute does not
    // round up: 90'000 ms is 1.5 minutes and shows 1, while 1 h 30 min 31 s shows 31 minutes. A
    // part of zero is left out, except that less than an hour still shows its minutes, even 0.
    for (const Case& c : std::initializer_list<Case>{
             {2 * kHour, "剩余 2小时"},
             {kHour + 59 * kMinute + 31'000, "剩余 2小时"},
             {kHour + 30 * kMinute + 30'000, "剩余 1小时30分钟"},
             {kHour + 30 * kMinute + 31'000, "剩余 1小时31分钟"},
             {59 * kMinute + 45'000, "剩余 1小时"},
             {90'000, "剩余 1分钟"},
             {20'000, "剩余 0分钟"},
             // Left open by the history's rules: valid by the server, yet nothing left.
             {-5 * kMinute, "剩余 0分钟"}}) {
        EXPECT_EQ(historyRow("1", c.left).valid_time_des, c.text) << c.left;
        // The negative case is for history rows alone. A password judges itself by the clock, so
        // with an end five minutes ago it would show the expired text and not "剩余 0分钟".
        if (c.left > 0) {
            EXPECT_EQ(endingIn(c.left).valid_time_des(), c.text) << c.left;
        }
    }
}

TEST_F(PasswordRecordsTest, ExpiryIsLessThanOneWholeMillisecondLeft) {
    // The limit is one millisecond: with 1 left the password is valid, with 0 it is expired. The
    // clock stands still between building the record and asking it.
    EXPECT_FALSE(endingIn(1).isExpired());
    EXPECT_EQ(endingIn(1).valid_time_left(), "1");
    EXPECT_TRUE(endingIn(0).isExpired());
    EXPECT_TRUE(endingIn(-kHour).isExpired());
    // Half a millisecond after a whole one: half a millisecond is left, which is not one.
    clock().advanceTo(clock().now() + 500);
    // nowMillis() drops the extra 500 microseconds. With the clock at N.5 it gives N, so the end
    // set below is N + 1 and 0.5 ms remain.
    auto half = endingIn(0);
    // Set directly and without resetTimeDes, because the time left and the expiry are worked out
    // from the end when asked and do not depend on the text.
    half.valid_time_end = std::to_string(nowMillis() + 1);
    // The fraction must survive in the text. Rounding it to "1" would contradict isExpired(),
    // which calls the same password expired.
    EXPECT_EQ(half.valid_time_left(), "0.5");
    EXPECT_TRUE(half.isExpired());
    EXPECT_TRUE(half.getExpiredStatus());
}

TEST_F(PasswordRecordsTest, ExpiredTextsAreInShanghaiWhateverThePhonesZone) {
    // This moment is 2026 in each of the three zones: 16:00 on December 4 in Los Angeles and 14:00
    // on December 5 in Kiritimati. The year rule therefore gives the same answer in the loop and
    // only the zone of the printed time is tested.
    moveClockTo("2026-12-05 08:00");
    for (const char* zone : {"America/Los_Angeles", "Asia/Shanghai", "Pacific/Kiritimati"}) {
        testing_support::ScopedTimeZone phone(zone);
        // endingIn adds the current time again, so subtracting it here leaves the exact Shanghai
        // moment as the end. An end in the current year shows month, day and time.
        EXPECT_EQ(endingIn(shanghai("2026-12-03 18:30") - nowMillis()).valid_time_des(), "12-03/18:30")
            << zone;
        // An end in another year shows the full date and drops the time.
        EXPECT_EQ(endingIn(shanghai("2025-12-31 12:00") - nowMillis()).valid_time_des(), "2025-12-31")
            << zone;
        // The row still claims an hour left, but status "0" makes it expired, so the text comes
        // from the end.
        EXPECT_EQ(historyRow("0", kHour, shanghai("2026-12-03 18:30")).valid_time_des, "12-03/18:30") << zone;
        HFBlePWDataModel noEnd;
        noEnd.resetTimeDes();
        EXPECT_TRUE(noEnd.isExpired());
        // Without an end (or one in another form) the password shows none, never 1970.
        EXPECT_EQ(noEnd.valid_time_des(), "") << zone;
        EXPECT_EQ(noEnd.valid_time_end_format(), "") << zone;
        // This date lies after the clock's, yet it is not a count of milliseconds, so it is
        // handled like a missing end.
        noEnd.valid_time_end = "2026/12/15 08:00:00";
        noEnd.resetTimeDes();
        EXPECT_EQ(noEnd.valid_time_des(), "") << zone;
        EXPECT_EQ(noEnd.valid_time_end_format(), "") << zone;
        // The full form does not depend on expiry: this password is still valid for an hour, and
        // 08:00 plus one hour gives 09:00 in Shanghai time.
        EXPECT_EQ(endingIn(kHour).valid_time_end_format(), "2026-12-05 09:00") << zone;
    }
}

TEST_F(PasswordRecordsTest, TheYearOfTheExpiredTextIsThePhones) {
    // The clock's start is new year's morning in Shanghai, still 2025 in Los Angeles.
    const auto evening = shanghai("2025-12-31 20:00") - nowMillis();
    {
        // The phone's year is still 2025 here, the same as the end's, so the short form is used.
        // The time stays Shanghai's 20:00, though it is 04:00 in Los Angeles. The block ends this
        // zone before the next one is set.
        testing_support::ScopedTimeZone phone("America/Los_Angeles");
        EXPECT_EQ(endingIn(evening).valid_time_des(), "12-31/20:00");
    }
    testing_support::ScopedTimeZone phone("Asia/Shanghai");
    // The same end at the same moment, but the phone is already in 2026, so the end belongs to
    // another year.
    EXPECT_EQ(endingIn(evening).valid_time_des(), "2025-12-31");
}

TEST_F(PasswordRecordsTest, TheHistoryTrustsTheServerAndTheTextIsASnapshot) {
    // Valid by the server: its own count, whatever the phone's clock says.
    EXPECT_EQ(historyRow("1", kHour + 30 * kMinute, nowMillis() - kHour).valid_time_des, "剩余 1小时30分钟");
    // "2" counts as valid just like "1", so the count is used and the missing end does not matter.
    EXPECT_EQ(historyRow("2", kHour + 30 * kMinute).valid_time_des, "剩余 1小时30分钟");
    moveClockTo("2026-06-01 08:00");
    EXPECT_EQ(historyRow("0", kHour, shanghai("2026-05-31 18:30")).valid_time_des, "05-31/18:30");
    // A null status takes the expired branch like "0", even with an hour in the row's count.
    EXPECT_EQ(historyRow(nullptr, kHour, shanghai("2026-05-31 18:30")).valid_time_des, "05-31/18:30");

    // The text is fixed when resetTimeDes runs, while valid_time_left() is computed on each call.
    // After 3600 seconds the text still says two hours and the time left is 3600000 ms; a new
    // reset brings the two together. A list that wants a current text has to call it again.
    auto password = endingIn(2 * kHour);
    runFor(3600);
    EXPECT_EQ(password.valid_time_des(), "剩余 2小时");
    EXPECT_EQ(password.valid_time_left(), std::to_string(kHour));
    password.resetTimeDes();
    EXPECT_EQ(password.valid_time_des(), "剩余 1小时");
}
