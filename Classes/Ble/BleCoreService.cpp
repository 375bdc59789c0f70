/*
 * Keeps the link to a lock going by steering two managers: the central one scans and connects, the
 * device one sets up notifications and moves bytes. A connection runs from connect() through the
 * connected report to setConnectedDevice, and the delegate may read or write once notifications
 * have started. Failures come back through autoConnectDevice, limited by the count kept on the
 * device. deviceNeedToConnected_ remembers the device being connected, closing_ the peripheral
 * whose end was asked for. Retries are posted to the main run loop and check the state again when
 * they run.
 */
#include "Classes/Ble/BleCoreService.h"

#include "Classes/Ble/BleLinkLog.h"
#include "Platform/Foundation/Random.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

namespace bt = platform::bt;
using platform::Bytes;
using platform::ErrorPtr;

namespace {

// A missing device or peripheral counts as disconnected. Connecting and Disconnecting do not, so
// cancelLink still passes a pending connection to the central manager.
bool isDisconnected(const BleDevicePtr& device) {
    return !device || !device->peripheral() ||
           device->peripheral()->state() == bt::PeripheralState::Disconnected;
}

// The disconnect report reads a delegate on the peripheral as the sign that the link had been
// served.
bool peripheralHasDelegate(const BleDevicePtr& device) {
    return device && device->peripheral() && device->peripheral()->delegate();
}

}  // namespace

std::shared_ptr<BleCoreService> BleCoreService::sharedInstance() {
    return platform::Registry::shared<BleCoreService>();
}

// The managers are made here and not in the constructor, because their getters use weak_from_this,
// which is empty until a shared_ptr owns the object.
std::shared_ptr<BleCoreService> BleCoreService::create() {
    std::shared_ptr<BleCoreService> self(new BleCoreService());
    self->centralManager();
    self->peripheralDeviceManager();
    return self;
}

// Builds the manager on demand, which matters after an orderly disconnect has dropped the old one.
// The delegate is set again on each call, so a manager put in by setCentralManager is attached at
// its first use.
std::shared_ptr<BleCoreServiceCentralManager> BleCoreService::centralManager() {
    if (!centralManager_) {
        centralManager_ = BleCoreServiceCentralManager::create();
        centralManager_->setCustomScanWaittingTimeoutTime(customScanWaitingTimeOut_);
    }
    centralManager_->setCentralManagerDelegate(weak_from_this());
    return centralManager_;
}

// Null is allowed: it drops the manager, and the next centralManager() call makes a new one with
// the stored scan timeout.
void BleCoreService::setCentralManager(std::shared_ptr<BleCoreServiceCentralManager> manager) {
    if (manager == centralManager_) return;
    centralManager_ = std::move(manager);
    if (centralManager_) centralManager_->setCustomScanWaittingTimeoutTime(customScanWaitingTimeOut_);
}

std::shared_ptr<BleCoreServiceDeviceManager> BleCoreService::peripheralDeviceManager() {
    if (!peripheralDeviceManager_) peripheralDeviceManager_ = BleCoreServiceDeviceManager::create();
    peripheralDeviceManager_->setDeviceManagerDelegate(weak_from_this());
    return peripheralDeviceManager_;
}

void BleCoreService::setCustomScanWaitingTimeOut(double seconds) {
    // Stored as well as passed on, so that a manager created later starts with the same timeout.
    customScanWaitingTimeOut_ = seconds;
    centralManager()->setCustomScanWaittingTimeoutTime(seconds);
}

// Spreads retries over 0.4 to 0.5 seconds. The remainder is 0 to 100 milliseconds: a random value
// of 250 leaves 48, giving about 0.448 seconds.
double BleCoreService::reconnectDelay() {
    const float extra = static_cast<float>(platform::Random::uint32() % 101) / 1000.0f;
    return 0.4 + static_cast<double>(extra);
}

// The posted step holds the service weakly: it is dropped if the service has gone, and the service
// is kept alive while it runs. Devices captured by a step stay alive until then.
void BleCoreService::later(double delay, std::function<void(BleCoreService&)> step) {
    auto weak = weakAs<BleCoreService>();
    platform::RunLoop::main().postAfter(delay, [weak, step = std::move(step)] {
        if (auto self = weak.lock()) step(*self);
    });
}

void BleCoreService::releaseDeviceManager() {
    peripheralDeviceManager()->setConnectedDevice(nullptr);
}

BleDevicePtr BleCoreService::findDevicesWithIpString(const std::string& ipString) {
    if (auto device = centralManager()->findDevicesFromScanedDevicesWithIpString(ipString)) return device;
    return centralManager()->retrieveDevicesWithIpString(ipString);
}

// ---- Connecting

void BleCoreService::connect(const BleDevicePtr& device) {
    deviceNeedToConnected_ = device;
    if (device) device->autoConnectCount = 0;
    cycledDevice_.reset();
    // A new connection to the same peripheral cancels the mark of an asked-for end; otherwise a
    // later loss of this link would pass for an orderly one and not be reconnected.
    if (device && device->peripheral() == closing_.lock()) closing_.reset();
    centralManager()->connect(device);
}

void BleCoreService::cancleconnect(const BleDevicePtr& device) {
    // Only a link that is up, or already closing (a set-up given up, a cycle), ends with a report; a
    // pending connection just stops.
    if (device && device->peripheral() &&
        (device->peripheral()->state() == bt::PeripheralState::Connected ||
         device->peripheral()->state() == bt::PeripheralState::Disconnecting))
        closing_ = device->peripheral();
    // Comes after the mark is set, so the disconnect report finds it however soon it arrives.
    cancelLink(device);
}

// Ends the link without marking closing_. The set-up cycle calls this directly, since its
// disconnect is not one the application asked for.
void BleCoreService::cancelLink(const BleDevicePtr& device) {
    if (!isDisconnected(device)) {
        centralManager()->cancleconnect(device);
        return;
    }
    // Not connected: any reconnect still scheduled reports the failure instead of connecting.
    if (device) device->autoConnectCount = 3;
    clearConnectDevice();
}

// The held device and the one being connected may differ, so both are cancelled before the
// references to them are cleared.
void BleCoreService::clearConnectDevice() {
    if (auto held = peripheralDeviceManager()->connectedDevice()) centralManager()->cancleconnect(held);
    if (deviceNeedToConnected_ && !isDisconnected(deviceNeedToConnected_)) {
        centralManager()->cancleconnect(deviceNeedToConnected_);
    }
    deviceNeedToConnected_.reset();
    releaseDeviceManager();
}

// The count decides what a call does. From 0, three calls connect and raise it to 1, 2 and 3; the
// fourth finds 3, moves it to 4 and reports the failure; later calls do nothing until the count is
// reset.
void BleCoreService::autoConnectDevice(const BleDevicePtr& device) {
    if (!device) return;
    // Under way or already there (a reconnect that raced a faster one): nothing to do.
    if (device->peripheral() && (device->peripheral()->state() == bt::PeripheralState::Connecting ||
                                 device->peripheral()->state() == bt::PeripheralState::Connected)) {
        return;
    }
    if (device->autoConnectCount > 3) return;
    if (device->autoConnectCount == 3) {
        // Raised before the delegate is told, so a connect() made from that callback can set it
        // back to 0 and have that stand.
        device->autoConnectCount = 4;
        bleLinkLog("重连次数用完: " + device->ipString);
        if (auto d = delegate()) {
            d->bleCoreServiceFailToConnectDevice(deviceNeedToConnected_,
                                                 platform::makeError(3, "连接设备超时"));
        }
        return;
    }
    ++device->autoConnectCount;
    bleLinkLog("重连 " + std::to_string(device->autoConnectCount) + ": " + device->ipString);
    centralManager()->connect(device);
}

void BleCoreService::writeValue(const Bytes& bytes, const BleDevicePtr& device) {
    // Counted for each write, sent or not. If frame 7 is refused and frame 8 follows before the
    // posted step runs, the step sees 8 and stays silent about 7.
    const auto frame = ++writeSerial_;
    auto held = peripheralDeviceManager()->connectedDevice();
    // Compares peripherals, not device objects, so another object for the same peripheral may also
    // write.
    if (device && held && device->peripheral() == held->peripheral()) {
        peripheralDeviceManager()->writeValue(bytes, device);
        return;
    }
    // Its sender must hear that nothing was sent; a frame written meanwhile has its own sender to answer.
    later(0, [frame](BleCoreService& self) {
        if (self.writeSerial_ != frame) return;
        if (auto d = self.delegate()) {
            d->bleCoreServiceHasWrite(
                false, platform::makeError(BleCoreServiceDeviceManager::kNotWrittenCode, "发送数据失败"));
        }
    });
}

// A device that is not the held one is ignored without a report, unlike in writeValue.
void BleCoreService::readValue(const BleDevicePtr& device) {
    auto held = peripheralDeviceManager()->connectedDevice();
    if (device && held && device->peripheral() == held->peripheral())
        peripheralDeviceManager()->readValue(device);
}

// ---- Central manager reports

void BleCoreService::bleCoreServiceCentralManagerDidUpdataState(BleCoreServiceCentralManager&, int state) {
    // Switched off, the adapter took the links with it: nothing closes any more.
    if (state != 5) closing_.reset();
    if (auto d = delegate()) d->bleCoreServiceDidUpdateState(state);
}

void BleCoreService::bleCoreServiceCentralManagerDidUpdataScanDeviceError(BleCoreServiceCentralManager&,
                                                                          ErrorPtr error) {
    if (auto d = delegate()) d->bleCoreServiceDidupdataScanDeviceError(std::move(error));
}

void BleCoreService::bleCoreServiceCentralManagerDidConnectedDevice(BleCoreServiceCentralManager&,
                                                                    const BleDevicePtr& connected) {
    // The device this service connects; a reconnect of the device itself when none is remembered.
    auto device = deviceNeedToConnected_ ? deviceNeedToConnected_ : connected;
    deviceNeedToConnected_.reset();
    // Handing over the device leads to the notification set-up, whose outcome arrives in the
    // DidStartNotification report.
    peripheralDeviceManager()->setConnectedDevice(device);
}

void BleCoreService::bleCoreServiceCentralManagerDidFailToConnectDevice(BleCoreServiceCentralManager&,
                                                                        const BleDevicePtr& device,
                                                                        ErrorPtr error) {
    bleLinkLog("连接失败: " + (error ? error->domain : std::string()));
    later(reconnectDelay(), [device](BleCoreService& self) {
        // Checked after the delay, since another connection may have come up meanwhile. A count of
        // 3 is let through on purpose: autoConnectDevice then reports the failure instead of
        // connecting.
        if (device && !self.centralManager()->connectedDevice() && device->autoConnectCount <= 3) {
            self.autoConnectDevice(device);
        }
    });
}

void BleCoreService::bleCoreServiceCentralManagerDidDisconnectDevice(BleCoreServiceCentralManager& manager,
                                                                     const BleDevicePtr& reported,
                                                                     ErrorPtr error) {
    // Copied because the reference may point into a field that the steps below clear.
    const BleDevicePtr device = reported;
    // Holds the service until the end, even if a delegate call lets go of the last other
    // reference.
    auto keep = shared_from_this();
    const auto closing = closing_.lock();
    // Matched by peripheral, and only when a mark exists, so two null peripherals do not count as
    // a match.
    const bool asked = closing && device && device->peripheral() == closing;
    if (asked) closing_.reset();
    // A link lost while its end was asked for has ended as asked: no reconnect brings it back.
    if (asked || (!error && peripheralHasDelegate(device))) {
        // Orderly: the link was served and its end was asked for.
        releaseDeviceManager();
        // Detached before it is dropped, so late reports from the old manager do not reach this
        // service. Do not use the manager reference after the next line, which may destroy it.
        manager.setCentralManagerDelegate({});
        setCentralManager(nullptr);
        if (auto d = delegate()) d->bleCoreServiceDidDisconnectDevice(device, nullptr);
        startScan();
        return;
    }
    // A link that had been served gets a full set of reconnects; one lost before that keeps its
    // count, so repeated failures still run out.
    if (peripheralHasDelegate(device)) device->autoConnectCount = 0;
    // A loss in the middle of a transfer, or with this error code, goes to the delegate and is not
    // reconnected here.
    if (peripheralDeviceManager()->communitationStatus() != BleCoreServicePeripheralDeviceManager::Idle ||
        (error && error->code == bt::ErrorPeripheralDisconnected)) {
        if (auto d = delegate()) d->bleCoreServiceDidDisconnectDevice(device, error);
        return;
    }
    // Remembered so that the connected report hands this same device object to the device manager.
    deviceNeedToConnected_ = device;
    releaseDeviceManager();
    later(0, [device](BleCoreService& self) {
        if (device && device->autoConnectCount <= 3) self.autoConnectDevice(device);
    });
}

// ---- Device manager reports

void BleCoreService::bleCoreServicePeripheralDeviceManagerDidStartNotification(
    BleCoreServicePeripheralDeviceManager&, const BleDevicePtr& reported, ErrorPtr error) {
    const BleDevicePtr device = reported;  // the reference may be the manager's own field
    if (!error) {
        // The device is looked up when the step runs, so the delegate gets the one held then, not
        // the one reported now.
        later(0.1, [](BleCoreService& self) {
            if (auto d = self.delegate())
                d->bleCoreServiceCanReadOrWriteValueForConnectDevice(self.connectedDevice());
        });
        return;
    }
    bleLinkLog("开启通知失败: " + error->domain);
    if (!device) return;
    if (device->peripheral() && device->peripheral()->state() == bt::PeripheralState::Connected &&
        device->autoConnectCount <= 3) {
        // Set the link up again on the same connection.
        later(reconnectDelay(), [device](BleCoreService& self) {
            if (self.peripheralDeviceManager()->connectedDevice() != device) return;  // released meanwhile
            // Set-up retries and reconnects share one count. Starting from 0, four retries raise
            // it to 4, and the next failure moves on to the new connection below.
            ++device->autoConnectCount;
            self.releaseDeviceManager();
            self.peripheralDeviceManager()->setConnectedDevice(device);
        });
        return;
    }
    // A second arrival here for the same device ends the attempt; connect() clears the mark, so
    // each new request has its own cycle.
    if (cycledDevice_.lock() == device) return giveUpSetUp(device, error);
    // One cycle of a new connection.
    cycledDevice_ = device;
    device->autoConnectCount = 0;
    cancelLink(device);
    // Must follow cancelLink, which clears this field and sets the count to 3 when the peripheral
    // is already down. The step below then reports the failure with this device.
    deviceNeedToConnected_ = device;
    releaseDeviceManager();
    later(reconnectDelay(), [device](BleCoreService& self) {
        if (device->autoConnectCount <= 3) self.autoConnectDevice(device);
    });
}

// The device must not be null, nor a reference to deviceNeedToConnected_, which is reset before
// the last uses.
void BleCoreService::giveUpSetUp(const BleDevicePtr& device, ErrorPtr error) {
    device->autoConnectCount = 4;  // no reconnect step may follow
    if (!peripheralDeviceManager()->setUpFoundService())
        error = platform::makeError(kServiceNotFoundCode, "发现服务失败");
    deviceNeedToConnected_.reset();
    releaseDeviceManager();
    centralManager()->cancleconnect(device);
    // Told last, once the fields are cleared, so a connect() made from this callback is not undone
    // by the clean-up.
    if (auto d = delegate()) d->bleCoreServiceFailToConnectDevice(device, std::move(error));
}

void BleCoreService::bleCoreServicePeripheralDeviceManagerHasWrite(BleCoreServicePeripheralDeviceManager&,
                                                                   bool ok, ErrorPtr error) {
    // Refusals from writeValue use the same delegate call, so the sender has one place to learn
    // how a write went.
    if (auto d = delegate()) d->bleCoreServiceHasWrite(ok, std::move(error));
}

void BleCoreService::bleCoreServicePeripheralDeviceManagerDidStopNotification(
    BleCoreServicePeripheralDeviceManager&, ErrorPtr) {
    // With no device held, this falls through to clearConnectDevice, which also stops a connection
    // still pending.
    cancelLink(connectedDevice());
    if (auto d = delegate()) d->bleCoreServiceNotificationHasStoped();
}

void BleCoreService::bleCoreServicePeripheralDeviceManagerFinishReceiveValue(
    BleCoreServicePeripheralDeviceManager&, const Bytes& bytes, ErrorPtr error) {
    // Nothing is gathered here: bytes and error go on together as reported.
    if (auto d = delegate()) d->bleCoreServiceRecNotifiData(bytes, std::move(error));
}
