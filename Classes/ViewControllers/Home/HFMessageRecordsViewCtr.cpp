/*
 * Adapts the shared record list to pushed messages by supplying the cell, its texts, the page
 * request and the bar. Pages asked through requestPage leave as the base class's general records,
 * and fillCell turns them back into messages for display. The requests of one screen share a
 * single model, made on first use.
 */
#include "Classes/ViewControllers/Home/HFMessageRecordsViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/HFRecordCells.h"

using namespace platform::ui;

const HFGetMessageRecordsVCModelPtr& HFMessageRecordsViewCtr::vcModel() {
    // Made on demand and not in a constructor, because shared_from_this needs the screen to be
    // owned by a shared pointer already.
    if (!vcModel_) {
        vcModel_ = HFGetMessageRecordsVCModel::create();
        vcModel_->setCurrentViewController(shared_from_this());
    }
    return vcModel_;
}

void HFMessageRecordsViewCtr::prepareBar() {
    setTitle(kTitle);
    navCenterTitle->setText(kTitle);
    navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    createLeftNavBarButton("HF_back_button_icon", "");
    // The own bar's back button keeps the image of its layout.
    backButton->setImage(Image::named("HF_back_button_icon"));
}

std::string HFMessageRecordsViewCtr::searchEventFor(const std::string& kind) const {
    return kind == "2" ? "060508" : kind == "1" ? "060307" : "";
}

double HFMessageRecordsViewCtr::rowHeight() const {
    return HFMessageRecordCell::kRowHeight;
}

TableViewCellPtr HFMessageRecordsViewCtr::makeCell() const {
    return HFMessageRecordCell::create("Cell");
}

// Each text is set on every call, an absent message body as empty text, so a reused cell shows
// nothing of its former row. The cell's type is checked at run time; the record's is taken for
// granted, since requestPage puts nothing but messages into the list.
void HFMessageRecordsViewCtr::fillCell(const TableViewCellPtr& row, const RecordPtr& record) {
    auto cell = std::dynamic_pointer_cast<HFMessageRecordCell>(row);
    auto message = std::static_pointer_cast<HFPushMeassageDataModel>(record);
    if (!cell || !message) return;
    cell->bottomSeparateLineView->setHidden(true);
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell->contentBgView);
    cell->briefTitleLabel->setText(message->message_type_description());
    cell->detailMessageLable->setText(message->msg.value_or(""));
    cell->timeLabel->setText(message->op_timeString());
}

void HFMessageRecordsViewCtr::requestPage(std::int64_t start, std::int64_t end, std::int32_t page,
                                          std::int32_t size, PageFinish finish) {
    // The lock id is read for every page, so a request follows the lock stored at that moment.
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    vcModel()->hfReadMessagesPage(
        lockId, start, end, page, size,
        [finish = std::move(finish)](HFGetMessageRecordsVCModel::MessagePage got) {
            // Copies the message pointers into the general record type; rows, total and failure
            // are passed on together for the base list to judge.
            finish({Records(got.rows.begin(), got.rows.end()), got.total, got.failure});
        });
}

void HFMessageRecordsViewCtr::getCurrentEarlyMessage(
    std::function<void(platform::Result<HFGetMessageRecordsVCModel::Messages>)> completion) {
    // Lets the base class fetch the records and converts the result: a failure is passed on, an
    // empty page becomes a quiet failure, so a successful result holds at least one message.
    getCurrentEarlyRecords([completion = std::move(completion)](platform::Result<Records> records) {
        if (!completion) return;
        if (!records) return completion(platform::Failure{records.error()});
        // An empty page hands back nothing.
        if (records->empty()) return completion(platform::quietError("no messages"));
        HFGetMessageRecordsVCModel::Messages out;
        // The unchecked cast relies on these records coming from requestPage, where each one
        // started as a message.
        for (const auto& r : *records) out.push_back(std::static_pointer_cast<HFPushMeassageDataModel>(r));
        completion(std::move(out));
    });
}
