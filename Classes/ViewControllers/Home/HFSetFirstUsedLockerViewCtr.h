#pragma once
// The user marks one lock as first-used (each login then goes straight to its home screen) or clears
// the mark. Marks change on screen only until the confirm button sends the one change.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerVCModel.h"
#include "Platform/UIKit/TableView.h"

class HFSetFirstUsedLockerViewCtr : public HFBaseViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate {
  public:
    static constexpr const char* kTitle = "设置常用锁";
    static constexpr const char* kBannerText = "设置常用锁后，每次登陆可以直接进入该锁主页";
    static constexpr const char* kChangeFailed = "请求异常，请稍后重试";

    LOCKAPP_SCREEN(HFSetFirstUsedLockerViewCtr);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void refreshData();
    void loadMoreData();
    // The pages read whole (1 after a short first page).
    std::int64_t getCurrentPage() const { return std::max<std::int64_t>(1, pager_.pagesRead()); }
    const lock_list::LockGroups& lockGroups() const { return locks_; }
    void cancelButtonClicked(platform::ui::Control&);
    void ensureButtonClicked(platform::ui::Control&);
    void buttonClicked(platform::ui::Control&) override;
    void leftBarAction(platform::ui::Control& sender) override { buttonClicked(sender); }
    void closeAlertbuttonClicked(platform::ui::Control&);
    // op 0 sets the mark on the lock, any other value clears it.
    void setFirstUsedLockedForModel(const std::shared_ptr<HFUserLockerModel>& lock, int opType);

    int numberOfSections(platform::ui::TableView&) override { return static_cast<int>(locks_.groups.size()); }
    int numberOfRows(platform::ui::TableView&, int section) override {
        return static_cast<int>(locks_.groups.at(section).size());
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    double heightForHeader(platform::ui::TableView&, int) override { return 7; }
    double heightForFooter(platform::ui::TableView&, int) override { return 7; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView&, int) override;
    platform::ui::ViewPtr viewForFooter(platform::ui::TableView&, int) override;
    void willDisplayCell(platform::ui::TableView&, const platform::ui::TableViewCellPtr&,
                         platform::ui::IndexPath) override;
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr tableView;
    platform::ui::ButtonPtr cancelButton, ensureButton;
    platform::ui::ViewPtr bottomView, alertView, buttonSeparateLineView;
    // The space between the rows and the button bar: 80 while the banner shows, else 0.
    double bottomViewTopConstraint() const { return bottomViewTopConstraint_; }

  private:
    using LockMap = std::map<std::string, std::shared_ptr<HFUserLockerModel>>;
    void endRefreshing();
    void appendLockersToDataArray(const LockerList& rows);
    void setBottomViewTopConstraint(double space);

    lock_list::LockGroups locks_;
    LockMap lastFirstUsedLockMap_, currentFirstUsedLockMap_;
    void showLocks(paged_list::Kind kind, HFLockersListVCModel::LockerPage page);
    HFLockersListVCModel::LockerPager pager_{lock_list::kPageSize, HFLockersListVCModel::idOf};
    bool needEnterFirstUsedLockerHomeView_ = false;
    double bottomViewTopConstraint_ = 0;
    HFSetFirstUsedLockerVCModel vcModel_;
};
