// The command-model base against the simulated lock: finding a connected, a remembered and a
// scanned lock, connecting by lock type with the key exchange, relaying a server command, and the
// ends of an operation.
#include "tests/Classes/Ble/SimLockFixture.h"
#include "tests/Classes/Ble/LinkCutSweep.h"

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/UIKit/ViewController.h"
#include "Protocol/BleCmd.h"
#include "Utils/Base64.h"

using namespace ble_test;

namespace {

namespace sc = server_commands;

// Every state but on, with its alert.
const std::vector<LostBluetooth> kNotOn = [] {
    auto states = kLostBluetooth;
    states.push_back({"unsupported", bt::ManagerState::Unsupported, "当前设备不支持蓝牙"});
    states.push_back(
        {"unauthorized", bt::ManagerState::Unauthorized, "当前应用未得到蓝牙认证，请添加当前设备蓝牙认证"});
    return states;
}();

struct Outcome {
    std::vector<std::pair<bool, ErrorPtr>> calls;
    // Connecting: (done, error).
    BaseCMDVCModel::Done handler() {
        return [this](platform::Status done) { calls.emplace_back(done.ok(), done.error()); };
    }
    // Ending: (a link was ended, error).
    BaseCMDVCModel::Ended ended() {
        return [this](platform::Result<bool> ended) {
            calls.emplace_back(ended.valueOr(false), ended.error());
        };
    }
};

class BaseCMDVCModelTest : public SimLockTest {
  protected:
    void SetUp() override {
        SimLockTest::SetUp();
        model = BaseCMDVCModel::create();
        screen = platform::ui::ViewController::create<platform::ui::ViewController>();
        model->setCurrentViewController(screen);
    }

    // Finds the lock and waits for the find's completion; the device found.
    BleDevicePtr findWith(const std::string& ip, bool scan, bool* scanned = nullptr) {
        bool done = false;
        const auto advertisements = radio->stats().advertisements;
        model->findLockForIpString(ip, scan, [&] { done = true; });
        runUntil([&] { return done; }, 30);
        if (scanned) *scanned = radio->stats().advertisements != advertisements;
        return done ? model->currentLock() : nullptr;
    }
    // Connects the model's lock; the first completion.
    std::pair<bool, ErrorPtr> connect(Outcome& outcome, double timeout = 60) {
        model->connectLock(model->currentLock(), outcome.handler());
        runUntil([&] { return !outcome.calls.empty(); }, timeout);
        return outcome.calls.empty() ? std::pair<bool, ErrorPtr>{false, nullptr} : outcome.calls[0];
    }
    void makeCurrentLockOfKind(const std::string& kind) {
        auto lock = std::make_shared<HFUserLockerModel>();
        lock->lock_kind = kind;
        SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lock);
    }

    std::shared_ptr<BaseCMDVCModel> model;
    std::shared_ptr<platform::ui::ViewController> screen;
};

}  // namespace

TEST_F(BaseCMDVCModelTest, EmptyAddressCompletesAtOnceAndKeepsTheLock) {
    auto device = std::make_shared<BleDevice>();
    model->changeCurrentLock(device);
    model->changeCurrentLock(nullptr);
    bool done = false;
    model->findLockForIpString("", false, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(model->currentLock(), device);
}

class BaseCMDVCModelByKind : public BaseCMDVCModelTest, public testing::WithParamInterface<LockKind> {};

// Each kind of lock is found by a scan, then from memory, then as the connected lock. A lock without a
// type connects, but its key exchange fails cleanly; the link stays up and is found as the connected one.
TEST_P(BaseCMDVCModelByKind, FindsAScannedARememberedAndAConnectedLock) {
    const LockKind kind = GetParam();
    auto lock = addSimLock(kind.type, kind.advertised);
    const std::string ip = ipOf(lock);
    bool scanned = false;
    // Nothing known yet: a scan, which stops once the lock is seen.
    auto device = findWith(ip, false, &scanned);
    ASSERT_TRUE(device);
    EXPECT_TRUE(scanned);
    EXPECT_FALSE(service->bleCoreService()->isScaning());
    EXPECT_EQ(device->lockType, kind.advertised ? std::optional<int>(kind.type) : std::nullopt);
    // Remembered from that scan: no new scan with the flag false.
    EXPECT_EQ(findWith(ip, false, &scanned), device);
    EXPECT_FALSE(scanned);
    // Connected: found without a scan even with the flag true.
    Outcome outcome;
    auto [ok, error] = connect(outcome);
    EXPECT_EQ(ok, kind.advertised);
    EXPECT_EQ(lock->engine().hasSharedValue(), kind.advertised && kind.type == 16);
    if (!kind.advertised) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "SecretExchangeFail");
    }
    auto connected = service->connectedDevice();
    ASSERT_TRUE(connected);
    EXPECT_EQ(findWith(ip, true, &scanned), connected);
    EXPECT_FALSE(scanned);
    runFor(5);
    EXPECT_EQ(outcome.calls.size(), 1u);  // the connect completion ran once
}

INSTANTIATE_TEST_SUITE_P(LockKinds, BaseCMDVCModelByKind, testing::ValuesIn(kLockKinds), lockKindName);

TEST_F(BaseCMDVCModelTest, AScanThatTimesOutFindsNothing) {
    bool scanned = false;
    EXPECT_FALSE(findWith("10.9.9.9", true, &scanned));
    EXPECT_FALSE(service->bleCoreService()->isScaning());
}

TEST_F(BaseCMDVCModelTest, ASecondFindDropsTheFirstCompletion) {
    auto lock = addSimLock(1);
    int first = 0, second = 0;
    model->findLockForIpString(ipOf(lock), true, [&] { ++first; });
    model->findLockForIpString(ipOf(lock), true, [&] { ++second; });
    runUntil([&] { return second > 0; }, 30);
    runFor(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// Lock types 1, 16 and 32 and a lock without a type: who runs the key exchange and how it ends.
TEST_F(BaseCMDVCModelTest, ConnectsByLockType) {
    struct Case {
        int type;
        bool advertised;
        bool ok;
        bool exchanged;
    };
    std::uint32_t n = 20;
    for (const auto& c : std::vector<Case>{{1, true, true, false},
                                           {16, true, true, true},
                                           {32, true, true, false},
                                           {16, false, false, false}}) {
        auto lock = addSimLock(c.type, c.advertised, n++);
        ASSERT_TRUE(findWith(ipOf(lock), true)) << c.type;
        Outcome outcome;
        auto [ok, error] = connect(outcome);
        EXPECT_EQ(ok, c.ok) << c.type;
        EXPECT_EQ(lock->engine().hasSharedValue(), c.exchanged) << c.type;
        if (!c.ok) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, "SecretExchangeFail");
        }
        Outcome closed;
        model->disConnectionLockForFinish(closed.ended());
        runUntil([&] { return !closed.calls.empty(); }, 10);
        radio->remove(lock);
        runFor(0.5);
    }
}

TEST_F(BaseCMDVCModelTest, TheCurrentLockKindSetsTheType) {
    auto lock = addSimLock(16);
    auto device = findWith(ipOf(lock), true);
    ASSERT_TRUE(device);
    makeCurrentLockOfKind("1");
    device->lockType = 16;
    Outcome outcome;
    // Kind "1": type 1, no exchange (the lock, which wants frames, then refuses packets).
    EXPECT_TRUE(connect(outcome).first);
    EXPECT_EQ(device->lockType, 1);
    EXPECT_FALSE(lock->engine().hasSharedValue());
    // Already connected: at once, without an exchange.
    makeCurrentLockOfKind("2");
    Outcome again;
    model->connectLock(device, again.handler());
    ASSERT_EQ(again.calls.size(), 1u);
    EXPECT_TRUE(again.calls[0].first);
    EXPECT_EQ(device->lockType, 16);
    EXPECT_FALSE(lock->engine().hasSharedValue());
}

class BaseCMDVCModelByType : public BaseCMDVCModelTest, public testing::WithParamInterface<int> {};

// The road of a relayed command: find, connect, command values, relay, reply, end keeping the link.
TEST_P(BaseCMDVCModelByType, RelaysAServerCommandAndEndsKeepingTheLink) {
    auto lock = addSimLock(GetParam());
    const std::string ip = ipOf(lock);
    ASSERT_TRUE(findWith(ip, false));
    Outcome outcome;
    ASSERT_TRUE(connect(outcome).first);
    CMD_VALUES values;
    values.lock_id = lock->engine().state().address;
    sc::Password password;
    password.kind = sc::kFunctionPassword;
    password.digits = "24681357";
    auto record = std::make_shared<KeyCMDModel>();
    std::string text = base64Encode(*sc::setPassword(values, password));
    text.insert(10, "\r\n");  // server text with a line break still decodes
    record->command = text;
    model->currentcmdModel = record;
    auto bytes = BaseCMDVCModel::getActionCommandDataFor(record);
    ASSERT_TRUE(bytes);
    BaseCMDVCModel::initializeBleCmdHelperForLockIp(ip);
    Reply reply;
    BleCmdHelper::sendResetCmd(bytes, service, reply.handler());
    auto ack = await(reply);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->cmdType(), 0x2005);
    EXPECT_EQ(ack->status(), 0);
    EXPECT_EQ(lock->engine().state().passwords.begin()->second.digits, "24681357");

    Outcome end;
    model->disConnectionLockForActionSuccess(true, end.ended());
    ASSERT_EQ(end.calls.size(), 1u);
    EXPECT_TRUE(end.calls[0].first);
    EXPECT_FALSE(model->currentcmdModel);
    EXPECT_TRUE(model->currentLock());
    EXPECT_TRUE(lock->isConnected());
    // A drop after the end is not reported to the connect completion.
    lock->setAdvertising(false);  // gone: no reconnection either
    radio->dropLink(lock, bt::ErrorPeripheralDisconnected);
    runFor(5);
    EXPECT_EQ(outcome.calls.size(), 1u);
    EXPECT_FALSE(model->currentLock());
}

INSTANTIATE_TEST_SUITE_P(LockTypes, BaseCMDVCModelByType, testing::Values(1, 16, 32), lockTypeName);

TEST_F(BaseCMDVCModelTest, ALinkDropBeforeTheEndIsReportedOnce) {
    auto lock = addSimLock(1);
    ASSERT_TRUE(findWith(ipOf(lock), false));
    Outcome outcome;
    ASSERT_TRUE(connect(outcome).first);
    lock->setAdvertising(false);  // gone: no reconnection either
    radio->dropLink(lock, bt::ErrorPeripheralDisconnected);
    runFor(5);
    ASSERT_EQ(outcome.calls.size(), 2u);
    EXPECT_FALSE(outcome.calls[1].first);
    EXPECT_FALSE(model->currentLock());
}

// Nothing to connect fails without a reason of the link: the logs and messages see no error.
TEST_F(BaseCMDVCModelTest, NoDeviceFailsWithoutALinkReason) {
    std::optional<platform::Status> connected;
    model->connectLock(nullptr, [&](platform::Status done) { connected = done; });
    ASSERT_TRUE(connected);
    ASSERT_FALSE(*connected);
    EXPECT_TRUE(platform::quiet(*connected));
    EXPECT_FALSE(platform::reasonOf(*connected));  // what the logs are given
}

TEST_F(BaseCMDVCModelTest, EndClosingTheLinkPopsTheScreenOnceAfterTheCompletion) {
    for (bool back : {true, false}) {
        auto lock = addSimLock(1, true, back ? 30 : 31);
        ASSERT_TRUE(findWith(ipOf(lock), false));
        Outcome outcome;
        ASSERT_TRUE(connect(outcome).first);
        model->backForFinish = back;
        const int pops = screens->pops;
        Outcome closed;
        int popsAtCompletion = -1;
        model->disConnectionLockForFinish([&](platform::Result<bool> ended) {
            popsAtCompletion = screens->pops;
            closed.calls.emplace_back(ended.valueOr(false), ended.error());
        });
        ASSERT_TRUE(runUntil([&] { return !closed.calls.empty(); }, 10));
        runFor(1);
        EXPECT_TRUE(closed.calls[0].first);
        EXPECT_EQ(popsAtCompletion, pops);
        EXPECT_EQ(screens->pops, pops + (back ? 1 : 0));
        EXPECT_FALSE(lock->isConnected());
        EXPECT_FALSE(model->currentLock());
        EXPECT_EQ(outcome.calls.size(), 1u);
    }
}

// A flow that closes its link ends once, though a second model connects another lock while that link
// closes and is let go (its screen left) before its connection is made; wherever the link is cut.
TEST_F(BaseCMDVCModelTest, AFlowEndsThoughASecondModelConnectsAndGoesWhileItsLinkCloses) {
    auto lock = addSimLock(1);
    auto other = addSimLock(1, true, 2);
    auto otherDevice = findWith(ipOf(other), false);
    auto device = findWith(ipOf(lock), false);
    ASSERT_TRUE(device && otherDevice);
    Outcome closed;
    LinkCutSweep sweep;
    sweep.run = [&](int) {
        closed.calls.clear();
        Outcome connected;
        model->connectLock(device, connected.handler());
        ASSERT_TRUE(runUntil([&] { return !connected.calls.empty(); }, 60));
        model->disConnectionLockForFinish(closed.ended());
        BaseCMDVCModel::create()->connectLock(otherDevice, nullptr);
        ASSERT_TRUE(runUntil([&] { return !closed.calls.empty(); }, 10));
    };
    sweep.settle = [&](int) {
        runFor(10);
        ASSERT_EQ(closed.calls.size(), 1u);
        EXPECT_FALSE(closed.calls[0].second);
        EXPECT_FALSE(lock->isConnected());
        EXPECT_FALSE(other->isConnected());
    };
    EXPECT_GT(sweep.over(*lock), 3);
}

TEST_F(BaseCMDVCModelTest, EndsWithoutALockOrWhenBorrowing) {
    Outcome none;
    model->disConnectionLockForFinish(none.ended());
    ASSERT_EQ(none.calls.size(), 1u);
    EXPECT_FALSE(none.calls[0].first);
    EXPECT_FALSE(none.calls[0].second);

    auto lock = addSimLock(1);
    ASSERT_TRUE(findWith(ipOf(lock), false));
    Outcome outcome;
    ASSERT_TRUE(connect(outcome).first);
    model->disableDisconnectAfterFinish = true;
    Outcome borrowed;
    model->disConnectionLockForFinish(borrowed.ended());
    ASSERT_EQ(borrowed.calls.size(), 1u);
    EXPECT_FALSE(borrowed.calls[0].first);
    EXPECT_FALSE(model->currentLock());
    runFor(2);
    EXPECT_TRUE(lock->isConnected());
}

TEST_F(BaseCMDVCModelTest, AModelDestroyedHoldingALockDisconnectsIt) {
    auto lock = addSimLock(1);
    ASSERT_TRUE(findWith(ipOf(lock), false));
    Outcome outcome;
    ASSERT_TRUE(connect(outcome).first);
    model.reset();
    runFor(3);
    EXPECT_FALSE(lock->isConnected());
}

TEST_F(BaseCMDVCModelTest, CommandTextAndCommandValues) {
    auto record = std::make_shared<KeyCMDModel>();
    EXPECT_FALSE(BaseCMDVCModel::getActionCommandDataFor(record));
    EXPECT_FALSE(BaseCMDVCModel::getActionCommandDataFor(nullptr));
    record->command = "AQID\nBA==";
    EXPECT_EQ(BaseCMDVCModel::getActionCommandDataFor(record), (BleBytes{1, 2, 3, 4}));
    BaseCMDVCModel::initializeBleCmdHelperForLockIp("0.0.0.0");
    EXPECT_EQ(CN_Quorvex_Locker_Ble_BleCmd::commandValues().lock_id, kBleDefaultLockId);
    BaseCMDVCModel::initializeBleCmdHelperForLockIp("10.1.2.3");
    EXPECT_EQ(CN_Quorvex_Locker_Ble_BleCmd::commandValues().lock_id, 0x0A010203u);
    EXPECT_EQ(BaseCMDVCModel::getMessage("给用户", "调试"), "给用户");
    // Only a lock whose service was not found reads as "no service".
    EXPECT_EQ(BaseCMDVCModel::connectFailureMessage(platform::makeError(103, "发现服务失败")),
              "连接设备无服务");
    EXPECT_EQ(BaseCMDVCModel::connectFailureMessage(platform::makeError(106, "中断")), "连接设备失败");
    EXPECT_EQ(BaseCMDVCModel::connectFailureMessage(nullptr), "连接设备失败");
}

// The check a lock's screen makes as it loads: a state the phone has reported that is not on is told,
// with its alert, and leaves the screen; unknown and resetting too, which the phone may stay in.
TEST_F(BaseCMDVCModelTest, AReportedStateThatIsNotOnIsToldAsTheScreenLoads) {
    for (const auto& [name, state, alert] : kNotOn) {
        SCOPED_TRACE(name);
        screens->alerts.clear();
        const int pops = screens->pops;
        radio->setAdapterState(state);
        runFor(0.1);
        EXPECT_FALSE(model->bleAvailable());
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->alerts[0].message, alert);
        EXPECT_EQ(screens->pops, pops + 1);
        radio->setAdapterState(bt::ManagerState::PoweredOn);
        runFor(0.1);
        EXPECT_TRUE(model->bleAvailable());
    }
}

// A central just made (at launch, after an asked-for disconnection) has not reported yet: the check
// waits for its first report and judges that, and a report that never comes within the wait is told
// as unknown. Nothing is told while it waits, and a report of on tells nothing at all (the installer's
// screen at a relaunch without network).
TEST_F(BaseCMDVCModelTest, AStateNotReportedYetIsAwaitedAndThenJudged) {
    struct Case {
        const char* name;
        std::optional<bt::ManagerState> report;  // none: no report within the wait
        const char* alert;                       // none: nothing told, the screen stays
    };
    std::vector<Case> cases = {{"on", bt::ManagerState::PoweredOn, nullptr},
                               {"no report in time", std::nullopt, "蓝牙服务出现异常，请稍后重试"}};
    for (const auto& [name, state, alert] : kNotOn) cases.push_back({name, state, alert});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens->alerts.clear();
        const int pops = screens->pops;
        radio->setAdapterState(c.report.value_or(bt::ManagerState::PoweredOn));
        runFor(0.1);
        screens->alerts.clear();
        // The adapter reports to a central made now at once, or long after the wait.
        radio->timing.stateReport = c.report ? 0 : 10 * BleService::kFirstStateWait;
        service->bleCoreService()->setCentralManager(nullptr);
        service->bleCoreService()->centralManager();
        EXPECT_FALSE(model->bleAvailable());
        EXPECT_TRUE(screens->alerts.empty());
        EXPECT_EQ(screens->pops, pops);
        runFor(BleService::kFirstStateWait + 0.01);
        if (c.alert) {
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->alerts[0].message, c.alert);
            EXPECT_EQ(screens->pops, pops + 1);
        } else {
            EXPECT_TRUE(screens->alerts.empty()) << screens->alerts[0].message;
            EXPECT_EQ(screens->pops, pops);
        }
        // The late report tells nothing more.
        runFor(10 * BleService::kFirstStateWait);
        EXPECT_EQ(screens->alerts.size(), c.alert ? 1u : 0u);
        radio->timing.stateReport = 0;
        radio->setAdapterState(bt::ManagerState::PoweredOn);
        runFor(0.1);
        EXPECT_TRUE(model->bleAvailable());
    }
}

TEST_F(BaseCMDVCModelTest, BleUnavailablePopsTheScreen) {
    EXPECT_TRUE(model->bleAvailable());
    EXPECT_EQ(screens->pops, 0);
    radio->setAdapterState(bt::ManagerState::PoweredOff);
    runFor(0.1);
    EXPECT_FALSE(model->bleAvailable());
    EXPECT_EQ(screens->pops, 1);
}
