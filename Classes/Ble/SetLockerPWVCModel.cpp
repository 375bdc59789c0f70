#include "Classes/Ble/SetLockerPWVCModel.h"

#include <regex>

#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Ble/BleService.h"
#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

constexpr const char* kAction = "设置功能密码";
constexpr const char* kActionFailed = "设置功能密码失败";
constexpr const char* kActionSucceeded = "设置功能密码成功";
constexpr std::uint16_t kSetPasswordReply = 0x2005;
constexpr int kNoServiceCode = 103;

OptText textOf(const json& data, const char* key) {
    if (!data.contains(key) || data[key].is_null()) return std::nullopt;
    return data[key].is_string() ? data[key].get<std::string>() : data[key].dump();
}

std::shared_ptr<BaseViewController> requestScreen(const BaseVCModel& model) {
    return std::dynamic_pointer_cast<BaseViewController>(model.currentViewController());
}

}  // namespace

bool SetLockerPWVCModel::validateFuncpasswd(const std::string& text) {
    static const std::regex pattern("^[0-9]{6,16}$");
    return std::regex_match(text, pattern);
}

void SetLockerPWVCModel::requestForSetLockerPWCMDForLockId(const std::string& lockId,
                                                           const std::string& funcpasswd,
                                                           RecordHandler finish) {
    // The token rides in the parameters; without one the call is refused like a missing argument.
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || funcpasswd.empty() || !token) {
        if (finish) finish(nullptr, SendKeyVCModel::missingArguments(serviceURL(SendKeyVCModel::kEditURL)));
        return;
    }
    requestCommand({{"pwd_text", funcpasswd}, {"access_token", *token}}, lockId, std::move(finish));
}

void SetLockerPWVCModel::requestForSetLockerPWCMDForKeyId(const std::string& keyId,
                                                          const std::string& funcpasswd,
                                                          RecordHandler finish) {
    if (keyId.empty() || funcpasswd.empty()) return;
    const auto url = serviceURL(SendKeyVCModel::kEditURL);
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, {{"lock_index", keyId}, {"funcpasswd", funcpasswd}}, json(), 1, json(), true,
        [finish](std::optional<json>, platform::ErrorPtr error) {
            if (finish) finish(nullptr, error);
        });
}

void SetLockerPWVCModel::requestCommand(const json& extra, const std::string& lockId, RecordHandler finish) {
    const auto url = serviceURL(SendKeyVCModel::kEditURL);
    if (auto screen = requestScreen(*this)) screen->addRequestUrl(url);
    auto weak = weakAs<SetLockerPWVCModel>();
    SendKeyVCModel().requestForPWDEditWithlock_id(
        lockId, "3", extra, [weak, url, lockId, finish](std::optional<json> reply, platform::ErrorPtr error) {
            if (auto self = weak.lock()) {
                if (auto screen = requestScreen(*self)) screen->removeRequestUrl(url);
            }
            if (!reply || !reply->is_object() || !reply->contains("data") || !(*reply)["data"].is_object() ||
                (*reply)["data"].empty()) {
                if (finish) finish(nullptr, nullptr);
                return;
            }
            const auto& data = (*reply)["data"];
            auto record = std::make_shared<KeyCMDModel>();
            record->key_id = textOf(data, "id");
            record->command = textOf(data, "command_val");
            record->pwd_no = textOf(data, "pwd_no");
            record->pwd_tex = textOf(data, "pwd_text");
            record->lock_id = lockId;
            if (error && error->code == NetWorkRemindResult::kSuccess) error = nullptr;
            if (finish) finish(record, error);
        });
}

void SetLockerPWVCModel::findLockAndSetFuncPWForIpString(const std::string& ipString,
                                                         const std::shared_ptr<KeyCMDModel>& record,
                                                         const std::string& /*funcpasswd*/,
                                                         FinishHandle finish) {
    beginOperation();
    currentcmdModel.reset();
    finishHandle = std::move(finish);
    showHUD();
    DDLoggerHelper::logForActionStartWithMainActionMessage(kAction,
                                                           record ? record->key_id.value_or("") : "");
    auto weak = weakAs<SetLockerPWVCModel>();
    findLockForIpString(ipString, false, [weak, record] {
        auto self = weak.lock();
        if (!self) return;
        if (!self->currentLock()) {
            self->setLockerPWFailWithMessage("未发现设备");
            DDLoggerHelper::logForFindLockError(platform::makeError(1, "未发现门锁"), kActionFailed, "");
            return;
        }
        self->startSetLockerPWCMDForKeyCMDModel(record);
    });
}

void SetLockerPWVCModel::startSetLockerPWCMDForKeyCMDModel(const std::shared_ptr<KeyCMDModel>& record) {
    currentcmdModel = record;
    auto weak = weakAs<SetLockerPWVCModel>();
    connectLock(currentLock(), [weak, record](bool ok, platform::ErrorPtr error) {
        auto self = weak.lock();
        if (!self || self->endClaimed()) return;
        if (!ok) {
            self->setLockerPWFailWithMessage(error && error->code == kNoServiceCode ? "连接设备无服务"
                                                                                    : "连接设备失败");
            DDLoggerHelper::logForConnectError(error, kActionFailed, "");
            return;
        }
        auto bytes = getActionCommandDataFor(record);
        if (!bytes) {
            self->setLockerPWFailWithMessage("重置锁功能密码失败,初始化指令失败");
            DDLoggerHelper::logForActionEndWithMainActionMessage(kAction, "初始化指令失败");
            return;
        }
        if (self->currentLock()) initializeBleCmdHelperForLockIp(self->currentLock()->ipString);
        const auto keyId = record ? record->key_id.value_or("") : std::string();
        self->sendResetCmdCommandData(*bytes, [weak, keyId](bool sent, platform::ErrorPtr sendError) {
            if (!sent) {
                DDLoggerHelper::logForSendCMDError(sendError, kAction, kAction);
                return;
            }
            DDLoggerHelper::logForSuccessWithMainActionMessage(kActionSucceeded, keyId);
            if (auto self = weak.lock()) self->setLockerPWSucessWithMessage(kActionSucceeded);
        });
    });
}

void SetLockerPWVCModel::sendResetCmdCommandData(const BleBytes& bytes, BoolHandler finish) {
    auto weak = weakAs<SetLockerPWVCModel>();
    auto service = BleService::sharedInstance();
    BleCmdHelper::sendResetCmd(
        bytes, service, [weak, finish](const std::optional<BleBytes>& reply, platform::ErrorPtr error) {
            DDLoggerHelper::logForSendCMDError(error, "设置功能密码失败-发送指令失败", kAction);
            auto fail = [&](platform::ErrorPtr cause, const char* debugMessage) {
                if (finish) finish(false, cause);
                if (auto self = weak.lock()) self->setLockerPWFailWithMessage(kActionFailed, debugMessage);
            };
            if (error) return fail(error, "重置密码的响应指令无响应");
            auto ack = BleCmdHelper::parseReply(BleService::sharedInstance(), reply);
            if (!ack) {
                return fail(platform::makeError(kBSErrorReplyIncomplete, kBSErrorCodeDomain),
                            "重置密码的响应指令不完整");
            }
            if (ack->cmdType() != kSetPasswordReply || ack->status() != 0) {
                return fail(platform::makeError(kBSErrorReplyWrong, kBSErrorCodeDomain),
                            "重置密码的响应指令错误");
            }
            if (finish) finish(true, nullptr);
        });
}

void SetLockerPWVCModel::setLockerPWSucessWithMessage(const std::string& message,
                                                      const std::string& debugMessage) {
    if (!claimEnd()) return;
    endWithMessage(true, message, debugMessage);
}

void SetLockerPWVCModel::setLockerPWFailWithMessage(const std::string& message,
                                                    const std::string& debugMessage) {
    if (!claimEnd()) return;
    // Held only once the lock was found; the end clears it, so the report goes out once.
    auto record = std::move(currentcmdModel);
    currentcmdModel.reset();
    if (record) {
        SendKeyVCModel().requestForPWDFK_Delete_FailWithLock_id(record->lock_id.value_or(""),
                                                                record->pwd_no.value_or(""), nullptr);
    }
    endWithMessage(false, message, debugMessage);
}

void SetLockerPWVCModel::endWithMessage(bool success, const std::string& message,
                                        const std::string& debugMessage) {
    hidHUD();
    const auto shown = getMessage(message, debugMessage);
    stopTimeoutCount();
    auto screen = currentViewController();
    if (shown.empty() || !screen) {
        disConnectionLockForFinishSetLockPWActionSuccess(success, nullptr);
        return;
    }
    auto weak = weakAs<SetLockerPWVCModel>();
    ScreenServices::shared().showDialog(shown, screen, [weak, success] {
        if (auto self = weak.lock()) self->disConnectionLockForFinishSetLockPWActionSuccess(success, nullptr);
    });
}

void SetLockerPWVCModel::disConnectionLockForFinishSetLockPWActionSuccess(bool success, BoolHandler finish) {
    auto weak = weakAs<SetLockerPWVCModel>();
    disConnectionLockForActionSuccess(success, [weak, success, finish](bool ok, platform::ErrorPtr error) {
        if (finish) finish(ok, error);
        if (auto self = weak.lock()) self->callFinishHandle(success, error);
    });
}
