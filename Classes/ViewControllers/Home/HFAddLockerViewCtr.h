#pragma once
// "门锁管理": routes the user once the lock list has loaded, and again each time it appears: to the
// stored first-used lock, to the device list, or to an invitation to add a first lock. A first-used
// lock of kind "1" opens the older unlock screen with its menu, any other its tab screen.

#include <functional>
#include <memory>
#include <vector>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Platform/UIKit/TableView.h"

// The lock list with the screen's busy indicator: page 1 of 10 locks.
class HFAddLockerVCModel : public BaseVCModel {
  public:
    void getCurrentUserLockersList(std::function<void(LockerList)> finish);
};

class HFAddLockerViewCtr : public HFBaseViewController,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "门锁管理";
    static constexpr const char* kAddNewLocker = "添加新门锁";

    LOCKAPP_SCREEN(HFAddLockerViewCtr);
    ~HFAddLockerViewCtr() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void updateLockerList();
    void loadUserFirstUsedLocker();
    void showLockerHomeViewForLockersList(const LockerList& locks);
    void showFirstUsedLocker(const std::shared_ptr<HFUserLockerModel>& lock);
    static void saveFirstUsedLockerInfo(const std::shared_ptr<HFUserLockerModel>& lock);
    platform::ui::ViewControllerPtr loadHomeFirstMainView() override;
    void showAddNewLocker();
    void addNewLockerButtonClicked(platform::ui::Control& sender);

    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(dataArray.size()); }
    int numberOfRows(platform::ui::TableView&, int section) override;
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;

    // Nothing fills it: the table shows no rows.
    std::vector<LockerList> dataArray;
    bool addNewLocker = false;
    platform::ui::TableViewPtr tableVIew;
    platform::ui::ButtonPtr addNewLockerButton;
    platform::ui::LabelPtr addNewLockerLabel;
    platform::ui::ViewPtr addNewLockerView;

  private:
    void createTableView();
    void setUpRefresh();
    void pushLockList();
    std::shared_ptr<HFAddLockerVCModel> model_;
};
