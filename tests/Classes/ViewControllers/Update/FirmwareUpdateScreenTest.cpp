// "门锁升级" through the driver against the lock service and the simulated lock: the rows at load, a
// whole update (progress, wait, final check, write-back), every way it fails with what the user
// reads, and the images the lock assembles.
#include "tests/Classes/ViewControllers/Update/FirmwareTestSupport.h"

#include "Classes/Ble/BleService.h"
#include "Protocol/BleCmd.h"
#include "tests/Classes/Ble/LinkCutSweep.h"

using namespace firmware_test;

TEST_F(FirmwareTest, LoadShowsTheLocksRecordedVersionAndTheLatestAndKeepsTheDeviceAwake) {
    screen = openScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1.1.1", "1.1.2"}));
    ASSERT_TRUE(screen->titleLabel);
    EXPECT_EQ(screen->titleLabel->text(), "门锁升级");
    EXPECT_TRUE(platform::ui::Application::shared().idleTimerDisabled);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    nav->pop(true);
    ui.settle();
    EXPECT_FALSE(platform::ui::Application::shared().idleTimerDisabled);
}

TEST_F(FirmwareTest, LoadWithoutAHardwareVersionShowsTheRecordedVersionTwice) {
    SaveUserDataHelp::saveUserMessage(nullptr, "hardware_version");
    screen = openScreen();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1.1.1", "1.1.1"}));
    EXPECT_EQ(count("system/app/lock_latest_version"), 0);
}

// Lock 6 is listed without versions: lock 5's, which its home stored, are another lock's, neither shown
// nor asked after for it.
TEST_F(FirmwareTest, ALockListedWithoutVersionsShowsNoneOfThePreviousLocks) {
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lockRow("6", "1"));
    screen = openScreen();
    EXPECT_EQ(rows(), (std::vector<std::string>{"?", "?"}));
    EXPECT_EQ(count("system/app/lock_latest_version"), 0);
}

TEST_F(FirmwareTest, AWholeUpdateStreamsTheImageWaitsForTheRestartAndTellsTheService) {
    lockInRange();
    screen = openScreen();
    EXPECT_NE(check().find("发现新版本系统，新版本号 1.1.2，当前版本号 1.1.1，立即更新？"),
              std::string::npos);
    confirm();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], "0%");
    EXPECT_EQ(shown[1], "6%");
    EXPECT_EQ(shown[2], "11%");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "95%"), shown.end());
    EXPECT_EQ(shown.back(), "99%");
    for (std::size_t i = 2; i + 1 < shown.size(); ++i)
        EXPECT_LE(std::stoi(shown[i]), std::stoi(shown[i + 1])) << shown[i] << " then " << shown[i + 1];
    EXPECT_EQ(ui.alertText(), alertOf("更新成功！"));

    EXPECT_EQ(lock->engine().state().firmwareImage, BleBytes(image_.begin(), image_.end()));
    EXPECT_EQ(lock->engine().state().softwareVersion, kNewVersion);
    EXPECT_EQ(rows(), (std::vector<std::string>{"1.1.2", "1.1.2"}));
    EXPECT_TRUE(runUntil([&] { return profileVersion() == "274"; }, 5));
    EXPECT_EQ(SaveUserDataHelp::readUserText("software_version"), std::optional<std::string>("274"));
    EXPECT_EQ(updateSuccesses(), 1);
    // A rescan saw the restarted lock long before the 180 seconds ran out.
    EXPECT_GT(waitStarted, 0);
    EXPECT_LT(platform::RunLoop::main().nowSeconds() - waitStarted, 60);

    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    EXPECT_NE(nav->topViewController(), screen);
    EXPECT_FALSE(platform::ui::Application::shared().idleTimerDisabled);
}

TEST_F(FirmwareTest, AStaleCancelFromBeforeTheUpdateIsIgnored) {
    lockInRange();
    screen = openScreen();
    BleService::sharedInstance()->setCancelSendData(true);
    check();
    confirm();
    EXPECT_EQ(ui.alertText(), alertOf("更新成功！"));
}

// Images of one full packet and of one byte more, as the lock assembles them.
TEST_F(FirmwareTest, ImagesArriveByteForByte) {
    for (std::size_t size : {256u, 257u}) {
        SCOPED_TRACE(size);
        seedFirmware(imageOf(size));
        lockInRange();
        screen = openScreen();
        check();
        confirm();
        EXPECT_EQ(ui.alertText(), alertOf("更新成功！"));
        EXPECT_EQ(lock->engine().state().firmwareImage, BleBytes(image_.begin(), image_.end()));
        ui.pressAlert("确定");
        ui.settle();
        platform::bt::SimulatedRadio::shared()->remove(lock);
        setProfile("273", "320");
    }
}

TEST_F(FirmwareTest, ALockThatNeverComesBackFailsAfterTheWholeWait) {
    lockInRange();
    lock->engine().faults().neverComesBack = true;
    screen = openScreen();
    check();
    confirm();
    EXPECT_GE(platform::RunLoop::main().nowSeconds() - waitStarted, 181);
    EXPECT_EQ(ui.alertText(), alertOf("更新失败！"));
    EXPECT_EQ(profileVersion(), "273");
    EXPECT_TRUE(idle());
}

// Whether the reply to its last packet came or went with the link (an image of one packet): no success
// is recorded, since the restarted lock says the update did not take.
TEST_F(FirmwareTest, ALockThatComesBackWithItsOldVersionFails) {
    for (bool lastReplyLost : {false, true}) {
        SCOPED_TRACE(lastReplyLost);
        if (lastReplyLost) seedFirmware(imageOf(256));
        lockInRange();
        lock->engine().faults().keepsOldVersion = true;
        if (lastReplyLost) lock->engine().faults().cutLinkOn = {kBleCmdExecUpdate};
        screen = openScreen();
        check();
        confirm();
        EXPECT_GE(platform::RunLoop::main().nowSeconds() - waitStarted, 181);
        EXPECT_EQ(ui.alertText(), alertOf("更新失败！"));
        EXPECT_EQ(lock->engine().state().softwareVersion, kOldVersion);
        EXPECT_EQ(profileVersion(), "273");
        EXPECT_EQ(updateSuccesses(), 0);
        startOver();
    }
}

// The last packet's reply lost, its link cut or merely unanswered (an image of one packet, so the knob's
// next packet is the last): the lock installed the image and restarts, and the update ends as a whole
// one does, with "更新成功！", its success recorded once and the service told.
TEST_F(FirmwareTest, ALostReplyToTheLastPacketStillEndsWithTheNewVersion) {
    seedFirmware(imageOf(256));
    for (bool cut : {true, false}) {
        SCOPED_TRACE(cut);
        const auto successes = updateSuccesses();
        lockInRange();
        (cut ? lock->engine().faults().cutLinkOn : lock->engine().faults().muteNext) = {kBleCmdExecUpdate};
        screen = openScreen();
        check();
        confirm();
        EXPECT_EQ(ui.alertText(), alertOf("更新成功！"));
        EXPECT_EQ(lock->engine().state().softwareVersion, kNewVersion);
        EXPECT_TRUE(runUntil([&] { return profileVersion() == "274"; }, 5));
        EXPECT_EQ(updateSuccesses(), successes + 1);
        startOver();
    }
}

// Failures before the transfer: the message, and the screen usable again.
TEST_F(FirmwareTest, ChecksThatStopBeforeTheTransferSayWhy) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* answer;  // the button pressed on the confirmation, if one comes
        const char* message;
        const char* writtenBack;  // the profile's version afterwards
    };
    const std::vector<Case> cases = {
        {"not found", [] {}, nullptr, "未搜索到门锁", "273"},
        {"no record",
         [this] {
             lockInRange();
             lock->engine().state().hardwareVersion = 0x150;
             lock->refresh();
         },
         nullptr, "当前版本已是最新版本！", "273"},
        {"up to date", [this] { lockInRange(kNewVersion); }, nullptr, "当前门锁的软件已经是最新版本！",
         "274"},
        {"above the latest", [this] { lockInRange(0x113); }, nullptr, "当前门锁的软件已经是最新版本！",
         "275"},
        {"declined", [this] { lockInRange(); }, "否", "取消门锁软件升级！", "273"},
        {"empty download",
         [this] {
             lockInRange();
             seedFirmware({});
         },
         "更新", "获取新版软件数据失败，请稍后重试！", "273"},
        {"digest mismatch",
         [this] {
             lockInRange();
             auto image = imageOf(512);
             auto code = MD5EncodeHelper::fileMD5(image);
             for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             seedFirmware(image, "274", code);
         },
         "更新", "获取新版软件数据已损坏，请稍后重试！", "273"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        screen = openScreen();
        auto first = check();
        if (c.answer) {
            ASSERT_NE(first.find("发现新版本系统"), std::string::npos) << first;
            ASSERT_TRUE(ui.pressAlert(c.answer));
        }
        const auto said = dialogs();
        EXPECT_TRUE(mentions(said, c.message)) << testing::PrintToString(said);
        EXPECT_EQ(said.size(), 1u) << testing::PrintToString(said);
        EXPECT_TRUE(idle());
        EXPECT_EQ(profileVersion(), c.writtenBack);
        EXPECT_EQ(lock ? lock->engine().state().updateBytes : 0u, 0u);
        nav->pop(false);
        ui.settle();
        screen.reset();
        if (lock) platform::bt::SimulatedRadio::shared()->remove(lock);
        lock.reset();
        setProfile("273", "320");
        seedFirmware(imageOf(4096));
    }
}

// Failures of the transfer: the model's own dialog where it has one, then the screen's, once.
TEST_F(FirmwareTest, TransferFailuresCloseThePopUpAndSayTheUpdateFailed) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> during;  // once the transfer is under way
        const char* modelMessage;
        // When `during` runs: once this holds (and no packet reaches the lock), else once 512 bytes have.
        std::function<bool()> ready = nullptr;
    };
    const std::vector<Case> cases = {
        {"announce refused", [this] { lock->engine().faults().statusFor[kBleCmdBeginUpdate] = 1; }, nullptr,
         "更新失败:门锁不允许更新软件"},
        {"packet refused past the limit",
         [this] {
             lock->engine().faults().refusePacket = 3;
             lock->engine().faults().refusePacketTimes = 20;
         },
         nullptr, "更新失败:BSErrorCodeDomain"},
        {"link lost", nullptr, [this] { lock->faults.dropLinkAfterEvents = 0; }, "更新失败:"},
        {"cancel", nullptr, [this] { EXPECT_TRUE(ui.tap("cancelButton")) << ui.error(); },
         "更新失败:取消门锁固件升级"},
        {"connect failed", [this] { lock->faults.failNextConnects = 20; }, nullptr, "更新失败"},
        // A cancel while the lock is announced stops the attempt before its first packet.
        {"cancel before the packets", nullptr, [this] { EXPECT_TRUE(ui.tap("cancelButton")) << ui.error(); },
         "更新失败:取消门锁固件升级",
         [this] { return screen->updateProgressView->progressLabel->text() == "11%"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lockInRange();
        if (c.arrange) c.arrange();
        screen = openScreen();
        check();
        ASSERT_TRUE(ui.pressAlert("更新"));
        if (c.during) {
            ASSERT_TRUE(ui.waitUntil(
                c.ready ? c.ready : [&] { return lock->engine().state().updateBytes >= 512; }, 60));
            c.during();
        }
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 120));
        // The cancel closed the pop-up already, so the screen's dialog comes first there.
        const auto said = dialogs();
        EXPECT_EQ(said.size(), 2u) << testing::PrintToString(said);
        EXPECT_TRUE(mentions(said, c.modelMessage)) << testing::PrintToString(said);
        EXPECT_TRUE(mentions(said, "更新门锁软件失败！")) << testing::PrintToString(said);
        EXPECT_TRUE(idle());
        EXPECT_FALSE(screen->updateSoftDialogView);
        EXPECT_TRUE(XTAlertControllerManager::shareManager()->alertViews().empty());
        EXPECT_EQ(profileVersion(), "273");
        EXPECT_EQ(lock->engine().state().softwareVersion, kOldVersion);
        if (c.ready) {
            EXPECT_EQ(lock->engine().state().updateBytes, 0u);
        }
        nav->pop(false);
        ui.settle();
        screen.reset();
        platform::bt::SimulatedRadio::shared()->remove(lock);
        lock.reset();
        runFor(3);
    }
}

// The link cut at each link event of an update in turn (an image of three packets): every update ends
// exactly once, with "更新成功！" only when the lock has the new version, else with the update's
// failure said once.
TEST_F(FirmwareTest, AnUpdateWhoseLinkIsCutAtAnyEventEndsOnce) {
    seedFirmware(imageOf(600));
    lockInRange();
    int updated = 0;
    std::vector<std::string> said;
    ble_test::LinkCutSweep sweep;
    sweep.run = [&](int) {
        screen = openScreen();
        ASSERT_TRUE(screen);
        ASSERT_NE(check().find("立即更新"), std::string::npos);
        ASSERT_TRUE(ui.pressAlert("更新")) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 400)) << "the update never ended";
    };
    sweep.settle = [&](int) {
        said = dialogs();
        ui.wait(60);  // whatever would come after the end
        const auto later = dialogs();
        said.insert(said.end(), later.begin(), later.end());
        const bool success = mentions(said, "更新成功！");
        const int ends = static_cast<int>(success) + static_cast<int>(mentions(said, "更新失败！")) +
                         static_cast<int>(mentions(said, "更新门锁软件失败！"));
        EXPECT_EQ(ends, 1) << testing::PrintToString(said);
        EXPECT_LE(said.size(), 2u) << testing::PrintToString(said);
        EXPECT_TRUE(idle());
        if (success) {
            ++updated;
            EXPECT_EQ(lock->engine().state().softwareVersion, kNewVersion);
        }
        // Back to the old version for the next run.
        if (nav->topViewController() == screen) nav->pop(false);
        ui.settle();
        screen.reset();
        runFor(10);
        auto& state = lock->engine().state();
        state.softwareVersion = kOldVersion;
        state.updateTarget.reset();
        state.nextUpdatePacket = 1;
        lock->refresh();
        setProfile("273", "320");
        SaveUserDataHelp::saveUserMessage(std::optional<std::string>("273"), "software_version");
        runFor(1);
    };
    const int runs = sweep.over(*lock);
    EXPECT_GT(runs, 20);
    EXPECT_GT(updated, 0);
}
