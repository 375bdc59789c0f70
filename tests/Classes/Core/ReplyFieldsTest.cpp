// The typed reader of a success reply's fields: times in milliseconds as the service sends them, the
// shapes of "data", and the failure an unreadable reply is told with.
#include <gtest/gtest.h>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyFields.h"

using nlohmann::json;

namespace {

TEST(ReplyFieldsTest, MillisAreNumbersOrTheirDigitsAsText) {
    // Accepted are whole numbers and texts made of digits with an optional minus. A blank at
    // either end, a plus sign or a fraction is refused, and so is a number beyond 64 bits, which
    // is not held at the limit. This is stricter than the models' integerValue, so an odd time is
    // reported and not half read. True is refused too and not taken as 1.
    const std::pair<json, std::optional<std::int64_t>> cases[] = {
        {1734220800000LL, 1734220800000LL},
        {"1734220800000", 1734220800000LL},
        {"0", 0},
        {-1000, -1000},
        {"-1000", -1000},
        {4102444800000.0, 4102444800000LL},
        {"4102444800000", 4102444800000LL},
        {"2026/12/15 08:00:00", std::nullopt},
        {"2026-12-15", std::nullopt},
        {"", std::nullopt},
        {" 1734220800000", std::nullopt},
        {"1734220800000 ", std::nullopt},
        {"+1734220800000", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {1.5, std::nullopt},
        {"99999999999999999999", std::nullopt},
        {json(), std::nullopt},
        {true, std::nullopt},
        {json::object(), std::nullopt},
        {json::array(), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(reply_field::millis(value), expected) << value.dump();
}

TEST(ReplyFieldsTest, ShapesOfDataNameTheFieldThatFailed) {
    // The extra field is there to show that a reader passes rows on whole: neither unknown keys
    // nor long texts are cut.
    const json rows = json::array({{{"op_time", "1734220800000"}, {"extra", std::string(3000, 'x')}}});
    using Reader = reply_field::Read (*)(const json&);
    struct Case {
        const char* what;
        Reader read;
        json reply;
        std::optional<std::string> failedField;  // none: read
    };
    // The name in the error goes as deep as the reader got: "data.rows" when data is an object but
    // the rows are wrong, "data" when data itself is wrong, "(reply)" when the reply is no object.
    // The optional reader forgives just a missing "data"; one that is present in another shape
    // fails, even an empty text.
    const Case cases[] = {
        {"rows", reply_field::dataRows, {{"data", {{"rows", rows}, {"total", 1}}}}, std::nullopt},
        {"rows absent", reply_field::dataRows, {{"data", {{"total", 1}}}}, "data.rows"},
        {"rows an object", reply_field::dataRows, {{"data", {{"rows", {{"a", 1}}}}}}, "data.rows"},
        {"data absent", reply_field::dataRows, {{"rlt_code", "KX0000"}}, "data"},
        {"data a list", reply_field::dataRows, {{"data", rows}}, "data"},
        {"a list", reply_field::dataList, {{"data", rows}}, std::nullopt},
        {"an empty list", reply_field::dataList, {{"data", json::array()}}, std::nullopt},
        {"a list that is an object", reply_field::dataList, {{"data", {{"rows", rows}}}}, "data"},
        {"an object", reply_field::dataObject, {{"data", {{"id", "1"}}}}, std::nullopt},
        {"an object that is a list", reply_field::dataObject, {{"data", rows}}, "data"},
        {"an object that is a text", reply_field::dataObject, {{"data", "{}"}}, "data"},
        {"no reply object", reply_field::dataObject, json::array(), "(reply)"},
        {"an object left out", reply_field::optionalDataObject, {{"rlt_code", "KX0000"}}, std::nullopt},
        {"an object given", reply_field::optionalDataObject, {{"data", {{"id", "1"}}}}, std::nullopt},
        {"an object given as a list", reply_field::optionalDataObject, {{"data", rows}}, "data"},
        {"an object given as a text", reply_field::optionalDataObject, {{"data", ""}}, "data"},
    };
    for (const auto& c : cases) {
        const auto read = c.read(c.reply);
        EXPECT_EQ(read.ok(), !c.failedField) << c.what;
        // The error is asked for in failing cases only; a successful read has none to name.
        if (c.failedField) {
            EXPECT_EQ(reply_field::unreadableField(read.error()), c.failedField) << c.what;
        }
    }
    EXPECT_EQ(*reply_field::dataRows({{"data", {{"rows", rows}}}}), rows) << "extra fields and long texts kept";
}

TEST(ReplyFieldsTest, RowsNeedTheirRequiredTimesAndReadableOptionalOnes) {
    // A required time must be present and readable. An optional one may be missing, but if it is
    // there it must be readable as well.
    const reply_field::Times times{.required = {"op_time"}, .optional = {"valid_time_end"}};
    struct Case {
        json rows;
        std::optional<std::string> failedField;
    };
    // An empty list passes, since no row lacks anything. Rows are counted from 0, so a fault in
    // the second row is named "data.rows[1].op_time". A row that is not an object is named without
    // a field.
    const Case cases[] = {
        {json::array(), std::nullopt},
        {{{{"op_time", 1734220800000LL}}, {{"op_time", "1734220800001"}, {"valid_time_end", "1"}}}, std::nullopt},
        {{{{"op_time", 1}}, {{"valid_time_end", 1}}}, "data.rows[1].op_time"},
        {{{{"op_time", "2026/12/15 08:00:00"}}}, "data.rows[0].op_time"},
        {{{{"op_time", 1}, {"valid_time_end", "2100/01/01"}}}, "data.rows[0].valid_time_end"},
        {{{{"op_time", 1}}, "1"}, "data.rows[1]"},
    };
    for (const auto& c : cases) {
        // The path given here becomes the start of the name in the error; the row's index and the
        // field are added to it.
        const auto read = reply_field::withTimes(c.rows, "data.rows", times);
        EXPECT_EQ(read.ok(), !c.failedField) << c.rows.dump();
        if (c.failedField) {
            EXPECT_EQ(reply_field::unreadableField(read.error()), c.failedField) << c.rows.dump();
        }
    }
}

TEST(ReplyFieldsTest, AnUnreadableReplyFailsAsOneThatIsNotJson) {
    // The result code says success but "data" is a list, so dataRows, which needs an object, can't
    // read it.
    const service::Answer answer = json{{"rlt_code", "KX0000"}, {"data", json::array()}};
    const auto read = reply_field::read("http://127.0.0.1:1/lock/list.do", answer, reply_field::dataRows);
    ASSERT_FALSE(read);
    // The error is held by its general type, so it must be cast to reach the judged fields. A null
    // result here would mean the failure had not been judged.
    const auto judged = std::dynamic_pointer_cast<const NetWorkRemindResult>(read.error());
    ASSERT_TRUE(judged);
    EXPECT_EQ(judged->code, NetWorkRemindResult::kRequestFailed);
    EXPECT_EQ(judged->domain, kNetWorkRemindErrorDomain);
    EXPECT_EQ(judged->message, NetWorkRemindResult::kUnusableReplyMessage);

    // A failed answer passes as it is; a readable one gives its field.
    const auto refused = platform::makeError(1001, kNetWorkRemindErrorDomain, "门锁不存在");
    // The error that comes out must be the very one that went in: the reader is not applied to a
    // failed answer, so the server's own reason is kept.
    EXPECT_EQ(reply_field::read("u", service::Answer(refused), reply_field::dataRows).error(), refused);
    EXPECT_EQ(*reply_field::read("u", json{{"data", {{"id", "1"}}}}, reply_field::dataObject), json({{"id", "1"}}));
}

TEST(ReplyFieldsTest, NamedTextsAreTextsOrWholeNumbers) {
    const auto signIn = [](const json& reply) {
        // The second check takes the result of the first, so a reply without "data" passes through
        // with its own error and is named "data", not "data.user_id".
        return reply_field::objectWithTexts(reply_field::dataObject(reply), "data",
                                            {"user_id", "access_token"});
    };
    // A whole number is accepted where a text is named, but 7.5 or an object is not. Fields that
    // were not named, like the list in "name", are not looked at.
    const std::pair<json, std::optional<std::string>> cases[] = {
        {{{"data", {{"user_id", "7"}, {"access_token", "t"}, {"name", json::array()}}}}, std::nullopt},
        {{{"data", {{"user_id", 7}, {"access_token", "t"}}}}, std::nullopt},
        {{{"data", {{"access_token", "t"}}}}, "data.user_id"},
        {{{"data", {{"user_id", 7.5}, {"access_token", "t"}}}}, "data.user_id"},
        {{{"data", {{"user_id", "7"}, {"access_token", json::object()}}}}, "data.access_token"},
        {{{"rlt_code", "KX0000"}}, "data"},
    };
    for (const auto& [reply, failedField] : cases) {
        const auto read = signIn(reply);
        EXPECT_EQ(read.ok(), !failedField) << reply.dump();
        if (failedField) {
            EXPECT_EQ(reply_field::unreadableField(read.error()), failedField) << reply.dump();
        }
    }
}

// A request sent unjudged meets an unreadable success as a reply that is not JSON, before it reads the
// result code; a refusal and a readable success pass as they came.
TEST(ReplyFieldsTest, AnUnjudgedSuccessThatCannotBeReadIsAReplyThatIsNotJson) {
    const auto unjudged = [](const json& reply) {
        return reply_field::readUnjudged("http://127.0.0.1:1/common/user/login", reply,
                                         reply_field::dataObject);
    };
    // Success by its code, but with a list where an object is needed. The error is given the
    // domain of replies that are not JSON, so later judging treats both in the same way.
    const auto unread = unjudged({{"rlt_code", "KX0000"}, {"data", json::array()}});
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.error()->domain, service::kNotJsonDomain);
    EXPECT_EQ(unread.error()->code, NetWorkRemindResult::kRequestFailed);
    // Judging afterwards gives the message for an unusable reply and no server code, though the
    // reply did carry KX0000.
    const auto judged = service::judge("http://127.0.0.1:1/common/user/login", unread);
    EXPECT_EQ(judged->message, NetWorkRemindResult::kUnusableReplyMessage);
    EXPECT_FALSE(judged->serverCode);

    // The refusal has no "data" and still passes, because the shape is checked for a success
    // alone. Otherwise its code and message would be lost behind a reading error.
    for (const json& passes : {json{{"rlt_code", "KX0000"}, {"data", {{"id", "1"}}}},
                               json{{"rlt_code", "U02031"}, {"rlt_msg", "密码错误"}}}) {
        const auto answer = unjudged(passes);
        ASSERT_TRUE(answer) << passes.dump();
        EXPECT_EQ(*answer, passes);
    }
    // A request that failed on the way has no reply to read, so its own error is returned
    // untouched.
    const auto refused = platform::makeError(-1, "transport", "offline");
    EXPECT_EQ(reply_field::readUnjudged("u", service::Answer(refused), reply_field::dataObject).error(),
              refused);
}

}  // namespace
