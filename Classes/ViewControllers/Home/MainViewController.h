#pragma once
// The older home list: the user's locks and keys in one list (the whole list as page 0 of up to 500
// rows), its own cache table shown when a refresh brings no rows, an empty-state view, and a search
// overlay opened from the search bar in the table header. A lock opens after the shared key-time
// check: an installer ("installUser" "2") selects the row and gets the older unlock screen, anyone
// else taps the row's head image and gets the older tab screen. The current-lock keys are removed
// each time the list appears. Inside the side drawer the drawer button toggles the drawer, the list
// pushes on the navigation controller that holds the drawer and the search overlay lies over the
// drawer; outside one the button is only counted and the list uses its own navigation controller.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Home/SearchViewController.h"
#include "Platform/UIKit/TableView.h"

class MainViewController : public BaseViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate,
                           public SearchDelegate {
  public:
    static constexpr const char* kTitle = "门锁";
    static constexpr const char* kSearchPlaceholder = "搜索列表";
    static constexpr std::int64_t kPageSize = 500;
    static constexpr std::int64_t kMorePageSize = 20;

    LOCKAPP_SCREEN(MainViewController);
    ~MainViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadData(std::int64_t page);
    void loadMoreData(std::int64_t page);
    std::int64_t getCurrentPage() const { return currentpage; }
    // The lock's nine current-lock keys, then its record.
    static void saveModelData(const MainDataModel& lock);
    // The key-time check, then the row action of the user's role.
    void openLock(const std::shared_ptr<MainDataModel>& lock);

    void leftBarAction(platform::ui::Control& sender) override;
    void rigthBarAction(platform::ui::Control& sender) override;
    void addLockerButtonAction(platform::ui::Control& sender);
    // Opens the search overlay over the navigation controller.
    void searchBarTapped(platform::ui::Control& sender);
    void searchTextDidChange(const std::string& text) override;
    const std::shared_ptr<SearchViewController>& searchViewController() const { return searchController_; }
    const std::vector<std::shared_ptr<MainDataModel>>& searchResults() const { return searchResults_; }

    int numberOfRows(platform::ui::TableView& table, int) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 90; }
    double heightForHeader(platform::ui::TableView&, int) override { return 5; }
    double heightForFooter(platform::ui::TableView&, int) override { return 5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    std::vector<std::shared_ptr<MainDataModel>> dataArray;
    std::int64_t currentpage = 0;
    std::shared_ptr<MainModel> mainModel;
    platform::ui::TableViewPtr lockTableView;
    platform::ui::ViewPtr addView;
    platform::ui::ButtonPtr searchBar;

  private:
    static bool isInstaller();
    void createTableView();
    void setDownRefresh();
    void setUpLoadMore();
    void showLocks(std::int64_t page, const platform::Result<nlohmann::json>& rows);
    void refreshNow();
    void applicationDidBecomeActive();
    void endRefreshing();
    // False (and nothing sent) without the stored login.
    bool requestPage(std::int64_t page, std::int64_t pageSize, MainModel::RowsHandler handle);

    std::shared_ptr<SearchViewController> searchController_;
    std::vector<std::shared_ptr<MainDataModel>> searchResults_;
    bool observingActive_ = false;
};
