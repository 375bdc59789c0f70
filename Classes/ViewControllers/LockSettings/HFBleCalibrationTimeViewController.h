#pragma once
// "校准门锁时间": the server's time as a running clock, and a button that sets the current lock's clock
// from the phone, but only while the phone lies less than 300 seconds from that clock. One screen with
// three layouts, by the menu that opens it: the Bluetooth-only locks' (`HFBleCalibrationTimeViewController`),
// the networked locks' (`HFCalibrationTimeViewController`) and the older settings'
// (`LockTimeCalibrationViewCtr`, with the lock's row and the button in the table's footer). They read the
// current lock from the user preferences ("lock_no", "comu_status", "lock_kind") and take no options.
//
// The clock is the fetched server time plus the run loop's time since its first tick, shown once per
// tick: a late tick or a loop that stood still does not make it drift. Undisturbed, the first tick
// shows the server time + 1 s. The link the model keeps open is closed when the screen goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/LockSettings/LockTimeCalibrationVCModel.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"
#include "Utils/NSSafeTimer.h"

class HFBleCalibrationTimeViewController : public HFBaseViewController,
                                           public platform::ui::TableViewDataSource,
                                           public platform::ui::TableViewDelegate {
  public:
    enum class Layout { Bluetooth, Networked, Older };

    static constexpr const char* kTitle = "校准门锁时间";
    static constexpr const char* kOlderTitle = "校准时间";
    static constexpr const char* kButtonTitle = "校准";
    static constexpr const char* kTimeTitle = "当前时间";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* kFetchFailed = "获取服务器时间失败，请稍后重试！";
    static constexpr const char* kServerTimeTitle = "服务器时间:";
    static constexpr const char* kClocksApart = "系统时间和服务器时间偏差较大，请重置系统时间";
    // The phone may lie strictly less than this many seconds from the server's clock.
    static constexpr double kWindowSeconds = 300;
    static constexpr double kTimeRowHeight = 55;
    static constexpr double kOlderRowHeight = 60;

    HFBleCalibrationTimeViewController() : HFBleCalibrationTimeViewController(Layout::Bluetooth) {}
    ~HFBleCalibrationTimeViewController() override;

    LOCKAPP_SCREEN(HFBleCalibrationTimeViewController);
    Layout layout() const { return layout_; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Fetches the server time: the clock starts at once with a time, pauses without one (no message
    // either way); then `completion`.
    void getServerTime(std::function<void()> completion = nullptr);
    // One tick of the clock.
    void timeCount();
    // The calibrate button: fetches again while no server time is known, then the window test.
    void timeCalibrationButtonClicked(platform::ui::Control&);
    // The window test: the calibration inside it, the alert with the server time outside.
    void resetLockerTime();
    void entrueButtonAction(platform::ui::Control&) {}
    void leftBarButtonClicked(platform::ui::Control&) { popScreen(); }
    void leftBarAction(platform::ui::Control&) override { popScreen(); }
    void buttonClicked(platform::ui::Control&) override { popScreen(); }

    // Seconds since 1970 as the clock shows it; 0 while no server time is known.
    double serverTime = 0;
    std::shared_ptr<NSSafeTimer> timeCountTimer;
    platform::ui::LabelPtr showTimeLabel;
    std::shared_ptr<LockTimeCalibrationVCModel> vcModel;
    platform::ui::TableViewPtr calibrationTimeTableVIew;
    // The calibrate button: in a panel of the two newer layouts, in the table's footer of the older.
    platform::ui::MaterialButtonPtr entrueButton;
    platform::ui::ViewPtr headerView, footerVIew;
    platform::ui::ImageViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton;
    platform::ui::LabelPtr titleLabel;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 2; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath path) override;
    double heightForHeader(platform::ui::TableView&, int section) override;
    double heightForFooter(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;

  protected:
    explicit HFBleCalibrationTimeViewController(Layout layout) : layout_(layout) {
        hidesBottomBarWhenPushed = true;
    }

  private:
    void popScreen();
    void buildBar();
    void buildPanels();
    // The panel a row shows (none for the time rows), and its row height.
    platform::ui::ViewPtr panelAt(platform::ui::IndexPath path) const;
    double panelHeight(const platform::ui::ViewPtr& panel) const;
    platform::ui::TableViewCellPtr timeCell(platform::ui::TableView& table);
    platform::ui::TableViewCellPtr lockCell(platform::ui::TableView& table);
    platform::ui::TableViewCellPtr panelCell(platform::ui::TableView& table,
                                             const platform::ui::ViewPtr& panel);
    // The clock's value now: whole seconds since its first tick, never less than it shows.
    double runningServerTime() const;

    Layout layout_;
    double fetchedServerTime_ = 0;
    std::optional<platform::Micros> firstTick_;
    int resizeObserver_ = -1;
};

class HFCalibrationTimeViewController : public HFBleCalibrationTimeViewController {
  public:
    LOCKAPP_SCREEN(HFCalibrationTimeViewController);
    HFCalibrationTimeViewController() : HFBleCalibrationTimeViewController(Layout::Networked) {}
};

class LockTimeCalibrationViewCtr : public HFBleCalibrationTimeViewController {
  public:
    LOCKAPP_SCREEN(LockTimeCalibrationViewCtr);
    LockTimeCalibrationViewCtr() : HFBleCalibrationTimeViewController(Layout::Older) {}
};
