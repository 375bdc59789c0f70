#pragma once
// "开门记录": the current lock's unlock records as the lock service keeps them, by day.

#include "Classes/ViewControllers/Home/HFGetUnlockHistoryModel.h"
#include "Classes/ViewControllers/Home/HFRecordListViewCtr.h"

class HFUnlockRecordsViewCtr : public HFRecordListViewCtr {
  public:
    static constexpr const char* kTitle = "开门记录";
    LOCKAPP_SCREEN(HFUnlockRecordsViewCtr);

    // The two newest records of the default range, or the failure (a quiet one for an empty page).
    void getCurrentEarlyNews(std::function<void(platform::Result<HFGetUnlockHistoryModel::Records>)> completion);

    // The page model, made on first use with this screen and without popping it.
    const HFGetUnlockHistoryModelPtr& vcModel();

  protected:
    std::string screenTitle() const override { return kTitle; }
    std::string emptyFirstPageText() const override { return "暂无开门记录！"; }
    std::string emptyLaterPageText() const override { return "暂无更多开门记录！"; }
    std::string searchEventFor(const std::string& kind) const override;
    double rowHeight() const override;
    platform::ui::TableViewCellPtr makeCell() const override;
    void fillCell(const platform::ui::TableViewCellPtr& cell, const RecordPtr& record) override;
    void requestPage(std::int64_t start, std::int64_t end, std::int32_t page, std::int32_t size,
                     PageFinish finish) override;

  private:
    HFGetUnlockHistoryModelPtr vcModel_;
};
