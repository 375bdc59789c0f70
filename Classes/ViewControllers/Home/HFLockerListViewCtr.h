#pragma once
// The device list, the first screen after login: the user's locks in two groups (the user's own
// first) and, on a second tab, the user's gateways. A tapped lock inside its access window opens
// its tab screen; in first-screen mode the default lock (or the only one) opens by itself once its
// first page has arrived. Entries lead to adding a lock or a gateway, choosing the first-used lock,
// searching the locks and the system settings.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Home/HFGatewayListVCModel.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Platform/UIKit/TableView.h"

class HFLockerListViewCtr : public HFBaseViewController,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kLockTabTitle = "门锁列表";
    static constexpr const char* kGatewayTabTitle = "网关列表";

    static constexpr const char* kTitle = "设备列表";

    // Made by name (options "hideBackButton",
    // "isFromFirstUsedLocker").
    static std::shared_ptr<HFLockerListViewCtr> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFLockerListViewCtr);

    bool hideBackButton() const { return hideBackButton_; }
    void setHideBackButton(bool hide) { hideBackButton_ = hide; }
    bool isFromFirstUsedLocker() const { return isFromFirstUsedLocker_; }
    void setIsFromFirstUsedLocker(bool from) { isFromFirstUsedLocker_ = from; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    ~HFLockerListViewCtr() override;

    // --- Lock tab.
    void setUpRefresh();
    void refreshData();
    void loadMoreData();
    // The pages read whole (1 after a short first page).
    std::int64_t getCurrentPage() const { return std::max<std::int64_t>(1, locksPager_.pagesRead()); }
    const lock_list::LockGroups& lockGroups() const { return locks_; }
    void enterFirstUsedLockerViewFor(const std::shared_ptr<HFUserLockerModel>& lock, int viewType);
    void loadUserFirstUsedLocker() {}

    // --- Gateway tab.
    void refreshGatewayData();
    void loadMoreGatewayData();
    void appendGatewayToDataArray(const GatewayList& rows);
    std::int64_t getGatewayCurrentPage() const {
        return std::max<std::int64_t>(1, gatewayPager_.pagesRead());
    }
    const GatewayList& gatewayDataArray() const { return gatewayDataArray_; }
    const GatewayList& gatewaySearchDataArray() const { return gatewaySearchDataArray_; }
    bool isGatewaySearch() const { return isGatewaySearch_; }
    bool isGatewayTab() const;

    // --- Actions.
    void addMoreLockerButtonClicked(platform::ui::Control&);
    void setFirstUsedLockerButtonClicked(platform::ui::Control&);
    void rightBarButtonClicked(platform::ui::Control&);
    void backButtonClicked(platform::ui::Control&);
    void addGatewayBtn(platform::ui::Control&);
    void textFieldAct(platform::ui::Control&);
    void startSearch(platform::ui::Control&);
    void titleClicked(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control&) override;

    // --- Layout state the tests read.
    double titleViewHeight() const { return titleViewHeight_; }
    double searchViewHeight() const { return searchViewHeight_; }
    bool bottomBarShown() const { return !addAndSetActionBgView->isHidden(); }
    bool hasPendingRefresh() const { return static_cast<bool>(notificationBlock_); }

    // --- Table.
    int numberOfSections(platform::ui::TableView&) override;
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int section) override;
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int section) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void willDisplayCell(platform::ui::TableView&, const platform::ui::TableViewCellPtr&,
                         platform::ui::IndexPath) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    bool textFieldShouldReturn(platform::ui::TextField&) override;

    platform::ui::TableViewPtr tableView;
    platform::ui::ViewPtr navBarVIew, titleView, searchView, addAndSetActionBgView,
        largeAddLockerButtonBgView, gatewayNumTitleViewX, titlesView, titleBottomView, buttonSepaterLineView;
    platform::ui::LabelPtr navBarTitleLabel, addButtonTitleLabel, setButtonTitleLabel, largeAddLockerLabel;
    platform::ui::ButtonPtr backButton, rightBarButton, searchButton, addMoreLockerButton,
        setFirstUsedLockerButton, largeAddLockerButton, addGatewayButton, indicatorBtn;
    platform::ui::TextFieldPtr textField;

  private:
    void createTableView();
    void createOwnViews();
    void createRigthNavBarItem();
    void resetActionButton();
    void resetCurrentActionButtonBgViewConstraintFor(std::size_t count);
    void setupTitlesView();
    void removeTitlesView();
    void selectTab(const platform::ui::ButtonPtr& button, double duration);
    void addSearchButton();
    void setSearchPanelShown(bool shown);
    void layoutPanels();
    void endRefreshing();
    void pullToRefreshNow();
    void storePendingRefresh();
    void observeNotifications();
    // `morePast`: rows follow the first page, which is then not the whole list.
    void openDefaultLock(bool morePast);
    // Whether the lock's row carries the mark: the first-used lock's, among more than one.
    bool marksFirstUsed(const HFUserLockerModel& lock) const;
    const GatewayList& shownGateways() const;

    bool hideBackButton_ = false;
    bool isFromFirstUsedLocker_ = false;
    void showLocks(paged_list::Kind kind, HFLockersListVCModel::LockerPage page);
    void showGateways(paged_list::Kind kind, HFGatewayListVCModel::GatewayPage page);

    lock_list::LockGroups locks_;
    HFLockersListVCModel::LockerPager locksPager_{lock_list::kPageSize, HFLockersListVCModel::idOf};
    GatewayList gatewayDataArray_, gatewaySearchDataArray_;
    std::map<std::string, std::shared_ptr<HFUserGatewayListModel>> tempGatewayMap_;
    HFGatewayListVCModel::GatewayPager gatewayPager_{
        lock_list::kPageSize,
        [](const std::shared_ptr<HFUserGatewayListModel>& gateway) { return gateway->Id; }};
    bool isGatewaySearch_ = false;
    std::function<void()> notificationBlock_;
    double titleViewHeight_ = 0, searchViewHeight_ = 0;
    platform::ui::ButtonPtr tabButtons_[2];
};
