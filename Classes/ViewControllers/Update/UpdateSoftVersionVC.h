#pragma once
// "门锁系统更新", the older firmware screen: the lock row, a gradient ring with its percentage and a
// message, and the update button. It runs the update of "门锁升级" on the same model, confirmation and
// checked download, with its own differences: the lock at `ipString` (the opener's option, else the
// stored "lock_no"), the lock kind "1" in the version request, the ring at q × 0.95 + 0.05 during the
// transfer and no cancel; a success is told to the service as the newer screen tells it. After the transfer the wait dialog runs exactly
// 101 one-second rounds in its own presenter, the busy indicator shows 10 seconds, and a last search
// decides "更新成功！" or "更新失败！", whose closing goes back. The own back button refuses while a
// transfer runs; the device stays awake while the screen shows.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Update/FirmwareSupport.h"
#include "Classes/ViewControllers/Update/UpdateSoftDialogProgressView.h"
#include "Classes/ViewControllers/Update/UpdateSoftVersionVCModel.h"
#include "Classes/Views/AddLockerProgressView.h"
#include "Classes/Views/XTAlertController.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

class UpdateSoftVersionVC : public BaseViewController,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public AddLockerProgressViewDelegate {
  public:
    static constexpr const char* kTitle = "门锁系统更新";
    static constexpr const char* kIdleMessage = "更新软件";
    static constexpr const char* kNotFound = "更新失败，未找到门锁";
    static constexpr const char* kUpdateSoftFailed = "更新门锁软件失败！";
    static constexpr const char* kLockKind = "1";
    static constexpr double kWaitSeconds = 100;
    static constexpr double kFinalSearchDelay = 10;

    // The maker takes {"ipString", "lockId"}, the lock's address and its id on the service (texts).
    static std::shared_ptr<UpdateSoftVersionVC> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(UpdateSoftVersionVC);
    ~UpdateSoftVersionVC() override;

    std::string ipString;
    // The lock the service is told the new version of: the option, else the current lock's when
    // `ipString` is its address.
    std::string lockId;

    platform::ui::ImageViewPtr navigationBarView;
    platform::ui::ButtonPtr leftBackButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::ScrollViewPtr contentScrollView;
    platform::ui::TableViewPtr headerTableView;
    AddLockerProgressViewPtr progressView;
    platform::ui::LabelPtr progressTitleLabel, progressValueLabel, progressMessageLabel;
    platform::ui::ImageViewPtr roundBoundImageView;
    platform::ui::MaterialButtonPtr updateSoftButton;

    std::shared_ptr<UpdateSoftVersionVCModel> vcModel;
    UpdateSoftVersionInfoModelPtr infoModel;
    bool isUpdateSoft = false;
    std::shared_ptr<XTAlertController> updateSoftAlert;
    UpdateSoftDialogProgressViewPtr updateSoftDialogView;

    double progressValue() const { return progressValue_; }
    // Also the ring's target.
    void setProgressValue(double value);
    void updateProgress();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void leftBarAction(platform::ui::Control& sender) override;
    void backButtonClicked(platform::ui::Control& sender);
    void updateSoftButtonClicked(platform::ui::Control& sender);

    void checkIfNeedUpdateSoft();
    static std::string intValueToVersionString(std::int64_t value);
    void showUpdateInfoForDevice(const BleDevicePtr& device, const UpdateSoftVersionInfoModelPtr& record);
    void startUpdateSoftWithSoftData(const platform::Bytes& data, std::int64_t softVersion,
                                     std::int64_t hardwareVersion);
    void waiteLockerUpdateSoftFor(double seconds);
    // The finishing step (`finishUpdateSoft:showLog:`): touches and pan-back back; on failure the ring
    // at 0, "更新软件" and the message, when there is one, in a dialog.
    void finishUpdateSoftShowLog(bool success, const std::string& message);

    // The ring's drawn value as the percentage.
    void progressViewCurrentProgress(AddLockerProgressView& view, double progress) override;

    // --- Table: the one lock row.
    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 60; }
    double heightForHeader(platform::ui::TableView&, int) override { return 10; }
    double heightForFooter(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;

  private:
    void buildViews();
    void download(const UpdateSoftVersionInfoModelPtr& record);
    void transferReported(const platform::Result<float>& progress);
    void waitTick(int second, int total);
    void endWait();
    void finalSearch();
    // Closes and drops the wait dialog's presenter, if any.
    void dropPresenter();
    void goBack();

    double progressValue_ = 0;
    std::shared_ptr<platform::URLTask> download_;
    firmware_update::DelayedSteps steps_;
    // Each attempt and wait has its own number: reports of an earlier one are dropped.
    std::uint64_t generation_ = 0;
    bool attemptFailed_ = false;
};
