/*
 * Reads or changes a lock's voice mode as a chain of asynchronous steps: find the lock, connect,
 * query, and for a change send the new mode. begin() gives each operation a number, and steps that
 * carry it drop out once a newer operation has started. A change finishes through end(), which
 * shows the outcome and leads to finishHandle, while a plain read answers its own handler
 * directly. The report of voice settings to the service is separate: it uses neither the link nor
 * the operation number.
 */
#include "Classes/ViewControllers/LockSettings/HFLockerSoundVCModel.h"

#include <utility>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/ScreenServices.h"
#include "Protocol/BleCodes.h"
#include "Utils/JsonString.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

constexpr const char* kSoundAction = "设置门锁语音模式";
constexpr const char* kSoundQueryAction = "发送查询语音模式指令";
constexpr const char* kSoundSetAction = "发送设置语音模式指令";
constexpr const char* kSoundQueryError = "设置门锁语音模式失败，查询门锁语音模式失败";
constexpr const char* kSoundSetError = "设置门锁语音模式失败";
constexpr const char* kSoundFindError = "未发现门锁";
// Carried by the errors made here for a lock not found, a failed query and a failed set. A failed
// connection passes on the link's own error instead.
constexpr int kSoundStepErrorCode = -100;

// The reply as the connected lock speaks it, when it carries that code with status 0.
std::shared_ptr<BleCmdAck> soundReply(const platform::Result<BleBytes>& bytes, std::int32_t code) {
    // Three cases give null: a reply that cannot be parsed, one with another command code, and a
    // non-zero status. Callers therefore treat a refusal by the lock and a broken reply alike.
    auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), bytes);
    return ack && ack->cmdType() == code && ack->status() == 0 ? ack : nullptr;
}

}  // namespace

// The lock must not be null; both callers check that first. A missing lock_no becomes an empty
// address. Raising operation_ last makes the returned number the only one running() accepts: after
// 4 becomes 5, callbacks still holding 4 are ignored.
std::uint64_t HFLockerSoundVCModel::begin(const std::shared_ptr<HFUserLockerModel>& lock) {
    beginOperation();
    lockerModel = lock;
    address_ = lock->lock_no.value_or("");
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(kSoundAction, address_);
    return ++operation_;
}

void HFLockerSoundVCModel::findLock(std::uint64_t operation, std::function<void()> notFound,
                                    std::function<void()> found) {
    auto weak = weakAs<HFLockerSoundVCModel>();
    findLockForIpString(address_, false, [weak, operation, notFound, found] {
        auto self = weak.lock();
        // The search may end after the model is gone or another operation has begun; neither
        // `found` nor `notFound` runs then.
        if (!self || !self->running(operation)) return;
        if (self->currentLock()) return found();
        DDLoggerHelper::logForFindLockError(platform::makeError(1, kSoundFindError), "失败-门锁搜索失败", "");
        notFound();
    });
}

void HFLockerSoundVCModel::connectOnce(std::uint64_t operation, Done finish) {
    // Shared by all copies of the callback, so a second report, such as a later loss of the link,
    // is seen as already answered.
    auto answered = std::make_shared<bool>(false);
    auto weak = weakAs<HFLockerSoundVCModel>();
    connectLock(currentLock(), [weak, operation, answered, finish](platform::Status connected) {
        // The flag is set before the model is checked, so the first report uses up the answer even
        // when it is ignored.
        if (std::exchange(*answered, true)) return;
        auto self = weak.lock();
        if (self && self->running(operation)) finish(std::move(connected));
    });
}

// Runs find, connect, query and set one inside the other; each failure ends the operation with its
// own message. The finish handle is kept in the model, not passed along, because the endings are
// what lead to it.
void HFLockerSoundVCModel::setLockerAudioMode(std::uint32_t mode,
                                              const std::shared_ptr<HFUserLockerModel>& lock,
                                              FinishHandle finish) {
    if (!lock) {
        if (finish) finish(false, nullptr);
        return;
    }
    finishHandle = std::move(finish);
    const auto operation = begin(lock);
    auto weak = weakAs<HFLockerSoundVCModel>();
    findLock(
        operation,
        [weak] {
            if (auto self = weak.lock()) self->setLockerAudioModeFailWithMessage(kNotFound);
        },
        [weak, operation, mode] {
            auto self = weak.lock();
            if (!self) return;
            self->connectOnce(operation, [weak, operation, mode](platform::Status connected) {
                auto self = weak.lock();
                if (!self) return;
                if (!connected) return self->setLockerAudioModeFailWithMessage(kConnectFailed);
                self->sendQueryLockAudioModeCMDFinish(
                    [weak, operation, mode](platform::Result<std::uint32_t> current) {
                        auto self = weak.lock();
                        // The query step knows nothing of operation numbers, so its answer is
                        // checked here, as is the answer to the set below. Connecting needs no
                        // such check, as connectOnce has made it.
                        if (!self || !self->running(operation)) return;
                        if (!current) return self->setLockerAudioModeFailWithMessage(kQueryFailed);
                        // Asked for 1 while the lock already reports 1, this ends as a success
                        // without sending a command.
                        if (*current == mode) return self->setLockerAudioModeSucessWithMessage(kSetDone);
                        self->sendSetLockAudioModeCMDWithAudio_mode(
                            mode, [weak, operation](platform::Status set) {
                                auto self = weak.lock();
                                if (!self || !self->running(operation)) return;
                                if (set)
                                    self->setLockerAudioModeSucessWithMessage(kSetDone);
                                else
                                    self->setLockerAudioModeFailWithMessage(kSetFailed);
                            });
                    });
            });
        });
}

// Uses the same find and connect steps but leaves finishHandle alone and never calls end(), so no
// outcome dialog appears.
void HFLockerSoundVCModel::getLockerAudioModeForLockerMode(const std::shared_ptr<HFUserLockerModel>& lock,
                                                           ModeHandler finish) {
    if (!lock) {
        if (finish) finish(platform::quietError("no lock"));
        return;
    }
    const auto operation = begin(lock);
    auto weak = weakAs<HFLockerSoundVCModel>();
    findLock(
        operation,
        [finish] {
            if (finish) finish(platform::makeError(kSoundStepErrorCode, kSoundFindError));
        },
        [weak, operation, finish] {
            auto self = weak.lock();
            if (!self) return;
            self->connectOnce(operation, [weak, finish](platform::Status connected) {
                auto self = weak.lock();
                if (!self) return;
                if (!connected) {
                    if (finish) finish(connected.error());
                    return;
                }
                self->sendQueryLockAudioModeCMDFinish(finish);
            });
        });
}

// Runs before each command: the command helper is set up for this lock's address before the frame
// is sent, so keep this call ahead of the send.
void HFLockerSoundVCModel::commandFrame(const char* action) {
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(action, address_);
    initializeBleCmdHelperForLockIp(address_);
}

void HFLockerSoundVCModel::sendQueryLockAudioModeCMDFinish(ModeHandler finish) {
    commandFrame(kSoundQueryAction);
    auto weak = weakAs<HFLockerSoundVCModel>();
    BleCmdHelper::sendQueryLockAudioModeCmd(
        std::nullopt, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& bytes) {
            auto self = weak.lock();
            if (!self) return;
            // The HUD goes before `finish` is looked at, so it does not stay up when nobody waits
            // for the mode.
            self->hidHUD();
            auto ack = soundReply(bytes, kBleReplyQueryLockAudioMode);
            // The cast gives null when the handled reply is of another type, which then counts as
            // a failed query, just like a missing ack.
            auto reply = ack ? std::dynamic_pointer_cast<BleQueryLockerAudioModeAck>(ack->handleResponseCMD())
                             : nullptr;
            if (!finish) return;
            if (reply)
                finish(static_cast<std::uint32_t>(reply->audio_mode()));
            else
                finish(platform::makeError(kSoundStepErrorCode, kSoundQueryError));
        });
}

void HFLockerSoundVCModel::sendSetLockAudioModeCMDWithAudio_mode(std::uint32_t mode, Done finish) {
    commandFrame(kSoundSetAction);
    auto weak = weakAs<HFLockerSoundVCModel>();
    BleCmdHelper::sendSetLockAudioModeCmd(
        std::nullopt, mode, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& bytes) {
            auto self = weak.lock();
            if (!self) return;
            self->hidHUD();
            // Only the acknowledgement counts; the mode is not read back from the lock.
            const bool set = soundReply(bytes, kBleReplySetLockAudioMode) != nullptr;
            if (!finish) return;
            if (set) return finish({});
            finish(platform::makeError(kSoundStepErrorCode, kSoundSetError));
        });
}

void HFLockerSoundVCModel::setLockerAudioModeSucessWithMessage(const std::string& message,
                                                               const std::string& debugMessage) {
    end(true, getMessage(message, debugMessage));
}

void HFLockerSoundVCModel::setLockerAudioModeFailWithMessage(const std::string& message,
                                                             const std::string& debugMessage) {
    end(false, getMessage(message, debugMessage));
}

void HFLockerSoundVCModel::end(bool success, const std::string& message) {
    // The first ending claims the operation; a later success or failure returns here, with no
    // second dialog or finish call.
    if (!claimEnd()) return;
    hidHUD();
    auto screen = currentViewController();
    // Stays empty when there is no message, no screen, or a success with showsSuccess off. The
    // operation still ends in those cases, only without a dialog.
    Ended showOutcome;
    if (!message.empty() && screen && (showsSuccess || !success)) {
        showOutcome = [screen, message](platform::Result<bool>) {
            ScreenServices::shared().showDialog(message, screen, nullptr);
        };
    }
    disConnectionLockForFinishSetLockPWActionSuccess(success, std::move(showOutcome));
}

void HFLockerSoundVCModel::requestForLockSoundWithoperation(const std::optional<std::string>& operation,
                                                            const std::optional<std::string>& lockId,
                                                            const std::optional<std::string>& token,
                                                            json* appendParams, ReplyHandler finishBlock) {
    const auto url = serviceURL(kEditPath);
    if (!operation || !lockId || !token) {
        if (finishBlock)
            finishBlock(platform::Failure{NetWorkRemind::netWorkRemind(
                std::string("00000"), std::string(kMissingArguments), url, nullptr)});
        return;
    }
    json params = {{"lock_id", *lockId}, {"access_token", *token}};
    if (appendParams) {
        // Indexing a JSON array or string by key would throw, so anything but an object is
        // replaced by an empty one.
        if (!appendParams->is_object()) *appendParams = json::object();
        (*appendParams)["operation"] = *operation;
        // Sent as JSON text inside one parameter, not as a nested object: {"a":1} with operation
        // "x" goes as the string {"a":1,"operation":"x"}.
        params["params_conf"] = dictionaryToJson(*appendParams).value_or("{}");
    }
    // Not for the screen: leaving it does not cancel the report. Nobody to hear it, nobody judges it.
    const bool judge = static_cast<bool>(finishBlock);
    // `judge` has to be computed before finishBlock is moved into the callback; testing it
    // afterwards would not tell whether a handler was given.
    service::send(service::nobody, url, params,
                  [finishBlock = std::move(finishBlock)](service::Answer answer) {
                      if (finishBlock) finishBlock(std::move(answer));
                  },
                  {.judge = judge});
}
