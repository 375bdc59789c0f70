#pragma once
// The working screen of the older add-lock flow ("绑定门锁"), pushed by the start screen once the
// clocks agree. It searches for five seconds, asks the service which of the locks seen are installed
// ("%@blm/lock/qry_status.do"), lists them in a pop-up (addable ones first), asks for the chosen
// lock's name and binds it itself over BleService, with no key exchange: connect, fetch the key,
// register ("%@blm/lock/install.do"), set the clock, confirm the key, give the lock a function
// password of 8 random different digits through the service's command, read and upload the battery,
// and push one of the result screens. A gradient ring and a percentage follow it.
//
// - One status request per search; an answer the request layer gives without a reply or an error
//   (a cancel, or a call it did not send) shows no list.
// - A run holds its own number: a callback of a run that has ended (or was cut off by a connection
//   error or a dropped link) does nothing. An end sets the progress to 1 and acts only while this
//   screen is the top of its stack.
// - A pop-up the screen lets go of while it is still up is taken down with it.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BleDevice.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/ViewControllers/Bind/AddLockerBaseViewController.h"
#include "Classes/ViewControllers/Bind/AddLockerProgressVCModel.h"
#include "Classes/ViewControllers/Bind/RenameDeviceView.h"
#include "Classes/ViewControllers/Bind/ScanedDeviceListView.h"
#include "Classes/Views/AddLockerProgressView.h"
#include "Classes/Views/XTAlertController.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIKit.h"
#include "Protocol/BleCmdAck.h"

class SetLockerPWVCModel;

class AddLockerProgressVC : public AddLockerBaseViewController, public AddLockerProgressViewDelegate {
  public:
    static constexpr double kFilterDelay = 5;
    static constexpr double kRestartDelay = 1;
    static constexpr double kScanStep = 0.02;
    static constexpr double kScanProgressLimit = 0.3;
    static constexpr const char* kNoLockMessage = "未找到待安装的门锁";

    // The judge's result behind a request model's failure (its message and server code), else none.
    static const NetWorkRemindResult* judgedResultOf(const platform::ErrorPtr& error);

    LOCKAPP_SCREEN(AddLockerProgressVC);
    ~AddLockerProgressVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Views (the layout's outlets).
    platform::ui::ViewPtr progressCenterBaseLineView;
    std::shared_ptr<AddLockerProgressView> progressView;
    platform::ui::LabelPtr progressTItleLabel, progressValueLabel, progressMessageLabel;
    platform::ui::ImageViewPtr roundBoundImageView;

    // --- State.
    double progressValue() const { return progressValue_; }
    // Stores the value and hands it to the ring.
    virtual void setProgressValue(double value);
    void updateProgress();
    // Made on first use, with this screen as its screen.
    const std::shared_ptr<AddLockerProgressVCModel>& vcModel();
    std::vector<BleDevicePtr> canUsedDevicesForScaned;
    BleDevicePtr currentSelectedDeviceForAdded;
    std::shared_ptr<BleCmdAck> cmdAck;
    XTAlertControllerPtr alertController;
    std::shared_ptr<ScanedDeviceListView> deviceListView;
    XTAlertControllerPtr renameAlertController;
    std::shared_ptr<RenameDeviceView> renameDeviceView;
    const std::string& lockName() const { return lockName_; }
    // The chosen lock, both pop-ups, the key reply and the progress cleared; the name and the list stay.
    void initializeBindData();

    // --- Search.
    void startAddLockWithProgress();
    void restartAddLockWithProgress();
    void stopScanAction();
    void filiteAndShowScanedDevices();
    void filteLockForAvilableLockWith(const std::vector<BleDevicePtr>& devices);
    static void setDeviceStatusWith(BleDevice& device, const std::string& status);

    // --- Pop-ups.
    void showScanedDevieListView();
    void initializeScanedDeviceList();
    void deallocScanedDeviceList();
    void clearScanListView();
    void selectedDevice(const BleDevicePtr& device);
    void showRenameViewForDevice(const BleDevicePtr& device);
    void dismissRenameAlertViewFinish(std::function<void()> finish);
    void cancelCurrentBindForUnexpectedErrorMessage(const std::string& message);

    // --- AddLockerProgressViewDelegate: the percentage of the value the ring draws.
    void progressViewCurrentProgress(AddLockerProgressView& view, double currentProgress) override;

    // --- Navigation: the screen's own back button asks; the bar's pops at once.
    void backButtonClicked(platform::ui::Control& sender) override;
    void interruptBindActionAndBack();

    // --- The bind run, in order.
    void connectToDevice(const BleDevicePtr& device);
    void initializeBleCmdHelper();
    void sendFetchKeyCmd();
    void requestForAddLockForName(const std::string& name);
    // Empty without a chosen lock; "lock_key" and a version the advertisement lacked are left out.
    nlohmann::json installRequestParamsForName(const std::string& name) const;
    void sendResetTimeCmd();
    void sendFetchKeySuccCmd();
    void setFuncationPassword();
    // True only for a reply 0x2005 with status 0; the lock is connected again first (it normally is).
    void sendResetCmdForDevice(const BleDevicePtr& device, const BleBytes& command,
                               std::function<void(bool accepted)> finish);
    void resetFunPWFailRequest(const std::string& lockId, const std::string& pwdNo);
    void getAndUploadLockPower();
    // The level of a reply 0x2007 with status 0, else none.
    void sendGetPowerCMDForLock(const BleDevicePtr& device,
                                std::function<void(std::optional<int> level)> finish);
    void bindLockSuccess();
    void bindLockFail();
    void bindLockAlreadyBinded();
    void clearCurrentConnect();

    // Pushes the name screen with the key reply when this screen is on top; nothing calls it.
    void bindLockWithSetNameViewController();

  private:
    using Step = void (AddLockerProgressVC::*)();
    // A delayed call of one of the screen's steps, held weakly; the slot's earlier call is cancelled.
    void schedule(platform::RunLoop::TimerId& slot, double delay, Step step);
    static void cancelCall(platform::RunLoop::TimerId& slot);
    void statusReplied(const std::optional<nlohmann::json>& reply, bool answered);
    // Drops the list pop-up (taken down when still up).
    void dropListPopUp();
    void dropRenamePopUp();
    // Ends the run under way: its later callbacks do nothing. True when this screen is on top.
    bool endRun();
    void disconnectConnectedDevice();
    // The run's callbacks go on only while it is the run under way.
    bool inRun(unsigned run) const { return run == run_; }

    double progressValue_ = 0;
    std::shared_ptr<AddLockerProgressVCModel> vcModel_;
    std::shared_ptr<SetLockerPWVCModel> setLockerPWModel_;
    std::string lockName_;
    unsigned run_ = 0;
    platform::RunLoop::TimerId startCall_ = 0, filterCall_ = 0, listCall_ = 0;
};
