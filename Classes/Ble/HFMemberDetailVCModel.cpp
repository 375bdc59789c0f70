/*
 * Takes a door card off a lock in three hops: the service supplies a command, the lock runs it
 * over Bluetooth, and the service is told that the card is gone. The caller carries the command
 * from the first hop into deleteCMDModel, which runs the other two, the last one only after the
 * lock has answered. lockerModel and finishHandle hold the running operation between callbacks,
 * which keep the model weakly. Several failure paths may try to end one operation, and claimEnd
 * lets a single one through. sendDeleCardResult is an operation of its own on the lock already
 * stored.
 */
#include "Classes/Ble/HFMemberDetailVCModel.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Core/Network/ModelRequest.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

namespace {

constexpr const char* kAction = "删除门卡";
constexpr const char* kDeleteFailed = "删除门卡失败";
constexpr const char* kLockFailed = "门锁删除门卡失败";

// A null lock and a lock without a number both give an empty string, so the log and search calls
// need no test of their own.
std::string addressOf(const std::shared_ptr<HFUserLockerModel>& lock) {
    return lock ? lock->lock_no.value_or("") : std::string();
}

}  // namespace

// --- Server work

void HFMemberDetailVCModel::postCardOperation(const BaseVCModel& model, const std::string& code,
                                              const json& params, DataHandler finish,
                                              std::function<bool()> stillShown) {
    // Anything but an object is replaced by an empty one, because assigning by a string key throws
    // on a JSON array or scalar.
    json sent = params.is_object() ? params : json::object();
    // Written after the copy, so an op_type already in params is replaced; the same goes for
    // access_token when a token is stored.
    sent["op_type"] = code;
    if (auto token = SaveUserDataHelp::storedToken()) sent["access_token"] = *token;
    auto judged = [finish = std::move(finish)](service::Answer reply) {
        if (!finish) return;
        if (!reply) return finish(platform::Failure{reply.error()});
        // A success without "data" reaches finish as JSON null, which is still a success: callers
        // have to look into the value, not only test the result.
        finish(reply->contains("data") ? (*reply)["data"] : json());
    };
    const auto url = serviceURL(kCardOperationPath);
    // An empty std::function is not passed on, so post gets a stillShown only when it can be
    // called.
    if (stillShown) {
        model_request::post(model, url, sent, std::move(judged), std::move(stillShown));
    } else {
        model_request::post(model, url, sent, std::move(judged));
    }
}

// The callback keeps the lock alive until the reply, because the parsed command copies its id and
// number. The model is held weakly: if it has gone by then no dialog is shown, but finish still
// gets its result.
void HFMemberDetailVCModel::requestForDeleteCardCMDWithLock(const std::shared_ptr<HFUserLockerModel>& lock,
                                                            const std::string& device_id,
                                                            CommandHandler finish) {
    if (!lock || !lock->Id || lock->Id->empty() || device_id.empty()) {
        if (finish) finish(platform::quietError("no lock or card to delete"));
        return;
    }
    auto weak = weakAs<HFMemberDetailVCModel>();
    requestForCardOptation(
        kDeleteCardOpType, {{"lock_id", *lock->Id}, {"device_id", device_id}},
        [weak, lock, finish = std::move(finish)](platform::Result<json> data) {
            auto command = data ? parseKeyCMDModelForLock(lock, *data) : nullptr;
            // Told before finish runs, so a caller that receives the error must not show a second
            // dialog for it.
            if (auto self = weak.lock(); self && !command) self->tellNoCommand(data);
            if (!finish) return;
            if (!data) return finish(data.error());
            if (!command) return finish(platform::quietError("no deletion command in the reply"));
            finish(std::move(command));
        });
}

// Called only when no command came out. A result that holds data therefore means a reply without a
// usable frame and gets the fixed text, while an error goes through refusalToShow first.
void HFMemberDetailVCModel::tellNoCommand(const platform::Result<json>& data) {
    auto screen = currentViewController();
    if (!screen) return;
    if (data) return ScreenServices::shared().showDialog(kDeleteFailed, screen);
    // Nothing to tell (cancelled; a lost session tells its own), or "网络请求出错了" told already.
    const auto refusal = service::refusalToShow(data);
    if (!refusal || refusal->code == NetWorkRemindResult::kRequestFailed) return;
    ScreenServices::shared().showDialog(server_reply::messageToShow(*refusal).value_or(kDeleteFailed),
                                        screen);
}

std::shared_ptr<KeyCMDModel> HFMemberDetailVCModel::parseKeyCMDModelForLock(
    const std::shared_ptr<HFUserLockerModel>& lock, const json& data) {
    // Read from data directly, since postCardOperation has already taken this part out of the
    // reply.
    auto command = textOf(data, "del_command");
    if (!lock || !command) return nullptr;
    auto model = std::make_shared<KeyCMDModel>();
    model->key_id = lock->Id;
    model->lock_id = lock->Id;
    // sendDelCardCmdWith addresses the frame by this number and falls back to the lock of the
    // running deletion when it is absent.
    model->lock_no = lock->lock_no;
    model->command = command;
    return model;
}

void HFMemberDetailVCModel::requestForDeleteCardSucessWithDevice_id(const std::string& device_id,
                                                                    service::Done finish) {
    if (device_id.empty()) {
        // As the request layer tells a request it did not send.
        if (finish) finish(platform::Failure{platform::quietError("no card id")});
        return;
    }
    json params = {{"device_id", device_id}};
    // Added here because this request goes straight to post and not through postCardOperation,
    // which adds the token for the card operations.
    if (auto token = SaveUserDataHelp::storedToken()) params["access_token"] = *token;
    model_request::post(
        *this, serviceURL(kCardDeletedPath), params,
        [finish = std::move(finish)](service::Answer reply) {
            if (finish) finish(std::move(reply));
        });
}

// --- Lock work

void HFMemberDetailVCModel::deleteCMDModel(const std::shared_ptr<HFUserLockerModel>& lock,
                                           const std::shared_ptr<KeyCMDModel>& command,
                                           const std::string& device_id, FinishHandle finish) {
    // Tested before beginOperation, so a call without a lock leaves lockerModel and finishHandle
    // as they were. finish is called directly because it has not been stored yet.
    if (!lock) {
        if (finish) finish(false, nullptr);
        return;
    }
    beginOperation();
    // Stored for the later stages: the relay takes its fallback address from it and
    // confirmDeletion logs it.
    lockerModel = lock;
    finishHandle = std::move(finish);
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(kAction, addressOf(lock));
    // Each stage locks this pointer anew instead of keeping the model alive. A model released in
    // mid-deletion stops the chain at the next callback, and the stored finishHandle is then not
    // called.
    auto weak = weakAs<HFMemberDetailVCModel>();
    findLockForIpString(addressOf(lock), false, [weak, command, device_id] {
        auto self = weak.lock();
        if (!self) return;
        // The search callback carries no result of its own; whether the lock was found shows only
        // in currentLock.
        if (!self->currentLock()) {
            self->memberOpFailWithMessage("未发现设备");
            DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"),
                                                "删除门卡失败-门锁搜索失败", "");
            return;
        }
        // Only the first report counts: a link lost while the frame is out is the relay's to report,
        // and one lost after the lock answered changes nothing the lock did.
        auto connected = std::make_shared<bool>(false);
        self->connectLock(
            self->currentLock(), [weak, command, device_id, connected](platform::Status linked) {
                auto self = weak.lock();
                // endClaimed keeps the frame from going out for a deletion that has already ended
                // while the link was being made.
                if (!self || *connected || self->endClaimed()) return;
                *connected = true;
                // The flag is already set here, so a failed first report is final too: a link that
                // comes up later does not send the frame.
                if (!linked) return self->memberOpFailWithMessage("连接设备失败");
                self->sendDelCardCmdWith(command, [weak, device_id](platform::Status dropped) {
                    auto self = weak.lock();
                    if (!self) return;
                    // This text is shown only when the link or the reply failed, because finish
                    // runs first in that case. After an undecodable frame or a wrong answer the
                    // relay has already ended the deletion with kDeleteFailed, and claimEnd drops
                    // this call.
                    if (!dropped) return self->memberOpFailWithMessage(kLockFailed);
                    self->confirmDeletion(device_id);
                });
            });
    });
}

void HFMemberDetailVCModel::sendDelCardCmdWith(const std::shared_ptr<KeyCMDModel>& command,
                                               Done finish) {
    // Decoded before the Bluetooth helper is set up, so a command that gives no bytes ends the
    // deletion with nothing sent.
    auto bytes = getActionCommandDataFor(command);
    if (!bytes) {
        memberOpFailWithMessage(kDeleteFailed, "删除门卡指令无法解码");
        if (finish) finish(platform::makeError(0, kDeleteFailed, "删除门卡指令无法解码"));
        return;
    }
    // The number inside the command goes first, and the running lock's is used only when that one
    // is absent; a number that is present but empty is taken as it is.
    initializeBleCmdHelperForLockIp(command->lock_no.value_or(addressOf(lockerModel)));
    auto weak = weakAs<HFMemberDetailVCModel>();
    BleCmdHelper::sendResetCmd(
        *bytes, BleService::sharedInstance(),
        [weak, finish](const platform::Result<BleBytes>& reply) {
            DDLoggerHelper::logForSendCMDError(reply.error(), "删除门卡失败-发送指令失败", kAction);
            auto self = weak.lock();
            if (!reply) {
                if (finish) finish(reply.error());
                // The failure above has ended the deletion: this second end does not run.
                if (self) self->memberOpFailWithMessage(kDeleteFailed);
                return;
            }
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            // A card the lock does not hold is gone as much as one it dropped.
            const bool dropped = ack && ack->cmdType() == kBleReplyDeleteCard &&
                                 (ack->status() == kBleStatusOk || ack->status() == kBleStatusNoSuchCard);
            if (!dropped) {
                // Separates an answer that was read but does not fit from one that could not be
                // read. A 0x2018 reply with status 1 gives the first text, a reply that does not
                // parse the second.
                const char* debugMessage = ack ? "删除门卡的响应错误" : "删除门卡的响应不完整";
                if (self) self->memberOpFailWithMessage(kDeleteFailed, debugMessage);
                if (finish) finish(platform::makeError(0, kDeleteFailed, debugMessage));
                return;
            }
            if (finish) finish({});
        });
}

// Runs only after the lock has given up the card, and sends nothing more to the lock. If the
// service cannot be told, the operation ends as a failure although the card is gone; a repeat
// still gets past the lock, which then answers status 2, and that counts as dropped.
void HFMemberDetailVCModel::confirmDeletion(const std::string& device_id) {
    auto weak = weakAs<HFMemberDetailVCModel>();
    requestForDeleteCardSucessWithDevice_id(device_id, [weak](service::Answer confirmed) {
        auto self = weak.lock();
        if (!self) return;
        if (confirmed) {
            DDLoggerHelper::logForSuccessWithMainActionMessage("删除门卡成功", addressOf(self->lockerModel));
            self->memberOpSucessWithMessage("删除门卡成功");
        } else {
            // The lock has dropped the card, the service still lists it.
            self->memberOpFailWithMessage("门锁删除门卡失败，请稍后重试");
        }
    });
}

// Uses the lockerModel left by an earlier deletion or set by the caller. The accepted answer runs
// finish without claiming the end, so the caller still has to close the operation, and with it the
// busy indicator, through one of the memberOp methods.
void HFMemberDetailVCModel::sendDeleCardResult(std::uint32_t status, Done finish) {
    beginOperation();
    showHUD();
    const auto address = addressOf(lockerModel);
    DDLoggerHelper::logForActionStartWithMainActionMessage("通知门锁删除门卡状态", address);
    initializeBleCmdHelperForLockIp(address);
    auto weak = weakAs<HFMemberDetailVCModel>();
    findLockForIpString(address, false, [weak, status, finish] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->currentLock()) {
            self->memberOpFailWithMessage("未发现设备");
            DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"),
                                                "设置开锁密码失败-门锁搜索失败", "");
            return;
        }
        // Sent whatever the connection's outcome, once: a failed send ends as an unreadable answer.
        auto sent = std::make_shared<bool>(false);
        // The link status is ignored on purpose, and the shared flag lets only the first report
        // send, so a later change of the link does not repeat the frame.
        self->connectLock(self->currentLock(), [weak, status, finish, sent](platform::Status) {
            if (*sent) return;
            *sent = true;
            BleCmdHelper::sendSetOpCardResultCmd(
                std::nullopt, status, BleService::sharedInstance(),
                [weak, finish](const platform::Result<BleBytes>& reply) {
                    auto self = weak.lock();
                    if (!self) return;
                    auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
                    if (!ack)
                        return self->memberOpFailWithMessage("删除门卡失败，通知门锁删除门卡成功状态失败");
                    if (ack->cmdType() == kBleReplySetOpCardResult && ack->status() == 0) {
                        if (finish) finish({});
                        return;
                    }
                    // Stays the text unless the reply has the expected type and status 1 or 2.
                    // Status 3, or status 1 in a reply of another type, keeps this general
                    // message.
                    const char* message = "删除卡失败，通知门锁删除门卡成功状态失败";
                    if (ack->cmdType() == kBleReplySetOpCardResult && ack->status() == 1)
                        message = "删除卡失败，没有权限";
                    if (ack->cmdType() == kBleReplySetOpCardResult && ack->status() == 2)
                        message = "删除卡失败，没有该卡";
                    self->memberOpFailWithMessage(message);
                });
        });
    });
}

// --- Ends

void HFMemberDetailVCModel::memberOpSucessWithMessage(const std::string& message,
                                                      const std::string& debugMessage) {
    // Has to come first: a late callback that loses the claim must neither hide the busy indicator
    // nor open a second dialog.
    if (!claimEnd()) return;
    hidHUD();
    endAfterDialog(true, "", getMessage(message, debugMessage));
}

void HFMemberDetailVCModel::memberOpFailWithMessage(const std::string& message,
                                                    const std::string& debugMessage) {
    // Shares its claim with the success end, so a failure that arrives after a success is dropped,
    // and the other way round.
    if (!claimEnd()) return;
    hidHUD();
    endAfterDialog(false, "", getMessage(message, debugMessage));
}
