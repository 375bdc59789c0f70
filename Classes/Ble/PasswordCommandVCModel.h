#pragma once
// What the models that set a password the lock keeps in a slot share (the function password, the
// custom unlock password): the server makes the command ("%@pwd/edit.do"); the model finds the lock
// (remembered devices first), connects it, relays the command unchanged and judges the lock's
// answer (0x2005, status 0); every failure, a lock never found too, is reported to the server
// ("%@pwd/fk_del_fail.do") with the held command's "pwd_no". Each model gives its texts, the shape
// of its request and how its operation ends.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"

// Error domain of the lock's answers to relayed commands.
inline constexpr const char* kBSErrorCodeDomain = "BSErrorCodeDomain";
inline constexpr int kBSErrorReplyIncomplete = 109;
inline constexpr int kBSErrorReplyWrong = 110;

class PasswordCommandVCModel : public BaseCMDVCModel {
  public:
    // The service's command record, or why there is none: its judged refusal (a refused reply's record
    // is dropped), the missing-values error, or a quiet failure (platform::quiet) when the service said
    // nothing to show (no dictionary; no usable "data" where the shape does not judge it).
    using RecordHandler = std::function<void(platform::Result<std::shared_ptr<KeyCMDModel>> record)>;

    // 6 to 16 decimal digits.
    static bool validatePassword(const std::string& text);

    // Sends and judges the lock's answer: done for 0x2005 with status 0, else the error 110 (another
    // answer) or 109 (bytes that are no answer) in kBSErrorCodeDomain, or the link's. On failure the model's
    // failure end has been asked for when `finish` is called.
    void sendResetCmdCommandData(const BleBytes& bytes, Done finish);

  protected:
    struct Texts {
        const char* action;            // "设置…密码": the start, send-error and success log lines
        const char* succeeded;         // the message and the log line of the lock's yes
        const char* failed;            // the message of a refused or unanswered command
        const char* undecodable;       // the message of a command text that does not decode
        const char* findFailedLog;     // the log line's main text when the lock is not found
        const char* connectFailedLog;  // ... when it does not connect
        const char* sendFailedLog;     // ... when its answer does not come
    };
    struct RequestShape {
        const char* opType;
        // The stored token goes among the fields ("access_token"): without one nothing is sent.
        bool tokenInFields;
        // A reply without a usable "data" gives the judged result instead of nothing.
        bool judgeReplyWithoutData;
    };

    PasswordCommandVCModel(Texts texts, bool parseAsLockType16)
        : texts_(texts), parseAsLockType16_(parseAsLockType16) {}

    // Asks the server for the command (tracked with the screen). Without a lock id, a password or
    // (where the shape wants it) a stored token: "参数不全" and nothing is sent. Otherwise the record
    // made of "data" of a success; without usable "data", the judged result where the shape says so.
    void requestCommand(const RequestShape& shape, const std::string& lockId, const std::string& password,
                        RecordHandler finish);
    // A new operation: `finish` becomes `finishHandle`, the busy indicator shows, the lock is looked
    // for and, when found, connected and sent the command.
    void relayCommand(const std::string& ipString, const std::shared_ptr<KeyCMDModel>& record,
                      FinishHandle finish);
    void connectAndSend(const std::shared_ptr<KeyCMDModel>& record);
    // Reports the held command as not set and forgets it; `then` runs when the report is answered,
    // at once when none went out (no command held, or one without a lock id or number).
    void reportFailure(std::function<void()> then);

    // The two ends of a relay.
    virtual void relaySucceeded() = 0;
    virtual void relayFailed(const std::string& message, const std::string& debugMessage) = 0;

    const Texts& texts() const { return texts_; }

  private:
    Texts texts_;
    bool parseAsLockType16_;
};
