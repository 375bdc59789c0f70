/*
 * Fetches the period passwords of a lock, keeps them as the table's rows and supplies the base
 * list with the row type, its contents and the header's caption. A refresh goes through one
 * request, whose answer redraws the table whether it succeeded or failed.
 */
#include "Classes/ViewControllers/Passwords/HFBleLongTimePWListViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Views/HFBleLongTimePWTableViewCell.h"
#include "Classes/Views/QVRefreshGifHeader.h"

using namespace platform::ui;

namespace {
constexpr std::int64_t kPeriodExpiredColour = 3;
}  // namespace

// The block holds the screen weakly, so an answer that comes after the screen has gone is dropped.
void HFBleLongTimePWListViewCtr::getLongTimePWMembersList() {
    auto weak = weakAs<HFBleLongTimePWListViewCtr>();
    requestPasswords([weak](platform::Result<Passwords> passwords) {
        auto self = weak.lock();
        if (!self) return;
        // A failure keeps the list; an empty one replaces it, so the last password deleted leaves it.
        if (passwords) self->dataArray = std::move(*passwords);
        self->tableView->reloadData();
        // This has to run on failure too, or the refresh header would go on spinning.
        endRefreshing(*self->tableView);
    });
}

HFBleLongTimePWTableViewCellPtr HFBleLongTimePWListViewCtr::makeCell() const {
    return HFBleLongTimePWTableViewCell::create(kCellIdentifier);
}

void HFBleLongTimePWListViewCtr::fillCell(HFBleLongTimePWTableViewCell& cell, const HFBlePWDataModel& entry) {
    showWindow(cell, entry);
}

void HFBleLongTimePWListViewCtr::showWindow(HFBleLongTimePWTableViewCell& cell,
                                            const HFBlePWDataModel& entry) {
    cell.leftTimeLabel->setText(entry.valid_time_start_format() + "\n" + entry.valid_time_end_format());
    // The colour is set for a running password as well, because a reused cell may still carry the
    // expired colour.
    const auto colour =
        entry.isExpired() ? HFColorsHelper::colorForType(kPeriodExpiredColour) : Color::black();
    for (const auto& label : {cell.userNameLabel, cell.centerPhoneNumLabel, cell.leftTimeLabel})
        label->textColor = colour;
}

void HFBleLongTimePWListViewCtr::decorateHeader(HFHomeTimeBaseHeaderView& header) {
    // The same header can come here more than once; one that already has its label is left alone.
    if (header.accessoryView()) return;
    auto label = Label::create({0, 0, 80, 30}, kHeaderAccessoryText);
    label->name = "headerAccessoryLabel";
    label->font = FontHelper::fontWithName(kAppFontName, 14);
    header.setAccessoryView(label);
    header.setAccessoryViewLeftInset({-10, 0, 0, 20});
}
