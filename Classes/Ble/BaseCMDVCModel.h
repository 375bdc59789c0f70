#pragma once
// The base of every view model that runs one operation on a lock or gateway: find the device by its
// address text (connected, remembered, scanned), connect it (with the key exchange where its type asks
// for it), turn a server-made command record into bytes, and end the operation keeping or closing the
// link. The model reaches the link only through BleService and BleCmdHelper, and its screen only
// through the screen seam.
//
// An operation ends once: `claimEnd` lets a subclass's end run a single time however many link
// reports arrive, and `callFinishHandle` runs `finishHandle` at most once.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Ble/BleDevice.h"
#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/CommandModels.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Result.h"
#include "Protocol/BleCmdCodec.h"

class BaseCMDVCModel : public BaseVCModel {
  public:
    using Finish = std::function<void()>;
    // Done, or the error that stopped it.
    using Done = std::function<void(platform::Status done)>;
    // Whether a link was ended (true: closed, or kept as asked; false: there was none to end: no lock,
    // a borrowed link, one already gone), or the error closing it gave.
    using Ended = std::function<void(platform::Result<bool> ended)>;
    // (success, error) of the subclass's operation.
    using FinishHandle = std::function<void(bool success, platform::ErrorPtr error)>;

    static std::shared_ptr<BaseCMDVCModel> create() {
        return std::shared_ptr<BaseCMDVCModel>(new BaseCMDVCModel);
    }
    // A model destroyed while holding a lock disconnects it.
    ~BaseCMDVCModel() override;

    const BleDevicePtr& currentLock() const { return currentLock_; }
    std::shared_ptr<KeyCMDModel> currentcmdModel;
    // Pop the owning screen after a clean disconnect at the end.
    bool backForFinish = true;
    FinishHandle finishHandle;
    // The model only borrows the link: its end forgets the device and never disconnects it.
    bool disableDisconnectAfterFinish = false;
    // Connecting gives the device the type of the stored current lock's kind, except a gateway's (160).
    // A model that works on a lock other than the current one (binding) keeps the type the lock
    // advertised.
    bool lockTypeFromCurrentLock = true;

    // Whether Bluetooth is on. A reported state that is not shows its alert and pops the owning screen.
    // Before a new central's first report the answer is false and the report is awaited, then judged so
    // (BleService::whenStateReported: one that does not come in time is told as unknown).
    bool bleAvailable();
    // Ignores an absent device.
    void changeCurrentLock(const BleDevicePtr& device);

    // The result is `currentLock` (none: not found) when the completion runs.
    void findLockForIpString(const std::string& ipString, Finish finish) {
        findLockForIpString(ipString, true, std::move(finish));
    }
    void findLockForIpString(const std::string& ipString, bool scanBeforeConnect, Finish finish);
    bool checkIfFindDeviceIsCurrentConnectDeviceFor(const std::string& ipString);
    void findLockFromScandHistoryForIpString(const std::string& ipString);
    void findLockByScanForIpString(const std::string& ipString, Finish finish);

    // Done once connected (and exchanged where the type asks for it), else the error: a quiet one
    // when the link gave no reason (no device to connect, an orderly end). A link dropped before the
    // operation ended fails a second time.
    void connectLock(const BleDevicePtr& device, Done finish);

    // End closing the link, or keeping it.
    void disConnectionLockForFinish(Ended finish) { needDisConnection(true, true, std::move(finish)); }
    void disConnectionLockForActionSuccess(bool success, Ended finish) {
        needDisConnection(false, success, std::move(finish));
    }
    void needDisConnection(bool close, bool success, Ended finish);

    // The record's Base64 command (characters outside the alphabet ignored); none when absent or undecodable.
    static std::optional<BleBytes> getActionCommandDataFor(const std::shared_ptr<KeyCMDModel>& model);
    // Command values for the lock address (lock id 0 becomes 10.0.0.7).
    static void initializeBleCmdHelperForLockIp(const std::string& ipString);
    // The user message; the debug message is never shown.
    static std::string getMessage(const std::string& message, const std::string& debugMessage);
    // A failed connection as the models that tell them apart show it: "连接设备无服务" when the lock's
    // service was not found (103), else "连接设备失败".
    static std::string connectFailureMessage(const platform::ErrorPtr& error);

    void showHUD();
    void hidHUD();

  protected:
    BaseCMDVCModel() = default;

    // A new operation: its end may run again.
    void beginOperation() { endClaimed_ = false; }
    // Lets go of the lock without touching its link (a model that closed the link itself).
    void forgetCurrentLock() { currentLock_.reset(); }
    // True the first time an operation's end is asked for, false afterwards.
    bool claimEnd();
    bool endClaimed() const { return endClaimed_; }
    // Runs and clears `finishHandle` (nothing when there is none).
    void callFinishHandle(bool success, platform::ErrorPtr error);
    // Ends keeping the link, then runs `finishHandle` with the flag.
    void endKeepingLink(bool success, Ended finish);
    // With a screen and a message, shows the dialog (titled when a title is given) and ends keeping the
    // link once it is dismissed; a model gone by then reports nothing. Otherwise ends at once.
    void endAfterDialog(bool success, const std::string& title, const std::string& message);

  private:
    // bleAvailable's judgement of a reported state.
    bool tellBleState();

    BleDevicePtr currentLock_;
    Finish findDeviceBlock_;
    bool finishAction_ = false;
    bool endClaimed_ = false;
};
