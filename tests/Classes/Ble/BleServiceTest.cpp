// The BleService facade: error mapping, adapter states, one pending handler per kind.
#include "tests/Classes/Ble/BleLinkFixture.h"

using namespace ble_test;

TEST(BleServiceErrors, CoreCodesMapByCodeAlone) {
    struct Case {
        int code;
        int mapped;
        const char* message;
    };
    for (const auto& c : std::vector<Case>{{0, 1, "扫描设备超时"},
                                           {1, 1, "停止扫描门锁"},
                                           {2, -102, "连接门锁失败"},
                                           {3, -102, "连接门锁超时"},
                                           {4, 103, "发现服务失败"},
                                           {5, 103, "发现服务失败"},
                                           {6, 104, "开启通知失败"},
                                           {7, 107, "发送指令超时"},
                                           {8, 108, "接收指令超时"},
                                           {-1, -1, "keep"},
                                           {9, 9, "keep"},
                                           {106, 106, "keep"}}) {
        ErrorPtr e = platform::makeError(c.code, "keep", "extra");
        BleService::exchangeBleCoreServiceErrorToBleServiceError(e);
        EXPECT_EQ(e->code, c.mapped);
        EXPECT_EQ(e->domain, c.message);
    }
    ErrorPtr none;
    BleService::exchangeBleCoreServiceErrorToBleServiceError(none);
    EXPECT_FALSE(none);
}

TEST_F(BleLinkTest, AdapterStateAlertsAndErrors) {
    struct Case {
        int state;
        const char* alert;
        int code;
        const char* message;
    };
    for (const auto& c :
         std::vector<Case>{{0, "蓝牙服务出现异常，请稍后重试", -201, "手机蓝牙状态未知"},
                           {1, "蓝牙服务出现异常，请稍后重试", -202, "手机蓝牙转态重置中"},
                           {2, "当前设备不支持蓝牙", -203, "手机不支持蓝牙"},
                           {3, "当前应用未得到蓝牙认证，请添加当前设备蓝牙认证", -204, "手机应用未认证蓝牙"},
                           {4, "请到\"设置->蓝牙\"中打开蓝牙", -205, "手机蓝牙已关闭"},
                           {7, "蓝牙服务出现异常，请稍后重试", -201, "手机蓝牙状态未知"}}) {
        EXPECT_FALSE(BleServiceUtil::checkBleAvailableForState(c.state));
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->alerts[0].title, "提示");
        EXPECT_EQ(screens->alerts[0].message, c.alert);
        EXPECT_EQ(screens->alerts[0].buttons, std::vector<std::string>{"确定"});
        screens->pressAlert();
        // Only the powered-off alert leads to the Bluetooth settings.
        EXPECT_EQ(screens->openedURLs.size(), c.state == 4 ? 1u : 0u);
        if (c.state == 4) {
            EXPECT_EQ(screens->openedURLs[0], "prefs:root=Bluetooth");
        }
        screens->openedURLs.clear();
        auto e = BleServiceUtil::errorForBleServiceCentralManagerState(c.state);
        EXPECT_EQ(e->code, c.code);
        EXPECT_EQ(e->domain, c.message);
    }
    EXPECT_TRUE(BleServiceUtil::checkBleAvailableForState(5));
    EXPECT_FALSE(BleServiceUtil::errorForBleServiceCentralManagerState(5));
    EXPECT_TRUE(screens->alerts.empty());
}

TEST_F(BleLinkTest, ScanWithBluetoothOffWaitsForPowerOn) {
    addLock();
    radio->setAdapterState(bt::ManagerState::PoweredOff);
    runFor(0.01);
    std::vector<std::pair<std::size_t, ErrorPtr>> updates;
    service->scanMorvanesUpdateHandle([&](platform::Result<std::vector<BleDevicePtr>> devices) {
        updates.emplace_back(devices ? devices->size() : 0, devices.error());
    });
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].second->code, -205);
    EXPECT_EQ(screens->lastAlertMessage(), "请到\"设置->蓝牙\"中打开蓝牙");
    EXPECT_TRUE(service->cancelSendData());
    radio->setAdapterState(bt::ManagerState::PoweredOn);
    ASSERT_TRUE(runUntil([&] { return updates.size() > 1; }, 2));
    EXPECT_EQ(updates[1].first, 1u);
    EXPECT_FALSE(updates[1].second);
    EXPECT_FALSE(service->cancelSendData());

    // The scan time-out answers with code 1 and keeps the handler.
    ASSERT_TRUE(runUntil([&] { return updates.back().second != nullptr; }, 15));
    EXPECT_EQ(updates.back().second->code, 1);
    EXPECT_EQ(updates.back().second->domain, "扫描设备超时");

    // Another state first: answered with its error and dropped.
    radio->setAdapterState(bt::ManagerState::Resetting);
    runFor(0.01);
    EXPECT_EQ(updates.back().second->code, -202);
    const auto count = updates.size();
    radio->setAdapterState(bt::ManagerState::PoweredOn);
    runFor(1);
    EXPECT_EQ(updates.size(), count);
}

TEST_F(BleLinkTest, ConnectRefusalsAndDisconnectWithoutDevice) {
    addLock();
    Calls none;
    service->connect(nullptr, none.deviceHandler());
    ASSERT_EQ(none.device.size(), 1u);
    EXPECT_EQ(none.lastCode(), -105);
    EXPECT_EQ(none.device[0].second->domain, "连接门锁不能为空");

    auto device = connectLock();
    ASSERT_TRUE(device);
    Calls again, interrupt;
    service->connect(device, again.deviceHandler(), interrupt.deviceHandler());
    ASSERT_EQ(again.device.size(), 1u);
    EXPECT_EQ(again.lastCode(), 101);
    EXPECT_EQ(again.device[0].second->domain, "门锁已连接。");
    // Both handlers were dropped: a later end of the link reaches neither.
    radio->dropLink(radio->peripheral(device->identifier()), bt::ErrorPeripheralDisconnected);
    runFor(1);
    EXPECT_TRUE(interrupt.device.empty());

    Calls gone;
    service->cancleconnect(nullptr, gone.deviceHandler());
    ASSERT_EQ(gone.device.size(), 1u);
    EXPECT_FALSE(gone.device[0].first);
    EXPECT_FALSE(gone.device[0].second);

    Calls unsent;
    service->send(requestPacket(4), unsent.replyHandler());
    ASSERT_EQ(unsent.reply.size(), 1u);
    EXPECT_EQ(unsent.lastCode(), -104);
    EXPECT_EQ(unsent.reply[0].second->domain, "当前无连接，请先选择要连接的门锁。");
}

TEST_F(BleLinkTest, AskedDisconnectAnswersTheDisconnectHandlerNotTheInterrupt) {
    addLock();
    auto device = find();
    Calls connect, interrupt, disconnect;
    service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
    EXPECT_EQ(connect.device[0].first, device);
    service->cancleconnect(device, disconnect.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !disconnect.device.empty(); }, 5));
    EXPECT_EQ(disconnect.device[0].first, device);
    EXPECT_FALSE(disconnect.device[0].second);
    runFor(1);
    EXPECT_TRUE(interrupt.device.empty());
}

// An asked-for disconnection makes a new central, which learns the adapter's state a moment later: a
// scan or a connection started in that moment (the next flow's step) waits for the state instead of
// failing with "手机蓝牙状态未知" and a Bluetooth alert.
TEST_F(BleLinkTest, AScanOrConnectionRightAfterAnAskedDisconnectionWaitsForTheNewCentralsState) {
    addLock();
    auto device = find();
    for (const bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "scan" : "connect");
        Calls connect;
        service->connect(device, connect.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
        ASSERT_FALSE(connect.device[0].second);
        std::vector<std::pair<std::size_t, ErrorPtr>> updates;
        Calls again;
        service->cancleconnect(device, [&](platform::Result<BleDevicePtr>) {
            if (scan) {
                service->scanMorvanesUpdateHandle([&](platform::Result<std::vector<BleDevicePtr>> devices) {
                    updates.emplace_back(devices ? devices->size() : 0, devices.error());
                });
            } else {
                service->connect(device, again.deviceHandler());
            }
        });
        ASSERT_TRUE(runUntil([&] { return !updates.empty() || !again.device.empty(); }, 10));
        if (scan) {
            EXPECT_FALSE(updates[0].second) << updates[0].second->domain;
            EXPECT_EQ(updates[0].first, 1u);
            service->stopMorvanesScan();
        } else {
            EXPECT_FALSE(again.device[0].second) << again.device[0].second->domain;
            EXPECT_EQ(again.device[0].first, device);
            Calls gone;
            service->cancleconnect(device, gone.deviceHandler());
            ASSERT_TRUE(runUntil([&] { return !gone.device.empty(); }, 5));
        }
        EXPECT_TRUE(screens->alerts.empty());
    }
}

// Nor is a cancel or a send refused in that moment as if Bluetooth were in an unknown state: the new
// central holds no link, so a cancel has nothing to end and a send has no link to go over.
TEST_F(BleLinkTest, ACancelOrSendRightAfterAnAskedDisconnectionIsNotRefusedForTheNewCentralsState) {
    addLock();
    auto device = find();
    Calls connect, gone, cancel, send;
    service->connect(device, connect.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
    service->cancleconnect(device, [&](platform::Result<BleDevicePtr> ended) {
        gone.deviceHandler()(ended);
        service->cancleconnect(device, cancel.deviceHandler());
        service->send(requestPacket(4), send.replyHandler());
    });
    ASSERT_TRUE(runUntil([&] { return !gone.device.empty(); }, 5));
    ASSERT_EQ(cancel.device.size(), 1u);
    EXPECT_FALSE(cancel.device[0].second) << cancel.device[0].second->domain;
    EXPECT_EQ(cancel.device[0].first, device);
    ASSERT_EQ(send.reply.size(), 1u);
    EXPECT_EQ(send.lastCode(), -104);
    EXPECT_TRUE(screens->alerts.empty());
}

// A scan, and a connection of the device, each error they hear kept in order.
struct ScanAndConnect {
    ScanAndConnect(BleService& service, BleDevicePtr device) : service(service), device(std::move(device)) {}
    std::vector<std::function<void()>> both() {
        return {
            [this] {
                service.scanMorvanesUpdateHandle([this](platform::Result<std::vector<BleDevicePtr>> found) {
                    errors.push_back(found.error());
                });
            },
            [this] {
                service.connect(device,
                                [this](platform::Result<BleDevicePtr> d) { errors.push_back(d.error()); });
            }};
    }
    BleService& service;
    BleDevicePtr device;
    std::vector<ErrorPtr> errors;
};

// An adapter that reports its state as unknown is not one that has not reported yet: the scan is
// answered at once, with the state's error and its alert. A central made afterwards (as after an
// asked-for disconnection) waits for its first report, which says unknown too: the scan or connection
// that waited hears it with the same alert.
TEST_F(BleLinkTest, BluetoothInAnUnknownStateAnswersAScanOrConnectionWithItsAlert) {
    addLock();
    auto device = find();
    radio->setAdapterState(bt::ManagerState::Unknown);
    runFor(0.01);
    ScanAndConnect attempts(*service, device);
    auto& errors = attempts.errors;
    for (const auto& attempt : attempts.both()) {
        errors.clear();
        screens->alerts.clear();
        attempt();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0]->code, -201);
        EXPECT_EQ(screens->lastAlertMessage(), "蓝牙服务出现异常，请稍后重试");

        service->bleCoreService()->setCentralManager(nullptr);
        service->bleCoreService()->centralManager();
        screens->alerts.clear();
        attempt();
        EXPECT_EQ(errors.size(), 1u);  // it waits for the report
        ASSERT_TRUE(runUntil([&] { return errors.size() > 1; }, 1));
        EXPECT_EQ(errors[1]->code, -201);
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->lastAlertMessage(), "蓝牙服务出现异常，请稍后重试");
        attempt();
        ASSERT_EQ(errors.size(), 3u);
        EXPECT_EQ(errors[2]->code, -201);
        service->stopMorvanesScan();  // an answered scan keeps its handler
    }
}

// An adapter that never sends a new central its first report: a scan or a connection asked before it
// waits no longer than a screen's check of the state (kFirstStateWait), then hears the state as read
// then (unknown) as from a report: its error, and one alert between it and the check that waited with
// it. Reported at last, the state serves the next attempt.
TEST_F(BleLinkTest, AFirstReportThatNeverComesEndsEachWaitForItAsUnknownWithOneAlert) {
    addLock();
    auto device = find();
    radio->withholdFirstStateReports();
    ScanAndConnect attempts(*service, device);
    auto& errors = attempts.errors;
    for (const bool withCheck : {false, true}) {
        for (const auto& attempt : attempts.both()) {
            SCOPED_TRACE(withCheck ? "with a screen's check" : "alone");
            service->bleCoreService()->setCentralManager(nullptr);
            service->bleCoreService()->centralManager();
            errors.clear();
            screens->alerts.clear();
            int checked = 0;
            if (withCheck) {
                // As a lock's screen checks the state as it loads, the user tapping meanwhile.
                service->whenStateReported([&] {
                    ++checked;
                    service->checkBleAvailable();
                });
                runFor(BleService::kFirstStateWait / 2);
            }
            attempt();
            runFor(BleService::kFirstStateWait / 4);
            EXPECT_TRUE(errors.empty()) << "it waits for the report a moment";
            runFor(BleService::kFirstStateWait);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]->code, -201);
            EXPECT_EQ(checked, withCheck ? 1 : 0);
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->lastAlertMessage(), "蓝牙服务出现异常，请稍后重试");
            runFor(10 * BleService::kFirstStateWait);
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_EQ(screens->alerts.size(), 1u);
        }
    }
    radio->setAdapterState(bt::ManagerState::PoweredOn);
    runFor(0.01);
    screens->alerts.clear();
    EXPECT_TRUE(find());
    EXPECT_TRUE(screens->alerts.empty());
}

// The first report's wait, once over, has read the state: what the central is asked afterwards (a
// screen's check, a scan, a connection) is answered at once as that state (unknown), each with its
// alert, as after a report of it, and waits no more. A screen that closes on the state would otherwise
// close a second after it opens, each time it is opened again, and tell it each time.
TEST_F(BleLinkTest, AStateReadAsTheFirstReportsWaitEndsServesWhatIsAskedAfterIt) {
    addLock();
    auto device = find();
    radio->withholdFirstStateReports();
    service->bleCoreService()->setCentralManager(nullptr);
    service->bleCoreService()->centralManager();
    ScanAndConnect attempts(*service, device);
    auto& errors = attempts.errors;
    attempts.both().front()();
    runFor(2 * BleService::kFirstStateWait);
    ASSERT_EQ(errors.size(), 1u);
    for (const auto& attempt : attempts.both()) {
        errors.clear();
        screens->alerts.clear();
        attempt();
        ASSERT_EQ(errors.size(), 1u) << "it waits for a report again";
        EXPECT_EQ(errors[0]->code, -201);
        ASSERT_EQ(screens->alerts.size(), 1u);
        EXPECT_EQ(screens->lastAlertMessage(), "蓝牙服务出现异常，请稍后重试");
    }
    bool checked = false;
    service->whenStateReported([&] { checked = true; });
    EXPECT_TRUE(checked) << "a screen's check waits for a report again";
    service->stopMorvanesScan();
}

// A link lost while its end was asked for has ended as asked: the disconnect handler hears it, a send
// left without its reply hears the link went, and nothing brings the link back. Lost idle (time-out,
// which the core would otherwise mend with a reconnect) or during an exchange (ended by the lock).
TEST_F(BleLinkTest, ALinkLostWhileItClosesEndsTheAskedDisconnection) {
    struct Case {
        const char* name;
        int code;
        bool exchange;
    };
    for (const auto& c : {Case{"idle, timed out", bt::ErrorConnectionTimeout, false},
                          Case{"during an exchange, ended by the lock", bt::ErrorPeripheralDisconnected, true}}) {
        SCOPED_TRACE(c.name);
        auto lock = addLock();
        auto device = find();
        Calls connect, interrupt, disconnect, reply;
        service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
        if (c.exchange) {
            lock->answer = false;
            service->send(requestPacket(4), reply.replyHandler());
            ASSERT_TRUE(runUntil([&] { return !lock->requests.empty(); }, 5));
        }
        service->cancleconnect(device, disconnect.deviceHandler());
        radio->dropLink(lock, c.code);  // before the disconnection request reaches the lock
        ASSERT_TRUE(runUntil([&] { return !disconnect.device.empty(); }, 5));
        EXPECT_EQ(disconnect.device[0].first, device);
        EXPECT_FALSE(disconnect.device[0].second);
        runFor(10);
        EXPECT_EQ(disconnect.device.size(), 1u);
        EXPECT_TRUE(interrupt.device.empty());
        if (c.exchange) {
            ASSERT_EQ(reply.reply.size(), 1u);
            EXPECT_EQ(reply.lastCode(), 106);
        }
        EXPECT_EQ(lock->connects, 1);
        EXPECT_FALSE(service->connectedDevice());
        radio->remove(lock);
        runFor(1);
    }
}

// Two locks in range, both found: 10.0.0.7 and 10.0.0.8.
class TwoLockLinkTest : public BleLinkTest {
  protected:
    void SetUp() override {
        BleLinkTest::SetUp();
        lock = addLock();
        other = addLock(1, 0x0A000008);
        device = find();
        otherDevice = find("10.0.0.8");
        ASSERT_TRUE(device && otherDevice);
    }
    std::shared_ptr<ReplyingLock> lock, other;
    BleDevicePtr device, otherDevice;
};

// A connection asked for while a link still closes (a screen let its lock go just before) waits for
// the end and then connects, also when the closing link is another lock's; the handlers of the link
// that closes are not the new connection's. The wait is bounded, and Bluetooth switched off or the
// owner's own cancel ends it.
TEST_F(TwoLockLinkTest, AConnectionAskedForWhileALinkClosesWaitsForItsEnd) {
    const auto closing = [](const BleDevicePtr& d) {
        return d->peripheral()->state() == bt::PeripheralState::Disconnecting;
    };
    struct Case {
        const char* name;
        bool sameLock;
        bool waitForDisconnect;  // the closing owner waits for the end
    };
    for (const auto& c : {Case{"the same lock, let go", true, false}, Case{"the same lock, awaited", true, true},
                          Case{"another lock", false, false}}) {
        SCOPED_TRACE(c.name);
        Calls first, disconnect;
        service->connect(device, first.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !first.device.empty(); }, 10));
        ASSERT_FALSE(first.device[0].second);
        service->cancleconnect(device, c.waitForDisconnect ? disconnect.deviceHandler() : nullptr);
        ASSERT_TRUE(closing(device));
        auto next = c.sameLock ? device : otherDevice;
        Calls connect, interrupt;
        service->connect(next, connect.deviceHandler(), interrupt.deviceHandler());
        EXPECT_TRUE(connect.device.empty());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 20));
        EXPECT_FALSE(connect.device[0].second) << connect.device[0].second->domain;
        EXPECT_EQ(connect.device[0].first, next);
        EXPECT_EQ(disconnect.device.size(), c.waitForDisconnect ? 1u : 0u);
        Calls reply;
        service->send(requestPacket(4), reply.replyHandler());
        ASSERT_TRUE(runUntil([&] { return !reply.reply.empty(); }, 10));
        EXPECT_FALSE(reply.reply[0].second);
        EXPECT_TRUE(interrupt.device.empty());
        Calls end;
        service->cancleconnect(next, end.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !end.device.empty(); }, 5));
        runFor(1);
    }
    EXPECT_EQ(lock->connects, 5);
    EXPECT_EQ(other->connects, 1);

    {
        SCOPED_TRACE("Bluetooth switched off meanwhile");
        ASSERT_TRUE(connectLock());
        service->cancleconnect(device, nullptr);
        Calls connect;
        service->connect(device, connect.deviceHandler());
        radio->setAdapterState(bt::ManagerState::PoweredOff);
        runFor(0.01);
        ASSERT_EQ(connect.device.size(), 1u);
        EXPECT_EQ(connect.lastCode(), -205);
        radio->setAdapterState(bt::ManagerState::PoweredOn);
        runFor(10);
        EXPECT_EQ(lock->connects, 6);
    }
    {
        SCOPED_TRACE("the owner cancels it");
        ASSERT_TRUE(connectLock());
        service->cancleconnect(device, nullptr);
        Calls connect, gone;
        service->connect(device, connect.deviceHandler());
        service->cancleconnect(device, gone.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !gone.device.empty(); }, 5));
        runFor(10);
        EXPECT_EQ(lock->connects, 7);
        EXPECT_FALSE(service->connectedDevice());
    }
    {
        SCOPED_TRACE("an end the lock link never hears of");
        // Another central holds the link and lets it go: its end reaches only that central.
        auto central = bt::CentralManager::create({});
        runFor(0.01);
        auto peripheral = device->peripheral();
        central->connect(peripheral);
        ASSERT_TRUE(runUntil([&] { return peripheral->state() == bt::PeripheralState::Connected; }, 2));
        central->cancelPeripheralConnection(peripheral);
        ASSERT_TRUE(closing(device));
        Calls connect;
        service->connect(device, connect.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 30));
        EXPECT_FALSE(connect.device[0].second) << connect.device[0].second->domain;
        EXPECT_EQ(lock->connects, 9);
    }
}

// A connection that waited for a link to close meets the new central the asked-for end made: when
// that one never reports, the connection fails after a screen's check's wait instead of waiting on.
TEST_F(TwoLockLinkTest, AConnectionAfterALinkClosedFailsWhenTheNewCentralNeverReports) {
    Calls first;
    service->connect(device, first.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !first.device.empty(); }, 10));
    ASSERT_FALSE(first.device[0].second);
    radio->withholdFirstStateReports();
    service->cancleconnect(device, nullptr);
    Calls connect;
    service->connect(otherDevice, connect.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); },
                         BleService::kCloseWait + 2 * BleService::kFirstStateWait));
    EXPECT_EQ(connect.lastCode(), -201);
    EXPECT_EQ(screens->lastAlertMessage(), "蓝牙服务出现异常，请稍后重试");
    EXPECT_EQ(other->connects, 0);
    radio->setAdapterState(bt::ManagerState::PoweredOn);
    runFor(0.01);
    Calls again;
    service->connect(otherDevice, again.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !again.device.empty(); }, 10));
    EXPECT_FALSE(again.device[0].second) << again.device[0].second->domain;
}

// Every owner that lets a link go hears its end once, whatever a second owner asks while it closes:
// to connect another lock and give it up before it is made (a model let go of), to let the same link
// go, to clear every handler before letting go of the link (a bind's start), to let go of no lock.
TEST_F(TwoLockLinkTest, EveryOwnerThatLetsALinkGoHearsItsEnd) {
    struct Case {
        const char* name;
        std::function<void(BleService&, Calls& secondEnd)> second;
        BleDevicePtr secondHears;  // the device the second owner's end names
    };
    const std::vector<Case> cases = {
        {"another lock connected and given up",
         [&](BleService& s, Calls& end) {
             s.connect(otherDevice, nullptr);
             s.cancleconnect(otherDevice, end.deviceHandler());
         },
         otherDevice},
        {"the same link let go", [&](BleService& s, Calls& end) { s.cancleconnect(device, end.deviceHandler()); },
         device},
        {"every handler cleared, then the link let go",
         [&](BleService& s, Calls& end) {
             s.clearResopnseHandle();
             s.cancleconnect(s.connectedDevice(), end.deviceHandler());
         },
         device},
        {"no lock let go", [](BleService& s, Calls& end) { s.cancleconnect(nullptr, end.deviceHandler()); },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calls connect;
        service->connect(device, connect.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
        Calls firstEnd, secondEnd;
        service->cancleconnect(device, firstEnd.deviceHandler());
        c.second(*service, secondEnd);
        ASSERT_TRUE(runUntil([&] { return !firstEnd.device.empty(); }, 5));
        runFor(5);
        ASSERT_EQ(firstEnd.device.size(), 1u);
        EXPECT_EQ(firstEnd.device[0].first, device);
        EXPECT_FALSE(firstEnd.device[0].second);
        ASSERT_EQ(secondEnd.device.size(), 1u);
        EXPECT_EQ(secondEnd.device[0].first, c.secondHears);
        EXPECT_FALSE(secondEnd.device[0].second);
        EXPECT_FALSE(service->connectedDevice());
    }
    EXPECT_EQ(lock->connects, 4);
    EXPECT_EQ(other->connects, 0);
}

// A closing link whose end never comes: a connection waiting for it fails once the wait is over,
// kCloseWait seconds after it was asked for, with "连接门锁失败", whichever lock it was for. When the
// link is lost at last, its owner hears its end, and the next connection is made.
TEST_F(TwoLockLinkTest, AConnectionWaitingForALinkThatNeverEndsFailsWhenTheWaitIsOver) {
    for (bool sameLock : {true, false}) {
        SCOPED_TRACE(sameLock ? "the same lock" : "another lock");
        Calls first;
        service->connect(device, first.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !first.device.empty(); }, 10));
        lock->faults.ignoreNextCancels = 1;
        Calls end;
        service->cancleconnect(device, end.deviceHandler());
        const auto next = sameLock ? device : otherDevice;
        Calls connect, interrupt;
        const auto asked = platform::RunLoop::main().now();
        service->connect(next, connect.deviceHandler(), interrupt.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
        EXPECT_EQ(connect.at[0] - asked, platform::toMicros(BleService::kCloseWait));
        ASSERT_TRUE(connect.device[0].second);
        EXPECT_EQ(connect.lastCode(), -102);
        EXPECT_EQ(connect.device[0].second->domain, "连接门锁失败");
        EXPECT_TRUE(end.device.empty());
        EXPECT_TRUE(lock->isConnected());

        radio->dropLink(lock);
        ASSERT_TRUE(runUntil([&] { return !end.device.empty(); }, 5));
        EXPECT_EQ(end.device[0].first, device);
        EXPECT_FALSE(end.device[0].second);
        runFor(1);
        Calls again, gone;
        service->connect(next, again.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !again.device.empty(); }, 20));
        EXPECT_FALSE(again.device[0].second) << again.lastCode();
        service->cancleconnect(next, gone.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !gone.device.empty(); }, 5));
        runFor(1);
        EXPECT_EQ(connect.device.size(), 1u);
        EXPECT_EQ(end.device.size(), 1u);
        EXPECT_TRUE(interrupt.device.empty());
    }
}

TEST_F(BleLinkTest, BluetoothOffDuringAnOperationAnswersThePendingHandlers) {
    addLock();
    auto device = find();
    ASSERT_TRUE(device);
    {
        // With a disconnect handler pending, the interrupt handler is answered too.
        Calls connect, interrupt, disconnect, reply;
        service->connect(device, connect.deviceHandler(), interrupt.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 10));
        service->send(requestPacket(40), reply.replyHandler());
        service->cancleconnect(device, disconnect.deviceHandler());
        radio->setAdapterState(bt::ManagerState::PoweredOff);
        runFor(0.01);
        EXPECT_EQ(reply.lastCode(), -205);
        EXPECT_EQ(disconnect.lastCode(), -205);
        EXPECT_EQ(interrupt.lastCode(), -205);
        EXPECT_TRUE(service->cancelSendData());
        radio->setAdapterState(bt::ManagerState::PoweredOn);
        runFor(0.5);
    }
    {
        // Without one, the interrupt handler is dropped silently.
        addLock(1, 0x0A000008);
        auto other = find("10.0.0.8");
        ASSERT_TRUE(other);
        Calls connect, interrupt;
        service->connect(other, connect.deviceHandler(), interrupt.deviceHandler());
        radio->setAdapterState(bt::ManagerState::PoweredOff);
        runFor(0.01);
        EXPECT_EQ(connect.lastCode(), -205);
        EXPECT_TRUE(interrupt.device.empty());
        radio->setAdapterState(bt::ManagerState::PoweredOn);
        runFor(5);
        EXPECT_TRUE(interrupt.device.empty());
    }
}

TEST_F(BleLinkTest, AReplacedHandlerOfAnotherOwnerIsToldAndOneOfTheSameOwnerIsNot) {
    addLock();
    int ownerA = 0, ownerB = 0;
    std::vector<ErrorPtr> first, second, third;
    service->scanMorvanesUpdateHandle(
        [&](platform::Result<std::vector<BleDevicePtr>> devices) { first.push_back(devices.error()); }, &ownerA);
    service->scanMorvanesUpdateHandle(
        [&](platform::Result<std::vector<BleDevicePtr>> devices) { second.push_back(devices.error()); }, &ownerB);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->code, 102);
    EXPECT_EQ(first[0]->domain, "当前已连接，并在通讯中，请稍后在试。");
    // The same owner again: its earlier search is replaced silently.
    service->scanMorvanesUpdateHandle(
        [&](platform::Result<std::vector<BleDevicePtr>> devices) { third.push_back(devices.error()); }, &ownerB);
    EXPECT_TRUE(second.empty());
    runFor(0.2);
    EXPECT_FALSE(third.empty());
    // A handler that has been answered already is replaced silently too.
    service->scanMorvanesUpdateHandle([](platform::Result<std::vector<BleDevicePtr>>) {}, &ownerA);
    EXPECT_TRUE(std::all_of(third.begin(), third.end(), [](const ErrorPtr& e) { return !e; }));
    service->stopMorvanesScan();

    auto device = find();
    Calls a, aInterrupt, b;
    service->connect(device, a.deviceHandler(), aInterrupt.deviceHandler(), &ownerA);
    service->connect(device, b.deviceHandler(), &ownerB);
    ASSERT_EQ(a.device.size(), 1u);
    EXPECT_EQ(a.lastCode(), 102);
    ASSERT_TRUE(runUntil([&] { return !b.device.empty(); }, 10));
    EXPECT_FALSE(b.device[0].second);
    EXPECT_TRUE(aInterrupt.device.empty());  // replaced interrupt handlers are dropped silently
}

TEST_F(BleLinkTest, DebugLinesGoToStandardErrorWithoutFrameBytes) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    lock->replyData = Bytes(16, 0xAB);
    platform::Settings::shared().set("bleDebugLog", "1");
    platform::Settings::shared().set("bundleIdentifier", "cn.quorvex.locker.dev");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Calls calls;
    service->send(requestPacket(4), calls.replyHandler());
    runUntil([&] { return !calls.reply.empty(); }, 5);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(out.empty());
    EXPECT_NE(err.find(" BLE]: 发送 31 字节"), std::string::npos) << err;
    EXPECT_NE(err.find("47 字节"), std::string::npos);
    for (const char* bytes : {"ab ab", "abab", "AB AB", "ABAB", "5a5a", "5A5A", "5a 5a", "5A 5A"}) {
        EXPECT_EQ(err.find(bytes), std::string::npos) << bytes;
    }

    // Nothing in the production build.
    platform::Settings::shared().set("bundleIdentifier", platform::Bundle::kProductionIdentifier);
    testing::internal::CaptureStderr();
    Calls quiet;
    service->send(requestPacket(4), quiet.replyHandler());
    runUntil([&] { return !quiet.reply.empty(); }, 5);
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
}

// A set-up given up (the lock's service never found) leaves its link closing on the core's own
// cancel: an owner that lets it go at that moment still hears its end, and the lock connects again.
TEST_F(BleLinkTest, LettingGoOfALinkWhoseSetUpWasGivenUpHearsItsEnd) {
    auto lock = addLock();
    auto device = find();
    ASSERT_TRUE(device);
    lock->faults.failDiscoveryOnNextLinks = BleCoreService::kSetUpLinks;
    Calls connect, disconnect;
    service->connect(device, [&](platform::Result<BleDevicePtr> link) {
        connect.deviceHandler()(link);
        service->cancleconnect(service->connectedDevice(), disconnect.deviceHandler());
    });
    ASSERT_TRUE(runUntil([&] { return !connect.device.empty(); }, 120));
    EXPECT_EQ(connect.lastCode(), 103);
    ASSERT_TRUE(runUntil([&] { return !disconnect.device.empty(); }, 5));
    EXPECT_FALSE(disconnect.device[0].second);
    runFor(10);
    EXPECT_EQ(disconnect.device.size(), 1u);
    EXPECT_FALSE(lock->isConnected());
    Calls again;
    service->connect(device, again.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !again.device.empty(); }, 10));
    EXPECT_EQ(again.device[0].first, device);
}

TEST_F(BleLinkTest, DisconnectingALinkThatIsNotUpAnswersAtOnce) {
    auto lock = addLock();
    auto device = find();
    ASSERT_TRUE(device);
    // Still connecting.
    lock->setDistance(100);
    Calls connect, disconnect;
    service->connect(device, connect.deviceHandler());
    runFor(1);
    service->cancleconnect(device, disconnect.deviceHandler());
    ASSERT_EQ(disconnect.device.size(), 1u);
    EXPECT_EQ(disconnect.device[0].first, device);
    EXPECT_FALSE(disconnect.device[0].second);
    lock->setDistance(1);
    runFor(10);
    EXPECT_EQ(lock->connects, 0);

    // Already lost.
    Calls again, interrupt, gone;
    service->connect(device, again.deviceHandler(), interrupt.deviceHandler());
    ASSERT_TRUE(runUntil([&] { return !again.device.empty(); }, 10));
    lock->disconnect();
    ASSERT_TRUE(runUntil([&] { return !interrupt.device.empty(); }, 5));
    service->cancleconnect(device, gone.deviceHandler());
    ASSERT_EQ(gone.device.size(), 1u);
    EXPECT_FALSE(gone.device[0].second);
}

// Every send hears exactly one answer, also when its answer can no longer come the usual way: a newer
// send pushes aside one whose failure is still on its way (a frame that cannot be written), and an
// orderly end of the link leaves one without its reply.
TEST_F(BleLinkTest, EverySendHearsExactlyOneAnswer) {
    auto lock = addLock();
    auto device = connectLock();
    ASSERT_TRUE(device);
    {
        SCOPED_TRACE("pushed aside");
        Calls first, newer;
        service->send({}, first.replyHandler());
        service->send(requestPacket(4), newer.replyHandler());
        ASSERT_EQ(first.reply.size(), 1u);
        EXPECT_EQ(first.lastCode(), 102);
        ASSERT_TRUE(runUntil([&] { return !newer.reply.empty(); }, 10));
        runFor(10);
        EXPECT_EQ(first.reply.size(), 1u);
        ASSERT_EQ(newer.reply.size(), 1u);
        EXPECT_FALSE(newer.reply[0].second);
        EXPECT_TRUE(newer.reply[0].first);
    }
    {
        SCOPED_TRACE("link ended");
        lock->answer = false;
        Calls pending, disconnect;
        service->send(requestPacket(4), pending.replyHandler());
        ASSERT_TRUE(runUntil([&] { return lock->requests.size() == 2; }, 5));
        service->cancleconnect(device, disconnect.deviceHandler());
        ASSERT_TRUE(runUntil([&] { return !disconnect.device.empty(); }, 5));
        runFor(10);
        ASSERT_EQ(pending.reply.size(), 1u);
        EXPECT_EQ(pending.lastCode(), 106);
        EXPECT_EQ(pending.reply[0].second->domain, "当前连接的门锁中断连接");
        EXPECT_FALSE(disconnect.device[0].second);
    }
}

// A frame for a device the link does not hold is not written; its failure, still on its way when a newer
// send starts, belongs to the frame it was for and not to the newer sender.
TEST_F(BleLinkTest, AFrameForAnotherDeviceDoesNotAnswerANewerSend) {
    auto lock = addLock();
    ASSERT_TRUE(connectLock());
    Calls newer;
    service->bleCoreService()->writeValue(requestPacket(4), std::make_shared<BleDevice>());
    service->send(requestPacket(4), newer.replyHandler());
    ASSERT_TRUE(runUntil([&] { return !newer.reply.empty(); }, 10));
    runFor(10);
    ASSERT_EQ(newer.reply.size(), 1u);
    EXPECT_FALSE(newer.reply[0].second) << newer.lastCode();
    EXPECT_TRUE(newer.reply[0].first);
}
