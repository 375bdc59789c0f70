/*
 * Takes a launched application through background and foreground transitions and checks what the
 * delegate does on the way: clearing badges, asking for a fingerprint when a session is stored,
 * ending that session when the check fails, timing the version check and making the device
 * identifier. The fixture builds on the base one, which creates the delegate and launches it, and
 * then puts a bare root screen in the window. Results are read back from process-wide objects such
 * as the application, the push client and the fingerprint reader, so the order of the transitions
 * within a test matters.
 */
#include <gtest/gtest.h>

#include "App/AppDelegate.h"
#include "App/AutoUnlockHelper.h"
#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Version/UpToNewVersionHelp.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/FingerprintReader.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Driver.h"
#include "Platform/UIKit/ViewController.h"
#include "Utils/ServiceURL.h"
#include "Utils/SvUDIDTools.h"
#include "tests/App/AppDelegateTest.h"

namespace {

using platform::FingerprintReader;
using platform::ui::Application;

class AppDelegateLifeCycleTest : public AppDelegateTest {
  protected:
    // The base set-up has to run first: it creates the delegate and launches the application, and
    // the window used here belongs to that delegate.
    void SetUp() override {
        AppDelegateTest::SetUp();
        delegate->window->setRootViewController(
            platform::ui::ViewController::create<platform::ui::ViewController>());
        ui.settle();
    }
    // Has to run before the foreground transition of a test that expects a fingerprint prompt:
    // with the setting on but no session stored, the reader stays idle.
    static void storeSession() {
        SaveUserDataHelp::saveUserMessage("tok-1", "token");
        SaveUserDataHelp::saveUserMessage("7", "userId");
        SaveUserDataHelp::saveUserMessage("device-1", "uniqueIdentification");
    }
};

TEST_F(AppDelegateLifeCycleTest, BackgroundClearsTheBadges) {
    Application::shared().applicationIconBadgeNumber = 3;
    platform::PushClient::shared().setBadge(3);
    Application::shared().enterBackground();
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber, 0);
    EXPECT_EQ(platform::PushClient::shared().badge(), 0);
}

TEST_F(AppDelegateLifeCycleTest, ForegroundWithoutASessionChecksNoFingerprint) {
    // The setting is switched on so that the absent session is the one thing keeping the reader
    // idle.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    Application::shared().enterBackground();
    // Set after entering the background, because that step clears the badge as well; the zero
    // expected below is therefore the work of the foreground step.
    Application::shared().applicationIconBadgeNumber = 2;
    Application::shared().enterForeground();
    EXPECT_FALSE(FingerprintReader::shared().isEvaluating());
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber, 0);
    EXPECT_EQ(Application::shared().cancelledLocalNotifications(), 1);
    EXPECT_FALSE(AutoUnlockHelper::sharedInstance().isInBackground());
}

TEST_F(AppDelegateLifeCycleTest, ForegroundWithASessionPromptsAndAMatchKeepsIt) {
    storeSession();
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    ASSERT_TRUE(FingerprintReader::shared().isEvaluating());
    // The badges do not wait for the finger.
    EXPECT_EQ(Application::shared().cancelledLocalNotifications(), 1);
    FingerprintReader::shared().answer(FingerprintReader::Answer::Pass);
    ui.settle();
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_TRUE(AppDelegate::sessionStored());
}

TEST_F(AppDelegateLifeCycleTest, ARefusedFingerprintCheckDropsTheSession) {
    storeSession();
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    // No finger is presented in this test: the reader's next availability result is enough to
    // bring the alert and drop the session.
    FingerprintReader::shared().nextAvailability = {0, -8};
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    runFor(1);
    ui.settle();
    EXPECT_NE(ui.alertText().find("指纹验证失败，请重新登陆"), std::string::npos) << ui.dump();
    EXPECT_FALSE(AppDelegate::sessionStored());
}

TEST_F(AppDelegateLifeCycleTest, ALockOutAfterWrongFingersDropsTheSession) {
    storeSession();
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    // Four wrong fingers leave the evaluation running, as the fifth answer below must still find
    // one. Running the loop for no time lets work that is already due happen between two answers.
    for (int wrong = 0; wrong < 4; ++wrong) {
        ASSERT_TRUE(FingerprintReader::shared().answer(FingerprintReader::Answer::Fail));
        runFor(0);
    }
    // The lockout is set before the fifth wrong finger, so that whatever follows this failure
    // finds the reader locked out.
    FingerprintReader::shared().availability = FingerprintReader::kErrorBiometryLockout;
    ASSERT_TRUE(FingerprintReader::shared().answer(FingerprintReader::Answer::Fail));
    runFor(1);
    ui.settle();
    EXPECT_FALSE(FingerprintReader::shared().isEvaluating());
    EXPECT_NE(ui.alertText().find("指纹验证失败，请重新登陆"), std::string::npos) << ui.dump();
    EXPECT_FALSE(AppDelegate::sessionStored());
}

}  // namespace

namespace {

TEST_F(AppDelegateLifeCycleTest, BecomingActiveChecksTheVersionHalfASecondLater) {
    platform::Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:9/");
    // Built after the base address is set, so that the URL looked up carries the same base as the
    // request it is compared with.
    const auto url = serviceURL(UpToNewVersionHelp::kPath);
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    EXPECT_FALSE(LKNetworkManagerHelper::shareHelper()->isPending(url));
    // Together the two waits make 0.5 s. Nothing is pending at 0.4 s and the request is there at
    // 0.5 s, which pins the delay from both sides.
    loop().runFor(0.4);
    EXPECT_FALSE(LKNetworkManagerHelper::shareHelper()->isPending(url));
    loop().runFor(0.1);
    EXPECT_TRUE(LKNetworkManagerHelper::shareHelper()->isPending(url));
    // The request is left to finish, for up to 30 s, before the address is removed, so that it
    // does not run on into another test.
    runUntil([&] { return !LKNetworkManagerHelper::shareHelper()->isPending(url); }, 30);
    platform::Settings::shared().remove(kServiceBaseURLSetting);
}

TEST_F(AppDelegateLifeCycleTest, BecomingActiveMakesTheDeviceIdentifierAtOnce) {
    // With the stored value gone, the one found below must come from this transition. The loop is
    // not run in between, so the identifier has to be made synchronously.
    platform::SecureStore::shared().remove("UDID");
    Application::shared().enterBackground();
    Application::shared().enterForeground();
    const auto made = platform::SecureStore::shared().get("UDID");
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->empty());
    EXPECT_EQ(SvUDIDTools::UDID(), *made);
}

}  // namespace
