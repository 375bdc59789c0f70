#pragma once
// The tester's lock list: the whole older list in one request (page 0, up to 500 locks), the cached
// locks when a reply brings none, reloaded by a pull and by four notifications. Tapping a lock makes
// it the current lock and opens its test menu; the list forgets the current lock when it goes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/TableView.h"

class BLTCMainListTestViewCtr : public BaseViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "门锁测试列表";
    static constexpr std::int64_t kPageSize = 500;
    ~BLTCMainListTestViewCtr() override;
    LOCKAPP_SCREEN(BLTCMainListTestViewCtr);
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void loadData(std::int64_t page);
    // Stores the lock's nine current-lock keys, then its record.
    static void saveModelData(const MainDataModel& lock);
    // The drawer button.
    void leftBarAction(platform::ui::Control& sender) override;

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 90; }
    double heightForHeader(platform::ui::TableView&, int) override { return 5; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr lockTableView;
    std::shared_ptr<MainModel> mainModel;
    std::vector<std::shared_ptr<MainDataModel>> dataArray;
    std::int64_t currentpage = 0;

  private:
    void reloadOnNotification() { loadData(0); }
    void showLocks(const platform::Result<nlohmann::json>& rows);
    void endRefreshing();
};
