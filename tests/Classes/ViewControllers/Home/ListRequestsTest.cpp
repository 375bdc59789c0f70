// The list requests of the device list against canned replies: the fields sent, the rows, the
// cache of the plain listing and its fallback, and the messages of failures.
#include <gtest/gtest.h>

#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFGatewayListVCModel.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerVCModel.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/support/ServiceTestSupport.h"

using nlohmann::json;

namespace {

json lockRow(const std::string& id) {
    return {{"id", id}, {"lock_no", "10.0.0." + id}, {"auth_type", "20"}, {"name", "门" + id}};
}
// Wraps the rows in a success reply. page({}) still carries a rows array, an empty one, so it
// reads as an account without locks and not as a failure.
json page(std::vector<json> rows) {
    return {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", {{"rows", rows}}}};
}

// Each test puts a canned reply under a path, runs a request through the model and then looks at
// the fields sent, the rows handed back, the cache or what the screen was told.
class ListRequestsTest : public testing_support::ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The requests send this token as access_token, and without it none goes out, so it must
        // be stored before a test lists anything.
        SaveUserDataHelp::saveUserMessage("T0K", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        SaveUserDataHelp::saveUserMessage("SN", "uniqueIdentification");
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model.setCurrentViewController(screen);
    }
    // Turns the callback into a return value. The callback writes to locals by reference, so the
    // wait has to end before they go out of scope; a wait that runs out fails the test and gives
    // an empty list.
    LockerList list(std::int64_t pageNumber, std::int64_t size = 10) {
        LockerList out;
        bool done = false;
        model.getCurrentUserLockersListForPage(pageNumber, size, [&](LockerList rows) {
            out = std::move(rows);
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return out;
    }
    // Keeps two outcomes apart: nullopt when no search was made, an empty list when the search was
    // made but failed. As nullopt is a valid answer, a separate flag tells that the callback ran.
    std::optional<LockerList> search(const std::optional<std::string>& keyword) {
        std::optional<LockerList> out;
        bool done = false;
        model.searchUserLockersListForPage(1, 10, keyword, [&](std::optional<LockerList> rows) {
            out = std::move(rows);
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return out;
    }
    static std::vector<std::string> idsOf(const LockerList& rows) {
        std::vector<std::string> ids;
        for (const auto& r : rows) ids.push_back(r->Id.value_or(""));
        return ids;
    }
    // Reads the stored table directly, with no request, so it shows what the last listing left
    // behind.
    std::vector<std::string> cachedIds() { return idsOf(HFLockersListVCModel::getLockersListFromDB()); }

    std::shared_ptr<platform::ui::ViewController> screen;
    HFLockersListVCModel model;
};

}  // namespace

TEST_F(ListRequestsTest, FieldsSentAndPageSizeRaised) {
    replies["lock/list.do"] = page({lockRow("1")});
    // A page size below ten is raised, so 5 goes out as 10, while the 500 further down goes out
    // unchanged.
    list(2, 5);
    auto fields = fieldsOf(0);
    EXPECT_EQ(fields["access_token"], "T0K");
    EXPECT_EQ(fields["current_page"], "2");
    EXPECT_EQ(fields["page_size"], "10");
    // A plain listing leaves the field out altogether; it does not send an empty one.
    EXPECT_EQ(fields.count("keyword"), 0u);
    list(1, 500);
    EXPECT_EQ(fieldsOf(1)["page_size"], "500");
}

TEST_F(ListRequestsTest, FirstPageReplacesTheCacheLaterPagesExtendItSearchesLeaveIt) {
    replies["lock/list.do"] = page({lockRow("1"), lockRow("2")});
    EXPECT_EQ(idsOf(list(1)), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(cachedIds(), (std::vector<std::string>{"1", "2"}));

    // Lock 2 comes again on the second page and must stay a single cached row: 1, 2 and then 2, 3
    // give 1, 2, 3.
    replies["lock/list.do"] = page({lockRow("2"), lockRow("3")});
    list(2);
    EXPECT_EQ(cachedIds(), (std::vector<std::string>{"1", "2", "3"}));

    replies["lock/list.do"] = page({lockRow("9")});
    auto found = search("门9");
    ASSERT_TRUE(found);
    EXPECT_EQ(idsOf(*found), (std::vector<std::string>{"9"}));
    // Requests are counted from zero, so after the two listings the search is number 2.
    EXPECT_EQ(fieldsOf(2)["keyword"], "门9");
    EXPECT_EQ(cachedIds(), (std::vector<std::string>{"1", "2", "3"}));

    replies["lock/list.do"] = page({lockRow("5")});
    list(1);
    EXPECT_EQ(cachedIds(), (std::vector<std::string>{"5"}));
    // The account has no locks any more: the cache follows.
    replies["lock/list.do"] = page({});
    EXPECT_TRUE(list(1).empty());
    EXPECT_TRUE(cachedIds().empty());
}

// The cache is shown in the order the service listed it, whatever the ids.
TEST_F(ListRequestsTest, AFailedListingGivesTheCacheAFailedSearchNothing) {
    // Sorting by number would give 1, 9, 10 and sorting as text 1, 10, 9. The order here matches
    // neither, so a cache that sorted its rows would fail the test.
    replies["lock/list.do"] = page({lockRow("10"), lockRow("1"), lockRow("9")});
    list(1);
    replies["lock/list.do"] = {{"rlt_code", "LK0009"}, {"rlt_msg", "服务器忙"}};
    EXPECT_EQ(idsOf(list(1)), (std::vector<std::string>{"10", "1", "9"}));
    EXPECT_EQ(screens->lastAlertMessage(), "服务器忙");
    auto found = search("门");
    // The result is present but empty: the search did go out, and its failure does not fall back
    // to the three cached rows.
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
    EXPECT_EQ(cachedIds().size(), 3u);
}

// A missing and an empty keyword are treated alike: the callback still runs, with nullopt, and no
// request is made.
TEST_F(ListRequestsTest, EmptyKeywordSendsNothing) {
    EXPECT_FALSE(search(std::nullopt));
    EXPECT_FALSE(search(""));
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(ListRequestsTest, FailureMessages) {
    // A failure shows the service's own message as an alert. When that message is missing or only
    // spaces, a general text is shown as a dialog instead.
    struct Case {
        json reply;
        std::string shown;  // "" for nothing
    };
    const Case cases[] = {
        {{{"rlt_code", "LK0009"}, {"rlt_msg", "服务器忙"}}, "alert:服务器忙"},
        {{{"rlt_code", "LK0009"}, {"rlt_msg", "  "}}, "dialog:网络请求出错了"},
        {{{"rlt_code", "LK0009"}}, "dialog:网络请求出错了"},
        {{{"rlt_code", "CM0003"}, {"rlt_msg", ""}}, "alert:"},  // the session drop's own alert only
    };
    for (const auto& c : cases) {
        // Emptied for each case so that the last entry read below comes from this case's request.
        screens->log.clear();
        replies["lock/list.do"] = c.reply;
        list(1);
        ASSERT_FALSE(screens->log.empty()) << c.reply.dump();
        EXPECT_EQ(screens->log.back(), c.shown) << c.reply.dump();
        while (!screens->alerts.empty()) screens->alerts.pop_front();
    }
}

TEST_F(ListRequestsTest, WithoutASessionNothingIsSent) {
    SaveUserDataHelp::removeUser("token");
    EXPECT_TRUE(list(1).empty());
    // Starts with one null entry, so the list is empty afterwards only if the callback ran. The
    // flag below starts as true for the same reason. Neither call is waited for: without a session
    // the callback must run before the call returns.
    GatewayList gateways{nullptr};
    HFGatewayListVCModel().getCurrentUserGatewayListForPage(1, 10,
                                                            [&](GatewayList rows) { gateways = rows; });
    EXPECT_TRUE(gateways.empty());
    bool sent = true;
    HFSetFirstUsedLockerVCModel().requestForSetFirstUsedLockerWithLock_id("1", "0",
                                                                          [&](platform::Status done) { sent = done.ok(); });
    EXPECT_FALSE(sent);
    EXPECT_TRUE(transport->requests().empty());
}

TEST_F(ListRequestsTest, GatewayPageAndKeyword) {
    // The id arrives as a number but is compared as the text "31" below.
    replies["node/list.do"] =
        page({{{"id", 31}, {"node_id", "31"}, {"node_no", "10.9.0.1"}, {"wifi_rssi", "3"}}});
    HFGatewayListVCModel gateways;
    gateways.setCurrentViewController(screen);
    GatewayList rows;
    bool done = false;
    gateways.getSpecifiedGatewayListForPage(1, 3, "客厅", [&](GatewayList r) {
        rows = r;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->node_no, "10.9.0.1");
    EXPECT_EQ(rows[0]->Id, "31");
    auto fields = fieldsOf(0);
    EXPECT_EQ(fields["keyword"], "客厅");
    // The gateway list raises small pages too: the 3 asked for goes out as 10.
    EXPECT_EQ(fields["page_size"], "10");
    EXPECT_EQ(fields["access_token"], "T0K");
}

TEST_F(ListRequestsTest, FirstUsedChoiceSent) {
    replies["lock/fav_lock_set.do"] = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}};
    // Empty until the callback runs, which tells an answer still awaited from a refusal.
    std::optional<bool> ok;
    // The model is a temporary that is gone when this statement ends, while the test still waits
    // for the answer, so the request must not need the model to live on.
    HFSetFirstUsedLockerVCModel().requestForSetFirstUsedLockerWithLock_id("12", "1", [&](platform::Status done) {
        ok = done.ok();
        EXPECT_FALSE(done.error());
    });
    ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    auto fields = fieldsOf(0);
    EXPECT_EQ(fields["lock_id"], "12");
    EXPECT_EQ(fields["op_type"], "1");
    replies["lock/fav_lock_set.do"] = {{"rlt_code", "LK0002"}, {"rlt_msg", "门锁不存在"}};
    // Without this the next wait would end at once on the first answer.
    ok.reset();
    NetWorkRemindResultPtr error;
    HFSetFirstUsedLockerVCModel().requestForSetFirstUsedLockerWithLock_id("12", "0", [&](platform::Status done) {
        ok = done.ok();
        // The cast gives null for any other kind of error, so the check for a non-null error below
        // also checks its type.
        error = std::dynamic_pointer_cast<const NetWorkRemindResult>(done.error());
    });
    ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "门锁不存在");
    // The refusal reaches the caller through the error alone; unlike a failed listing, it raises
    // no alert.
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(ListRequestsTest, ALostSessionGivesNoCachedLocks) {
    // Fills the cache first, so that the empty lists below show that cached rows were held back
    // and not that there were none.
    replies["lock/list.do"] = page({lockRow("1"), lockRow("2")});
    list(1);
    for (const char* code : {"CM0001", "CM0003"}) {
        replies["lock/list.do"] = {{"rlt_code", code}, {"rlt_msg", "登录已失效"}};
        EXPECT_TRUE(list(1).empty()) << code;
        EXPECT_TRUE(list(2).empty()) << code;
        while (!screens->alerts.empty()) screens->alerts.pop_front();
    }
    // A service that cannot answer still gives the cache.
    replies["lock/list.do"] = {{"rlt_code", "LK0009"}, {"rlt_msg", "服务器忙"}};
    // The lost session only withheld the rows: they are still stored, and an ordinary failure
    // brings them back.
    EXPECT_EQ(idsOf(list(1)), (std::vector<std::string>{"1", "2"}));
}
