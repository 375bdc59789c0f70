#include "Classes/Ble/ResetLockerSecretVCModel.h"

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/MainModel.h"
#include "Classes/Ble/SetLockerPWVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Protocol/BleCodes.h"
#include "Utils/Base64.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

namespace {

constexpr const char* kResetAction = "删除所有密码";
constexpr const char* kSendFailed = "删除门锁所有密码失败-发送指令失败";
constexpr const char* kResetDetail = "通知门锁生成新秘钥";
constexpr const char* kFetchKeyDetail = "获取门锁秘钥";
constexpr const char* kConfirmDetail = "获取门锁秘钥成功";
constexpr std::uint32_t kKeyConfirmed = 1;

}  // namespace

void ResetLockerSecretVCModel::requestForInitKeyCMDForLockId(const std::string& lockId,
                                                             CommandHandler finish) {
    MainModel::create()->gainKeyCmdForLockId(
        lockId, MainModel::kResetSecret,
        [lockId, finish](platform::Result<json> reply) {
            // As the judge's result: a success result after a success.
            const platform::ErrorPtr error = service::refusal(reply);
            if (reply && reply->is_object()) {
                auto value = textOf(reply->value("data", json()), "command_val");
                if (!finish) return;
                if (!value) return finish(error);
                auto command = std::make_shared<KeyCMDModel>();
                command->lock_id = lockId;
                command->command = value;
                return finish(command);
            }
            if (error)
                DDLoggerHelper::logForActionEndWithMainActionMessage(kFailed, "获取删除所有密码指令失败");
            if (finish) finish(error);
        });
}

void ResetLockerSecretVCModel::findLockAndInitKeyPWForIpString(const std::string& ipString,
                                                               const std::shared_ptr<KeyCMDModel>& command,
                                                               bool uploadInitKey, FinishHandle finish) {
    beginOperation();
    finishHandle = std::move(finish);
    showHUD();
    currentcmdModel = command;
    DDLoggerHelper::logForActionStartWithMainActionMessage(kResetAction,
                                                           command ? command->lock_id.value_or("") : "");
    auto weak = weakAs<ResetLockerSecretVCModel>();
    findLockForIpString(ipString, false, [weak, command, uploadInitKey] {
        auto self = weak.lock();
        if (!self || self->endClaimed()) return;
        if (!self->currentLock()) {
            self->setInitKeyCMDFailWithMessage("未发现设备");
            DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"),
                                                "删除门锁所有密码失败-门锁搜索失败", "");
            return;
        }
        self->startSetLockerPWCMDForKeyCMDModel(command, uploadInitKey);
    });
}

void ResetLockerSecretVCModel::startSetLockerPWCMDForKeyCMDModel(const std::shared_ptr<KeyCMDModel>& command,
                                                                 bool uploadInitKey) {
    // Held weakly: the link keeps this block for its drop report while it stays up.
    auto weak = weakAs<ResetLockerSecretVCModel>();
    connectLock(currentLock(), [weak, command, uploadInitKey](platform::Status connected) {
        auto self = weak.lock();
        if (!self || self->endClaimed()) return;
        if (!connected) {
            const auto error = platform::reasonOf(connected);
            DDLoggerHelper::logForConnectError(error, "删除门锁所有密码失败-门锁连接失败", "");
            self->setInitKeyCMDFailWithMessage(connectFailureMessage(error));
            return;
        }
        auto bytes = getActionCommandDataFor(command);
        if (!bytes) {
            self->setInitKeyCMDFailWithMessage(kFailed);
            DDLoggerHelper::logForActionEndWithMainActionMessage(kResetAction, "初始化指令失败");
            return;
        }
        self->sendResetCmdCommandData(*bytes, uploadInitKey);
    });
}

BleCmdHelper::Response ResetLockerSecretVCModel::stepReply(const char* detail, StepJudge judge) {
    // The step in flight keeps the model alive until its answer is handled.
    auto self = selfAs<ResetLockerSecretVCModel>();
    return [self, detail, judge](const platform::Result<BleBytes>& reply) {
        if (self->endClaimed()) return;
        if (!reply) {
            DDLoggerHelper::logForSendCMDError(reply.error(), kSendFailed, detail);
            self->setInitKeyCMDFailWithMessage(kFailed);
            return;
        }
        judge(*self, BleCmdHelper::parseReply(BleService::sharedInstance(), reply));
    };
}

void ResetLockerSecretVCModel::sendResetCmdCommandData(const BleBytes& bytes, bool uploadInitKey) {
    if (currentLock()) initializeBleCmdHelperForLockIp(currentLock()->ipString);
    showHUD();
    BleCmdHelper::sendResetCmd(bytes, BleService::sharedInstance(),
                               stepReply(kResetDetail, [uploadInitKey](ResetLockerSecretVCModel& self,
                                                                       std::shared_ptr<BleCmdAck> reply) {
                                   if (!reply)
                                       return self.failForReply(kBSErrorReplyIncomplete, kResetDetail);
                                   auto ack = reply->handleResponseCMD();
                                   if (!ack || ack->cmdType() != kBleReplyReset || ack->status() != 0)
                                       return self.failForReply(kBSErrorReplyWrong, kResetDetail);
                                   if (uploadInitKey) return self.sendFetchKeyCmd();
                                   self.setInitKeyCMDSucessWithMessage(kSucceeded);
                               }));
}

void ResetLockerSecretVCModel::sendFetchKeyCmd() {
    BleCmdHelper::sendFetchKeyCmd(
        std::nullopt, BleService::sharedInstance(),
        stepReply(kFetchKeyDetail, [](ResetLockerSecretVCModel& self, std::shared_ptr<BleCmdAck> reply) {
            auto ack = reply ? reply->handleResponseCMD() : nullptr;
            if (!ack || ack->cmdType() != kBleReplyFetchKey)
                return self.failForReply(kBSErrorReplyIncomplete, kFetchKeyDetail);
            // The lock has taken the reset already; without a key to register the run still fails.
            if (ack->status() == kBleStatusKeyFetchedBefore)
                return self.failForReply(kBSErrorReplyWrong, kFetchKeyDetail);
            if (!ack->extra() || ack->extra()->empty()) return self.setInitKeyCMDFailWithMessage(kFailed);
            self.requestForUploadSecretPWFor(*ack->extra());
        }));
}

void ResetLockerSecretVCModel::requestForUploadSecretPWFor(const BleBytes& key) {
    const auto lockId = currentcmdModel ? currentcmdModel->lock_id.value_or("") : std::string();
    // The request in flight keeps the model alive until its answer is handled.
    auto self = selfAs<ResetLockerSecretVCModel>();
    requestForUploadSerectPWWithlock_id(
        lockId, base64Encode(platform::Bytes(key.begin(), key.end())),
        [self](service::Answer reply) {
            const auto judged = service::judge(serviceURL(kResetURL), reply);
            if (self->endClaimed()) return;
            if (!reply || !reply->is_object()) {
                DDLoggerHelper::logForActionEndWithMainActionMessage("删除门锁所有密码", "上传新秘钥失败");
                return self->setInitKeyCMDFailWithMessage("上传新秘钥失败");
            }
            // Refused with or without a message: the lock now holds a key the service lacks, so every
            // password the service draws would fail on it. The user must hear it.
            if (!judged->isSuccess()) return self->setInitKeyCMDFailWithMessage(kFailed);
            self->sendFetchKeySuccCmd();
        });
}

void ResetLockerSecretVCModel::sendFetchKeySuccCmd() {
    BleCmdHelper::sendFetchKeySuccCmd(
        std::nullopt, BleService::sharedInstance(), kKeyConfirmed,
        stepReply(kConfirmDetail, [](ResetLockerSecretVCModel& self, std::shared_ptr<BleCmdAck> reply) {
            if (!reply) return self.failForReply(kBSErrorReplyIncomplete, kConfirmDetail);
            auto ack = reply->handleResponseCMD();
            if (!ack || ack->cmdType() != kBleReplyFetchKeySucc || ack->status() != 0)
                return self.failForReply(kBSErrorReplyWrong, kResetDetail);
            const auto keyId =
                self.currentcmdModel ? self.currentcmdModel->key_id.value_or("") : std::string();
            DDLoggerHelper::logForSuccessWithMainActionMessage(kSucceeded, keyId);
            self.setInitKeyCMDSucessWithMessage(kSucceeded);
        }));
}

void ResetLockerSecretVCModel::failForReply(int code, const char* detail) {
    DDLoggerHelper::logForSendCMDError(platform::makeError(code, kBSErrorCodeDomain), kSendFailed, detail);
    setInitKeyCMDFailWithMessage(kFailed);
}

void ResetLockerSecretVCModel::requestForUploadSerectPWWithlock_id(const std::string& lockId,
                                                                   const std::string& secretkey,
                                                                   ReplyHandler finish) {
    const auto url = serviceURL(kResetURL);
    json params = {{"lock_id", lockId}, {"lock_key", secretkey}};
    if (auto token = SaveUserDataHelp::storedToken()) params["access_token"] = *token;
    service::send(service::nobody, url, params, std::move(finish), {.judge = false});
}

void ResetLockerSecretVCModel::clearCMDCache() {
    KeyCmdDB db;
    db.createDataBase();
    db.deleteKeyCMDForLockNo(currentLock() ? std::optional(currentLock()->ipString) : std::nullopt);
}

void ResetLockerSecretVCModel::setInitKeyCMDSucessWithMessage(const std::string& message,
                                                              const std::string& debugMessage) {
    if (!claimEnd()) return;
    hidHUD();
    clearCMDCache();
    endAfterDialog(true, "", getMessage(message, debugMessage));
}

void ResetLockerSecretVCModel::setInitKeyCMDFailWithMessage(const std::string& /*message*/,
                                                            const std::string& /*debugMessage*/) {
    if (!claimEnd()) return;
    hidHUD();
    // Whatever went wrong, the user is asked to delete again: a failed run may have left the lock
    // with a key the service does not know.
    endAfterDialog(false, kFailed, "请重新删除");
}

void ResetLockerSecretVCModel::setKeyCMDPWTimeout() {
    BleService::sharedInstance()->stopMorvanesScan();
    setInitKeyCMDFailWithMessage("删除所有密码超时");
}
