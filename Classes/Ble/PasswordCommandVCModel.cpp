#include "Classes/Ble/PasswordCommandVCModel.h"

#include <regex>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Protocol/BleCodes.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

bool PasswordCommandVCModel::validatePassword(const std::string& text) {
    static const std::regex pattern("^[0-9]{6,16}$");
    return std::regex_match(text, pattern);
}

void PasswordCommandVCModel::requestCommand(const RequestShape& shape, const std::string& lockId,
                                            const std::string& password, RecordHandler finish) {
    const auto url = serviceURL(SendKeyVCModel::kEditURL);
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || password.empty() || (shape.tokenInFields && !token)) {
        if (finish) finish(SendKeyVCModel::missingArguments(url));
        return;
    }
    json extra = {{"pwd_text", password}};
    if (shape.tokenInFields) extra["access_token"] = *token;
    const bool judgeWithoutData = shape.judgeReplyWithoutData;
    // Sent for this model's screen, which owns the request while it is out.
    SendKeyVCModel sender;
    sender.setCurrentViewController(currentViewController());
    sender.requestForPWDEditWithlock_id(
        lockId, shape.opType, extra,
        [lockId, judgeWithoutData, finish](std::optional<json> reply, platform::ErrorPtr error) {
            if (!finish) return;
            const auto saidNothing = platform::quietError("no command record in the reply");
            if (!reply || !reply->is_object()) return finish(saidNothing);
            const auto data = reply->value("data", json());
            if (!data.is_object() || data.empty())
                return finish(judgeWithoutData && error ? error : saidNothing);
            auto record = std::make_shared<KeyCMDModel>();
            record->key_id = textOf(data, "id");
            record->command = textOf(data, "command_val");
            record->pwd_no = textOf(data, "pwd_no");
            record->pwd_tex = textOf(data, "pwd_text");
            record->lock_id = lockId;
            if (error && error->code != NetWorkRemindResult::kSuccess) return finish(error);
            finish(std::move(record));
        });
}

void PasswordCommandVCModel::relayCommand(const std::string& ipString,
                                          const std::shared_ptr<KeyCMDModel>& record, FinishHandle finish) {
    beginOperation();
    // Held from the start: the service made the command already, so a lock never found has not
    // taken it either and is reported as any other failure.
    currentcmdModel = record;
    finishHandle = std::move(finish);
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(texts_.action,
                                                           record ? record->key_id.value_or("") : "");
    auto weak = weakAs<PasswordCommandVCModel>();
    findLockForIpString(ipString, false, [weak, record] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->currentLock()) {
            DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"),
                                                self->texts_.findFailedLog, "");
            self->relayFailed("未发现设备", {});
            return;
        }
        self->connectAndSend(record);
    });
}

void PasswordCommandVCModel::connectAndSend(const std::shared_ptr<KeyCMDModel>& record) {
    currentcmdModel = record;
    auto weak = weakAs<PasswordCommandVCModel>();
    connectLock(currentLock(), [weak, record](platform::Status connected) {
        auto self = weak.lock();
        if (!self || self->endClaimed()) return;
        const auto texts = self->texts_;
        if (!connected) {
            const auto error = platform::reasonOf(connected);
            DDLoggerHelper::logForConnectError(error, texts.connectFailedLog, "");
            self->relayFailed(connectFailureMessage(error), {});
            return;
        }
        auto bytes = getActionCommandDataFor(record);
        if (!bytes) {
            DDLoggerHelper::logForActionEndWithMainActionMessage(texts.action, "初始化指令失败");
            self->relayFailed(texts.undecodable, "初始化指令失败");
            return;
        }
        if (self->currentLock()) initializeBleCmdHelperForLockIp(self->currentLock()->ipString);
        const auto keyId = record ? record->key_id.value_or("") : std::string();
        self->sendResetCmdCommandData(*bytes, [weak, keyId, texts](platform::Status sent) {
            if (!sent) {
                DDLoggerHelper::logForSendCMDError(sent.error(), texts.action, texts.action);
                return;
            }
            DDLoggerHelper::logForSuccessWithMainActionMessage(texts.succeeded, keyId);
            if (auto self = weak.lock()) self->relaySucceeded();
        });
    });
}

void PasswordCommandVCModel::sendResetCmdCommandData(const BleBytes& bytes, Done finish) {
    auto weak = weakAs<PasswordCommandVCModel>();
    const auto texts = texts_;
    const bool asLockType16 = parseAsLockType16_;
    BleCmdHelper::sendResetCmd(
        bytes, BleService::sharedInstance(),
        [weak, texts, asLockType16, finish](const platform::Result<BleBytes>& reply) {
            DDLoggerHelper::logForSendCMDError(reply.error(), texts.sendFailedLog, texts.action);
            auto fail = [&](platform::ErrorPtr cause, const char* debugMessage) {
                if (finish) finish(cause);
                if (auto self = weak.lock()) self->relayFailed(texts.failed, debugMessage);
            };
            if (!reply) return fail(reply.error(), "重置密码的响应指令无响应");
            auto service = BleService::sharedInstance();
            auto ack = !asLockType16 ? BleCmdHelper::parseReply(service, reply)
                       : reply && !reply->empty()
                           ? BleCmdHelper::parseF1Data(*reply, BleCmdHelper::linkOf(service))
                           : nullptr;
            if (!ack) {
                return fail(platform::makeError(kBSErrorReplyIncomplete, kBSErrorCodeDomain),
                            "重置密码的响应指令不完整");
            }
            if (ack->cmdType() != kBleReplySetFuncPW || ack->status() != 0) {
                return fail(platform::makeError(kBSErrorReplyWrong, kBSErrorCodeDomain),
                            "重置密码的响应指令错误");
            }
            if (finish) finish({});
        });
}

void PasswordCommandVCModel::reportFailure(std::function<void()> then) {
    // The end clears the held command, so the report goes out once.
    auto record = std::move(currentcmdModel);
    currentcmdModel.reset();
    if (!record) {
        if (then) then();
        return;
    }
    SendKeyVCModel().requestForPWDFK_Delete_FailWithLock_id(
        record->lock_id.value_or(""), record->pwd_no.value_or(""),
        [then = std::move(then)](std::optional<json>, platform::ErrorPtr) {
            if (then) then();
        });
}
