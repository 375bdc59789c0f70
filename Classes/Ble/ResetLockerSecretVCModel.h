#pragma once
// Renews a lock's secret key, which voids every keypad password issued under the old one, so the
// screens call it deleting all passwords ("删除所有密码"). The server makes the reset command
// (operation "0"); the model relays it and, when asked, reads the lock's new key back, registers it
// with the server ("%@lock/reset.do") under the command's own lock id and confirms it to the lock. A
// success drops the lock's cached commands, which were made under the old key.
//
// Nothing undoes a reset: a failure after the lock took it leaves the lock with a key the server may
// not know, and the failure dialog asks the user to delete again. A run ends once, keeping the link;
// with a screen and a message the end waits until the result dialog is dismissed. A step in flight
// keeps the model alive until its answer is handled.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Ble/BleCmdHelper.h"
#include "Classes/Core/Network/ServiceRequest.h"

class ResetLockerSecretVCModel : public BaseCMDVCModel {
  public:
    // The reset command, or the judged failure; a successful reply without a command fails with the
    // judged success (code 1000).
    using CommandHandler = std::function<void(platform::Result<std::shared_ptr<KeyCMDModel>> command)>;
    // The answer unjudged: the reply whatever its result code, or the transport's error. The run tells
    // every failure itself, once, so the request layer shows none of its own.
    using ReplyHandler = std::function<void(service::Answer reply)>;

    static constexpr const char* kResetURL = "%@lock/reset.do";
    static constexpr const char* kSucceeded = "删除所有密码成功";
    static constexpr const char* kFailed = "删除所有密码失败";

    static std::shared_ptr<ResetLockerSecretVCModel> create() {
        return std::shared_ptr<ResetLockerSecretVCModel>(new ResetLockerSecretVCModel);
    }

    // The reset command of the lock: a successful reply's "command_val".
    void requestForInitKeyCMDForLockId(const std::string& lockId, CommandHandler finish);
    // One run on the lock of that address; `finish` becomes `finishHandle` and hears (success, none).
    void findLockAndInitKeyPWForIpString(const std::string& ipString,
                                         const std::shared_ptr<KeyCMDModel>& command, bool uploadInitKey,
                                         FinishHandle finish);
    // The run with the new key read back, registered and confirmed.
    void findLockAndInitKeyPWForIpString(const std::string& ipString,
                                         const std::shared_ptr<KeyCMDModel>& command, FinishHandle finish) {
        findLockAndInitKeyPWForIpString(ipString, command, true, std::move(finish));
    }
    // Registers the key (standard Base64) as the lock's; the block, when given, hears the answer. The
    // request belongs to no screen.
    void requestForUploadSerectPWWithlock_id(const std::string& lockId, const std::string& secretkey,
                                             ReplyHandler finish);
    // Deletes the cached commands of the model's lock.
    void clearCMDCache();

    // The steps of a run.
    void startSetLockerPWCMDForKeyCMDModel(const std::shared_ptr<KeyCMDModel>& command, bool uploadInitKey);
    void sendResetCmdCommandData(const BleBytes& bytes, bool uploadInitKey);
    void sendFetchKeyCmd();
    void requestForUploadSecretPWFor(const BleBytes& key);
    void sendFetchKeySuccCmd();

    // The ends of a run: the success drops the cached commands; with a screen the dialog comes first,
    // the success's message, or "删除所有密码失败" / "请重新删除" for every failure (a failure's message
    // names its cause to the reader only).
    void setInitKeyCMDSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void setInitKeyCMDFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void disConnectionLockForFinishSetLockSecretActionSuccess(bool success, Ended finish) {
        endKeepingLink(success, std::move(finish));
    }
    // Stops the scan and fails the run with "删除所有密码超时".
    void setKeyCMDPWTimeout();

  private:
    ResetLockerSecretVCModel() = default;
    using StepJudge = std::function<void(ResetLockerSecretVCModel& self, std::shared_ptr<BleCmdAck> reply)>;
    // The reply handler of a step: a transport error fails the run, logged under the step's detail;
    // otherwise `judge` gets the parsed reply (none when it does not parse). An ended run takes no answer.
    BleCmdHelper::Response stepReply(const char* detail, StepJudge judge);
    // Fails with the lock-reply error of that code, logged under the step's detail.
    void failForReply(int code, const char* detail);
};
