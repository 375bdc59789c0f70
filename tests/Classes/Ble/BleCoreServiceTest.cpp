// The core service: bounded reconnects, set-up retries, link loss, orderly disconnection.
#include "tests/Classes/Ble/BleLinkFixture.h"

#include "Classes/Ble/BleCoreServiceDeviceManager.h"

using namespace ble_test;

namespace {

// Keeps each set-up result with the loop time at which it arrived, so a test can bound the delay
// even though it only looks after the wait. A null error means that set-up succeeded.
struct DeviceManagerRecorder : BleCoreServicePeripheralDeviceManagerDelegate {
    std::vector<ErrorPtr> started;
    std::vector<platform::Micros> at;
    void bleCoreServicePeripheralDeviceManagerDidStartNotification(BleCoreServicePeripheralDeviceManager&,
                                                                   const BleDevicePtr&, ErrorPtr e) override {
        started.push_back(e);
        at.push_back(platform::RunLoop::main().now());
    }
};

}  // namespace

// Drives the device manager alone, on a central and peripheral made here, so no core service
// retries or drops the link and the raw set-up error can be seen.
TEST_F(BleLinkTest, SetUpThatStallsEndsWithTheSetUpErrorWithinItsTimeOut) {
    struct Case {
        const char* name;
        std::function<void(ReplyingLock&)> spoil;
        const char* text;
    };
    // The code is 6 in each case; only the text tells how far set-up got: no service, no
    // characteristic, or no first value. An empty first value counts as none, hence the same text
    // as for a withheld read.
    const std::vector<Case> cases = {
        {"no lock service", [](ReplyingLock& l) { l.services[0].uuid = "FFE0"; },
         "开启通知超时，发现服务失败"},
        {"no notify characteristic",
         [](ReplyingLock& l) { l.services[0].characteristics.erase(l.services[0].characteristics.begin()); },
         "开启通知超时，发现特征失败"},
        {"read withheld", [](ReplyingLock& l) { l.readAnswer.reset(); }, "开启通知超时"},
        {"empty read", [](ReplyingLock& l) { l.readAnswer = Bytes{}; }, "开启通知超时"},
    };
    std::uint32_t address = 0x0A000200;
    for (const auto& c : cases) {
        auto lock = addLock(1, ++address);
        c.spoil(*lock);
        auto central = bt::CentralManager::create({});
        // A new central reports its state through the run loop, so the loop has to turn before the
        // connect.
        runFor(0.01);
        auto peripheral = bt::Peripheral::forIdentifier(lock->identifier());
        central->connect(peripheral);
        ASSERT_TRUE(runUntil([&] { return peripheral->state() == bt::PeripheralState::Connected; }, 2));
        auto device = std::make_shared<BleDevice>();
        device->setPeripheral(peripheral);
        device->lockType = 1;
        auto dm = BleCoreServiceDeviceManager::create();
        auto recorder = std::make_shared<DeviceManagerRecorder>();
        dm->setDeviceManagerDelegate(recorder);
        const auto start = loop().now();
        dm->setConnectedDevice(device);
        ASSERT_TRUE(runUntil([&] { return !recorder->started.empty(); }, 30)) << c.name;
        ASSERT_TRUE(recorder->started[0]) << c.name;
        EXPECT_EQ(recorder->started[0]->code, 6);
        EXPECT_EQ(recorder->started[0]->domain, c.text) << c.name;
        // The limit comes to 5.5 s, counted from handing over the device and not from the connect.
        EXPECT_LE(recorder->at[0] - start, platform::toMicros(0.3 + 5 + 0.2)) << c.name;
        EXPECT_EQ(dm->connectedDevice(), device);  // held until the core decides
        // With the delegate cleared, late answers from the peripheral no longer reach the manager
        // that gave up.
        EXPECT_FALSE(peripheral->delegate());
        radio->remove(lock);
    }
}

// The give-up says why: a lock whose service never showed (103) is told from one that never answered
// on it (104).
TEST_F(BleLinkTest, ReconnectsAreBoundedAfterSetUpRetriesAndOneCycle) {
    struct Case {
        const char* name;
        std::function<void(ReplyingLock&)> spoil;
        int code;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"first value withheld", [](ReplyingLock& l) { l.readAnswer.reset(); }, 104, "开启通知失败"},
        {"no lock service", [](ReplyingLock& l) { l.services[0].uuid = "FFE0"; }, 103, "发现服务失败"},
        {"discovery fails",
         [](ReplyingLock& l) { l.faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks; }, 103,
         "发现服务失败"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number and the text name the same lock: for n = 1, 0x0A000301 is 10.0.3.1.
        auto lock = addLock(1, 0x0A000300u + static_cast<std::uint32_t>(++n));
        auto device = find("10.0.3." + std::to_string(n));
        ASSERT_TRUE(device);
        // The lock's service found on an earlier link of the device does not count for this one.
        Calls first, ended;
        // A complete good link comes first, and the lock ends it, so the device has had its
        // service found once before the spoiled attempt.
        service->connect(device, first.deviceHandler(), ended.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !first.device.empty(); }, 10));
        ASSERT_FALSE(first.device[0].second);
        lock->disconnect();
        ASSERT_TRUE(runUntil([&] { return !ended.device.empty(); }, 10));
        // The good link is already in the lock's count, so the spoiled links are measured from
        // here.
        const int connectsBefore = lock->connects;

        // Spoiled only now, since the find and the first link need a working lock.
        c.spoil(*lock);
        Calls calls;
        service->connect(device, calls.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !calls.device.empty(); }, 120));
        EXPECT_EQ(calls.lastCode(), c.code);
        EXPECT_EQ(calls.device[0].second->domain, c.text);
        // Each set-up retry is a new link. Where discovery fails, the fault lasts for exactly this
        // many links, so one link too many would get a working set-up and show up in the count.
        EXPECT_EQ(lock->connects - connectsBefore, BleCoreService::kSetUpLinks);
        // A long wait after the give-up: a reconnect still pending would add a link or a second
        // completion.
        runFor(120);
        EXPECT_EQ(calls.device.size(), 1u);
        EXPECT_EQ(lock->connects - connectsBefore, BleCoreService::kSetUpLinks);
        EXPECT_FALSE(lock->isConnected());
        radio->remove(lock);
    }
}

TEST_F(BleLinkTest, OutOfRangeLockFailsAfterThreeReconnects) {
    auto lock = addLock();
    auto device = find();
    ASSERT_TRUE(device);
    // Moved away only after the find, which has to hear the lock advertise.
    lock->setDistance(100);
    Calls calls;
    const auto start = loop().now();
    service->connect(device, calls.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.device.empty(); }, 60));
    EXPECT_EQ(calls.lastCode(), -102);
    EXPECT_EQ(calls.device[0].second->domain, "连接门锁超时");
    // 4.2 s per attempt, 0.4 to 0.5 s after each failure (the fourth finds the counter used up).
    const double elapsed = platform::toSeconds(calls.at[0] - start);
    // The first attempt and three reconnects make four time-outs, 16.8 s. With the four waits, the
    // total lies between 18.4 s and 18.81 s.
    EXPECT_GE(elapsed, 4 * 4.2 + 4 * 0.4);
    EXPECT_LE(elapsed, 4 * 4.2 + 4 * 0.5 + 0.01);
    // The fourth failure is counted too, though no attempt follows it.
    EXPECT_EQ(device->autoConnectCount, 4u);
    runFor(30);
    EXPECT_EQ(calls.device.size(), 1u);
}

// An end made by the lock itself counts as final: the interrupt handler gets 106 and the link
// count stays at 1. A link lost by time-out takes the other road, in the next test.
TEST_F(BleLinkTest, IdleLinkEndedByTheLockIsReportedAndNotReconnected) {
    auto lock = addLock();
    auto device = find();
    Calls connect, interrupt;
    service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
    lock->disconnect();
    ASSERT_TRUE(runUntil([&] { return !interrupt.device.empty(); }, 5));
    EXPECT_EQ(interrupt.lastCode(), 106);
    runFor(10);
    EXPECT_EQ(lock->connects, 1);
}

TEST_F(BleLinkTest, IdleLinkLostOtherwiseIsReconnectedAtOnce) {
    auto lock = addLock();
    auto device = find();
    Calls connect, interrupt;
    service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
    radio->dropLink(lock);  // connection time-out, not an exchange
    ASSERT_TRUE(runUntil([&] { return lock->connects == 2; }, 5));
    // The loss stays hidden from the caller as long as the reconnect succeeds.
    EXPECT_TRUE(interrupt.device.empty());
    // The lock counts a link before its set-up is done, so the test waits for the new
    // subscription; without it a reply could not be delivered.
    ASSERT_TRUE(runUntil([&] { return lock->isSubscribed("FFF1"); }, 6));
    Calls calls;
    runFor(0.2);
    // The request goes out without a second connect call, which shows that the service has taken
    // up the new link by itself.
    service->send(requestPacket(4), calls.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !calls.reply.empty(); }, 10));
    EXPECT_FALSE(calls.reply[0].second);
}

TEST_F(BleLinkTest, OrderlyDisconnectReplacesTheCentralAndScansAgain) {
    addLock();
    auto device = find();
    ASSERT_TRUE(device);
    auto core = service->bleCoreService();
    auto before = core->centralManager();
    Calls connect, interrupt;
    service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
    // A clean end nobody asked for through the service reaches the interrupt handler.
    core->cancleconnect(device);
    ASSERT_TRUE(runUntil([&] { return !interrupt.device.empty(); }, 5));
    EXPECT_EQ(interrupt.device[0].first, device);
    EXPECT_FALSE(interrupt.device[0].second);
    EXPECT_NE(core->centralManager(), before);
    // The old scan results go with the old central, so a device listed after this point can only
    // come from the new scan.
    EXPECT_TRUE(core->devicesForScaned().empty());
    ASSERT_TRUE(runUntil([&] { return core->isScaning() && !core->devicesForScaned().empty(); }, 2));
}

// The cancel falls in the gap between two attempts, when there is no link to cut and only the
// scheduled reconnect to call off. The caller still gets its completion, with the error of the
// attempt that timed out.
TEST_F(BleLinkTest, CancelWhileAReconnectIsScheduledReportsInsteadOfConnecting) {
    auto lock = addLock();
    auto device = find();
    lock->setDistance(100);
    Calls calls;
    service->connect(device, calls.deviceHandler());
    // 4.25 s lies after the time-out at 4.2 s and before the earliest reconnect at 4.6 s.
    runFor(4.25);  // the first attempt timed out; the reconnect waits 0.4 to 0.5 s
    service->bleCoreService()->cancleconnect(device);
    // Back in range, the lock would accept a reconnect, so zero links below means that none was
    // tried and not that one failed.
    lock->setDistance(1);
    ASSERT_TRUE(runUntil([&] { return !calls.device.empty(); }, 5));
    EXPECT_EQ(calls.lastCode(), -102);
    EXPECT_EQ(lock->connects, 0);
}

TEST_F(BleLinkTest, CustomScanTimeOutHoldsForLaterManagers) {
    auto core = service->bleCoreService();
    core->setCustomScanWaitingTimeOut(30);
    EXPECT_EQ(core->centralManager()->scanWaittingTimeoutTime(), 30);
    // Dropping the central makes the next call create a new one, which must receive the time-out
    // kept by the core.
    core->setCentralManager(nullptr);
    EXPECT_EQ(core->centralManager()->scanWaittingTimeoutTime(), 30);
}
