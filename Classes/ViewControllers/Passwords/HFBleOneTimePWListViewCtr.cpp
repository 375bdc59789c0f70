/*
 * Loads the one-time passwords and puts their time text into the rows that the base class builds.
 * The header's refresh and the footer's pull both end in getOneTimePWListForCurrentPage, whose
 * reply replaces dataArray, reloads the table and ends the refresh. The page helpers derive their
 * answers from the number of rows held, not from a stored counter.
 */
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWListViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/ViewControllers/Passwords/HFBleOneTimePWTableViewCell.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/UIKit/RefreshHeader.h"

using namespace platform::ui;

void HFBleOneTimePWListViewCtr::viewDidLoad() {
    // The base creates the table and starts the first refresh; the footer can be added only after
    // that.
    HFBlePWListViewCtr::viewDidLoad();
    auto weak = weakAs<HFBleOneTimePWListViewCtr>();
    tableView->addRefreshControl(RefreshAutoFooter::create([weak] {
        if (auto self = weak.lock()) self->loadMoreData();
    }));
}

void HFBleOneTimePWListViewCtr::loadMoreData() {
    // With 7 rows, 7 % 20 = 7 and the list is requested; with 0 or 40 rows the remainder is 0 and
    // the footer's refresh just ends.
    if (isGetTheAllData()) {
        getOneTimePWListForCurrentPage(getCurrentPage());
    } else {
        endRefreshing(*tableView);
    }
}

bool HFBleOneTimePWListViewCtr::isGetTheAllData() const {
    return static_cast<std::int64_t>(dataArray.size()) % kPageSize != 0;
}

std::int64_t HFBleOneTimePWListViewCtr::getCurrentPage() const {
    // Full pages held plus one: 45 rows give 45 / 20 + 1 = 3.
    return static_cast<std::int64_t>(dataArray.size()) / kPageSize + 1;
}

void HFBleOneTimePWListViewCtr::getOneTimePWListForCurrentPage(std::int64_t) {
    auto weak = weakAs<HFBleOneTimePWListViewCtr>();
    requestPasswords([weak](platform::Result<Passwords> passwords) {
        auto self = weak.lock();
        if (!self) return;
        // A request the layer left unanswered (the other list's request in flight) says nothing.
        if (!platform::quiet(passwords)) self->dataArray = passwords.valueOr(Passwords{});
        // Reloading and ending the refresh follow every outcome, rows kept, replaced or emptied,
        // so the refresh controls do not keep waiting after a failure.
        self->tableView->reloadData();
        endRefreshing(*self->tableView);
    });
}

HFBleLongTimePWTableViewCellPtr HFBleOneTimePWListViewCtr::makeCell() const {
    return HFBleOneTimePWTableViewCell::create(kCellIdentifier);
}

void HFBleOneTimePWListViewCtr::fillCell(HFBleLongTimePWTableViewCell& cell, const HFBlePWDataModel& entry) {
    cell.leftTimeLabel->setText(entry.valid_time_des().value_or(""));
}
