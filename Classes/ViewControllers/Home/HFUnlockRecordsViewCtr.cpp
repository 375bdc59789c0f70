/*
 * Shows the unlock records of the lock whose id is stored under "lock_id". requestPage hands the
 * day range and page to the page model and passes the rows on as the base list's record type;
 * fillCell casts each one back to read its fields. getCurrentEarlyNews makes the same cast for
 * callers that want the typed records.
 */
#include "Classes/ViewControllers/Home/HFUnlockRecordsViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFRecordCells.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

const HFGetUnlockHistoryModelPtr& HFUnlockRecordsViewCtr::vcModel() {
    if (!vcModel_) {
        // Made here and not in a constructor, because shared_from_this works only once a
        // shared_ptr owns the screen.
        vcModel_ = HFGetUnlockHistoryModel::create();
        vcModel_->setCurrentViewController(shared_from_this());
        vcModel_->backForFinish = false;
    }
    return vcModel_;
}

std::string HFUnlockRecordsViewCtr::searchEventFor(const std::string& kind) const {
    return kind == "2" ? "060506" : kind == "1" ? "060305" : "";
}

double HFUnlockRecordsViewCtr::rowHeight() const {
    return HFUnlockRecordCell::kRowHeight;
}

TableViewCellPtr HFUnlockRecordsViewCtr::makeCell() const {
    return HFUnlockRecordCell::create("Cell");
}

void HFUnlockRecordsViewCtr::fillCell(const TableViewCellPtr& row, const RecordPtr& record) {
    auto cell = std::dynamic_pointer_cast<HFUnlockRecordCell>(row);
    auto unlock = std::static_pointer_cast<HFUnlockHistoryRequestModel>(record);
    // The dynamic cast gives null for another cell class, the static cast only for a null record.
    // Records must therefore be HFUnlockHistoryRequestModel objects before they get here.
    if (!cell || !unlock) return;
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentBgView);
    // A missing or blank name falls back to the mobile number; if that is absent too, the label is
    // set to empty text and does not keep a reused cell's old name.
    const auto& who = StringNull::isBlankString(unlock->user_name) ? unlock->user_mobile : unlock->user_name;
    cell->userLabel->setText(who.value_or(""));
    cell->actionLabel->setText(unlock->op_way_Description());
    cell->timeLabel->setText(unlock->op_timeString());
    cell->bottomSeparateLine->setHidden(true);
}

void HFUnlockRecordsViewCtr::requestPage(std::int64_t start, std::int64_t end, std::int32_t page,
                                         std::int32_t size, PageFinish finish) {
    // Read again for each page, so a request goes to the lock stored at that moment.
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    vcModel()->hfReadOpenListPage(
        lockId, start, end, page, size,
        [finish = std::move(finish)](HFGetUnlockHistoryModel::RecordPage got) {
            // The rows are copied one by one because a vector of derived pointers does not convert
            // to a vector of base pointers. The total and the failure pass through unchanged.
            finish({Records(got.rows.begin(), got.rows.end()), got.total, got.failure});
        });
}

void HFUnlockRecordsViewCtr::getCurrentEarlyNews(
    std::function<void(platform::Result<HFGetUnlockHistoryModel::Records>)> completion) {
    // The cast back below relies on each record being an HFUnlockHistoryRequestModel, as the ones
    // from requestPage are.
    getCurrentEarlyRecords([completion = std::move(completion)](platform::Result<Records> records) {
        if (!completion) return;
        if (!records) return completion(platform::Failure{records.error()});
        HFGetUnlockHistoryModel::Records out;
        for (const auto& r : *records)
            out.push_back(std::static_pointer_cast<HFUnlockHistoryRequestModel>(r));
        completion(std::move(out));
    });
}
