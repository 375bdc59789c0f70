// Registration through the driver against the emulator in process: the whole road to a sign-in
// with the new account, the checks of both steps in their order, the typing limits, and what each
// refusal shows.
#include <gtest/gtest.h>

#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"
#include "tests/support/TypingCheck.h"

namespace account_test {
namespace {

// Walks the two registration screens, starting from the login screen, with the service object
// answering the requests. Step 1 takes the number, the picture code and the SMS code; it hands the
// number, the SMS code and its countdown button to step 2, which adds the name and password and
// sends the registration. Both screens hold the same button, so the countdown begun in step 1 can
// be stopped and observed from step 2. Tests that are about step 2 begin with toStepTwo(), which
// has to be called while the login screen is on top. Refused input is judged by three things: the
// alert shown, the requests sent, and the screen left on top.
class RegistrationTest : public AccountFormTest {
  protected:
    // Step 1 with a code sent to the free number and typed in, then "下一步".
    std::shared_ptr<RegisterTwoViewController> toStepTwo() {
        // Only EXPECT is possible in here, since the fatal ASSERT macros of GoogleTest need a
        // function returning void. Callers therefore assert the returned pointer before using it.
        auto one = open<RegisterOneViewController>("立即注册");
        requestCode(kFreeMobile);
        fill("passwordField", smsCodeFor(kFreeMobile));
        EXPECT_TRUE(ui.tap("下一步")) << ui.error();
        ui.settle();
        return top<RegisterTwoViewController>();
    }
    // Writes all three fields each time, so nothing typed for an earlier case is left to influence
    // the next one.
    void fillStepTwo(const std::string& name, const std::string& password, const std::string& again) {
        fill("nameTextField", name);
        fill("passWordTextField", password);
        fill("affirmPasswordField", again);
    }
};

TEST_F(RegistrationTest, ANewUserRegistersAndSignsInWithTheNewAccount) {
    auto one = open<RegisterOneViewController>("立即注册");
    ASSERT_TRUE(one);
    // The picture has to be there as soon as the screen has opened, before anything is tapped,
    // because a code can't be requested without it.
    ASSERT_TRUE(one->codeBlock->imageCodeImageView->image);
    EXPECT_EQ(one->codeBlock->imageCodeImageView->image->size(), (Size{80, 32}));
    // Kept for the comparison with two->gbButton further down: it must be the same object, or step
    // 2 would stop a countdown that nobody sees.
    auto button = one->codeBlock->gbverifyButton;
    // In the code row's own view, level with its label.
    EXPECT_EQ(button->get_verifyButton()->frame(), (Rect{Screen::width() - 100, 5, 60, 35}));
    EXPECT_EQ(button->get_verifyButton()->superview(), one->passWordbackView);

    requestCode(kFreeMobile);
    ASSERT_EQ(service.smsOutbox().size(), 1u);
    EXPECT_TRUE(dumpHas("120s后重新发送")) << ui.dump();
    EXPECT_TRUE(button->get_verifyButton()->isHidden());
    // The label starts at 120 and reads 2 after 118 seconds. One more second ends the countdown,
    // so the button is back after 119 seconds and a label with 1 is not waited for.
    runFor(118);
    EXPECT_TRUE(dumpHas("2s后重新发送"));
    EXPECT_TRUE(button->get_verifyButton()->isHidden());
    runFor(1);
    EXPECT_FALSE(button->get_verifyButton()->isHidden());
    EXPECT_TRUE(button->tipLabel()->isHidden());

    fill("passwordField", smsCodeFor(kFreeMobile));
    ASSERT_TRUE(ui.tap("下一步")) << ui.error();
    ui.settle();
    auto two = top<RegisterTwoViewController>();
    ASSERT_TRUE(two);
    EXPECT_EQ(two->iphoneNumber, kFreeMobile);
    EXPECT_EQ(two->gbButton, button);
    fillStepTwo("新用户", "new-pass", "new-pass");
    ASSERT_TRUE(ui.tap("注册")) << ui.error();
    EXPECT_EQ(alertMessage(), "注册成功");
    // An hour changes nothing: the dialog has no timer, and the stack still has three screens, so
    // the move to the login screen waits for the user.
    runFor(3600);
    EXPECT_EQ(alertMessage(), "注册成功");  // stays until "确定"
    EXPECT_EQ(stack().size(), 3u);
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // The confirmation pushes a second login screen instead of going back to the first, and the
    // stack grows from three to four.
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "RegisterOneViewController",
                                                 "RegisterTwoViewController", "LogInViewController"}));
    // back() is the registration only as long as no later request has been sent, so the form is
    // read before the sign-in below.
    auto fields = testing_support::decodeForm(transport->requests().back().body);
    EXPECT_EQ(fields.at("mobile"), kFreeMobile);
    EXPECT_EQ(fields.at("name"), "新用户");

    // The new login screen offers the number of the last login (none), not the registered one.
    EXPECT_EQ(top<LogInViewController>()->iphoneField->text(), "");
    fill("iphoneField", kFreeMobile);
    fill("passwordField", "new-pass");
    ASSERT_TRUE(ui.tap("登录")) << ui.error();
    ASSERT_TRUE(ui.waitFor("设备列表")) << ui.dump();
    EXPECT_EQ(SaveUserDataHelp::readUserText("nickName"), "新用户");
}

TEST_F(RegistrationTest, TypingLimitsOfBothSteps) {
    auto one = open<RegisterOneViewController>("立即注册");
    // Each row gives the field, the text typed and the text that must remain. Characters that
    // aren't allowed are dropped and the rest is kept, so "12b3" leaves "123". The picture code
    // field takes letters, signs and a long text unchanged.
    testing_support::expectTypingKeeps(ui,
                                       {
                                           {"iphoneField", "139001390001", "13900139000"},  // a twelfth digit
                                           {"iphoneField", "139a0-0", "13900"},             // digits only
                                           {"passwordField", "1234567", "123456"},          // a seventh digit
                                           {"passwordField", "12b3", "123"},
                                           {"imageCodeTextField", "图片码ab-12+/很长很长很长很长很长很长很长",
                                            "图片码ab-12+/很长很长很长很长很长很长很长"},
                                       });
    EXPECT_EQ(one->iphoneField->tag, 1009);
    EXPECT_EQ(one->passwordField->tag, 1010);
    EXPECT_EQ(one->codeBlock->imageCodeTextField->tag, 1011);
    // An invented code is enough to move on, because step 1 doesn't ask the service about it; no
    // SMS has to be requested for this test.
    fill("passwordField", "123456");
    ASSERT_TRUE(ui.tap("下一步"));
    ui.settle();
    // The limit counts characters, not bytes: 21 Chinese characters are cut to 20 just as 21
    // letters are. The password fields take 20 characters although submitting allows at most 16,
    // so a password that is too long can be typed and has to be refused by the check on "注册".
    testing_support::expectTypingKeeps(
        ui, {
                {"nameTextField", "一二三四五六七八九十一二三四五六七八九十多",
                 "一二三四五六七八九十一二三四五六七八九十"},
                {"nameTextField", "王", "王"},
                {"passWordTextField", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},
                {"affirmPasswordField", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},
            });
}

TEST_F(RegistrationTest, StepOneChecksInOrder) {
    struct Case {
        const char* mobile;
        const char* imageCode;
        const char* message;
    };
    // Each row breaks one rule and keeps the other field valid, so the message can be traced to a
    // single check.
    const Case codeButton[] = {
        {"", "8888", "请输入有效手机号码"},
        {"1390013900", "8888", "请输入有效手机号码"},   // 10 digits
        {"23900139000", "8888", "请输入有效手机号码"},  // a leading 2
        {kFreeMobile, "", "请填写动态码"},
    };
    open<RegisterOneViewController>("立即注册");
    for (const auto& c : codeButton) {
        SCOPED_TRACE(std::string(c.mobile) + " / " + c.imageCode);
        requestCode(c.mobile, c.imageCode);
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_TRUE(dismissTheOnlyAlert());
    }
    // The four refusals above were made on the phone; none of them reached the service.
    EXPECT_EQ(count("common/sms/send_with_image"), 0);

    // "下一步" looks only at the code's length.
    fill("iphoneField", "");
    fill("passwordField", "12345");
    ASSERT_TRUE(ui.tap("下一步"));
    EXPECT_EQ(alertMessage(), "验证码位数不对");
    EXPECT_TRUE(dismissTheOnlyAlert());
    fill("passwordField", "123456");
    ASSERT_TRUE(ui.tap("下一步"));
    ui.settle();
    auto two = top<RegisterTwoViewController>();
    ASSERT_TRUE(two);
    EXPECT_EQ(two->iphoneNumber, "");
    EXPECT_EQ(two->verifyCode, "123456");
}

TEST_F(RegistrationTest, StepTwoChecksInOrderAndTheServerJudgesTheRest) {
    struct Case {
        const char* name;
        const char* password;
        const char* again;
        const char* message;
    };
    // Each row gets through the checks that come before its own. The third has two equal texts of
    // 17 characters, one over the limit. The fourth has a valid password of 8 characters and fails
    // at the repeat with 5. The last has two valid lengths that differ only in the case of one
    // letter.
    const Case cases[] = {
        {"", "new-pass", "new-pass", "名字位数不对"},
        {"王", "12345", "new-pas", "登陆密码输入错误,请输入6-16位字符"},  // before any comparison
        {"王", "12345678901234567", "12345678901234567", "登陆密码输入错误,请输入6-16位字符"},
        {"王", "new-pass", "12345", "确认密码输入错误,请输入6-16位字符"},
        {"王", "new-pass", "new-pasS", "2次输入密码不一致"},
    };
    auto two = toStepTwo();
    ASSERT_TRUE(two);
    // Counted after the requests of step 1, so an equal number after the loop means that none of
    // the refusals sent anything.
    const auto sent = transport->requests().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fillStepTwo(c.name, c.password, c.again);
        ASSERT_TRUE(ui.tap("注册"));
        EXPECT_EQ(alertMessage(), c.message);
        if (std::string(c.message) == "2次输入密码不一致") {
            runFor(60);
            EXPECT_EQ(alertMessage(), c.message);  // a dialog: it stays until "确定"
        }
        EXPECT_TRUE(dismissTheOnlyAlert());
    }
    EXPECT_EQ(transport->requests().size(), sent);

    // A wrong SMS code: one message, the countdown of step 1 stops and step 1 gets a new picture.
    const auto one = std::dynamic_pointer_cast<RegisterOneViewController>(nav->viewControllers().at(1));
    ASSERT_TRUE(one);
    // Step 1 is still in the stack below step 2. Its sign is noted here because the refusal must
    // replace it: a new sign comes with the new picture.
    const auto sign = one->codeBlock->signString;
    // Guaranteed to be wrong: if the real code happens to be 000000, 000001 is used instead. It is
    // set on the controller because the code was handed over when step 2 opened.
    two->verifyCode = two->verifyCode == "000000" ? "000001" : "000000";
    fillStepTwo("王", "new-pass", "new-pass");
    ASSERT_TRUE(ui.tap("注册"));
    EXPECT_EQ(alertMessage(), "验证码错误");
    EXPECT_TRUE(dismissTheOnlyAlert());
    // The countdown was started in step 1 and is still running when the registration is refused.
    // Stopping it lets the user ask for another code at once.
    EXPECT_FALSE(two->gbButton->isCounting());
    EXPECT_NE(one->codeBlock->signString, sign);
    EXPECT_EQ(stack().back(), "RegisterTwoViewController");
}

TEST_F(RegistrationTest, ImageCodeRefusalsShowOneMessageAndANewPicture) {
    auto one = open<RegisterOneViewController>("立即注册");
    struct Case {
        const char* what;
        std::function<void()> before;
        const char* imageCode;
        const char* message;
    };
    // The lambdas hold one by reference and run inside the loop, so they see the sign on show at
    // that moment and not the one from when the table was built.
    const Case cases[] = {
        {"wrong image code", [] {}, "8889", "动态码错误"},
        {"expired sign", [&] { runFor(lockservice::kImageSignLifetime); }, kImageCode,
         "动态码已失效，请刷新后重试"},
        {"used sign",
         [&] {
             // Another request used the sign on show.
             service.call(
                 "common/sms/send_with_image",
                 {{"mobile", "13900139009"}, {"sign", one->codeBlock->signString}, {"image_code", "0000"}});
         },
         kImageCode, "动态码已失效，请刷新后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sign = one->codeBlock->signString;
        const auto picture = one->codeBlock->imageCodeImageView->image;
        // Comes after sign and picture have been noted, as it spoils the sign now on show. One
        // case lets exactly its lifetime pass, which is already enough to expire it. Another uses
        // it up with a direct call that has a wrong picture code, so that call sends no SMS
        // either.
        c.before();
        requestCode(kFreeMobile, c.imageCode);
        EXPECT_EQ(alertMessage(), c.message);
        EXPECT_TRUE(dismissTheOnlyAlert());
        EXPECT_NE(one->codeBlock->signString, sign);
        EXPECT_NE(one->codeBlock->imageCodeImageView->image, picture);
        // A refusal must leave the button usable, since the user has to try again with the new
        // picture.
        EXPECT_FALSE(one->codeBlock->gbverifyButton->isCounting());
    }
    // Empty after all the cases, the direct call of the last one included, so the single message
    // counted below belongs to the final request.
    EXPECT_TRUE(service.smsOutbox().empty());
    // The new sign works.
    requestCode(kFreeMobile);
    EXPECT_EQ(service.smsOutbox().size(), 1u);
}

TEST_F(RegistrationTest, ASecondScreenWithin120SecondsSendsButStartsNoCountdown) {
    open<RegisterOneViewController>("立即注册");
    requestCode(kFreeMobile);
    ASSERT_EQ(service.smsOutbox().size(), 1u);
    ASSERT_TRUE(ui.tap("登录"));  // stops the countdown, pushes a new login screen
    ui.settle();
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "RegisterOneViewController",
                                                 "LogInViewController"}));
    // Half of the 120 seconds have passed, so the next request still falls within the waiting time
    // although the first screen's countdown was stopped.
    runFor(60);
    auto second = open<RegisterOneViewController>("立即注册");
    ASSERT_TRUE(second);
    EXPECT_TRUE(dumpHas("获取验证码"));  // a new screen shows the button at once
    requestCode(kFreeMobile);
    // The second request isn't held back: it reaches the service and a second SMS goes out. Even
    // so, the screen shows the warning and doesn't start counting.
    EXPECT_EQ(count("common/sms/send_with_image"), 2);
    EXPECT_EQ(service.smsOutbox().size(), 2u);
    EXPECT_NE(ui.alertText().find("您的操作过于频繁请稍后再试"), std::string::npos) << ui.alertText();
    EXPECT_TRUE(dismissTheOnlyAlert());
    EXPECT_FALSE(second->codeBlock->gbverifyButton->isCounting());
}

TEST_F(RegistrationTest, TheAgreementAndTheLoginLinks) {
    auto two = toStepTwo();
    ASSERT_TRUE(two);
    // Makes sure that the countdown is running, otherwise finding it stopped at the end would
    // prove nothing.
    ASSERT_TRUE(two->gbButton->isCounting());
    ASSERT_TRUE(ui.tap("《法律声明以及隐私策略》"));
    ASSERT_TRUE(ui.waitFor("法律声明以及隐私策略")) << ui.dump();
    EXPECT_TRUE(two->presentedViewController());
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();  // the placeholder's back button
    ui.settle();
    EXPECT_FALSE(two->presentedViewController());

    // A swipe to the right on the background, above the form, goes back to step 1.
    ASSERT_TRUE(ui.drag({60, 240}, {200, 240}, 6, 0.15)) << ui.error();
    ui.settle();
    EXPECT_EQ(stack().back(), "RegisterOneViewController");
    // Step 1 has kept its code of six digits while it was covered, so one tap is enough to open a
    // new step 2.
    ASSERT_TRUE(ui.tap("下一步"));
    ui.settle();
    ASSERT_TRUE(ui.tap("登录"));
    ui.settle();
    // two is the earlier step 2 screen, which has already been left. Its gbButton is the button of
    // step 1, shared with the newer step 2, so the stop made from there is visible through this
    // pointer.
    EXPECT_FALSE(two->gbButton->isCounting());
    EXPECT_EQ(stack(), (std::vector<std::string>{"LogInViewController", "RegisterOneViewController",
                                                 "RegisterTwoViewController", "LogInViewController"}));
}

}  // namespace
}  // namespace account_test
