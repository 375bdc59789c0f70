// "门锁系统更新" through the driver against the lock service and a simulated lock of type 1: the ring's
// steps, the fixed wait of 101 seconds, the new version told to the service, the address given by the opener,
// the back button during a transfer, and every way it stops with what the user reads.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Update/FirmwareTestSupport.h"

#include <cmath>

#include "Classes/ViewControllers/Update/UpdateSoftVersionVC.h"
#include "Protocol/BleCmd.h"
#include "tests/support/LoggedText.h"

using namespace firmware_test;

namespace {

using OlderScreen = UpdateSoftVersionVC;

class OlderFirmwareScreenTest : public FirmwareTest {
  protected:
    static constexpr int kTypeOne = 1;

    void SetUp() override {
        FirmwareTest::SetUp();
        ScreenMakers::registerScreens<OlderScreen>();
        DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
        // The older screen asks for kind "1" whatever the lock's kind.
        seedFirmware(imageOf(4096), "274", {}, "1");
        // A Bluetooth-only lock current: the lock link speaks to it as type 1.
        auto current = lockRow("5", "1");
        current->lock_no = "10.0.2.1";
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(current);
        SaveUserDataHelp::saveUserMessage("1", "lock_kind");
        SaveUserDataHelp::saveUserMessage("前门", "remark_name");
        SaveUserDataHelp::saveUserMessage("一号楼", "detailAddress");
    }
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        FirmwareTest::TearDown();
    }

    std::shared_ptr<OlderScreen> openOlder(const Json& options = Json::object()) {
        older = home_test::pushMade<OlderScreen>(*nav, ui, OlderScreen::kClassName, options);
        return older;
    }
    // The update button; the alert that comes, "" when none does.
    std::string startUpdate() {
        EXPECT_TRUE(ui.tap("updateSoftButton")) << ui.error();
        watchUntilAlert(60);
        return ui.alertText();
    }
    // "更新", then the same watch until the next alert.
    void runUpdate() {
        ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
        watchUntilAlert(400);
    }
    // Every ring target as a whole percentage until an alert comes; when the wait dialog first shows
    // and when the busy indicator does.
    void watchUntilAlert(double seconds) {
        auto watch = [&] {
            const int percent = static_cast<int>(std::trunc(older->progressValue() * 100));
            if (targets.empty() || targets.back() != percent) targets.push_back(percent);
            const double now = platform::RunLoop::main().nowSeconds();
            if (older->updateSoftAlert && !waitShown) waitShown = now;
            if (older->xtHud() && !busyShown) busyShown = now;
            return !ui.alertText().empty();
        };
        watch();
        ui.waitUntil(watch, seconds);
    }
    int editRequests() { return count("lock/edit.do"); }

    std::shared_ptr<OlderScreen> older;
    std::vector<int> targets;
    double waitShown = 0, busyShown = 0;
};

}  // namespace

TEST_F(OlderFirmwareScreenTest, AnUpdateRunsTheRingThenWaitsTheWhole101SecondsAndTellsTheServiceTheNewVersion) {
    lockInRange(kOldVersion, 30, 0x0A000201u, kTypeOne);
    ASSERT_TRUE(openOlder());
    EXPECT_EQ(older->ipString, "10.0.2.1");
    EXPECT_TRUE(platform::ui::Application::shared().idleTimerDisabled);
    EXPECT_NE(startUpdate().find("发现新版本系统，新版本号 1.1.2，当前版本号 1.1.1，立即更新？"),
              std::string::npos);
    runUpdate();
    EXPECT_EQ(ui.alertText(), alertOf("更新成功！"));
    ASSERT_GE(targets.size(), 6u) << testing::PrintToString(targets);
    EXPECT_EQ(std::vector<int>(targets.begin(), targets.begin() + 4), (std::vector<int>{2, 5, 9, 14}));
    EXPECT_EQ(targets.back(), 100);
    for (std::size_t i = 3; i + 1 < targets.size(); ++i) EXPECT_LE(targets[i], targets[i + 1]);
    EXPECT_EQ(text("progressValueLabel"), "100%");
    EXPECT_EQ(text("progressMessageLabel"), "门锁更新软件完成");
    // The lock came back after 30 seconds; the wait ran its 101 rounds and the busy sign 10 more.
    ASSERT_GT(waitShown, 0);
    EXPECT_GE(busyShown - waitShown, 101);
    EXPECT_LT(busyShown - waitShown, 103);
    EXPECT_EQ(lock->engine().state().softwareVersion, kNewVersion);
    EXPECT_EQ(lock->engine().state().firmwareImage, BleBytes(image_.begin(), image_.end()));
    // As the newer screen does, so that the newer one shows 1.1.2 and no holder is told to update; the
    // report goes on behind the alert.
    ui.settle();
    EXPECT_EQ(editRequests(), 1);
    EXPECT_EQ(profileVersion(), "274");
    EXPECT_EQ(SaveUserDataHelp::readUserText("software_version"), "274");
    EXPECT_EQ(updateSuccesses(), 1);

    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_NE(nav->topViewController(), older);
    EXPECT_FALSE(platform::ui::Application::shared().idleTimerDisabled);
}

// The transfer ends as a whole one does, but the restarted lock says the update did not take.
TEST_F(OlderFirmwareScreenTest, ALockThatComesBackWithItsOldVersionFailsAndRecordsNoSuccess) {
    lockInRange(kOldVersion, 5, 0x0A000201u, kTypeOne);
    lock->engine().faults().keepsOldVersion = true;
    ASSERT_TRUE(openOlder());
    startUpdate();
    runUpdate();
    EXPECT_EQ(ui.alertText(), alertOf("更新失败！"));
    EXPECT_EQ(lock->engine().state().softwareVersion, kOldVersion);
    EXPECT_EQ(updateSuccesses(), 0);
}

TEST_F(OlderFirmwareScreenTest, AnAddressFromTheOpenerIsSearchedUpdatedAndSearchedAgain) {
    // Lock 6's address; the lock row still shows the current lock's stored name and address.
    lockInRange(kOldVersion, 5, 0x0A000202u, kTypeOne);
    ASSERT_TRUE(openOlder({{"ipString", "10.0.2.2"}}));
    EXPECT_EQ(older->ipString, "10.0.2.2");
    const auto shown = ui.dump();
    EXPECT_NE(shown.find("前门"), std::string::npos) << shown;
    EXPECT_NE(shown.find("一号楼"), std::string::npos) << shown;
    startUpdate();
    runUpdate();
    EXPECT_EQ(ui.alertText(), alertOf("更新成功！"));
    EXPECT_EQ(lock->engine().state().softwareVersion, kNewVersion);
    // Another lock than the current one, given without its id: the current lock's version stays.
    EXPECT_EQ(editRequests(), 0);
    EXPECT_EQ(profileVersion(), "273");
}

TEST_F(OlderFirmwareScreenTest, TheBackButtonRefusesDuringATransfer) {
    lockInRange(kOldVersion, 5, 0x0A000201u, kTypeOne);
    ASSERT_TRUE(openOlder());
    startUpdate();
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return older->isUpdateSoft; }, 30));
    older->backButtonClicked(*older->leftBackButton);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), older);
    EXPECT_FALSE(older->view()->userInteractionEnabled);
    EXPECT_FALSE(ui.tap("back"));
    ASSERT_TRUE(ui.waitUntil([&] { return !older->isUpdateSoft; }, 60));
    older->backButtonClicked(*older->leftBackButton);
    ui.settle();
    EXPECT_NE(nav->topViewController(), older);
    ui.wait(5);
    EXPECT_TRUE(ui.alertText().empty()) << ui.dump();
}

TEST_F(OlderFirmwareScreenTest, StopsBeforeTheTransferSayWhyAndLeaveTheScreenUsable) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
        const char* logged;  // a line the log must hold, if any
    };
    const std::vector<Case> cases = {
        {"not found", [] {}, OlderScreen::kNotFound, "更新门锁系统软件失败"},
        {"no record",
         [this] {
             lockInRange(kOldVersion, 5, 0x0A000201u, kTypeOne);
             lock->engine().state().hardwareVersion = 0x150;
             lock->refresh();
         },
         "更新失败，获取新版本软件失败！", nullptr},
        {"up to date", [this] { lockInRange(kNewVersion, 5, 0x0A000201u, kTypeOne); },
         "当前门锁的软件已经是最新版本！", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        ASSERT_TRUE(openOlder());
        startUpdate();
        EXPECT_EQ(dialog(), c.message) << ui.alertText();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_EQ(older->progressValue(), 0);
        EXPECT_EQ(text("progressMessageLabel"), OlderScreen::kIdleMessage);
        EXPECT_TRUE(older->view()->userInteractionEnabled);
        EXPECT_FALSE(older->isUpdateSoft);
        EXPECT_EQ(editRequests(), 0);
        EXPECT_EQ(lock ? lock->engine().state().updateBytes : 0u, 0u);
        if (c.logged) {
            const auto log = testing_support::loggedText();
            EXPECT_NE(log.find("门锁:10.0.2.1 开始更新"), std::string::npos) << log;
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        nav->pop(false);
        ui.settle();
        older.reset();
        if (lock) platform::bt::SimulatedRadio::shared()->remove(lock);
        lock.reset();
    }
}

TEST_F(OlderFirmwareScreenTest, ATransferErrorFailsOnceAtOnce) {
    lockInRange(kOldVersion, 5, 0x0A000201u, kTypeOne);
    lock->engine().faults().statusFor[kBleCmdBeginUpdate] = 1;
    ASSERT_TRUE(openOlder());
    startUpdate();
    ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 60));
    const auto said = dialogs();
    EXPECT_TRUE(mentions(said, OlderScreen::kUpdateSoftFailed)) << testing::PrintToString(said);
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [](const std::string& text) {
                                return text.find(OlderScreen::kUpdateSoftFailed) != std::string::npos;
                            }),
              1)
        << testing::PrintToString(said);
    EXPECT_FALSE(older->isUpdateSoft);
    EXPECT_TRUE(older->view()->userInteractionEnabled);
    EXPECT_EQ(older->progressValue(), 0);
    EXPECT_FALSE(older->updateSoftAlert);
}
