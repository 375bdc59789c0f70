/*
 * Looks up locks by keyword page by page and lists them in a table. Text edits and the pull-down
 * control lead to refreshSearhList, the pull-up control to loadMoreSearchList; both fetch through
 * pager_ and have their replies delivered to showLocks, which swaps or appends rows. searching_
 * admits one request at a time, and the keyword captured with each request lets showLocks drop a
 * reply whose text has since changed.
 */
#include "Classes/ViewControllers/Home/HFLockSearchViewController.h"

#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using Edge = RefreshControl::Edge;

namespace {
constexpr const char* kCellID = "cell";
// The text field spans y 70 to 110, so a table starting at 64 + 50 = 114 leaves a gap of 4 below
// it.
constexpr double kTop = 64 + 50;
}  // namespace

void HFLockSearchViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    setTitle("搜索门锁");
    createNavBarWith("HF_back_button_icon", "搜索门锁", 17, true);
    automaticallyAdjustsScrollViewInsets = false;
    const double width = Screen::width();

    tableView = view()->add<TableView>({0, kTop, width, Screen::height() - kTop}, "tableView");
    setUpLockTable(*tableView, kCellID);
    tableView->separatorInset = {0, 20, 0, 20};
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    auto footerView = View::create({0, 0, width, 1});
    footerView->setBackgroundColor(Color::clear());
    tableView->setTableFooterView(footerView);
    // The table holds the refresh controls and this screen holds the table, so a strong capture in
    // their blocks would keep the screen alive through a cycle.
    auto weak = weakAs<HFLockSearchViewController>();
    tableView->addRefreshControl(QVRefreshGifHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshSearhList();
    }));
    tableView->addRefreshControl(RefreshAutoFooter::create([weak] {
        if (auto self = weak.lock()) self->loadMoreSearchList();
    }));

    searchBarTf = view()->add<TextField>({15, 70, width - 30, 40}, "searchBarTf");
    searchBarTf->placeholder = "门锁名称/门锁ID/门锁地址";
    searchBarTf->delegate = selfAs<TextFieldDelegate>();
    searchBarTf->addTarget(selfAs<HFLockSearchViewController>(), &HFLockSearchViewController::searchBarAct,
                           EditingChanged);

    // Registered after the table exists, because both handlers use tableView without a null check.
    observe(Keyboard::kDidShowNotification, &HFLockSearchViewController::KeyboardDidShow);
    observe(Keyboard::kDidHideNotification, &HFLockSearchViewController::KeyboardDidHide);
}

HFLockSearchViewController::~HFLockSearchViewController() {
    // The observers are registered for this object, so they must be gone before its memory is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void HFLockSearchViewController::KeyboardDidShow(const platform::Notification& note) {
    const auto& info = note.userInfo;
    const auto frame = info.is_object() ? info.value("endFrame", nlohmann::json()) : nlohmann::json();
    // The fourth element of endFrame is taken as the height: [0, 400, 375, 260] gives 260. A
    // missing, short or non-numeric frame gives 0 rather than an exception.
    const double height =
        frame.is_array() && frame.size() == 4 && frame[3].is_number() ? frame[3].get<double>() : 0;
    auto insets = tableView->contentInset;
    insets.bottom = height;
    tableView->contentInset = insets;
}

void HFLockSearchViewController::KeyboardDidHide(const platform::Notification&) {
    // Resets all four sides, whereas showing the keyboard changes only the bottom one.
    tableView->contentInset = {};
}

void HFLockSearchViewController::searchBarAct(Control&) {
    refreshSearhList();
}

void HFLockSearchViewController::refreshSearhList() {
    // One search at a time: a change made meanwhile is searched when the pending reply is in.
    if (searching_) return;
    const auto keyword = searchBarTf->text();
    // An empty keyword sends no request, so it does not count as a pending search. The flag is set
    // before the pager is called because showLocks clears it; set afterwards, it could stay true
    // if the answer came within the call.
    searching_ = !keyword.empty();
    auto weak = weakAs<HFLockSearchViewController>();
    pager_.refresh(
        [weak, keyword](std::int64_t page, std::int64_t size, double since,
                        HFLockersListVCModel::LockerPager::Done done) {
            // done is called even when there is nothing to fetch, so that the pager still gets an
            // answer for the page it asked for.
            auto self = weak.lock();
            // An empty field lists nothing, and asks for nothing.
            if (!self || keyword.empty()) return done({});
            HFLockersListVCModel::pagesFor(self, keyword)(page, size, since, std::move(done));
        },
        [weak, keyword](paged_list::Kind kind, HFLockersListVCModel::LockerPage page) {
            if (auto self = weak.lock()) self->showLocks(keyword, kind, std::move(page));
        });
}

void HFLockSearchViewController::loadMoreSearchList() {
    const auto keyword = searchBarTf->text();
    // Also turned away while a search is pending or the field is empty. The controls are stopped
    // here because this pull starts no request whose reply would stop them.
    if (searching_ || keyword.empty() || pager_.atEnd()) {
        // The last page was short: there is nothing more to ask for.
        endRefreshing();
        return;
    }
    // Shares the flag with refreshSearhList, so an edit made while this page loads starts no
    // second request; showLocks notices the changed text instead.
    searching_ = true;
    auto weak = weakAs<HFLockSearchViewController>();
    pager_.loadMore(HFLockersListVCModel::pagesFor(shared_from_this(), keyword),
                    [weak, keyword](paged_list::Kind kind, HFLockersListVCModel::LockerPage page) {
                        if (auto self = weak.lock()) self->showLocks(keyword, kind, std::move(page));
                    });
}

void HFLockSearchViewController::showLocks(const std::string& keyword, paged_list::Kind kind,
                                           HFLockersListVCModel::LockerPage page) {
    // Must be cleared before the keyword check, or the refreshSearhList call below would return at
    // its own guard and the new text would never be searched.
    searching_ = false;
    // If "ab" was sent and the field now reads "abc", the page for "ab" is dropped and "abc" is
    // searched. The refresh controls are left alone here, as the new search's reply comes back
    // through this method.
    if (searchBarTf->text() != keyword) {
        refreshSearhList();
        return;
    }
    if (kind == paged_list::Kind::Reload) {
        paged_list::keepingTopRow(
            *tableView,
            [this](IndexPath path) { return paged_list::idAt(searchResultDataArray_, path); },
            [&] {
                searchResultDataArray_ = std::move(page.rows);
                tableView->reloadData();
            });
        return endRefreshing();
    }
    // A first page replaces the list and a further page extends it: 20 rows followed by a page of
    // 5 make 25. Each change to the array is followed by reloadData, which keeps the table's row
    // count in step with it.
    if (kind == paged_list::Kind::First) searchResultDataArray_.clear();
    searchResultDataArray_.insert(searchResultDataArray_.end(), page.rows.begin(), page.rows.end());
    tableView->reloadData();
    endRefreshing();
}

void HFLockSearchViewController::endRefreshing() {
    // Both edges are stopped whichever one was pulled, since replies to either kind of request end
    // here; an edge without a control is skipped.
    for (auto edge : {Edge::Top, Edge::Bottom}) {
        if (auto control = tableView->refreshControl(edge)) control->endRefreshing();
    }
}

TableViewCellPtr HFLockSearchViewController::cellForRow(TableView& table, IndexPath path) {
    // The cast is unchecked, so the cell type that setUpLockTable registers under kCellID must be
    // HFNewLockerListTableViewCell.
    auto cell = std::static_pointer_cast<HFNewLockerListTableViewCell>(table.dequeueReusableCell(kCellID));
    cell->needShowSelectedView = true;
    cell->selectedImage = Image::named("HF_lock_list_current_selected_lock");
    cell->showLocker(*searchResultDataArray_.at(path.row));
    return cell;
}

void HFLockSearchViewController::didSelectRow(TableView&, IndexPath path) {
    // Ends text entry before the lock is opened, so the keyboard does not stay up over the change
    // of screen.
    view()->endEditing(true);
    lock_list::enterLockerView(shared_from_this(), searchResultDataArray_.at(path.row), 0);
}

void HFLockSearchViewController::backButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
