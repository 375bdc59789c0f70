// The change of the account's mobile number against the emulator, on the virtual clock: the newer
// two screens (a code to the current number, then the new number with the image code and its own
// code) and the older three stages.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/ChangeIphoneNmuberViewController.h"
#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"
#include "Classes/ViewControllers/Account/HFForgetGestruePassWordViewController.h"
#include "tests/Classes/ViewControllers/Account/AccountFormTestSupport.h"

namespace {

constexpr const char* kChangeNumberNew = "13700137000";

// Signs in on the emulator and keeps the account's present number in the stored data, where the
// first screen of the newer change reads it for its prompt. The helpers below ask the service
// itself, so the tests can compare what the screens show with what the account became.
class ChangeNumberTest : public account_test::AccountFormTest {
  protected:
    void SetUp() override {
        account_test::AccountFormTest::SetUp();
        ScreenMakers::registerScreens<HFForgetGestruePassWordViewController>();
        ScreenMakers::registerScreens<HFChangeIphoneNumberViewController>();
        ScreenMakers::registerScreens<ChangeIphoneNmuberViewController>();
        testing_support::storeSignIn(service, account_test::kMobile, "1", account_test::kPassword);
        SaveUserDataHelp::saveUserMessage(account_test::kMobile, "iphoneNumber");
    }
    // Returns the reply code, so callers can tell success from refusal. The password is the same
    // for any account passed in, which makes the number the only thing that decides the result.
    std::string signIn(const std::string& account) {
        return service
            .call("common/user/login",
                  {{"account", account}, {"password", account_test::kPassword}, {"phone_sn", "SN"}})
            .value("rlt_code", "");
    }
    // Counts by recipient, so a code sent to the current number is never mistaken for one sent to
    // the new number.
    std::size_t sentTo(const std::string& mobile) const {
        std::size_t n = 0;
        for (const auto& [to, text] : service.smsOutbox()) n += to == mobile;
        return n;
    }
};

}  // namespace

TEST_F(ChangeNumberTest, TheNewerChangeEndsTheSessionAndStoresTheNumberBeforeTelling) {
    auto step1 = push<HFForgetGestruePassWordViewController>("HFForgetGestruePassWordViewController");
    ASSERT_TRUE(step1);
    EXPECT_EQ(step1->topLabel->text(), "请输入 138.....8000 收到的短信验证码");
    // Tapped before any code was asked for: this has its own message, apart from the one for a
    // wrong code, and must not send a request.
    ASSERT_TRUE(ui.tap("nextButton"));
    EXPECT_EQ(alertMessage(), "你还没有获取验证码");
    ASSERT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(count("common/user/send_auth_code.do"), 0);

    ASSERT_TRUE(ui.tap("获取验证码"));
    ui.settle();
    const auto oldCode = smsCodeFor(account_test::kMobile);
    ASSERT_EQ(oldCode.size(), 6u);
    // Five of the six digits: the first screen refuses the code itself, and the flow does not move
    // on.
    fill("verifyCodeTextField", oldCode.substr(0, 5));
    ASSERT_TRUE(ui.tap("nextButton"));
    EXPECT_EQ(alertMessage(), "验证码输入不正确");
    ASSERT_TRUE(dismissTheOnlyAlert());
    fill("verifyCodeTextField", oldCode + "9");  // the seventh digit is refused
    EXPECT_EQ(step1->verifyCodeTextField->text(), oldCode);
    ASSERT_TRUE(ui.tap("nextButton"));
    ui.settle();
    auto step2 = top<HFChangeIphoneNumberViewController>();
    ASSERT_TRUE(step2) << ui.dump();
    // The second screen has to carry both the current number and its code, because its submit
    // refuses to go on when either is blank.
    EXPECT_EQ(step2->oldMobile, account_test::kMobile);
    EXPECT_EQ(step2->verifyCode, oldCode);
    // The sign arrives with the picture some time after the screen opens. The code button sends no
    // SMS without it, so the test must wait here before tapping.
    ASSERT_TRUE(runUntil([&] { return !step2->codeBlock->signString.empty(); }));

    // The throttle is shared with step 1: at 100 s the code still goes out at once, and only the
    // countdown is refused.
    runFor(100);
    fill("iphoneNumberTextField", kChangeNumberNew);
    fill("imageCodeTextField", account_test::kImageCode);
    ASSERT_TRUE(ui.tap("获取验证码"));
    ui.settle();
    EXPECT_EQ(sentTo(kChangeNumberNew), 1u);
    EXPECT_EQ(alertMessage(), "您的操作过于频繁请稍后再试");
    ASSERT_TRUE(dismissTheOnlyAlert());
    EXPECT_FALSE(step2->codeBlock->gbverifyButton->isCounting());
    // Looked up by the new number, since the outbox also holds the code of the first step.
    const auto newCode = smsCodeFor(kChangeNumberNew);
    ASSERT_EQ(newCode.size(), 6u);

    fill("verifyCodeTextField", newCode);
    ASSERT_TRUE(ui.tap("footerEnterButton"));
    EXPECT_EQ(alertMessage(), "修改成功");
    // Ended and stored before the telling, so that a kill under it leaves neither the session nor
    // the old number.
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    EXPECT_EQ(SaveUserDataHelp::readUserText("iphoneNumber"), kChangeNumberNew);
    // Ten more minutes on the virtual clock show that no timer closes the dialog.
    runFor(600);
    EXPECT_EQ(alertMessage(), "修改成功");  // stays until "确定"
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    auto login = top<LogInViewController>();
    ASSERT_TRUE(login) << ui.dump();
    EXPECT_EQ(login->iphoneField->text(), kChangeNumberNew);
    // The account has moved and was not copied: the new number signs in with the unchanged
    // password, and the old one no longer does.
    EXPECT_EQ(signIn(kChangeNumberNew), "KX0000");
    EXPECT_NE(signIn(account_test::kMobile), "KX0000");
}

TEST_F(ChangeNumberTest, TheNewerSubmitChecksInOrder) {
    // Opened directly with made-up values, without the first step. That is enough here, as the
    // checks look only for blank input before anything is sent.
    auto step2 = push<HFChangeIphoneNumberViewController>(
        "HFChangeIphoneNumberViewController",
        {{"oldMobile", account_test::kMobile}, {"verifyCode", "123456"}});
    ASSERT_TRUE(step2);
    struct Case {
        std::string mobile, oldMobile, oldCode, code;
        bool token;
        const char* message;
    };
    // Each row leaves one value out and keeps the others filled, so every message is tied to its
    // own check. The old number made of a space and a tab shows that blanks count as empty.
    const Case cases[] = {
        {"", account_test::kMobile, "123456", "654321", true, "手机号码不能为空"},
        {kChangeNumberNew, " \t", "123456", "654321", true, "旧手机号码不能为空"},
        {kChangeNumberNew, account_test::kMobile, "", "654321", true, "旧验证码不能为空"},
        {kChangeNumberNew, account_test::kMobile, "123456", "", true, "验证码不能为空"},
        {kChangeNumberNew, account_test::kMobile, "123456", "654321", false, "输入不能为空"},
    };
    // Kept before the loop because the last row removes it, and the part after the loop needs it
    // back.
    const auto token = SaveUserDataHelp::storedToken();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fill("iphoneNumberTextField", c.mobile);
        fill("verifyCodeTextField", c.code);
        // The user has no field for these two values, so the test sets them on the screen
        // directly.
        step2->oldMobile = c.oldMobile;
        step2->verifyCode = c.oldCode;
        if (c.token) {
            SaveUserDataHelp::saveUserMessage(*token, "token");
        } else {
            SaveUserDataHelp::removeUser("token");
        }
        ASSERT_TRUE(ui.tap("footerEnterButton"));
        EXPECT_EQ(alertMessage(), c.message);
        ASSERT_TRUE(dismissTheOnlyAlert());
    }
    // None of the five refused rows may have reached the service.
    EXPECT_EQ(count("common/user/edit_mobile.do"), 0);

    // A 10-digit number: the code button refuses it, the submit sends it and shows the one refusal.
    SaveUserDataHelp::saveUserMessage(*token, "token");
    fill("iphoneNumberTextField", "1370013700");
    fill("imageCodeTextField", account_test::kImageCode);
    ASSERT_TRUE(ui.tap("获取验证码"));
    EXPECT_EQ(alertMessage(), "请输入有效手机号码");
    ASSERT_TRUE(dismissTheOnlyAlert());
    fill("verifyCodeTextField", "654321");
    ASSERT_TRUE(ui.tap("footerEnterButton"));
    EXPECT_EQ(alertMessage(), "参数错误");
    ASSERT_TRUE(dismissTheOnlyAlert());
    // Exactly one request: the submit lets the short number through, and it is the service that
    // turns it down. The form stays open for another try.
    EXPECT_EQ(count("common/user/edit_mobile.do"), 1);
    EXPECT_EQ(top<HFChangeIphoneNumberViewController>(), step2);

    // Typing limits: 11 digits, 6 digits, no letters.
    fill("iphoneNumberTextField", "137001370001");
    EXPECT_EQ(step2->iphoneNumberTextField->text(), "13700137000");
    fill("verifyCodeTextField", "1234567");
    EXPECT_EQ(step2->verifyCodeTextField->text(), "123456");
    // The two digits are taken and the letter after them is dropped, without the rest of the text
    // being lost.
    fill("verifyCodeTextField", "12a");
    EXPECT_EQ(step2->verifyCodeTextField->text(), "12");
}

TEST_F(ChangeNumberTest, StepOneWithoutATokenSendsNothing) {
    SaveUserDataHelp::removeUser("token");
    // A number of four digits is shown whole in the prompt, unlike the eleven-digit one, whose
    // middle is replaced by dots.
    SaveUserDataHelp::saveUserMessage("1380", "iphoneNumber");
    auto step1 = push<HFForgetGestruePassWordViewController>("HFForgetGestruePassWordViewController");
    ASSERT_TRUE(step1);
    EXPECT_EQ(step1->topLabel->text(), "请输入 1380 收到的短信验证码");
    ASSERT_TRUE(ui.tap("获取验证码"));
    EXPECT_EQ(alertMessage(), "输入不能为空");
    EXPECT_TRUE(service.smsOutbox().empty());
    // An empty number leaves the two spaces around its place side by side.
    EXPECT_EQ(change_mobile::codePrompt(""), "请输入  收到的短信验证码");
}

TEST_F(ChangeNumberTest, TheOlderStagesStoreTheNewNumber) {
    // Set up before the first stage, so a notification posted too early would be counted as well.
    auto posted = countPosts(kChangeIphoneNumberSucessNotification);
    // One class serves all three stages, and "count" says which one is shown. That is why the
    // checks below compare it too: the type of the top screen alone would not show that the flow
    // had moved on.
    auto stage1 = push<ChangeIphoneNmuberViewController>(
        "ChangeIphoneNmuberViewController", {{"count", 1}, {"iphoneNumer", account_test::kMobile}});
    ASSERT_TRUE(stage1);
    EXPECT_EQ(stage1->titlelabel->text(), "请输入 138.....8000 收到的短信验证码");
    ASSERT_TRUE(ui.tap("获取验证码"));
    ui.settle();
    const auto oldCode = smsCodeFor(account_test::kMobile);
    ASSERT_EQ(oldCode.size(), 6u);
    fill("iphoneTextField", oldCode.substr(0, 5));
    ASSERT_TRUE(ui.tap("nextButton"));
    EXPECT_EQ(alertMessage(), "验证码位数错误");
    ASSERT_TRUE(dismissTheOnlyAlert());
    fill("iphoneTextField", oldCode);
    ASSERT_TRUE(ui.tap("nextButton"));
    ui.settle();
    auto stage2 = top<ChangeIphoneNmuberViewController>();
    ASSERT_TRUE(stage2 && stage2->count == 2) << ui.dump();
    EXPECT_EQ(stage2->titlelabel->text(), "请输入新的手机号码");
    fill("iphoneTextField", kChangeNumberNew);
    ASSERT_TRUE(ui.tap("nextButton"));
    ui.settle();
    auto stage3 = top<ChangeIphoneNmuberViewController>();
    ASSERT_TRUE(stage3 && stage3->count == 3) << ui.dump();
    // The new number appears in full, as the user has just typed it, while the first stage masks
    // the current one.
    EXPECT_EQ(stage3->titlelabel->text(), "请输入13700137000收到的短信验证码");
    // The code from the first stage has travelled through the second one to here, where the change
    // is finally sent.
    EXPECT_EQ(stage3->code, oldCode);

    // Submitting with an empty code is refused on the screen, and the count below shows that no
    // change request went out.
    ASSERT_TRUE(ui.tap("确定"));
    EXPECT_EQ(alertMessage(), "输入错误啦");
    ASSERT_TRUE(dismissTheOnlyAlert());
    EXPECT_EQ(count("common/user/edit_mobile.do"), 0);

    // Within 120 s of stage 1's code: the new number's code goes out all the same.
    ASSERT_TRUE(ui.tap("获取验证码"));
    ui.settle();
    EXPECT_EQ(sentTo(kChangeNumberNew), 1u);
    EXPECT_EQ(alertMessage(), "您的操作过于频繁请稍后再试");
    ASSERT_TRUE(dismissTheOnlyAlert());
    EXPECT_FALSE(stage3->gbverifyButton->isCounting());
    const auto newCode = smsCodeFor(kChangeNumberNew);
    ASSERT_EQ(newCode.size(), 6u);
    fill("iphoneTextField", newCode);
    ASSERT_TRUE(ui.tap("确定"));
    EXPECT_EQ(alertMessage(), "修改手机号码成功");
    // Posted already while the dialog is open. The same count after "确定" proves that confirming
    // does not post it a second time.
    EXPECT_EQ(*posted, 1);
    // The session is gone and the new number stored before the dialog is answered, as in the newer
    // flow.
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    EXPECT_EQ(SaveUserDataHelp::readUserText("iphoneNumber"), kChangeNumberNew);
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_EQ(*posted, 1);
    auto login = top<LogInViewController>();
    ASSERT_TRUE(login) << ui.dump();
    EXPECT_EQ(login->iphoneField->text(), kChangeNumberNew);
    EXPECT_EQ(signIn(kChangeNumberNew), "KX0000");
}
