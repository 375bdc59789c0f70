#pragma once
// The one-time passwords of the current kind-1 lock: each row the holder, the phone number and the
// time left (or the end of an ended one). Every reply replaces the rows, a failed one empties them;
// a request the layer leaves unanswered keeps them.
// Pulling up asks for the whole list again unless the rows are a multiple of 20 (none included):
// the service sends every password at once, whatever page is asked for.

#include <cstdint>
#include <string>

#include "Classes/ViewControllers/Passwords/HFBlePWListViewCtr.h"

class HFBleOneTimePWListViewCtr : public HFBlePWListViewCtr {
  public:
    static constexpr const char* kTitle = "一次性密码";
    static constexpr std::int64_t kPageSize = 20;

    LOCKAPP_SCREEN(HFBleOneTimePWListViewCtr);

    void viewDidLoad() override;
    void leftButtonClicked(platform::ui::Control& sender) { buttonClicked(sender); }
    void refreshData() override { getOneTimePWListForCurrentPage(1); }
    // The footer's action.
    void loadMoreData();
    // The page is not sent: every request brings the whole list.
    void getOneTimePWListForCurrentPage(std::int64_t page);
    // The rows are not a multiple of the page size.
    bool isGetTheAllData() const;
    std::int64_t getCurrentPage() const;

  protected:
    std::string screenTitle() const override { return kTitle; }
    std::string searchPwdType() const override { return HFBleMenebersVCModel::kOneTimePasswords; }
    std::string sectionTitle() const override { return kTitle; }
    std::string detailClassName() const override { return "HFBleOneTimePWDetailViewCtr"; }
    HFBleLongTimePWTableViewCellPtr makeCell() const override;
    void fillCell(HFBleLongTimePWTableViewCell& cell, const HFBlePWDataModel& entry) override;
};
