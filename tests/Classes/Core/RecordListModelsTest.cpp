// The unlock record and pushed message rows: their Asia/Shanghai date, time and weekday, the way and
// type texts, the day test and the filling by key name.

#include <gtest/gtest.h>

#include "Classes/Core/Models/RecordListModels.h"
#include "tests/support/ScopedTimeZone.h"

using nlohmann::json;

namespace {

// In seconds, while op_time is in milliseconds, hence the factor of 1000 where it is used. In UTC
// this is 16:00 on 2009-12-31, so a wrong zone shows up as a wrong day.
constexpr std::int64_t k2010 = 1262275200;  // 2010-01-01 00:00:00 in Asia/Shanghai

TEST(RecordListModelsTest, DerivesDateTimeAndWeekdayInShanghaiWhateverTheDeviceZone) {
    // In this zone the moment 0 falls on the evening of 1969-12-31. Using the device's zone by
    // mistake would change the date, the time and the weekday at once.
    testing_support::ScopedTimeZone zone("America/New_York");
    struct Case {
        std::string opTime;
        const char *date, *time;
        std::int64_t weekType;
        const char* week;
    };
    // Moment 0 is 08:00 because Shanghai is eight hours ahead of UTC. The last second of the day
    // is tried with and without 999 ms: neither may round up to the next minute or day. For a
    // moment that can't be read the weekday number is 0 and the texts are empty.
    const Case cases[] = {
        {"0", "1970-01-01", "08:00", 4, "星期四"},
        {std::to_string(k2010 * 1000), "2010-01-01", "00:00", 5, "星期五"},
        {std::to_string((k2010 + 86399) * 1000), "2010-01-01", "23:59", 5, "星期五"},
        {std::to_string((k2010 + 86399) * 1000 + 999), "2010-01-01", "23:59", 5, "星期五"},
        // A moment that is not a number of milliseconds has no day: it is never filed under 1970.
        {"abc", "", "", 0, ""},
        {"nan", "", "", 0, ""},
        {"2026/12/15 08:00:00", "", "", 0, ""},
        {"", "", "", 0, ""},
    };
    for (const auto& c : cases) {
        HFUnlockHistoryRequestModel record;
        record.setValuesForKeys({{"op_time", c.opTime}});
        EXPECT_EQ(record.op_dateString(), c.date) << c.opTime;
        EXPECT_EQ(record.op_timeString(), c.time) << c.opTime;
        EXPECT_EQ(record.op_weekType(), c.weekType) << c.opTime;
        EXPECT_EQ(record.op_weekString(), c.week) << c.opTime;

        HFPushMeassageDataModel message;
        // The record gets its moment through the fill and the message through the setter, so both
        // ways must lead to the same derived texts.
        message.setOp_time(c.opTime);
        EXPECT_EQ(message.op_dateString(), c.date) << c.opTime;
        EXPECT_EQ(message.op_weekString(), c.week) << c.opTime;
    }
    // A number from the server is taken as its decimal text.
    HFUnlockHistoryRequestModel fromNumber;
    fromNumber.setValuesForKeys({{"op_time", k2010 * 1000}});
    EXPECT_EQ(fromNumber.op_time(), std::to_string(k2010 * 1000));
    // The caller's format is applied in Shanghai time too, although the device zone set above is
    // still in force.
    EXPECT_EQ(fromNumber.op_time_DescriptionForDateFormat("yyyy年MM月dd日 HH:mm:ss"),
              "2010年01月01日 00:00:00");
}

TEST(RecordListModelsTest, ARecordOrMessageWithoutTimeHasNoDay) {
    HFUnlockHistoryRequestModel record;
    // A fill that does not mention op_time must leave the record without a day, not with the day
    // of moment 0.
    record.setValuesForKeys({{"user_name", "张三"}});
    EXPECT_EQ(record.op_dateString(), "");
    EXPECT_EQ(record.op_timeString(), "");
    EXPECT_EQ(record.op_weekType(), 0);
    EXPECT_EQ(record.op_weekString(), "");

    HFPushMeassageDataModel message;
    EXPECT_EQ(message.op_weekType(), 0);
    // Clearing the time explicitly must give the same result as never setting it.
    message.setOp_time(std::nullopt);
    EXPECT_EQ(message.op_dateString(), "");
    EXPECT_EQ(message.op_timeString(), "");
    EXPECT_EQ(message.op_weekString(), "");
    // Even compared with itself a message without time is on no day. Otherwise entries without a
    // time would be grouped together as if they shared one.
    EXPECT_FALSE(message.isSameDayWith(message)) << "no day to share";
}

TEST(RecordListModelsTest, WayTextsAndTheTextSetForAnUnknownWay) {
    // An empty or missing way is read as "0", opened by the app, but a number without a text of
    // its own, such as 7 or -1, gives an empty text. The 3 is a json number to show that it works
    // like its text form.
    const std::pair<json, const char*> cases[] = {
        {"0", "App开锁"},
        {"1", "自定义密码开门"},
        {"2", "一次性密码开锁"},
        {3, "远程开门"},
        {"4", "时效密码开锁"},
        {"5", "门禁卡开门"},
        {"6", "物理钥匙开门"},
        {"", "App开锁"},
        {json(), "App开锁"},
        {"7", ""},
        {"-1", ""},
    };
    for (const auto& [way, text] : cases) {
        HFUnlockHistoryRequestModel record;
        // For the null case nothing is filled, so it stands for a record that never received a
        // way.
        if (!way.is_null()) record.setValuesForKeys({{"op_way", way}});
        EXPECT_EQ(record.op_way_Description(), text) << way.dump();
    }
    HFUnlockHistoryRequestModel record;
    record.setValuesForKeys({{"op_way", "7"}});
    // The setter supplies a text where the way has none.
    record.setOp_way_Description("指纹开门");
    EXPECT_EQ(record.op_way_Description(), "指纹开门");
}

TEST(RecordListModelsTest, MessageTypeTextsAndAMessageWithoutTypeShowsNone) {
    // Numbers 6, 8 and 14 have no text and must not slip to that of a neighbour. Unlike the way of
    // opening, a missing, empty or unreadable type shows nothing and is not treated as "0".
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"0", "多次密码错误"},
        {"1", "暴力撬锁"},
        {"2", "低电量"},
        {"3", "门未关好"},
        {"4", "多日未开锁"},
        {"5", "门锁断网"},
        {"6", ""},
        {"7", "解除用户授权"},
        {"8", ""},
        {"9", "解除门卡授权"},
        {"10", "成员退出"},
        {"11", "门锁钥匙开门"},
        {"12", "安全模式异常开锁"},
        {"13", "清除所有过期用户"},
        {"14", ""},
        {"-2", ""},
        {std::nullopt, ""},
        {"", ""},
        {"abc", ""},
    };
    for (const auto& [type, text] : cases) {
        HFPushMeassageDataModel message;
        message.setType(type);
        EXPECT_EQ(message.message_type_description(), text) << type.value_or("(none)");
    }
    HFPushMeassageDataModel message;
    message.setType("12");
    EXPECT_EQ(message.message_type(), 12);
    // Without a type the number is 0, the same as for type "0". The number alone therefore can't
    // tell the two apart, and the description has to look at whether a type was given.
    message.setType(std::nullopt);
    EXPECT_EQ(message.message_type(), 0);
}

TEST(RecordListModelsTest, SameDayNeedsTheSameWeekdayAndLessThanADay) {
    auto at = [](std::int64_t seconds) {
        auto r = std::make_shared<HFUnlockHistoryRequestModel>();
        r->setOp_time(std::to_string(seconds * 1000));
        return r;
    };
    // Neither condition is enough alone. These two are on one day; the next two are 20 seconds
    // apart but on either side of midnight, so the weekday differs; the last two share a weekday
    // but lie a week apart.
    EXPECT_TRUE(at(k2010 + 10)->isSameDayWith(*at(k2010 + 86390)));
    EXPECT_FALSE(at(k2010 + 86390)->isSameDayWith(*at(k2010 + 86410)));
    EXPECT_FALSE(at(k2010)->isSameDayWith(*at(k2010 + 7 * 86400)));
}

TEST(RecordListModelsTest, KeysFillByExactNameAndAMessageTakesItsId) {
    HFUnlockHistoryRequestModel record;
    // The record does not take the lower-case "id": its Id is filled by the exact key alone, as
    // the second fill shows. The message below stores the same "id" in ID.
    record.setValuesForKeys(
        {{"id", 5}, {"user_mobile", 13800000000LL}, {"descriptionString", "d"}, {"x", 1}});
    EXPECT_FALSE(record.Id);
    EXPECT_EQ(record.user_mobile, "13800000000");
    EXPECT_EQ(record.descriptionString, "d");
    record.setValuesForKeys({{"Id", "9"}});
    EXPECT_EQ(record.Id, "9");

    HFPushMeassageDataModel message;
    // The type comes as a number and through the fill, yet gives the same text as the setter does
    // with "3".
    message.setValuesForKeys({{"id", 44}, {"type", 3}, {"msg", "门未关"}});
    EXPECT_EQ(message.ID, "44");
    EXPECT_EQ(message.message_type_description(), "门未关好");
    EXPECT_EQ(message.msg, "门未关");
}

}  // namespace
