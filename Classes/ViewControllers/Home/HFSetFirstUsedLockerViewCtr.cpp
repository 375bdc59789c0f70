/*
 * Lists the user's locks page by page and lets one be picked as first-used, with the pick held
 * locally until it is confirmed. Pages arrive through the pager in showLocks, which fills the
 * groups and records the locks that came already marked; taps then flip default_flag on those
 * shared lock objects and track the pick in a second map. Confirming compares the two maps to
 * choose between a set, a clear and no request at all. A successful change updates the stored lock
 * data, posts a notification and refreshes the list, and the first page of that refresh closes the
 * screen.
 */
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerViewCtr.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MaterialControls.h"

using namespace platform::ui;
using Edge = RefreshControl::Edge;

namespace {
constexpr const char* kFirstUsedCellID = "setfirstusedcellIdentifier";
constexpr double kButtonBarHeight = 50;
// The banner is 73 high, so 80 leaves a gap of 7 between it and the button bar.
constexpr double kBannerSpace = 80;
}  // namespace

void HFSetFirstUsedLockerViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle(kTitle);
    createNavBarWith("HF_back_button_icon", kTitle, 17, true);
    vcModel_.setCurrentViewController(shared_from_this());
    const double width = Screen::width(), height = Screen::height();
    auto self = selfAs<HFSetFirstUsedLockerViewCtr>();

    bottomView = view()->add<View>({0, height - kButtonBarHeight, width, kButtonBarHeight});
    bottomView->setBackgroundColor(Color::white());
    // Both buttons keep 10 points from the screen edges and from each other: at a width of 375,
    // cancel covers 10 to 182.5 and confirm 192.5 to 365.
    auto cancel = bottomView->add<MaterialButton>({10, 5, width / 2 - 15, 40});
    cancel->setTitle("取消");
    cancel->addTarget(self, &HFSetFirstUsedLockerViewCtr::cancelButtonClicked, TouchUpInside);
    auto ensure = bottomView->add<MaterialButton>({width / 2 + 5, 5, width / 2 - 15, 40});
    ensure->setTitle("确认");
    ensure->addTarget(self, &HFSetFirstUsedLockerViewCtr::ensureButtonClicked, TouchUpInside);
    for (const auto& button : {cancel, ensure}) {
        button->titleLabel()->font = FontHelper::fontWithName(kAppFontName, 15);
        button->setTitleColor(Color::black());
        button->layer()->cornerRadius = 3;
        button->layer()->borderWidth = 0.5;
        button->layer()->borderColor = Color::black();
        button->setBackgroundColor(Color::clear());
        button->material.backgroundFadeColor = Color::white(1, 0.2);
        button->material.tapCircleColor = Color::white(0, 0.2);
        button->setRaised(false);
    }
    cancelButton = cancel;
    ensureButton = ensure;
    bottomView->add<View>({0, 0, width, 0.5})->setBackgroundColor(HFColorsHelper::colorForType(4));
    buttonSeparateLineView = bottomView->add<View>({width / 2 - 0.25, 10, 0.5, kButtonBarHeight - 20});
    buttonSeparateLineView->setBackgroundColor(HFColorsHelper::colorForType(4));

    // Inserted at index 0 so that the table lies beneath the button bar added above. Its frame is
    // empty until setBottomViewTopConstraint sets it, and that method needs tableView to be
    // assigned already.
    tableView = view()->addAt<TableView>(0, {}, "tableView");
    setBottomViewTopConstraint(0);
    // The table's frame already starts below the bar, so an automatic inset would push the rows
    // down a second time.
    automaticallyAdjustsScrollViewInsets = false;
    setUpLockTable(*tableView, kFirstUsedCellID);
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    auto weak = weakAs<HFSetFirstUsedLockerViewCtr>();
    // The table holds its refresh controls and the screen holds the table, so a strong capture
    // here would form a cycle and keep the screen alive.
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    tableView->addRefreshControl(header);
    tableView->addRefreshControl(RefreshAutoFooter::create([weak] {
        if (auto self = weak.lock()) self->loadMoreData();
    }));
    // The first load goes through the header, so it has to be attached with its block before this
    // call.
    header->beginRefreshing();
}

void HFSetFirstUsedLockerViewCtr::viewWillAppear(bool animated) {
    HFBaseViewController::viewWillAppear(animated);
    // The banner is built anew at each appearance, even after the user closed it; the old one goes
    // first so that two don't stack.
    if (alertView) alertView->removeFromSuperview();
    const double width = Screen::width();
    // On a screen 667 high the banner starts at 667 - 50 - 80 = 537 and ends at 610, just above
    // the button bar at 617.
    alertView = view()->add<View>({0, Screen::height() - kButtonBarHeight - kBannerSpace, width, 73});
    alertView->setBackgroundColor(Color::white());
    auto label = alertView->add<Label>({0, 0, width, 73});
    label->setText(kBannerText);
    label->textAlignment = TextAlignment::Center;
    label->font = FontHelper::fontWithName(kAppFontName, 14);
    auto close = alertView->add<Button>({width - 44, 0, 44, 44}, "closeAlertButton");
    close->setImage(Image::named("HF_lock_list_setting_first_used_delete"));
    close->addTarget(selfAs<HFSetFirstUsedLockerViewCtr>(),
                     &HFSetFirstUsedLockerViewCtr::closeAlertbuttonClicked, TouchUpInside);
    addSeparatorLineViewForView(alertView);
    setBottomViewTopConstraint(kBannerSpace);
}

void HFSetFirstUsedLockerViewCtr::closeAlertbuttonClicked(Control&) {
    if (alertView) alertView->removeFromSuperview();
    alertView = nullptr;
    setBottomViewTopConstraint(0);
}

void HFSetFirstUsedLockerViewCtr::setBottomViewTopConstraint(double space) {
    // The banner sits in this space between the rows and the button bar, so it covers no row.
    bottomViewTopConstraint_ = space;
    const double top = kBarHeight;
    // With a height of 667 the rows end at 537 while the banner shows and at 617 once space is 0.
    tableView->setFrame({0, top, Screen::width(), Screen::height() - kButtonBarHeight - space - top});
}

void HFSetFirstUsedLockerViewCtr::endRefreshing() {
    // The pull and the load-more both finish in showLocks, so both edges are ended without asking
    // which one started the read.
    for (auto edge : {Edge::Top, Edge::Bottom}) {
        if (auto control = tableView->refreshControl(edge)) control->endRefreshing();
    }
}

void HFSetFirstUsedLockerViewCtr::appendLockersToDataArray(const LockerList& rows) {
    locks_.append(rows);
    for (const auto& row : rows) {
        // The map shares the lock object with the row, so a later change of default_flag through
        // the map shows in the table as well.
        if (row->isFirstUsedLocker()) lastFirstUsedLockMap_[row->lock_no.value_or("")] = row;
    }
}

void HFSetFirstUsedLockerViewCtr::refreshData() {
    // The marks are gathered again from the pages of this refresh. loadMoreData leaves the map
    // alone, because a mark found on an earlier page still counts.
    lastFirstUsedLockMap_.clear();
    auto weak = weakAs<HFSetFirstUsedLockerViewCtr>();
    pager_.refresh(HFLockersListVCModel::pagesFor(shared_from_this()),
                   paged_list::shownBy(weak, &HFSetFirstUsedLockerViewCtr::showLocks));
}

void HFSetFirstUsedLockerViewCtr::loadMoreData() {
    auto weak = weakAs<HFSetFirstUsedLockerViewCtr>();
    pager_.loadMore(HFLockersListVCModel::pagesFor(shared_from_this()),
                    paged_list::shownBy(weak, &HFSetFirstUsedLockerViewCtr::showLocks));
}

void HFSetFirstUsedLockerViewCtr::showLocks(paged_list::Kind kind, HFLockersListVCModel::LockerPage page) {
    auto& rows = page.rows;
    if (kind == paged_list::Kind::Reload) {
        // A lock still listed keeps its row, and so the user's pick not yet confirmed.
        std::map<std::string, std::shared_ptr<HFUserLockerModel>> shown;
        // Indexed before locks_ is cleared below. Keeping the old objects also means that the two
        // mark maps go on pointing at the locks the table shows; a row without an Id can't be
        // matched and is taken as it came.
        for (const auto& group : locks_.groups)
            for (const auto& lock : group)
                if (lock->Id) shown[*lock->Id] = lock;
        for (auto& row : rows)
            if (auto kept = row->Id ? shown.find(*row->Id) : shown.end(); kept != shown.end())
                row = kept->second;
        paged_list::keepingTopRow(
            *tableView, [this](IndexPath path) { return locks_.idAt(path.section, path.row); },
            [&] {
                // The groups and the table change together inside this callback, so the row at the
                // top can be looked up by its id on both sides of the swap.
                locks_.clear();
                appendLockersToDataArray(rows);
                tableView->reloadData();
            });
        return endRefreshing();
    }
    if (kind == paged_list::Kind::First) {
        // An empty first page, as after a failed read, leaves the rows on screen in place.
        if (!rows.empty()) locks_.clear();
        appendLockersToDataArray(rows);
    } else if (page.failure) {
        // A failed page is asked again; the cached rows it may bring add only what is new.
        locks_.append(rows);
    } else {
        appendLockersToDataArray(rows);
    }
    tableView->reloadData();
    endRefreshing();
    // Set only after a successful change, so an ordinary first page leaves the screen open. The
    // flag is dropped before the pop so that it acts once.
    if (kind == paged_list::Kind::First && needEnterFirstUsedLockerHomeView_) {
        needEnterFirstUsedLockerHomeView_ = false;
        if (auto nav = navigationController()) nav->pop(true);
    }
}

TableViewCellPtr HFSetFirstUsedLockerViewCtr::cellForRow(TableView& table, IndexPath path) {
    // The cast is unchecked: the table must hand out an HFNewLockerListTableViewCell for this
    // identifier.
    auto cell =
        std::static_pointer_cast<HFNewLockerListTableViewCell>(table.dequeueReusableCell(kFirstUsedCellID));
    cell->needShowSelectedView = true;
    cell->selectedView->image = Image::named("HF_lock_list_setting_first_used_unselected");
    cell->selectedView->highlightedImage = Image::named("HF_lock_list_setting_first_used_selected");
    const auto& group = locks_.groups.at(path.section);
    cell->showLocker(*group.at(path.row));
    cell->addSpearatorLineForGrounpCellCount(static_cast<long>(group.size()), path);
    return cell;
}

ViewPtr HFSetFirstUsedLockerViewCtr::viewForHeader(TableView&, int) {
    auto header = View::create({0, 0, tableView->bounds().width(), 7});
    header->setBackgroundColor(Color::clear());
    return header;
}

ViewPtr HFSetFirstUsedLockerViewCtr::viewForFooter(TableView& table, int section) {
    return viewForHeader(table, section);
}

void HFSetFirstUsedLockerViewCtr::willDisplayCell(TableView&, const TableViewCellPtr& cell, IndexPath path) {
    // The tick follows the lock's own mark, not the table's selection, so reloading the table is
    // enough to redraw it after a tap.
    cell->setSelected(locks_.at(path.section, path.row)->isFirstUsedLocker());
}

void HFSetFirstUsedLockerViewCtr::didSelectRow(TableView&, IndexPath path) {
    const auto& lock = locks_.at(path.section, path.row);
    // A lock refused here keeps its mark as it was, and so do the others.
    if (auto refusal = lock_list::accessWindowRefusal(*lock)) {
        ScreenServices::shared().showStandardAlert(*refusal, shared_from_this());
        return;
    }
    const auto key = lock->lock_no.value_or("");
    // Tapping the marked lock removes the mark. If it came marked from the service it stays in
    // lastFirstUsedLockMap_ with "N", which is how ensureButtonClicked knows that a clear is due.
    if (lock->default_flag == "Y") {
        lock->default_flag = "N";
        currentFirstUsedLockMap_.erase(key);
    } else if (lock->default_flag == "N") {
        // One mark at a time: if A came marked and B is tapped, A turns to "N" here. If A itself
        // is tapped again, its key is in the map and it is left for the lines below.
        if (!lastFirstUsedLockMap_.empty() && !lastFirstUsedLockMap_.count(key))
            lastFirstUsedLockMap_.rbegin()->second->default_flag = "N";
        // An earlier pick gives way too: with B picked, tapping C sets B to "N" and drops it, so
        // the map holds C alone afterwards.
        if (!currentFirstUsedLockMap_.empty() && !currentFirstUsedLockMap_.count(key)) {
            currentFirstUsedLockMap_.rbegin()->second->default_flag = "N";
            currentFirstUsedLockMap_.erase(std::prev(currentFirstUsedLockMap_.end()));
        }
        lock->default_flag = "Y";
        currentFirstUsedLockMap_[key] = lock;
    } else {
        lock->default_flag = "N";
    }
    tableView->reloadData();
}

void HFSetFirstUsedLockerViewCtr::ensureButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060210");
    // A pick wins over a removed mark. With A marked on arrival, tapping B sends a single set for
    // B and no separate clear for A; tapping only A leaves no pick and sends a clear for A below.
    // With nothing changed, no request goes out and the screen stays.
    if (!currentFirstUsedLockMap_.empty()) {
        setFirstUsedLockedForModel(currentFirstUsedLockMap_.rbegin()->second, 0);
        return;
    }
    if (!lastFirstUsedLockMap_.empty() && !lastFirstUsedLockMap_.rbegin()->second->isFirstUsedLocker())
        setFirstUsedLockedForModel(lastFirstUsedLockMap_.rbegin()->second, 1);
}

void HFSetFirstUsedLockerViewCtr::cancelButtonClicked(Control&) {
    StatisticsHelper::clickLogEventWithEventID("060209");
    if (auto nav = navigationController()) nav->pop(true);
}

// leftBarAction forwards here, so leaving by the bar sends no change either, but it doesn't log
// the cancel event.
void HFSetFirstUsedLockerViewCtr::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFSetFirstUsedLockerViewCtr::setFirstUsedLockedForModel(const std::shared_ptr<HFUserLockerModel>& lock,
                                                             int opType) {
    showHUB();
    auto weak = weakAs<HFSetFirstUsedLockerViewCtr>();
    const bool set = opType == 0;
    // The callback holds the lock itself, so a list reloaded meanwhile can't take it away, but
    // holds the screen only weakly.
    vcModel_.requestForSetFirstUsedLockerWithLock_id(
        lock->Id.value_or(""),
        set ? HFSetFirstUsedLockerVCModel::kOpSet : HFSetFirstUsedLockerVCModel::kOpClear,
        [weak, lock, set](platform::Status done) {
            auto self = weak.lock();
            if (!self) return;
            // Taken down before the result is looked at, so success and failure both end the wait.
            self->hideHUB();
            if (!done) {
                // The dialog appears only for an error that refusalToShow returns, with
                // kChangeFailed standing in for an empty message. The stored data and the open
                // screen are left as they are.
                if (const auto error = service::refusalToShow(done))
                    self->showDialog(!error->message.empty() ? error->message : kChangeFailed);
                return;
            }
            auto helper = SaveUserDataHelp::sharedLockDataHelper();
            markStoredFirstUsed(set ? lock->Id : std::nullopt);
            // A set also makes the lock the current one; a clear removes only the first-used entry
            // and leaves the current lock's data.
            if (set) {
                helper->saveCurrentFirstUsedLockerData(lock);
                helper->saveCurrentLockerData(lock);
            } else {
                helper->removeCurrentFirstUsedLockerData();
            }
            // Posted after the store is updated, so an observer that reads it finds the new
            // choice.
            platform::NotificationCenter::defaultCenter().post(lock_list::kFirstUsedLockChangedNotification);
            // Has to be set before the refresh begins, since the first page of that refresh reads
            // it to close the screen.
            self->needEnterFirstUsedLockerHomeView_ = true;
            if (auto header = self->tableView->refreshControl(Edge::Top)) header->beginRefreshing();
        });
}
