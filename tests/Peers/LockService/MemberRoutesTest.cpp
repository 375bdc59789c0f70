// The member endpoints of the emulator: who may grant, edit, remove and list keys of a lock, the
// grant's window and account rules, the three member lists and the clearing of ended members.
#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/MemberRoutes.h"
#include "tests/Peers/LockService/RouteTestClock.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;
using lockservice::LockService;

namespace {

using route_test::kDay;
using route_test::kNow;

// The forms carry times as text in milliseconds, while the seed and kNow count seconds: 60 becomes
// "60000".
std::string secondsAsMillis(std::int64_t seconds) {
    return std::to_string(seconds * 1000);
}

// All four parameters are plain strings, so swapped arguments still compile. Password and email
// are built from the account name and need no seeding of their own.
Json memberUser(const char* id, const char* account, const char* name, const char* mobile) {
    return {{"user_id", id}, {"account", account}, {"password", std::string("pw-") + account},
            {"name", name},  {"mobile", mobile},   {"email", std::string(account) + "@example.com"}};
}

// The window is in seconds, unlike the times in the forms. by is the id of the user who granted
// the key, which later decides child_flag in the lists.
Json member(const char* id, const char* allowAuth, std::int64_t from, std::int64_t until, const char* by) {
    return {{"user_id", id},
            {"allow_auth", allowAuth},
            {"valid_from", from},
            {"valid_until", until},
            {"from_user_id", by}};
}

Json memberSeed() {
    // The manager's window runs from one day before kNow to thirty days after it. The tests of a
    // manager's own window are measured against these two ends, so moving them changes which
    // grants are refused.
    Json manager = member("8", "Y", kNow - kDay, kNow + 30 * kDay, "7");
    // The manager alone gets a remark, so the list test can see both an entry that has one and an
    // entry without the field.
    manager["remark_user_name"] = "老王";
    return {{"users",
             {memberUser("7", "owner", "房主", "13900000007"),
              memberUser("8", "manager", "王管理", "13900000008"),
              memberUser("9", "member", "李成员", "13900000009"),
              memberUser("10", "ended", "赵过期", "13900000010"),
              memberUser("11", "outsider", "路人", "13900000011"),
              memberUser("12", "newcomer", "新人", "13900000012"),
              memberUser("13", "endedmanager", "钱过期", "13900000013")}},
            {"locks",
             {{{"lock_id", "5"},
               {"address", "10.0.2.1"},
               {"kind", 1},
               {"owner", "7"},
               {"members",
                {// The owner's own grant has ended: it keeps every right, and no clearing drops it.
                 member("7", "N", kNow - 10 * kDay, kNow - kDay, "7"), manager,
                 member("9", "N", kNow - kDay, kNow + 10 * kDay, "8"),
                 member("10", "N", kNow - 10 * kDay, kNow - kDay, "7"),
                 member("13", "Y", kNow - 10 * kDay, kNow - kDay, "7")}}},
              {{"lock_id", "6"}, {"address", "10.0.2.2"}, {"kind", 1}, {"owner", "11"}}}}};
}

// RouteTest supplies the service and the call helper used here. The helpers below add one valid
// grant, which tests vary field by field, and ways to read lock 5's keys back.
class MemberRoutesTest : public testing_support::RouteTest {
  protected:
    // This override replaces the base's SetUp, so the base's has to be called by hand, and it runs
    // before the seed.
    void SetUp() override {
        RouteTest::SetUp();
        service.seed(memberSeed());
    }
    // A grant of newcomer's number for a day from now, by the owner unless changed.
    static Form grantForm() {
        // Valid as it stands when the owner sends it, so a refused variation is refused for what
        // it changed. op_type "0" grants to the user found by mobile and "1" removes the one named
        // by rcv_id. Each call returns a new form that the caller may alter freely.
        return {{"lock_id", "5"},
                {"op_type", "0"},
                {"mobile", "13900000012"},
                {"remark_user_name", "小新"},
                {"allow_auth", "N"},
                {"auth_time_start", secondsAsMillis(kNow)},
                {"auth_time_end", secondsAsMillis(kNow + kDay)},
                {"rcv_id", ""}};
    }
    // The flag "N" asks for current keys and "Y" for ended ones. An empty flag leaves the field
    // out altogether, which asks for both kinds and the owner too.
    Json list(const std::string& account, const std::string& flag) {
        Form form = {{"lock_id", "5"}};
        if (!flag.empty()) form["expired_flag"] = flag;
        return call(account, "lock/auth_user.do", form);
    }
    // Keeps the order of the answer, so comparisons check the sorting as well as the members. The
    // answer is const here, and reading a missing key of a const Json is undefined, so call this
    // just for accounts that may list.
    std::vector<std::string> userIds(const std::string& account, const std::string& flag) {
        std::vector<std::string> out;
        const auto answer = list(account, flag);
        for (const auto& entry : answer["data"]) out.push_back(entry["user_id"]);
        return out;
    }
    // The pointer leads into the answer passed in, which must outlive it. It is null when the user
    // has no entry, so check it before use wherever the entry may be absent.
    const Json* entryOf(const Json& answer, const std::string& userId) {
        for (const auto& entry : answer["data"])
            if (entry["user_id"] == userId) return &entry;
        return nullptr;
    }
    // Every key of the lock as the owner sees them.
    Json everything() { return list("owner", ""); }
};

using Ids = std::vector<std::string>;

}  // namespace

TEST_F(MemberRoutesTest, ARefusedRequestChangesNothing) {
    struct Case {
        const char* account;
        Form change;
        const char* code;
    };
    // Each row holds only what differs from grantForm. Lock 7 does not exist, while lock 6 does
    // but gives the owner of lock 5 no rights. A window must end after it starts, so an end equal
    // to the start at kNow is refused. The manager's rows miss his own window by 60 seconds at the
    // end and by one day at the start. "1390000001" is one digit short and "23900000012" has the
    // right length but begins with 2. The owner's number gets its own code, even though his member
    // row has ended.
    const std::vector<Case> cases = {
        {"manager", {{"lock_id", "5 OR 1=1"}}, lockservice::kAuthParameterError},
        {"manager", {{"lock_id", ""}}, lockservice::kAuthParameterError},
        {"owner", {{"op_type", "2"}}, lockservice::kAuthParameterError},
        {"owner", {{"allow_auth", "y"}}, lockservice::kAuthParameterError},
        {"owner", {{"auth_time_start", "abc"}}, lockservice::kAuthParameterError},
        {"owner", {{"auth_time_end", "-1"}}, lockservice::kAuthParameterError},
        {"manager", {{"lock_id", "7"}}, lockservice::kAuthNoSuchLock},
        // No manager: a member without the right, an ended manager, a stranger, another lock's owner.
        {"member", {}, lockservice::kAuthNotAllowed},
        {"endedmanager", {}, lockservice::kAuthNotAllowed},
        {"ended", {}, lockservice::kAuthNotAllowed},
        {"outsider", {}, lockservice::kAuthNotAllowed},
        {"owner", {{"lock_id", "6"}}, lockservice::kAuthNotAllowed},
        {"owner", {{"auth_time_end", secondsAsMillis(kNow)}}, lockservice::kAuthBadWindow},
        {"owner", {{"auth_time_end", secondsAsMillis(kNow - 60)}}, lockservice::kAuthBadWindow},
        // A manager who is not the owner grants only inside his own window.
        {"manager",
         {{"auth_time_end", secondsAsMillis(kNow + 30 * kDay + 60)}},
         lockservice::kAuthOutsideOwnWindow},
        {"manager",
         {{"auth_time_start", secondsAsMillis(kNow - 2 * kDay)}},
         lockservice::kAuthOutsideOwnWindow},
        {"owner", {{"mobile", "1390000001"}}, lockservice::kAuthBadMobile},
        {"owner", {{"mobile", "23900000012"}}, lockservice::kAuthBadMobile},
        {"owner", {{"mobile", "1390000001a"}}, lockservice::kAuthBadMobile},
        {"owner", {{"mobile", "13900000012 OR 1=1"}}, lockservice::kAuthBadMobile},
        {"owner", {{"mobile", ""}}, lockservice::kAuthBadMobile},
        {"owner", {{"mobile", "13900000099"}}, lockservice::kAuthNotRegistered},
        {"manager", {{"mobile", "13900000007"}}, lockservice::kAuthOwner},
        {"owner", {{"mobile", "13900000009"}}, lockservice::kAuthAlreadyMember},
        {"owner", {{"mobile", "13900000008"}}, lockservice::kAuthAlreadyMember},
        // Removals: no manager, the owner, a stranger, a malformed id.
        {"member", {{"op_type", "1"}, {"rcv_id", "8"}}, lockservice::kAuthNotAllowed},
        {"manager", {{"op_type", "1"}, {"rcv_id", "7"}}, lockservice::kAuthOwner},
        {"owner", {{"op_type", "1"}, {"rcv_id", "11"}}, lockservice::kAuthNotMember},
        {"owner", {{"op_type", "1"}, {"rcv_id", "9 OR 1=1"}}, lockservice::kAuthParameterError},
        {"owner", {{"op_type", "1"}, {"rcv_id", ""}}, lockservice::kAuthParameterError},
    };
    const auto before = everything();
    // Without this check two equal error answers would satisfy the comparison at the end.
    ASSERT_EQ(before["rlt_code"], "KX0000") << before.dump();
    for (const auto& c : cases) {
        // A new form for each row keeps one row's changes out of the next; the loop below then
        // overwrites the fields the row names.
        auto form = grantForm();
        for (const auto& [key, value] : c.change) form[key] = value;
        auto answer = call(c.account, "lock/auth.do", form);
        EXPECT_EQ(answer["rlt_code"], c.code) << c.account << " " << Json(c.change).dump() << answer.dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        EXPECT_FALSE(answer.contains("data"));
    }
    // Compares the whole answer for lock 5, so a key added, removed or altered by a refused
    // request would show.
    EXPECT_EQ(everything(), before);
}

TEST_F(MemberRoutesTest, AGrantAddsAKeyTheListsAndTheLockListShow) {
    ASSERT_EQ(call("owner", "lock/auth.do", grantForm())["rlt_code"], "KX0000");
    // The manager grants to user 11 and passes on the right to manage. The end equals his own end
    // to the second, the last value allowed: the refusal test goes 60 seconds further and fails.
    auto byManager = grantForm();
    byManager["mobile"] = "13900000011";
    byManager["allow_auth"] = "Y";
    byManager["auth_time_end"] = secondsAsMillis(kNow + 30 * kDay);  // his own end exactly
    ASSERT_EQ(call("manager", "lock/auth.do", byManager)["rlt_code"], "KX0000");

    auto owners = list("owner", "N");
    const auto* added = entryOf(owners, "12");
    ASSERT_TRUE(added) << owners.dump();
    EXPECT_EQ((*added)["name"], "新人");
    EXPECT_EQ((*added)["mobile"], "13900000012");
    EXPECT_EQ((*added)["remark_user_name"], "小新");
    EXPECT_EQ((*added)["allow_auth"], "N");
    // The times were sent as text and come back as numbers, still in milliseconds.
    EXPECT_EQ((*added)["auth_time_start"], kNow * 1000);
    EXPECT_EQ((*added)["auth_time_end"], (kNow + kDay) * 1000);
    // A granted key has type "30"; the owner's entry has "20", as the list of all keys shows.
    EXPECT_EQ((*added)["auth_type"], "30");
    // child_flag tells whether the caller himself granted the key. The owner, user 7, granted this
    // one and sees "Y".
    EXPECT_EQ((*added)["child_flag"], "Y");
    EXPECT_EQ((*added)["from_user_id"], "7");
    EXPECT_EQ((*added)["from_user_name"], "房主");
    EXPECT_EQ((*added)["account"], "newcomer");
    // User 11 got his key from the manager, so the owner sees "N" here and the manager sees "Y"
    // for the same entry.
    EXPECT_EQ((*entryOf(owners, "11"))["child_flag"], "N");
    EXPECT_EQ((*entryOf(list("manager", "N"), "11"))["child_flag"], "Y");

    // The list shows each member his own right.
    auto rows = [&](const std::string& account) { return call(account, "lock/list.do", {})["data"]["rows"]; };
    EXPECT_EQ(rows("outsider")[0]["allow_auth"], "Y");
    EXPECT_EQ(rows("newcomer")[0]["allow_auth"], "N");
    EXPECT_EQ(rows("manager")[0]["allow_auth"], "Y");
    EXPECT_EQ(rows("member")[0]["allow_auth"], "N");
    // The owner's member row was seeded with "N"; his right comes from owning the lock and not
    // from that row.
    EXPECT_EQ(rows("owner")[0]["allow_auth"], "Y");
}

TEST_F(MemberRoutesTest, AnEndedKeyIsRenewedByItsNewGranter) {
    // User 10 had a key from the owner that ended a day ago. A grant to a current member is
    // refused as already a member, but an ended key may be granted anew.
    auto renew = grantForm();
    renew["mobile"] = "13900000010";
    renew["allow_auth"] = "Y";
    ASSERT_EQ(call("manager", "lock/auth.do", renew)["rlt_code"], "KX0000");
    auto current = list("manager", "N");
    const auto* renewed = entryOf(current, "10");
    ASSERT_TRUE(renewed) << current.dump();
    EXPECT_EQ((*renewed)["allow_auth"], "Y");
    // The seed had the owner, 7, as granter. The renewal replaces him with the manager, 8, and so
    // the key becomes the manager's child.
    EXPECT_EQ((*renewed)["from_user_id"], "8");
    EXPECT_EQ((*renewed)["child_flag"], "Y");
    // The ended list held 10 and 13 before; the renewed key has left it.
    EXPECT_EQ(userIds("manager", "Y"), (Ids{"13"}));
}

TEST_F(MemberRoutesTest, TheThreeListsForAKeyHolder) {
    // The owner is missing from the current list and also from the ended one, although his own row
    // has ended. He appears only when no flag is sent, and then first.
    EXPECT_EQ(userIds("member", "N"), (Ids{"8", "9"}));
    EXPECT_EQ(userIds("member", "Y"), (Ids{"10", "13"}));
    EXPECT_EQ(userIds("member", ""), (Ids{"7", "8", "9", "10", "13"}));

    // The entries looked at below are references and pointers into this answer, so it has to stay
    // alive and unchanged while they are used.
    auto all = list("manager", "");
    const auto& owner = all["data"][0];
    EXPECT_EQ(owner["auth_type"], "20");
    EXPECT_EQ(owner["allow_auth"], "Y");
    EXPECT_EQ(owner["name"], "房主");
    EXPECT_EQ(owner["mobile"], "13900000007");
    const auto* manager = entryOf(all, "8");
    EXPECT_EQ((*manager)["remark_user_name"], "老王");
    EXPECT_EQ((*manager)["child_flag"], "N");
    EXPECT_EQ((*manager)["from_user_name"], "房主");
    EXPECT_EQ((*manager)["auth_time_end"], (kNow + 30 * kDay) * 1000);
    // The manager granted this key, so it is marked as his, while his own came from the owner and
    // is not.
    EXPECT_EQ((*entryOf(all, "9"))["child_flag"], "Y");
    EXPECT_FALSE(entryOf(all, "9")->contains("remark_user_name"));

    // Only a current key holder lists; the flag is "N", "Y" or none.
    EXPECT_EQ(list("ended", "N")["rlt_code"], lockservice::kAuthNotAllowed);
    EXPECT_EQ(list("outsider", "")["rlt_code"], lockservice::kAuthNotAllowed);
    EXPECT_EQ(list("member", "n")["rlt_code"], lockservice::kAuthParameterError);
    EXPECT_EQ(call("member", "lock/auth_user.do", {{"lock_id", "5 OR 1=1"}})["rlt_code"],
              lockservice::kAuthParameterError);
}

TEST_F(MemberRoutesTest, AManagerRemovesEditsAndClears) {
    // A valid edit of user 9's key, with the changes laid over it as in the refusal test. Unless
    // changed it names user 9, so the member's attempt below is refused even for his own key.
    auto edit = [&](const std::string& account, Form change) {
        Form form = {{"lock_id", "5"},
                     {"rcv_id", "9"},
                     {"remark_user_name", "小李"},
                     {"auth_time_start", secondsAsMillis(kNow)},
                     {"auth_time_end", secondsAsMillis(kNow + 2 * kDay)}};
        for (const auto& [key, value] : change) form[key] = value;
        return call(account, "lock/auth_edit.do", form)["rlt_code"];
    };
    const auto before = everything();
    EXPECT_EQ(edit("member", {}), lockservice::kAuthNotAllowed);
    EXPECT_EQ(edit("manager", {{"rcv_id", "7"}}), lockservice::kAuthOwner);
    EXPECT_EQ(edit("manager", {{"rcv_id", "11"}}), lockservice::kAuthNotMember);
    EXPECT_EQ(edit("manager", {{"rcv_id", "9 OR 1=1"}}), lockservice::kAuthParameterError);
    // The manager's window ends thirty days from now, so an end at thirty-one is a day too far.
    EXPECT_EQ(edit("manager", {{"auth_time_end", secondsAsMillis(kNow + 31 * kDay)}}),
              lockservice::kAuthOutsideOwnWindow);
    EXPECT_EQ(edit("manager", {{"auth_time_end", secondsAsMillis(kNow)}}), lockservice::kAuthBadWindow);
    // The form leaves out the remark and both times. The edit is refused and does not keep the old
    // values for them.
    EXPECT_EQ(call("manager", "lock/auth_edit.do", {{"lock_id", "5"}, {"rcv_id", "9"}})["rlt_code"],
              lockservice::kAuthParameterError);
    EXPECT_EQ(call("member", "lock/clear_expired_auth.do", {{"lock_id", "5"}})["rlt_code"],
              lockservice::kAuthNotAllowed);
    EXPECT_EQ(everything(), before);

    ASSERT_EQ(edit("manager", {}), "KX0000");
    auto edited = list("owner", "N");
    EXPECT_EQ((*entryOf(edited, "9"))["remark_user_name"], "小李");
    // The end moves from ten days ahead to two: an edit replaces the window and may shorten it.
    EXPECT_EQ((*entryOf(edited, "9"))["auth_time_end"], (kNow + 2 * kDay) * 1000);

    // Clearing drops users 10 and 13, whose windows have ended. The owner's row has ended too and
    // stays, which the list without a flag confirms.
    ASSERT_EQ(call("manager", "lock/clear_expired_auth.do", {{"lock_id", "5"}})["rlt_code"], "KX0000");
    EXPECT_EQ(userIds("owner", "Y"), Ids{});
    EXPECT_EQ(userIds("owner", ""), (Ids{"7", "8", "9"}));

    // The form still carries the newcomer's number, but a removal goes by rcv_id, so it is user 9
    // who loses his key.
    auto remove = grantForm();
    remove["op_type"] = "1";
    remove["rcv_id"] = "9";
    ASSERT_EQ(call("manager", "lock/auth.do", remove)["rlt_code"], "KX0000");
    EXPECT_EQ(userIds("owner", "N"), (Ids{"8"}));
    // With his one key gone the member may still list, and gets an empty array of rows.
    EXPECT_EQ(call("member", "lock/list.do", {})["data"]["rows"], Json::array());
}
