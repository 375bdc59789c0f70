#pragma once
// "门锁升级": the current lock's firmware version and the latest one the service knows, and the whole
// update behind the update button: find the lock, ask for the latest image for its hardware, confirm,
// download and check the MD5 text, transfer with the progress pop-up, wait up to 180 seconds for the
// restarted lock with a wait dialog while rescanning every 10 seconds, check the version it
// advertises and tell the service. The download, the waits and the rescans are loop I/O and timers.
//
// States: idle → checking (busy) → confirming (alert) → downloading (busy) → transferring (pop-up,
// touches and pan-back off) → waiting (wait dialog over the pop-up) → final check → success or
// failure dialog, whose closing goes back. A failure before the wait returns to idle. The device
// stays awake while the screen shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Update/FirmwareSupport.h"
#include "Classes/ViewControllers/Update/HFUpdateSoftView.h"
#include "Classes/ViewControllers/Update/UpdateSoftDialogProgressView.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVCModel.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

class HFHomeVCModel;

class HFLockerFirmwareUpdateViewController : public HFBaseViewController,
                                             public platform::ui::TableViewDataSource,
                                             public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "门锁升级";
    static constexpr double kWaitSeconds = 180;
    static constexpr double kRescanInterval = 10;
    static constexpr int kFinalSteps = 10;
    static constexpr const char* kUpdateSoftFailed = "更新门锁软件失败！";
    LOCKAPP_SCREEN(HFLockerFirmwareUpdateViewController);
    ~HFLockerFirmwareUpdateViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::TableViewPtr lockerFirmwareUpdateTableVIew;
    platform::ui::ViewPtr bottomView, footerVIew;
    platform::ui::MaterialButtonPtr bottomUpdateButton;
    platform::ui::LabelPtr footerTopLabel, footerBottomOneLabel, footerBottomTwoLabel;

    const std::shared_ptr<UpdateSoftVersionVCModel>& vcModel();
    const std::shared_ptr<HFHomeVCModel>& lockInfoVCModel();
    UpdateSoftVersionInfoModelPtr infoModel;
    BleDevicePtr lockerDevice;
    HFUpdateSoftViewPtr updateProgressView;
    UpdateSoftDialogProgressViewPtr updateSoftDialogView;
    bool isUpdateSoft = false;
    bool finishUpdateSoft = false;
    std::vector<nlohmann::json> dataArray;

    void leftBarButtonClicked(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }
    void buttonClicked(platform::ui::Control& sender) override { leftBarButtonClicked(sender); }
    void updateAction(platform::ui::Control& sender);

    void addData();
    void getLockCurrentSoftwareVersionFinish(std::function<void(std::optional<std::string>)> finish);
    void getLockSoftNewVersionWithCurrentSoftwareVersion(const std::optional<std::string>& current);
    void getUpdateInfoFinish(std::function<void(bool gotRecord)> finish);
    void updateLockerHardwareInfo(std::int64_t current, std::int64_t latest);
    static std::string intValueToVersionString(std::int64_t value);
    void showUpdateInfoForDevice(const BleDevicePtr& device, const UpdateSoftVersionInfoModelPtr& record);
    void startUpdateSoftWithSoftData(const platform::Bytes& data, std::int64_t softVersion,
                                     std::int64_t hardwareVersion);
    void waiteLockerUpdateSoftFor(double seconds);
    void scanLockAtStartTime(double start, double total);
    // The finishing step (`finishUpdateSoft:showLog:`): touches and pan-back back, the flags, and the
    // server told on success or the message shown on failure.
    void finishUpdateSoftShowLog(bool success, const std::string& message);
    void updateLockSoftVersionInfo(const std::string& version);

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int section) override { return section == 2 ? 7 : 0; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  private:
    void download(const UpdateSoftVersionInfoModelPtr& record);
    void transferReported(const platform::Result<float>& progress);
    // Closes the progress pop-up when it shows, then runs `then`.
    void closeProgressThen(std::function<void()> then);
    void waitTick(int second, int total);
    void endWait();
    void finalTick(int step);
    void finalSearch();
    void finalCheck();
    bool footerShown() const;
    // Runs on the loop after the delay unless the screen has gone; cancelled with the screen.
    void later(double delay, std::function<void(HFLockerFirmwareUpdateViewController&)> step);
    void cancelTimers();

    std::shared_ptr<UpdateSoftVersionVCModel> vcModel_;
    std::shared_ptr<HFHomeVCModel> lockInfoVCModel_;
    std::shared_ptr<platform::URLTask> download_;
    firmware_update::DelayedSteps timers_;
    // Each wait and attempt has its own number: reports of an earlier one are dropped.
    std::uint64_t waitGeneration_ = 0;
    bool attemptFailed_ = false;
    // The progress pop-up is on screen (not closed, not under the wait dialog).
    bool progressShown_ = false;
    int tableObserver_ = 0;
};
