#pragma once
// The "管理" tab of a lock of kind "1": in its members segment the current members in two groups by
// their right to authorise ("管理员用户", "成员用户"), with a bar to the expired members; in its
// passwords segment the latest three one-time and period passwords, each group with "更多" to its
// full list. From it a manager adds a member, sends a password, opens a member or a password, hands
// the lock over and, through the menu, reaches the lock list and the system settings. A viewer whose
// stored "allow_auth" is "N" sees only a label. The tab screen gives "homeViewType" (0 the first-used
// lock's home, 1 opened from the lock list) and "lockerType".
//
// One load per segment at a time: a load asked for while that segment's load (or the expired probe
// after it) is out runs again once it ends, since the request layer would leave the second request
// of a URL in flight unanswered.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/LockTabMenu.h"
#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Platform/UIKit/RefreshHeader.h"

inline constexpr const char* kMemberLogoutSuccessNotification = "ZKMemberLogoutSuccessNotificationName";

class HFBleMenebersViewController : public HFBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public LKPopoverControllerDelegate {
  public:
    using Members = HFBleMenebersVCModel::Members;
    using Passwords = HFBleMenebersVCModel::Passwords;
    static constexpr const char* kNoRightsText = "抱歉，您没有该门锁的管理权限！";
    static constexpr const char* kAdministrators = "管理员用户";
    static constexpr const char* kMembers = "成员用户";
    static constexpr const char* kOneTimePasswords = "一次性密码";
    static constexpr const char* kPeriodPasswords = "有效期密码";
    static constexpr double kRowHeight = 55;
    static constexpr double kSegmentHeight = 44;
    static constexpr double kExpiredBarHeight = 60;
    static constexpr std::size_t kLatestPasswords = 3;
    static constexpr int kMoreButtonTag = 1000;

    template <class Rows>
    struct Section {
        std::string title;
        Rows rows;
    };

    // Made by name (options "homeViewType", "lockerType").
    static std::shared_ptr<HFBleMenebersViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFBleMenebersViewController);
    ~HFBleMenebersViewController() override;

    std::int64_t homeViewType() const { return homeViewType_; }
    void setHomeViewType(std::int64_t type) { homeViewType_ = type; }
    std::int64_t lockerType() const { return lockerType_; }
    void setLockerType(std::int64_t type) { lockerType_ = type; }

    // Made on first use, with this tab as the model's screen.
    const std::shared_ptr<HFBleMenebersVCModel>& vcModel();
    std::vector<Section<Members>> addMemebersDataArray;
    std::vector<Section<Passwords>> sendPWDataArray;
    // 0: members, 1: passwords.
    int dataType = 0;

    // --- Views.
    platform::ui::ViewPtr navBarView;
    platform::ui::ButtonPtr leftBarButton, rightBarButton, handOverButton;
    platform::ui::LabelPtr titleLabel, noRightsLabel;
    platform::ui::ButtonPtr addNewMemeberButton, sendPWButton;
    platform::ui::ViewPtr buttonSeperateLine, actionMoveUnderlineView, leftActionMoveUnderlineView;
    platform::ui::ViewPtr expiredView;
    platform::ui::ButtonPtr watchExpiredUserBtn;
    double expiredViewConstraint = 0;
    platform::ui::TableViewPtr tableView;
    // The empty state while the shown segment has no rows.
    platform::ui::ViewPtr tableBackgroundView;
    const std::shared_ptr<platform::ui::RefreshHeader>& refreshHeader() const { return refreshHeader_; }
    const LKPopoverViewControllerPtr& lkPopverCtr() const { return LockTabMenu::popoverOf(menu_); }

    void viewDidLoad() override;

    // --- Segments and loads.
    void addNewMemeberButtonClicked(platform::ui::Control& sender);
    void sendPWButtonClicked(platform::ui::Control& sender);
    void refreshData();
    void getMembersList();
    void getExpiredMembersList();
    void getPasswordsList();
    void showExpiredView();
    void hideExpiredView();
    std::size_t getCurrentDataCount() const;

    // --- Opening screens.
    void watchExpiredUserBtnAction(platform::ui::Control& sender);
    void addNewMembersBtnClicked(platform::ui::Control& sender);
    void addNewMembersButtonClicked(platform::ui::Control& sender) { addNewMembersBtnClicked(sender); }
    void addNewPasswordBtnClicked(platform::ui::Control& sender);
    void addNewPWButtonClicked(platform::ui::Control& sender) { addNewPasswordBtnClicked(sender); }
    void browseMorePW(platform::ui::Control& sender);
    void handOverLockerButtonClicked(platform::ui::Control& sender);

    // --- Bar and menu.
    void leftBackButton(platform::ui::Control& sender);
    void backBUttonClicked(platform::ui::Control& sender);
    void rightBarButtonClicked(platform::ui::Control& sender);
    void meauButtonClicked(platform::ui::Control& sender);
    void popViewSelectedAtIndex(std::int64_t row);
    void lkPopoverControllerDidDismissPopover(LKPopoverViewController&) override {}

    // --- Notification handlers.
    void passwordListChanged();
    void memebersListChanged();
    void backFromOtherView();

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override;
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kRowHeight; }
    double heightForFooter(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView& table, int section) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  private:
    // A control's action that calls the tab while it lives.
    std::function<void(platform::ui::Control&)> on(
        void (HFBleMenebersViewController::*action)(platform::ui::Control&));
    void resetNavigationBarView();
    void makeSegments();
    void resetTableView();
    void setUpRefresh();
    void chooseSegment(int type);
    void beginRefreshing();
    void changeTableViewBackgroundView();
    void addTableViewBackgroundView();
    void layoutTable();
    void membersLoadEnded();
    void passwordsLoadEnded();
    void finishLoad();
    // Pushes from the tab's own stack with the bottom bar hidden.
    void pushScreen(const std::string& className, const nlohmann::json& options = nlohmann::json::object());

    std::int64_t homeViewType_ = 0, lockerType_ = 0;
    std::shared_ptr<HFBleMenebersVCModel> vcModel_;
    std::shared_ptr<platform::ui::RefreshHeader> refreshHeader_;
    std::shared_ptr<LockTabMenu> menu_;
    HFHomeTimeBaseHeaderViewQueue headers_{"HEADER_VIEW_IDENTIFIER"};
    bool membersLoading_ = false, membersAgain_ = false;
    bool passwordsLoading_ = false, passwordsAgain_ = false;
};
