/*
 * Lists the user's locks with pull to refresh, further pages and a search laid over the whole
 * container. viewDidLoad makes the model before the table, because building the table ends by
 * starting the refresh that loads through the model. showLocks replaces dataArray with the loaded
 * locks, loadMoreData appends to it, and the search filters it into searchResults_. This object
 * serves both the list and the result table and tells them apart by address. Taps in either end in
 * openLock, which stores the lock before the next screen opens.
 */
#include "Classes/ViewControllers/Home/MainViewController.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Home/OlderLockList.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"

using namespace platform::ui;
using nlohmann::json;
using Edge = RefreshControl::Edge;

namespace {

constexpr double kAddViewSide = 200;
constexpr double kSearchBarHeight = 44;
// Observers are matched by these exact strings, so their spelling must stay equal to what the
// posting code uses.
const char* const kMainListReloadNotifications[] = {"bindLockSucessNotification",
                                                    "delectKeyNotificationName",
                                                    "cancleAccreditSuccessNotificationName",
                                                    "changeLockerNameOrLockerRemarkSucessNotification",
                                                    "newAccreditSuccessNotificationName",
                                                    Application::kWillEnterForegroundNotification};

bool startsWith(const OptText& text, const std::string& prefix) {
    // The match starts at the first character and respects case: "Fr" finds "Front" but not
    // "front". A name shorter than the prefix does not match.
    return text && text->compare(0, prefix.size(), prefix) == 0;
}

ViewPtr clearView(double width, double height) {
    auto view = View::create({0, 0, width, height});
    view->setBackgroundColor(Color::clear());
    return view;
}

}  // namespace

MainViewController::~MainViewController() {
    // Observers are removed by address, and with several base classes the address can depend on
    // the type, so the same cast is used here as in viewWillDisappear.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this));
    // The screen can be destroyed before viewDidLoad ever made the table.
    if (lockTableView) detachTable(*lockTableView);
}

bool MainViewController::isInstaller() {
    // Read from the store at each call, so a changed role counts from the next tap. Cells built
    // earlier keep the tap action they were given.
    return SaveUserDataHelp::readUserText("installUser") == "2";
}

void MainViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    mainModel = MainModel::create();
    mainModel->setCurrentViewController(shared_from_this());
    // The screen owns the model and the model keeps this handler, so a strong capture would keep
    // both alive for ever. Once the screen is gone, nothing is pushed.
    mainModel->setLockOpener(
        [weak = weakAs<MainViewController>()](const std::shared_ptr<MainDataModel>& lock) {
            auto next = ScreenMakers::make("UnlockViewController", {{"lockDataModel", lock->textValues()}});
            auto self = weak.lock();
            if (auto nav = self ? drawerNavigationController(*self) : nullptr; nav && next)
                nav->push(next, true);
        });
    auto bar = createMianNavBarWith();
    const char* names[] = {"drawerButton", "addButton"};
    // Names go to the first two buttons in subview order, so they depend on the bar adding its
    // drawer button before its add button.
    std::size_t named = 0;
    for (const auto& sub : bar->subviews())
        if (std::dynamic_pointer_cast<Button>(sub) && named < 2) sub->name = names[named++];
    createTableView();
    for (const char* name : kMainListReloadNotifications) observe(name, &MainViewController::refreshNow);
}

void MainViewController::createTableView() {
    lockTableView = older_list::addLockTable(*this, "lockTableView");
    // This is a button that only looks like a search bar; the text is typed in the
    // SearchViewController that a tap opens.
    searchBar = Button::create(Button::Type::Custom, {0, 0, Screen::width(), kSearchBarHeight});
    searchBar->name = "searchBar";
    searchBar->setTitle(kSearchPlaceholder);
    searchBar->setTitleColor(Color::gray());
    searchBar->setBackgroundColor(Color::white());
    searchBar->addTarget(selfAs<MainViewController>(), &MainViewController::searchBarTapped, TouchUpInside);
    lockTableView->setTableHeaderView(searchBar);
    addView = View::create({0, 0, kAddViewSide, kAddViewSide});
    addView->name = "addView";
    // With margins of 50 on both sides, the 100 wide button sits in the middle of the 200 wide
    // view. showLocks decides when the view is shown.
    auto add = addView->add<Button>({50, 30, 100, 100}, "addLockerButton");
    add->setImage(Image::named("HF_lock_list_add_lock_large"));
    add->addTarget(selfAs<MainViewController>(), &MainViewController::addLockerButtonAction, TouchUpInside);
    auto label = addView->add<Label>({0, 140, kAddViewSide, 30}, "addLockerLabel");
    label->setText("添加门锁");
    label->textAlignment = TextAlignment::Center;
    setDownRefresh();
}

void MainViewController::setDownRefresh() {
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<MainViewController>()] {
        if (auto self = weak.lock()) self->loadData(0);
    });
    lockTableView->addRefreshControl(header);
    // Starts the first load: the header's block calls loadData, so the model and the table must
    // both exist by now.
    header->beginRefreshing();
}

void MainViewController::setUpLoadMore() {
    // An existing footer is kept, so calling this again does not add a second one.
    if (lockTableView->refreshControl(Edge::Bottom)) return;
    lockTableView->addRefreshControl(RefreshAutoFooter::create([weak = weakAs<MainViewController>()] {
        if (auto self = weak.lock()) self->loadMoreData(self->getCurrentPage() + 1);
    }));
}

void MainViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void MainViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    SaveUserDataHelp::removeLockerData();
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
    // Without the flag, a second viewDidAppear with no disappearance between would add another
    // observer, and the list would load twice on activation.
    if (!observingActive_) {
        observe(Application::kDidBecomeActiveNotification, &MainViewController::applicationDidBecomeActive);
        observingActive_ = true;
    }
}

void MainViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    endRefreshing();
    // Names the one notification to drop. The reload notifications from viewDidLoad stay, so
    // changes made on screens above the list still reach it.
    platform::NotificationCenter::defaultCenter().removeObserver(static_cast<const ViewController*>(this),
                                                                 Application::kDidBecomeActiveNotification);
    observingActive_ = false;
}

void MainViewController::applicationDidBecomeActive() {
    // The notification can arrive while the view is not in a window, and then nothing is loaded.
    if (isViewInWindow()) loadData(0);
}

void MainViewController::refreshNow() {
    // Goes through the header and does not call loadData itself, so the spinner shows while the
    // list loads. There is no test for visibility, so a covered list refreshes too.
    if (auto header = lockTableView->refreshControl(Edge::Top)) header->beginRefreshing();
}

void MainViewController::endRefreshing() {
    if (!lockTableView) return;
    for (auto edge : {Edge::Top, Edge::Bottom})
        if (auto control = lockTableView->refreshControl(edge)) control->endRefreshing();
}

// False means that nothing was sent and that handle will not be called; the refresh controls have
// already been stopped.
bool MainViewController::requestPage(std::int64_t page, std::int64_t pageSize,
                                     MainModel::RowsHandler handle) {
    currentpage = page;
    auto params = older_list::requestFields(page);
    if (!params) {
        // Nothing is sent; the pull does not spin for ever.
        endRefreshing();
        return false;
    }
    (*params)["page_size"] = pageSize;
    mainModel->gainLockListMassageWithDic(*params, std::move(handle));
    return true;
}

void MainViewController::loadData(std::int64_t page) {
    // The weak pointer lets the screen go while a request is under way; a late reply is then
    // dropped.
    requestPage(page, kPageSize, [weak = weakAs<MainViewController>(), page](platform::Result<json> rows) {
        auto self = weak.lock();
        if (!self) return;
        // Nobody answered (a page of the list was under way already): the list stays as it is.
        if (platform::quiet(rows)) return self->endRefreshing();
        self->showLocks(page, rows);
    });
}

void MainViewController::showLocks(std::int64_t page, const platform::Result<json>& rows) {
    // The whole result is passed, failure included, and the helper decides which locks to show.
    dataArray = older_list::locksOrCache(rows);
    // Cleared first, so that an empty state from an earlier load does not stay below the new rows.
    lockTableView->setTableFooterView(nullptr);
    if (dataArray.empty()) {
        auto holder = View::create(lockTableView->bounds());
        holder->name = "emptyView";
        // Centres the 200 point view in the holder: a table 375 wide and 600 high puts it at x
        // 87.5, y 200. The holder is new each time, while addView is reused.
        addView->setFrame({(holder->bounds().width() - kAddViewSide) / 2,
                           (holder->bounds().height() - kAddViewSide) / 2, kAddViewSide, kAddViewSide});
        addView->setAlpha(1);
        holder->addSubview(addView);
        // The table has no background view: the empty state stands below the search bar.
        lockTableView->setTableFooterView(holder);
    } else if (page == 1 && dataArray.size() > 19) {
        setUpLoadMore();
    }
    lockTableView->reloadData();
    endRefreshing();
}

void MainViewController::loadMoreData(std::int64_t page) {
    requestPage(page, kMorePageSize, [weak = weakAs<MainViewController>()](platform::Result<json> rows) {
        auto self = weak.lock();
        if (!self) return;
        // A failed page is parsed as null json. Locks are only appended here, so the rows already
        // shown stay, and the footer stops in either case.
        for (auto& lock : MainModel::parsegainLockListMassageWithData(rows.valueOr(json())))
            self->dataArray.push_back(lock);
        self->lockTableView->reloadData();
        if (auto footer = self->lockTableView->refreshControl(Edge::Bottom)) footer->endRefreshing();
    });
}

// --- Rows ------------------------------------------------------------------------------------

int MainViewController::numberOfRows(TableView& table, int) {
    // Both tables ask this object for their rows. Before the first search there is no controller,
    // so the table can only be the main list.
    const bool results = searchController_ && &table == searchController_->SVCSearchResultTableView().get();
    return static_cast<int>(results ? searchResults_.size() : dataArray.size());
}

TableViewCellPtr MainViewController::cellForRow(TableView& table, IndexPath path) {
    const bool results = searchController_ && &table == searchController_->SVCSearchResultTableView().get();
    const auto& rows = results ? searchResults_ : dataArray;
    // The index must be valid, since at throws when it is out of range. didSelectRow tests the
    // range and ignores such a row.
    auto lock = rows.at(static_cast<std::size_t>(path.row));
    auto cell = std::static_pointer_cast<MainTableViewCell>(older_list::lockCell(table, lock));
    if (isInstaller() && !results) {
        // An installer opens a list lock by selecting its row, so the cell's own action is
        // cleared; a reused cell could otherwise still open an earlier lock.
        cell->handlerTapAction(nullptr);
    } else {
        // Captures the lock and not its row number, so the cell opens the lock it shows even after
        // dataArray has been replaced.
        cell->handlerTapAction([weak = weakAs<MainViewController>(), lock] {
            if (auto self = weak.lock()) self->openLock(lock);
        });
    }
    return cell;
}

ViewPtr MainViewController::viewForHeader(TableView& table, int) {
    return clearView(table.bounds().width(), 5);
}

ViewPtr MainViewController::viewForFooter(TableView& table, int) {
    return clearView(table.bounds().width(), 5);
}

void MainViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    const bool results = searchController_ && &table == searchController_->SVCSearchResultTableView().get();
    // A result opens from its row whatever the role; a list row only for an installer.
    if (!results && !isInstaller()) return;
    const auto& rows = results ? searchResults_ : dataArray;
    if (static_cast<std::size_t>(path.row) < rows.size()) openLock(rows[static_cast<std::size_t>(path.row)]);
}

void MainViewController::openLock(const std::shared_ptr<MainDataModel>& lock) {
    if (!lock) return;
    const bool installer = isInstaller();
    if (!installer) StatisticsHelper::clickLogEventWithEventID("040201");
    // Tested before saveModelData, so a lock refused here is not stored as the current one.
    if (!SaveUserDataHelp::validateKeyTimeForKey(*lock, true)) return;
    // The tab screen below is made without options and is handed no lock, so the lock has to be in
    // the store before that screen is made.
    saveModelData(*lock);
    // The veil lies over the navigation controller: it would cover the screen the lock opens.
    if (searchController_ && searchController_->parentViewController()) {
        // The local copy keeps the overlay alive through cancelSearch, even if the member changes
        // meanwhile. An overlay that has no parent any more is left alone.
        auto overlay = searchController_;
        overlay->cancelSearch(*searchBar);
    }
    if (installer) {
        // The installer's lock goes to the model, which was given an opener for the unlock screen
        // in viewDidLoad; other users get the tab screen.
        mainModel->tableViewSelected(lock);
    } else if (auto nav = drawerNavigationController(*this)) {
        if (auto tabs = ScreenMakers::make("MainTabberViewController")) nav->push(tabs, true);
    }
    // Ends text editing in the whole window, which also reaches a search field outside this
    // screen's view. The window is null when the view is not on screen.
    if (auto window = view()->window()) window->endEditing(true);
}

void MainViewController::saveModelData(const MainDataModel& lock) {
    older_list::saveCurrentLock(lock);
}

// --- Bar actions and the search ----------------------------------------------------------------

void MainViewController::leftBarAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID("020101");
    if (auto drawer = drawerController()) drawer->toggleDrawer(DrawerSide::Left, true);
}

void MainViewController::rigthBarAction(Control& sender) {
    // The bar button and the button of the empty state share one path, so both log the same event
    // and open the same screen.
    addLockerButtonAction(sender);
}

void MainViewController::addLockerButtonAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID("020701");
    auto nav = drawerNavigationController(*this);
    if (auto add = ScreenMakers::make("AddLockerVC"); nav && add) nav->push(add, true);
}

void MainViewController::searchBarTapped(Control&) {
    // Over the side-drawer container, else over the navigation controller.
    ViewControllerPtr container = drawerController();
    if (!container) container = navigationController();
    if (!container) return;
    // Cuts off the previous overlay, so a late text change from it cannot alter the results of the
    // new search.
    if (searchController_) searchController_->searchDelegate.reset();
    searchResults_.clear();
    searchController_ = ViewController::create<SearchViewController>();
    searchController_->searchDelegate =
        std::static_pointer_cast<SearchDelegate>(selfAs<MainViewController>());
    searchController_->setSearchBarPlaceholder(kSearchPlaceholder);
    container->addChildViewController(searchController_);
    // The overlay takes the container's full bounds and so covers its bars as well, which is why
    // openLock cancels the search before it opens a lock.
    searchController_->view()->setFrame(container->view()->bounds());
    container->view()->addSubview(searchController_->view());
    searchController_->setActive(true);
    auto results = searchController_->SVCSearchResultTableView();
    // searchController_ already holds the new overlay, so the address test in numberOfRows gives
    // this table searchResults_ and not the full list.
    results->dataSource = selfAs<TableViewDataSource>();
    results->setDelegate(selfAs<TableViewDelegate>());
    results->setBackgroundColor(view()->backgroundColor().value_or(Color::white()));
}

void MainViewController::searchTextDidChange(const std::string& text) {
    // Empty text leaves no results instead of every lock. Only locks already loaded into dataArray
    // are searched, and one that matches by several names is added once.
    searchResults_.clear();
    if (!text.empty())
        for (const auto& lock : dataArray)
            if (startsWith(lock->name, text) || startsWith(lock->remark_name, text) ||
                startsWith(lock->remark_user_name, text))
                searchResults_.push_back(lock);
    if (searchController_) searchController_->SVCSearchResultTableView()->reloadData();
}
