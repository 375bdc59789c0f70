/*
 * Finds one lock or gateway by its address text, connects it, and lets go of it when the operation
 * is over. currentLock_ ties the steps together: a search or a connect fills it, and a closed
 * link, a borrowed end or a dropped link empties it. finishAction_ and endClaimed_ tell a drop in
 * mid-operation, which is reported, from one that follows the end, which is not. Callbacks that
 * touch the model hold it weakly, so one that arrives after the model is gone leaves it alone.
 */
#include "Classes/Ble/BaseCMDVCModel.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Protocol/BleSecureFrame.h"
#include "Utils/Base64.h"
#include "Utils/NSStringHex.h"

namespace {

bool peripheralIn(const BleDevicePtr& device, platform::bt::PeripheralState state) {
    return device && device->peripheral() && device->peripheral()->state() == state;
}

// A failed connection, with the link's error when it gave one.
platform::Status notConnected(platform::ErrorPtr error) {
    // An orderly end and a missing device arrive here as null, so a quiet error is put in and the
    // failure has one to carry.
    if (!error) error = platform::quietError("the link gave no reason");
    return platform::Failure{std::move(error)};
}

}  // namespace

BaseCMDVCModel::~BaseCMDVCModel() {
    // A lock that was only found, or is still connecting, is cancelled as well, since currentLock_
    // is set before the link is up.
    if (currentLock_) BleService::sharedInstance()->cancleconnect(currentLock_, nullptr);
}

bool BaseCMDVCModel::bleAvailable() {
    auto ble = BleService::sharedInstance();
    if (ble->stateReported()) return tellBleState();
    // A screen loading at launch, or just after a link was let go, comes before the new central's
    // first report: the state it reads then is no report at all, so the report is awaited.
    ble->whenStateReported([weak = weakAs<BaseCMDVCModel>()] {
        if (auto self = weak.lock()) self->tellBleState();
    });
    // The later report is only judged; it does not resume the caller that was told false, which
    // has to ask again.
    return false;
}

bool BaseCMDVCModel::tellBleState() {
    const bool available = BleService::sharedInstance()->checkBleAvailable();
    if (!available) {
        if (auto screen = currentViewController()) ScreenServices::shared().popScreen(screen);
    }
    return available;
}

void BaseCMDVCModel::changeCurrentLock(const BleDevicePtr& device) {
    if (device) currentLock_ = device;
}

void BaseCMDVCModel::findLockForIpString(const std::string& ipString, bool scanBeforeConnect, Finish finish) {
    if (ipString.empty()) {
        if (finish) finish();
        return;
    }
    // Must be empty before a scan: the scan's handler returns early while a lock is set, so one
    // left from before would keep `finish` from running.
    currentLock_.reset();
    if (checkIfFindDeviceIsCurrentConnectDeviceFor(ipString)) {
        if (finish) finish();
        return;
    }
    if (!scanBeforeConnect) {
        findLockFromScandHistoryForIpString(ipString);
        if (currentLock_) {
            if (finish) finish();
            return;
        }
    }
    findLockByScanForIpString(ipString, std::move(finish));
}

bool BaseCMDVCModel::checkIfFindDeviceIsCurrentConnectDeviceFor(const std::string& ipString) {
    auto connected = BleService::sharedInstance()->connectedDevice();
    if (!connected || connected->ipString != ipString) return false;
    currentLock_ = connected;
    return true;
}

void BaseCMDVCModel::findLockFromScandHistoryForIpString(const std::string& ipString) {
    if (checkIfFindDeviceIsCurrentConnectDeviceFor(ipString)) return;
    if (auto remembered = BleService::sharedInstance()->findDevicesWithIpString(ipString))
        currentLock_ = remembered;
}

void BaseCMDVCModel::findLockByScanForIpString(const std::string& ipString, Finish finish) {
    findDeviceBlock_ = std::move(finish);
    auto service = BleService::sharedInstance();
    auto weak = weakAs<BaseCMDVCModel>();
    service->scanMorvanesUpdateHandle(
        [weak, ipString](platform::Result<std::vector<BleDevicePtr>> scanned) {
            auto self = weak.lock();
            if (!self) return;
            auto service = BleService::sharedInstance();
            // Results may keep coming; once a lock is taken, later ones are ignored. A failed scan
            // skips this block and finishes with whatever currentLock_ holds, none meaning not
            // found.
            if (scanned) {
                if (self->currentLock_) return;
                for (const auto& [identifier, device] : service->bleCoreService()->devicesMap()) {
                    if (device && device->ipString == ipString) {
                        self->currentLock_ = device;
                        break;
                    }
                }
                if (!self->currentLock_) return;
            }
            // Taken out and cleared, and the scan stopped, before the call: the completion may
            // start another search, whose own completion and scan must not be wiped by this one.
            auto block = std::move(self->findDeviceBlock_);
            self->findDeviceBlock_ = nullptr;
            service->stopMorvanesScan();
            if (block) block();
        },
        this);
}

void BaseCMDVCModel::connectLock(const BleDevicePtr& device, Done finish) {
    // Arms the report of a dropped link again. endClaimed_ is left alone, so a model reused after
    // claimEnd needs beginOperation too, or its drops stay unreported.
    finishAction_ = false;
    if (!device) {
        if (finish) finish(notConnected(nullptr));
        return;
    }
    // A gateway keeps its own framing whatever lock is current.
    const bool gateway = device->lockType == kBleProtocolPlainFrame;
    auto current = lockTypeFromCurrentLock && !gateway
                       ? SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData()
                       : nullptr;
    // Kind "1" gives type 1, which needs no key exchange below; kind "2" gives 16, which does.
    // Another kind, or a record of another class, leaves the device's type as it was.
    if (auto lock = std::dynamic_pointer_cast<HFUserLockerModel>(current)) {
        if (lock->lock_kind == "1")
            device->lockType = 1;
        else if (lock->lock_kind == "2")
            device->lockType = 16;
    }
    // An existing link is used as it is: no key exchange, no watch for its end by this call, and
    // currentLock_ stays unchanged.
    if (peripheralIn(device, platform::bt::PeripheralState::Connected)) {
        if (finish) finish({});
        return;
    }
    // Set before the attempt, so that ending or destroying the model can cancel a connection still
    // being made.
    currentLock_ = device;
    auto weak = weakAs<BaseCMDVCModel>();
    auto service = BleService::sharedInstance();
    service->connect(
        device,
        [finish](platform::Result<BleDevicePtr> link) {
            const platform::ErrorPtr error = link.error();
            if (error) {
                if (finish) finish(notConnected(error));
                return;
            }
            const BleDevicePtr& connected = *link;
            const auto t = static_cast<unsigned>(connected && connected->lockType ? *connected->lockType : 0);
            // Only types with no bit outside 0x10, namely 0 and 16, go on to the exchange. Type 1
            // gives 1 & 16 = 0, which is not 1, and 160 gives 0 too, so both are done here.
            if ((t & 0x10u) != t) {
                if (finish) finish({});
                return;
            }
            BleCmdHelper::startSecretExchangeAndSendPublicKeyBeforeLockOperationForService(
                BleService::sharedInstance(), [finish](platform::Status exchanged) {
                    if (finish) finish(exchanged ? platform::Status{} : notConnected(exchanged.error()));
                });
        },
        // An orderly end has no error: the operation still failed.
        [weak, finish](platform::Result<BleDevicePtr> ended) {
            const platform::ErrorPtr error = ended.error();
            auto self = weak.lock();
            if (!self) return;
            // A close asked for through needDisConnection, or an end already claimed, makes this
            // drop expected and silent. The lock is forgotten either way.
            const bool report = !self->finishAction_ && !self->endClaimed_;
            self->currentLock_.reset();
            if (report && finish) finish(notConnected(error));
        },
        this);
}

void BaseCMDVCModel::needDisConnection(bool close, bool /*success*/, Ended finish) {
    // Set before any cancelling, because the link's end callback in connectLock reads it to stay
    // silent about a close that was asked for.
    finishAction_ = true;
    hidHUD();
    currentcmdModel.reset();
    if (disableDisconnectAfterFinish || !currentLock_) {
        currentLock_.reset();
        if (finish) finish(false);
        return;
    }
    // The kept lock stays in currentLock_, so the destructor still disconnects it later.
    if (!close) {
        if (finish) finish(true);
        return;
    }
    if (peripheralIn(currentLock_, platform::bt::PeripheralState::Disconnected) ||
        !currentLock_->peripheral()) {
        currentLock_.reset();
        if (finish) finish(false);
        return;
    }
    auto weak = weakAs<BaseCMDVCModel>();
    BleService::sharedInstance()->cancleconnect(
        currentLock_, [weak, finish](platform::Result<BleDevicePtr> ended) {
            const platform::ErrorPtr error = ended.error();
            auto self = weak.lock();
            if (self) self->currentLock_.reset();
            // `finish` runs even when the model is gone, and before backForFinish is read, so it
            // can still change whether the screen is popped.
            if (finish) finish(error ? platform::Result<bool>(error) : true);
            if (error || !self || !self->backForFinish) return;
            if (auto screen = self->currentViewController()) ScreenServices::shared().popScreen(screen);
        });
}

std::optional<BleBytes> BaseCMDVCModel::getActionCommandDataFor(const std::shared_ptr<KeyCMDModel>& model) {
    if (!model || !model->command) return std::nullopt;
    auto bytes = base64Decode(*model->command);
    if (!bytes || bytes->empty()) return std::nullopt;
    return BleBytes(bytes->begin(), bytes->end());
}

void BaseCMDVCModel::initializeBleCmdHelperForLockIp(const std::string& ipString) {
    auto lockId = static_cast<std::uint32_t>(ipToInt(ipString));
    if (lockId == 0) lockId = kBleDefaultLockId;
    const std::uint8_t lockPosPre[8] = {};
    BleCmdHelper::initParams(lockId, 0, 0, lockPosPre, 0);
}

std::string BaseCMDVCModel::getMessage(const std::string& message, const std::string& /*debugMessage*/) {
    return message;
}

std::string BaseCMDVCModel::connectFailureMessage(const platform::ErrorPtr& error) {
    constexpr int kNoServiceCode = 103;
    return error && error->code == kNoServiceCode ? "连接设备无服务" : "连接设备失败";
}

// Only the model's own screen: without one, the services would take the top screen or the window,
// whose busy indicator belongs to someone else.
void BaseCMDVCModel::showHUD() {
    if (auto screen = currentViewController()) ScreenServices::shared().showBusy(screen);
}
void BaseCMDVCModel::hidHUD() {
    if (auto screen = currentViewController()) ScreenServices::shared().hideBusy(screen);
}

bool BaseCMDVCModel::claimEnd() {
    if (endClaimed_) return false;
    // The flag also silences the drop report of connectLock from here on.
    endClaimed_ = true;
    return true;
}

void BaseCMDVCModel::callFinishHandle(bool success, platform::ErrorPtr error) {
    // Moved out first, so a handle that sets a new finishHandle, or ends again, meets an empty
    // slot instead of itself.
    auto handle = std::move(finishHandle);
    finishHandle = nullptr;
    if (handle) handle(success, std::move(error));
}

void BaseCMDVCModel::endKeepingLink(bool success, Ended finish) {
    auto weak = weakAs<BaseCMDVCModel>();
    disConnectionLockForActionSuccess(success, [weak, success, finish](platform::Result<bool> ended) {
        // Copied before `ended` is moved away. The keeping path answers only true or false, so
        // finishHandle gets no error from it and a failure shows in `success` alone.
        const auto error = ended.error();
        if (finish) finish(std::move(ended));
        if (auto self = weak.lock()) self->callFinishHandle(success, error);
    });
}

void BaseCMDVCModel::endAfterDialog(bool success, const std::string& title, const std::string& message) {
    auto screen = currentViewController();
    if (message.empty() || !screen) {
        endKeepingLink(success, nullptr);
        return;
    }
    auto weak = weakAs<BaseCMDVCModel>();
    auto end = [weak, success] {
        if (auto self = weak.lock()) self->endKeepingLink(success, nullptr);
    };
    if (title.empty()) {
        ScreenServices::shared().showDialog(message, screen, end);
    } else {
        ScreenServices::shared().showTitledAlert(title, message, {"确定"}, screen, [end](int) { end(); });
    }
}
