// The security gate through the driver: which check each option asks for, what it answers and
// when, and where the gesture screen comes from.
#include <gtest/gtest.h>

#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Domain/SecurityVerifyManager.h"
#include "Platform/Services/FingerprintReader.h"
#include "tests/Classes/ViewControllers/Account/GestureTestSupport.h"

namespace {

using namespace gesture_test;
using platform::FingerprintReader;
using Gate = SecurityVerifyManager;

// Asks the gate for a check and records each call of its callback in answers, so the size of that
// vector shows whether an answer is still missing, came once or came twice. The outcome depends on
// the stored token, the pattern, the fingerprint switch and the reader's availability, which a
// test sets before it asks. ask() settles the UI afterwards and suits checks that bring up a
// prompt or the gesture screen; tests for an immediate answer call the gate themselves and look
// before settling. A finger is then answered through reader(), a pattern through draw().
class SecurityVerifyManagerTest : public GestureTest {
  protected:
    struct Answer {
        bool passed = false;
        platform::ErrorPtr error;
        bool gestureScreenShown = false;  // when the answer came
    };
    void SetUp() override {
        GestureTest::SetUp();
        showOpener();
    }
    void ask(long long option, bool canCancel = true) {
        // presented() is read while the callback runs. Read later, it would be empty in any case
        // and would hide an answer given while the gesture screen was still up.
        Gate::securityVerifyOption(option, canCancel, [this](bool passed, platform::ErrorPtr error) {
            answers.push_back({passed, std::move(error), presented() != nullptr});
        });
        ui.settle();
    }
    // Gives the first layer above the root only. When a sheet is already there, it returns the
    // sheet and not a gesture screen on top of it.
    ViewControllerPtr presented() { return window->rootViewController()->presentedViewController(); }
    // Also makes the reader available, so a test that wants a locked reader has to set that after
    // this call.
    static void switchOn() {
        FingerprintReader::shared().availability = 0;
        TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    }
    FingerprintReader& reader() { return FingerprintReader::shared(); }

    std::vector<Answer> answers;
};

TEST_F(SecurityVerifyManagerTest, AnswersAtOnceWhenNothingIsToBeAsked) {
    struct Case {
        const char* what;
        long long option;
        bool signedIn, pattern, fingerprint;
        bool passed;
    };
    // The three flags stand for token, pattern and switch. Without a token the answer is no, even
    // for the unknown option 7, yet with a token 7 and -1 pass: the session is looked at before
    // the option. An option for one method alone passes when that method isn't set up and doesn't
    // turn to the other, as in "no pattern", where the fingerprint is on.
    const Case cases[] = {
        {"no session", Gate::kOptionTouchIDElseGesture, false, true, true, false},
        {"no session, unknown option", 7, false, false, false, false},
        {"switch off, no pattern", Gate::kOptionTouchIDElseGesture, true, false, false, true},
        {"fingerprint switched off", Gate::kOptionTouchID, true, true, false, true},
        {"no pattern", Gate::kOptionGesture, true, false, true, true},
        {"neither set", Gate::kOptionGestureElseTouchID, true, false, false, true},
        {"option 7", 7, true, true, true, true},
        {"option -1", -1, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        // Token, pattern and switch carry over from the case before, so each is either set or
        // removed here.
        if (c.signedIn)
            signIn();
        else
            SaveUserDataHelp::removeUser("token");
        if (c.pattern)
            GesturePasswordStore::setPassword("0125");
        else
            GesturePasswordStore::removePassword();
        // Called for the reader's availability; the switch that it turns on gets the case's own
        // value on the next line.
        switchOn();
        TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(c.fingerprint);
        Gate::securityVerifyOption(c.option, [this](bool passed, platform::ErrorPtr error) {
            answers.push_back({passed, std::move(error), false});
        });
        // Counted before ui.settle(), so the answer must have come during the call itself.
        // Settling afterwards shows that no prompt or screen follows.
        ASSERT_EQ(answers.size(), 1u) << "inside the call";
        EXPECT_EQ(answers[0].passed, c.passed);
        EXPECT_FALSE(answers[0].error);
        ui.settle();
        EXPECT_FALSE(presented());
        EXPECT_FALSE(reader().isEvaluating());
    }
}

TEST_F(SecurityVerifyManagerTest, ThePatternAnswersYesAfterTheGestureScreenHasGone) {
    GesturePasswordStore::setPassword("0125");
    // The fingerprint switch hasn't been turned on, so the option that prefers the finger falls
    // back to the pattern.
    ask(Gate::kOptionTouchIDElseGesture);
    ASSERT_TRUE(lockScreen()) << ui.dump();
    EXPECT_TRUE(dumpHas("\"手势解锁\"")) << ui.dump();
    EXPECT_TRUE(ui.exists("back"));
    EXPECT_TRUE(answers.empty());
    draw("0125");
    ui.wait(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].passed);
    EXPECT_FALSE(answers[0].error);
    // The screen was already gone when the callback ran, so a caller can present something of its
    // own from there.
    EXPECT_FALSE(answers[0].gestureScreenShown);
    EXPECT_FALSE(lockScreen());
}

TEST_F(SecurityVerifyManagerTest, LeavingTheGestureScreenOrFiveWrongPatternsGiveNoAnswer) {
    GesturePasswordStore::setPassword("0125");
    ask(Gate::kOptionGesture);
    // Going back isn't reported as a refusal: the callback doesn't run at all. A caller must not
    // depend on an answer to end a waiting state.
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(presented());
    EXPECT_TRUE(answers.empty());

    ask(Gate::kOptionGesture);
    // Each of the five patterns is wrong, and the fifth uses up the attempts. Confirming the alert
    // removes the token and puts the login screen at the root, again without an answer to the
    // caller.
    for (int wrong = 0; wrong < 5; ++wrong) draw("0367");
    EXPECT_EQ(ui.alertText(), alert({"温馨提示", "错误次数过多，请重新登录"}, {"确定"}));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(presented());
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    EXPECT_EQ(rootStack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_TRUE(answers.empty());
}

TEST_F(SecurityVerifyManagerTest, AForgottenPatternAnswersNoWithTheGatesError) {
    GesturePasswordStore::setPassword("0125");
    ask(Gate::kOptionGesture, false);
    auto screen = lockScreen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(ui.exists("遇到问题？")) << "no way back without cancelling";
    // The action is called directly, with a temporary button as its sender. That button lives only
    // until the statement ends.
    screen->forgetPwdAction(*Button::create());
    ui.wait(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].passed);
    ASSERT_TRUE(answers[0].error);
    // The whole error is compared: code, domain and text. It is the gate's own error, unlike a
    // reader's failure, which is passed on with the reader's code and domain.
    EXPECT_EQ(*answers[0].error,
              platform::Error(-1000, "SecurityVerifyErrorDomain", "安全验证失败,忘记密码"));
    EXPECT_FALSE(presented());
    // Forgetting the pattern only ends this check; the stored pattern isn't deleted.
    EXPECT_TRUE(GesturePasswordStore::matches("0125"));
}

TEST_F(SecurityVerifyManagerTest, WithTheSwitchOnAFingerIsAskedForInsteadOfThePattern) {
    GesturePasswordStore::setPassword("0125");
    switchOn();
    ask(Gate::kOptionTouchIDElseGesture);
    ASSERT_TRUE(reader().isEvaluating());
    EXPECT_EQ(reader().reason(), "验证指纹进入应用");
    EXPECT_FALSE(presented());
    reader().answer(FingerprintReader::Answer::Fail);
    ui.settle();
    ASSERT_TRUE(reader().isEvaluating()) << "a wrong finger is asked again";
    reader().answer(FingerprintReader::Answer::Pass);
    ui.settle();
    // Two prompts but one answer: the wrong finger was not reported to the caller.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].passed);
    EXPECT_FALSE(presented());
}

TEST_F(SecurityVerifyManagerTest, AReaderLockedWhilePromptingAnswersNoWithItsError) {
    GesturePasswordStore::setPassword("0125");
    switchOn();
    ask(Gate::kOptionTouchIDElseGesture);
    reader().answer(FingerprintReader::Answer::Fail);
    // The moment of the lock decides the outcome. Here the prompt has already been shown and the
    // failed finger is waiting to be handled, so the check ends with the reader's error. A reader
    // locked before the question leads to the pattern instead.
    reader().availability = FingerprintReader::kErrorBiometryLockout;
    ui.settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].passed);
    ASSERT_TRUE(answers[0].error);
    EXPECT_EQ(answers[0].error->code, FingerprintReader::kErrorBiometryLockout);
    EXPECT_EQ(answers[0].error->domain, FingerprintReader::kErrorDomain);
    EXPECT_FALSE(presented()) << "the pattern is not asked for instead";
}

TEST_F(SecurityVerifyManagerTest, ThePatternIsAskedForWhenTheReaderIsLockedBeforehandOrItComesFirst) {
    GesturePasswordStore::setPassword("0125");
    // Two ways to the pattern while the switch is on: the finger is preferred but the reader is
    // locked, or the reader works but the option puts the pattern first.
    const std::pair<long long, int> cases[] = {
        {Gate::kOptionTouchIDElseGesture, FingerprintReader::kErrorBiometryLockout},
        {Gate::kOptionGestureElseTouchID, 0},
    };
    for (auto [option, availability] : cases) {
        SCOPED_TRACE(option);
        answers.clear();
        switchOn();
        reader().availability = availability;
        ask(option);
        EXPECT_FALSE(reader().isEvaluating());
        ASSERT_TRUE(lockScreen()) << ui.dump();
        draw("0125");
        ui.wait(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].passed);
    }
}

TEST_F(SecurityVerifyManagerTest, TheGestureScreenComesOverAScreenAlreadyPresented) {
    GesturePasswordStore::setPassword("0125");
    auto sheet = ViewController::create<OpenerScreen>();
    root->present(sheet, false);
    ui.settle();
    ask(Gate::kOptionGesture);
    auto screen = lockScreen();
    ASSERT_TRUE(screen) << ui.dump();
    // The gesture screen sits in a navigation controller of its own, and the sheet presents that
    // controller, since the root is already presenting the sheet.
    EXPECT_EQ(screen->navigationController()->presentingViewController(), sheet);
    draw("0125");
    ui.wait(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].passed);
    EXPECT_EQ(presented(), sheet) << "only the gesture screen goes";
}

TEST_F(SecurityVerifyManagerTest, TheActivationCheckHasNoWayBack) {
    // The activation check takes no option and no cancel flag. The first call is made without a
    // pattern, and the answer is counted without settling.
    SecurityVerifyManager::securityAppActiveVerifyFinish([this](bool passed, platform::ErrorPtr error) {
        answers.push_back({passed, std::move(error), false});
    });
    ASSERT_EQ(answers.size(), 1u) << "no pattern: at once";
    EXPECT_TRUE(answers[0].passed);

    answers.clear();
    GesturePasswordStore::setPassword("0125");
    SecurityVerifyManager::securityAppActiveVerifyFinish([this](bool passed, platform::ErrorPtr error) {
        answers.push_back({passed, std::move(error), presented() != nullptr});
    });
    ui.settle();
    auto screen = lockScreen();
    ASSERT_TRUE(screen) << ui.dump();
    // The flag marks a gesture screen opened by the activation check; together with the missing
    // back button it leaves the user no way to cancel.
    EXPECT_TRUE(screen->isAppActiveVerify);
    EXPECT_FALSE(ui.exists("back"));
    draw("0125");
    ui.wait(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].passed);
    EXPECT_FALSE(answers[0].gestureScreenShown);

    answers.clear();
    // The pattern from the part above is still stored, so the immediate no comes from the missing
    // token alone and no gesture screen is needed for it.
    SaveUserDataHelp::removeUser("token");
    SecurityVerifyManager::securityAppActiveVerifyFinish([this](bool passed, platform::ErrorPtr error) {
        answers.push_back({passed, std::move(error), false});
    });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].passed);
}

}  // namespace
