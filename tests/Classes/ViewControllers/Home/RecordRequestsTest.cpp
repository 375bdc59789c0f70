// The page requests of the unlock-record and message lists: the fields sent, the rows turned into
// records, the judged replies with their alert, and the screen's tracking of the URL.
#include <gtest/gtest.h>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFGetMessageRecordsVCModel.h"
#include "Classes/ViewControllers/Home/HFGetUnlockHistoryModel.h"
#include "tests/support/ServiceTestSupport.h"

using nlohmann::json;

namespace {

// Holds one screen and the two list models that report to it. The read helpers start a request,
// run the loop until the callback has come and return what it delivered, so a test can set a reply
// and check the result in sequence.
class RecordRequestsTest : public testing_support::ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The requests send this value as access_token. It has to be stored before a test reads a
        // page, and the test without a token removes it again.
        SaveUserDataHelp::saveUserMessage("TOKEN", "token");
        screen = platform::ui::ViewController::create<BaseViewController>();
        unlock = HFGetUnlockHistoryModel::create();
        // Both models share this screen, so its URL list and alert count cover the requests of
        // either one and add up within a test.
        unlock->setCurrentViewController(screen);
        messages = HFGetMessageRecordsVCModel::create();
        messages->setCurrentViewController(screen);
    }

    struct Page {
        bool called = false;
        // Stays unset when the callback brings no list, which keeps a failed page apart from a
        // page with zero records.
        std::optional<HFGetUnlockHistoryModel::Records> records;
        platform::ErrorPtr error;
    };
    Page readRecords(std::int32_t page = 1, std::int32_t size = 20) {
        Page out;
        // The callback writes to the local result by reference. That holds because the helper does
        // not return before the callback has run.
        unlock->hfReadOpenListFromServersForLockID("5", 1000, 2000, page, size, [&](auto records) {
            out.called = true;
            if (records) out.records = std::move(*records);
            out.error = records.error();
        });
        // Checked before the loop runs, while the reply is still outstanding. The count of exactly
        // one also shows that an earlier call in the same test left no URL behind.
        EXPECT_EQ(screen->requestUrls().size(), 1u) << "the screen tracks the pending URL";
        runUntil([&] { return out.called; });
        return out;
    }
    struct MessagePage {
        bool called = false;
        std::optional<HFGetMessageRecordsVCModel::Messages> messages;
        platform::ErrorPtr error;
    };
    // Asks for page 2 with 2 rows each time. It makes no check on the tracked URL, so it also
    // serves the case where no request goes out.
    MessagePage readMessages() {
        MessagePage out;
        messages->hfReadMessageRecordsListFromServersForLockID("5", 1000, 2000, 2, 2, [&](auto list) {
            out.called = true;
            if (list) out.messages = std::move(*list);
            out.error = list.error();
        });
        runUntil([&] { return out.called; });
        return out;
    }

    std::shared_ptr<BaseViewController> screen;
    HFGetUnlockHistoryModelPtr unlock;
    HFGetMessageRecordsVCModelPtr messages;
};

TEST_F(RecordRequestsTest, UnlockPageSendsItsFieldsAndGivesTheRowsInOrder) {
    // Replies are looked up by request path. The three rows differ on purpose: one is complete,
    // one has a null name beside a mobile number, and one has only a time and a name.
    replies["lock/open_lock_his_list.do"] = {
        {"rlt_code", "KX0000"},
        {"rlt_msg", "成功"},
        {"data",
         {{"rows",
           {{{"op_time", 3000}, {"user_name", "甲"}, {"op_way", 5}, {"id", 1}},
            {{"op_time", 2000}, {"user_name", nullptr}, {"user_mobile", "13800000000"}},
            {{"op_time", 1000}, {"user_name", "丙"}}}}}}};
    // Page 3 differs from the helper's default of 1, so the field check below proves that the
    // argument is passed on. The numbers arrive as text, such as "3" and "20".
    auto page = readRecords(3, 20);
    ASSERT_EQ(requestedPaths(), std::vector<std::string>{"lock/open_lock_his_list.do"});
    auto fields = fieldsOf(0);
    EXPECT_EQ(fields["access_token"], "TOKEN");
    EXPECT_EQ(fields["lock_id"], "5");
    EXPECT_EQ(fields["search_time_start"], "1000");
    EXPECT_EQ(fields["search_time_end"], "2000");
    EXPECT_EQ(fields["current_page"], "3");
    EXPECT_EQ(fields["page_size"], "20");
    ASSERT_TRUE(page.records);
    ASSERT_EQ(page.records->size(), 3u);
    EXPECT_EQ(page.records->at(0)->user_name, "甲");
    EXPECT_EQ(page.records->at(0)->op_way_Description(), "门禁卡开门");
    EXPECT_FALSE(page.records->at(0)->Id) << "\"id\" is not \"Id\"";
    EXPECT_FALSE(page.records->at(1)->user_name) << "a null field stays unset";
    EXPECT_EQ(page.records->at(2)->user_name, "丙");
    EXPECT_FALSE(page.error) << "judged a success";
    EXPECT_TRUE(screen->requestUrls().empty()) << "the URL is forgotten with the reply";
    EXPECT_EQ(screen->queuedAlertCount(), 0u);
}

TEST_F(RecordRequestsTest, UnlockPageWithoutRowsOrData) {
    struct Case {
        json data;
        // The expected number of records, or nullopt when the reply must be refused with an error.
        // An empty rows list expects 0, not nullopt.
        std::optional<size_t> records;
    };
    // Only a list of rows is a page: without one the reply cannot be read, never an empty history.
    const Case cases[] = {{json::object({{"rows", json::array()}}), 0},
                          {json::object({{"total", 0}}), std::nullopt},
                          {json::object({{"rows", json::object()}}), std::nullopt},
                          {json::array(), std::nullopt},
                          {json::object(), std::nullopt},
                          {json(), std::nullopt}};
    for (const auto& c : cases) {
        json reply = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}};
        // The null case leaves the "data" key out altogether instead of sending a null.
        if (!c.data.is_null()) reply["data"] = c.data;
        replies["lock/open_lock_his_list.do"] = reply;
        auto page = readRecords();
        EXPECT_EQ(page.records.has_value(), c.records.has_value()) << c.data.dump();
        if (page.records && c.records) {
            EXPECT_EQ(page.records->size(), *c.records);
        }
        if (!c.records) {
            ASSERT_TRUE(page.error) << c.data.dump();
            // The reply has the success code in each of these cases, so the error comes from the
            // unreadable data and not from the server's verdict.
            EXPECT_EQ(page.error->code, NetWorkRemindResult::kRequestFailed) << c.data.dump();
        }
    }
}

// The three failures run on one screen, so the alert count is a running total: the refusal raises
// it to 1, and the blank message and the absent reply must leave it there.
TEST_F(RecordRequestsTest, FailedRepliesShowTheServersMessageOnlyWhenThereIsOne) {
    replies["lock/open_lock_his_list.do"] = {{"rlt_code", "RC0003"}, {"rlt_msg", "无权查看该门锁"}};
    auto refused = readRecords();
    EXPECT_FALSE(refused.records);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, NetWorkRemindResult::kServerFailure);
    EXPECT_EQ(screen->queuedAlertCount(), 1u) << "the alert waits for the screen";

    replies["lock/push_msg_list.do"] = {{"rlt_code", "RC0001"}, {"rlt_msg", "  "}};
    auto blank = readMessages();
    EXPECT_FALSE(blank.messages);
    ASSERT_TRUE(blank.error);
    EXPECT_EQ(screen->queuedAlertCount(), 1u) << "a blank message shows no alert";

    replies.erase("lock/push_msg_list.do");  // 404: no reply dictionary
    auto missing = readMessages();
    EXPECT_FALSE(missing.messages);
    EXPECT_EQ(screen->queuedAlertCount(), 1u);
}

TEST_F(RecordRequestsTest, MessagePageSetsFieldsOneByOne) {
    // The row's created_time is 0 while the nested op_time is 1262275200000, the start of 2010 at
    // UTC+8. The two lie decades apart, so the date shows which one was used. The second row has
    // neither a time nor a type.
    replies["lock/push_msg_list.do"] = {
        {"rlt_code", "KX0000"},
        {"data",
         {{"rows",
           {{{"id", 31},
             {"type", 12},
             {"lock_id", "5"},
             {"created_time", 0},
             {"last_updated_time", 5},
             {"content", {{"msg", "异常开锁"}, {"op_time", 1262275200000LL}, {"user_id", 7}}}},
            {{"id", 32}, {"content", {{"msg", "无时间无类型"}}}}}}}}};
    auto page = readMessages();
    auto fields = fieldsOf(0);
    EXPECT_EQ(fields["current_page"], "2");
    EXPECT_EQ(fields["page_size"], "2");
    EXPECT_EQ(fields["search_time_start"], "1000");
    EXPECT_EQ(fields["access_token"], "TOKEN");
    EXPECT_FALSE(page.error) << "no error on success";
    ASSERT_TRUE(page.messages);
    ASSERT_EQ(page.messages->size(), 2u);
    const auto& first = page.messages->at(0);
    EXPECT_EQ(first->msg, "异常开锁");
    // Numeric ids become text, 31 to "31". The user id is taken from the nested content, while the
    // id and lock id come from the row itself.
    EXPECT_EQ(first->ID, "31");
    EXPECT_EQ(first->user_id, "7");
    EXPECT_EQ(first->lock_id, "5");
    EXPECT_EQ(first->last_updated_time, "5");
    EXPECT_EQ(first->message_type_description(), "安全模式异常开锁");
    EXPECT_EQ(first->op_dateString(), "1970-01-01") << "the row's created_time, not the nested time";
    // Zero milliseconds is midnight UTC on 1 January 1970, which reads 08:00 at UTC+8. A
    // created_time of 0 therefore counts as a real moment, unlike the absent one in the second
    // row.
    EXPECT_EQ(first->op_timeString(), "08:00");
    const auto& second = page.messages->at(1);
    EXPECT_EQ(second->op_weekString(), "") << "a message without its moment has no day";
    EXPECT_EQ(second->message_type_description(), "");

    // Unlike the unlock list, where an empty rows list gives a page of zero records, the message
    // list delivers no list at all.
    replies["lock/push_msg_list.do"] = {{"rlt_code", "KX0000"}, {"data", {{"rows", json::array()}}}};
    EXPECT_FALSE(readMessages().messages) << "an empty page gives nothing";
}

TEST_F(RecordRequestsTest, WithoutATokenNothingIsSent) {
    // Undoes the token stored in SetUp, so both models start their request without one.
    SaveUserDataHelp::removeUser("token");
    bool called = false;
    // The caller must still hear back, with an error in place of records. This calls the model
    // directly because readRecords expects a tracked URL, and there is none when nothing is sent.
    unlock->hfReadOpenListFromServersForLockID("5", 0, 1, 1, 20, [&](auto records) {
        called = true;
        EXPECT_FALSE(records);
        EXPECT_TRUE(records.error());
    });
    auto page = readMessages();
    EXPECT_TRUE(called);
    EXPECT_FALSE(page.messages);
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(RecordRequestsTest, TheBaseListGivesLocalStyleRecords) {
    // This model is created here without a screen, unlike the two from the fixture.
    auto base = GetUnlockHistoryModel::create();
    replies["lock/open_lock_his_list.do"] = {
        {"rlt_code", "KX0000"},
        {"data", {{"rows", {{{"op_time", 1262275200123LL}, {"op_way", 2}, {"pwd_no", 3}}, {{"op_time", "1"}}}}}}};
    // Filled only on success, so the later check on it also proves that the page was accepted.
    std::optional<std::vector<std::shared_ptr<UnlockHistoryModel>>> list;
    bool called = false;
    base->readOpenListFromServersForLockID("5", 0, 1, 1, 20, [&](auto rows) {
        called = true;
        if (rows) list = std::move(*rows);
    });
    runUntil([&] { return called; });
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The server's milliseconds become whole seconds: 1262275200123 / 1000 gives 1262275200 and
    // the 123 is dropped.
    EXPECT_EQ(list->at(0)->unlockTime, 1262275200);
    EXPECT_EQ(list->at(0)->unlockerType, 2);
    EXPECT_EQ(list->at(0)->lockerPos, 3);
    // The second row has no op_way, so the type holds the not-set mark. The row still counts as a
    // record, even with its op_time sent as text.
    EXPECT_EQ(list->at(1)->unlockerType, UnlockHistoryModel::kNotSet);
}

}  // namespace
