#pragma once
// "门锁设置", the "设置" tab of a lock's tab screen: a grouped list of rows chosen by the user's role
// (the stored "auth_type" "20" makes a manager) and the lock's kind (LockSettingRows.h). A row opens
// its screen by class name (nothing when no maker exists), or leaves the lock ("退出门锁", members: the
// lock's cached commands go before "退出成功" tells it);
// a 2-second press on "删除门锁" deletes the lock on the server only (managers). Ten taps on the bar
// add "设置功能密码" once for a manager. Both menus derive from this one:
// HFLockerSettingViewController (networked locks, lockerType 1) and HFMorvaneSettingViewCtr
// (Bluetooth-only locks, lockerType 0). A menu does its work when its view loads, never in its maker.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/ViewControllers/LockSettings/LockSettingRows.h"
#include "Classes/Views/LKPopoverViewController.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/TableView.h"

class LockSettingMenuViewController : public HFBaseViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public LKPopoverControllerDelegate {
  public:
    static constexpr const char* kTitle = "门锁设置";
    static constexpr const char* kAskLeave = "确认退出该门锁?";
    static constexpr const char* kAskServerDelete = "确认删除该门锁在服务器中的数据?";
    static constexpr const char* kLeft = "退出成功";
    static constexpr const char* kMissingArguments = "参数不全";
    static constexpr const char* kExitLockPath = "%@lock/exit_lock.do";
    static constexpr const char* kLockLogoutNotification = "logOutLockSuccessNotificationName";
    static constexpr const char* kAddressChangedNotification = "ZKchangeLockerAddressSucessNotification";
    static constexpr double kRowHeight = 55;
    static constexpr double kDeletePressSeconds = 2.0;
    static constexpr int kFunctionPasswordTaps = 10;

    ~LockSettingMenuViewController() override;

    // Set by the tab screen before the view loads: 0 the first-used lock's tab screen, 1 opened
    // from the lock list; the lock type the tab screen was made for.
    std::int64_t homeViewType = 1;
    std::int64_t lockerType = 1;

    bool isManagerPeople() const { return isManagerPeople_; }
    int numbercount() const { return static_cast<int>(sections_.size()); }
    const std::vector<std::vector<LockSettingRow>>& sections() const { return sections_; }
    bool longPressGestureAlertShowing() const { return longPressGestureAlertShowing_; }
    const std::shared_ptr<platform::ui::LongPressGestureRecognizer>& longPressRG() const {
        return longPressRG_;
    }
    const LKPopoverViewControllerPtr& lkPopverCtr() const;

    platform::ui::TableViewPtr tableview;
    platform::ui::ViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton, rightBarButton;
    platform::ui::LabelPtr titleLabel;

    // --- Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Rebuilds the rows from the current lock's details (lock_details::current) and reloads; a current
    // lock of the other kind first sends the screen back to the lock list. Also the handler of the
    // notifications observed: the remark, the address, the first-used lock and the details kept.
    void addData();
    // The tenth tap on the bar: "设置功能密码" joins section 2, once per screen life.
    void showFuncPW();
    // Leaves the current lock ("%@lock/exit_lock.do").
    void lgoutLocker();
    // The long press on "删除门锁": the confirmation, the gate, then deleteLock().
    void normalDeleteLock();
    // The server-only deletion of the current lock.
    void deleteLock();

    // --- The bar, the popover and the ways back.
    void meauButtonClicked(platform::ui::Control& sender);
    void rightBarButtonClicked(platform::ui::Control& sender);
    void leftBarButtonClicked(platform::ui::Control& sender);
    void backBUttonClicked(platform::ui::Control& sender);
    void popViewSelectedAtIndex(std::int64_t row);
    void lkPopoverControllerDidDismissPopover(LKPopoverViewController& popover) override;
    void backToLockList();
    void backToLockerListView();

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return numbercount(); }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int section) override { return section == 0 ? 7 : 0; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  protected:
    virtual LockMenuKind menuKind() const = 0;

  private:
    void createTableView();
    void rebuildRows();
    void addNavigationBarButtonItem();
    // An alert with "否" and "是" whose "是" passes the gate to `action`; its closing clears the flag.
    void confirmWithGate(const std::string& title, void (LockSettingMenuViewController::*action)());

    std::vector<std::vector<LockSettingRow>> sections_;
    bool isManagerPeople_ = false;
    bool functionPasswordShown_ = false;
    bool longPressGestureAlertShowing_ = false;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> longPressRG_;
    std::shared_ptr<platform::ui::TapGestureRecognizer> funcPWTap_;
    std::shared_ptr<LockTabMenu> menu_;
};
