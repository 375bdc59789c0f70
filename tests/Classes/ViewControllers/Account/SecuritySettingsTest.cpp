// The security settings list and the fingerprint switch through the driver, on the fingerprint
// reader's stand-in.
#include <gtest/gtest.h>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/ViewControllers/Account/SafeSettingViewController.h"
#include "Classes/ViewControllers/Account/TouchIDSettingViewCtr.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/FingerprintReader.h"
#include "tests/Classes/ViewControllers/Account/GestureTestSupport.h"

namespace {

using namespace gesture_test;
using platform::FingerprintReader;

// Runs the settings list and the fingerprint switch on state that outlives a screen: the reader's
// availability, the stored switch value, and the TouchIDManager that works with both. A test first
// sets the reader or the stored value, then opens a screen and taps. If a finger is asked for, the
// test answers through reader() and settles before it looks at the result. The list goes by the
// outcome of the last touchIDAvaliable() call, so that call has to stand between a change of
// availability and the opening of the list.
class SecuritySettingsTest : public GestureTest {
  protected:
    void SetUp() override {
        GestureTest::SetUp();
        // The row finds its target by class name, so the switch screen must be registered before
        // the row is tapped.
        ScreenMakers::registerScreens<SafeSettingViewController>();
        ScreenMakers::registerScreens<TouchIDSettingViewCtr>();
    }
    FingerprintReader& reader() { return FingerprintReader::shared(); }
    TouchIDManager& manager() { return TouchIDManager::sharedInstance(); }
    // There are three results: nothing, true or false. The key is looked up first because a plain
    // bool can't tell a switch never written from one stored as off.
    std::optional<bool> stored() {
        auto value = platform::Preferences::standard().objectForKey(TouchIDManager::kSwitchKey);
        if (!value) return std::nullopt;
        return platform::Preferences::standard().boolForKey(TouchIDManager::kSwitchKey);
    }
    // Pushed onto the root stack whose bar is hidden, as in the application.
    template <class T>
    std::shared_ptr<T> open() {
        auto screen = ViewController::create<T>();
        showOpener();
        root->push(screen, false);
        ui.settle();
        return screen;
    }
    // A missing switch also reads as off, so a false from here doesn't prove that the switch is on
    // the screen.
    bool switchShowsOn() {
        auto toggle = ui.find<Switch>("touchIDSwitch");
        return toggle && toggle->isOn();
    }
};

TEST_F(SecuritySettingsTest, TheListHasItsRowWhileTheLastCheckFoundASensor) {
    // A sensor without an enrolled finger still counts as present and keeps the row. A reader that
    // is unavailable or locked takes it away.
    const std::pair<int, bool> cases[] = {
        {0, true},
        {FingerprintReader::kErrorBiometryNotEnrolled, true},
        {FingerprintReader::kErrorBiometryNotAvailable, false},
        {FingerprintReader::kErrorBiometryLockout, false},
    };
    for (auto [availability, row] : cases) {
        SCOPED_TRACE(availability);
        reader().availability = availability;
        manager().touchIDAvaliable();
        auto list = open<SafeSettingViewController>();
        // Checked in every case, so that an empty list can't be mistaken for a screen that failed
        // to open.
        EXPECT_TRUE(dumpHas("\"安全设置\"")) << ui.dump();
        EXPECT_EQ(list->dataArray.size(), row ? 1u : 0u);
        EXPECT_EQ(ui.exists("指纹"), row);
    }
    // The row opens the switch by its class name.
    reader().availability = 0;
    manager().touchIDAvaliable();
    open<SafeSettingViewController>();
    ASSERT_TRUE(ui.tap("指纹")) << ui.error();
    ui.settle();
    EXPECT_EQ(root->topViewController()->className(), "TouchIDSettingViewCtr");
    EXPECT_TRUE(ui.exists("touchIDSwitch")) << ui.dump();
}

TEST_F(SecuritySettingsTest, SwitchingOnNeedsAnEnrolledFinger) {
    reader().availability = FingerprintReader::kErrorBiometryNotEnrolled;
    open<TouchIDSettingViewCtr>();
    EXPECT_FALSE(switchShowsOn());
    ASSERT_TRUE(ui.tap("touchIDSwitch")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert({"当前设备尚未录入指纹，请求先录入指纹再开启此功能"}, {"确定"}));
    EXPECT_TRUE(switchShowsOn()) << "until the alert closes";
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_FALSE(switchShowsOn());
    // The optional itself must be empty. A stored false would fail here, so the refused attempt
    // has written nothing at all.
    EXPECT_FALSE(stored());

    // The screen stays open: the availability is looked at again on each tap, so a finger enrolled
    // in the meantime counts without leaving the screen.
    reader().availability = 0;
    ASSERT_TRUE(ui.tap("touchIDSwitch")) << ui.error();
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(stored(), true);
    EXPECT_TRUE(switchShowsOn());
    EXPECT_FALSE(reader().isEvaluating()) << "switching on asks for no finger";
}

TEST_F(SecuritySettingsTest, SwitchingOffNeedsAMatchingFinger) {
    manager().setSecurityVerifyStatusOpen(true);
    open<TouchIDSettingViewCtr>();
    ASSERT_TRUE(switchShowsOn());
    ASSERT_TRUE(ui.tap("touchIDSwitch")) << ui.error();
    ASSERT_TRUE(reader().isEvaluating());
    EXPECT_EQ(reader().reason(), "验证指纹进入应用");
    // A cancel doesn't end the check. The prompt returns once the UI has settled, and the pass
    // that follows is what stores false.
    reader().answer(FingerprintReader::Answer::Cancel);
    ui.settle();
    ASSERT_TRUE(reader().isEvaluating()) << "asked again";
    reader().answer(FingerprintReader::Answer::Pass);
    ui.settle();
    EXPECT_EQ(stored(), false);
    EXPECT_FALSE(switchShowsOn());
}

TEST_F(SecuritySettingsTest, AFailedCheckShowsTheSwitchOnAgain) {
    manager().setSecurityVerifyStatusOpen(true);
    open<TouchIDSettingViewCtr>();
    ASSERT_TRUE(ui.tap("touchIDSwitch")) << ui.error();
    reader().answer(FingerprintReader::Answer::Fail);
    // Set between the failed answer and ui.settle(), so the retry meets a locked reader. No new
    // prompt starts, and the stored true stays, unlike after a cancel with a reader that still
    // works.
    reader().nextAvailability = {FingerprintReader::kErrorBiometryLockout};
    ui.settle();
    EXPECT_FALSE(reader().isEvaluating());
    EXPECT_EQ(stored(), true);
    EXPECT_TRUE(switchShowsOn());
}

// A switch the disk refuses is told, and shows what the phone keeps: on a full disk the switch stays
// off and nothing guards; on an unwritable one it stays on, still asking for a finger.
TEST_F(SecuritySettingsTest, ASwitchTheDiskDoesNotKeepIsToldAndShowsWhatIsKept) {
    // Both runs must end where they began: the first starts off and stays off, the second starts
    // on and stays on. That is why !switchingOn is the expected value in all the checks at the
    // end.
    for (const bool switchingOn : {true, false}) {
        SCOPED_TRACE(switchingOn ? "on, on a full disk" : "off, on an unwritable disk");
        if (!switchingOn) manager().setSecurityVerifyStatusOpen(true);
        open<TouchIDSettingViewCtr>();
        // The disk changes state only after the starting value has been stored and the screen
        // opened. Done earlier, it would refuse the starting value of the second run.
        platform::Disk::shared().setState(switchingOn ? platform::Disk::State::Full
                                                      : platform::Disk::State::Unwritable);
        ASSERT_TRUE(ui.tap("touchIDSwitch")) << ui.error();
        if (!switchingOn) {
            ASSERT_TRUE(reader().isEvaluating());
            reader().answer(FingerprintReader::Answer::Pass);
            ui.settle();
        }
        EXPECT_EQ(ui.alertText(), alert({TouchIDSettingViewCtr::kNotStored}, {"确定"}));
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        // Restored inside the loop because the next run has to store its starting value on a
        // working disk.
        platform::Disk::shared().setState(platform::Disk::State::Ok);
        EXPECT_EQ(switchShowsOn(), !switchingOn);
        EXPECT_EQ(manager().securityVerifyStatusOpen(), !switchingOn);
        // A second Preferences object on the same file reads what was really written, while the
        // shared one could still hold a value that never reached the disk.
        const platform::Preferences onDisk(platform::Preferences::standard().file());
        EXPECT_EQ(onDisk.boolForKey(TouchIDManager::kSwitchKey), !switchingOn);
    }
}

}  // namespace
