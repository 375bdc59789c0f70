#pragma once
// "设置", the settings tab of the older tab screen (MainTabberViewController): one flat list of the
// current lock's settings whose rows come from one pure function of the role (the stored "status"
// "20" makes a manager) and the stored values. A row opens its screen by class name over the tab
// screen (nothing when no maker exists). A manager's "删除门锁" resets the lock over Bluetooth LE and
// then deletes it on the server; a 2-second press on it deletes on the server only. Ten taps on the
// list add "设置功能密码" once (managers); the rows are rebuilt, without it, when the lock's remark or
// address changes.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Views/PanelCell.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/TableView.h"

// The stored values the rows show; a blank remark or address is already its placeholder.
struct OlderSettingValues {
    std::string lockNo;
    std::string remark;   // "remark_name", else "门锁备注"
    std::string address;  // "detailAddress", else "门锁地址"
};

// The row records ({"userLabelText", "rigthLabelText" when there is one, "Controller" when the row opens
// a screen}), the lock number first; a member's list has no "删除门锁".
std::vector<nlohmann::json> olderSettingRows(bool manager, const OlderSettingValues& values);

class SettingViewController : public BaseViewController,
                              public platform::ui::TableViewDataSource,
                              public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "设置";
    static constexpr const char* kDeleteLockText = "删除门锁";
    static constexpr const char* kFunctionPasswordScreen = "SetLockerPWViewCtr";
    static constexpr const char* kAskDeleteLock =
        "删除门锁需要在门锁旁边。删除门锁后，你将无权管理该门锁，其他正在使用该门锁的用户也将无法使用，已经下"
        "发的所有密码都将失效，如果要重新使用该门锁，必需重新安装门锁。";
    static constexpr const char* kAskServerDelete = "确认删除该门锁在服务器中的数据?";
    static constexpr const char* kAddressChangedNotification = "changeLockerAddressSucessNotification";
    static constexpr const char* kRemarkChangedNotification =
        "changeLockerNameOrLockerRemarkSucessNotification";
    static constexpr double kRowHeight = 60;
    static constexpr double kDeletePressSeconds = 2.0;
    static constexpr int kFunctionPasswordTaps = 10;
    LOCKAPP_SCREEN(SettingViewController);
    ~SettingViewController() override;

    platform::ui::TableViewPtr settingTableView;
    const std::vector<CellDictionary>& dataArray() const { return dataArray_; }
    const std::string& lockerAddress() const { return lockerAddress_; }
    const std::string& lockerRemark() const { return lockerRemark_; }
    bool longPressGestureAlertShowing() const { return longPressGestureAlertShowing_; }
    bool isManager() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Rebuilds the rows from the stored values and reloads; also the handler of both notifications.
    void addData();
    // The tenth tap: "设置功能密码" appended unless a row opens that screen already.
    void addSetFucPW();
    // The long press on "删除门锁": the confirmation (one at a time), the gate, then deleteLock().
    void normalDeleteLock();
    // The full deletion: the lock reset, then deleteLock().
    void resetLockBeforeDeleteLock();
    // The server deletion of the stored lock and the purge of its cached commands.
    void deleteLock();
    void clearCMDCache();
    // The own bar's back button: the tab screen goes.
    void buttonClicked(platform::ui::Control& sender) override;

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 1; }
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray_.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return 10; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  private:
    std::vector<CellDictionary> dataArray_;
    std::string lockerAddress_, lockerRemark_;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> longPressRG_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> functionPasswordTap_;
    bool longPressGestureAlertShowing_ = false;
};
