// The emulator's own-account edits: the nickname, and the move to a new number with a code to the
// current number and one to the new number, each wrong, reused or refused, on the virtual clock.
#include <gtest/gtest.h>

#include "Peers/LockService/AccountEditRoutes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockService/SmsCodeRoutes.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;

namespace {

// User 7 is seeded with this value as both account and mobile, so it serves to sign in and also as
// a number that is already registered.
constexpr const char* kEditCurrent = "13800000000";
constexpr const char* kEditOther = "13600000000";
// Neither seeded user holds this number, so a move to it can succeed.
constexpr const char* kEditFree = "13700137000";

// Every test starts with two users and one session for user 7. signedCall sends requests within
// that session, while a direct service.call without a token shows how a route answers a stranger.
class AccountEditRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        service.seed(
            {{"users",
              {{{"user_id", "7"},
                {"account", kEditCurrent},
                {"mobile", kEditCurrent},
                {"password", "pw-7"},
                {"name", "小王"}},
               {{"user_id", "8"}, {"account", "other"}, {"mobile", kEditOther}, {"password", "pw-8"}}}}});
        // Signing in needs the user row, so it comes after the seed. The tests go on using this
        // token after the number has moved.
        token = testing_support::signInOn(service, kEditCurrent, "pw-7");
    }
    Json signedCall(const std::string& path, Form form) {
        form["access_token"] = token;
        form["phone_sn"] = "SN";
        return service.call(path, form);
    }
    // To whom the outbox's last message went, and its code.
    std::pair<std::string, std::string> lastSms() {
        // An empty outbox gives two empty strings, so a test that expected a message fails on its
        // comparison and not on back().
        const auto outbox = service.smsOutbox();
        if (outbox.empty()) return {};
        return {outbox.back().first, testing_support::newestSmsCode(service)};
    }
    // The form names no number, so the service has to take the recipient from the session. A
    // refused send is recorded as a failure, but the helper still returns whatever code came last.
    std::string oldCode() {
        EXPECT_EQ(code(signedCall("common/user/send_auth_code.do", {})), "KX0000");
        return lastSms().second;
    }
    std::string newCode(const std::string& mobile = kEditFree) {
        EXPECT_EQ(code(signedCall("common/sms/send_code", {{"mobile", mobile}})), "KX0000");
        return lastSms().second;
    }
    Json editMobile(const std::string& old, const std::string& fresh, const std::string& mobile = kEditFree) {
        return signedCall("common/user/edit_mobile.do",
                          {{"old_verify_code", old}, {"verify_code", fresh}, {"mobile", mobile}});
    }
    std::string signIn(const std::string& account) {
        return code(service.call("common/user/login",
                                 {{"account", account}, {"password", "pw-7"}, {"phone_sn", "SN"}}));
    }
    // An answer without the field yields an empty string, which matches none of the expected
    // codes.
    static std::string code(const Json& answer) { return answer.value("rlt_code", ""); }
    std::string token;
};

}  // namespace

TEST_F(AccountEditRoutesTest, TheCodesGoToTheCurrentAndTheNewNumber) {
    oldCode();
    EXPECT_EQ(lastSms().first, kEditCurrent);
    newCode();
    EXPECT_EQ(lastSms().first, kEditFree);
    // The first number is one digit short. The next has the full eleven digits but starts with 2,
    // so length alone does not make a number valid.
    EXPECT_EQ(code(signedCall("common/sms/send_code", {{"mobile", "1370013700"}})),
              lockservice::kCodeParameterError);
    EXPECT_EQ(code(signedCall("common/sms/send_code", {{"mobile", "23700137000"}})),
              lockservice::kCodeParameterError);
    // No open relay: without a session nothing is sent.
    const auto sent = service.smsOutbox().size();
    EXPECT_EQ(code(service.call("common/sms/send_code", {{"mobile", kEditFree}})), "CM0001");
    EXPECT_EQ(code(service.call("common/user/send_auth_code.do", {})), "CM0001");
    EXPECT_EQ(service.smsOutbox().size(), sent);
}

TEST_F(AccountEditRoutesTest, TheNumberMovesWithBothRightCodes) {
    // Both codes are requested before the edit, so asking for the second must leave the first one
    // valid.
    const auto old = oldCode();
    const auto fresh = newCode();
    ASSERT_EQ(code(editMobile(old, fresh)), "KX0000");
    EXPECT_EQ(signIn(kEditFree), "KX0000");
    // The old number was both account and mobile in the seed, so this holds only if neither of
    // them still signs the user in.
    EXPECT_NE(signIn(kEditCurrent), "KX0000");
    auto profile = signedCall("common/user/view.do", {});
    EXPECT_EQ(profile["data"]["mobile"], kEditFree);
    // Both codes are used up.
    EXPECT_EQ(code(editMobile(old, fresh, "13700137001")), lockservice::kSmsCodeInvalid);
}

// All cases share one pair of codes. The successful move at the end therefore also shows that none
// of the refusals used them up.
TEST_F(AccountEditRoutesTest, ARefusedChangeKeepsTheNumber) {
    const auto old = oldCode();
    const auto fresh = newCode();
    struct Case {
        const char* what;
        std::string old, fresh, mobile, expected;
    };
    // The wrong codes are picked to differ from the real ones: should the service have sent
    // 000000, the case sends 111111 instead.
    const Case cases[] = {
        {"old code wrong", old == "000000" ? "111111" : "000000", fresh, kEditFree,
         lockservice::kSmsCodeWrong},
        {"new code wrong", old, fresh == "000000" ? "111111" : "000000", kEditFree,
         lockservice::kSmsCodeWrong},
        {"codes swapped onto a number without one", old, fresh, "13700137001", lockservice::kSmsCodeInvalid},
        {"registered as mobile", old, fresh, kEditOther, lockservice::kMobileRegistered},
        {"registered as account", old, fresh, kEditCurrent, lockservice::kMobileRegistered},
        {"malformed", old, fresh, "1370013700x", lockservice::kCodeParameterError},
        {"no old code", "", fresh, kEditFree, lockservice::kCodeParameterError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code(editMobile(c.old, c.fresh, c.mobile)), c.expected);
    }
    EXPECT_EQ(signIn(kEditCurrent), "KX0000");
    // A wrong new code left the right old one unused.
    EXPECT_EQ(code(editMobile(old, fresh)), "KX0000");
    EXPECT_EQ(code(service.call("common/user/edit_mobile.do", {{"mobile", kEditFree}})), "CM0001");
}

TEST_F(AccountEditRoutesTest, TheNicknameIsNotBlankAndAtMost45Units) {
    struct Case {
        std::string name, expected;
    };
    std::string han45, han46;
    // The character takes three bytes in UTF-8, so 45 of them are 135 bytes. Accepting them shows
    // that the limit does not count bytes.
    for (int i = 0; i < 45; ++i) han45 += "名";
    han46 = han45 + "名";
    const Case cases[] = {{han45, "KX0000"},
                          {han46, lockservice::kNameInvalid},
                          {"", lockservice::kNameInvalid},
                          {" \t ", lockservice::kNameInvalid},
                          {"x'); DROP TABLE users; --", "KX0000"}};
    // Each accepted name replaces the one before, so the last case has to be an accepted one for
    // the profile check after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(code(signedCall("common/user/edit.do", {{"name", c.name}})), c.expected);
    }
    // A name with a quote and SQL text in it is stored and returned letter for letter.
    EXPECT_EQ(signedCall("common/user/view.do", {})["data"]["name"], "x'); DROP TABLE users; --");
    EXPECT_EQ(code(service.call("common/user/edit.do", {{"name", "新名"}})), "CM0001");
}
