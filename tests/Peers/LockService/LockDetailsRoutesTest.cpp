/*
 * Drives the lock view, edit, list and exit routes through LockService::call and checks the result
 * codes and the data that comes back. Each test gets a new fixture whose SetUp loads one shared
 * seed, so edits made in one test don't reach the next. Requests normally go through the fixture's
 * call helper, which signs the form for a named account. Effects of a write are proved by reading
 * back through view or list, often from another account, and refusals by showing that the stored
 * values stay as they were.
 */
#include <gtest/gtest.h>

#include "Peers/LockService/LockDetailsRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/LockService.h"
#include "tests/support/SeedWorld.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Json;
using lockservice::LockService;

namespace {

// The accounts cover the access cases on lock 5: "member" has an open window, "expired" one that
// ended at 1000, "deputy" also carries allow_auth Y, and "stranger" exists but holds no grant, so
// it can sign in and still be refused by the lock. Seed times are in seconds while the view
// answers in milliseconds. Lock 6 is a second lock of the owner with no other holders.
const Json kDetailsSeed =
    testing_support::SeedWorld("2")
        .users({{"8", "member"}, {"9", "expired"}, {"10", "stranger"}, {"11", "deputy"}})
        .front({{"remark_name", "前门"},
                {"power", 85},
                {"comu_status", "00"},
                {"door_status", "1"},
                {"region_code", "110101"},
                {"install_address", "东城区1号"}})
        .member("8", {{"valid_from", "1000"}})
        .member("9", {{"valid_from", "0"}, {"valid_until", "1000"}})
        .member("11", {{"valid_from", "1000"}, {"allow_auth", "Y"}})
        .lock("6", "10.0.2.2", "1")
        .json();

class LockDetailsRoutesTest : public ::testing::Test {
  protected:
    void SetUp() override { service.seed(kDetailsSeed); }
    // Signs as the given account. Tests that need an unsigned request bypass this helper and use
    // service.call directly, which answers CM0001.
    Json call(const std::string& account, const std::string& path, lockservice::Form form) {
        return service.call(path, testing_support::signedIn(service, account, form));
    }
    LockService service;
};

}  // namespace

TEST_F(LockDetailsRoutesTest, OwnerSeesTheSeededDetails) {
    auto answer = call("owner", "lock/view.do", {{"lock_id", "5"}});
    // Stops the test on failure and prints the whole answer, since the field checks below mean
    // nothing without data.
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const auto& data = answer["data"];
    EXPECT_EQ(data["lock_id"], "5");
    EXPECT_EQ(data["lock_no"], "10.0.2.1");
    EXPECT_EQ(data["lock_kind"], "2");
    EXPECT_EQ(data["auth_type"], "20");
    EXPECT_EQ(data["remark_name"], "前门");
    // Seeded as the number 85 but returned as a string.
    EXPECT_EQ(data["power"], "85");
    EXPECT_EQ(data["auth_time_end"], "4102444800000");
    EXPECT_EQ(data["comu_status"], "00");
    EXPECT_EQ(data["address"], "东城区1号");
    EXPECT_FALSE(data.contains("lock_status"));
}

TEST_F(LockDetailsRoutesTest, MembersInsideTheirWindowOnly) {
    auto member = call("member", "lock/view.do", {{"lock_id", "5"}});
    ASSERT_EQ(member["rlt_code"], "KX0000") << member.dump();
    EXPECT_EQ(member["data"]["auth_type"], "30");
    // The seeded valid_from of 1000 seconds becomes 1000 * 1000 = 1000000 milliseconds.
    EXPECT_EQ(member["data"]["auth_time_start"], "1000000");
    // A lapsed grant gets the same code as no grant at all.
    EXPECT_EQ(call("expired", "lock/view.do", {{"lock_id", "5"}})["rlt_code"], lockservice::kLockNotAllowed);
    EXPECT_EQ(call("stranger", "lock/view.do", {{"lock_id", "5"}})["rlt_code"], lockservice::kLockNotAllowed);
    EXPECT_EQ(call("owner", "lock/view.do", {{"lock_id", "99"}})["rlt_code"], lockservice::kListNoSuchLock);
    // An id that is not a plain number is a parameter error; it is neither read as 5 nor reported
    // as a missing lock like 99.
    EXPECT_EQ(call("owner", "lock/view.do", {{"lock_id", "5 OR 1=1"}})["rlt_code"],
              lockservice::kListParameterError);
    EXPECT_EQ(service.call("lock/view.do", {{"lock_id", "5"}})["rlt_code"], "CM0001");
}

TEST_F(LockDetailsRoutesTest, EditStoresTheRemarkAndTheFirmwareVersion) {
    // The quote and SQL text must come back character for character, which shows the remark is
    // stored as plain data.
    const std::string quote = "x'); DROP TABLE lock_details; --";
    ASSERT_EQ(call("owner", "lock/edit.do",
                   {{"lock_id", "6"}, {"op_type", "0"}, {"remark_name", quote}})["rlt_code"],
              "KX0000");
    // op_type picks the field being edited: 0 the remark, 1 the address, 2 the software version.
    // Another value, such as 7 below, is a parameter error.
    ASSERT_EQ(call("owner", "lock/edit.do",
                   {{"lock_id", "6"}, {"op_type", "2"}, {"software_version", "3"}})["rlt_code"],
              "KX0000");
    // Read after both edits, so it also shows that the version edit kept the remark written before
    // it.
    auto data = call("owner", "lock/view.do", {{"lock_id", "6"}})["data"];
    EXPECT_EQ(data["remark_name"], quote);
    EXPECT_EQ(data["software_version"], "3");
    EXPECT_EQ(data["lock_kind"], "1");
    EXPECT_EQ(call("owner", "lock/edit.do", {{"lock_id", "6"}, {"op_type", "7"}})["rlt_code"],
              lockservice::kListParameterError);
    EXPECT_EQ(call("stranger", "lock/edit.do",
                   {{"lock_id", "6"}, {"op_type", "0"}, {"remark_name", "x"}})["rlt_code"],
              lockservice::kLockNotAllowed);
}

TEST_F(LockDetailsRoutesTest, EachHolderKeepsAnOwnRemark) {
    ASSERT_EQ(call("member", "lock/edit.do",
                   {{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", "我的门"}})["rlt_code"],
              "KX0000");
    // Returns the remark that the account sees for lock 5 in its own list. "(absent)" separates a
    // missing row from an empty remark, and it is wrapped in std::string because both returns of
    // the lambda must deduce to the same type.
    auto remarkIn = [this](const std::string& account) {
        auto rows =
            call(account, "lock/list.do", {{"current_page", "1"}, {"page_size", "10"}})["data"]["rows"];
        for (const auto& row : rows)
            if (row.value("lock_id", "") == "5") return row.value("remark_name", "");
        return std::string("(absent)");
    };
    EXPECT_EQ(remarkIn("owner"), "前门");
    EXPECT_EQ(remarkIn("member"), "我的门");
    // View and list must agree on the holder's own remark.
    EXPECT_EQ(call("member", "lock/view.do", {{"lock_id", "5"}})["data"]["remark_name"], "我的门");
    ASSERT_EQ(call("owner", "lock/edit.do",
                   {{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", "大门"}})["rlt_code"],
              "KX0000");
    // The owner's rename must not overwrite the remark the member has set, so both are read again.
    EXPECT_EQ(remarkIn("owner"), "大门");
    EXPECT_EQ(remarkIn("member"), "我的门");
    // A refused edit changes nothing.
    EXPECT_EQ(call("expired", "lock/edit.do",
                   {{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", "x"}})["rlt_code"],
              lockservice::kLockNotAllowed);
    EXPECT_EQ(remarkIn("owner"), "大门");
}

TEST_F(LockDetailsRoutesTest, AMemberLeavesALockAndTheServiceRefusesEveryoneElse) {
    // Collects lock ids in list order; the comparisons below depend on that order, with 5 before
    // 6.
    auto listed = [this](const std::string& account) {
        std::vector<std::string> ids;
        auto rows =
            call(account, "lock/list.do", {{"current_page", "1"}, {"page_size", "10"}})["data"]["rows"];
        for (const auto& row : rows) ids.push_back(row.value("lock_id", ""));
        return ids;
    };
    // Both code and message are compared because the owner and the stranger are refused with the
    // same code and differ only in the message.
    struct Refusal {
        const char* account;
        const char* lockId;
        const char* code;
        const char* message;
    };
    // For an unknown lock, exit answers "not allowed", whereas the owner's view of lock 99 reports
    // that no such lock exists. An empty id is a parameter error, just like a malformed one.
    const Refusal refusals[] = {
        {"owner", "5", lockservice::kLockNotAllowed, "管理员不能退出门锁"},
        {"stranger", "5", lockservice::kLockNotAllowed, "无权操作该门锁"},
        {"member", "99", lockservice::kLockNotAllowed, "无权操作该门锁"},
        {"member", "5 OR 1=1", lockservice::kListParameterError, "参数错误"},
        {"member", "", lockservice::kListParameterError, "参数错误"},
    };
    for (const auto& r : refusals) {
        // Every row runs through the same lines, so the trace names the account and lock id of the
        // one that failed.
        SCOPED_TRACE(std::string(r.account) + " " + r.lockId);
        auto answer = call(r.account, "lock/exit_lock.do", {{"lock_id", r.lockId}});
        EXPECT_EQ(answer["rlt_code"], r.code);
        EXPECT_EQ(answer["rlt_msg"], r.message);
    }
    // None of the refused exits may have removed a lock from the owner or the member.
    EXPECT_EQ(listed("owner"), (std::vector<std::string>{"5", "6"}));
    ASSERT_EQ(listed("member"), std::vector<std::string>{"5"});

    // Gives the member a remark of their own first, so the exit runs for a holder with personal
    // data stored.
    ASSERT_EQ(call("member", "lock/edit.do",
                   {{"lock_id", "5"}, {"op_type", "0"}, {"remark_name", "我的门"}})["rlt_code"],
              "KX0000");
    ASSERT_EQ(call("member", "lock/exit_lock.do", {{"lock_id", "5"}})["rlt_code"], "KX0000");
    EXPECT_TRUE(listed("member").empty());
    EXPECT_EQ(call("member", "lock/view.do", {{"lock_id", "5"}})["rlt_code"], lockservice::kLockNotAllowed);
    // A second leave finds no grant; the owner keeps the lock and the other holders keep theirs.
    EXPECT_EQ(call("member", "lock/exit_lock.do", {{"lock_id", "5"}})["rlt_msg"], "无权操作该门锁");
    EXPECT_EQ(listed("owner"), (std::vector<std::string>{"5", "6"}));
    // An expired holder can't view or edit the lock but can still leave it. Success here also
    // shows that the member's exit left this grant in place.
    EXPECT_EQ(call("expired", "lock/exit_lock.do", {{"lock_id", "5"}})["rlt_code"], "KX0000");
    EXPECT_EQ(service.call("lock/exit_lock.do", {{"lock_id", "5"}})["rlt_code"], "CM0001");
}

// The address belongs to the lock, unlike the remark, which is kept per holder. The deputy, a
// member with allow_auth Y, may change it and all three holders then read the new value.
TEST_F(LockDetailsRoutesTest, ManagersSetTheLocksAddressForEveryHolder) {
    const std::string quote = "1号'); DROP TABLE lock_profiles; --";
    ASSERT_EQ(
        call("deputy", "lock/edit.do",
             {{"lock_id", "5"}, {"op_type", "1"}, {"region_code", "110108"}, {"address", quote}})["rlt_code"],
        "KX0000");
    for (const char* holder : {"owner", "member", "deputy"}) {
        auto data = call(holder, "lock/view.do", {{"lock_id", "5"}})["data"];
        EXPECT_EQ(data["region_code"], "110108") << holder;
        EXPECT_EQ(data["address"], quote) << holder;
        // The address edit leaves the remark alone, and holders who have set none of their own see
        // the seeded one.
        EXPECT_EQ(data["remark_name"], "前门") << holder;
    }
    // No region and no detail are an address too.
    ASSERT_EQ(call("owner", "lock/edit.do",
                   {{"lock_id", "5"}, {"op_type", "1"}, {"region_code", ""}, {"address", ""}})["rlt_code"],
              "KX0000");
    // Both fields were sent but empty, which clears the address. Leaving a field out altogether is
    // refused, as the next test shows.
    auto cleared = call("owner", "lock/view.do", {{"lock_id", "5"}})["data"];
    EXPECT_EQ(cleared["region_code"], "");
    EXPECT_EQ(cleared["address"], "");
}

TEST_F(LockDetailsRoutesTest, AnAddressEditIsRefusedWithoutChangingIt) {
    struct Case {
        const char* account;
        lockservice::Form form;
        const char* code;
    };
    // The first three rows send valid values from accounts that may not manage the lock. The owner
    // rows then break the form: a region code of five digits, of seven, or with a letter, and
    // finally each of the two fields missing in turn.
    const Case cases[] = {
        {"member", {{"region_code", "110108"}, {"address", "x"}}, lockservice::kLockNotAllowed},
        {"expired", {{"region_code", "110108"}, {"address", "x"}}, lockservice::kLockNotAllowed},
        {"stranger", {{"region_code", "110108"}, {"address", "x"}}, lockservice::kLockNotAllowed},
        {"owner", {{"region_code", "11010"}, {"address", "x"}}, lockservice::kListParameterError},
        {"owner", {{"region_code", "1101081"}, {"address", "x"}}, lockservice::kListParameterError},
        {"owner", {{"region_code", "11010a"}, {"address", "x"}}, lockservice::kListParameterError},
        {"owner", {{"region_code", "110108"}}, lockservice::kListParameterError},
        {"owner", {{"address", "x"}}, lockservice::kListParameterError},
    };
    for (const auto& c : cases) {
        // The table is const, so a copy takes the two fields common to all rows. The size printed
        // on failure is therefore 4 for a full row and 3 for one with a missing field.
        auto form = c.form;
        form["lock_id"] = "5";
        form["op_type"] = "1";
        EXPECT_EQ(call(c.account, "lock/edit.do", form)["rlt_code"], c.code)
            << c.account << " " << form.size();
    }
    // Read once after all the refusals; any one that had written something would show up here.
    auto data = call("owner", "lock/view.do", {{"lock_id", "5"}})["data"];
    EXPECT_EQ(data["region_code"], "110101");
    EXPECT_EQ(data["address"], "东城区1号");
}

TEST_F(LockDetailsRoutesTest, OnlyAManagerSetsTheFirmwareVersionWhichEveryHolderSees) {
    // Adds lock 8 on top of the fixture's seed, whose users it refers to by id. The software
    // version is seeded as a number and the hardware version as a string, yet both are read back
    // as strings.
    service.seed({{"locks",
                   {{{"lock_id", "8"},
                     {"address", "10.0.2.8"},
                     {"kind", "2"},
                     {"owner", "7"},
                     {"software_version", 273},
                     {"hardware_version", "320"},
                     {"members",
                      {{{"user_id", "8"}, {"valid_from", "1000"}},
                       {{"user_id", "11"}, {"valid_from", "1000"}, {"allow_auth", "Y"}}}}}}}});
    // The fallback makes an answer without a version differ from one that holds an empty version.
    auto version = [this](const std::string& account) {
        return call(account, "lock/view.do", {{"lock_id", "8"}})["data"].value("software_version",
                                                                               "(absent)");
    };
    EXPECT_EQ(version("member"), "273");
    EXPECT_EQ(call("member", "lock/view.do", {{"lock_id", "8"}})["data"]["hardware_version"], "320");
    auto set = [this](const std::string& account, const std::string& value) {
        return call(account, "lock/edit.do",
                    {{"lock_id", "8"}, {"op_type", "2"}, {"software_version", value}})
            .value("rlt_code", "");
    };
    EXPECT_EQ(set("member", "1"), lockservice::kLockNotAllowed);
    // The refused edit by the plain member must leave 273 in place.
    EXPECT_EQ(version("owner"), "273");
    EXPECT_EQ(set("deputy", "274"), "KX0000");
    // Each accepted write is read back by a different holder, which shows one version per lock:
    // the deputy's 274 by the member, then the owner's 275 by the deputy.
    EXPECT_EQ(version("member"), "274");
    EXPECT_EQ(set("owner", "275"), "KX0000");
    EXPECT_EQ(version("deputy"), "275");
}
