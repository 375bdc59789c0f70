// The keypad password endpoints of the emulator: one-time passwords and their history, period
// passwords issued, renamed, re-timed, deleted and revealed, who may do it, and the refusals that
// change nothing.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "tests/Peers/LockService/RouteTestClock.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;
using lockservice::LockService;

namespace {

using route_test::kDay;
using route_test::kNow;

// Member windows in this file are in seconds, password windows in milliseconds, so a seconds value
// is multiplied by 1000 before it is compared with a password's time. A missing factor would put a
// window about a thousand times too early.
constexpr std::int64_t kNowMillis = kNow * 1000;
constexpr std::int64_t kHourMillis = 3600 * 1000;

// Requests carry times as text because form values are strings, while the seed and the answers
// hold them as numbers.
std::string millisText(std::int64_t value) {
    return std::to_string(value);
}

// The password is built from the account name, so "owner" gets "pw-owner". Sign-in here is given
// only the account, which leaves nothing else to pass along.
Json keypadUser(const char* id, const char* account, const char* name, const char* mobile) {
    return {{"user_id", id},
            {"account", account},
            {"password", std::string("pw-") + account},
            {"name", name},
            {"mobile", mobile}};
}

// The window is in seconds. In these tests an allow_auth of "Y" makes a member a manager who may
// issue and delete passwords, but only while the window is open.
Json member(const char* id, const char* allowAuth, std::int64_t from, std::int64_t until) {
    return {{"user_id", id}, {"allow_auth", allowAuth}, {"valid_from", from}, {"valid_until", until}};
}

Json keypadSeed() {
    // The three members differ in one respect each: 8 has the right and an open window, 9 has an
    // open window but no right, and 10 has the right but a window that ended a day ago. Users 11
    // and 12 are left out on purpose, as a stranger and as a recipient known only by number.
    const Json members = {member("8", "Y", kNow - kDay, kNow + 30 * kDay),
                          member("9", "N", kNow - kDay, kNow + 30 * kDay),
                          member("10", "Y", kNow - 10 * kDay, kNow - kDay)};
    // The tests count on these password numbers. Lock 5 holds 1 to 3, so the next one issued there
    // is 4; lock 6 holds only 1, so its next is 2. Number 3 is the only one-time password and
    // gives the history its single starting row. Adding an entry here shifts the numbers, the row
    // counts and the error index expected below.
    return {
        {"users",
         {keypadUser("7", "owner", "房主", "13900000007"),
          keypadUser("8", "manager", "王管理", "13900000008"),
          keypadUser("9", "member", "李成员", "13900000009"),
          keypadUser("10", "endedmanager", "钱过期", "13900000010"),
          keypadUser("11", "outsider", "路人", "13900000011"),
          keypadUser("12", "friend", "小李", "13900000012")}},
        // Lock 5 is online, lock 6 offline.
        {"locks",
         {{{"lock_id", "5"},
           {"address", "10.0.2.1"},
           {"kind", 2},
           {"owner", "7"},
           {"comu_status", "00"},
           {"members", members}},
          {{"lock_id", "6"}, {"address", "10.0.2.2"}, {"kind", 1}, {"owner", "7"}, {"comu_status", "01"}}}},
        {"keypad_passwords",
         {{{"lock_id", "5"},
           {"pwd_no", "1"},
           {"pwd_type", "3"},
           {"pwd_text", "123456"},
           {"valid_time_start", kNowMillis},
           {"valid_time_end", kNowMillis + 10 * kDay * 1000},
           {"pwd_user_name", "保洁"},
           {"pwd_user_mobile", "13900000099"}},
          {{"lock_id", "5"},
           {"pwd_no", "2"},
           {"pwd_type", "4"},
           {"pwd_text", "9876543210"},
           {"valid_time_start", kNowMillis},
           {"valid_time_end", kNowMillis + kDay * 1000}},
          {{"lock_id", "5"},
           {"pwd_no", "3"},
           {"pwd_type", "1"},
           {"pwd_text", "1111122222"},
           {"valid_time_start", kNowMillis - kHourMillis},
           {"valid_time_end", kNowMillis + kHourMillis},
           {"pwd_user_name", "快递"},
           {"pwd_user_mobile", "13900000098"},
           {"created_time", kNowMillis - kHourMillis}},
          {{"lock_id", "6"},
           {"pwd_no", "1"},
           {"pwd_type", "3"},
           {"pwd_text", "654321"},
           {"valid_time_start", kNowMillis},
           {"valid_time_end", kNowMillis + kDay * 1000}}}}};
}

class KeypadPasswordRoutesTest : public testing_support::LockAppTest {
  protected:
    // The base fixture is set up first, and the seed goes in before any test body runs, so every
    // test starts from the same locks and passwords.
    void SetUp() override {
        LockAppTest::SetUp();
        service.seed(keypadSeed());
    }
    // Each account signs in once.
    Json call(const std::string& account, const std::string& path, Form form) {
        // The token is kept for the rest of the test, also after the clock has been moved forward.
        // The two fields set below overwrite whatever the form held, so a test's own form cannot
        // replace them.
        if (!tokens.count(account)) tokens[account] = testing_support::signInOn(service, account);
        form["access_token"] = tokens[account];
        form["phone_sn"] = "SN";
        return service.call(path, form);
    }
    // Reads the database directly, so no account or permission is involved and a refusal cannot
    // hide an entry. The entries come without their texts; reveal() is the way to those.
    Json passwords(std::int64_t lockId) {
        return service.withDatabase(
            [&](SQLite::Database& db) { return lockservice::keypadPasswordsOf(db, lockId); });
    }
    // The page values are text so that they go into the form as given. The defaults return the
    // whole history as long as it has no more than ten rows.
    Json history(const std::string& account = "owner", const std::string& page = "1",
                 const std::string& size = "10") {
        return call(account, "pwd/once_his_list.do",
                    {{"lock_id", "5"}, {"current_page", page}, {"page_size", size}});
    }
    // Asks as the owner of both seeded locks, so a refusal here points to the password and not to
    // the caller. Every refusal becomes "-", which no digit text can equal, and a deleted password
    // can then be checked with a plain comparison.
    std::string reveal(const std::string& lockId, const std::string& pwdNo) {
        auto answer = call("owner", "pwd/pwd_no.do", {{"lock_id", lockId}, {"pwd_no", pwdNo}});
        return answer["rlt_code"] == "KX0000" ? answer["data"]["pwd_text"].get<std::string>() : "-";
    }
    // Everything the service keeps of keypad passwords, texts included.
    Json everything() {
        // The texts are gathered separately because passwords() leaves them out. Without them, a
        // refused edit that still replaced a text would go unnoticed.
        Json texts = Json::array();
        for (const char* lock : {"5", "6"})
            for (const auto& entry : passwords(std::stoll(lock)))
                texts.push_back(reveal(lock, entry["pwd_no"]));
        // The history part includes the time left of each row, so two snapshots are equal only
        // when the service's clock stands at the same moment for both. The tests that compare
        // snapshots do not advance it in between.
        return {{"5", passwords(5)}, {"6", passwords(6)}, {"history", history()["data"]}, {"texts", texts}};
    }
    // Sends op_type "0", the one-time kind. The mobile belongs to user 12, while auth_user_id
    // names user 11, who has nothing to do with lock 5, so a mix-up of the two would show in the
    // stored entry. Fields in the change replace the defaults or are added to them.
    Json issueOneTime(const std::string& account, Form change = {}) {
        Form form = {{"lock_id", "5"},
                     {"op_type", "0"},
                     {"mobile", "13900000012"},
                     {"pwd_user_name", "小李"},
                     {"auth_user_id", "11"}};
        for (const auto& [key, value] : change) form[key] = value;
        return call(account, "pwd/edit.do", form);
    }
    // A complete, valid request for a new period password. It has no pwd_no, and that absence is
    // what makes edit_allocate issue instead of edit; an empty pwd_no is refused rather than taken
    // as a new password.
    static Form periodForm(Form change) {
        Form form = {{"lock_id", "5"},
                     {"pwd_type", "3"},
                     {"pwd_text", "24682468"},
                     {"valid_time_start", millisText(kNowMillis)},
                     {"valid_time_end", millisText(kNowMillis + kDay * 1000)},
                     {"pwd_user_mobile", "13900000012"},
                     {"pwd_user_name", "租客"}};
        for (const auto& [key, value] : change) form[key] = value;
        return form;
    }

    // gtest builds a new fixture object for each test, so the service and the tokens start afresh
    // and password numbers do not depend on the order in which tests run.
    LockService service;
    std::map<std::string, std::string> tokens;
};

// Returns a copy, or nothing when the number is absent, so callers need not know the order of the
// entries. Test the result before dereferencing it.
std::optional<Json> entryNumbered(const Json& entries, const std::string& pwdNo) {
    for (const auto& entry : entries)
        if (entry["pwd_no"] == pwdNo) return entry;
    return std::nullopt;
}

}  // namespace

TEST_F(KeypadPasswordRoutesTest, AOneTimePasswordIsTenDigitsForTwoHoursInTheListAndTheHistory) {
    auto answer = issueOneTime("owner");
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    const std::string digits = answer["data"]["pwd_text"];
    // The answer holds the text and nothing else, not even the number. The 4 looked up next
    // follows from the seed, where lock 5 already has 1, 2 and 3.
    EXPECT_EQ(answer["data"].size(), 1u);
    ASSERT_EQ(digits.size(), 10u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);

    const auto issued = entryNumbered(passwords(5), "4");
    ASSERT_TRUE(issued) << passwords(5).dump();
    // The issuer is the session's user whatever "auth_user_id" says; the recipient's account is found
    // by the number.
    EXPECT_EQ(*issued, (Json{{"lock_id", "5"},
                             {"pwd_type", "1"},
                             {"pwd_no", "4"},
                             {"valid_time_start", kNowMillis},
                             {"valid_time_end", kNowMillis + 2 * kHourMillis},
                             {"pwd_user_id", "12"},
                             {"pwd_user_name", "小李"},
                             {"pwd_user_mobile", "13900000012"},
                             {"created_by", "7"},
                             {"created_by_name", "房主"},
                             {"created_time", kNowMillis}}));
    EXPECT_EQ(reveal("5", "4"), digits);

    // A manager issues too; a number without an account and no name.
    runFor(1800);
    auto second =
        call("manager", "pwd/edit.do", {{"lock_id", "5"}, {"op_type", "0"}, {"mobile", "13900000088"}});
    ASSERT_EQ(second["rlt_code"], "KX0000") << second.dump();
    EXPECT_NE(second["data"]["pwd_text"], digits);
    const auto byManager = entryNumbered(passwords(5), "5");
    ASSERT_TRUE(byManager);
    EXPECT_EQ((*byManager)["created_by"], "8");
    // What is unknown is left out of the entry, not stored as an empty string: no account has this
    // number, and no name was sent.
    EXPECT_FALSE(byManager->contains("pwd_user_id"));
    EXPECT_FALSE(byManager->contains("pwd_user_name"));

    // The history, newest first, with the seeded one sent an hour before the start.
    auto rows = history()["data"]["rows"];
    // Two passwords issued in this test plus the seeded one.
    ASSERT_EQ(rows.size(), 3u) << rows.dump();
    EXPECT_EQ(rows[0]["user_mobile"], "13900000088");
    EXPECT_FALSE(rows[0].contains("user_name"));
    // The row id cannot be known beforehand, so it is copied from the answer and the comparison
    // covers all the other fields. The time left is 7,200,000 ms less the 1,800,000 ms that have
    // passed, which is 5,400,000.
    EXPECT_EQ(rows[1], (Json{{"id", rows[1]["id"]},
                             {"lock_id", "5"},
                             {"user_id", "12"},
                             {"user_name", "小李"},
                             {"user_mobile", "13900000012"},
                             {"op_time", kNowMillis},
                             {"valid_time_end", kNowMillis + 2 * kHourMillis},
                             {"expired_status", "1"},
                             {"valid_time_left", 2 * kHourMillis - 1800 * 1000}}));
    EXPECT_EQ(rows[2]["user_name"], "快递");
    EXPECT_EQ(rows[2]["op_time"], kNowMillis - kHourMillis);
    // The seeded password ends one hour after the start and half an hour is gone, so 1,800,000 ms
    // remain.
    EXPECT_EQ(rows[2]["valid_time_left"], kHourMillis - 1800 * 1000);

    // Two hours after the first by the service's clock it has ended; the later one has not.
    runFor(2 * 3600 - 1800);
    // The clock now stands exactly 7,200 seconds after the start, the very end of the first
    // password. It counts as ended, so the end itself is outside the window. The second was issued
    // 1,800 seconds later and has that much left.
    rows = history()["data"]["rows"];
    EXPECT_EQ(rows[0]["expired_status"], "1");
    EXPECT_EQ(rows[0]["valid_time_left"], 1800 * 1000);
    EXPECT_EQ(rows[1]["expired_status"], "0");
    // The time left stops at zero and does not go negative after the end.
    EXPECT_EQ(rows[1]["valid_time_left"], 0);
    EXPECT_EQ(rows[2]["expired_status"], "0");

    // Pages count from 1.
    auto page = history("manager", "2", "2")["data"];
    // Of three rows at two a page, the second page holds only the oldest. The total counts all
    // rows, not those on the page.
    ASSERT_EQ(page["rows"].size(), 1u);
    EXPECT_EQ(page["rows"][0]["user_name"], "快递");
    EXPECT_EQ(page["total"], 3);
    // A page past the last one is an empty list and not a refusal, unlike page 0 or a negative
    // page below.
    EXPECT_EQ(history("owner", "3", "2")["data"]["rows"], Json::array());
}

TEST_F(KeypadPasswordRoutesTest, ARefusedRequestChangesNothing) {
    // Each case is one request and the code it must be refused with. The path is part of the case
    // because several endpoints are covered.
    struct Case {
        const char* account;
        const char* path;
        Form form;
        const char* code;
    };
    using namespace lockservice;
    // A request that would succeed for the owner or a current manager. The cases change one field
    // or the caller, so the code returned can be put down to that one change.
    const Form once = {{"lock_id", "5"}, {"op_type", "0"}, {"mobile", "13900000012"}};
    // Takes the base form by value, so changing it for one case leaves it intact for the next.
    auto with = [](Form form, Form change) {
        for (const auto& [key, value] : change) form[key] = value;
        return form;
    };
    // An id with trailing text, such as "5 OR 1=1", is refused as a whole and not cut down to its
    // leading 5. A well-formed but unknown id such as 99 gets a code of its own. Password numbers
    // belong to their lock: 2 exists on lock 5, yet asking for it on lock 6 finds no password.
    const std::vector<Case> cases = {
        {"owner", "pwd/edit.do", with(once, {{"mobile", ""}}), kPwdParameterError},
        {"owner", "pwd/edit.do", {{"lock_id", "5"}, {"op_type", "0"}}, kPwdParameterError},
        {"owner", "pwd/edit.do", with(once, {{"lock_id", "5 OR 1=1"}}), kPwdParameterError},
        {"owner", "pwd/edit.do", with(once, {{"lock_id", "99"}}), kPwdNoSuchLock},
        // No manager: a member without the right, a manager whose window has ended, a stranger.
        {"member", "pwd/edit.do", once, kPwdNotAllowed},
        {"endedmanager", "pwd/edit.do", once, kPwdNotAllowed},
        {"outsider", "pwd/edit.do", once, kPwdNotAllowed},
        {"owner",
         "pwd/once_his_list.do",
         {{"lock_id", "5"}, {"current_page", "0"}, {"page_size", "10"}},
         kPwdParameterError},
        {"owner",
         "pwd/once_his_list.do",
         {{"lock_id", "5"}, {"current_page", "1"}, {"page_size", "0"}},
         kPwdParameterError},
        {"owner",
         "pwd/once_his_list.do",
         {{"lock_id", "5"}, {"current_page", "-1"}, {"page_size", "10"}},
         kPwdParameterError},
        {"owner", "pwd/once_his_list.do", {{"lock_id", "5"}, {"page_size", "10"}}, kPwdParameterError},
        {"member",
         "pwd/once_his_list.do",
         {{"lock_id", "5"}, {"current_page", "1"}, {"page_size", "10"}},
         kPwdNotAllowed},
        {"owner", "pwd/disable.do", {{"lock_id", "5"}, {"pwd_no", "99"}}, kPwdNoSuchPassword},
        {"owner", "pwd/disable.do", {{"lock_id", "6"}, {"pwd_no", "2"}}, kPwdNoSuchPassword},
        {"owner", "pwd/disable.do", {{"lock_id", "5"}, {"pwd_no", "1 OR 1=1"}}, kPwdParameterError},
        {"owner", "pwd/disable.do", {{"lock_id", "5"}}, kPwdParameterError},
        {"member", "pwd/disable.do", {{"lock_id", "5"}, {"pwd_no", "1"}}, kPwdNotAllowed},
        {"outsider", "pwd/pwd_no.do", {{"lock_id", "5"}, {"pwd_no", "1"}}, kPwdNotAllowed},
        {"owner", "pwd/pwd_no.do", {{"lock_id", "5"}, {"pwd_no", "7"}}, kPwdNoSuchPassword},
    };
    const auto before = everything();
    // Makes sure the snapshot really holds data. Had the history call failed, the final comparison
    // could match two empty answers and prove nothing.
    ASSERT_EQ(before["history"]["rows"].size(), 1u) << before.dump();
    for (const auto& c : cases) {
        auto answer = call(c.account, c.path, c.form);
        // All cases share these lines, so the account, path and form are printed to tell which one
        // failed.
        EXPECT_EQ(answer["rlt_code"], c.code) << c.account << " " << c.path << " " << Json(c.form).dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        EXPECT_FALSE(answer.contains("data"));
    }
    // Compared once, after all the cases. A difference shows that some case changed something, but
    // not which one.
    EXPECT_EQ(everything(), before);
}

TEST_F(KeypadPasswordRoutesTest, TheRefusalsOfEditAllocate) {
    struct Case {
        const char* account;
        Form form;
        const char* code;
    };
    using namespace lockservice;
    // A valid rename of password 1, as its type, "3", matches the stored one. The edit cases build
    // on it by changing or adding fields.
    const Form edit = {{"lock_id", "5"}, {"pwd_type", "3"}, {"pwd_no", "1"}, {"pwd_user_name", "新名"}};
    auto with = [](Form form, Form change) {
        for (const auto& [key, value] : change) form[key] = value;
        return form;
    };
    // Twenty days ahead is later than the end of every password in the seed, so sending it always
    // asks for a real change of window.
    const auto later = millisText(kNowMillis + 20 * kDay * 1000);
    // Five digits, seventeen digits, a letter and an empty text are each a bad password. An end
    // equal to the start is as bad a window as one before it. Type "4" with a text of the sender's
    // own is refused, since its text is drawn by the service. In an edit the type must match the
    // stored one: number 1 sent as "4" is a parameter error. Texts and windows change only for
    // type "3", and only on an online lock.
    const std::vector<Case> cases = {
        // New period passwords.
        {"owner", periodForm({{"pwd_text", "12345"}}), kPwdBadPassword},
        {"owner", periodForm({{"pwd_text", "12345a"}}), kPwdBadPassword},
        {"owner", periodForm({{"pwd_text", "12345678901234567"}}), kPwdBadPassword},
        {"owner", periodForm({{"pwd_text", ""}}), kPwdBadPassword},
        {"owner", with(periodForm({}), {{"lock_id", "6"}}), kPwdLockOffline},
        {"owner", periodForm({{"pwd_type", "4"}}), kPwdFixedPassword},
        {"owner", periodForm({{"valid_time_end", millisText(kNowMillis)}}), kPwdBadWindow},
        {"owner", periodForm({{"valid_time_end", millisText(kNowMillis - 1)}}), kPwdBadWindow},
        {"owner", periodForm({{"valid_time_end", "abc"}}), kPwdParameterError},
        {"owner", periodForm({{"pwd_type", "1"}}), kPwdParameterError},
        {"owner", periodForm({{"pwd_type", ""}}), kPwdParameterError},
        {"owner", periodForm({{"lock_id", "99"}}), kPwdNoSuchLock},
        {"member", periodForm({}), kPwdNotAllowed},
        {"endedmanager", periodForm({}), kPwdNotAllowed},
        // Edits.
        {"owner", with(edit, {{"pwd_no", "99"}}), kPwdNoSuchPassword},
        {"owner", with(edit, {{"pwd_no", "x"}}), kPwdParameterError},
        {"owner", with(edit, {{"pwd_no", ""}}), kPwdParameterError},
        {"owner", with(edit, {{"pwd_type", "4"}}), kPwdParameterError},
        {"owner", with(edit, {{"pwd_text", "12a456"}}), kPwdBadPassword},
        {"owner", with(edit, {{"lock_id", "6"}, {"pwd_text", "222222"}}), kPwdLockOffline},
        {"owner",
         with(edit,
              {{"lock_id", "6"}, {"valid_time_start", millisText(kNowMillis)}, {"valid_time_end", later}}),
         kPwdLockOffline},
        {"owner", with(edit, {{"pwd_no", "2"}, {"pwd_type", "4"}, {"pwd_text", "222222"}}),
         kPwdFixedPassword},
        {"owner",
         with(edit, {{"pwd_no", "2"},
                     {"pwd_type", "4"},
                     {"valid_time_start", millisText(kNowMillis)},
                     {"valid_time_end", later}}),
         kPwdFixedPassword},
        {"owner",
         with(edit, {{"pwd_no", "3"},
                     {"pwd_type", "1"},
                     {"valid_time_start", millisText(kNowMillis)},
                     {"valid_time_end", later}}),
         kPwdFixedPassword},
        {"owner", with(edit, {{"valid_time_start", later}, {"valid_time_end", millisText(kNowMillis)}}),
         kPwdBadWindow},
        {"member", edit, kPwdNotAllowed},
        {"outsider", edit, kPwdNotAllowed},
    };
    const auto before = everything();
    for (const auto& c : cases) {
        auto answer = call(c.account, "pwd/edit_allocate.do", c.form);
        EXPECT_EQ(answer["rlt_code"], c.code) << c.account << " " << Json(c.form).dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(KeypadPasswordRoutesTest, PeriodPasswordsAreIssuedEditedDeletedAndRevealed) {
    // The sender's text on the online lock, a drawn one anywhere.
    auto sent = call("manager", "pwd/edit_allocate.do", periodForm({}));
    // Asserted first, because the checks that follow rely on this password being number 4.
    ASSERT_EQ(sent["rlt_code"], "KX0000") << sent.dump();
    EXPECT_EQ(reveal("5", "4"), "24682468");
    const auto own = entryNumbered(passwords(5), "4");
    ASSERT_TRUE(own);
    EXPECT_EQ((*own)["pwd_type"], "3");
    EXPECT_EQ((*own)["valid_time_end"], kNowMillis + kDay * 1000);
    // No user id was sent; 12 was found through the mobile number in the form.
    EXPECT_EQ((*own)["pwd_user_id"], "12");
    // The name sent is kept, even though the account found by the number is called 小李.
    EXPECT_EQ((*own)["pwd_user_name"], "租客");
    EXPECT_EQ((*own)["created_by"], "8");
    Form form = periodForm({{"lock_id", "6"}, {"pwd_type", "4"}});
    // The field is removed, not emptied, so that the request carries no text of its own and the
    // service draws one. Lock 6 is offline, which does not prevent this for type "4".
    form.erase("pwd_text");
    auto drawn = call("owner", "pwd/edit_allocate.do", form);
    ASSERT_EQ(drawn["rlt_code"], "KX0000") << drawn.dump();
    // Number 2 because the seed gives lock 6 only number 1.
    const auto text = reveal("6", "2");
    EXPECT_EQ(text.size(), 10u);
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);

    // On the offline lock a rename goes through with the window sent unchanged.
    ASSERT_EQ(call("owner", "pwd/edit_allocate.do",
                   {{"lock_id", "6"},
                    {"pwd_type", "3"},
                    {"pwd_no", "1"},
                    {"pwd_user_name", "阿姨"},
                    {"valid_time_start", millisText(kNowMillis)},
                    {"valid_time_end", millisText(kNowMillis + kDay * 1000)}})["rlt_code"],
              "KX0000");
    // The same request with a later end is refused on this lock, so an offline lock compares the
    // window with the stored one instead of refusing any window sent.
    EXPECT_EQ((*entryNumbered(passwords(6), "1"))["pwd_user_name"], "阿姨");
    // A one-time password is renamed.
    ASSERT_EQ(
        call("owner", "pwd/edit_allocate.do",
             {{"lock_id", "5"}, {"pwd_type", "1"}, {"pwd_no", "3"}, {"pwd_user_name", "外卖"}})["rlt_code"],
        "KX0000");
    EXPECT_EQ((*entryNumbered(passwords(5), "3"))["pwd_user_name"], "外卖");
    // A "3" on the online lock takes a new text and window.
    ASSERT_EQ(call("owner", "pwd/edit_allocate.do",
                   {{"lock_id", "5"},
                    {"pwd_type", "3"},
                    {"pwd_no", "1"},
                    {"pwd_text", "13572468"},
                    {"valid_time_start", millisText(kNowMillis + 1000)},
                    {"valid_time_end", millisText(kNowMillis + 2 * kDay * 1000)}})["rlt_code"],
              "KX0000");
    const auto edited = entryNumbered(passwords(5), "1");
    EXPECT_EQ((*edited)["valid_time_start"], kNowMillis + 1000);
    EXPECT_EQ((*edited)["valid_time_end"], kNowMillis + 2 * kDay * 1000);
    // The edit sent no name, and a field that is not sent keeps its stored value.
    EXPECT_EQ((*edited)["pwd_user_name"], "保洁");
    EXPECT_EQ(reveal("5", "1"), "13572468");

    // Deleting drops the password, not its history; its number is not handed out again.
    ASSERT_EQ(call("manager", "pwd/disable.do", {{"lock_id", "5"}, {"pwd_no", "4"}})["rlt_code"], "KX0000");
    // Number 4 was issued by the same manager at the start of this test.
    EXPECT_FALSE(entryNumbered(passwords(5), "4"));
    EXPECT_EQ(reveal("5", "4"), "-");
    ASSERT_EQ(call("owner", "pwd/disable.do", {{"lock_id", "5"}, {"pwd_no", "3"}})["rlt_code"], "KX0000");
    // The row left is that of number 3, the one-time password just deleted. Number 4 was a period
    // password and never had a row.
    EXPECT_EQ(history()["data"]["rows"].size(), 1u);
    ASSERT_EQ(issueOneTime("owner")["rlt_code"], "KX0000");
    // Only 1 and 2 are left on the lock, yet the next number is 5. Taking the highest remaining
    // number plus one would give 3 and bring a deleted number back.
    EXPECT_TRUE(entryNumbered(passwords(5), "5"));
}

TEST_F(KeypadPasswordRoutesTest, ASeedItCannotTakeIsRefusedBeforeAnythingIsStored) {
    // A separate, unseeded service, because the fixture's own already holds the seed and could not
    // show that nothing was stored.
    LockService fresh;
    auto bad = keypadSeed();
    // The seed has four entries at indexes 0 to 3, so the one added here is the index 4 named in
    // the message.
    bad["keypad_passwords"].push_back({{"lock_id", "5"}, {"pwd_no", "x"}, {"pwd_type", "3"}});
    try {
        fresh.seed(bad);
        FAIL() << "the seed was taken";
    } catch (const lockservice::SeedError& e) {
        EXPECT_STREQ(e.what(), "keypad_passwords[4].pwd_no is not a number");
    }
    // Lock 5 has no passwords although valid entries for it come before the bad one, so one bad
    // entry keeps out the whole seed.
    EXPECT_EQ(fresh.withDatabase([](SQLite::Database& db) { return lockservice::keypadPasswordsOf(db, 5); }),
              Json::array());
    // Each entry lacks or spoils a single field, and the message must name that field. As the only
    // entry in its seed, it has index 0.
    for (const auto& [entry, what] : std::vector<std::pair<Json, std::string>>{
             {Json{{"pwd_no", "1"}, {"pwd_type", "3"}}, "keypad_passwords[0].lock_id is missing"},
             {Json{{"lock_id", "5"}, {"pwd_no", "1"}}, "keypad_passwords[0].pwd_type is missing"},
             {Json{{"lock_id", "5"}, {"pwd_no", "1"}, {"pwd_type", "1"}, {"valid_time_end", "soon"}},
              "keypad_passwords[0].valid_time_end is not a number"}}) {
        try {
            fresh.seed({{"keypad_passwords", {entry}}});
            // Records the failure and goes on, so the remaining entries are still tried. FAIL,
            // used above, leaves the test at once.
            ADD_FAILURE() << entry.dump();
        } catch (const lockservice::SeedError& e) {
            EXPECT_EQ(e.what(), what);
        }
    }
}

TEST_F(KeypadPasswordRoutesTest, AManagerHasAMembersPasswordTextedToTheMembersOwnNumber) {
    // The "mobile" sent names no one: the text goes to the number the member's account has.
    auto answer = call("manager", "pwd/edit.do",
                       {{"lock_id", "5"},
                        {"op_type", "1"},
                        {"auth_user_id", "9"},
                        {"mobile", "13900000088"},
                        {"pwd_user_name", "李成员"}});
    ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    // Only the number comes back, not the text. The manager's request makes the service text the
    // digits to the member.
    EXPECT_EQ(answer["data"], (Json{{"pwd_no", "4"}}));
    // The password takes over the member's own window. It was seeded in seconds, a day ago to
    // thirty days ahead, and is stored in milliseconds. The type is "4", and the name and number
    // are those of account 9.
    const auto issued = entryNumbered(passwords(5), "4");
    ASSERT_TRUE(issued) << passwords(5).dump();
    EXPECT_EQ(*issued, (Json{{"lock_id", "5"},
                             {"pwd_type", "4"},
                             {"pwd_no", "4"},
                             {"valid_time_start", (kNow - kDay) * 1000},
                             {"valid_time_end", (kNow + 30 * kDay) * 1000},
                             {"pwd_user_id", "9"},
                             {"pwd_user_name", "李成员"},
                             {"pwd_user_mobile", "13900000009"},
                             {"created_by", "8"},
                             {"created_by_name", "王管理"},
                             {"created_time", kNowMillis}}));
    // The digits are read back through the owner, as the answer did not hold them, and then looked
    // for in the message.
    const auto digits = reveal("5", "4");
    ASSERT_EQ(digits.size(), 10u);
    const auto outbox = service.smsOutbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].first, "13900000009");
    // The message shows the ten digits in groups of four, three and three: 1234567890 would read
    // 1234-567-890.
    const auto grouped = digits.substr(0, 4) + "-" + digits.substr(4, 3) + "-" + digits.substr(7);
    EXPECT_NE(outbox[0].second.find(grouped), std::string::npos) << outbox[0].second;
    // The one-time history keeps one-time passwords only.
    EXPECT_EQ(history()["data"]["rows"].size(), 1u);
}

TEST_F(KeypadPasswordRoutesTest, AMembersPasswordIsRefusedForAnyoneButACurrentMemberWithANumber) {
    // Lock 7 has a member whose account has no number.
    service.seed({{"users", {{{"user_id", "13"}, {"account", "nomobile"}, {"name", "无号"}}}},
                  {"locks",
                   {{{"lock_id", "7"},
                     {"address", "10.0.2.7"},
                     {"kind", 2},
                     {"owner", "7"},
                     {"members", {member("13", "N", kNow - kDay, kNow + kDay)}}}}}});
    struct Case {
        const char* account;
        Form form;
        const char* code;
    };
    using namespace lockservice;
    // A null member leaves auth_user_id out of the form altogether. The mobile is sent in every
    // case, so the last case also shows that it does not stand in for the number missing from the
    // member's account.
    auto form = [](const char* lock, const char* member) {
        Form f = {{"lock_id", lock}, {"op_type", "1"}, {"mobile", "13900000009"}};
        if (member) f["auth_user_id"] = member;
        return f;
    };
    // Four different reasons share the code for not being a current member: 7 owns the lock but is
    // not in its member list, 10 has a window that ended, 11 was never a member, and 404 is no
    // user at all.
    const std::vector<Case> cases = {
        {"owner", form("5", nullptr), kPwdParameterError},
        {"owner", form("5", "9 OR 1=1"), kPwdParameterError},
        {"owner", form("99", "9"), kPwdNoSuchLock},
        {"member", form("5", "8"), kPwdNotAllowed},
        {"endedmanager", form("5", "9"), kPwdNotAllowed},
        {"outsider", form("5", "9"), kPwdNotAllowed},
        {"owner", form("5", "7"), kPwdNotCurrentMember},
        {"owner", form("5", "10"), kPwdNotCurrentMember},
        {"owner", form("5", "11"), kPwdNotCurrentMember},
        {"owner", form("5", "404"), kPwdNotCurrentMember},
        {"owner", form("7", "13"), kPwdNoMobile},
    };
    // The snapshot covers locks 5 and 6 only, which is why lock 7 is checked separately at the
    // end.
    const auto before = everything();
    for (const auto& c : cases) {
        auto answer = call(c.account, "pwd/edit.do", c.form);
        EXPECT_EQ(answer["rlt_code"], c.code) << c.account << " " << Json(c.form).dump();
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        EXPECT_FALSE(answer.contains("data"));
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(
        service.withDatabase([](SQLite::Database& db) { return lockservice::keypadPasswordsOf(db, 7); }),
        Json::array());
    // A refusal must not send a message either, and the stored passwords would not show that.
    EXPECT_TRUE(service.smsOutbox().empty());
}

TEST_F(KeypadPasswordRoutesTest, KeyHoldersListOneKindNewestFirstWithTheTextsMasked) {
    // The kind is not the stored type: "1" lists one-time passwords, while "2" lists period
    // passwords of types "3" and "4" together.
    auto list = [this](const std::string& account, const std::string& kind, const std::string& lock = "5") {
        return call(account, "pwd/list.do", {{"lock_id", lock}, {"search_pwd_type", kind}});
    };
    // Keeps the order of the answer, so comparing the result checks the sorting as well as the
    // contents.
    auto numbers = [](const Json& answer) {
        std::vector<std::string> out;
        for (const auto& entry : answer["data"]) out.push_back(entry["pwd_no"]);
        return out;
    };
    // A second one-time password, sent later than the seeded one, lists first.
    ASSERT_EQ(issueOneTime("owner")["rlt_code"], "KX0000");
    auto oneTime = list("owner", "1");
    ASSERT_EQ(oneTime["rlt_code"], "KX0000") << oneTime.dump();
    EXPECT_EQ(numbers(oneTime), (std::vector<std::string>{"4", "3"}));
    // The whole entry is compared, so a pwd_text slipping into the list would fail here. The mask
    // has six characters although the text has ten, so it does not give away the length.
    EXPECT_EQ(oneTime["data"][1], (Json{{"lock_id", "5"},
                                        {"pwd_type", "1"},
                                        {"pwd_no", "3"},
                                        {"valid_time_start", kNowMillis - kHourMillis},
                                        {"valid_time_end", kNowMillis + kHourMillis},
                                        {"pwd_user_name", "快递"},
                                        {"pwd_user_mobile", "13900000098"},
                                        {"created_time", kNowMillis - kHourMillis},
                                        {"show_text", "******"}}));
    // Period passwords of both kinds, an ended one included; a seeded "show_text" never shows.
    service.seed({{"keypad_passwords",
                   {{{"lock_id", "5"},
                     {"pwd_no", "7"},
                     {"pwd_type", "4"},
                     {"pwd_text", "5555566666"},
                     {"show_text", "5555566666"},
                     {"valid_time_start", kNowMillis - 9 * kDay * 1000},
                     {"valid_time_end", kNowMillis - kDay * 1000}}}}});
    auto period = list("owner", "2");
    // Number 7 is the highest and was seeded last, but its window began nine days ago, so it comes
    // last. Numbers 2 and 1 start at the same moment, and the higher number goes first.
    EXPECT_EQ(numbers(period), (std::vector<std::string>{"2", "1", "7"}));
    for (const auto& entry : period["data"]) EXPECT_EQ(entry["show_text"], "******") << entry.dump();
    // A plain member inside the window lists too; a deleted password is gone.
    ASSERT_EQ(call("owner", "pwd/disable.do", {{"lock_id", "5"}, {"pwd_no", "1"}})["rlt_code"], "KX0000");
    // User 9 may not issue, delete or see the one-time history, but listing needs only an open
    // window. The ended manager below is refused in spite of the right to manage.
    EXPECT_EQ(numbers(list("member", "2")), (std::vector<std::string>{"2", "7"}));
    // Lock 6 has a period password only, so asking for one-time ones gives an empty list and not a
    // refusal.
    EXPECT_EQ(list("owner", "1", "6")["data"], Json::array());

    using namespace lockservice;
    // Each tuple holds the account, the kind, the lock and the code expected. Kind "3" is refused
    // although it is a valid password type, because the search knows only its own two values.
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> refusals = {
        {"endedmanager", "2", "5", kPwdNotAllowed},     {"outsider", "1", "5", kPwdNotAllowed},
        {"owner", "3", "5", kPwdParameterError},        {"owner", "", "5", kPwdParameterError},
        {"owner", "1 OR 1=1", "5", kPwdParameterError}, {"owner", "2", "5 OR 1=1", kPwdParameterError},
        {"owner", "2", "99", kPwdNoSuchLock},
    };
    for (const auto& [account, kind, lock, code] : refusals) {
        auto answer = list(account, kind, lock);
        EXPECT_EQ(answer["rlt_code"], code) << account << " " << kind << " " << lock;
        EXPECT_FALSE(answer["rlt_msg"].get<std::string>().empty());
        // A refusal here may carry a null "data", whereas the refusals of pwd/edit.do must not
        // have the key at all.
        EXPECT_FALSE(answer.contains("data") && !answer["data"].is_null()) << answer.dump();
    }
}
