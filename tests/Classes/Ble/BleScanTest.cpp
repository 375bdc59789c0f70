// Scanning and advertisements: the central side of the lock link.
#include "tests/Classes/Ble/BleLinkFixture.h"

#include "Classes/Ble/BleCoreServiceCentralManager.h"
#include "Platform/Foundation/Preferences.h"

using namespace ble_test;

namespace {

// Keeps the manager's delegate calls in order, with loop times for scan updates and failed
// connections so that tests can measure the time-outs. A scan update without an error is an
// advertisement; one with an error is the scan timing out.
struct CentralRecorder : BleCoreServiceCentralManagerDelegate {
    std::vector<int> states;
    std::vector<ErrorPtr> scanUpdates;
    std::vector<platform::Micros> scanUpdateTimes;
    std::vector<std::pair<BleDevicePtr, ErrorPtr>> connected, failed, disconnected;
    std::vector<platform::Micros> failedTimes;
    void bleCoreServiceCentralManagerDidUpdataState(BleCoreServiceCentralManager&, int s) override {
        states.push_back(s);
    }
    void bleCoreServiceCentralManagerDidUpdataScanDeviceError(BleCoreServiceCentralManager&,
                                                              ErrorPtr e) override {
        scanUpdates.push_back(e);
        scanUpdateTimes.push_back(platform::RunLoop::main().now());
    }
    void bleCoreServiceCentralManagerDidConnectedDevice(BleCoreServiceCentralManager&,
                                                        const BleDevicePtr& d) override {
        connected.emplace_back(d, nullptr);
    }
    void bleCoreServiceCentralManagerDidFailToConnectDevice(BleCoreServiceCentralManager&,
                                                            const BleDevicePtr& d, ErrorPtr e) override {
        failed.emplace_back(d, e);
        failedTimes.push_back(platform::RunLoop::main().now());
    }
    void bleCoreServiceCentralManagerDidDisconnectDevice(BleCoreServiceCentralManager&, const BleDevicePtr& d,
                                                         ErrorPtr e) override {
        disconnected.emplace_back(d, e);
    }
    // Counts only the updates that carry an error: for {null, null, error} it returns 1.
    int scanErrors() const {
        int n = 0;
        for (auto& e : scanUpdates) n += e != nullptr;
        return n;
    }
};

// Drives a central manager of its own on the base fixture's simulated radio, so the delegate calls
// are seen directly, before BleService maps their error codes.
class BleScanTest : public BleLinkTest {
  protected:
    void SetUp() override {
        BleLinkTest::SetUp();
        recorder = std::make_shared<CentralRecorder>();
        manager = BleCoreServiceCentralManager::create();
        manager->setCentralManagerDelegate(recorder);
        // A new central learns the adapter's state only once the loop runs; the tests start from a
        // manager that already knows it.
        runFor(0.01);
    }
    // A peripheral with nothing but the given advertisement, unlike ReplyingLock, which also has
    // services. It is returned so that a test can change the advertisement during a scan or take
    // the peripheral off the radio.
    std::shared_ptr<bt::SimulatedPeripheral> advertiser(std::vector<std::string> services,
                                                        std::optional<Bytes> data) {
        auto p = std::make_shared<bt::SimulatedPeripheral>();
        p->advertisement.serviceUUIDs = std::move(services);
        p->advertisement.manufacturerData = std::move(data);
        radio->add(p);
        return p;
    }
    std::shared_ptr<CentralRecorder> recorder;
    std::shared_ptr<BleCoreServiceCentralManager> manager;
};

}  // namespace

TEST_F(BleScanTest, AcceptsOnlyTheLockServiceAsLastUUIDWithAnAddress) {
    struct Case {
        std::vector<std::string> services;
        std::optional<Bytes> data;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {{"180A", "6958"}, Bytes{7, 0, 0, 10}, true},
        {{"6958"}, Bytes{7, 0, 0, 10}, true},
        {{"6958", "180A"}, Bytes{7, 0, 0, 10}, false},
        {{"0000fff0-0000-1000-8000-00805f9b34fb", "00006958-0000-1000-8000-00805f9b34fb"},
         Bytes{7, 0, 0, 10},
         true},
        {{"180A", "6958"}, Bytes{7, 0, 0}, false},
        {{"180A", "6958"}, std::nullopt, false},
        {{}, Bytes{7, 0, 0, 10}, false},
    };
    for (const auto& c : cases) {
        auto p = advertiser(c.services, c.data);
        // The platform scans for "6958" anywhere in the list; the manager wants it last.
        manager->startScan();
        runFor(1);
        manager->stopScan();
        EXPECT_EQ(manager->devicesForScaned().size(), c.accepted ? 1u : 0u) << c.services.front();
        // Left on the radio, this peripheral would be found by the next case's scan as well and
        // spoil its count.
        radio->remove(p);
    }
}

TEST_F(BleScanTest, ReadsAddressVersionsAndTypeWhenTheDataIsLongEnough) {
    auto p = advertiser({"6958"}, Bytes{7, 0, 0, 10});
    manager->startScan();
    runFor(0.2);
    ASSERT_EQ(manager->devicesForScaned().size(), 1u);
    auto device = manager->devicesForScaned()[0];
    EXPECT_EQ(device->ipString, "10.0.0.7");
    EXPECT_EQ(device->identifier(), p->identifier());
    // Four bytes hold the address alone, so versions and type stay unset instead of reading as 0.
    EXPECT_FALSE(device->softVersion || device->hardwareVersion || device->lockType);

    p->advertisement.manufacturerData = Bytes{7, 0, 0, 10, 0xFF, 0xFF, 0x02, 0x00, 0xA0, 0x99};
    runFor(0.2);
    // The device was fetched before the data changed, so its record is updated in place. After the
    // address come two signed 16-bit versions, low byte first, and one type byte: FF FF is -1, 02
    // 00 is 2, A0 is 160. The tenth byte changes none of them.
    EXPECT_EQ(device->softVersion, -1);
    EXPECT_EQ(device->hardwareVersion, 2);
    EXPECT_EQ(device->lockType, 160);

    // A later advertisement with only the address clears what it no longer carries.
    p->advertisement.manufacturerData = Bytes{7, 0, 0, 10};
    runFor(0.2);
    EXPECT_FALSE(device->softVersion || device->hardwareVersion || device->lockType);

    // One record and one list entry however often the lock advertises, one update per advertisement.
    EXPECT_EQ(manager->devicesForScaned().size(), 1u);
    EXPECT_EQ(manager->devicesMap().size(), 1u);
    // Three runs of 0.2 s make 0.6 s of scanning, so six updates are one for each 0.1 s.
    EXPECT_EQ(recorder->scanUpdates.size(), 6u);
    EXPECT_EQ(recorder->scanErrors(), 0);
}

// The three pairs fit 10^((-49 - rssi) / 40), given as text with one decimal: -69 gives 10^(20 /
// 40) = 3.16, shown as "3.2", and -89 gives 10^1 = "10.0".
TEST_F(BleScanTest, DistanceFollowsSignalStrength) {
    BleDevice device;
    for (auto [rssi, text] :
         std::vector<std::pair<int, std::string>>{{-49, "1.0"}, {-69, "3.2"}, {-89, "10.0"}}) {
        device.setRssi(rssi);
        EXPECT_EQ(device.distance(), text);
    }
    auto p = advertiser({"6958"}, Bytes{7, 0, 0, 10});
    p->setDistance(10);
    manager->startScan();
    runFor(0.2);
    EXPECT_EQ(manager->devicesForScaned().at(0)->rssi(), -89);
}

TEST_F(BleScanTest, ScanTimesOutAndKeepsItsDevicesUntilTheNextScan) {
    advertiser({"6958"}, Bytes{7, 0, 0, 10});
    const auto start = loop().now();
    manager->startScan();
    ASSERT_TRUE(runUntil([&] { return recorder->scanErrors() == 1; }, 30));
    // The lock goes on advertising all the while, yet the scan ends exactly 10 s after its start:
    // found devices do not extend the window.
    EXPECT_EQ(loop().now() - start, platform::toMicros(10));
    // This is the manager's own code 0; BleService turns it into 1 before its handlers hear it.
    EXPECT_EQ(recorder->scanUpdates.back()->code, 0);
    EXPECT_EQ(recorder->scanUpdates.back()->domain, "扫描设备超时。");
    EXPECT_FALSE(manager->isScaning());
    EXPECT_EQ(manager->devicesForScaned().size(), 1u);

    // The lock leaves the radio first and the loop does not run after startScan, so the empty list
    // below is the work of startScan itself.
    radio->remove(radio->peripheral(manager->devicesForScaned()[0]->identifier()));
    manager->startScan();
    EXPECT_TRUE(manager->devicesForScaned().empty());
}

TEST_F(BleScanTest, CustomScanTimeOutIsAtLeastTenAndRestartsARunningWindow) {
    manager->setCustomScanWaittingTimeoutTime(5);
    EXPECT_EQ(manager->scanWaittingTimeoutTime(), 10);
    const auto start = loop().now();
    manager->startScan();
    runFor(4);
    // Set 4 s into the 10 s window, the new value starts a full 30 s from that moment: the scan
    // ends after 4 + 30 = 34 s, not after 10 or 30.
    manager->setCustomScanWaittingTimeoutTime(30);
    ASSERT_TRUE(runUntil([&] { return recorder->scanErrors() == 1; }, 60));
    EXPECT_EQ(loop().now() - start, platform::toMicros(34));
}

TEST_F(BleScanTest, ConnectWaitsForPowerOnAndRemembersThePeripheralByAddress) {
    auto lock = addLock();
    manager->startScan();
    runFor(0.2);
    auto device = manager->findDevicesFromScanedDevicesWithIpString("10.0.0.7");
    ASSERT_TRUE(device);
    EXPECT_FALSE(manager->findDevicesFromScanedDevicesWithIpString(""));
    // Being found by a scan is not enough to be remembered; the identifier is there to look up
    // only after the connection below.
    EXPECT_FALSE(BleUUID::UUIDForIpString("10.0.0.7"));

    radio->setAdapterState(bt::ManagerState::PoweredOff);
    runFor(0.01);
    manager->connect(device);
    // Well beyond the 4.2 s after which a connection attempt is reported as failed, so a running
    // timer would have shown itself by now.
    runFor(10);
    EXPECT_TRUE(recorder->connected.empty());
    EXPECT_TRUE(recorder->failed.empty());  // no connect timer while the adapter is off
    radio->setAdapterState(bt::ManagerState::PoweredOn);
    ASSERT_TRUE(runUntil([&] { return !recorder->connected.empty(); }, 2));
    EXPECT_FALSE(manager->isScaning());  // the pending device, not a scan
    EXPECT_EQ(manager->connectedDevice(), device);
    // Once connected, the device is no longer pending.
    EXPECT_FALSE(manager->needToConnectDevice());
    EXPECT_EQ(BleUUID::UUIDForIpString("10.0.0.7"), lock->identifier());
    // The identifier is kept in the standard preferences with the address as its key, which is how
    // a manager that has never scanned can find the lock.
    EXPECT_EQ(platform::Preferences::standard().stringForKey("10.0.0.7"), lock->identifier());

    // A new manager finds it by the remembered identifier.
    auto other = BleCoreServiceCentralManager::create();
    auto retrieved = other->retrieveDevicesWithIpString("10.0.0.7");
    ASSERT_TRUE(retrieved);
    EXPECT_EQ(retrieved->peripheral(), device->peripheral());
    // Retrieved from the remembered identifier and not from an advertisement, the device has no
    // type yet.
    EXPECT_FALSE(retrieved->lockType);
    EXPECT_FALSE(other->retrieveDevicesWithIpString("10.0.0.8"));
    // After this call, a look-up of the empty address still finds nothing.
    BleUUID::saveUUID("X", "");
    EXPECT_FALSE(BleUUID::UUIDForIpString(""));

    // Two entries share one identifier and the third is unknown to the radio, so three entries
    // yield one device and one record. An empty request yields no result at all rather than an
    // empty list.
    auto byIds = other->retrieveDevicesWithIdentifiers(
        {{lock->identifier(), "10.0.0.7"}, {lock->identifier(), "10.0.0.9"}, {"unknown", "1.1.1.1"}});
    ASSERT_TRUE(byIds);
    ASSERT_EQ(byIds->size(), 1u);
    EXPECT_EQ(other->devicesMap().count(lock->identifier()), 1u);
    EXPECT_FALSE(other->retrieveDevicesWithIdentifiers({}));
}

TEST_F(BleScanTest, ConnectTimeOutCancelsAStillConnectingPeripheralAndReportsLater) {
    auto lock = addLock();
    manager->startScan();
    runFor(0.2);
    auto device = manager->devicesForScaned().at(0);
    lock->setDistance(100);  // out of range: the platform keeps connecting
    const auto start = loop().now();
    manager->connect(device);
    ASSERT_TRUE(runUntil([&] { return !recorder->failed.empty(); }, 10));
    EXPECT_EQ(recorder->failedTimes[0] - start, platform::toMicros(4.2));
    // Codes 2 and 3 both reach BleService's callers as -102, told apart there by their messages.
    EXPECT_EQ(recorder->failed[0].second->code, 3);
    EXPECT_EQ(recorder->failed[0].second->domain, "连接设备超时。");
    // The test cancels nothing itself, so the manager has ended the platform's attempt. Left
    // running, that attempt could still connect the lock after the failure was reported.
    EXPECT_EQ(device->peripheral()->state(), bt::PeripheralState::Disconnected);
    EXPECT_FALSE(manager->needToConnectDevice());
}
