/*
 * Takes one lock at a time through a chain of Bluetooth commands and service requests, where each
 * step starts the next from inside its own reply callback. The steps share the lock, the fetched
 * key reply and a run number, and a callback checks that number before touching any of them. The
 * service's lock id, stored on the lock by the registration, decides whether the later password
 * and battery steps apply and whether a failure has something to withdraw. Both outcomes meet in
 * endRun, after the link is closed.
 */
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"

#include <utility>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Ble/SettingVCModel.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Protocol/BleCodes.h"
#include "Utils/Base64.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using platform::ErrorPtr;
using server_reply::textOf;

namespace {

// The first text goes to the log only; the second is logged and also shown to the user as the
// failure message.
constexpr const char* kRegistrationFailed = "安装门锁失败-安装门锁请求服务器失败";
constexpr const char* kInstalled = "门锁已被安装";

}  // namespace

std::shared_ptr<BleCmdAck> HFBindVCModel::parsedReply(const platform::Result<BleBytes>& reply) {
    return BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
}

// A null reply counts as not accepted, so callers need not tell an unreadable answer from a
// refusal or from an answer to another command.
bool HFBindVCModel::acceptedReply(const std::shared_ptr<BleCmdAck>& ack, std::int32_t code) {
    return ack && ack->cmdType() == code && ack->status() == 0;
}

// A missing reply, missing data and empty data all give an empty text, which installFieldsFor
// takes as the sign to leave the key out. The bytes 1, 2, 3 would give "AQID".
std::string HFBindVCModel::keyTextOf(const std::shared_ptr<BleCmdAck>& ack) {
    if (!ack || !ack->extra() || ack->extra()->empty()) return {};
    return base64Encode(platform::Bytes(ack->extra()->begin(), ack->extra()->end()));
}

// A run: connect (with the key exchange where the lock's type asks for it), fetch the key (0x6001),
// register ("%@lock/add.do"), set the clock (0x6002), confirm the key (0x6000), relay the service's
// function-password command, read and upload the battery. Every end drops the link's pending
// handlers and closes the link before telling the caller, so the next screen finds the lock free.
bool HFBindVCModel::bindLock(const BleDevicePtr& lock, BindFinish finish) {
    // Refusal comes before any state changes, so a second call cannot disturb the run under way;
    // its `finish` is dropped uncalled.
    if (running_) return false;
    finish_ = std::move(finish);
    beginOperation();
    // A new number makes callbacks of earlier runs stale: one captured with run 1 is turned away
    // by current() once run_ is 2.
    ++run_;
    running_ = true;
    connected_ = false;
    // The previous key reply has to go, or its key could be read as belonging to this lock.
    cmdAck.reset();
    lock_ = lock;
    // The callback is already stored, so the failure can reach it. lock_ is null here, which
    // bindLockFail allows for. The result is still true, because the run was accepted and ends
    // through `finish`.
    if (!lock) {
        bindLockFail("门锁不能为空！");
        return true;
    }
    // What an earlier run registered is not this run's to withdraw.
    lock->lock_id.clear();
    lock->extraInfo().erase(kFuncPwdCommandKey);
    lock->extraInfo().erase(kFuncPwdNoKey);
    connectToDevice(lock);
    return true;
}

void HFBindVCModel::connectToDevice(const BleDevicePtr& lock) {
    // Current before connecting, so a lock already connected is never bound through another one.
    changeCurrentLock(lock);
    // The weak pointer keeps a pending callback from holding the model alive, and the run number
    // keeps it from acting on a later run. The steps below use the same pair.
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    connectLock(currentLock(), [weak, run](platform::Status connected) {
        auto self = weak.lock();
        // Only the first successful report starts the exchange. A later report finds connected_
        // set and is ignored, so the key is not fetched a second time.
        if (!self || !self->current(run) || self->connected_) return;
        if (!connected) {
            DDLoggerHelper::logForConnectError(platform::reasonOf(connected), "安装门锁失败-门锁连接失败", "");
            self->bindLockFail("设备连接失败");
            return;
        }
        self->connected_ = true;
        // The command helper is set up for this lock's address before the first command goes out.
        self->initializeBleCmdHelper();
        self->sendFetchKeyCmd();
    });
}

void HFBindVCModel::initializeBleCmdHelper() {
    if (auto lock = currentLock()) initializeBleCmdHelperForLockIp(lock->ipString);
}

void HFBindVCModel::sendFetchKeyCmd() {
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    // A failed send and an unusable answer end the run with different messages, and only the first
    // is logged with its error. An answer is usable when it parses, has the fetch-key code and
    // carries data.
    BleCmdHelper::sendFetchKeyCmd(
        std::nullopt, BleService::sharedInstance(),
        [weak, run](const platform::Result<BleBytes>& reply) {
            auto self = weak.lock();
            if (!self || !self->current(run)) return;
            if (!reply) {
                self->bindLockFail("发送获取秘钥指令失败！");
                DDLoggerHelper::logForSendCMDError(reply.error(), "安装门锁失败-获取门锁秘钥失败", "获取秘钥");
                return;
            }
            auto ack = parsedReply(reply);
            auto typed = ack ? ack->handleResponseCMD() : nullptr;
            // The typed form of the reply is kept where there is one, otherwise the plain one. The
            // checks below read the plain reply, so they do not depend on that choice.
            self->cmdAck = typed ? typed : ack;
            if (!ack || ack->cmdType() != kBleReplyFetchKey || !ack->extra() || ack->extra()->empty()) {
                self->bindLockFail("获取秘钥失败！");
                return;
            }
            // The data check above applies to this status as well. Replacing the stored reply with
            // one that has no data makes keyTextOf return an empty text, so "lock_key" drops out
            // of the registration.
            if (ack->status() == kBleStatusKeyFetchedBefore) {
                // The key is not sent: the same reply without its data.
                auto keyless = std::make_shared<BleFetchKeyAck>();
                keyless->setCmdType(ack->cmdType());
                keyless->setStatus(ack->status());
                self->cmdAck = keyless;
            }
            self->requestForAddLockForName(self->remarkName());
        });
}

std::string HFBindVCModel::remarkName() const {
    const auto& info = lock_->extraInfo();
    // A cleared remark stays empty; only a lock never named goes by its address.
    if (auto it = info.find(kRemarkNameKey); it != info.end() && it->is_string())
        return it->get<std::string>();
    return lock_->ipString;
}

// The address and the name are sent even when empty; the key and the two versions only when known.
// Versions travel as text, so 12 becomes "12".
json HFBindVCModel::installFieldsFor(const std::shared_ptr<BleCmdAck>& ack, const BleDevice& lock,
                                     const std::string& name) {
    json params = json::object();
    if (auto key = keyTextOf(ack); !key.empty()) params["lock_key"] = key;
    // A version the advertisement did not carry is left out rather than sent as a made-up text.
    if (lock.hardwareVersion) params["hardware_version"] = std::to_string(*lock.hardwareVersion);
    if (lock.softVersion) params["software_version"] = std::to_string(*lock.softVersion);
    params["lock_no"] = lock.ipString;
    params["remark_name"] = name;
    return params;
}

// Reads lock_ without a check, so it needs a run with a lock. Without a stored token the field is
// left out, while "validate_code" is sent empty.
json HFBindVCModel::installRequestParamsForName(const std::string& name) const {
    json params = installFieldsFor(cmdAck, *lock_, name);
    if (auto token = SaveUserDataHelp::storedToken()) params["access_token"] = *token;
    params["validate_code"] = "";
    return params;
}

void HFBindVCModel::requestForAddLockForName(const std::string& name) {
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    requestForAddLockWithParams(
        installRequestParamsForName(name),
        [weak, run](service::Answer reply) {
            auto self = weak.lock();
            if (!self || !self->current(run)) return;
            // The code is read for accepted and refused replies alike; the success code is one of
            // the cases below.
            const auto judged = service::refusal(reply);
            const int code = judged->code;
            // These three codes get the fixed "already installed" text in place of the service's
            // own message. No lock id has been stored yet, so the failure withdraws nothing.
            if (code == 3016 || code == 3018 || code == 3019) {
                DDLoggerHelper::logForActionEndWithMainActionMessage(kRegistrationFailed, kInstalled);
                self->bindLockFail(kInstalled);
                return;
            }
            if (code == NetWorkRemindResult::kSuccess) {
                const auto data = reply->is_object() ? reply->value("data", json()) : json();
                if (data.is_object() && !data.empty()) {
                    // A success without data, or without an id in it, leaves lock_id empty. The
                    // clock and key confirmation still run, and setFuncationPassword then ends the
                    // run as a success.
                    self->lock_->lock_id = textOf(data, "lock_id").value_or("");
                    auto& info = self->lock_->extraInfo();
                    // Pairs the name of the lock's entry with the reply's field: the command has
                    // the same name in both, the number comes from "pwd_no". A field the reply
                    // lacks is erased, so the relay cannot pick up an old value.
                    for (const auto& [key, field] : {std::pair{kFuncPwdCommandKey, kFuncPwdCommandKey},
                                                     std::pair{kFuncPwdNoKey, "pwd_no"}}) {
                        if (auto value = textOf(data, field)) {
                            info[key] = *value;
                        } else {
                            info.erase(key);
                        }
                    }
                }
                self->sendResetTimeCmd();
                return;
            }
            std::string message = judged->message;
            // The addition comes before the empty check, so a blocked lock with no service text
            // shows just the added sentence, and the general message is left for replies with
            // neither.
            if (judged->serverCode == kBlockedCode) message += "门锁可能已被人安装。";
            if (message.empty()) message = "门锁安装失败";
            DDLoggerHelper::logForActionEndWithMainActionMessage(kRegistrationFailed, "门锁安装失败");
            self->bindLockFail(message);
        });
}

void HFBindVCModel::requestForAddLockWithParams(const json& params, RegistrationFinish finish) {
    const auto url = serviceURL(kAddURL);
    // Unjudged by the layer: the caller hears the refused reply too.
    service::send(
        service::nobody, url, params,
        [url, finish = std::move(finish)](service::Answer answer) {
            if (!finish) return;
            // The answer is judged before it is moved on. A refused one is replaced by a failure
            // holding the judgement, from which the caller reads code and message.
            auto judged = service::judge(url, answer);
            if (!judged->isSuccess()) return finish(platform::Failure{judged});
            finish(std::move(answer));
        },
        {.judge = false});
}

void HFBindVCModel::sendResetTimeCmd() {
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    // The connection's own result is not looked at; the reply to the clock command decides. The
    // run is checked again in the inner callback, since it may have ended while the command was
    // out.
    connectLock(currentLock(), [weak, run](platform::Status) {
        auto self = weak.lock();
        if (!self || !self->current(run)) return;
        BleCmdHelper::sendSetTimeCmd(std::nullopt, BleService::sharedInstance(),
                                     [weak, run](const platform::Result<BleBytes>& reply) {
                                         auto self = weak.lock();
                                         if (!self || !self->current(run)) return;
                                         if (!reply) return self->bindLockFail("发送校时指令失败");
                                         if (!acceptedReply(reply, kBleReplySetTime))
                                             return self->bindLockFail("校准门锁时间失败");
                                         self->sendFetchKeySuccCmd();
                                     });
    });
}

void HFBindVCModel::sendFetchKeySuccCmd() {
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    // Reached only after the lock accepted its clock. From here back to the registration a failure
    // still withdraws the lock id; after this reply the remaining steps lead to success.
    BleCmdHelper::sendFetchKeySuccCmd(std::nullopt, BleService::sharedInstance(), 1,
                                      [weak, run](const platform::Result<BleBytes>& reply) {
                                          auto self = weak.lock();
                                          if (!self || !self->current(run)) return;
                                          if (!reply) {
                                              DDLoggerHelper::logForSendCMDError(
                                                  reply.error(), "安装门锁失败-发送获取秘钥成功的指令失败",
                                                  "获取秘钥成功");
                                              return self->bindLockFail("发送获取秘钥成功的指令失败");
                                          }
                                          if (!acceptedReply(reply, kBleReplyFetchKeySucc))
                                              return self->bindLockFail("获取秘钥失败");
                                          self->setFuncationPassword();
                                      });
}

void HFBindVCModel::setFuncationPassword() {
    // Without a lock id there is nothing to report a password or battery level against, so the run
    // ends here as a success.
    if (lock_->lock_id.empty()) {
        bindLockSuccess();
        return;
    }
    // getActionCommandDataFor takes a command record, so the service's command is wrapped in one.
    // A missing command leaves the record's field as created.
    auto record = std::make_shared<KeyCMDModel>();
    const auto& info = lock_->extraInfo();
    if (auto it = info.find(kFuncPwdCommandKey); it != info.end() && it->is_string())
        record->command = it->get<std::string>();
    auto bytes = getActionCommandDataFor(record);
    if (!bytes) {
        // Nothing to relay: a frame of the application's own is no substitute for the service's.
        getAndUploadLockPower();
        return;
    }
    // Copied into the callback, so the report names the number that belongs to the command sent.
    // It stays empty if the registration gave none.
    std::string pwdNo;
    if (auto it = info.find(kFuncPwdNoKey); it != info.end() && it->is_string())
        pwdNo = it->get<std::string>();
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    sendResetCmdForDevice(currentLock(), bytes, [weak, run, pwdNo](RelayOutcome outcome) {
        auto self = weak.lock();
        if (!self || !self->current(run)) return;
        // Not awaited: the run goes on whatever the service makes of it.
        if (outcome == RelayOutcome::Refused) self->resetFunPWFailRequest(self->lock_->lock_id, pwdNo);
        self->getAndUploadLockPower();
    });
}

// An unread battery level skips the upload and still ends in success.
void HFBindVCModel::getAndUploadLockPower() {
    if (lock_->lock_id.empty()) {
        bindLockSuccess();
        return;
    }
    auto weak = weakAs<HFBindVCModel>();
    const unsigned run = run_;
    sendGetPowerCMDForLock(currentLock(), [weak, run](std::optional<int> level) {
        auto self = weak.lock();
        if (!self || !self->current(run)) return;
        // Not awaited: the upload goes on after its model is gone.
        if (level)
            UnlockVCModel::create()->uploadLockPower(*level, self->lock_->lock_id, self->currentLock());
        self->bindLockSuccess();
    });
}

// Of several ends of one run, only the one that claims it goes on. Stored commands for this lock's
// address are deleted before the link closes.
void HFBindVCModel::bindLockSuccess() {
    if (!claimEnd()) return;
    KeyCmdDB commands;
    commands.createDataBase();
    commands.deleteKeyCMDForLockNo(lock_->ipString);
    auto weak = weakAs<HFBindVCModel>();
    // The success is logged even if the model is gone by the time the link is closed; only the
    // caller's callback depends on it.
    clearCurrentConnectFinish([weak] {
        DDLoggerHelper::logForSuccessWithMainActionMessage("安装门锁成功", "");
        if (auto self = weak.lock()) self->endRun(platform::Status());
    });
}

void HFBindVCModel::bindLockFail(const std::string& message) {
    if (!claimEnd()) return;
    // An id on the lock means this run registered it, because bindLock cleared any older one. The
    // request has no callback, so the failure is reported without waiting for it.
    if (lock_ && !lock_->lock_id.empty())
        SettingVCModel::create()->requestForDeleteLockWithWithLock_id(lock_->lock_id, nullptr);
    auto weak = weakAs<HFBindVCModel>();
    clearCurrentConnectFinish([weak, message] {
        if (auto self = weak.lock()) self->endRun(platform::makeError(0, kErrorDomain, message));
    });
}

// The run is marked over and the callback moved out before it is called, so the callback may start
// another run at once without being refused or having its own `finish` overwritten.
void HFBindVCModel::endRun(platform::Status bound) {
    forgetCurrentLock();
    running_ = false;
    auto finish = std::move(finish_);
    finish_ = nullptr;
    if (finish) finish(std::move(bound));
}

// A failed send, an unreadable reply and a reply with another code all count as unanswered. Only a
// matching reply with a status other than 0 is a refusal, the one outcome the run reports to the
// service.
HFBindVCModel::RelayOutcome HFBindVCModel::relayOutcomeOf(const platform::Result<BleBytes>& reply) {
    auto ack = reply ? parsedReply(reply) : nullptr;
    if (!ack || ack->cmdType() != kBleReplySetFuncPW) return RelayOutcome::Unanswered;
    return ack->status() == 0 ? RelayOutcome::Taken : RelayOutcome::Refused;
}

void HFBindVCModel::sendResetCmdForDevice(const BleDevicePtr& device, const std::optional<BleBytes>& command,
                                          std::function<void(RelayOutcome)> finish) {
    connectLock(device, [command, finish](platform::Status) {
        BleCmdHelper::sendResetCmd(command, BleService::sharedInstance(),
                                   [finish](const platform::Result<BleBytes>& reply) {
                                       if (finish) finish(relayOutcomeOf(reply));
                                   });
    });
}

// Works on the given device alone and touches no run state; the caller's callback checks the run.
void HFBindVCModel::sendGetPowerCMDForLock(const BleDevicePtr& device,
                                           std::function<void(std::optional<int>)> finish) {
    connectLock(device, [finish](platform::Status) {
        BleCmdHelper::sendGetPowerCmd(std::nullopt, BleService::sharedInstance(),
                                      [finish](const platform::Result<BleBytes>& reply) {
                                          if (finish) finish(BleCmdHelper::powerLevelOf(BleService::sharedInstance(), reply));
                                      });
    });
}

void HFBindVCModel::clearCurrentConnectFinish(std::function<void()> finish) {
    auto service = BleService::sharedInstance();
    // Handlers are dropped before disconnecting, so a step still waiting for a reply is not
    // answered by the closing link.
    service->clearResopnseHandle();
    // Bluetooth off answers at once with its error, which changes nothing here.
    service->cancleconnect(service->connectedDevice(), [finish](platform::Result<BleDevicePtr>) {
        if (finish) finish();
    });
}

// The answer is ignored, as nothing in the run depends on it.
void HFBindVCModel::resetFunPWFailRequest(const std::string& lockId, const std::string& pwdNo) {
    SendKeyVCModel().requestForPWDFK_Delete_FailWithLock_id(lockId, pwdNo,
                                                            [](std::optional<json>, ErrorPtr) {});
}
