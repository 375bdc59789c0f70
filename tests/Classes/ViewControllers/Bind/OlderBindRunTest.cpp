// The older bind run of the progress screen against the lock service and simulated locks of types 1
// and 16: what a good run leaves on the lock and the service and the progress it shows, each failure
// with the screen it ends on, a key given before, a registration without a lock id, a refused
// function password, an end while another screen covers the progress screen, and the name screen.
#include <set>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/ViewControllers/Bind/AddLockerSetNameVC.h"
#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "tests/Classes/Ble/LinkCutSweep.h"
#include "tests/Classes/Ble/LostBluetooth.h"
#include "tests/Classes/ViewControllers/Bind/OlderBindTestSupport.h"

using namespace older_bind_test;

namespace {

constexpr std::uint16_t kOlderFetchKey = 0x6001, kOlderSetTime = 0x6002, kOlderKeySucc = 0x6000,
                        kOlderSetPassword = 0x6005, kOlderGetPower = 0x6007;
constexpr const char* kInstall = "blm/lock/install.do";

// A way a run can end: the lock, the fault, the dialog on the way ("" none) and the screen on top at
// the end.
struct OlderEndCase {
    const char* name;
    std::string address;
    std::function<void()> fault;
    std::string dialog;
    std::string screenClass;
};

class OlderBindRunTest : public OlderBindTest {
  protected:
    // Back to the factory list, when the address was registered.
    void unbind(const std::string& address) {
        const int lockId = lockIdAt(address);
        if (!lockId) return;
        auto answer = service.call(
            "lock/delete.do", testing_support::signedIn(
                                  service, "owner", {{"lock_id", std::to_string(lockId)}, {"op_type", "0"}}));
        ASSERT_EQ(answer["rlt_code"], "KX0000") << answer.dump();
    }
    // The progress screen, its list, the lock picked and named; runs until the run ends on a screen.
    std::string bindThroughTheScreen(const std::string& address, const std::string& name = "库房") {
        openProgress();
        waitForList();
        pickAndName(address, name);
        return waitForResult();
    }
};

class OlderBindTypesTest : public OlderBindRunTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(OlderBindTypesTest, ALockIsBoundWithItsKeyClockFunctionPasswordAndBattery) {
    const int type = GetParam();
    const std::string address = type == 16 ? kFactory16 : kFactory1;
    auto lock = addLock(address, type);
    cacheCommandFor(address);
    bool cleanWhenNotified = false;
    int notices = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        observer, kBindLockSuccessNotification, [&](const platform::Notification&) {
            ++notices;
            cleanWhenNotified = !KeyCmdDB().getKeyCMDForKeyId("k1");
        });

    openProgress();
    waitForList();
    const auto start = screen->values.size();
    pickAndName(address, "库房");
    EXPECT_EQ(screen->progressMessageLabel->text(), "正在连接门锁");
    EXPECT_EQ(waitForResult(), "AddLockerSuccVC");
    // Connecting and connected, key sent and answered, registration, clock, key confirmation sent
    // and answered, the end; the list cleared and the bind data reset once the screen is covered.
    const std::vector<double> expected = {0.5, 0.5, 0.7, 0.7, 0.8, 0.9, 0.96, 1.0, 1.0, 0, 0};
    ASSERT_EQ(valuesFrom(start).size(), expected.size()) << testing::PrintToString(valuesFrom(start));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(valuesFrom(start)[i], expected[i]) << i;
    EXPECT_EQ(screen->progressMessageLabel->text(), "正在发送指令");

    const auto& form = lastForms[kInstall];
    EXPECT_EQ(form.at("lock_no"), address);
    EXPECT_EQ(form.at("remark_name"), "库房");
    EXPECT_EQ(form.at("hardware_version"), "2");
    EXPECT_EQ(form.at("software_version"), "15");
    EXPECT_EQ(form.at("lock_key"), keyOf(*lock));
    // The function password the same on the lock and the service.
    const auto bound = expectBound(*lock, address);
    const int lockId = bound.first;
    const std::string digits = bound.second;
    ASSERT_GT(lockId, 0);
    EXPECT_EQ(lastForms["pwd/edit.do"].at("pwd_text"), digits);
    EXPECT_EQ(service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(
            db, "SELECT pwd_text FROM passwords WHERE lock_id = ? AND kind = 0 ORDER BY rowid DESC");
        q.bind(1, lockId);
        return q.executeStep() ? q.getColumn(0).getString() : std::string();
    }),
              digits);
    runUntil([&] { return queryNumber("SELECT COUNT(*) FROM lock_power_history") > 0; }, 30);
    EXPECT_EQ(
        queryNumber("SELECT COUNT(*) FROM lock_power_history WHERE lock_id = " + std::to_string(lockId)), 1);
    EXPECT_EQ(count("pwd/fk_del_fail.do"), 0);
    // The screen's, then the battery upload's.
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(cleanWhenNotified);
    EXPECT_FALSE(lock->isConnected());
    EXPECT_TRUE(screen->canUsedDevicesForScaned.empty());

    // "确定" goes back to the older home list.
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(topClass(), "MainViewController");
}

INSTANTIATE_TEST_SUITE_P(Types, OlderBindTypesTest, testing::Values(16, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Type" + std::to_string(info.param);
                         });

TEST_F(OlderBindRunTest, EachFailureEndsOnItsScreen) {
    auto lock = addLock(kFactory16, 16);
    addLock(kBound, 16);
    addLock(kUnknown, 16);
    // All three listed as addable: the registration is what tells them apart.
    canned["blm/lock/qry_status.do"] = {{"rlt_code", "KX0000"},
                                        {"data",
                                         {{{"lock_no", kFactory16}, {"status", "00"}},
                                          {{"lock_no", kBound}, {"status", "00"}},
                                          {{"lock_no", kUnknown}, {"status", "00"}}}}};
    auto& faults = lock->engine().faults();
    const OlderEndCase cases[] = {
        {"connection error", kFactory16, [&] { lock->faults.failNextConnects = 100; }, dialog("设备连接失败"),
         "AddLockerProgressVC"},
        {"link interrupted", kFactory16, [&] { hold(kInstall); }, dialog("设备连接中断"),
         "AddLockerProgressVC"},
        {"key transport error", kFactory16, [&] { faults.replyDelayFor[kOlderFetchKey] = 60; }, "",
         "AddLockerFailedVC"},
        {"no key", kFactory16, [&] { faults.replyDataLimitFor[kOlderFetchKey] = 0; }, "",
         "AddLockerFailedVC"},
        {"3016: bound by another", kBound, [] {}, "", "AddLockerAlreadyAddedVC"},
        // 3017 takes the path of any other code.
        {"3017: unknown to the service", kUnknown, [] {}, "\"安装门锁失败!\"\n  \"门锁不存在\"",
         "AddLockerFailedVC"},
        {"blocked", kFactory16, [&] { service.setNextReply(kInstall, "BLM03107", "安装失败。"); },
         "\"安装门锁失败!\"\n  \"安装失败。门锁可能已被人安装。\"", "AddLockerFailedVC"},
        {"clock refused", kFactory16, [&] { faults.statusFor[kOlderSetTime] = 1; }, "", "AddLockerFailedVC"},
        {"key not confirmed", kFactory16, [&] { faults.statusFor[kOlderKeySucc] = 1; }, "",
         "AddLockerFailedVC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults = {};
        lock->faults = {};
        unbind(kFactory16);
        c.fault();
        openProgress();
        waitForList();
        pickAndName(c.address);
        if (held.count(kInstall)) {
            ASSERT_TRUE(runUntil([&] { return !held[kInstall].empty(); }, 60));
            lock->disconnect();  // the lock ends the link
            runFor(1);
            release(kInstall);
        }
        if (!c.dialog.empty()) {
            ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 120));
            EXPECT_NE(ui.alertText().find(c.dialog), std::string::npos) << ui.alertText();
            EXPECT_EQ(topClass(), "AddLockerProgressVC");
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        runUntil([&] { return topClass() != "AddLockerProgressVC"; }, 120);
        ui.settle();
        EXPECT_EQ(topClass(), c.screenClass);
        EXPECT_DOUBLE_EQ(screen->progressValue(), c.screenClass == "AddLockerProgressVC" ? 0.4 : 0);
        EXPECT_FALSE(screen->currentSelectedDeviceForAdded);
        runFor(65);  // replies held back by the faults come and go
        EXPECT_EQ(topClass(), c.screenClass) << "one end per run";
        EXPECT_FALSE(lock->isConnected());
        EXPECT_EQ(ui.alertText(), "");
    }
    EXPECT_EQ(count("pwd/edit.do"), 0);
}

// The link cut at each link event of a run in turn: every run ends exactly once, on a result screen or
// with one dialog on the progress screen, lets the link go, and the success screen means a
// registered lock.
TEST_F(OlderBindRunTest, ARunWhoseLinkIsCutAtAnyEventEndsOnceAndLetsTheLinkGo) {
    auto lock = addLock(kFactory16, 16);
    int bound = 0;
    ble_test::LinkCutSweep sweep;
    sweep.run = [&](int) {
        if (screen) screen->initializeBindData();
        runFor(1);
        openProgress();
        const auto listed = waitForList();
        ASSERT_NE(std::find(listed.begin(), listed.end(), kFactory16), listed.end());
        pickAndName(kFactory16, "库房");
        ASSERT_TRUE(
            runUntil([&] { return topClass() != "AddLockerProgressVC" || !ui.alertText().empty(); }, 300))
            << "the run never ended";
    };
    sweep.settle = [&](int) {
        ui.settle();
        const auto dialog = ui.alertText();
        if (!dialog.empty()) {
            EXPECT_EQ(topClass(), "AddLockerProgressVC");
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        runFor(40);
        ui.settle();
        EXPECT_EQ(ui.alertText(), "") << "a second end after " << dialog;
        // The older home list, the progress screen and at most one result screen.
        EXPECT_LE(nav->viewControllers().size(), 3u);
        EXPECT_FALSE(lock->isConnected());
        if (topClass() == "AddLockerSuccVC") {
            ++bound;
            EXPECT_GT(lockIdAt(kFactory16), 0);
        }
        unbind(kFactory16);
    };
    const int runs = sweep.over(*lock);
    EXPECT_GT(runs, 20);
    EXPECT_GT(bound, 0);
}

// Bluetooth goes off (or unknown, or resetting) as the lock takes a command of the run: the lock
// carries it out and its reply never comes. The user sees the adapter's alert and, once it is closed,
// the failure screen; nothing more comes, the link is let go, and the registration the service took
// before the clock or the key confirmation stays (this flow withdraws nothing).
TEST_F(OlderBindRunTest, BluetoothGoneAsTheLockTakesACommandEndsOnTheFailureScreenOnce) {
    struct Taken {
        std::uint16_t code;
        bool registered;
    };
    const Taken commands[] = {{kOlderFetchKey, false}, {kOlderSetTime, true}, {kOlderKeySucc, true}};
    for (const auto& taken : commands) {
        for (const auto& gone : ble_test::kLostBluetooth) {
            SCOPED_TRACE(testing::Message() << "0x" << std::hex << taken.code << ", " << gone.name);
            unbind(kFactory1);
            auto lock = addLock(kFactory1, 1);
            lock->engine().faults().beforeRequest = [this, &taken, &gone](std::uint16_t code) {
                if (code != taken.code) return;
                platform::RunLoop::main().post(platform::RunLoop::kWorld,
                                               [this, &gone] { radio->setAdapterState(gone.state); });
            };
            openProgress();
            waitForList();
            pickAndName(kFactory1, "库房");
            // The user answers every alert as it comes; what lies under it when it is closed.
            std::vector<std::string> alerts, under;
            for (double t = 0; t < 90; t += 0.25) {
                runFor(0.25);
                if (auto text = ui.alertText(); !text.empty()) {
                    alerts.push_back(text);
                    ASSERT_TRUE(ui.pressAlert("确定"));
                    ui.settle();
                    under.push_back(topClass());
                }
            }
            ASSERT_EQ(alerts.size(), 1u) << testing::PrintToString(alerts);
            EXPECT_NE(alerts[0].find(gone.alert), std::string::npos) << alerts[0];
            EXPECT_EQ(under[0], "AddLockerFailedVC");
            EXPECT_EQ(topClass(), "AddLockerFailedVC");
            EXPECT_FALSE(screen->currentSelectedDeviceForAdded);
            EXPECT_EQ(lockIdAt(kFactory1) > 0, taken.registered);
            radio->setAdapterState(bt::ManagerState::PoweredOn);
            runFor(1);
            EXPECT_FALSE(lock->isConnected());
            EXPECT_EQ(ui.alertText(), "");
            radio->remove(lock);
        }
    }
}

TEST_F(OlderBindRunTest, AKeyGivenBeforeRegistersWithoutOne) {
    auto lock = addLock(kFactory16, 16);
    lock->engine().faults().keyReplyStatus8002 = true;
    EXPECT_EQ(bindThroughTheScreen(kFactory16), "AddLockerSuccVC");
    EXPECT_EQ(lastForms[kInstall].count("lock_key"), 0u);
    EXPECT_EQ(lastForms[kInstall].at("lock_no"), kFactory16);
}

TEST_F(OlderBindRunTest, VersionsTheAdvertisementLackedAreLeftOutOfTheRegistration) {
    addLock(kFactory16, 16);
    openProgress();
    waitForList();
    for (const auto& device : screen->canUsedDevicesForScaned) {
        device->hardwareVersion.reset();
        device->softVersion.reset();
    }
    pickAndName(kFactory16);
    EXPECT_EQ(waitForResult(), "AddLockerSuccVC");
    const auto& form = lastForms[kInstall];
    EXPECT_EQ(form.count("hardware_version"), 0u);
    EXPECT_EQ(form.count("software_version"), 0u);
    EXPECT_EQ(form.at("remark_name"), kFactory16);
}

TEST_F(OlderBindRunTest, ARegistrationWithoutALockIdEndsRightAfterTheKeyConfirmation) {
    auto lock = addLock(kFactory16, 16);
    service.setNextReply(kInstall, "KX0000", "成功");
    EXPECT_EQ(bindThroughTheScreen(kFactory16), "AddLockerSuccVC");
    runFor(10);
    EXPECT_TRUE(lock->engine().state().keyConfirmed);
    EXPECT_EQ(count("pwd/edit.do"), 0);
    EXPECT_TRUE(lock->engine().receivedPackets(kOlderSetPassword).empty());
    EXPECT_TRUE(lock->engine().receivedPackets(kOlderGetPower).empty());
    EXPECT_EQ(count("lock/power_his_upload.do"), 0);
}

TEST_F(OlderBindRunTest, ARefusedFunctionPasswordIsReportedAndTheRunStillSucceeds) {
    struct Case {
        const char* name;
        std::function<void(locksim::SimulatedLock&)> fault;
        std::size_t relays;
    };
    const Case cases[] = {
        {"the lock refuses it",
         [](locksim::SimulatedLock& lock) { lock.engine().faults().statusFor[kOlderSetPassword] = 1; }, 1},
        // An answer without command bytes: nothing of the application's own is sent in its place.
        {"no command bytes",
         [&](locksim::SimulatedLock&) {
             service.setNextReply("pwd/edit.do", "KX0000", "成功", {{"pwd_no", "3"}});
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unbind(kFactory16);
        auto lock = addLock(kFactory16, 16);
        c.fault(*lock);
        const int reports = count("pwd/fk_del_fail.do");
        const int uploads = count("lock/power_his_upload.do");
        EXPECT_EQ(bindThroughTheScreen(kFactory16), "AddLockerSuccVC");
        runFor(10);
        EXPECT_EQ(lock->engine().receivedPackets(kOlderSetPassword).size(), c.relays);
        EXPECT_EQ(count("pwd/fk_del_fail.do") - reports, 1);
        EXPECT_EQ(lastForms["pwd/fk_del_fail.do"].at("lock_id"), std::to_string(lockIdAt(kFactory16)));
        EXPECT_FALSE(lastForms["pwd/fk_del_fail.do"].at("pwd_no").empty());
        EXPECT_EQ(count("lock/power_his_upload.do") - uploads, 1);
        radio->remove(lock);
    }
}

TEST_F(OlderBindRunTest, AnEndWhileAnotherScreenCoversTheProgressOnlySetsTheProgress) {
    addLock(kFactory16, 16);
    openProgress();
    waitForList();
    hold(kInstall);
    pickAndName(kFactory16);
    ASSERT_TRUE(runUntil([&] { return !held[kInstall].empty(); }, 60));
    auto cover = ViewController::create<MainViewController>();
    nav->push(cover, false);
    ui.settle();
    release(kInstall);
    runFor(30);
    EXPECT_EQ(nav->topViewController(), cover);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_DOUBLE_EQ(screen->values.back(), 1.0);
}

// --- The name screen, opened by the one operation that makes it.

namespace {

class OlderSetNameTest : public OlderBindRunTest {
  protected:
    // The lock connected and its key fetched, as the progress screen would hold them; the name
    // screen pushed over the progress screen.
    std::shared_ptr<AddLockerSetNameVC> openSetName(const std::string& address) {
        openProgress();
        waitForList();
        BleDevicePtr device;
        for (const auto& d : screen->canUsedDevicesForScaned)
            if (d->ipString == address) device = d;
        EXPECT_TRUE(device) << address;
        auto ble = BleService::sharedInstance();
        bool connected = false;
        ble->connect(device, [&](platform::Result<BleDevicePtr> link) { connected = link.ok(); });
        EXPECT_TRUE(runUntil([&] { return connected; }, 10));
        BaseCMDVCModel::initializeBleCmdHelperForLockIp(address);
        bool fetched = false;
        BleCmdHelper::sendFetchKeyCmd(std::nullopt, ble, [&](const platform::Result<BleBytes>& reply) {
            screen->cmdAck = BleCmdHelper::parseReply(ble, reply);
            fetched = true;
        });
        EXPECT_TRUE(runUntil([&] { return fetched; }, 10));
        screen->bindLockWithSetNameViewController();
        ui.settle();
        // 0.9, then the reset as it was covered.
        EXPECT_EQ(std::count(screen->values.begin(), screen->values.end(), 0.9), 1);
        EXPECT_DOUBLE_EQ(screen->progressValue(), 0);
        return std::dynamic_pointer_cast<AddLockerSetNameVC>(nav->topViewController());
    }
};

}  // namespace

TEST_F(OlderSetNameTest, TheNameScreenRegistersSetsTheClockAndConfirmsTheKey) {
    auto lock = addLock(kFactory16, 16);
    auto setName = openSetName(kFactory16);
    ASSERT_TRUE(setName);
    // An empty name is refused.
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    EXPECT_NE(ui.alertText().find("当前输入不能为空"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("是"));
    EXPECT_EQ(count(kInstall), 0);

    ASSERT_TRUE(ui.type("renameOfLockTF", "库房")) << ui.error();
    ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
    EXPECT_EQ(waitForResult(60, setName), "AddLockerSuccVC");
    const auto& form = lastForms[kInstall];
    EXPECT_EQ(form.at("lock_no"), kFactory16);
    EXPECT_EQ(form.at("lock_name"), "库房");
    EXPECT_EQ(form.at("secretkey"), keyOf(*lock));
    EXPECT_TRUE(lock->engine().state().keyConfirmed);
    // The rename block let the link go; no function password, no battery.
    runFor(2);
    EXPECT_FALSE(lock->isConnected());
    EXPECT_EQ(count("pwd/edit.do"), 0);
    EXPECT_TRUE(lock->engine().receivedPackets(kOlderGetPower).empty());
    EXPECT_GT(lockIdAt(kFactory16), 0);
}

TEST_F(OlderSetNameTest, TheNameScreensOtherEnds) {
    auto lock = addLock(kFactory16, 16);
    addLock(kBound, 16);
    auto& faults = lock->engine().faults();
    const OlderEndCase cases[] = {
        {"3016", kBound, [] {}, "", "AddLockerAlreadyAddedVC"},
        {"another code", kFactory16, [&] { service.setNextReply(kInstall, "BD9999", "安装失败。"); },
         dialog("安装失败。"), "AddLockerFailedVC"},
        {"clock refused", kFactory16, [&] { faults.statusFor[kOlderSetTime] = 1; }, "", "AddLockerFailedVC"},
        {"key not confirmed", kFactory16, [&] { faults.statusFor[kOlderKeySucc] = 1; }, "",
         "AddLockerFailedVC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        faults = {};
        unbind(kFactory16);
        c.fault();
        auto setName = openSetName(c.address);
        ASSERT_TRUE(setName);
        ASSERT_TRUE(ui.type("renameOfLockTF", "库房")) << ui.error();
        ASSERT_TRUE(ui.tap("ensureButton")) << ui.error();
        if (!c.dialog.empty()) {
            ASSERT_TRUE(runUntil([&] { return !ui.alertText().empty(); }, 60));
            EXPECT_EQ(ui.alertText(), c.dialog);
            ASSERT_TRUE(ui.pressAlert("确定"));
        }
        runUntil([&] { return nav->topViewController() != setName; }, 60);
        ui.settle();
        EXPECT_EQ(topClass(), c.screenClass);
        runFor(2);
        EXPECT_FALSE(lock->isConnected());
        auto ble = BleService::sharedInstance();
        if (auto device = ble->connectedDevice()) ble->cancleconnect(device, nullptr);
        runFor(1);
    }
}

TEST_F(OlderSetNameTest, LeavingTheNameScreenAsksAndLetsTheLinkGo) {
    auto lock = addLock(kFactory16, 16);
    auto setName = openSetName(kFactory16);
    ASSERT_TRUE(setName);
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    EXPECT_NE(ui.alertText().find("是否退出绑定"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("否"));
    ui.settle();
    EXPECT_EQ(nav->topViewController(), setName);
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("是"));
    ui.settle();
    EXPECT_EQ(topClass(), "MainViewController");
    runFor(2);
    EXPECT_FALSE(lock->isConnected());
    EXPECT_EQ(count(kInstall), 0);
}
