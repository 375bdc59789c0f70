#pragma once
// "成员管理", the "管理" tab of a lock whose kind is not "1": the lock's administrators, family members
// and door cards in three sections, from "%@lock/auth_user.do" and "%@lock/device_list.do". A row
// opens its details (the viewer's own row nothing); the owner's shortcut header and the empty state
// open the add-family-member and add-card screens; every change another screen reports starts one
// refresh. The tab screen gives "homeViewType" (0 the first-used lock's home, 1 opened from the
// lock list) and "lockerType" (1 here).

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/ViewControllers/Keys/HFMemberVCModel.h"
#include "Classes/Views/LKPopoverViewController.h"
#include "Platform/UIKit/RefreshHeader.h"

// Posted after a lock or a member was removed (the name ends with a blank).
inline constexpr const char* kDelectSuccessNotification = "ZKDelectSuccessNotificationName ";
inline constexpr const char* kDelecCardSuccessNotification = "ZKdelecCardSuccessNotificationName";
inline constexpr const char* kAddNewMemberSuccessNotification = "addNewMemberSuccessNotificationName";
inline constexpr const char* kChangUserNickNameSuccessNotification =
    "ZKChangUserNickNameSuccessNotificationName";

class HFMenebersViewController : public HFBaseViewController,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public LKPopoverControllerDelegate {
  public:
    static constexpr const char* kTitle = "成员管理";
    static constexpr double kRowHeight = 55;
    static constexpr double kShortcutHeight = 100;

    // Made by name (options "homeViewType", "lockerType").
    static std::shared_ptr<HFMenebersViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFMenebersViewController);
    ~HFMenebersViewController() override;

    std::int64_t homeViewType() const { return homeViewType_; }
    void setHomeViewType(std::int64_t type) { homeViewType_ = type; }
    std::int64_t lockerType() const { return lockerType_; }
    void setLockerType(std::int64_t type) { lockerType_ = type; }
    // 0 when the viewer owns the lock, 1 otherwise; set when the view loads.
    std::int64_t hfMemberType = 1;

    std::shared_ptr<HFMemberVCModel> memberVCModel;
    std::vector<std::shared_ptr<HFMemberListDataModel>> dataArray;      // administrators
    std::vector<std::shared_ptr<HFMemberListDataModel>> homeDataArray;  // family members
    std::vector<std::shared_ptr<HFCardDataModel>> cardDataArray;
    double headViewHeigth = 0;

    // --- Views.
    platform::ui::ViewPtr navigationBarView;
    platform::ui::ButtonPtr leftBackButton, rightBarButton;
    platform::ui::LabelPtr titleLabel;
    platform::ui::TableViewPtr menebersTableView;
    platform::ui::ViewPtr headView, headBackView, homeMemberHeadBackView, doorMemberHeadBackView;
    platform::ui::ImageViewPtr homeMemberHeadImg, doorMemberHeadImg, headViewTopImg, headViewBottomImg;
    platform::ui::LabelPtr homeMemberHeadLabel, doorMemberHeadLabel;
    platform::ui::ViewPtr addView;
    // The table's background while the lock has neither family members nor cards.
    platform::ui::ViewPtr tableBackgroundView;
    platform::ui::ButtonPtr homePeopleButton, doorPeopleButton;
    platform::ui::LabelPtr nullHomeLabel, nullDoorLabel;
    std::shared_ptr<platform::ui::GestureRecognizer> addPeopleGesture, addDoorGesture;
    const std::shared_ptr<platform::ui::RefreshHeader>& refreshHeader() const { return refreshHeader_; }
    const LKPopoverViewControllerPtr& lkPopverCtr() const;

    // --- Life cycle.
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    // --- Loading.
    // Members, then cards (whatever the members gave), then the screen; nothing without a stored
    // token or lock id (the refresh header then stays on). A failed read keeps its list's rows and
    // is told once a load.
    void loadData();
    // The header, the empty state (only when both lists were read, and empty) and the table from
    // the three lists.
    void addData(bool bothRead);
    // The stored lock of this tab: the current lock (view type 1) or the first-used lock (0).
    std::shared_ptr<HFUserLockerModel> getCurrentLockerData() const;

    // --- Adding.
    // The actions of the shortcut header's halves and of the empty state's buttons.
    void addHomePeople(platform::ui::View& sender);
    void addDoorPeople(platform::ui::View& sender);

    // --- The menu and leaving.
    void meauButtonClicked(platform::ui::Control& sender);
    void rightBarButtonClicked(platform::ui::Control& sender);
    void popViewSelectedAtIndex(std::int64_t row);
    void backBUttonClicked(platform::ui::Control& sender);
    void leftBackButtonClicked(platform::ui::Control& sender);
    void backToLockList();
    void backToLockerListView();

    // --- Notification handlers: each starts a refresh.
    void delectMember();
    void pushDelectMenmber();
    void addNewMember();
    void changeUserNickName();
    void pushDelectCard();
    void addCard();
    // The tab stays for a lock of its kind, else it goes back to the lock list; a refresh either way.
    void changFirstUsedLocker();

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override { return 3; }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView& table, int section) override;
    double heightForFooter(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;

  private:
    void createTableView();
    void createShortcutHeader();
    void createEmptyState();
    void addNavigationBarButtonItem();
    void startRefresh();
    void flash(const platform::ui::ViewPtr& view);

    std::int64_t homeViewType_ = 0, lockerType_ = 1;
    std::shared_ptr<platform::ui::RefreshHeader> refreshHeader_;
    std::shared_ptr<LockTabMenu> menu_;
};
