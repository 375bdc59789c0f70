/*
 * Runs one password change from the server's command through the relay to the lock and on to a
 * single finish. Each operation starts in findLockAndSetCustomPWForIpString, which resets the
 * shared flags, and the relay's outcome then enters through relaySucceeded or relayFailed. Both
 * lead by way of showResult to disConnectionLockForFinishSetLockCustomPWActionSuccess, a gate that
 * is tried after every step and lets the operation finish once the flags allow it. The settings
 * decide whether the result dialog comes before or after that finish.
 */
#include "Classes/ViewControllers/Passwords/SetCustomPWVCModel.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

constexpr const char* kCustomPasswordOpType = "2";

}  // namespace

// The base is built before `settings_`, so it has to read the parameter and not the member.
SetCustomPWVCModel::SetCustomPWVCModel(Settings settings)
    : PasswordCommandVCModel({.action = "设置开锁密码",
                              .succeeded = kSucceeded,
                              .failed = kFailed,
                              .undecodable = kFailed,
                              .findFailedLog = "设置开锁密码失败-门锁搜索失败",
                              .connectFailedLog = "设置开锁密码失败-门锁连接失败",
                              .sendFailedLog = "设置开锁密码失败-发送指令失败"},
                             settings.parseAsLockType16),
      settings_(settings) {}

void SetCustomPWVCModel::requestForSetLockerPWCMDForLockId(const std::string& lockId,
                                                           const std::string& cuspasswd,
                                                           RecordHandler finish) {
    requestCommand({.opType = kCustomPasswordOpType,
                    .tokenInFields = settings_.tokenInRequest,
                    .judgeReplyWithoutData = settings_.judgeReplyWithoutData},
                   lockId, cuspasswd, std::move(finish));
}

// The password is unused here, because the record already carries the command made for it. The
// flags are reset before the relay starts, so that its outcome meets fresh state. Raising
// `deletionRun_` disarms callbacks of an earlier operation: one that captured run 1 does nothing
// once the counter is 2.
void SetCustomPWVCModel::findLockAndSetCustomPWForIpString(const std::string& ipString,
                                                           const std::shared_ptr<KeyCMDModel>& record,
                                                           const std::string& /*cuspasswd*/,
                                                           FinishHandle finish) {
    finishDeletePW = false;
    finishShowMessage = true;
    finished_ = false;
    resultMessage_.clear();
    ++deletionRun_;
    relayCommand(ipString, record, std::move(finish));
}

// claimEnd lets one outcome through. The message goes first, while `finishDeletePW` is still
// false, so even a dialog dismissed at once can't finish the operation before the deletions end.
void SetCustomPWVCModel::relaySucceeded() {
    if (!claimEnd()) return;
    setCustomPWSucessWithMessage(kSucceeded);
    deletePWCMDList();
}

void SetCustomPWVCModel::relayFailed(const std::string& message, const std::string& debugMessage) {
    if (!claimEnd()) return;
    setCustomPWFailWithMessage(message, debugMessage);
}

void SetCustomPWVCModel::setCustomPWFailWithMessage(const std::string& message,
                                                    const std::string& debugMessage) {
    // A failed operation has no deletions to wait for.
    finishDeletePW = true;
    const auto shown = getMessage(message, debugMessage);
    auto weak = weakAs<SetCustomPWVCModel>();
    // The dialog waits for the failure report, so the result shows after the report's callback and
    // not beside it.
    reportFailure([weak, shown] {
        auto self = weak.lock();
        if (!self) return;
        self->hidHUD();
        self->showResult(false, shown);
    });
}

void SetCustomPWVCModel::setCustomPWSucessWithMessage(const std::string& message,
                                                      const std::string& debugMessage) {
    hidHUD();
    showResult(true, getMessage(message, debugMessage));
}

void SetCustomPWVCModel::showResult(bool success, const std::string& message) {
    auto screen = currentViewController();
    // With nothing to show, the gate is tried directly. `finishShowMessage` stays as it is, so a
    // dialog still up from the first call keeps holding the finish back.
    if (message.empty() || !screen) {
        disConnectionLockForFinishSetLockCustomPWActionSuccess(success, nullptr);
        return;
    }
    if (!settings_.dialogBeforeFinish) {
        // Shown once the operation has finished.
        resultMessage_ = message;
        disConnectionLockForFinishSetLockCustomPWActionSuccess(success, nullptr);
        return;
    }
    // Lowered before the dialog opens, so deletions that end while it is up can't pass the gate;
    // its dismissal raises the flag and tries again.
    finishShowMessage = false;
    auto weak = weakAs<SetCustomPWVCModel>();
    ScreenServices::shared().showDialog(message, screen, [weak, success] {
        auto self = weak.lock();
        if (!self) return;
        self->finishShowMessage = true;
        self->disConnectionLockForFinishSetLockCustomPWActionSuccess(success, nullptr);
    });
}

void SetCustomPWVCModel::deletePWCMDList() {
    finishDeletePW = false;
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto lockNo = SaveUserDataHelp::readUserText("lock_no").value_or("");
    if (!unlockModel) unlockModel = UnlockVCModel::create();
    auto weak = weakAs<SetCustomPWVCModel>();
    const unsigned run = deletionRun_;
    // Once per operation, whatever the link reports later.
    auto ended = [weak, run] {
        auto self = weak.lock();
        if (!self || self->deletionRun_ != run || self->finishDeletePW) return;
        self->finishDeletePW = true;
        self->setCustomPWSucessWithMessage("");
    };
    // The fetch's status is ignored: the lock is looked for and connected whether or not a new
    // list arrived.
    unlockModel->requestAndSaveDeletePWDCmdListForLockId(lockId, [weak, lockId, lockNo,
                                                                  ended](platform::Status) {
        auto self = weak.lock();
        if (!self) return;
        self->findLockForIpString(lockNo, [weak, lockId, ended] {
            auto self = weak.lock();
            if (!self) return;
            self->connectLock(self->currentLock(), [weak, lockId, ended](platform::Status connected) {
                auto self = weak.lock();
                if (!self) return;
                // A failed connection ends this step only. The password is already set, so the
                // operation still ends as a success.
                if (!connected) return ended();
                self->unlockModel->deletePWDCmdListWithLockId(lockId, ended);
            });
        });
    });
}

void SetCustomPWVCModel::disConnectionLockForFinishSetLockCustomPWActionSuccess(bool success,
                                                                                Ended finish) {
    // Traced for a success with the dialog first: dismissed early, it stops here as
    // `finishDeletePW` is false; when the deletions end, the flag is true and the call passes.
    // `finished_` turns away later calls.
    if (!finishDeletePW || (settings_.dialogBeforeFinish && !finishShowMessage) || finished_) return;
    finished_ = true;
    auto weak = weakAs<SetCustomPWVCModel>();
    disConnectionLockForActionSuccess(success, [weak, success, finish](platform::Result<bool> ended) {
        // Read before the result is moved into `finish`, which leaves it unusable. `finish` runs
        // even when the model has gone.
        const auto error = ended.error();
        if (finish) finish(std::move(ended));
        auto self = weak.lock();
        if (!self) return;
        // Filled only where the result shows after the finish. It is emptied as it is taken, so it
        // can't show twice.
        if (auto message = std::move(self->resultMessage_); !message.empty()) {
            self->resultMessage_.clear();
            if (auto screen = self->currentViewController()) {
                ScreenServices::shared().hideBusy(screen);
                ScreenServices::shared().showDialog(message, screen);
            }
        }
        self->callFinishHandle(success, error);
    });
}

// The request's own judging is switched off below, so the callback tells three cases apart itself:
// no reply, a refusal and a success. The reply supplies just the command; the record's key id is
// the one asked for.
void HFOPenDoorPassWordVCModel::requestForSetLockerPWCMDForKeyId(const std::string& keyId,
                                                                 const std::string& cuspasswd,
                                                                 RecordHandler finish) {
    const auto url = serviceURL(SendKeyVCModel::kEditURL);
    if (keyId.empty() || cuspasswd.empty()) {
        if (finish) finish(SendKeyVCModel::missingArguments(url));
        return;
    }
    // Judged here, and only a reply: a failed transfer is nobody's usage event.
    service::send(*this, url, {{"key_id", keyId}, {"passwd", cuspasswd}},
                  [url, keyId, finish](service::Answer reply) {
                      if (!finish) return;
                      if (!reply) return finish(platform::quietError("no reply"));
                      platform::ErrorPtr judged = service::judge(url, reply);
                      if (judged->code != NetWorkRemindResult::kSuccess) return finish(judged);
                      auto record = std::make_shared<KeyCMDModel>();
                      record->key_id = keyId;
                      record->command = server_reply::textOf(*reply, "command");
                      finish(std::move(record));
                  },
                  {.judge = false});
}
