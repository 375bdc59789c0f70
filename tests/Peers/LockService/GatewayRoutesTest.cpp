// The gateway endpoints of the emulator: the install status of node numbers, a factory gateway
// becoming the caller's (offline, listed), and refusals that change nothing.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/GatewayRoutes.h"
#include "Peers/LockService/LockService.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;

namespace {

// Sends requests to the gateway endpoints as one of two seeded accounts and checks the result
// code, the reply and, where a refusal must leave no trace, the gateways table. A test starts from
// the seed in SetUp: one gateway already owned by user 9, and four factory numbers that nobody
// owns yet. An add turns a factory number into an owned gateway with a node_id, and the view,
// edit, delete and transfer calls then name the gateway by that id. Calls within a test share one
// database, so a later check depends on what the earlier calls did.
class GatewayRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        service.seed({{"users", testing_support::seedUsers({{"7", "owner"}, {"9", "other"}})},
                      {"gateways", {{{"node_id", "1"}, {"node_no", "10.1.3.1"}, {"owner", "9"}}}},
                      {"gateway_factory",
                       {{{"node_no", "10.9.0.1"}},
                        {{"node_no", "10.9.0.2"}, {"status", "99"}},
                        {{"node_no", "10.9.0.3"}, {"status", "30"}},
                        {{"node_no", "10.9.0.4"}, {"status", "x7"}}}}});
    }
    // Adds as "owner" only; a test that adds for somebody else uses call() directly.
    Json add(Form form) { return call("owner", "node/add.do", std::move(form)); }
    // Reads the first column of the first row, so it also serves for a single value such as an
    // owner id. A query that yields no row throws and fails the test.
    int count(const std::string& sql) {
        return service.withDatabase([&](SQLite::Database& db) { return db.execAndGet(sql).getInt(); });
    }
};

// A complete form that the add endpoint accepts for a factory number, with numbers written as text
// too. Tests that need a refusal change just one thing in it.
Form addForm(const std::string& nodeNo) {
    return {{"node_no", nodeNo},  {"remark_name", "书房网关"}, {"region_code", "110108"},
            {"address", "1号楼"}, {"hardware_version", "3"},   {"software_version", "-2"},
            {"type", "160"}};
}

}  // namespace

TEST_F(GatewayRoutesTest, StatusesInTheOrderAskedWithUnknownNumbersLeftOut) {
    auto reply = call("owner", "node/qry_status.do",
                      {{"node_nos", "10.9.0.4,10.1.3.1,10.9.9.9,10.9.0.1,10.9.0.3,10.9.0.2,10.9.0.1"}});
    ASSERT_EQ(reply["rlt_code"], "KX0000") << reply.dump();
    // The inner lists become objects and the outer one an array. Arrays compare element by
    // element, so rows in another order would fail.
    const Json expected = {{{"node_no", "10.9.0.4"}, {"status", "x7"}},
                           {{"node_no", "10.1.3.1"}, {"status", "10"}},
                           {{"node_no", "10.9.0.1"}, {"status", "00"}},
                           {{"node_no", "10.9.0.3"}, {"status", "30"}},
                           {{"node_no", "10.9.0.2"}, {"status", "99"}}};
    EXPECT_EQ(reply["data"], expected);
    // A missing field, an empty one and one of separators alone are refused alike: ",," splits
    // into no number at all.
    for (const Form& bad : {Form{}, Form{{"node_nos", ""}}, Form{{"node_nos", ",,"}}}) {
        auto refused = call("owner", "node/qry_status.do", bad);
        EXPECT_EQ(refused["rlt_code"], lockservice::kGatewayParameterError);
        EXPECT_EQ(refused["rlt_msg"], "参数错误");
    }
}

TEST_F(GatewayRoutesTest, AnAddedGatewayIsTheCallersOfflineAndRegistered) {
    auto reply = add(addForm("10.9.0.1"));
    ASSERT_EQ(reply["rlt_code"], "KX0000") << reply.dump();
    auto list = call("owner", "node/list.do", {{"current_page", "1"}, {"page_size", "10"}});
    // The size is asserted first because indexing an empty array in a non-const Json would append
    // a null row, and the checks below would then fail with misleading messages.
    ASSERT_EQ(list["data"]["rows"].size(), 1u) << list.dump();
    const auto& row = list["data"]["rows"][0];
    EXPECT_EQ(row["node_no"], "10.9.0.1");
    // Both sides are Json, so the id must agree in type as well as in value between the add reply
    // and the list.
    EXPECT_EQ(row["node_id"], reply["data"]["node_id"]);
    EXPECT_EQ(row["remark_name"], "书房网关");
    EXPECT_EQ(row["region_code"], "110108");
    EXPECT_EQ(row["address"], "1号楼");
    // Until the service hears a gateway, it is listed with comu_status 01 and a wifi_rssi of -1.
    EXPECT_EQ(row["comu_status"], "01");
    EXPECT_EQ(row["wifi_rssi"], "-1");
    // The same number was reported as 00 while it was only a factory row. Adding it turns that
    // into 10, and another account sees the change too.
    auto status = call("other", "node/qry_status.do", {{"node_nos", "10.9.0.1"}});
    EXPECT_EQ(status["data"][0]["status"], "10");
    // A gateway added once is refused to everybody after.
    auto again = call("other", "node/add.do", addForm("10.9.0.1"));
    EXPECT_EQ(again["rlt_code"], lockservice::kGatewayRegistered);
    EXPECT_EQ(again["rlt_msg"], "该网关已被添加");
}

// A gateway the service heard on a network before it was added starts online, with its signal level.
TEST_F(GatewayRoutesTest, AGatewayHeardOnlineBeforeItIsAddedStartsOnline) {
    // The join has to come before the add, since the test is about state kept for a number nobody
    // owns yet. The signal value 64 is listed below as level 3.
    service.networkJoined("10.9.0.1", 64);
    ASSERT_EQ(add(addForm("10.9.0.1"))["rlt_code"], "KX0000");
    // Takes a copy of the row, because the reply is a temporary that is gone after this statement.
    // The empty form also shows that the list works without paging fields.
    auto row = call("owner", "node/list.do", {})["data"]["rows"][0];
    EXPECT_EQ(row["comu_status"], "00");
    EXPECT_EQ(row["wifi_rssi"], "3");
}

TEST_F(GatewayRoutesTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        Form form;
        const char* code;
    };
    // Erases the key, so the field is absent from the form rather than sent empty.
    auto without = [](const char* key) {
        auto form = addForm("10.9.0.1");
        form.erase(key);
        return form;
    };
    const Case cases[] = {{"registered", addForm("10.1.3.1"), lockservice::kGatewayRegistered},
                          {"unknown", addForm("10.9.9.9"), lockservice::kGatewayUnknown},
                          {"no node", without("node_no"), lockservice::kGatewayParameterError},
                          {"no region", without("region_code"), lockservice::kGatewayParameterError},
                          {"no address", without("address"), lockservice::kGatewayParameterError}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = add(c.form);
        EXPECT_EQ(reply["rlt_code"], c.code);
        EXPECT_FALSE(lockservice::text(reply["rlt_msg"]).empty());
        // The one row is the seeded gateway; a refused add that still inserted something would
        // make it two.
        EXPECT_EQ(count("SELECT COUNT(*) FROM gateways"), 1);
    }
}

// Gateway 1 is the other user's; the owner adds 10.9.0.1 and then views, edits and deletes it.
TEST_F(GatewayRoutesTest, OnlyTheOwnerViewsEditsAndDeletesAGateway) {
    // The id is given out by the service, so it is taken from the reply and used as a form value
    // from here on. If the add had failed, the view assertion below would stop the test.
    const auto id = lockservice::text(add(addForm("10.9.0.1"))["data"]["node_id"]);
    auto view = call("owner", "node/view.do", {{"node_id", id}});
    ASSERT_EQ(view["rlt_code"], "KX0000") << view.dump();
    EXPECT_EQ(view["data"]["node_no"], "10.9.0.1");
    EXPECT_EQ(view["data"]["remark_name"], "书房网关");
    EXPECT_EQ(view["data"]["region_code"], "110108");

    struct Refusal {
        const char* what;
        const char* account;
        Form form;
        const char* code;
    };
    // "1 OR 1=1" must be refused as a whole: if only its leading 1 were read, the answer would be
    // the not-owner code of the last row. The last two rows test ownership from both sides, each
    // account naming the other's gateway.
    const Refusal refusals[] = {
        {"no id", "owner", {}, lockservice::kGatewayParameterError},
        {"a non-numeric id", "owner", {{"node_id", "1 OR 1=1"}}, lockservice::kGatewayParameterError},
        {"an unknown id", "owner", {{"node_id", "99"}}, lockservice::kGatewayUnknown},
        {"a stranger", "other", {{"node_id", id}}, lockservice::kGatewayNotOwner},
        {"the other's gateway", "owner", {{"node_id", "1"}}, lockservice::kGatewayNotOwner},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // Five refusals on three paths make fifteen calls, and view, edit and delete must agree on
        // the code for each.
        for (const char* path : {"node/view.do", "node/edit.do", "node/delete.do"}) {
            Form form = r.form;
            // Sent to all three paths, so that a refused edit cannot be put down to a missing
            // op_type.
            form["op_type"] = "1";
            auto refused = call(r.account, path, form);
            EXPECT_EQ(refused["rlt_code"], r.code) << path;
            EXPECT_FALSE(lockservice::text(refused["rlt_msg"]).empty()) << path;
        }
    }
    // Five digits, a letter in the last place and seven digits: each is a near miss of the valid
    // 110108.
    for (const char* code : {"11010", "11010x", "1101080"}) {
        auto refused =
            call("owner", "node/edit.do", {{"node_id", id}, {"op_type", "1"}, {"region_code", code}});
        EXPECT_EQ(refused["rlt_code"], lockservice::kGatewayParameterError) << code;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM gateways"), 2);
    // Compares the whole view with the one taken before the refusals, so a change to any field
    // would show.
    EXPECT_EQ(call("owner", "node/view.do", {{"node_id", id}})["data"], view["data"]);

    // An empty region_code is accepted where a malformed one was refused. Empty values clear the
    // stored ones instead of leaving them as they were.
    auto edit = call(
        "owner", "node/edit.do",
        {{"node_id", id}, {"op_type", "1"}, {"remark_name", "客厅"}, {"region_code", ""}, {"address", ""}});
    ASSERT_EQ(edit["rlt_code"], "KX0000") << edit.dump();
    auto edited = call("owner", "node/view.do", {{"node_id", id}})["data"];
    EXPECT_EQ(edited["remark_name"], "客厅");
    EXPECT_EQ(edited["region_code"], "");
    EXPECT_EQ(edited["address"], "");
    EXPECT_EQ(edited["node_no"], "10.9.0.1");

    ASSERT_EQ(call("owner", "node/delete.do", {{"node_id", id}})["rlt_code"], "KX0000");
    // Back to the single row of the other user, so the delete removed only the gateway it named.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gateways"), 1);
    EXPECT_EQ(
        call("owner", "node/list.do", {{"current_page", "1"}, {"page_size", "10"}})["data"]["rows"].size(),
        0u);
}

TEST_F(GatewayRoutesTest, OnlyTheOwnerHandsAGatewayToAnotherAccount) {
    // Seeds the same ids again, now with mobile numbers, because a transfer names its receiver by
    // mobile. The remark name is there to show below that it survives the transfer.
    service.seed(
        {{"users",
          {{{"user_id", "7"}, {"account", "owner"}, {"password", "pw-owner"}, {"mobile", "13800138000"}},
           {{"user_id", "9"}, {"account", "other"}, {"password", "pw-other"}, {"mobile", "13900139001"}}}},
         {"gateways",
          {{{"node_id", "1"}, {"node_no", "10.1.3.1"}, {"owner", "9"}, {"remark_name", "客厅网关"}}}}});
    const auto list = [&](const char* account) {
        return call(account, "node/list.do", {{"current_page", "1"}, {"page_size", "10"}})["data"]["rows"]
            .size();
    };
    struct Refusal {
        const char* account;
        Form form;
        const char* message;
    };
    // In the fourth row user 7 names his own mobile and is still told that he has no right to the
    // gateway, so ownership is judged before a transfer to oneself. 13700137000 is well formed but
    // belongs to no seeded user.
    const Refusal refusals[] = {
        {"other", {{"mobile", "13800138000"}}, "参数错误"},
        {"other", {{"node_id", "x1"}, {"mobile", "13800138000"}}, "参数错误"},
        {"other", {{"node_id", "1"}}, "参数错误"},
        {"owner", {{"node_id", "1"}, {"mobile", "13800138000"}}, "无权操作该网关"},
        {"other", {{"node_id", "1"}, {"mobile", "13700137000"}}, "该用户不存在"},
        {"other", {{"node_id", "1"}, {"mobile", "13900139001"}}, "不能移交给自己"},
    };
    for (const auto& r : refusals) {
        auto refused = call(r.account, "node/transfer.do", r.form);
        EXPECT_EQ(refused["rlt_msg"], r.message) << refused.dump();
        // The owner is read from the table after each refusal and must still be user 9.
        EXPECT_EQ(count("SELECT owner FROM gateways WHERE node_id = 1"), 9);
    }
    auto done = call("other", "node/transfer.do",
                     {{"node_id", "1"},
                      {"mobile", "13800138000"},
                      {"rcv_house_id", "WO260000001"},
                      {"operator_code", "OP01"},
                      {"house_code", "HC-0101"},
                      {"house_id", "H-01"},
                      {"region_code", "310115"},
                      {"address", "张江路88号"}});
    ASSERT_EQ(done["rlt_code"], "KX0000") << done.dump();
    EXPECT_EQ(list("other"), 0u);
    EXPECT_EQ(list("owner"), 1u);
    auto view = call("owner", "node/view.do", {{"node_id", "1"}})["data"];
    // The remark name was not part of the transfer form, so it stays with the gateway under its
    // new owner.
    EXPECT_EQ(view["remark_name"], "客厅网关");
    // The house fields sent with the transfer must be visible to the new owner. The loop keeps the
    // temporary vector alive until it ends.
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"rcv_house_id", "WO260000001"},
                                                          {"operator_code", "OP01"},
                                                          {"house_code", "HC-0101"},
                                                          {"house_id", "H-01"},
                                                          {"region_code", "310115"},
                                                          {"address", "张江路88号"}})
        EXPECT_EQ(view[key], value) << key;
}
