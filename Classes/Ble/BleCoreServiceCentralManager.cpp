/*
 * Drives the platform central through a scan-then-connect cycle. Advertisements that pass the
 * filter become records in scanDevicesMap_ and currentScanedDevices_; connect() parks a record in
 * needToConnectDevice_, and the platform's connect callback moves it to connectedDevice_. One
 * timer bounds the scan and another the connection attempt, and the path that ends either one
 * pauses its timer. A request made while the adapter is off stays parked until the state callback
 * reads 5. Results go to the delegate, which may drop or re-enter the manager, so state is mostly
 * settled before a report.
 */
#include "Classes/Ble/BleCoreServiceCentralManager.h"

#include <algorithm>

#include "Classes/Ble/BleLinkLog.h"
#include "Platform/Foundation/RunLoop.h"
#include "Utils/NSDataType.h"

using platform::Bytes;
using platform::ErrorPtr;
namespace bt = platform::bt;

namespace {

// Joins two bytes, low byte first, and sign-extends: 0x02 0x01 gives 0x0102 = 258, while 0xFF 0xFF
// gives -1. Data that ends before offset + 2 gives no value instead of a partial one.
std::optional<int> littleEndianInt16(const Bytes& data, size_t offset) {
    if (data.size() < offset + 2) return std::nullopt;
    return static_cast<int>(static_cast<std::int16_t>(data[offset] | (data[offset + 1] << 8)));
}

// isArmed recognises a running timer by exactly this fire date, so a timer started with another
// date would read as stopped.
void arm(const std::shared_ptr<NSSafeTimer>& timer) {
    timer->setFireDate(NSSafeTimer::kDistantPast);
}
void pause(const std::shared_ptr<NSSafeTimer>& timer) {
    timer->setFireDate(NSSafeTimer::kDistantFuture);
}

}  // namespace

// Built in two steps because the central and the timers need a shared_ptr to this object:
// makeTimer calls shared_from_this, which fails until a shared_ptr owns it, so this work can't
// move into the constructor.
std::shared_ptr<BleCoreServiceCentralManager> BleCoreServiceCentralManager::create() {
    std::shared_ptr<BleCoreServiceCentralManager> self(new BleCoreServiceCentralManager());
    self->cbCentralManager_ = bt::CentralManager::create(self);
    self->connectTimeoutSafeTimer_ =
        self->makeTimer(self->connectWaittingTimeoutTime_, &BleCoreServiceCentralManager::connectTimeout);
    self->scanSafeTimer_ =
        self->makeTimer(self->scanWaittingTimeoutTime_, &BleCoreServiceCentralManager::scanTimeout);
    return self;
}

std::shared_ptr<NSSafeTimer> BleCoreServiceCentralManager::makeTimer(
    double interval, void (BleCoreServiceCentralManager::*action)()) {
    return NSSafeTimer::scheduledSafeTimerWithTimeInterval(interval, shared_from_this(), action, {}, true);
}

bool BleCoreServiceCentralManager::isArmed(const std::shared_ptr<NSSafeTimer>& timer) {
    return timer && timer->fireDate() == NSSafeTimer::kDistantPast;
}

// Drops the connected record as well, so a later disconnection of that older peripheral no longer
// matches and is logged instead of reported.
void BleCoreServiceCentralManager::setNeedToConnectDevice(BleDevicePtr device) {
    needToConnectDevice_ = std::move(device);
    connectedDevice_.reset();
}

// Takes the device by value because it clears needToConnectDevice_, which is where the caller's
// record usually comes from.
void BleCoreServiceCentralManager::setConnectedDevice(BleDevicePtr device) {
    connectedDevice_ = std::move(device);
    needToConnectDevice_.reset();
}

// Folds whatever lies outside 1 to 5 into 0, so callers can compare with 5 (powered on) without
// meeting unknown values.
int BleCoreServiceCentralManager::centralManagerState() const {
    const int state = static_cast<int>(cbCentralManager_->state());
    return state >= 1 && state <= 5 ? state : 0;
}

// Stores the length with a floor of 10 s (3 becomes 10, 30 stays 30). A timer that already exists
// keeps its interval; setCustomScanWaittingTimeoutTime is the call that rebuilds it.
void BleCoreServiceCentralManager::setScanWaittingTimeoutTime(double seconds) {
    scanWaittingTimeoutTime_ = std::max(seconds, 10.0);
}

void BleCoreServiceCentralManager::setConnectWaittingTimeoutTime(double seconds) {
    connectWaittingTimeoutTime_ = std::max(seconds, 4.0);
}

void BleCoreServiceCentralManager::setCustomScanWaittingTimeoutTime(double seconds) {
    setScanWaittingTimeoutTime(seconds);
    // Read before the timer is replaced: the new timer is a separate object and can't tell whether
    // a scan was running.
    const bool running = isArmed(scanSafeTimer_);
    if (scanSafeTimer_) scanSafeTimer_->invalidate();
    scanSafeTimer_ = makeTimer(scanWaittingTimeoutTime_, &BleCoreServiceCentralManager::scanTimeout);
    // A running scan gets a whole new window of the new length.
    if (running) arm(scanSafeTimer_);
}

// ---- Scanning

void BleCoreServiceCentralManager::startScan() {
    // With the adapter off the timer isn't armed either, so no scan time-out follows. The power-on
    // report starts a scan itself if no device is waiting to connect.
    if (!checkBleStatus()) {
        bleLinkLog("蓝牙未开启，无法扫描");
        return;
    }
    // Both collections go together. A device found again after this gets a new BleDevice, so
    // records kept from an earlier scan stop receiving updates.
    currentScanedDevices_.clear();
    scanDevicesMap_.clear();
    // Duplicates are wanted: each repeated advertisement refreshes the signal strength and data of
    // its record.
    cbCentralManager_->scanForPeripherals({kLockServiceUUID}, /*allowDuplicates=*/true);
    arm(scanSafeTimer_);
}

void BleCoreServiceCentralManager::stopScan() {
    cbCentralManager_->stopScan();
    pause(scanSafeTimer_);
}

void BleCoreServiceCentralManager::scanTimeout() {
    // Stopping first pauses the timer and leaves the delegate free to start a new scan from inside
    // the report.
    stopScan();
    // Holds the object through the callback, since the delegate may release its last reference to
    // this manager there. The other reports do the same.
    auto keep = shared_from_this();
    if (auto d = centralManagerDelegate()) {
        d->bleCoreServiceCentralManagerDidUpdataScanDeviceError(*this,
                                                                platform::makeError(0, "扫描设备超时。"));
    }
}

void BleCoreServiceCentralManager::centralManagerDidDiscover(bt::CentralManager&, const bt::PeripheralPtr& p,
                                                             const bt::AdvertisementData& data, int rssi) {
    // The lock service must be the last one listed.
    if (data.serviceUUIDs.empty() || bt::canonicalUUID(data.serviceUUIDs.back()) != kLockServiceUUID) return;
    // The device address is read from the manufacturer data, and lookups by address depend on it,
    // so an advertisement without a readable one is dropped.
    if (!data.manufacturerData) return;
    auto ipString = dataToIPString(*data.manufacturerData);
    if (!ipString) return;
    discoverNewDevicePeripheral(p, data, rssi, *ipString);
    auto keep = shared_from_this();
    if (auto d = centralManagerDelegate())
        d->bleCoreServiceCentralManagerDidUpdataScanDeviceError(*this, nullptr);
}

void BleCoreServiceCentralManager::discoverNewDevicePeripheral(const bt::PeripheralPtr& peripheral,
                                                               const bt::AdvertisementData& advertisementData,
                                                               int rssi, const std::string& ipString) {
    const std::string key = peripheral->identifier();
    // The subscript inserts an empty entry for a new identifier, filled on the next line. A known
    // identifier keeps its object, so those holding the pointer see the fresh values.
    auto& device = scanDevicesMap_[key];
    if (!device) device = std::make_shared<BleDevice>();
    const Bytes data = advertisementData.manufacturerData.value_or(Bytes{});
    device->setPeripheral(peripheral);
    device->advertisementData = advertisementData;
    device->setRssi(rssi);
    device->ipString = ipString;
    device->softVersion = getSoftVersionForIpData(data);
    device->hardwareVersion = getHardwareVersionForIpData(data);
    device->lockType = getLockTypeForIpData(data);
    // Tested apart from the map, because retrieveDevicesWithIdentifiers can put a record in the
    // map that the list doesn't have yet.
    if (std::find(currentScanedDevices_.begin(), currentScanedDevices_.end(), device) ==
        currentScanedDevices_.end()) {
        currentScanedDevices_.push_back(device);
    }
}

std::optional<int> BleCoreServiceCentralManager::getSoftVersionForIpData(const Bytes& data) {
    // Bytes 4 and 5 hold the software version, bytes 6 and 7 the hardware version and byte 8 the
    // lock type. Data of 8 bytes thus yields both versions but no lock type.
    return littleEndianInt16(data, 4);
}

std::optional<int> BleCoreServiceCentralManager::getHardwareVersionForIpData(const Bytes& data) {
    return littleEndianInt16(data, 6);
}

std::optional<int> BleCoreServiceCentralManager::getLockTypeForIpData(const Bytes& data) {
    if (data.size() < 9) return std::nullopt;
    return data[8];
}

// ---- Connecting

void BleCoreServiceCentralManager::connect(const BleDevicePtr& device) {
    // Runs before the null check, so connecting to no device still ends the scan but leaves the
    // current request alone.
    stopScan();
    if (!device) return;
    // Must come before the adapter check: centralManagerDidUpdateState looks at this field to
    // carry out a request held back while the adapter was off.
    setNeedToConnectDevice(device);
    if (!checkBleStatus()) return;  // connected once the adapter reports power on
    cbCentralManager_->connect(device->peripheral(), /*notifyOnDisconnection=*/true);
    arm(connectTimeoutSafeTimer_);
}

void BleCoreServiceCentralManager::cancleconnect(const BleDevicePtr& device) {
    // Paused first so that an attempt ended on request isn't also reported as timed out.
    // connectedDevice_ stays set, because centralManagerDidDisconnect needs it to recognise and
    // report the end of the link.
    pause(connectTimeoutSafeTimer_);
    if (device) cancleconnectPeripheral(device->peripheral());
}

void BleCoreServiceCentralManager::cancleconnectPeripheral(const bt::PeripheralPtr& peripheral) {
    if (!peripheral) return;
    // Notifications are switched off before the cancel, while there may still be a link to carry
    // the request.
    cleanupPeripheral(peripheral);
    cbCentralManager_->cancelPeripheralConnection(peripheral);
}

void BleCoreServiceCentralManager::cleanupPeripheral(const bt::PeripheralPtr& peripheral) {
    if (!peripheral) return;
    // Stops at the first notifying FFF1 characteristic. A peripheral whose services haven't been
    // discovered has nothing to loop over.
    for (const auto& service : peripheral->services()) {
        for (const auto& c : service->characteristics()) {
            if (c->isNotifying() && bt::sameUUID(c->uuid(), "FFF1")) {
                peripheral->setNotifyValue(false, c);
                return;
            }
        }
    }
}

void BleCoreServiceCentralManager::connectTimeout() {
    pause(connectTimeoutSafeTimer_);
    BleDevicePtr device = needToConnectDevice_;
    double wait = 0;
    // An attempt still under way is cancelled and given 0.2 s to wind down before the failure is
    // reported; one already disconnected is reported on the next turn of the main loop.
    if (device && device->peripheral() &&
        device->peripheral()->state() != bt::PeripheralState::Disconnected) {
        cancleconnect(device);
        wait = 0.2;
    }
    auto weak = weakAs<BleCoreServiceCentralManager>();
    // The weak pointer lets the manager go away during the wait, in which case nothing is
    // reported. The device is captured so that the report names the request that timed out, even
    // if another has replaced it.
    platform::RunLoop::main().postAfter(wait, [weak, device] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->centralManagerDelegate()) {
            d->bleCoreServiceCentralManagerDidFailToConnectDevice(*self, device,
                                                                  platform::makeError(3, "连接设备超时。"));
        }
        // A newer connection request keeps its device.
        if (self->needToConnectDevice_ == device) self->needToConnectDevice_.reset();
    });
}

void BleCoreServiceCentralManager::centralManagerDidUpdateState(bt::CentralManager&) {
    const int state = centralManagerState();
    if (state == 5) {
        // A waiting device takes precedence over scanning. Without one, each power-on report
        // starts a scan, which also empties the found devices.
        if (needToConnectDevice_) {
            cbCentralManager_->connect(needToConnectDevice_->peripheral(), true);
            arm(connectTimeoutSafeTimer_);
        } else {
            startScan();
        }
    }
    auto keep = shared_from_this();
    if (auto d = centralManagerDelegate()) d->bleCoreServiceCentralManagerDidUpdataState(*this, state);
}

void BleCoreServiceCentralManager::centralManagerDidConnect(bt::CentralManager&, const bt::PeripheralPtr& p) {
    stopScan();
    if (needToConnectDevice_ && needToConnectDevice_->peripheral() == p) {
        // A copy is needed because setConnectedDevice clears the field, while the record is still
        // used for saving and reporting.
        auto device = needToConnectDevice_;
        setConnectedDevice(device);
        pause(connectTimeoutSafeTimer_);
        // Links the platform identifier to the device address, which lets
        // retrieveDevicesWithIpString find the device later without a scan.
        BleUUID::saveUUID(p->identifier(), device->ipString);
        auto keep = shared_from_this();
        if (auto d = centralManagerDelegate())
            d->bleCoreServiceCentralManagerDidConnectedDevice(*this, device);
        return;
    }
    // Reached when the peripheral isn't the one waited for, such as one whose request was replaced
    // meanwhile. It is dropped to keep to one device at a time.
    cancleconnectPeripheral(p);
}

void BleCoreServiceCentralManager::centralManagerDidFailToConnect(bt::CentralManager&,
                                                                  const bt::PeripheralPtr& p,
                                                                  ErrorPtr error) {
    cleanupPeripheral(p);
    // A failure of a peripheral that is no longer wanted goes unreported and leaves the current
    // attempt's timer running.
    if (!needToConnectDevice_ || needToConnectDevice_->peripheral() != p) return;
    pause(connectTimeoutSafeTimer_);
    auto keep = shared_from_this();
    // The delegate receives a reference, so it gets this copy: a connect() made inside the report
    // would change the field under it.
    const BleDevicePtr device = needToConnectDevice_;
    if (auto d = centralManagerDelegate())
        d->bleCoreServiceCentralManagerDidFailToConnectDevice(*this, device, std::move(error));
}

void BleCoreServiceCentralManager::centralManagerDidDisconnect(bt::CentralManager&,
                                                               const bt::PeripheralPtr& p, ErrorPtr error) {
    cleanupPeripheral(p);
    if (connectedDevice_ && connectedDevice_->peripheral() == p) {
        pause(connectTimeoutSafeTimer_);
        auto device = connectedDevice_;
        // Cleared before the report, so the delegate sees no connected device and can ask for a
        // new connection at once.
        connectedDevice_.reset();
        auto keep = shared_from_this();
        if (auto d = centralManagerDelegate())
            d->bleCoreServiceCentralManagerDidDisconnectDevice(*this, device, error);
        return;
    }
    bleLinkLog("断开的不是当前连接的设备: " + (p ? p->identifier() : std::string()));
    // A stray peripheral that ended with an error is also cancelled; after an orderly end nothing
    // more is done.
    if (error) cancleconnectPeripheral(p);
}

// ---- Finding devices by address

BleDevicePtr BleCoreServiceCentralManager::findDevicesFromScanedDevicesWithIpString(
    const std::string& ipString) const {
    // Guards against matching a record whose own address is empty.
    if (ipString.empty()) return nullptr;
    for (const auto& device : currentScanedDevices_) {
        if (device->ipString == ipString) return device;
    }
    return nullptr;
}

BleDevicePtr BleCoreServiceCentralManager::retrieveDevicesWithIpString(const std::string& ipString) {
    // Depends on an identifier saved under this address; without one the result is null. The
    // returned record is new, holds just the peripheral and the address, and isn't added to the
    // scan collections.
    auto uuid = BleUUID::UUIDForIpString(ipString);
    if (!uuid) return nullptr;
    auto known = cbCentralManager_->retrievePeripherals({*uuid});
    if (known.empty()) return nullptr;
    auto device = std::make_shared<BleDevice>();
    device->setPeripheral(known.back());
    device->ipString = ipString;
    return device;
}

std::optional<std::vector<BleDevicePtr>> BleCoreServiceCentralManager::retrieveDevicesWithIdentifiers(
    const std::vector<BleDeviceIdentifier>& identifiers) {
    // No input gives nullopt, whereas input with no known peripheral gives an empty vector, so
    // callers can tell the two apart.
    if (identifiers.empty()) return std::nullopt;
    std::vector<BleDevicePtr> devices;
    std::vector<bt::PeripheralPtr> met;
    for (const auto& entry : identifiers) {
        auto known = cbCentralManager_->retrievePeripherals({entry.identifier});
        if (known.empty()) continue;
        auto peripheral = known.back();
        // Two entries that resolve to the same peripheral give one device, with the first entry's
        // address. For identifiers A, A, B with B unknown, the result holds one record.
        if (std::find(met.begin(), met.end(), peripheral) != met.end()) continue;
        met.push_back(peripheral);
        auto device = std::make_shared<BleDevice>();
        device->setPeripheral(peripheral);
        device->ipString = entry.deviceIpString;
        devices.push_back(device);
        // Doesn't overwrite: a record the scan already made stays in the map, and the returned
        // device is then a different object for the same peripheral.
        scanDevicesMap_.try_emplace(peripheral->identifier(), device);
    }
    return devices;
}
