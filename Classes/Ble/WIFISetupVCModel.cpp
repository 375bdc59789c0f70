/*
 * Runs a device's Wi-Fi set-up over Bluetooth as a chain of callbacks: find the device, connect,
 * send a command, act on its reply. One chain lists networks, the other hands over a name and
 * password, polls the link and reports the outcome back to the device. Both start in begin, which
 * stores the address, the finish handler and a new operation number; later steps carry that number
 * and drop out once it is no longer running. Callbacks hold the model weakly, so a chain stops
 * when the model is gone. Either chain ends by claiming the end, then closing the link step,
 * showing the dialog and running finishHandle.
 */
#include "Classes/Ble/WIFISetupVCModel.h"

#include <algorithm>
#include <utility>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/ScreenServices.h"
#include "Platform/Foundation/RunLoop.h"
#include "Protocol/BleCmdCodec.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"

namespace {

constexpr const char* kSendAction = "发送查询WIFI列表指令";
constexpr const char* kResultAction = "发送设置WIFI密码结果指令";
constexpr const char* kSetAction = "设置WIFI密码";
constexpr const char* kNotFound = "未发现设备";
constexpr const char* kConnectFailed = "连接设备失败";
constexpr const char* kListed = "获取WIFI列表成功";
constexpr const char* kListEmpty = "获取WIFI列表失败，请稍后重试";
constexpr const char* kListOnlyFailed = "获取WIFI列表失败，请稍后重试!";
constexpr const char* kSetDone = "设置WIFI成功";
// The status sent with the outcome command: 0 when the device reported its link up, 1 when polling
// ended without it.
constexpr std::uint32_t kResultLinked = 0, kResultGaveUp = 1;
// The link layer's own reply wait.
constexpr double kDefaultReplyWait = 0;

// The typed reply of that code, or none.
template <class T = BleCmdAck>
std::shared_ptr<T> typedReply(const platform::Result<BleBytes>& reply, std::int32_t code) {
    // The type alone does not identify a reply: both network queries answer with
    // BleQueryWifiSSIDAck, so the code must match as well. A transport error, an unparsable reply
    // and a reply to another command all give none.
    auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
    auto typed = ack ? std::dynamic_pointer_cast<T>(ack->handleResponseCMD()) : nullptr;
    return typed && typed->cmdType() == code ? typed : nullptr;
}

// The reply of a code that has no typed form, acknowledged with status 0: done, the send's error, or
// the wrong-reply error.
platform::Status acknowledged(const platform::Result<BleBytes>& reply, std::int32_t code) {
    if (!reply) return reply.error();
    auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
    // Only a send error keeps its own cause. An unparsable reply, another command's code and a
    // nonzero status all become the same wrong-reply error, so callers cannot tell them apart.
    if (ack && ack->cmdType() == code && ack->status() == 0) return {};
    return platform::makeError(BleCmdHelper::kReplyWrongCode, BleCmdHelper::kReplyErrorDomain);
}

bool holdsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

void WIFISetupVCModel::showHUD() {
    // commandFrame comes through here as well, so hideLoadAlert silences the HUD for each command
    // of a chain and not just for its start.
    if (!hideLoadAlert) BaseCMDVCModel::showHUD();
}

std::uint64_t WIFISetupVCModel::begin(const std::string& address, FinishHandle finish,
                                      const std::string& action) {
    beginOperation();
    address_ = address;
    // Drops the previous run's device, so that linkUp and the connects cannot use it before the
    // new search has found one.
    device_.reset();
    finishHandle = std::move(finish);
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(action, address_);
    // If the last run was 4, this one is 5, and a late callback still carrying 4 no longer
    // matches.
    return ++operation_;
}

void WIFISetupVCModel::findDevice(std::uint64_t operation, const std::string& notFoundAction,
                                  std::function<void()> found) {
    auto weak = weakAs<WIFISetupVCModel>();
    findLockForIpString(address_, false, [weak, operation, notFoundAction, found] {
        auto self = weak.lock();
        if (!self || !self->running(operation)) return;
        // The search reports its end without a result, so currentLock tells whether it found
        // something. On none the operation ends here and found is not called.
        if (!self->currentLock()) {
            DDLoggerHelper::logForFindLockError(platform::makeError(1, self->profile_.findErrorDomain),
                                                notFoundAction, "");
            self->getWIFIListFailWithMessage(kNotFound);
            return;
        }
        self->device_ = self->currentLock();
        // Set before found runs, because the steps started there connect to this very object.
        if (self->profile_.deviceLockType) self->device_->lockType = *self->profile_.deviceLockType;
        found();
    });
}

void WIFISetupVCModel::connectOnce(Done finish) {
    // The connect callback can run again when the link is lost later. The flag is shared by the
    // callback's copies: exchange returns false the first time and lets the answer through, then
    // true, which keeps the following step from running twice.
    auto answered = std::make_shared<bool>(false);
    // The found device, not `currentLock`, which a lost link clears: a later step connects it again.
    connectLock(device_, [answered, finish](platform::Status connected) {
        if (std::exchange(*answered, true)) return;
        finish(std::move(connected));
    });
}

// Prepares each command: the HUD, the log entry and the command helper set to this device's
// address. It has to come before the send.
void WIFISetupVCModel::commandFrame(const char* action) {
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(action, address_);
    initializeBleCmdHelperForLockIp(address_);
}

// --- Listing

// Find, connect, the networks in range (0x6010), then the one the device is on (0x601B), which goes
// to the top: the first entry of its name moved there, else the reported entry added.
void WIFISetupVCModel::listNetworksAt(const std::string& address, ListFinish finish) {
    startListing(
        address, finish,
        [finish](WIFISetupVCModel& self, std::uint64_t operation, std::optional<std::vector<WIFIItem>> list) {
            self.afterList(operation, finish, std::move(list));
        });
}

void WIFISetupVCModel::listInRangeAt(const std::string& address, ListFinish finish) {
    startListing(address, finish,
                 [finish](WIFISetupVCModel& self, std::uint64_t, std::optional<std::vector<WIFIItem>> list) {
                     // finish is not called here: the failure travels through finishHandle, which
                     // startListing set up to pass the error on.
                     if (!list) return self.getWIFIListFailWithMessage(kListOnlyFailed);
                     // finishHandle would answer the same caller a second time at the end of the
                     // operation, so it is cleared before the list is handed over.
                     self.finishHandle = nullptr;
                     if (finish) finish(std::move(*list));
                     self.getWIFIListSucessWithMessage(kListed);
                 });
}

void WIFISetupVCModel::startListing(const std::string& address, const ListFinish& finish, Listed listed) {
    // The failure reaches the caller through `finishHandle`; the list is handed over directly.
    const auto operation = begin(
        address,
        [finish](bool, platform::ErrorPtr error) {
            // The success flag can be ignored, because both listing chains clear this handler
            // before they end in success.
            if (finish) finish(platform::Failure{std::move(error)});
        },
        profile_.listAction);
    auto weak = weakAs<WIFISetupVCModel>();
    findDevice(operation, profile_.listNotFound, [weak, operation, listed] {
        auto self = weak.lock();
        if (!self) return;
        self->connectWatching(operation, [weak, operation, listed](bool ok) {
            auto self = weak.lock();
            if (!self || !self->running(operation)) return;
            if (!ok) return self->getWIFIListFailWithMessage(kConnectFailed);
            self->sendQueryWIFIListCMDFinish(
                [weak, operation, listed](std::optional<std::vector<WIFIItem>> list) {
                    auto self = weak.lock();
                    // A reply can arrive after the link has gone. stillLinked then ends the
                    // operation itself, and listed is not called with a list that was cut short.
                    if (self && self->stillLinked(operation)) listed(*self, operation, std::move(list));
                });
        });
    });
}

void WIFISetupVCModel::connectWatching(std::uint64_t operation, std::function<void(bool ok)> first) {
    auto answered = std::make_shared<bool>(false);
    auto weak = weakAs<WIFISetupVCModel>();
    connectLock(device_, [answered, weak, operation, first](platform::Status connected) {
        // The first call is the answer to the connect, good or bad. A later one means the link
        // changed during the read, which fails the operation unless it has already ended.
        if (!std::exchange(*answered, true)) return first(connected.ok());
        // The link went while the read was under way.
        auto self = weak.lock();
        if (self && self->running(operation)) self->getWIFIListFailWithMessage(kConnectFailed);
    });
}

bool WIFISetupVCModel::linkUp() const {
    // Asks the found device's own peripheral, since currentLock is cleared by a lost link.
    return device_ && device_->peripheral() &&
           device_->peripheral()->state() == platform::bt::PeripheralState::Connected;
}

bool WIFISetupVCModel::stillLinked(std::uint64_t operation) {
    // Tested before the link, so that an operation already over is not failed for a link that was
    // closed at its end.
    if (!running(operation)) return false;
    if (linkUp()) return true;
    // A reply cut off by a lost link ends the read as the lost link does.
    getWIFIListFailWithMessage(kConnectFailed);
    return false;
}

void WIFISetupVCModel::afterList(std::uint64_t operation, ListFinish finish,
                                 std::optional<std::vector<WIFIItem>> inRange) {
    auto weak = weakAs<WIFISetupVCModel>();
    // The current network is asked for even when the list in range could not be read. With no list
    // and current network A, the caller gets A alone and the message is the one for a failed list.
    sendQueryWIFINowCMDFinish([weak, operation, finish,
                               inRange = std::move(inRange)](std::optional<std::vector<WIFIItem>> connected) {
        auto self = weak.lock();
        if (!self || !self->stillLinked(operation)) return;
        auto merged = mergeConnectedNetwork(inRange.value_or(std::vector<WIFIItem>{}),
                                            connected.value_or(std::vector<WIFIItem>{}));
        // The current network alone is no list of the networks in range: that read failed.
        const bool listed = inRange && !merged.empty();
        // Cleared before the caller is answered, so the end below does not answer it again. The
        // merged list is moved away only after its emptiness was read above.
        self->finishHandle = nullptr;
        if (finish) finish(std::move(merged));
        self->getWIFIListSucessWithMessage(listed ? kListed : kListEmpty);
    });
}

std::vector<WIFIItem> WIFISetupVCModel::mergeConnectedNetwork(std::vector<WIFIItem> list,
                                                              const std::vector<WIFIItem>& connected) {
    if (connected.empty()) return list;
    // When several entries are reported, the last one counts. Names are compared as raw bytes,
    // because two different names can look the same once undecodable bytes are replaced for
    // display.
    const WIFIItem& current = connected.back();
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const WIFIItem& n) { return n.nameBytes() == current.nameBytes(); });
    if (same == list.end()) {
        list.insert(list.begin(), current);
        return list;
    }
    // Taken out before the erase, which invalidates the iterator. The entry from the range list
    // keeps its other fields and only gains the connected mark: A, B, C with B connected becomes
    // B, A, C. With D connected, D is put in front of all three as it was reported.
    WIFIItem moved = std::move(*same);
    moved.isConnected = true;
    list.erase(same);
    list.insert(list.begin(), std::move(moved));
    return list;
}

void WIFISetupVCModel::sendQueryWIFIListCMDFinish(ListStep finish) {
    queryNetworks(&BleCmdHelper::sendQueryWifiSSIDCmd, kBleReplyQueryWifiSSID, false, std::move(finish));
}

void WIFISetupVCModel::sendQueryWIFINowCMDFinish(ListStep finish) {
    // Unlike the range query, this one also accepts a reply with status 1 as carrying a list.
    queryNetworks(&BleCmdHelper::sendQueryWifiSSIDNowCmd, kBleReplyQueryWifiSSIDNow, true, std::move(finish));
}

void WIFISetupVCModel::queryNetworks(NetworkQuery send, std::int32_t replyCode, bool statusOneToo,
                                     ListStep finish) {
    commandFrame(kSendAction);
    auto service = BleService::sharedInstance();
    // The reply wait belongs to the shared service and not to this command, so it is changed just
    // before the send and put back first thing in the reply.
    service->setReceiveDataTimeOutInterval(profile_.listReplyTimeout);
    auto weak = weakAs<WIFISetupVCModel>();
    send(std::nullopt, service,
         [weak, replyCode, statusOneToo, finish](const platform::Result<BleBytes>& reply) {
             // Restored before the model is looked up, so that later commands get the default wait
             // even if this model is gone.
             BleService::sharedInstance()->setReceiveDataTimeOutInterval(kDefaultReplyWait);
             std::optional<std::vector<WIFIItem>> list;
             if (auto ack = typedReply<BleQueryWifiSSIDAck>(reply, replyCode)) {
                 if (auto self = weak.lock()) self->hidHUD();
                 // None means the read failed, while an empty array means the device answered with
                 // no networks; afterList treats the two differently. Status 1 gives none for the
                 // range query and the array for the current one.
                 if (ack->status() == 0 || (statusOneToo && ack->status() == 1)) list = ack->wifiListArray();
             }
             if (finish) finish(std::move(list));
         });
}

// --- Setting

// Find, connect, the name and password (0x6011), link-status polls (0x6012) 3 s after each reply
// until the device reports its link up or a poll would start past the limit, then the outcome (0x6013).
void WIFISetupVCModel::setNetworkAt(const WIFIItem& network, const std::string& address,
                                    const std::string& password, FinishHandle finish) {
    const auto operation = begin(address, std::move(finish), kSetAction);
    auto weak = weakAs<WIFISetupVCModel>();
    // The device's own bytes: a name shown with U+FFFD still names its network.
    const auto ssid = network.nameBytes();
    findDevice(operation, profile_.setNotFound, [weak, operation, ssid, password] {
        auto self = weak.lock();
        if (!self) return;
        // The outcome is not examined: a lock that is not connected fails the next step.
        self->connectOnce([weak, operation, ssid, password](platform::Status) {
            auto self = weak.lock();
            if (!self || !self->running(operation)) return;
            self->sendSetWIFICMDWith(ssid, password, [weak, operation](platform::Status set) {
                auto self = weak.lock();
                if (!self || !self->running(operation)) return;
                if (!set) return self->getWIFIListFailWithMessage(kSetFailed);
                // Taken after the device acknowledged the name and password, so the time spent on
                // finding and connecting does not count against the polling limit.
                const auto start = platform::RunLoop::main().now();
                self->pollLink(operation, start, [weak, operation](platform::Status linked) {
                    auto self = weak.lock();
                    if (!self || !self->running(operation)) return;
                    // Without Bluetooth the outcome cannot reach the device either.
                    if (BleServiceUtil::isStateError(linked.error()))
                        return self->getWIFIListFailWithMessage(self->profile_.resultNotAcknowledged);
                    self->reportResult(operation, linked.ok());
                });
            });
        });
    });
}

std::optional<BleBytes> WIFISetupVCModel::getWIFIInfoData(const std::string& ssid,
                                                          const std::string& password) {
    // The line ends at CR LF: a name or password holding either cannot be carried.
    if (holdsLineBreak(ssid) || holdsLineBreak(password)) return std::nullopt;
    // The name "Home" with the password "12345678" gives 15 bytes: 4 + 1 for the comma + 8 + 2 for
    // CR LF. The limit below applies to this whole line, so the name and password together have 3
    // bytes less.
    const std::string text = ssid + "," + password + "\r\n";
    if (text.size() > kBleCmdMaxWifiDataLength) return std::nullopt;
    return BleBytes(text.begin(), text.end());
}

void WIFISetupVCModel::sendSetWIFICMDWith(const std::string& ssid, const std::string& password, Step finish) {
    auto data = getWIFIInfoData(ssid, password);
    // Answered before commandFrame, so data that cannot be sent neither raises the HUD nor reaches
    // the device.
    if (!data) {
        if (finish) finish(BleCmdHelper::paramError());
        return;
    }
    commandFrame(kSendAction);
    auto weak = weakAs<WIFISetupVCModel>();
    BleCmdHelper::sendSetWifiPwdCmd(
        std::nullopt, static_cast<std::uint16_t>(data->size()), *data, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& reply) {
            auto done = acknowledged(reply, kBleReplySetWifiPwd);
            // On a failure the HUD stays up here; the caller then ends the operation, and end
            // hides it.
            if (done) {
                if (auto self = weak.lock()) self->hidHUD();
            }
            if (finish) finish(std::move(done));
        });
}

void WIFISetupVCModel::sendQueryWifiLinkStatusCmdStartTime(platform::Micros start, Step finish) {
    // Joins the operation in progress, so the poll series stops as soon as another one begins.
    pollLink(operation_, start, std::move(finish));
}

void WIFISetupVCModel::pollLink(std::uint64_t operation, platform::Micros start, Step finish) {
    // A postponed poll of an earlier operation stops here without running finish, since that
    // handler's operation is no longer the current one.
    if (operation != operation_) return;
    const auto elapsed = platform::RunLoop::main().now() - start;
    // Checked only when a poll starts, so one already sent may be answered after the limit. With a
    // limit of 10 s and instant replies, polls start at 0, 3, 6 and 9 s, and the one due at 12 s
    // gives up with the link error.
    if (elapsed > static_cast<platform::Micros>(profile_.linkPollLimit * platform::kMicrosPerSecond)) {
        if (finish) finish(platform::makeError(kLinkErrorCode, kLinkErrorDomain));
        return;
    }
    commandFrame(kSendAction);
    auto weak = weakAs<WIFISetupVCModel>();
    // Each poll connects anew, because the link may have dropped since the last one. A connect
    // failure other than a Bluetooth state error is passed over: the command is still tried, and a
    // failed reply leads to the next poll.
    connectOnce([weak, operation, start, finish](platform::Status connected) {
        if (!weak.lock()) return;
        // Without Bluetooth no poll reaches the device: polling stops with the state's error, after the
        // one alert the link showed.
        if (BleServiceUtil::isStateError(connected.error())) {
            if (finish) finish(std::move(connected));
            return;
        }
        BleCmdHelper::sendQueryWifiLinkStatusCmd(
            std::nullopt, BleService::sharedInstance(),
            [weak, operation, start, finish](const platform::Result<BleBytes>& reply) {
                auto self = weak.lock();
                if (!self) return;
                auto ack = typedReply<BleQuerySetWifiPWResultAck>(reply, kBleReplyQueryWifiLinkStatus);
                // Both values must fit: status 0 with ble_status 0 or 1 ends the polling, whereas
                // status 0 with ble_status 2 polls again. A transport error or an unparsable reply
                // also counts as not yet linked.
                if (ack && ack->status() == 0 && ack->ble_status() <= 1) {
                    self->hidHUD();
                    if (finish) finish({});
                    return;
                }
                // The original start time is passed on unchanged; a fresh one would restart the
                // limit with each poll and the series could go on without end.
                platform::RunLoop::main().postAfter(kPollInterval, [weak, operation, start, finish] {
                    if (auto self = weak.lock()) self->pollLink(operation, start, finish);
                });
            });
    });
}

void WIFISetupVCModel::reportResult(std::uint64_t operation, bool linked) {
    auto weak = weakAs<WIFISetupVCModel>();
    // The device is told of a failed link too, and the operation ends only after its answer. If
    // that answer is missing, the operation fails even though the link came up.
    sendSetWIFIResultCMDStatus(
        linked ? kResultLinked : kResultGaveUp, [weak, operation, linked](platform::Status taken) {
            auto self = weak.lock();
            if (!self || !self->running(operation)) return;
            if (!taken) return self->getWIFIListFailWithMessage(self->profile_.resultNotAcknowledged);
            if (linked) return self->getWIFIListSucessWithMessage(kSetDone);
            // The error domain of the link failure doubles as the text shown to the user.
            self->getWIFIListFailWithMessage(kLinkErrorDomain);
        });
}

void WIFISetupVCModel::sendSetWIFIResultCMDStatus(std::uint32_t status, Step finish) {
    commandFrame(kResultAction);
    auto weak = weakAs<WIFISetupVCModel>();
    // The connect result is not examined: if the device is out of reach, the command's own reply
    // carries the error to finish.
    connectOnce([weak, status, finish](platform::Status) {
        if (!weak.lock()) return;
        BleCmdHelper::sendSetWifiResultCmd(
            std::nullopt, status, BleService::sharedInstance(),
            [weak, finish](const platform::Result<BleBytes>& reply) {
                auto done = acknowledged(reply, kBleReplySetWifiResult);
                if (done) {
                    if (auto self = weak.lock()) self->hidHUD();
                }
                if (finish) finish(std::move(done));
            });
    });
}

// --- Endings

void WIFISetupVCModel::getWIFIListSucessWithMessage(const std::string& message,
                                                    const std::string& debugMessage) {
    // Despite the name this also ends a successful Wi-Fi setting. Whichever end claims first
    // decides the outcome, and later ones are ignored.
    if (!claimEnd()) return;
    end(true, getMessage(message, debugMessage));
}

void WIFISetupVCModel::getWIFIListFailWithMessage(const std::string& message,
                                                  const std::string& debugMessage) {
    if (!claimEnd()) return;
    end(false, getMessage(message, debugMessage));
}

void WIFISetupVCModel::end(bool success, const std::string& message) {
    hidHUD();
    std::function<void()> dialog;
    // The dialog is only prepared here and runs after the link step. Without a screen or a message
    // it stays empty and is skipped. The screen is held weakly, so one closed in the meantime is
    // neither kept alive nor given a dialog.
    if (auto screen = currentViewController(); screen && !message.empty()) {
        std::weak_ptr<platform::ui::ViewController> weakScreen = screen;
        dialog = [weakScreen, message] {
            if (auto screen = weakScreen.lock())
                ScreenServices::shared().showDialog(message, screen, nullptr);
        };
    }
    disConnectionLockForFinishSetLockWIFIPWActionSuccess(success, std::move(dialog));
}

void WIFISetupVCModel::disConnectionLockForFinishSetLockWIFIPWActionSuccess(bool success,
                                                                            std::function<void()> step) {
    auto weak = weakAs<WIFISetupVCModel>();
    // The order is link, dialog, finishHandle. The dialog does not need the model and appears even
    // if it is gone, while finishHandle belongs to the model and then does not run. The error it
    // receives is the one from ending the link.
    disConnectionLockForActionSuccess(success, [weak, success, step](platform::Result<bool> ended) {
        if (step) step();
        if (auto self = weak.lock()) self->callFinishHandle(success, ended.error());
    });
}
