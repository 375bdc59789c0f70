// The hand-over endpoints of the emulator: the operator list, work orders by number, and who may hand
// a lock to whom, the window the new owner holds; a refused hand-over changes nothing.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/HandoverRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/MemberRoutes.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Platform/Foundation/RunLoop.h"
#include "tests/Peers/LockService/RouteTestClock.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;

namespace {

using route_test::kDay;
using route_test::kNow;

// Hands lock 5 from user 7 to the account behind a mobile number, then checks who owns it, whose
// lists show it and who can still get an unlock command. SetUp loads handoverSeed() for each test,
// and handover() supplies a complete form of which the refusal cases change one field. The outcome
// is read from two sides: listed() asks the list endpoint as a given account, and ownerOfLock()
// reads the table. The operator and work order lookups run on the same seed.
Json handoverUser(const char* id, const char* account, const char* mobile) {
    return {{"user_id", id},
            {"account", account},
            {"password", std::string("pw-") + account},
            {"mobile", mobile}};
}

// All three users are members of lock 5 with a window around kNow, the owner included. User 8 may
// also authorise others, which the refusals use to show that this is not enough to hand the lock
// over. The second work order names an operator that is not seeded and has no other fields, so its
// view must come back just as bare.
Json handoverSeed() {
    return {
        {"users",
         {handoverUser("7", "owner", "13900000007"), handoverUser("8", "member", "13900000008"),
          handoverUser("9", "receiver", "13900000009")}},
        {"locks",
         {{{"lock_id", "5"},
           {"address", "10.0.2.1"},
           {"kind", 1},
           {"owner", "7"},
           {"default_flag", "Y"},
           {"members",
            {{{"user_id", "7"}, {"valid_from", kNow - 10}, {"valid_until", kNow + 100}},
             {{"user_id", "8"}, {"allow_auth", "Y"}, {"valid_from", kNow - 10}, {"valid_until", kNow + 100}},
             {{"user_id", "9"}, {"valid_from", kNow - 10}, {"valid_until", kNow + 100}}}}}}},
        {"operators",
         {{{"code", "OP01"}, {"name", "安居运营"}},
          {{"code", "OP02"}, {"name", "乐居公寓"}},
          {{"code", "X1"}, {"name", "其他类"}, {"type", "1"}}}},
        {"work_orders",
         {{{"send_no", "WO270000001"},
           {"transfer_user_mobile", "13900000009"},
           {"operator_code", "OP01"},
           {"house_code", "HC-2201"},
           {"house_id", "H-22"},
           {"room_code", "R-22"},
           {"region_code", "310115"},
           {"order_address", "世纪大道1号"}},
          {{"send_no", "WO270000002"}, {"operator_code", "OP09"}}}}};
}

class HandoverRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        service.seed(handoverSeed());
    }
    // The default mobile is that of user 9, and the house fields repeat the first seeded work
    // order. Tests pass another mobile to pick a different receiver.
    static Form handover(const std::string& mobile = "13900000009") {
        return {{"lock_id", "5"},           {"mobile", mobile},        {"rcv_house_id", "WO270000001"},
                {"operator_code", "OP01"},  {"house_code", "HC-2201"}, {"region_code", "310115"},
                {"address", "世纪大道1号"}, {"room_code", "R-22"},     {"house_id", "H-22"}};
    }
    // Gives one "lock_id:auth_type" entry per row, in list order: "5:20" for the owner of lock 5
    // and "5:30" for a member. A field that is not a string throws and fails the test.
    std::vector<std::string> listed(const std::string& account) {
        std::vector<std::string> ids;
        // The reply is held in a variable so that the rows stay alive while the loop runs over
        // them.
        const auto list = call(account, "lock/list.do", {});
        for (const auto& row : list["data"]["rows"])
            ids.push_back(row["lock_id"].get<std::string>() + ":" + row["auth_type"].get<std::string>());
        return ids;
    }
    // Reads the stored owner directly, so the result does not depend on how an endpoint presents
    // the lock.
    std::int64_t ownerOfLock() {
        return service.withDatabase([](SQLite::Database& db) {
            return db.execAndGet("SELECT owner FROM locks WHERE lock_id = 5").getInt64();
        });
    }
};

}  // namespace

TEST_F(HandoverRoutesTest, OperatorsOfAType) {
    auto list = call("member", "common/dic/operator_list.do", {{"type", "0"}});
    ASSERT_EQ(list["rlt_code"], "KX0000");
    // The two operators seeded without a type count as type 0, and X1 with type 1 is left out. The
    // comparison also fixes the order of the rows.
    EXPECT_EQ(list["data"],
              Json::parse(R"([{"name":"安居运营","code":"OP01"},{"name":"乐居公寓","code":"OP02"}])"));
    EXPECT_EQ(call("member", "common/dic/operator_list.do", {})["rlt_code"],
              lockservice::kAuthParameterError);
    // Goes straight to the service without a session, which gives the session code CM0001 instead
    // of a list.
    EXPECT_EQ(service.call("common/dic/operator_list.do", {{"type", "0"}})["rlt_code"], "CM0001");
}

TEST_F(HandoverRoutesTest, WorkOrdersByNumber) {
    auto order = call("owner", "work/view.do", {{"send_no", "WO270000001"}});
    ASSERT_EQ(order["rlt_code"], "KX0000");
    EXPECT_EQ(order["data"]["transfer_user_mobile"], "13900000009");
    EXPECT_EQ(order["data"]["room_code"], "R-22");
    EXPECT_EQ(order["data"]["region_code"], "310115");
    // Fields the order lacks are absent, not empty.
    auto bare = call("owner", "work/view.do", {{"send_no", "WO270000002"}});
    EXPECT_EQ(bare["data"], Json::parse(R"({"send_no":"WO270000002","operator_code":"OP09"})"));
    EXPECT_EQ(call("owner", "work/view.do", {{"send_no", "WO270000009"}})["rlt_code"],
              lockservice::kWorkOrderUnknown);
    // Text with quotes is looked up like any other number and matches no order, so it gets the
    // unknown code. Only a missing send_no is a parameter error.
    EXPECT_EQ(call("owner", "work/view.do", {{"send_no", "' OR '1'='1"}})["rlt_code"],
              lockservice::kWorkOrderUnknown);
    EXPECT_EQ(call("owner", "work/view.do", {})["rlt_code"], lockservice::kAuthParameterError);
}

TEST_F(HandoverRoutesTest, TheOwnerHandsTheLockOver) {
    // The state before the hand-over, so that the lists below show a change: the receiver already
    // holds a member key, which must turn into ownership and not sit beside it.
    EXPECT_EQ(listed("owner"), (std::vector<std::string>{"5:20"}));
    EXPECT_EQ(listed("receiver"), (std::vector<std::string>{"5:30"}));
    auto done = call("owner", "lock/transfer.do", handover());
    ASSERT_EQ(done["rlt_code"], "KX0000") << done;
    EXPECT_EQ(ownerOfLock(), 9);
    // The receiver owns it (his member key went), the former owner no longer lists it, others keep theirs.
    EXPECT_EQ(listed("receiver"), (std::vector<std::string>{"5:20"}));
    EXPECT_TRUE(listed("owner").empty());
    EXPECT_EQ(listed("member"), (std::vector<std::string>{"5:30"}));
    auto kept = service.withDatabase([](SQLite::Database& db) { return lockservice::handoverOf(db, 5); });
    ASSERT_TRUE(kept);
    // The record holds the former owner's id and the form's fields except lock_id. The comparison
    // is exact, so an extra field would fail it as well.
    EXPECT_EQ(*kept, Json::parse(R"({"from_user_id":"7","mobile":"13900000009","rcv_house_id":"WO270000001",
        "operator_code":"OP01","house_code":"HC-2201","house_id":"H-22","room_code":"R-22",
        "region_code":"310115","address":"世纪大道1号"})"));
    // The new owner may hand it on; the former one may not hand it back.
    EXPECT_EQ(call("owner", "lock/transfer.do", handover("13900000008"))["rlt_code"],
              lockservice::kAuthNotAllowed);
    // Handing the lock to user 7 works here because the caller now owns it; being the former owner
    // does not bar an account from receiving the lock again.
    EXPECT_EQ(call("receiver", "lock/transfer.do", handover("13900000007"))["rlt_code"], "KX0000");
}

TEST_F(HandoverRoutesTest, TheNewOwnerHoldsAnOwnersWindowFromTheHandOverOn) {
    // The application opens a lock only inside the window the lists give: the receiver's member key
    // goes, and the owner's window that replaces it has begun and does not end.
    runFor(3.4);  // mid-second: the window starts at the hand-over's whole second
    // Integer division drops the part below a second: 3400 ms becomes 3000. The time is taken
    // before the call, since it has to match the start of the window the hand-over creates.
    const auto handedAt = std::to_string(platform::RunLoop::main().nowMillis() / 1000 * 1000);
    ASSERT_EQ(call("owner", "lock/transfer.do", handover())["rlt_code"], "KX0000");
    const auto end = std::to_string(lockservice::kUnlimitedEndMillis);
    // Both list endpoints have to give the same window, as a client may read either of them.
    for (const char* list : {"lock/list.do", "blm/lock/list.do"}) {
        const auto rows = call("receiver", list, {})["data"]["rows"];
        ASSERT_EQ(rows.size(), 1u) << list;
        EXPECT_EQ(rows[0]["auth_type"], "20") << list;
        EXPECT_EQ(rows[0]["allow_auth"], "Y") << list;
        EXPECT_EQ(rows[0]["auth_time_start"], handedAt) << list;
        EXPECT_EQ(rows[0]["auth_time_end"], end) << list;
    }
    // Moves the clock on, so the command is asked for inside the new window and not at the very
    // moment of the hand-over.
    runFor(0.5);
    EXPECT_EQ(call("receiver", "command/get_command.do", {{"lock_id", "5"}, {"op_type", "1"}})["rlt_code"],
              "KX0000");
    // The seed gave the former owner a member window of his own, and even so he holds no key once
    // the lock is handed over.
    EXPECT_EQ(call("owner", "command/get_command.do", {{"lock_id", "5"}, {"op_type", "1"}})["rlt_code"],
              lockservice::kUnlockNoKey);
}

TEST_F(HandoverRoutesTest, RefusalsChangeNothing) {
    struct Case {
        const char* name;
        const char* account;
        Form form;
        const char* code;
    };
    // Sets the field instead of erasing it, so these cases send an empty or malformed value, not
    // an absent one.
    auto with = [](const char* key, const char* value) {
        auto form = handover();
        form[key] = value;
        return form;
    };
    // Users 8 and 9 both hold a member key to lock 5 and are refused all the same, because only
    // the owner may hand it over. An empty mobile gets the code for a bad mobile, whereas an empty
    // lock id is a parameter error. 13900000099 is well formed but belongs to nobody.
    const Case cases[] = {
        {"no lock id", "owner", with("lock_id", ""), lockservice::kAuthParameterError},
        {"a lock id not a number", "owner", with("lock_id", "5 OR 1=1"), lockservice::kAuthParameterError},
        {"unknown lock", "owner", with("lock_id", "6"), lockservice::kAuthNoSuchLock},
        {"a manager who is not the owner", "member", handover("13900000009"), lockservice::kAuthNotAllowed},
        {"a stranger to the lock", "receiver", handover("13900000008"), lockservice::kAuthNotAllowed},
        {"no mobile", "owner", with("mobile", ""), lockservice::kAuthBadMobile},
        {"letters in the mobile", "owner", with("mobile", "1390000000a"), lockservice::kAuthBadMobile},
        {"an unregistered mobile", "owner", handover("13900000099"), lockservice::kAuthNotRegistered},
        {"to himself", "owner", handover("13900000007"), lockservice::kAuthOwner},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.account, "lock/transfer.do", c.form)["rlt_code"], c.code) << c.name;
        // Checked after each case, so a refusal that changed the owner is reported under its own
        // name.
        EXPECT_EQ(ownerOfLock(), 7) << c.name;
    }
    EXPECT_EQ(service.call("lock/transfer.do", handover())["rlt_code"], "CM0001");
    EXPECT_EQ(listed("owner"), (std::vector<std::string>{"5:20"}));
    EXPECT_EQ(listed("receiver"), (std::vector<std::string>{"5:30"}));
    // No hand-over record may be left behind either: handoverOf() gives an empty optional.
    EXPECT_FALSE(service.withDatabase([](SQLite::Database& db) { return lockservice::handoverOf(db, 5); }));
}
