// The emulator's image codes, SMS codes, registration and forgotten password: each field wrong,
// expired or reused, on the virtual clock; the picture also through HTTP.
#include <gtest/gtest.h>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/SmsCodeRoutes.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/support/ServiceTestSupport.h"

using lockservice::Form;
using lockservice::Json;
using lockservice::LockService;

namespace {

// Letters in both cases let a test send "aB12" and see that case is ignored.
constexpr const char* kImageCode = "Ab12";
constexpr const char* kRegistered = "13800000000";
// No account has this number until a test registers it, whereas kRegistered is seeded in SetUp().
constexpr const char* kFree = "13900139000";

class SmsCodeRoutesTest : public testing_support::RouteTest {
  protected:
    void SetUp() override {
        RouteTest::SetUp();
        // The image code is fixed because a test cannot read it off the picture. The SMS code is
        // left to the service, so tests take it from the outbox.
        service.seed({{"users",
                       {{{"user_id", "7"},
                         {"account", kRegistered},
                         {"mobile", kRegistered},
                         {"password", "old-pass"},
                         {"name", "小王"}}}},
                      {"fixed_image_code", kImageCode}});
    }

    std::string newSign() { return service.call("system/reg_sign", {})["data"]["sign"].get<std::string>(); }
    Json sendCode(const std::string& mobile, const std::string& sign,
                  const std::string& imageCode = kImageCode) {
        return service.call("common/sms/send_with_image",
                            {{"mobile", mobile}, {"sign", sign}, {"image_code", imageCode}});
    }
    // Sends a code to the number with a fresh sign; the code, from the outbox.
    std::string codeFor(const std::string& mobile) {
        // A fatal ASSERT cannot be used in a function that returns a value, so a refused send is
        // recorded here and the helper still goes on to read the outbox.
        EXPECT_EQ(sendCode(mobile, newSign())["rlt_code"], "KX0000");
        return lastCode();
    }
    std::string lastCode() { return testing_support::newestSmsCode(service); }
    Json registerUser(const std::string& mobile, const std::string& code,
                      const std::string& password = "new-pass", const std::string& name = "新用户") {
        return service.call(
            "common/user/register",
            {{"mobile", mobile}, {"verify_code", code}, {"password", password}, {"name", name}});
    }
    Json resetPassword(const std::string& mobile, const std::string& code,
                       const std::string& password = "new-pass") {
        return service.call("common/user/forget_pwd",
                            {{"mobile", mobile}, {"verify_code", code}, {"password", password}});
    }
    // Gives the result code alone, or an empty string if the reply has none, so a refusal can be
    // compared as easily as a success.
    std::string signIn(const std::string& account, const std::string& password) {
        return service
            .call("common/user/login", {{"account", account}, {"password", password}, {"phone_sn", "SN"}})
            .value("rlt_code", "");
    }
    static std::string code(const Json& answer) { return answer.value("rlt_code", ""); }
};

TEST_F(SmsCodeRoutesTest, ASignGetsAPictureUntilItExpires) {
    const auto sign = newSign();
    EXPECT_EQ(sign.size(), 32u);
    auto picture = service.get("system/code_image", {{"sign", sign}});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/png");
    // These are the first four bytes of the PNG signature. The hex escape ends at 89 because P is
    // not a hex digit.
    EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG");

    // An unknown sign and a missing one are refused alike, with 404 and no body.
    for (const Form& query : {Form{{"sign", "feedface"}}, Form{}}) {
        auto refused = service.get("system/code_image", query);
        EXPECT_EQ(refused.status, 404);
        EXPECT_TRUE(refused.body.empty());
    }
    // The sign is still good here, so the 404 comes from the path.
    EXPECT_EQ(service.get("system/no_such_picture", {{"sign", sign}}).status, 404);
    // Running exactly the lifetime shows that the limit itself already counts as expired.
    runFor(lockservice::kImageSignLifetime);
    EXPECT_EQ(service.get("system/code_image", {{"sign", sign}}).status, 404);
}

TEST_F(SmsCodeRoutesTest, TheSmsRequestJudgesNumberSignAndImageCode) {
    struct Case {
        const char* what;
        // Receives a fresh sign for each row; the rows about a missing or unknown sign ignore it
        // and send their own.
        std::function<Json(const std::string& sign)> send;
        const char* code;
        bool signUsed;  // the sign cannot be used again
    };
    // Malformed fields are refused without costing the sign, but a well-formed wrong image code
    // uses it up, so each sign allows one guess. The last row succeeds because "aB12" matches
    // "Ab12" when case is ignored.
    const Case cases[] = {
        {"no number", [&](auto& s) { return sendCode("", s); }, lockservice::kCodeParameterError, false},
        {"10 digits", [&](auto& s) { return sendCode("1390013900", s); }, lockservice::kCodeParameterError,
         false},
        {"a leading 2", [&](auto& s) { return sendCode("23900139000", s); }, lockservice::kCodeParameterError,
         false},
        {"no image code", [&](auto& s) { return sendCode(kFree, s, ""); }, lockservice::kCodeParameterError,
         false},
        {"no sign", [&](auto&) { return sendCode(kFree, ""); }, lockservice::kCodeParameterError, false},
        {"unknown sign", [&](auto&) { return sendCode(kFree, "feedface"); }, lockservice::kImageSignInvalid,
         false},
        {"wrong image code", [&](auto& s) { return sendCode(kFree, s, "Ab13"); },
         lockservice::kImageCodeWrong, true},
        {"other case", [&](auto& s) { return sendCode(kFree, s, "aB12"); }, "KX0000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted anew for each row, because the follow-up send at the end of a row can add a
        // message too.
        const auto before = service.smsOutbox().size();
        const auto sign = newSign();
        auto answer = c.send(sign);
        EXPECT_EQ(code(answer), c.code);
        if (code(answer) == lockservice::kCodeParameterError) {
            EXPECT_EQ(answer["rlt_msg"], "参数错误");
        }
        EXPECT_EQ(service.smsOutbox().size(), before + (code(answer) == "KX0000" ? 1 : 0));
        // Sends again with the row's own sign and everything else right, so the answer depends
        // only on whether the sign survived. After "Ab13" it is invalid; after the 10-digit number
        // it still works and a code goes out.
        EXPECT_EQ(code(sendCode(kFree, sign)), c.signUsed ? lockservice::kImageSignInvalid : "KX0000");
    }
    // Expired.
    const auto sign = newSign();
    runFor(lockservice::kImageSignLifetime);
    EXPECT_EQ(code(sendCode(kFree, sign)), lockservice::kImageSignInvalid);
}

TEST_F(SmsCodeRoutesTest, TheCodeGoesToTheOutboxAndReplacesTheEarlierOne) {
    const auto first = codeFor(kFree);
    ASSERT_EQ(first.size(), 6u);
    const auto second = codeFor(kFree);
    ASSERT_EQ(service.smsOutbox().size(), 2u);
    EXPECT_EQ(service.smsOutbox().back().first, kFree);
    // Two codes can come out equal by chance, and then there is no outdated code to refuse.
    if (first != second) {
        EXPECT_EQ(code(registerUser(kFree, first)), lockservice::kSmsCodeWrong);
    }
    // The wrong try just made with the first code, if there was one, does not void the second.
    EXPECT_EQ(code(registerUser(kFree, second)), "KX0000");
}

TEST_F(SmsCodeRoutesTest, RegistrationChecksEachField) {
    // One code serves every row and the registration after them, so a row that used it up would
    // make the later steps fail.
    const auto sms = codeFor(kFree);
    struct Case {
        const char* what;
        std::string mobile, code, password, name;
        const char* expected;
    };
    // Each row has one thing wrong. The order of checks shows in the "number taken" row: its code
    // was sent to another number, yet the answer is about the registered number, so that is judged
    // before the code. The last row gets "invalid" and not "wrong", because no code was ever sent
    // to that number.
    const Case cases[] = {
        {"malformed number", "1390013900", sms, "new-pass", "新用户", lockservice::kCodeParameterError},
        {"no code", kFree, "", "new-pass", "新用户", lockservice::kCodeParameterError},
        {"5-character password", kFree, sms, "12345", "新用户", lockservice::kCodeParameterError},
        {"17-character password", kFree, sms, "12345678901234567", "新用户",
         lockservice::kCodeParameterError},
        {"blank name", kFree, sms, "new-pass", " \t", lockservice::kCodeParameterError},
        {"number taken", kRegistered, sms, "new-pass", "新用户", lockservice::kMobileRegistered},
        {"no code for the number", "13900139001", sms, "new-pass", "新用户", lockservice::kSmsCodeInvalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(code(registerUser(c.mobile, c.code, c.password, c.name)), c.expected);
    }
    // None of them cost the code a try: it still works, and then it is used up.
    ASSERT_EQ(code(registerUser(kFree, sms, "密码六个字符")), "KX0000");
    EXPECT_EQ(signIn(kFree, "密码六个字符"), "KX0000");
    // The number has an account by now, so the refusal is about the spent code, which registration
    // used up for this route too.
    EXPECT_EQ(code(resetPassword(kFree, sms)), lockservice::kSmsCodeInvalid);
    // A fresh code rules out the code as the reason, leaving the number that is now taken.
    EXPECT_EQ(code(registerUser(kFree, codeFor(kFree))), lockservice::kMobileRegistered);
}

TEST_F(SmsCodeRoutesTest, FiveWrongTriesVoidTheCodeAndItExpiresAfterTenMinutes) {
    auto sms = codeFor(kFree);
    // Picks a value that differs from the code just sent, whatever that was.
    const auto wrong = sms == "000000" ? "000001" : "000000";
    // Every try up to and including the last allowed one is answered as wrong; the effect of the
    // limit shows only on the next call.
    for (int i = 0; i < lockservice::kSmsCodeWrongTries; ++i)
        EXPECT_EQ(code(registerUser(kFree, wrong)), lockservice::kSmsCodeWrong);
    // Even the right code is now refused, and as invalid, the same answer as for a number without
    // a code.
    EXPECT_EQ(code(registerUser(kFree, sms)), lockservice::kSmsCodeInvalid);

    sms = codeFor(kFree);
    // One try short of the limit, and below one second short of the lifetime, so the right code
    // must still pass at both edges.
    for (int i = 0; i < lockservice::kSmsCodeWrongTries - 1; ++i) registerUser(kFree, wrong);
    runFor(lockservice::kSmsCodeLifetime - 1);
    EXPECT_EQ(code(registerUser(kFree, sms)), "KX0000");

    // Uses a new number because kFree was registered just above and would be refused for that
    // before its code was looked at.
    const auto late = codeFor("13900139001");
    // Exactly the lifetime, one second more than in the passing case above, is already too late.
    runFor(lockservice::kSmsCodeLifetime);
    EXPECT_EQ(code(registerUser("13900139001", late)), lockservice::kSmsCodeInvalid);
}

TEST_F(SmsCodeRoutesTest, AForgottenPasswordIsReplacedAndTheOldSessionsEnd) {
    // Signs in before the reset, so that the token belongs to a session opened with the old
    // password.
    const auto token = service
                           .call("common/user/login", {{"account", kRegistered},
                                                       {"password", "old-pass"},
                                                       {"phone_sn", "SN"}})["data"]["access_token"]
                           .get<std::string>();
    // A number without an account can still be sent a code, since registration needs one; it is
    // the reset that turns the number down.
    EXPECT_EQ(code(resetPassword(kFree, codeFor(kFree))), lockservice::kMobileNotRegistered);
    const auto sms = codeFor(kRegistered);
    // The five-character password is refused without spending the code, and the wrong code that
    // follows costs one try, so the same code still works for the real reset.
    EXPECT_EQ(code(resetPassword(kRegistered, sms, "short")), lockservice::kCodeParameterError);
    EXPECT_EQ(code(resetPassword(kRegistered, "999999" == sms ? "999998" : "999999")),
              lockservice::kSmsCodeWrong);
    ASSERT_EQ(code(resetPassword(kRegistered, sms, "brand-new")), "KX0000");
    EXPECT_EQ(signIn(kRegistered, "old-pass"), "U02031");
    EXPECT_EQ(signIn(kRegistered, "brand-new"), "KX0000");
    // The token taken at the start no longer opens the user's data once the password has changed.
    EXPECT_EQ(code(service.call("common/user/view.do", {{"access_token", token}, {"phone_sn", "SN"}})),
              "CM0001");
}

TEST_F(SmsCodeRoutesTest, TheNextReplySwitchAnswersOnceWithoutRunningTheRoute) {
    // The reply is tied to this path, so the newSign() call in between does not use it up.
    service.setNextReply("common/sms/send_with_image", "U09999", "短信通道繁忙", {{"sign", "given"}});
    auto answer = sendCode(kFree, newSign());
    EXPECT_EQ(answer,
              Json({{"rlt_code", "U09999"}, {"rlt_msg", "短信通道繁忙"}, {"data", {{"sign", "given"}}}}));
    // An empty outbox shows that the route itself never ran, even though the request was a valid
    // one.
    EXPECT_TRUE(service.smsOutbox().empty());
    // The prepared reply is gone after one answer, and the same request now reaches the route.
    EXPECT_EQ(code(sendCode(kFree, newSign())), "KX0000");
}

TEST_F(SmsCodeRoutesTest, SeededCodesAreFixedAndCheckedFirst) {
    // A service of its own, because the fixture's has already been seeded with another image code.
    LockService fixed;
    fixed.seed({{"fixed_image_code", "8888"}, {"fixed_sms_code", "123456"}});
    const auto sign = fixed.call("system/reg_sign", {})["data"]["sign"].get<std::string>();
    ASSERT_EQ(code(fixed.call("common/sms/send_with_image",
                              {{"mobile", kFree}, {"sign", sign}, {"image_code", "8888"}})),
              "KX0000");
    // The outbox holds pairs of number and message text, so the code is looked for inside the
    // text.
    EXPECT_NE(fixed.smsOutbox().at(0).second.find("123456"), std::string::npos);

    // The refused values are an SMS code with five digits, one with a letter, an image code with a
    // hyphen, and one given as a JSON number instead of a string.
    const Json bad[] = {{{"fixed_sms_code", "12345"}},
                        {{"fixed_sms_code", "12345a"}},
                        {{"fixed_image_code", "88-8"}},
                        {{"fixed_image_code", 8888}}};
    for (const auto& document : bad) {
        SCOPED_TRACE(document.dump());
        LockService refused;
        Json seed = document;
        // Valid users go into the same seed to show that the codes are checked before anything is
        // stored.
        seed["users"] = testing_support::seedUsers({{"1", "someone"}});
        EXPECT_THROW(refused.seed(seed), lockservice::SeedError);
        // Had the users been stored before the error, this account would exist; instead sign-in is
        // refused with the code that a wrong password gets.
        EXPECT_EQ(
            code(refused.call("common/user/login",
                              {{"account", "someone"}, {"password", "pw-someone"}, {"phone_sn", "SN"}})),
            "U02031");
    }
}

TEST_F(SmsCodeRoutesTest, ThePictureIsAGetOverHttp) {
    // Fatal on failure, since every fetch below needs the running server.
    ASSERT_GT(service.start(), 0);
    // Turns the callback request into a plain call: it runs the loop until the response arrives or
    // the wait of 30 ends. After a timeout the failure is recorded and an empty response is
    // returned, so the optional is never read while unset.
    auto fetch = [&](const std::string& path) {
        std::optional<platform::URLResponse> response;
        platform::URLRequest request;
        request.url = service.baseURL() + path;
        auto task =
            platform::URLSession::shared().start(request, [&](platform::URLResponse r) { response = r; });
        EXPECT_TRUE(runUntil([&] { return response.has_value(); }, 30));
        return response.value_or(platform::URLResponse{});
    };
    // The sign is made by a direct call and then used over HTTP, which works because both reach
    // the same service object.
    const auto picture = fetch("system/code_image?sign=" + platform::percentEncode(newSign()));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.data.substr(0, 4), "\x89PNG");
    // The second path is a real one that newSign() calls directly, yet a GET for it gets the same
    // 404 with no body as an unknown path.
    for (const auto* path : {"system/code_image?sign=feedface", "system/reg_sign", "nothing/here"}) {
        SCOPED_TRACE(path);
        const auto refused = fetch(path);
        EXPECT_EQ(refused.status, 404);
        EXPECT_TRUE(refused.data.empty());
    }
    // The session is shared by everything that calls shared(), so its transport is cleared here
    // and not left for whatever runs next.
    platform::URLSession::shared().setTransport(nullptr);
    service.stop();
}

}  // namespace
