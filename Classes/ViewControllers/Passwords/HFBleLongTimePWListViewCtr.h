#pragma once
// The period passwords of the current kind-1 lock: each row the holder, the phone number and the
// window's start above its end, an ended one in palette colour 3. A reply with passwords replaces
// the rows, so does a successful empty one (the last password deleted); a failed or unanswered
// request keeps them.

#include <string>

#include "Classes/ViewControllers/Passwords/HFBlePWListViewCtr.h"

class HFBleLongTimePWListViewCtr : public HFBlePWListViewCtr {
  public:
    static constexpr const char* kTitle = "有效期密码";
    static constexpr const char* kHeaderAccessoryText = "开始时间/结束时间";

    LOCKAPP_SCREEN(HFBleLongTimePWListViewCtr);

    void leftButtonCLicked(platform::ui::Control& sender) { buttonClicked(sender); }
    void refreshData() override { getLongTimePWMembersList(); }
    void getLongTimePWMembersList();
    // The window's start above its end, the row's texts in palette colour 3 once it has ended (the
    // members tab's rows too).
    static void showWindow(HFBleLongTimePWTableViewCell& cell, const HFBlePWDataModel& entry);

  protected:
    std::string screenTitle() const override { return kTitle; }
    std::string searchPwdType() const override { return HFBleMenebersVCModel::kPeriodPasswords; }
    std::string sectionTitle() const override { return kTitle; }
    std::string detailClassName() const override { return "HFBleLongTimePWDetailViewCtr"; }
    HFBleLongTimePWTableViewCellPtr makeCell() const override;
    void fillCell(HFBleLongTimePWTableViewCell& cell, const HFBlePWDataModel& entry) override;
    void decorateHeader(HFHomeTimeBaseHeaderView& header) override;
};
