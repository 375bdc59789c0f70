/*
 * Runs a password list from request to detail screen, leaving the kind of password, its cell and
 * its section title to subclasses. Refreshing is the one way in: viewDidLoad and the change
 * notification both start the top header, whose block calls the subclass's refreshData. That is
 * expected to fill dataArray, from which the rows and the pushed detail are made.
 */
#include "Classes/ViewControllers/Passwords/HFBlePWListViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Classes/Views/QVRefreshGifHeader.h"

using namespace platform::ui;

const std::shared_ptr<HFBleMenebersVCModel>& HFBlePWListViewCtr::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

void HFBlePWListViewCtr::viewDidLoad() {
    HFBlePWBaseViewCtr::viewDidLoad();
    dataArray.clear();
    auto weak = weakAs<HFBlePWListViewCtr>();
    // The factory holds the screen weakly, since the table it is given to belongs to the screen
    // and a strong hold would keep both alive.
    tableView->registerCell(kCellIdentifier, [weak]() -> TableViewCellPtr {
        auto self = weak.lock();
        return self ? self->makeCell() : nullptr;
    });
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    tableView->addRefreshControl(header);
    // This starts the first load too, so no separate request is made when the screen opens.
    header->beginRefreshing();
    observe(kSendPasswordSuccessNotification, &HFBlePWListViewCtr::passwordListChanged);
}

void HFBlePWListViewCtr::passwordListChanged() {
    // Going through the header shows the refresh as if pulled by hand; without a header nothing is
    // loaded.
    if (auto header = tableView->refreshControl(RefreshControl::Edge::Top)) header->beginRefreshing();
}

void HFBlePWListViewCtr::requestPasswords(HFBleMenebersVCModel::FinishBlock<Passwords> finish) {
    // The stored lock id is read for each request, so a refresh follows the current lock. With
    // none stored an empty id is sent.
    vcModel()->requestForPasswordsListWith(SaveUserDataHelp::readUserText("lock_id").value_or(""),
                                           searchPwdType(), std::move(finish));
}

// --- Table

TableViewCellPtr HFBlePWListViewCtr::cellForRow(TableView& table, IndexPath p) {
    auto cell =
        std::dynamic_pointer_cast<HFBleLongTimePWTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    // A missing cell or one of another type gives a plain empty row.
    if (!cell) return TableViewCell::create();
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setBackgroundColor(Color::white());
    FontHelper::resetSubViewsNewFontName(kAppFontName, cell);
    cell->leftArrowImageView->image = Image::named("TTV_dev_list_indicator");
    // at() throws for a row past the end, so dataArray and the table must change together: reload
    // after each replacement.
    const auto& entry = *dataArray.at(p.row);
    cell->userNameLabel->setText(entry.pwd_user_name.value_or(""));
    cell->centerPhoneNumLabel->setText(entry.pwd_user_mobile.value_or(""));
    cell->centerPhoneNumLabel->lineBreakMode = LineBreakMode::TruncateMiddle;
    // Last, so the subclass can override what was set above.
    fillCell(*cell, entry);
    return cell;
}

ViewPtr HFBlePWListViewCtr::viewForHeader(TableView& table, int) {
    // Headers are reused, so every property is set again on each call.
    auto header = headers_.dequeue();
    header->setFrame({0, 0, table.bounds().width(), kHeaderHeight});
    header->setDotType(3);
    auto& title = header->titleLabel();
    title->font = FontHelper::fontWithName(kAppFontName, 15);
    title->textColor = Color::black();
    title->setText(sectionTitle());
    header->imageView()->image = Image::named("HF_send_one_time_pw_list");
    decorateHeader(*header);
    return header;
}

void HFBlePWListViewCtr::didSelectRow(TableView&, IndexPath p) {
    // A tap may name a row that a newer, shorter list no longer has.
    if (p.row < 0 || p.row >= static_cast<int>(dataArray.size())) return;
    // The detail gets the entry's values, not the shared object. A change made there therefore
    // reaches this list through the notification and the refresh it starts.
    auto detail = ScreenMakers::make(detailClassName(), {{"pwModel", dataArray[p.row]->textValues()}});
    auto nav = navigationController();
    if (!detail || !nav) return;
    detail->hidesBottomBarWhenPushed = true;
    nav->push(detail, true);
}
