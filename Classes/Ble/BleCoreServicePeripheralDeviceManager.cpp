/*
 * Drives the set-up of a link as a chain of callbacks: a handed-over device leads to service
 * discovery, characteristic discovery, notifications on and one read, and the first non-empty
 * value tells the delegate that the link is ready. One timer covers the chain and is armed again
 * as each step succeeds, so a stalled step ends in setNotifyTimeout. Callbacks from a peripheral
 * other than the held one are dropped, and delayed starts carry the hand-over counter so that an
 * outdated one does nothing.
 */
#include "Classes/Ble/BleCoreServicePeripheralDeviceManager.h"

#include "Classes/Ble/BleLinkLog.h"
#include "Platform/Foundation/RunLoop.h"

namespace bt = platform::bt;
using platform::ErrorPtr;

namespace {

// Accepts 0 to 3 and 0x10: the first mask lets only bit 4 vary, the second only bits 0 and 1. 0x11
// fails both, as each mask leaves one bit over.
bool usesBaseProfile(int t) {
    return (t & ~0x10) == 0 || (t & ~0x03) == 0;
}
// Needs bits 7 and 5 both set: 0xA4 and 0xB1 qualify, while 0x84 and 0x24 do not and get the FFF0
// profile.
bool usesGatewayProfile(int t) {
    return !usesBaseProfile(t) && (t & 0xA0) == 0xA0;
}

}  // namespace

std::shared_ptr<BleCoreServicePeripheralDeviceManager> BleCoreServicePeripheralDeviceManager::create() {
    std::shared_ptr<BleCoreServicePeripheralDeviceManager> self(new BleCoreServicePeripheralDeviceManager());
    // makeTimer calls shared_from_this, which needs an owning shared_ptr, so the timers cannot be
    // made in the constructor.
    self->init();
    return self;
}

void BleCoreServicePeripheralDeviceManager::init() {
    setNotifyTimeoutTimer_ = makeTimer(setNotifyWaittingTimeoutInterval_,
                                       &BleCoreServicePeripheralDeviceManager::setNotifyTimeout);
    readRSSITimer_ =
        makeTimer(setNotifyWaittingTimeoutInterval_, &BleCoreServicePeripheralDeviceManager::readRSSIValue);
}

std::string BleCoreServicePeripheralDeviceManager::serviceUUIDForLockerType(int t) {
    return usesGatewayProfile(t) ? "FFC2" : "FFF0";
}

std::string BleCoreServicePeripheralDeviceManager::writeCharacteristicUUIDForLockerType(int t) {
    return usesGatewayProfile(t) ? "2FA3" : "FFF2";
}

std::string BleCoreServicePeripheralDeviceManager::notifyCharacteristicUUIDForLockerType(int t) {
    return usesGatewayProfile(t) ? "2FA3" : "FFF1";
}

std::string BleCoreServicePeripheralDeviceManager::configCharacteristicUUIDForLockerType(int) {
    return "FFF3";
}

void BleCoreServicePeripheralDeviceManager::setConnectedDevice(BleDevicePtr device) {
    if (connectedDevice_) {
        cleanupConnectedDevice();
        connectedDevice_->clearServiceAndCharacteristic();
    }
    connectedDevice_ = std::move(device);
    // Outdates a start still waiting: if A is handed over first and B follows within 0.3 s, A's
    // task holds 1 while the counter reads 2, and only B's task goes on to discovery.
    ++handOver_;
    setUpFoundService_ = false;
    if (!connectedDevice_) {
        pause(readRSSITimer_);
        return;
    }
    beginSetUp(/*freshWindow=*/true);
}

void BleCoreServicePeripheralDeviceManager::beginSetUp(bool freshWindow) {
    auto weak = weakAs<BleCoreServicePeripheralDeviceManager>();
    const auto handOver = handOver_;
    platform::RunLoop::main().postAfter(0.3, [weak, handOver, freshWindow] {
        auto self = weak.lock();
        if (!self || !self->connectedDevice_ || self->handOver_ != handOver) return;
        auto peripheral = self->connectedDevice_->peripheral();
        if (peripheral) {
            peripheral->setDelegate(self);
            peripheral->discoverServices();
        }
        // A retry arms the timer only if it was paused meanwhile, so that the new attempt still
        // has a time limit.
        if (freshWindow || !isArmed(self->setNotifyTimeoutTimer_)) arm(self->setNotifyTimeoutTimer_);
    });
}

void BleCoreServicePeripheralDeviceManager::cleanupConnectedDevice() {
    pause(setNotifyTimeoutTimer_);
    cleanupPeripheral(connectedDevice_);
}

void BleCoreServicePeripheralDeviceManager::cleanupPeripheral(const BleDevicePtr& device) {
    if (!device || !device->peripheral()) return;
    const auto& peripheral = device->peripheral();
    // Detached first, so that switching notifications off below does not come back as
    // peripheralDidUpdateNotificationState, which would release the held device.
    peripheral->setDelegate({});
    const auto notifyUUID = notifyCharacteristicUUIDForLockerType(lockTypeOf(device));
    for (const auto& service : peripheral->services()) {
        for (const auto& c : service->characteristics()) {
            if (c->isNotifying() && bt::sameUUID(c->uuid(), notifyUUID)) {
                peripheral->setNotifyValue(false, c);
                return;
            }
        }
    }
}

void BleCoreServicePeripheralDeviceManager::peripheralDidDiscoverServices(const bt::PeripheralPtr& p,
                                                                          ErrorPtr error) {
    if (!holds(p)) return;
    if (error) {
        // The set-up timer stays armed and reports the failure.
        bleLinkLog("发现服务失败: " + error->domain);
        // Detaches the peripheral but keeps the device held, since setNotifyTimeout needs it for
        // its report.
        cleanupPeripheral(connectedDevice_);
        return;
    }
    const auto serviceUUID = serviceUUIDForLockerType(lockTypeOf(connectedDevice_));
    for (const auto& service : p->services()) {
        if (!bt::sameUUID(service->uuid(), serviceUUID)) continue;
        setUpFoundService_ = true;
        arm(setNotifyTimeoutTimer_);
        p->discoverCharacteristics({}, service);
        connectedDevice_->setMainService(service);
    }
    // Without the profile's service the set-up timer runs out and reports it.
    connectedDevice_->discoverServices = p->services();
}

void BleCoreServicePeripheralDeviceManager::peripheralDidDiscoverCharacteristics(
    const bt::PeripheralPtr& p, const bt::ServicePtr& service, ErrorPtr error) {
    if (!holds(p)) return;
    if (error) {
        // Start over, within the window already running, so a persistent error cannot loop for ever.
        bleLinkLog("发现特征失败: " + error->domain);
        cleanupPeripheral(connectedDevice_);
        connectedDevice_->clearServiceAndCharacteristic();
        // Outdates a start that is still waiting, so that only the one posted next can run.
        ++handOver_;
        beginSetUp(/*freshWindow=*/false);
        return;
    }
    const auto notifyUUID = notifyCharacteristicUUIDForLockerType(lockTypeOf(connectedDevice_));
    for (const auto& c : service->characteristics()) {
        if (!bt::sameUUID(c->uuid(), notifyUUID)) continue;
        arm(setNotifyTimeoutTimer_);
        // The set-up goes on in peripheralDidUpdateNotificationState once the switch is confirmed;
        // the RSSI answer only updates the device.
        p->setNotifyValue(true, c);
        p->readRSSI();
        connectedDevice_->mainCharacteristic = c;
    }
}

void BleCoreServicePeripheralDeviceManager::peripheralDidUpdateNotificationState(
    const bt::PeripheralPtr& p, const bt::CharacteristicPtr& c, ErrorPtr error) {
    if (error) bleLinkLog("通知状态错误: " + error->domain);
    if (!holds(p)) return;
    if (c->isNotifying()) {
        // The set-up window keeps running until the first value arrives.
        arm(setNotifyTimeoutTimer_);
        p->readValue(c);
        return;
    }
    // The delegate may drop the last owner of this manager during the call, yet setConnectedDevice
    // still has to run. The release comes last, so the delegate can still read connectedDevice().
    auto keep = shared_from_this();
    if (auto d = deviceManagerDelegate())
        d->bleCoreServicePeripheralDeviceManagerDidStopNotification(*this, error);
    setConnectedDevice(nullptr);
}

void BleCoreServicePeripheralDeviceManager::peripheralDidUpdateValue(const bt::PeripheralPtr& p,
                                                                     const bt::CharacteristicPtr& c,
                                                                     ErrorPtr error) {
    if (error) bleLinkLog("读取数据错误: " + error->domain);
    // Once notifyData_ is set, later values return here, so they do not report the link as ready
    // again.
    if (!holds(p) || notifyData_) return;
    // An update without a value does not count: the next one is the first again.
    if (!c->value() || c->value()->empty()) return;
    notifyData_ = c->value();
    pause(setNotifyTimeoutTimer_);
    auto keep = shared_from_this();
    // A copy, because the delegate gets a reference and may hand over another device during the
    // call, which replaces connectedDevice_.
    const BleDevicePtr device = connectedDevice_;
    if (auto d = deviceManagerDelegate())
        d->bleCoreServicePeripheralDeviceManagerDidStartNotification(*this, device, nullptr);
}

void BleCoreServicePeripheralDeviceManager::peripheralDidReadRSSI(const bt::PeripheralPtr& p, int rssi,
                                                                  ErrorPtr) {
    if (holds(p)) connectedDevice_->setRssi(rssi);
}

void BleCoreServicePeripheralDeviceManager::setNotifyTimeout() {
    // Pauses the timer and detaches the peripheral, but the device stays held until
    // setConnectedDevice replaces or releases it.
    cleanupConnectedDevice();
    auto d = deviceManagerDelegate();
    if (!connectedDevice_ || !d) return;
    // The text tells how far the set-up came: no service found, a service but no main
    // characteristic, or both present and no value in time.
    const char* text = "开启通知超时";
    if (!setUpFoundService_) {
        text = "开启通知超时，发现服务失败";
    } else if (!connectedDevice_->mainCharacteristic) {
        text = "开启通知超时，发现特征失败";
    }
    auto keep = shared_from_this();
    const BleDevicePtr device = connectedDevice_;
    d->bleCoreServicePeripheralDeviceManagerDidStartNotification(*this, device, platform::makeError(6, text));
}

void BleCoreServicePeripheralDeviceManager::readRSSIValue() {
    if (connectedDevice_ && connectedDevice_->peripheral()) {
        connectedDevice_->peripheral()->readRSSI();
    } else {
        // With no peripheral to read from, the timer pauses itself.
        pause(readRSSITimer_);
    }
}
