#pragma once
// "搜索门锁": finds the locks not yet bound near the phone and binds one. Each appearance presses the
// start button, which runs the search (HFSearchVCModel) behind a progress ring for 1,493 ticks of
// 0.02 s (about 29.9 s, just before the scan's 30-second time-out); the list shows the addable locks
// ("添加") above the installed ones ("已安装", grey, not tappable). A tapped lock stops the search and
// asks for a remark name (HFLockerRenameView); "确定" binds it (HFBindVCModel) under a busy pop-up, and
// the result stays in a dialog until "确定": then a lock of type 16 goes on to the lock-added screen, a
// lock of type 1 back to the lock list (which reloads), any other one screen back. After a failure
// the user stays with the search stopped. The gateway search (HFSearchAndAddGatewayViewCtr) is this
// screen with its own model, title, rows, ends and pop-up (the hooks below).

#include <memory>
#include <string>
#include <vector>

#include "Classes/Ble/BleDevice.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Bind/HFBindLoadAlertView.h"
#include "Classes/ViewControllers/Bind/HFBindVCModel.h"
#include "Classes/ViewControllers/Bind/HFLockerRenameView.h"
#include "Classes/ViewControllers/Bind/HFSearchVCModel.h"
#include "Classes/Views/HFAddLockerProgressView.h"
#include "Classes/Views/HFSearchLockerListCell.h"
#include "Platform/UIKit/UIKit.h"
#include "Utils/NSSafeTimer.h"

class HFSearchAndAddLockerViewCtr : public HFBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "搜索门锁";
    static constexpr double kProgressTickInterval = 0.02;
    static constexpr double kProgressStep = 0.00067;
    // A search error shows this long after it came.
    static constexpr double kErrorDialogDelay = 0.5;
    static constexpr double kRowHeight = 40;
    static constexpr double kHeaderHeight = 55;
    static constexpr const char* kSuccessMessage = "安装门锁成功！";

    LOCKAPP_SCREEN(HFSearchAndAddLockerViewCtr);
    ~HFSearchAndAddLockerViewCtr() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Search controls.
    void startOrStopSearchButtonClicked(platform::ui::Control& sender);
    virtual void startSearchAction();
    void stopSearchAction();
    void startSearch();
    void resetProgressValue();
    // One tick of the 0.02-second timer.
    void progressChange();
    virtual void finishSearch();
    double progressValue() const { return progressValue_; }
    bool isProgressRunning() const;
    const std::vector<BleDevicePtr>& locks() const { return locks_; }

    // Made on first use with this screen as theirs; the bind model serves every bind of the screen.
    const std::shared_ptr<HFSearchVCModel>& searchVCModel();
    const std::shared_ptr<HFBindVCModel>& bindModel();

    // --- Both back actions pop the screen.
    void leftBarAction(platform::ui::Control&) override;
    void buttonClicked(platform::ui::Control&) override;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(locks_.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kHeaderHeight; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    // --- Views.
    platform::ui::ImageViewPtr navBarVIew;
    platform::ui::ViewPtr bindProgressBgView;
    HFAddLockerProgressViewPtr progressView;
    platform::ui::LabelPtr progressValueLabel, progressDescriptionLabel;
    platform::ui::MaterialButtonPtr startOrStopSearchButton;
    platform::ui::TableViewPtr lockerListTableView;
    // The height of the area above the list: (max(screen height, 568) − 64) × 0.5 − 30.
    double headerViewHeightCOnstraint = 0;
    HFLockerRenameViewPtr renameView;
    HFBindLoadAlertViewPtr bindLoadAlertView;

  protected:
    virtual const char* searchTitle() const { return kTitle; }
    virtual std::shared_ptr<HFSearchVCModel> makeSearchModel() const { return HFSearchVCModel::create(); }
    // A search error, kErrorDialogDelay after it came, before the search stops: shown in a dialog.
    virtual void searchFailed(const platform::ErrorPtr& error);
    virtual void fillCell(HFSearchLockerListCell& cell, const BleDevice& device) const;
    // The rows of a status reply's list: it replaces them.
    virtual void showDevices(const HFSearchVCModel::Devices& devices);
    virtual const char* cellIdentifier() const { return HFSearchLockerListCell::kReuseIdentifier; }
    // A tapped addable row, the search stopped.
    virtual void openAddFor(const BleDevicePtr& device) { showRenameViewFor(device); }
    static bool installed(const BleDevice& device) {
        return device.lockStatus >= 1 && device.lockStatus <= 3;
    }
    std::vector<BleDevicePtr> locks_;

  private:
    void showRenameViewFor(const BleDevicePtr& lock);
    void bindDevice(const BleDevicePtr& lock, const std::string& remarkName);
    void hideBindLoadAlertView(std::function<void()> then);
    void bindEnded(const BleDevicePtr& lock, bool success, const std::string& message);
    // After the success dialog, by the lock's type.
    void moveOnAfterBind(const BleDevicePtr& lock);
    void resetSubView();

    double progressValue_ = 0;
    std::shared_ptr<NSSafeTimer> progressTimer_;
    std::shared_ptr<HFSearchVCModel> searchVCModel_;
    std::shared_ptr<HFBindVCModel> bindModel_;
    // A search's first error is the one shown; it stops the search.
    bool searchFailed_ = false;
};
