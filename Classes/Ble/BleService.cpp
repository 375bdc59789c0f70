#include "Classes/Ble/BleService.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleLinkLog.h"
#include "Classes/Core/ScreenServices.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/TapWork.h"

using platform::Bytes;
using platform::ErrorPtr;
using platform::makeError;

namespace {

constexpr const char* kBusyMessage = "当前已连接，并在通讯中，请稍后在试。";
ErrorPtr busyError() {
    return makeError(102, kBusyMessage);
}
ErrorPtr linkInterruptedError() {
    return makeError(106, "当前连接的门锁中断连接");
}

// Takes the handler out of its slot before it runs, so that it may store a new one.
template <class Handler, class... Args>
void callAndDrop(Handler& slot, Args&&... args) {
    if (!slot) return;
    Handler handler = std::move(slot);
    slot = nullptr;
    handler(std::forward<Args>(args)...);
}

}  // namespace

std::shared_ptr<BleService> BleService::sharedInstance() {
    return platform::Registry::shared<BleService>();
}

std::shared_ptr<BleService> BleService::create() {
    std::shared_ptr<BleService> self(new BleService());
    self->initlizateCurrentBleCoreService();
    return self;
}

void BleService::initlizateCurrentBleCoreService() {
    bleCoreService_ = BleCoreService::sharedInstance();
    bleCoreService_->setDelegate(weak_from_this());
    bleLinkLog("initlizateCurrentBleCoreService");
}

bool BleService::checkBleAvailable() {
    const int state = bleCoreService_->centralManagerState();
    if (state == 5) return true;
    tellState(state);
    return false;
}

void BleService::tellState(int state) {
    if (stateTold_ && *stateTold_) return;
    if (stateTold_) stateTold_ = true;
    BleServiceUtil::checkBleAvailableForState(state);
}

void BleService::whenStateReported(std::function<void()> heard) {
    if (stateReported()) return heard();
    stateWaiters_.push_back(std::move(heard));
    startFirstStateWait();
}

void BleService::startFirstStateWait() {
    if (firstStateWait_) return;
    const auto wait = firstStateWait_ = ++firstStateWaits_;
    auto weak = weakAs<BleService>();
    std::weak_ptr<BleCoreServiceCentralManager> central = bleCoreService_->centralManager();
    platform::RunLoop::main().postAfter(kFirstStateWait, [weak, wait, central] {
        auto self = weak.lock();
        if (!self || self->firstStateWait_ != wait) return;
        // No report in time: the state as read now (unknown), as if reported, and so from now on for
        // this central; waiting again would only tell it again a second later.
        if (auto waited = central.lock()) waited->markStateRead();
        self->hearState(self->bleCoreService_->centralManagerState());
    });
}

ErrorPtr BleService::errorForBleServiceCentralManagerState(int state) {
    return BleServiceUtil::errorForBleServiceCentralManagerState(state);
}

void BleService::clearResopnseHandle() {
    dropWaitingConnection();
    scanUpdateValueHandle_ = nullptr;
    connectHandle_ = nullptr;
    connectInterruptHandle_ = nullptr;
    responseHandle_ = nullptr;
}

// ---- Operations

void BleService::scanMorvanesUpdateHandle(ScanHandler handler, Owner owner) {
    bleLinkLog("开始扫描");
    // A tap's scan, connection, command or disconnection is its work until answered (a scan: until it
    // stops or fails); the link's interruption handler, kept while the link is up, is no tap's.
    scanTap_ = platform::tap_work::current();
    // Another owner's search that has heard nothing yet learns that it was pushed aside.
    ScanHandler replaced;
    if (scanUpdateValueHandle_ && scanOwner_ != owner && !scanAnswered_)
        replaced = std::move(scanUpdateValueHandle_);
    scanUpdateValueHandle_ = std::move(handler);
    scanOwner_ = owner;
    scanAnswered_ = false;
    if (replaced) replaced(busyError());
    // A central made a moment ago (after every asked-for disconnection) has not heard the adapter's
    // state yet; its report starts the scan or answers it with the state's error.
    if (awaitFirstState()) return;
    if (checkBleAvailable()) {
        bleCoreService_->startScan();
        return;
    }
    scanAnswered_ = true;
    platform::tap_work::Scope scope(std::exchange(scanTap_, nullptr));
    if (auto h = scanUpdateValueHandle_)
        h(errorForBleServiceCentralManagerState(bleCoreService_->centralManagerState()));
}

void BleService::stopMorvanesScan() {
    bleCoreService_->stopScan();
    scanUpdateValueHandle_ = nullptr;
    scanTap_.reset();
}

void BleService::connect(const BleDevicePtr& device, DeviceHandler connectHandle,
                         DeviceHandler connectInterruptHandle, Owner owner) {
    connectHandle = platform::tap_work::carry(std::move(connectHandle));
    bleLinkLog("connect to Peripheral :" +
               (device && device->peripheral() ? device->peripheral()->identifier() : std::string("(null)")));
    if (auto refused = refusedByState()) {
        if (connectHandle) connectHandle(refused);
        return;
    }
    if (!device) {
        if (connectHandle) connectHandle(makeError(-105, "连接门锁不能为空"));
        return;
    }
    DeviceHandler replaced;
    if (connectHandle_ && connectOwner_ != owner) replaced = std::move(connectHandle_);
    connectHandle_ = std::move(connectHandle);
    connectOwner_ = owner;
    connectInterruptHandle_ = std::move(connectInterruptHandle);
    dropWaitingConnection();
    if (replaced) replaced(busyError());
    // As a scan does, the connection waits for a new central's first report of the adapter's state.
    if (awaitFirstState()) {
        connectOnFirstState_ = device;
        return;
    }
    connectNow(device);
}

ErrorPtr BleService::refusedByState() {
    if (!stateReported() || checkBleAvailable()) return nullptr;
    return errorForBleServiceCentralManagerState(bleCoreService_->centralManagerState());
}

bool BleService::awaitFirstState() {
    if (stateReported()) return false;
    firstStateAwaited_ = true;
    startFirstStateWait();
    return true;
}

void BleService::connectNow(const BleDevicePtr& device) {
    if (linkClosing(device)) return waitForClosingLink(device);
    if (device->peripheral() && device->peripheral()->state() == platform::bt::PeripheralState::Connected) {
        DeviceHandler handler = std::move(connectHandle_);
        connectHandle_ = nullptr;
        connectInterruptHandle_ = nullptr;
        if (handler) handler(makeError(101, "门锁已连接。"));
        return;
    }
    bleCoreService_->connect(device);
}

bool BleService::linkClosing(const BleDevicePtr& device) const {
    const auto closing = [](const BleDevicePtr& d) {
        return d && d->peripheral() && d->peripheral()->state() == platform::bt::PeripheralState::Disconnecting;
    };
    return closing(device) || closing(connectedDevice());
}

void BleService::waitForClosingLink(const BleDevicePtr& device) {
    bleLinkLog("等待断开后连接");
    connectAfterClose_ = device;
    const auto wait = ++closeWait_;
    auto weak = weakAs<BleService>();
    platform::RunLoop::main().postAfter(kCloseWait, [weak, wait] {
        auto self = weak.lock();
        if (self && self->closeWait_ == wait) self->connectAfterClose(true);
    });
}

void BleService::connectAfterClose(bool waitOver) {
    if (!connectAfterClose_) return;
    // Another link's end: this one is still awaited.
    if (!waitOver && linkClosing(connectAfterClose_)) return;
    BleDevicePtr device = std::move(connectAfterClose_);
    dropWaitingConnection();
    if (!linkClosing(device)) {
        // The end made a new central, which may not have reported yet.
        if (awaitFirstState()) {
            connectOnFirstState_ = device;
            return;
        }
        bleCoreService_->connect(device);
        return;
    }
    // The end never came.
    connectInterruptHandle_ = nullptr;
    ErrorPtr e = makeError(2, "连接门锁失败");
    exchangeBleCoreServiceErrorToBleServiceError(e);
    callAndDrop(connectHandle_, e);
}

void BleService::dropWaitingConnection() {
    connectAfterClose_.reset();
    connectOnFirstState_.reset();
    ++closeWait_;
}

void BleService::cancleconnect(const BleDevicePtr& device, DeviceHandler disConnectHandle) {
    disConnectHandle = platform::tap_work::carry(std::move(disConnectHandle));
    if (auto refused = refusedByState()) {
        if (disConnectHandle) disConnectHandle(refused);
        return;
    }
    // The owner gives the lock up: a connection to it that waits (for a link to close, or for the
    // adapter's first state) is not made.
    const auto isThisLock = [&](const BleDevicePtr& waiting) {
        return waiting && device && waiting->peripheral() == device->peripheral();
    };
    if (isThisLock(connectAfterClose_) || isThisLock(connectOnFirstState_)) dropWaitingConnection();
    if (!device) {
        if (disConnectHandle) disConnectHandle(BleDevicePtr());
        return;
    }
    bleLinkLog("cancleconnect " + device->description());
    bleCoreService_->cancleconnect(device);
    // A link that was not up (already lost, or still being set up) ends without a notice to wait for.
    if (!device->peripheral() ||
        device->peripheral()->state() == platform::bt::PeripheralState::Disconnected) {
        if (disConnectHandle) disConnectHandle(device);
        return;
    }
    if (disConnectHandle) awaitedEnds_.push_back({device->identifier(), std::move(disConnectHandle)});
}

std::vector<BleService::DeviceHandler> BleService::takeEndsOf(const BleDevicePtr& device) {
    std::vector<DeviceHandler> taken;
    if (!device) return taken;
    std::vector<AwaitedEnd> kept;
    for (auto& end : awaitedEnds_) {
        if (end.link == device->identifier()) {
            taken.push_back(std::move(end.handler));
        } else {
            kept.push_back(std::move(end));
        }
    }
    awaitedEnds_ = std::move(kept);
    return taken;
}

void BleService::send(const Bytes& bytes, ResponseHandler response) {
    response = platform::tap_work::carry(std::move(response));
    if (auto refused = refusedByState()) {
        if (response) response(refused);
        return;
    }
    if (bleCoreService_->communitationStatus() != BleCoreServicePeripheralDeviceManager::Idle) {
        if (response) response(busyError());
        return;
    }
    // A send still waiting for its answer (its failure on its way) learns that it was pushed aside
    // instead of never hearing again; it hears so once this send is under way, so that a send it makes
    // in turn finds the link busy.
    ResponseHandler replaced = std::move(responseHandle_);
    responseHandle_ = std::move(response);
    auto device = connectedDevice();
    if (device && device->peripheral()) {
        bleLinkLog("发送 " + std::to_string(bytes.size()) + " 字节");
        bleCoreService_->writeValue(bytes, device);
    } else {
        callAndDrop(responseHandle_, makeError(-104, "当前无连接，请先选择要连接的门锁。"));
    }
    if (replaced) replaced(busyError());
}

bool BleService::vaildateReceiveData(const Bytes& bytes) {
    if (BleCmdHelper::parseBleData(bytes)) return true;
    bleLinkLog("接收数据校验失败 " + std::to_string(bytes.size()) + " 字节");
    return false;
}

// ---- Errors

void BleService::exchangeBleCoreServiceErrorToBleServiceError(ErrorPtr& error) {
    if (!error) return;
    const char* message = nullptr;
    int code = error->code;
    switch (error->code) {
        case 0:
            message = "扫描设备超时";
            code = 1;
            break;
        case 1:
            message = "停止扫描门锁";
            code = 1;
            break;
        case 2:
            message = "连接门锁失败";
            code = -102;
            break;
        case 3:
            message = "连接门锁超时";
            code = -102;
            break;
        case BleCoreService::kServiceNotFoundCode:
        case 5:
            message = "发现服务失败";
            code = 103;
            break;
        case 6:
            message = "开启通知失败";
            code = 104;
            break;
        case 7:
            message = "发送指令超时";
            code = 107;
            break;
        case 8:
            message = "接收指令超时";
            code = 108;
            break;
        default:
            return;
    }
    error = makeError(code, message);
}

ErrorPtr BleServiceUtil::errorForBleServiceCentralManagerState(int state) {
    switch (state) {
        case 5:
            return nullptr;
        case 1:
            return makeError(-202, "手机蓝牙转态重置中");
        case 2:
            return makeError(-203, "手机不支持蓝牙");
        case 3:
            return makeError(-204, "手机应用未认证蓝牙");
        case 4:
            return makeError(-205, "手机蓝牙已关闭");
        default:
            return makeError(-201, "手机蓝牙状态未知");
    }
}

bool BleServiceUtil::isStateError(const ErrorPtr& error) {
    if (!error) return false;
    for (const int state : {0, 1, 2, 3, 4}) {
        const auto known = errorForBleServiceCentralManagerState(state);
        if (known->code == error->code && known->domain == error->domain) return true;
    }
    return false;
}

bool BleServiceUtil::checkBleAvailableForState(int state) {
    if (state == 5) return true;
    const char* message = "蓝牙服务出现异常，请稍后重试";
    switch (state) {
        case 2:
            message = "当前设备不支持蓝牙";
            break;
        case 3:
            message = "当前应用未得到蓝牙认证，请添加当前设备蓝牙认证";
            break;
        case 4:
            message = "请到\"设置->蓝牙\"中打开蓝牙";
            break;
        default:
            break;
    }
    ScreenServices::shared().showTitledAlert("提示", message, {"确定"}, nullptr, [state](int) {
        // Bluetooth switched off: the system's Bluetooth settings.
        if (state == 4) ScreenServices::shared().openURL("prefs:root=Bluetooth");
    });
    return false;
}

// ---- Core reports

void BleService::bleCoreServiceDidUpdateState(int state) {
    hearState(state);
}

void BleService::hearState(int state) {
    auto keep = shared_from_this();
    firstStateWait_ = 0;
    // Those waiting for the report hear it first, as they would have had it come before they asked,
    // and all that waited with one alert between them.
    stateTold_ = false;
    for (auto& heard : std::exchange(stateWaiters_, {})) heard();
    const bool awaited = std::exchange(firstStateAwaited_, false);
    if (state == 5) {
        stateTold_.reset();
        cancelSendData_ = false;
        if (scanUpdateValueHandle_) bleCoreService_->startScan();
        if (auto device = std::exchange(connectOnFirstState_, nullptr)) connectNow(device);
        return;
    }
    // What waited for the report hears the state as it would have at once: with its alert.
    if (awaited && (scanUpdateValueHandle_ || connectHandle_)) tellState(state);
    stateTold_.reset();
    dropWaitingConnection();
    const ErrorPtr e = errorForBleServiceCentralManagerState(state);
    scanTap_.reset();
    callAndDrop(scanUpdateValueHandle_, e);
    callAndDrop(connectHandle_, e);
    callAndDrop(responseHandle_, e);
    const auto ends = std::exchange(awaitedEnds_, {});
    for (const auto& end : ends) end.handler(e);
    if (!ends.empty()) {
        callAndDrop(connectInterruptHandle_, e);
    } else {
        connectInterruptHandle_ = nullptr;
    }
    cancelSendData_ = true;
}

void BleService::bleCoreServiceDidupdataScanDeviceError(ErrorPtr error) {
    if (!scanUpdateValueHandle_) return;
    exchangeBleCoreServiceErrorToBleServiceError(error);
    scanAnswered_ = true;
    auto handler = scanUpdateValueHandle_;  // it stays; the call may replace or drop it
    // A scan that failed has ended: its tap's work goes on only in what its answer starts.
    platform::tap_work::Scope scope(error ? std::exchange(scanTap_, nullptr) : scanTap_);
    if (error) return handler(error);
    handler(devicesForScaned());
}

void BleService::bleCoreServiceCanReadOrWriteValueForConnectDevice(const BleDevicePtr&) {
    callAndDrop(connectHandle_, connectedDevice());
}

void BleService::bleCoreServiceFailToConnectDevice(const BleDevicePtr&, ErrorPtr error) {
    exchangeBleCoreServiceErrorToBleServiceError(error);
    callAndDrop(connectHandle_, error);
}

void BleService::bleCoreServiceDidDisconnectDevice(const BleDevicePtr& device, ErrorPtr error) {
    auto keep = shared_from_this();
    // The connect handlers belong to a connection waiting for this end, not to the link that ended.
    const bool waiting = connectAfterClose_ != nullptr;
    if (waiting) {
        auto weak = weakAs<BleService>();
        const auto wait = closeWait_;
        platform::RunLoop::main().post([weak, wait] {
            auto self = weak.lock();
            if (self && self->closeWait_ == wait) self->connectAfterClose(false);
        });
    }
    const auto ends = takeEndsOf(device);
    if (error) {
        if (waiting) {
            callAndDrop(responseHandle_, linkInterruptedError());
        } else {
            interruptCMDAndClearResponseHandleForConnectionInterrupt();
        }
    } else {
        // An orderly end leaves a sent command without its answer: it hears that the link went.
        callAndDrop(responseHandle_, linkInterruptedError());
        if (ends.empty() && !waiting) callAndDrop(connectInterruptHandle_, device);
    }
    // Every owner that let this link go hears that it has ended, however it ended.
    for (const auto& end : ends) end(device);
}

void BleService::bleCoreServiceHasWrite(bool ok, ErrorPtr error) {
    if (ok) {
        bleLinkLog("写入成功");
        return;
    }
    bleLinkLog("写入失败");
    exchangeBleCoreServiceErrorToBleServiceError(error);
    callAndDrop(responseHandle_, error);
}

void BleService::bleCoreServiceRecNotifiData(const Bytes& bytes, ErrorPtr error) {
    if (!responseHandle_) return;
    bleLinkLog(std::string("bleCoreServiceRecNotifiData ") + std::to_string(bytes.size()) + " 字节" +
               (error ? " " + error->domain : std::string()));
    if (error) {
        callAndDrop(responseHandle_, makeError(108, "接收数据超时"));
        return;
    }
    callAndDrop(responseHandle_, bytes);
}

void BleService::bleCoreServiceNotificationHasStoped() {
    auto device = connectedDevice();
    if ((!device || !device->peripheral()) && connectInterruptHandle_) {
        ErrorPtr e = makeError(105, "当前连接的门锁停止广播");
        exchangeBleCoreServiceErrorToBleServiceError(e);
        callAndDrop(connectInterruptHandle_, e);
    }
}

void BleService::interruptCMDAndClearResponseHandleForConnectionInterrupt() {
    const ErrorPtr e = linkInterruptedError();
    callAndDrop(connectHandle_, e);
    callAndDrop(responseHandle_, e);
    callAndDrop(connectInterruptHandle_, e);
}
