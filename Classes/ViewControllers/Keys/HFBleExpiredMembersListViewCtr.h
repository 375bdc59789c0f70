#pragma once
// "过期用户": the members of the current lock (kind "1") whose window has ended, by their own names,
// loaded once as the screen opens. The header's "过期清除" asks "确定删除？" and, confirmed, clears
// them all; whatever the service answers, the members tab then reloads and the screen closes.

#include <string>

#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"
#include "Classes/ViewControllers/Passwords/HFBlePWBaseViewCtr.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"

class HFBleExpiredMembersListViewCtr : public HFBlePWBaseViewCtr {
  public:
    static constexpr const char* kTitle = "过期用户";
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr double kRowHeight = 55;

    LOCKAPP_SCREEN(HFBleExpiredMembersListViewCtr);

    HFBleMenebersVCModel::Members dataArray;
    // Made on first use, with this screen as the model's screen.
    const std::shared_ptr<HFBleMenebersVCModel>& vcModel();

    void viewDidLoad() override;
    void getExpiredMembersList();
    void clearExpiredMembersButtonClicked(platform::ui::Control& sender);
    void leftBackButton(platform::ui::Control& sender) { buttonClicked(sender); }

    // --- Table.
    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath) override;
    double heightForRow(platform::ui::TableView&, platform::ui::IndexPath) override { return kRowHeight; }
    double heightForHeader(platform::ui::TableView&, int) override { return kRowHeight; }
    platform::ui::ViewPtr viewForHeader(platform::ui::TableView& table, int section) override;

  protected:
    std::string screenTitle() const override { return kTitle; }

  private:
    std::shared_ptr<HFBleMenebersVCModel> vcModel_;
    HFHomeTimeBaseHeaderViewQueue headers_{"headerView"};
};
