// The gesture password screen through the driver: setting, verifying with its wrong-pattern count,
// changing, the back button, the 480-point layout and the app-activation help sheet.
#include <gtest/gtest.h>

#include "tests/Classes/ViewControllers/Account/GestureTestSupport.h"

namespace {

using namespace gesture_test;

// Opens the lock screen from an opener that SetUp puts on screen, and records what comes back:
// successes holds each pattern handed to the success block, forgets counts calls of the forget
// block. Empty records prove that a path such as back or sign-out answered nobody.
class CLLockVCTest : public GestureTest {
  protected:
    void SetUp() override {
        GestureTest::SetUp();
        showOpener();
    }
    // The block captures the fixture, as does the one from recordForget, so neither may run after
    // the test has ended.
    CLLockVC::SuccessBlock recordSuccess() {
        return [this](const CLLockVCPtr&, const std::string& pattern) { successes.push_back(pattern); };
    }
    CLLockVC::ForgetBlock recordForget() {
        return [this] { ++forgets; };
    }
    void openVerify(bool canCancel) {
        CLLockVC::showVerifyLockVCInVC(opener, canCancel, recordForget(), recordSuccess());
        ui.settle();
    }
    std::vector<std::string> successes;
    int forgets = 0;
};

TEST_F(CLLockVCTest, SettingStoresTheConfirmedPatternOnce) {
    CLLockVC::showSettingLockVCInVC(opener, recordSuccess());
    ui.settle();
    EXPECT_TRUE(dumpHas("nav: [back] \"设置密码\"")) << ui.dump();
    EXPECT_EQ(message(), "请滑动设置新密码");
    EXPECT_FALSE(lockScreen()->ll->isHidden());
    EXPECT_FALSE(ui.exists("忘记密码"));  // the action area is gone in set mode
    draw("0125");
    EXPECT_EQ(message(), "请再次绘制解锁图案");
    EXPECT_EQ(lockScreen()->ll->lockInfoType(), 1);
    // The first drawing is held only in memory until it is confirmed, and is gone again once the
    // pattern is stored.
    EXPECT_EQ(GesturePasswordStore::memoryValue("CoreLockFirstTempPWDKey"), "0125");
    draw("0126");  // straight from 2 to 6 passes over 4: "01246", not the first drawing
    EXPECT_EQ(message(), "与上次绘制不一致，请重新绘制");
    // Resetting drops the first drawing. Without it, the next pattern would be compared with
    // "0125" instead of starting a new pair.
    ASSERT_TRUE(ui.tap("重设")) << ui.error();
    EXPECT_EQ(message(), "请滑动设置新密码");
    EXPECT_FALSE(ui.exists("重设"));
    draw("0368");  // and from 6 to 8 over 7
    draw("0368");
    EXPECT_EQ(message(), "密码设置成功！");
    // The digits drawn were 0368, but the stroke from 6 to 8 takes dot 7 on its way, so 03678 is
    // what gets reported and stored.
    EXPECT_EQ(successes, std::vector<std::string>{"03678"});
    EXPECT_TRUE(CLLockVC::hasPwd());
    EXPECT_TRUE(GesturePasswordStore::matches("03678"));
    EXPECT_FALSE(GesturePasswordStore::memoryValue("CoreLockFirstTempPWDKey"));
    // The screen takes no more touches and waits for its opener to close it.
    draw("0368");
    EXPECT_EQ(successes.size(), 1u);
    ASSERT_TRUE(lockScreen());
    // The test plays the opener's part here, as success alone does not close the screen.
    lockScreen()->dismiss(0.5);
    ui.wait(1);
    EXPECT_EQ(window->rootViewController()->visibleViewController(), opener);
}

TEST_F(CLLockVCTest, FiveWrongPatternsInARowEndTheSession) {
    GesturePasswordStore::setPassword("0125");
    openVerify(true);
    EXPECT_TRUE(dumpHas("\"手势解锁\"")) << ui.dump();
    EXPECT_EQ(message(), "绘制手势密码");
    EXPECT_TRUE(lockScreen()->ll->isHidden());
    draw("012");  // too short: no attempt
    EXPECT_EQ(message(), "请连接至少4个点");
    // Five attempts are allowed, so the first wrong pattern leaves 5 - 1 = 4. That it is 4 and not
    // 3 also shows that the short drawing cost nothing.
    for (const char* left : {"4", "3", "2", "1"}) {
        draw("0124");
        EXPECT_EQ(message(), std::string("密码错误，还可以输入") + left + "次");
    }
    // One attempt is left at this point; the alert must wait for the fifth wrong pattern.
    EXPECT_EQ(ui.alertText(), "");
    draw("0124");
    EXPECT_EQ(message(), "密码错误，还可以输入0次");
    EXPECT_EQ(ui.alertText(), alert({"温馨提示", "错误次数过多，请重新登录"}, {"确定"}));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.wait(1);
    // Confirming the alert signs the user out: the login screen is the whole root stack, and the
    // stored token is gone.
    EXPECT_EQ(rootStack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_FALSE(lockScreen());
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    // The pattern is the device's; the count ends with the session.
    EXPECT_TRUE(CLLockVC::hasPwd());
    EXPECT_EQ(GesturePasswordStore::wrongCount(), 0);
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(forgets, 0);
}

TEST_F(CLLockVCTest, TheCountSurvivesAVerificationClosedAndOpenedAgain) {
    GesturePasswordStore::setPassword("0125");
    openVerify(true);
    draw("0124");
    draw("0124");
    // The back button closes the screen and answers nobody.
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(lockScreen());
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(forgets, 0);
    openVerify(true);
    draw("0124");
    // Two wrong patterns before closing and one after make three, so 5 - 3 = 2. The count is kept
    // in GesturePasswordStore and not in the screen, which is why a new screen carries on from it.
    EXPECT_EQ(message(), "密码错误，还可以输入2次");
    // A right pattern answers and starts the count again.
    draw("0125");
    EXPECT_EQ(message(), "密码正确");
    EXPECT_EQ(successes, std::vector<std::string>{"0125"});
    EXPECT_EQ(GesturePasswordStore::wrongCount(), 0);
}

TEST_F(CLLockVCTest, WithNoPatternStoredEveryGestureIsWrong) {
    openVerify(true);
    draw("0125");
    // With nothing stored, the drawing is neither accepted nor taken as a new pattern; it uses up
    // an attempt like any other mistake.
    EXPECT_EQ(message(), "密码错误，还可以输入4次");
}

TEST_F(CLLockVCTest, ModifyVerifiesTheOldPatternThenSetsTheNew) {
    GesturePasswordStore::setPassword("0125");
    CLLockVC::showModifyLockVCInVC(opener, recordSuccess());
    ui.settle();
    EXPECT_TRUE(dumpHas("\"修改密码\"")) << ui.dump();
    EXPECT_EQ(message(), "请输入原手势密码");
    EXPECT_TRUE(lockScreen()->ll->isHidden());
    // A wrong old pattern uses up attempts here just as it does in plain verification.
    draw("0124");
    EXPECT_EQ(message(), "密码错误，还可以输入4次");
    draw("0125");
    // The same screen moves on to setting: the preview appears and the wrong count is cleared. The
    // success block has not run yet; it gets only the new pattern, once that is confirmed.
    EXPECT_EQ(message(), "请滑动设置新密码");
    EXPECT_FALSE(lockScreen()->ll->isHidden());
    EXPECT_EQ(GesturePasswordStore::wrongCount(), 0);
    draw("0367");
    EXPECT_EQ(message(), "请再次绘制解锁图案");
    draw("0367");
    EXPECT_EQ(message(), "密码设置成功！");
    EXPECT_EQ(successes, std::vector<std::string>{"0367"});
    EXPECT_TRUE(GesturePasswordStore::matches("0367"));
    EXPECT_FALSE(GesturePasswordStore::matches("0125"));
    // The delayed pop finds the screen at the root of its own stack and leaves it.
    ui.wait(1);
    EXPECT_TRUE(lockScreen());
}

TEST_F(CLLockVCTest, OnA480PointScreenTheLayoutMovesUpAndTheForgetButtonTakesItsTouches) {
    struct Case {
        double height;
        bool reachesForget;
    };
    for (const auto& c : {Case{480, true}, Case{568, false}}) {
        SCOPED_TRACE(c.height);
        // The height must be set before showOpener runs again, so that this case's screens are
        // built for it and not for the size used in SetUp.
        platform::Settings::shared().set("screenHeight", std::to_string(int(c.height)));
        showOpener();
        GesturePasswordStore::setPassword("0125");
        // The fixture's counter lives through both cases, so it starts at zero again for each.
        forgets = 0;
        openVerify(false);
        auto lock = lockScreen();
        ASSERT_TRUE(lock);
        auto main = std::dynamic_pointer_cast<CLLockMainView>(lock->view());
        ASSERT_TRUE(main);
        if (c.height == 480) {
            EXPECT_EQ(main->topC, 30);
            EXPECT_EQ(main->bottomMarginC, -60);
            EXPECT_EQ(main->infoViewTopMoveC, -10);
            EXPECT_EQ(main->labelTopMarginC, 10);
        } else {
            EXPECT_EQ(main->topC, 40);
        }
        // The question button sits 100 points above the bottom edge: y is 380 on the 480-point
        // screen and 468 on the 568-point one.
        EXPECT_EQ(lock->questionButton->frame(), (Rect{0, c.height - 100, 320, 50}));
        // The action area lies hidden on the grid's top edge, under the message line.
        auto forget = lock->forgetBtn.lock();
        ASSERT_TRUE(forget);
        EXPECT_TRUE(lock->actionView.lock()->isHidden());
        EXPECT_EQ(lock->actionView.lock()->frame().maxY(), lock->lockView->frame().y());
        const Rect onScreen = forget->frameInWindow();
        EXPECT_TRUE(lock->label->frameInWindow().contains(onScreen.center()));
        // Tapping a point instead of a named button lets the screen itself decide what receives
        // the touch where the label and the button overlap.
        ASSERT_TRUE(ui.tapAt(onScreen.center())) << ui.error();
        ui.wait(1);
        // At 480 points the forget block runs once and the lock screen closes; at 568 the same tap
        // does nothing.
        EXPECT_EQ(forgets, c.reachesForget ? 1 : 0);
        EXPECT_EQ(lockScreen() == nullptr, c.reachesForget);
        // Takes the remaining lock screen away, so that lockScreen() in the next case cannot find
        // the old one.
        window->setRootViewController(nullptr);
    }
}

TEST_F(CLLockVCTest, TheAppActivationHelpSheetManagesThePatternOrSignsOut) {
    GesturePasswordStore::setPassword("0125");
    auto present = [&] {
        CLLockVC::showAppActiveVerifyLockVCInVC(opener, false, recordForget(), recordSuccess());
        ui.settle();
    };
    present();
    auto lock = lockScreen();
    ASSERT_TRUE(lock);
    // On app activation the screen stands alone, without the navigation bar of the other modes, so
    // the dump must hold no "nav:" entry.
    EXPECT_FALSE(lock->navigationController());
    EXPECT_TRUE(lock->iconImage);
    // The first subview is drawn beneath the others, so the background must come first or it would
    // cover the grid.
    EXPECT_EQ(lock->view()->subviews().front(), lock->backgroundImage);
    EXPECT_FALSE(dumpHas("nav:")) << ui.dump();
    ASSERT_TRUE(ui.tap("遇到问题？")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert({}, {"管理手势密码", "登录其他账号", "取消"}));
    ASSERT_TRUE(ui.pressAlert("管理手势密码")) << ui.error();
    ASSERT_TRUE(ui.waitFor("忘记手势密码")) << ui.dump();
    EXPECT_EQ(lock->presentedViewController()->className(), "HFGestruePassWordViewController");
    ASSERT_TRUE(ui.tap("back")) << ui.error();  // presented: it dismisses itself
    ui.wait(1);
    // Coming back from pattern management returns to the same lock screen, still waiting for the
    // pattern.
    EXPECT_EQ(lockScreen(), lock);

    ASSERT_TRUE(ui.tap("遇到问题？")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("登录其他账号")) << ui.error();
    ui.wait(1);
    // Signing in with another account removes the lock screen without a right pattern, but also
    // drops the token and leaves only the login screen.
    EXPECT_FALSE(lockScreen());
    EXPECT_EQ(rootStack(), std::vector<std::string>{"LogInViewController"});
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
    EXPECT_TRUE(successes.empty());
}

TEST_F(CLLockVCTest, BelowSystem8TheHelpIsAnActionSheet) {
    platform::Settings::shared().set("systemVersion", "7.1");
    auto lock = CLLockVC::showAppActiveVerifyLockVCInVC(opener, false, recordForget(), recordSuccess());
    ui.settle();
    ASSERT_TRUE(ui.tap("遇到问题？")) << ui.error();
    // The choices are the same as on newer systems; only the kind of alert differs, which the last
    // argument states.
    EXPECT_EQ(ui.alertText(), alert({}, {"管理手势密码", "登录其他账号", "取消"}, "sheet"));
    ASSERT_TRUE(ui.pressAlert("管理手势密码")) << ui.error();
    ASSERT_TRUE(ui.waitFor("手势密码")) << ui.dump();
    ASSERT_TRUE(lock->presentedViewController());
    // Both kinds of sheet lead to the same management screen, presented over the lock screen.
    EXPECT_EQ(lock->presentedViewController()->className(), "HFGestruePassWordViewController");
}

}  // namespace
