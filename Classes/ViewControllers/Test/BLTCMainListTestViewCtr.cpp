/*
 * Loads the tester's locks and opens a test menu for the one tapped. The pull header and the
 * notifications lead to loadData, whose reply goes through showLocks into dataArray, the source of
 * the rows. A tap stores the lock as current before the menu opens, and the destructor clears it
 * again. Each way out of a load ends the refresh, except when the screen itself has gone.
 */
#include "Classes/ViewControllers/Test/BLTCMainListTestViewCtr.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/OlderLockList.h"
#include "Classes/ViewControllers/Test/BLTCTestCountVC.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"

using namespace platform::ui;
using namespace test_tools;
using nlohmann::json;

namespace {

// Matched as text, so correcting a spelling here alone would stop that reload.
const char* const kTestListReloadNotifications[] = {"bindLockSucessNotification", "delectKeyNotificationName",
                                                    "changeLockerNameOrLockerRemarkSucessNotification",
                                                    Application::kWillEnterForegroundNotification};

}  // namespace

BLTCMainListTestViewCtr::~BLTCMainListTestViewCtr() {
    // The table exists only once the view has loaded; a screen released before that has nothing to
    // detach.
    if (lockTableView) detachTable(*lockTableView);
    // The lock chosen here was current only for the tests.
    SaveUserDataHelp::removeLockerData();
}

void BLTCMainListTestViewCtr::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    mainModel = MainModel::create();
    // shared_from_this needs a shared owner, which is why this is done here and could not be done
    // in a constructor.
    mainModel->setCurrentViewController(shared_from_this());
    nameLeftBarButton(createDrawerNavBarWith(kTitle), "drawerButton");

    lockTableView = older_list::addLockTable(*this, "lockTableView");
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<BLTCMainListTestViewCtr>()] {
        if (auto self = weak.lock()) self->loadData(0);
    });
    lockTableView->addRefreshControl(header);
    for (const char* name : kTestListReloadNotifications)
        observe(name, &BLTCMainListTestViewCtr::reloadOnNotification);
    // Comes last, when table, model and header are in place: this starts the first load, and the
    // block it sets off uses them.
    header->beginRefreshing();
}

void BLTCMainListTestViewCtr::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // A navigation controller of another class is left as it is.
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void BLTCMainListTestViewCtr::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // A reply may still be on its way; the spinner stops now, and a late reply can still fill the
    // list.
    endRefreshing();
}

void BLTCMainListTestViewCtr::leftBarAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID("020101");
    if (auto drawer = drawerController()) drawer->toggleDrawer(DrawerSide::Left, true);
}

void BLTCMainListTestViewCtr::loadData(std::int64_t page) {
    currentpage = page;
    // Empty when the older list's helper cannot supply the request fields. Otherwise its page size
    // is replaced by kPageSize, so one request can cover the list.
    auto params = older_list::requestFields(page);
    if (!params) {
        // Nothing is sent; the list keeps what it shows and the pull does not spin for ever.
        endRefreshing();
        return;
    }
    (*params)["page_size"] = kPageSize;
    mainModel->gainLockListMassageWithDic(
        *params, [weak = weakAs<BLTCMainListTestViewCtr>()](platform::Result<json> rows) {
            // The request can outlast the screen, so the reply is dropped if the screen has been
            // released.
            auto self = weak.lock();
            if (!self) return;
            // Nobody answered (the list was under way already): the list keeps what it shows.
            if (platform::quiet(rows)) return self->endRefreshing();
            self->showLocks(rows);
        });
}

void BLTCMainListTestViewCtr::showLocks(const platform::Result<json>& rows) {
    // Replaces the rows instead of appending, whatever page was asked for. An ordinary error also
    // comes here, and the helper then decides between the reply and the cache.
    dataArray = older_list::locksOrCache(rows);
    lockTableView->reloadData();
    endRefreshing();
}

void BLTCMainListTestViewCtr::endRefreshing() {
    // Leaving the screen or a refused load may call this, so a missing table or header is
    // accepted.
    if (!lockTableView) return;
    if (auto header = lockTableView->refreshControl(RefreshControl::Edge::Top)) header->endRefreshing();
}

TableViewCellPtr BLTCMainListTestViewCtr::cellForRow(TableView& table, IndexPath path) {
    return older_list::lockCell(table, dataArray.at(static_cast<std::size_t>(path.row)));
}

ViewPtr BLTCMainListTestViewCtr::viewForHeader(TableView& table, int) {
    return clearSectionView(table, 5);
}

void BLTCMainListTestViewCtr::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    const auto& lock = dataArray.at(static_cast<std::size_t>(path.row));
    auto menu = ViewController::create<BLTCTestCountVC>();
    menu->setDataModel(lock);
    // Stored before the push, so the test screens opened from the menu find this lock as the
    // current one.
    saveModelData(*lock);
    if (auto nav = drawerNavigationController(*this)) nav->push(menu, true);
}

void BLTCMainListTestViewCtr::saveModelData(const MainDataModel& lock) {
    older_list::saveCurrentLock(lock);
}
