/*
 * Runs a cycle of search, connection and retry for one address on top of BleService. A search
 * tries the devices already known before it scans, and hands its find to startPerConnect. A failed
 * search leads to a new search, while a failed or dropped connection goes back to the device in
 * currentDevice_. connectForIpString starts nothing itself: it joins a cycle begun by
 * startPerConnectFor, and endPerConnectFor stops the cycle and clears its state. The callbacks
 * given to the service and the timers hold this object weakly.
 */
#include "Classes/Ble/BlePreConnectService.h"

#include "Platform/Foundation/Registry.h"

namespace bt = platform::bt;

namespace {

// Reads the peripheral's live state, so a link still being set up or closing does not count; a
// null device or peripheral gives false.
bool isConnected(const BleDevicePtr& device) {
    return device && device->peripheral() && device->peripheral()->state() == bt::PeripheralState::Connected;
}

}  // namespace

std::shared_ptr<BlePreConnectService> BlePreConnectService::sharedInstance() {
    return platform::Registry::shared<BlePreConnectService>();
}

BlePreConnectService::~BlePreConnectService() {
    cancelAllPerformRequests();
}

// Passing the device that is already connected ends its link too; null just clears. No one waits
// for the disconnection, hence the null handler.
void BlePreConnectService::setCurrentDevice(BleDevicePtr device) {
    if (currentConnectedDevice_) {
        BleService::sharedInstance()->cancleconnect(currentConnectedDevice_, nullptr);
        currentConnectedDevice_.reset();
    }
    currentDevice_ = std::move(device);
}

void BlePreConnectService::startPerConnectFor(const std::string& ipString) {
    preConnectDeviceFor(ipString);
}

void BlePreConnectService::preConnectDeviceFor(const std::string& ipString) {
    // Stored before the search starts, because a retry takes the address from this field.
    preConnectDeviceIpString_ = ipString;
    findDeviceForPreConnectWith(ipString);
}

void BlePreConnectService::connectForIpString(const std::string& ipString, DeviceHandler connectHandle) {
    if (ipString.empty()) {
        if (connectHandle) connectHandle(BleDevicePtr());
        return;
    }
    // The stored pointer alone is not enough: the link may have gone down before its interruption
    // was reported, so the live state is checked as well.
    if (currentConnectedDevice_ && currentConnectedDevice_->ipString == ipString &&
        isConnected(currentConnectedDevice_)) {
        if (connectHandle) connectHandle(currentConnectedDevice_);
        return;
    }
    // Kept until the cycle's next outcome, when answerConnect calls it with the device or the
    // error.
    connectCompletion_ = std::move(connectHandle);
}

// Ends the cycle whatever address is given. The address only decides the answer: the current
// device's own address waits for the link's end, another gets an empty result at once.
void BlePreConnectService::endPerConnectFor(const std::string& ipString, EndHandler handle) {
    if (currentDevice_) {
        if (currentDevice_->ipString != ipString) {
            if (handle) handle(EndResult(std::monostate{}));
            endPerConnect(currentDevice_, nullptr);
        } else {
            // The caller of its own address hears when the link has ended.
            endPerConnect(currentDevice_, [handle](platform::Result<BleDevicePtr> device) {
                if (!handle) return;
                if (!device) return handle(device.error());
                handle(*device ? EndResult(*device) : EndResult(std::monostate{}));
            });
        }
        // Already being let go: clearing must not ask again (and drop the answer above).
        currentConnectedDevice_.reset();
    } else if (handle) {
        // No device is chosen yet, so an address still being searched for is answered with its own
        // text. The empty check matters when idle: the stored address is then "" and an empty
        // argument would match it.
        if (!ipString.empty() && ipString == preConnectDeviceIpString_) {
            handle(EndResult(ipString));
        } else {
            handle(EndResult(std::monostate{}));
        }
    }
    // The end handler passed on above survives this, since BleService holds it rather than a field
    // cleared here.
    clearPerConnect();
}

void BlePreConnectService::endPerConnect(const BleDevicePtr& device, DeviceHandler handle) {
    if (!device) {
        if (handle) handle(BleDevicePtr());
        return;
    }
    // A link still connecting or closing also goes through the service; only a fully disconnected
    // one is answered directly.
    if (device->peripheral() && device->peripheral()->state() != bt::PeripheralState::Disconnected) {
        BleService::sharedInstance()->cancleconnect(device, std::move(handle));
        return;
    }
    // Already disconnected: nothing to wait for.
    if (handle) handle(device);
}

void BlePreConnectService::clearPerConnect() {
    // Must come before the connected device is reset: setCurrentDevice lets the link go only while
    // that pointer is still set.
    setCurrentDevice(nullptr);
    currentConnectedDevice_.reset();
    preConnectDeviceIpString_.clear();
    findCompletion_ = nullptr;
    connectCompletion_ = nullptr;
    cancelAllPerformRequests();
}

void BlePreConnectService::cancelAllPerformRequests() {
    auto loop = platform::RunLoop::mainShared();
    for (auto id : scheduled_) loop->cancel(id);
    // Ids of timers that have already fired also stay in the list until this point.
    scheduled_.clear();
}

// Runs the step once after kRetryInterval; repetition comes from the step failing and scheduling
// again.
void BlePreConnectService::schedule(void (BlePreConnectService::*step)()) {
    auto weak = weakAs<BlePreConnectService>();
    scheduled_.push_back(platform::RunLoop::main().postAfter(kRetryInterval, [weak, step] {
        if (auto self = weak.lock()) (self.get()->*step)();
    }));
}

// ---- Finding

void BlePreConnectService::findLockForIpString(const std::string& ipString, DeviceHandler finish) {
    // Clears any earlier device first, so that a non-null currentDevice_ after the lookup means
    // this address was matched.
    setCurrentDevice(nullptr);
    findLockFromScandHistoryForIpString(ipString);
    if (currentDevice_) {
        if (finish) finish(currentDevice_);
        return;
    }
    findLockByScanForIpString(ipString, std::move(finish));
}

// Reports its find through currentDevice_, left untouched when nothing matches. The connected
// device is tried first, then the service's own lookup, then the core's whole map.
void BlePreConnectService::findLockFromScandHistoryForIpString(const std::string& ipString) {
    auto service = BleService::sharedInstance();
    if (auto connected = service->connectedDevice(); connected && connected->ipString == ipString) {
        setCurrentDevice(connected);
        return;
    }
    if (auto found = service->findDevicesWithIpString(ipString)) {
        setCurrentDevice(found);
        return;
    }
    for (const auto& [key, device] : service->bleCoreService()->devicesMap()) {
        if (device->ipString == ipString) {
            setCurrentDevice(device);
            return;
        }
    }
}

void BlePreConnectService::findLockByScanForIpString(const std::string& ipString, DeviceHandler finish) {
    findCompletion_ = std::move(finish);
    auto weak = weakAs<BlePreConnectService>();
    auto service = BleService::sharedInstance();
    service->scanMorvanesUpdateHandle(
        [weak, ipString](platform::Result<std::vector<BleDevicePtr>> scanned) {
            auto self = weak.lock();
            if (!self) return;
            auto service = BleService::sharedInstance();
            if (!scanned) {
                auto finish = std::move(self->findCompletion_);
                self->findCompletion_ = nullptr;
                if (finish) finish(scanned.error());
                service->stopMorvanesScan();
                return;
            }
            // The scan handler can run on many updates; once a device is chosen, later ones are
            // ignored.
            if (self->currentDevice_) return;
            for (const auto& [key, device] : service->bleCoreService()->devicesMap()) {
                if (device->ipString != ipString) continue;
                self->setCurrentDevice(device);
                // Emptied before the call, so that finish may store a new handler; the explicit
                // null is needed because a moved-from std::function has an unspecified value.
                auto finish = std::move(self->findCompletion_);
                self->findCompletion_ = nullptr;
                if (finish) finish(device);
                service->stopMorvanesScan();
                return;
            }
        },
        this);
}

// ---- The pre-connect cycle

void BlePreConnectService::answerConnect(platform::Result<BleDevicePtr> device) {
    // Each stored handler is answered once. After a failure the cycle goes on retrying, but a
    // caller must ask again to hear of a later success.
    auto completion = std::move(connectCompletion_);
    connectCompletion_ = nullptr;
    if (completion) completion(std::move(device));
}

void BlePreConnectService::findDeviceForPreConnectWith(const std::string& ipString) {
    auto weak = weakAs<BlePreConnectService>();
    findLockForIpString(ipString, [weak](platform::Result<BleDevicePtr> device) {
        auto self = weak.lock();
        if (!self) return;
        if (device) {
            self->startPerConnect(*device);
            return;
        }
        self->cancelAllPerformRequests();
        self->answerConnect(device.error());
        // The delay lets the failed scan be stopped first; a new scan started right here would
        // lose its handler to that stop.
        self->schedule(&BlePreConnectService::restartfindDevice);
    });
}

void BlePreConnectService::restartfindDevice() {
    // The address is empty if the handler answered just before scheduling cleared the cycle; the
    // timer then does nothing.
    if (!preConnectDeviceIpString_.empty()) findDeviceForPreConnectWith(preConnectDeviceIpString_);
}

void BlePreConnectService::restartPreConnect() {
    if (currentDevice_) startPerConnect(currentDevice_);
}

void BlePreConnectService::startPerConnect(const BleDevicePtr& device) {
    if (!device) return;
    if (isConnected(device)) {
        // Its link is already up (the service would refuse it as connected and retry for ever).
        cancelAllPerformRequests();
        // Recorded before the answer, so that a handler calling connectForIpString again finds the
        // link ready.
        currentConnectedDevice_ = device;
        answerConnect(device);
        return;
    }
    auto weak = weakAs<BlePreConnectService>();
    BleService::sharedInstance()->connect(
        device,
        [weak](platform::Result<BleDevicePtr> connected) {
            auto self = weak.lock();
            if (!self) return;
            self->cancelAllPerformRequests();
            // Read now, because the result is moved into answerConnect below.
            const bool failed = !connected;
            if (connected && *connected) self->currentConnectedDevice_ = *connected;
            self->answerConnect(std::move(connected));
            if (failed) {
                self->currentConnectedDevice_.reset();
                self->schedule(&BlePreConnectService::restartPreConnect);
            }
        },
        [weak](platform::Result<BleDevicePtr>) {
            auto self = weak.lock();
            if (!self) return;
            self->cancelAllPerformRequests();
            self->currentConnectedDevice_.reset();
            // The device is still in currentDevice_, so reconnecting needs no new search; if it
            // was cleared meanwhile, restartPreConnect does nothing.
            self->schedule(&BlePreConnectService::restartPreConnect);
        },
        this);
}
