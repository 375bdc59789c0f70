#pragma once
// "授权门锁": the user's locks on which he may authorise others ("请选择你要授权的门锁"), from the
// server's one page of up to 500, else from the stored older lock list. A picked lock becomes the
// current lock and the send-key screen opens in its authorising mode for it. Nothing in the
// application opens this screen; `lockapp open` does.

#include <memory>
#include <vector>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/ViewControllers/Keys/AlloctionKeyVCModel.h"
#include "Classes/ViewControllers/Keys/KeyListViewController.h"

class AllocationKeyViewController : public KeyListViewController {
  public:
    static constexpr double kHeadHeight = 44;
    LOCKAPP_SCREEN(AllocationKeyViewController);

    platform::ui::TableViewPtr allocationKeyTableView;
    std::shared_ptr<AlloctionKeyVCModel> alloctionVCModel;
    platform::ui::ImageViewPtr headView;
    std::vector<std::shared_ptr<MainDataModel>> dataArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void buttonClicked(platform::ui::Control& sender) override;
    // Nothing without a stored session.
    void loadData() override;

    int numberOfRows(platform::ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
    platform::ui::TableViewCellPtr cellForRow(platform::ui::TableView& table,
                                              platform::ui::IndexPath path) override;
    void didSelectRow(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  private:
    void createHeadView();
};
