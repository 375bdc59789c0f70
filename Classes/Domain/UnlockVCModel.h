#pragma once
// Opens one lock from the phone with the server's open-door command, then uses the still open link
// for the follow-up chain: battery level (uploaded when due), the pending password deletions
// (relayed one at a time and reported), the record-cache clear, the lock's unlock records (read and
// uploaded), a second clear 0.5 s later, and the success ending.
//
// One ending per opening: the success or the failure ending, its usage event, the repeat-guard record
// and the timing record run once, and the operation ends (the completion block is called, the model
// takes new openings) only after the last step of the chain and the deletion report, or after the
// failure dialog was dismissed. While an opening runs, `openLockWith` refuses a new one.
//
// The battery and pending-deletion operations are also used on their own by other features.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Models/CommandModels.h"
#include "Classes/Domain/GetUnlockHistoryModel.h"

namespace platform::ui {
class ViewController;
}

class UnlockVCModel : public BaseCMDVCModel {
  public:
    // Done, or the failure that stopped it.
    using OkHandler = std::function<void(platform::Status done)>;
    using ReplyHandler = std::function<void(platform::Result<nlohmann::json> reply)>;
    using CommandHandler = std::function<void(std::shared_ptr<KeyCMDModel> command)>;
    using PowerHandler = std::function<void(std::optional<int> level)>;

    static constexpr const char* kDeleteListURL = "%@pwd/del_list.do";
    static constexpr const char* kPowerUploadURL = "%@lock/power_his_upload.do";
    static constexpr const char* kPowerUploadedNotification = "bindLockSucessNotification";
    static constexpr double kSecondClearDelay = 0.5;

    // The screen becomes the model's home: every opening attaches the model to it again.
    static std::shared_ptr<UnlockVCModel> create(
        const std::shared_ptr<platform::ui::ViewController>& screen = nullptr);
    // An opening the lock has confirmed still counts as a success when its chain is cut here.
    ~UnlockVCModel() override;

    // The lock the screen hands over; the record steps use it.
    std::shared_ptr<MainDataModel> dataModel;
    // Set when an opening starts.
    std::shared_ptr<MainDataModel> lockDataModel;
    std::shared_ptr<KeyCMDModel> currentKeyCommandModel;
    std::shared_ptr<MainModel> mainModel;
    bool finishDeletePW = false;
    bool finishShowMessage = false;

    // True from the start of an opening until its operation has ended.
    bool isUnlocking() const { return running_; }

    // --- before the opening ---
    // Fetches and stores the lock's pending password deletions: done when the server answered
    // "KX0000", else its judged refusal (already shown). Without a lock id nothing is sent and the
    // block gets the missing-argument error.
    void requestAndSaveDeletePWDCmdListForLockId(const std::string& lockId, OkHandler finish);
    void requestDeletePWDCmdForLockId(const std::string& lockId, ReplyHandler finish);
    // The cached command of the lock, else the server's (cached on the way); none on failure.
    void getCurrentKeyOpenDoorCommandForWithKey(const std::shared_ptr<MainDataModel>& lock,
                                                CommandHandler finish);

    // The details of the lock from the older unlock screen: the event "040201", the lock made current
    // in the preferences, then the hand-over door details for an installer ("installUser" "2"), else
    // the older tab screen, pushed on the screen's navigation controller.
    void enterLockDetailInforViewControllerWith(const std::shared_ptr<MainDataModel>& lock);

    // --- the opening ---
    // Runs the opening and, after a success, the chain; `finish` is called once when the operation
    // ends. Refused (false, and `finish` is not called) while an opening runs or without a lock.
    bool openLockWith(const std::shared_ptr<MainDataModel>& lock, const std::shared_ptr<KeyCMDModel>& command,
                      FinishHandle finish);
    // Ends the running operation as failed; what was sent to the lock is not stopped.
    void cancelUnlock();
    void unlockFailWithMessage(const std::string& message, const std::string& debugMessage = {});
    void unlockSucessWithmessage(const std::string& message, const std::string& debugMessage = {});
    // The finish gate: passes once per opening, when the deletion work and the message are dealt
    // with (and, after a success, the chain has run to its end).
    void disConnectionLockForActionSuccess(bool success);
    void clearUnlockCMDForUnlockFail();
    void saveUnlockHistory();

    // --- the chain, and its parts used on their own ---
    void sendGetPowerCMDForLock(const BleDevicePtr& lock, PowerHandler finish);
    bool canUploadPowerForIpString(const std::string& ipString) const;
    void finishUploadPowerForIpString(const std::string& ipString);
    // Registers its own request with the screen and unregisters it; other requests are left alone.
    void uploadLockPower(int level, const std::string& lockId, const BleDevicePtr& lock);
    // Relays the lock's stored deletions; `finish` is told once they are over: at once when none are
    // stored, after the last relay reply, or when a later relay takes over. What the lock took goes to
    // the server's report, not to `finish`.
    void deletePWDCmdListWithLockId(const std::string& lockId, Finish finish);
    std::vector<std::shared_ptr<DeleteKeyCMDModel>> getNeedDeleteCMDList(const std::string& lockId);
    void deleteCMDForCMDList(const std::vector<std::shared_ptr<DeleteKeyCMDModel>>& list,
                             const std::string& lockId, Finish finish);
    // Done, or the failed report; done at once without ids.
    void requestForDeleteCMDSucess(const std::vector<std::string>& ids, const std::string& lockId,
                                   OkHandler finish);
    // True only when the lock confirmed the stored clear record.
    void sendClearUnlockHisCacheCMDForLock(const BleDevicePtr& lock, std::function<void(bool)> finish);
    // Told once the records were read (whatever the read's outcome); the upload goes on after it.
    void readAndUploadOpenHistoryListFinish(Finish finish);

  protected:
    UnlockVCModel() = default;

  private:
    void findLockAndUnlockForIpString(const std::string& ipString);
    void startUnlock();
    void sendUnlockCMDForLock();
    void handleUnlockReply(const platform::Result<BleBytes>& reply);
    void startChain();
    void chainAfterDeletions();
    void relayNext(std::size_t index);
    // False when the callback belongs to an earlier opening or the operation has ended.
    bool current(unsigned opening) const { return opening == opening_ && running_ && !ended_; }
    void endOperation(bool success);
    // Closes this opening's timing record, never one another opening has started since.
    void endTiming(bool ok, const std::string& message, const std::string& debugMessage);

    std::weak_ptr<platform::ui::ViewController> homeScreen_;
    unsigned opening_ = 0;
    bool running_ = false;
    bool ended_ = false;
    bool outcome_ = false;     // the success or failure ending has run
    bool chainDone_ = true;    // the chain reached its last step
    bool connected_ = false;   // this opening's connection step has reported
    bool doorOpened_ = false;  // the lock confirmed this opening
    unsigned timing_ = 0;      // this opening's timing record
    std::shared_ptr<GetUnlockHistoryModel> historyModel_;
    // The account this opening was made for, until the records step credits the lock's record of it.
    std::optional<std::string> openedFor_;
    // The deletion relay in flight.
    std::vector<std::shared_ptr<DeleteKeyCMDModel>> relayList_;
    std::vector<std::string> relayDone_;
    std::string relayLockId_;
    Finish relayFinish_;
    unsigned relayRun_ = 0;
};
