#pragma once
// The two irreversible actions of a Bluetooth-only lock's settings, by "delectType":
// 0 "删除所有密码" renews the lock's secret and uploads the new key, voiding every keypad password;
// 1 "恢复出厂设置" renews the secret without upload, deletes the lock on the server, purges it from
// the phone's tables and returns to the lock list. Both ask a confirmation and the security gate.
// A long press (1 s) on the first panel of type 1 deletes on the server only, for a lock that is gone.
//
// The networked-lock menu's twin screen derives from this one with its own texts and notification;
// the older settings reuse its reset-then-delete steps.

#include <functional>
#include <memory>

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Ble/ResetLockerSecretVCModel.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/LockNotifications.h"
#include "Classes/Domain/LockServerDeletion.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/TableView.h"

class HFBleDeleteAllMembersAndPWViewController : public HFBaseViewController,
                                                 public platform::ui::TableViewDataSource,
                                                 public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitleDeleteAll = "删除所有密码";
    static constexpr const char* kTitleDeleteLock = "恢复出厂设置";
    static constexpr const char* kAskDeleteAll =
        "您确认要删除所有门锁密码？这样会导致之前下发给用户的所有的时效密码、一次性密码和自定义密码失效，将无"
        "法再使用"
        "。点击确定将删除所有门锁密码。";
    static constexpr const char* kAskDeleteLock =
        "删除门锁需要在门锁旁边。删除门锁后，你将无权管理该门锁，其他正在使用该门锁的用户也将无法使用，已经下"
        "发的所有"
        "密码都将失效，如果要重新使用该门锁，必需重新安装门锁。";
    static constexpr const char* kAskForceDelete = "确认删除该门锁在服务器中的数据?";
    static constexpr const char* kNoNetwork = "请检测网络连接状态";
    static constexpr const char* kMissingLock = lock_action::kLockNotStored;
    static constexpr const char* kLockStepFailed = lock_action::kResetFailed;
    static constexpr const char* kServerRefused = "删除门锁失败！";
    static constexpr const char* kDeleted = "删除成功";
    static constexpr const char* kPasswordsDeletedNotification = ::kPasswordsDeletedNotification;
    static constexpr double kForcePressSeconds = 1.0;

    // Made by name with "delectType" (0 when absent).
    static std::shared_ptr<HFBleDeleteAllMembersAndPWViewController> fromOptions(
        const nlohmann::json& options);
    LOCKAPP_SCREEN(HFBleDeleteAllMembersAndPWViewController);
    ~HFBleDeleteAllMembersAndPWViewController() override;

    long long delectType = 0;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void buttonClicked(platform::ui::Control& sender) override;
    void leftBarAction(platform::ui::Control& sender) override;
    void bottomButtonAction(platform::ui::Control& sender);

    // Type 0.
    void deleteAllMemebersAndCards();
    void resetLockerSecret();
    // Type 1.
    void deleteCurrentLockFromLocalAndServer();
    void resetLockBeforeDeleteLock();
    void deleteLock();
    void clearCMDCache();
    void clearLockerIfIsFirstUsedLocker();
    void forceDelete();

    const std::shared_ptr<ResetLockerSecretVCModel>& setSecretModel() const { return setSecretModel_; }
    bool longPressGestureAlertShowing() const { return longPressGestureAlertShowing_; }
    platform::ui::ViewPtr backOneView, backTwoView, bottomView;
    platform::ui::MaterialButtonPtr bottomButton;
    platform::ui::TableViewPtr contentTableView;

    // Table.
    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int) override { return 1; }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath p) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath p) override;
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int section) override { return section == 2 ? 7 : 0.1; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath p) override;

  protected:
    // The pictures of the two panels: an icon beside the text and an illustration under it (none when
    // empty; a panel without illustration is lower).
    struct PanelPictures {
        std::string oneIcon, oneCentre, twoIcon, twoCentre;
    };

    // Reads "delectType" from a maker's options.
    void takeOptions(const nlohmann::json& options);

    // What the twin screen changes.
    virtual std::string deleteAllTitle() const { return kTitleDeleteAll; }
    virtual std::string deletedNotification() const { return kPasswordsDeletedNotification; }
    virtual bool titlesSystemBar() const { return true; }
    virtual PanelPictures panelPictures() const;

  private:
    void createViews();
    platform::ui::ViewPtr makePanel(const std::string& name, const std::string& text,
                                    const std::string& detail, const std::string& icon,
                                    const std::string& picture);
    void addForceDeleteAction();

    std::shared_ptr<ResetLockerSecretVCModel> setSecretModel_;
    bool longPressGestureAlertShowing_ = false;
};
