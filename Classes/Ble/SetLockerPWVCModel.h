#pragma once
// Sets a lock's function password: the server makes the command (password operation "3"), the model
// relays it to the lock and checks the lock's answer (0x2005, status 0). The operation ends once
// whatever the link reports afterwards; `finishHandle` runs once; a failure, a lock never found too, is
// reported to the server once ("%@pwd/fk_del_fail.do").

#include <functional>
#include <memory>
#include <string>

#include "Classes/Ble/PasswordCommandVCModel.h"

class SetLockerPWVCModel : public PasswordCommandVCModel {
  public:
    static std::shared_ptr<SetLockerPWVCModel> create() {
        return std::shared_ptr<SetLockerPWVCModel>(new SetLockerPWVCModel);
    }

    // 6 to 16 decimal digits.
    static bool validateFuncpasswd(const std::string& text) { return validatePassword(text); }

    // Asks the server for the command. Without a lock id, a password or a stored session token:
    // "参数不全", and nothing is sent. A reply without a data object: a quiet failure. Otherwise the
    // record, or the judged refusal.
    void requestForSetLockerPWCMDForLockId(const std::string& lockId, const std::string& funcpasswd,
                                           RecordHandler finish);
    // The older form keyed by the key id; sent only when both are present.
    void requestForSetLockerPWCMDForKeyId(const std::string& keyId, const std::string& funcpasswd,
                                          RecordHandler finish);

    // Finds the lock (remembered devices first), connects and relays; `finish` becomes `finishHandle`.
    void findLockAndSetFuncPWForIpString(const std::string& ipString,
                                         const std::shared_ptr<KeyCMDModel>& record,
                                         const std::string& funcpasswd, FinishHandle finish);
    void startSetLockerPWCMDForKeyCMDModel(const std::shared_ptr<KeyCMDModel>& record) {
        connectAndSend(record);
    }

    void setLockerPWSucessWithMessage(const std::string& message, const std::string& debugMessage = {});
    void setLockerPWFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void stopTimeoutCount() { hidHUD(); }
    // Ends keeping the link, then `finishHandle` with the success flag.
    void disConnectionLockForFinishSetLockPWActionSuccess(bool success, Ended finish) {
        endKeepingLink(success, std::move(finish));
    }

  protected:
    void relaySucceeded() override;
    void relayFailed(const std::string& message, const std::string& debugMessage) override {
        setLockerPWFailWithMessage(message, debugMessage);
    }

  private:
    SetLockerPWVCModel();
    void endWithMessage(bool success, const std::string& message, const std::string& debugMessage);
};
