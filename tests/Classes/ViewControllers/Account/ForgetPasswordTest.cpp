// The forgotten password through the driver against the emulator in process: a new password and a
// sign-in with it, the checks in their order, the typing limits and the server's refusals.
#include <gtest/gtest.h>

#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"
#include "tests/support/TypingCheck.h"

namespace account_test {
namespace {

class ForgetPasswordTest : public AccountFormTest {
  protected:
    void fillReset(const std::string& mobile, const std::string& code, const std::string& password,
                   const std::string& again) {
        fill("iphoneField", mobile);
        fill("verifyField", code);
        fill("passwordField", password);
        fill("affirmPasswordField", again);
    }
    // Asks the service directly and leaves the screens alone, so a case can learn which password
    // holds at the moment. The result is the reply code, KX0000 when the password is accepted, or
    // an empty text when the reply has none.
    std::string signIn(const std::string& password) {
        return service
            .call("common/user/login", {{"account", kMobile}, {"password", password}, {"phone_sn", "SN"}})
            .value("rlt_code", "");
    }
};

TEST_F(ForgetPasswordTest, ANewPasswordReplacesTheOldOne) {
    const auto& hairline = nav->navigationBar()->hairline();
    ASSERT_TRUE(hairline);
    EXPECT_EQ(hairline->frame().height(), 0.5);
    // The line begins where the bar's bounds end, so it lies just below the bar.
    EXPECT_EQ(hairline->frame().y(), nav->navigationBar()->bounds().height());
    auto screen = open<ForgetPasswordViewController>("忘记密码");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navBarHairlineImageView, hairline);
    // Hidden while this screen is up; after the way back to the login screen it has to show again.
    EXPECT_TRUE(hairline->isHidden());
    EXPECT_TRUE(nav->isNavigationBarHidden());  // as the login screen left it
    EXPECT_EQ(screen->codeBlock->gbverifyButton->get_verifyButton()->frame().x(), Screen::width() - 97);

    requestCode(kMobile);
    ASSERT_EQ(smsCodeFor(kMobile).size(), 6u);
    EXPECT_TRUE(dumpHas("120s后重新发送"));
    fillReset(kMobile, smsCodeFor(kMobile), "brand-new", "brand-new");
    ASSERT_TRUE(ui.tap("确认提交")) << ui.error();
    EXPECT_EQ(alertMessage(), "找回密码成功");
    runFor(600);
    EXPECT_EQ(alertMessage(), "找回密码成功");  // stays until "确定"
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_FALSE(hairline->isHidden());
    // The last request so far is the reset. It is read here because the sign-in through the login
    // screen below sends more.
    auto fields = testing_support::decodeForm(transport->requests().back().body);
    EXPECT_EQ(fields.at("mobile"), kMobile);
    EXPECT_EQ(fields.at("password"), "brand-new");
    // The field is left out altogether, not sent empty.
    EXPECT_EQ(fields.count("image_code"), 0u);

    // The old password is refused by the service itself, before the new one is tried through the
    // login screen.
    EXPECT_EQ(signIn(kPassword), "U02031");
    fill("iphoneField", kMobile);
    fill("passwordField", "brand-new");
    ASSERT_TRUE(ui.tap("登录"));
    ASSERT_TRUE(ui.waitFor("设备列表")) << ui.dump();
}

TEST_F(ForgetPasswordTest, ChecksRunInOrderBeforeAnythingIsSent) {
    struct Case {
        const char* mobile;
        const char* code;
        const char* password;
        const char* again;
        const char* message;
    };
    // In the order of the checks. In the rows with a password of five characters the two passwords
    // also differ, yet the length is what is reported, so it is checked before the comparison. The
    // last row differs in the case of one letter.
    const Case cases[] = {
        {"", "123456", "brand-new", "brand-new", "手机号码不正确"},
        {"1380013800", "123456", "brand-new", "brand-new", "手机号码不正确"},  // 10 digits
        {"23800138000", "123456", "brand-new", "brand-new", "请输入正确的手机号"},
        {kMobile, "12345", "brand-new", "brand-new", "验证码不正确"},
        {kMobile, "123456", "12345", "brand-new", "新密码输入错误,请输入6-16位字符"},
        {kMobile, "123456", "brand-new", "12345", "确认密码输入错误,请输入6-16位字符"},
        {kMobile, "123456", "brand-new", "brand-neW", "2次输入的密码不相同"},
    };
    open<ForgetPasswordViewController>("忘记密码");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fillReset(c.mobile, c.code, c.password, c.again);
        ASSERT_TRUE(ui.tap("确认提交"));
        EXPECT_EQ(alertMessage(), c.message);
        // One submission gives one alert: the checks stop at the first that fails.
        EXPECT_TRUE(dismissTheOnlyAlert());
    }
    // Counted over all the rows together.
    EXPECT_EQ(count("common/user/forget_pwd"), 0);
}

TEST_F(ForgetPasswordTest, TypingLimits) {
    auto screen = open<ForgetPasswordViewController>("忘记密码");
    // Eleven digits for the number, six for the code and twenty characters for the passwords.
    // Characters are counted and not bytes: 21 Chinese ones are cut to 20, just as the 21 letters
    // a to u end at t.
    testing_support::expectTypingKeeps(
        ui, {
                {"iphoneField", "138001380001", "13800138000"},
                {"iphoneField", "13a8", "138"},
                {"verifyField", "1234567", "123456"},
                {"verifyField", "1x2", "12"},
                {"passwordField", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},
                {"affirmPasswordField", "密码密码密码密码密码密码密码密码密码密码多",
                 "密码密码密码密码密码密码密码密码密码密码"},
                {"imageCodeTextField", "any text at any length 任意", "any text at any length 任意"},
            });
    const std::pair<TextFieldPtr, int> tags[] = {{screen->iphoneField, 1005},
                                                 {screen->verifyField, 1006},
                                                 {screen->passwordField, 1007},
                                                 {screen->affirmPasswordField, 1008},
                                                 {screen->codeBlock->imageCodeTextField, 1011}};
    for (const auto& [field, tag] : tags) EXPECT_EQ(field->tag, tag);
}

TEST_F(ForgetPasswordTest, AWrongSmsCodeShowsOneMessageAndANewPicture) {
    auto screen = open<ForgetPasswordViewController>("忘记密码");
    // A code typed without asking for one passes the screen's checks; the server refuses it.
    fillReset(kMobile, "123456", "brand-new", "brand-new");
    ASSERT_TRUE(ui.tap("确认提交"));
    EXPECT_EQ(alertMessage(), "验证码已失效，请重新获取");
    EXPECT_TRUE(dismissTheOnlyAlert());

    requestCode(kMobile);
    const auto code = smsCodeFor(kMobile);
    // Taken before the refusal, to see afterwards that another picture has come.
    const auto sign = screen->codeBlock->signString;
    // The code has to be wrong whatever the emulator sent, so the second value is used when the
    // real one happens to be 000000.
    fillReset(kMobile, code == "000000" ? "000001" : "000000", "brand-new", "brand-new");
    ASSERT_TRUE(ui.tap("确认提交"));
    EXPECT_EQ(alertMessage(), "验证码错误");
    EXPECT_TRUE(dismissTheOnlyAlert());
    EXPECT_NE(screen->codeBlock->signString, sign);
    EXPECT_EQ(screen->iphoneField->text(), kMobile);  // the fields keep their contents
    // The refused reset has changed nothing on the service, and the old password still signs in.
    EXPECT_EQ(signIn(kPassword), "KX0000");

    // The code still holds after one wrong try.
    fill("verifyField", code);
    // Only the code is typed anew; the other fields still hold what the refused submission left in
    // them.
    ASSERT_TRUE(ui.tap("确认提交"));
    EXPECT_EQ(alertMessage(), "找回密码成功");
}

TEST_F(ForgetPasswordTest, TheBackSwipeLeavesAndTheCountdownStops) {
    auto screen = open<ForgetPasswordViewController>("忘记密码");
    requestCode(kMobile);
    // Held weakly, so the test does not itself keep the button alive after the screen has gone.
    std::weak_ptr<GBverifyButton> button = screen->codeBlock->gbverifyButton;
    ASSERT_TRUE(button.lock()->isCounting());
    // The test's reference has to go before the swipe, or the screen and its button would outlive
    // the pop.
    screen.reset();
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(stack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_FALSE(nav->navigationBar()->hairline()->isHidden());
    // The countdown was running when the screen left, so a timer that owned the button would keep
    // it alive here.
    EXPECT_TRUE(button.expired());
}

}  // namespace
}  // namespace account_test
