#pragma once
// Sets the current lock's custom unlock password (6 to 16 digits): the server makes the command
// ("%@pwd/edit.do" op_type "2"), the model relays it to the lock and judges the answer (0x2005,
// status 0), reports every failure, a lock never found too ("%@pwd/fk_del_fail.do" with the command's
// "pwd_no"), and after a success lets the lock's pending password deletions through over the open
// link (UnlockVCModel), while the result dialog is up.
//
// The operation finishes once, when the dialog has been dismissed and the deletions have ended
// (after a failure: when the dialog has been dismissed): the link stays open, the held command is
// dropped and `finishHandle` runs once with the operation's success.
//
// HFOPenDoorPassWordVCModel is the same flow with other settings: its request carries only the
// password, a reply without a usable "data" gives nothing, the lock's answer is read as a lock of type
// 16 reads it, and its result finishes the operation first and then shows in a plain dialog.

#include <functional>
#include <memory>
#include <string>

#include "Classes/Ble/PasswordCommandVCModel.h"
#include "Classes/Domain/UnlockVCModel.h"

class SetCustomPWVCModel : public PasswordCommandVCModel {
  public:
    static constexpr const char* kSucceeded = "设置开锁密码成功";
    static constexpr const char* kFailed = "设置开锁密码失败";

    static std::shared_ptr<SetCustomPWVCModel> create() {
        return std::shared_ptr<SetCustomPWVCModel>(new SetCustomPWVCModel(kCustomSettings));
    }

    // 6 to 16 decimal digits.
    static bool validateCustompasswd(const std::string& text) { return validatePassword(text); }

    // Asks the server for the command of the lock. Without a lock id or a password (or, where the
    // request carries it, a stored token): "参数不全", and nothing is sent.
    void requestForSetLockerPWCMDForLockId(const std::string& lockId, const std::string& cuspasswd,
                                           RecordHandler finish);
    // A new operation: finds the lock (remembered devices first), connects and relays; `finish`
    // becomes `finishHandle`.
    void findLockAndSetCustomPWForIpString(const std::string& ipString,
                                           const std::shared_ptr<KeyCMDModel>& record,
                                           const std::string& cuspasswd, FinishHandle finish);
    void startSetLockerPWCMDForKeyCMDModel(const std::shared_ptr<KeyCMDModel>& record, const std::string&) {
        connectAndSend(record);
    }

    // The two ends; a message shows over the model's screen (none without a message or a screen).
    void setCustomPWFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void setCustomPWSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    // The pending deletions of the stored current lock ("lock_id", "lock_no") fetched, stored and
    // relayed over the link; ends with a success end without a message.
    void deletePWCMDList();
    // Runs only once both the deletions and the dialog are dealt with, once per operation.
    void disConnectionLockForFinishSetLockCustomPWActionSuccess(bool success, Ended finish);

    // The deletion step has ended, or the operation failed.
    bool finishDeletePW = false;
    // False while a result dialog is up.
    bool finishShowMessage = true;
    std::shared_ptr<UnlockVCModel> unlockModel;

  protected:
    struct Settings {
        // The request carries the stored token ("access_token"); without one nothing is sent.
        bool tokenInRequest;
        // A reply without a usable "data" gives the judged result.
        bool judgeReplyWithoutData;
        // The lock's answer is read as a lock of type 16 reads it, whatever the lock.
        bool parseAsLockType16;
        // The result dialog comes first and its dismissal finishes; otherwise the operation
        // finishes first and then shows the result in a plain dialog.
        bool dialogBeforeFinish;
    };
    static constexpr Settings kCustomSettings = {true, true, false, true};

    explicit SetCustomPWVCModel(Settings settings);

    void relaySucceeded() override;
    void relayFailed(const std::string& message, const std::string& debugMessage) override;

  private:
    // The result's message (or none) and the request to finish that follows it.
    void showResult(bool success, const std::string& message);

    Settings settings_;
    // The result waiting for the finish, where it shows after it.
    std::string resultMessage_;
    bool finished_ = false;
    unsigned deletionRun_ = 0;
};

class HFOPenDoorPassWordVCModel : public SetCustomPWVCModel {
  public:
    static std::shared_ptr<HFOPenDoorPassWordVCModel> create() {
        return std::shared_ptr<HFOPenDoorPassWordVCModel>(new HFOPenDoorPassWordVCModel);
    }

    // The older request keyed by the key id ("key_id", "passwd"). Without either: "参数不全". A success:
    // the record of the key id with the reply's "command"; a refusal: its judged result; no reply: a
    // quiet failure.
    void requestForSetLockerPWCMDForKeyId(const std::string& keyId, const std::string& cuspasswd,
                                          RecordHandler finish);

  private:
    HFOPenDoorPassWordVCModel() : SetCustomPWVCModel({false, false, true, false}) {}
};
