#pragma once
// "消息记录": the messages the lock service pushed about the current lock, by day.

#include "Classes/ViewControllers/Home/HFGetMessageRecordsVCModel.h"
#include "Classes/ViewControllers/Home/HFRecordListViewCtr.h"

class HFMessageRecordsViewCtr : public HFRecordListViewCtr {
  public:
    static constexpr const char* kTitle = "消息记录";
    LOCKAPP_SCREEN(HFMessageRecordsViewCtr);

    // The two newest messages of the default range, or the failure (a quiet one for an empty page).
    void getCurrentEarlyMessage(
        std::function<void(platform::Result<HFGetMessageRecordsVCModel::Messages>)> completion);
    void refreshPushMessageHistoryList() { refreshList(); }
    void loadMorePushMessageHistoryList() { loadMoreList(); }

    const HFGetMessageRecordsVCModelPtr& vcModel();

  protected:
    std::string screenTitle() const override { return kTitle; }
    std::string emptyFirstPageText() const override { return "暂无推送消息！"; }
    std::string emptyLaterPageText() const override { return "暂无更多推送消息！"; }
    std::string searchEventFor(const std::string& kind) const override;
    double rowHeight() const override;
    platform::ui::TableViewCellPtr makeCell() const override;
    void fillCell(const platform::ui::TableViewCellPtr& cell, const RecordPtr& record) override;
    void requestPage(std::int64_t start, std::int64_t end, std::int32_t page, std::int32_t size,
                     PageFinish finish) override;
    bool endSheetAllowsAnyDay() const override { return lockKind() == "2"; }
    bool weekdayInAppFont() const override { return false; }
    // The title on both bars and the standard back item as the screen loads; nothing of its own
    // before each appearance; the table's own line colour.
    void prepareBar() override;
    void barWillAppear(bool) override {}
    std::optional<platform::ui::Color> separatorColour() const override { return std::nullopt; }

  private:
    HFGetMessageRecordsVCModelPtr vcModel_;
};
