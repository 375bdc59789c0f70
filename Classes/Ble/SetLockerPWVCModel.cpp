/*
 * Fits the setting of a function password into the shared password-command flow: it supplies the
 * texts, asks the server for the command record, passes the record to the relay and ends the
 * operation. Success and failure each claim the end first, so whichever comes first wins and a
 * later one does nothing. Both then meet in endWithMessage, which clears the HUD and leaves the
 * dialog and the finish to the base class.
 */
#include "Classes/Ble/SetLockerPWVCModel.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

constexpr const char* kActionSucceeded = "设置功能密码成功";

}  // namespace

SetLockerPWVCModel::SetLockerPWVCModel()
    : PasswordCommandVCModel({.action = "设置功能密码",
                              .succeeded = kActionSucceeded,
                              .failed = "设置功能密码失败",
                              .undecodable = "重置锁功能密码失败,初始化指令失败",
                              .findFailedLog = "设置功能密码失败",
                              .connectFailedLog = "设置功能密码失败",
                              .sendFailedLog = "设置功能密码失败-发送指令失败"},
                             false) {}

void SetLockerPWVCModel::requestForSetLockerPWCMDForLockId(const std::string& lockId,
                                                           const std::string& funcpasswd,
                                                           RecordHandler finish) {
    // The token rides in the parameters; without one the call is refused like a missing argument.
    requestCommand({.opType = "3", .tokenInFields = true, .judgeReplyWithoutData = false}, lockId, funcpasswd,
                   std::move(finish));
}

void SetLockerPWVCModel::requestForSetLockerPWCMDForKeyId(const std::string& keyId,
                                                          const std::string& funcpasswd,
                                                          RecordHandler finish) {
    // An empty argument ends the call silently: finish is not run, so a caller must not wait for
    // it.
    if (keyId.empty() || funcpasswd.empty()) return;
    const auto url = serviceURL(SendKeyVCModel::kEditURL);
    // Unjudged, for no screen: only the transport's error is handed on.
    service::send(
        service::nobody, url, {{"lock_index", keyId}, {"funcpasswd", funcpasswd}},
        [finish](service::Answer answer) {
            // The block hears a failure in both cases: a reply, whatever its content, becomes the
            // quiet error, and so does a quiet transport error. Another transport error is passed
            // on unchanged.
            if (!finish) return;
            if (answer || platform::quiet(answer))
                return finish(platform::quietError("no command record in the reply"));
            finish(answer.error());
        },
        {.judge = false});
}

void SetLockerPWVCModel::findLockAndSetFuncPWForIpString(const std::string& ipString,
                                                         const std::shared_ptr<KeyCMDModel>& record,
                                                         const std::string& /*funcpasswd*/,
                                                         FinishHandle finish) {
    // The password is not needed here, because the record already holds the command the server
    // made for it.
    relayCommand(ipString, record, std::move(finish));
}

void SetLockerPWVCModel::relaySucceeded() {
    setLockerPWSucessWithMessage(kActionSucceeded);
}

void SetLockerPWVCModel::setLockerPWSucessWithMessage(const std::string& message,
                                                      const std::string& debugMessage) {
    // Without this claim a link event after the end could show a second dialog and finish the
    // operation twice.
    if (!claimEnd()) return;
    endWithMessage(true, message, debugMessage);
}

void SetLockerPWVCModel::setLockerPWFailWithMessage(const std::string& message,
                                                    const std::string& debugMessage) {
    if (!claimEnd()) return;
    // Stands after the claim, so a failure that arrives once the operation has ended sends the
    // server no report.
    reportFailure(nullptr);
    endWithMessage(false, message, debugMessage);
}

void SetLockerPWVCModel::endWithMessage(bool success, const std::string& message,
                                        const std::string& debugMessage) {
    // Nothing here checks whether the operation has already ended, so a caller must have claimed
    // the end before.
    hidHUD();
    stopTimeoutCount();
    endAfterDialog(success, "", getMessage(message, debugMessage));
}
