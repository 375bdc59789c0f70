#pragma once
// Finds one of the user's locks by a keyword on the server and opens it. Every change of the text
// starts a new search; a change made while a search is pending is searched once that reply is in.

#include <algorithm>
#include <cstdint>
#include <string>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/TableView.h"

class HFLockSearchViewController : public HFBaseViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::TextFieldDelegate {
  public:
    LOCKAPP_SCREEN(HFLockSearchViewController);
    void viewDidLoad() override;
    ~HFLockSearchViewController() override;

    void searchBarAct(platform::ui::Control&);
    void refreshSearhList();
    // The next page, unless the last one came back short.
    void loadMoreSearchList();
    void backButtonClicked(platform::ui::Control&);
    // The table's bottom inset follows the keyboard, so no result hides behind it.
    void KeyboardDidShow(const platform::Notification& note);
    void KeyboardDidHide(const platform::Notification& note);
    void buttonClicked(platform::ui::Control& sender) override { backButtonClicked(sender); }
    const LockerList& searchResultDataArray() const { return searchResultDataArray_; }
    // The last page that brought locks.
    std::int64_t currentPage() const { return std::max<std::int64_t>(1, pager_.lastPage()); }

    int numberOfRows(platform::ui::TableView&, int) override {
        return static_cast<int>(searchResultDataArray_.size());
    }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView&, platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return 55; }
    void didSelectRow(platform::ui::TableView&, platform::ui::IndexPath) override;

    platform::ui::TableViewPtr tableView;
    platform::ui::TextFieldPtr searchBarTf;

  private:
    void endRefreshing();
    void showLocks(const std::string& keyword, paged_list::Kind kind, HFLockersListVCModel::LockerPage page);

    LockerList searchResultDataArray_;
    HFLockersListVCModel::LockerPager pager_{lock_list::kPageSize, HFLockersListVCModel::idOf};
    bool searching_ = false;
};
