#include "Classes/ViewControllers/Test/BLTCMainListTestViewCtr.h"

#include "Classes/Core/Screens/BaseNavigationController.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Test/BLTCTestCountVC.h"
#include "Classes/ViewControllers/Test/TestToolViewController.h"
#include "Classes/Views/QVRefreshGifHeader.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using namespace test_tools;
using nlohmann::json;

namespace {

const char* const kTestListReloadNotifications[] = {"bindLockSucessNotification", "delectKeyNotificationName",
                                                    "changeLockerNameOrLockerRemarkSucessNotification",
                                                    Application::kWillEnterForegroundNotification};

}  // namespace

void BLTCMainListTestViewCtr::registerMaker() {
    ScreenMakers::registerMaker("BLTCMainListTestViewCtr", [](const json&) {
        return ViewController::create<BLTCMainListTestViewCtr>();
    });
}

BLTCMainListTestViewCtr::~BLTCMainListTestViewCtr() {
    if (lockTableView) {
        lockTableView->dataSource.reset();
        lockTableView->tableDelegate.reset();
        lockTableView->delegate.reset();
    }
    // The lock chosen here was current only for the tests.
    SaveUserDataHelp::removeLockerData();
}

void BLTCMainListTestViewCtr::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    mainModel = MainModel::create();
    mainModel->setCurrentViewController(shared_from_this());
    nameLeftBarButton(createDrawerNavBarWith(kTitle), "drawerButton");

    const double top = kBarHeight;
    automaticallyAdjustsScrollViewInsets = false;
    lockTableView =
        view()->add<TableView>({0, top, Screen::width(), Screen::height() - top}, "lockTableView");
    lockTableView->separatorStyle = TableView::SeparatorStyle::None;
    lockTableView->setBackgroundColor(Color::clear());
    lockTableView->dataSource = selfAs<TableViewDataSource>();
    lockTableView->setDelegate(selfAs<TableViewDelegate>());
    auto header = QVRefreshGifHeader::headerWithRefreshingBlock([weak = weakAs<BLTCMainListTestViewCtr>()] {
        if (auto self = weak.lock()) self->loadData(0);
    });
    lockTableView->addRefreshControl(header);
    for (const char* name : kTestListReloadNotifications)
        observe(name, &BLTCMainListTestViewCtr::reloadOnNotification);
    header->beginRefreshing();
}

void BLTCMainListTestViewCtr::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    if (auto nav = std::dynamic_pointer_cast<BaseNavigationController>(navigationController()))
        nav->setEnablePanBackPopGesture(false);
}

void BLTCMainListTestViewCtr::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    endRefreshing();
}

void BLTCMainListTestViewCtr::leftBarAction(Control&) {
    // The side drawer is not built yet: the tap is only counted.
    StatisticsHelper::clickLogEventWithEventID("020101");
}

void BLTCMainListTestViewCtr::loadData(std::int64_t page) {
    currentpage = page;
    const auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    const auto userId = SaveUserDataHelp::readUserText("userId");
    const auto token = SaveUserDataHelp::readUserText("token");
    if (!phoneSn || phoneSn->empty() || !userId || userId->empty() || !token || token->empty()) {
        // Nothing is sent; the list keeps what it shows and the pull does not spin for ever.
        endRefreshing();
        return;
    }
    mainModel->gainLockListMassageWithDic(
        {{"access_token", *token},
         {"user_id", *userId},
         {"phone_sn", *phoneSn},
         {"current_page", page},
         {"page_size", kPageSize}},
        [weak = weakAs<BLTCMainListTestViewCtr>()](std::optional<json> rows) {
            if (auto self = weak.lock()) self->showLocks(rows);
        });
}

void BLTCMainListTestViewCtr::showLocks(const std::optional<json>& rows) {
    dataArray = MainModel::parsegainLockListMassageWithData(rows.value_or(json()));
    if (dataArray.empty()) {
        MianViewLockerListDB cached;
        cached.createDataBase();
        dataArray = cached.getAllUsers();
    }
    lockTableView->reloadData();
    endRefreshing();
}

void BLTCMainListTestViewCtr::endRefreshing() {
    if (!lockTableView) return;
    if (auto header = lockTableView->refreshControl(RefreshControl::Edge::Top)) header->endRefreshing();
}

TableViewCellPtr BLTCMainListTestViewCtr::cellForRow(TableView& table, IndexPath path) {
    auto cell = std::dynamic_pointer_cast<MainTableViewCell>(table.dequeueReusableCell("lockCell"));
    if (!cell) {
        cell = MainTableViewCell::create("lockCell");
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
    }
    cell->setModel(dataArray.at(static_cast<std::size_t>(path.row)));
    return cell;
}

ViewPtr BLTCMainListTestViewCtr::viewForHeader(TableView& table, int) {
    return clearSectionView(table, 5);
}

void BLTCMainListTestViewCtr::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    const auto& lock = dataArray.at(static_cast<std::size_t>(path.row));
    auto menu = ViewController::create<BLTCTestCountVC>();
    menu->setDataModel(lock);
    saveModelData(*lock);
    if (auto nav = navigationController()) nav->push(menu, true);
}

void BLTCMainListTestViewCtr::saveModelData(const MainDataModel& lock) {
    const std::pair<const char*, const OptText*> keys[] = {{"lock_id", &lock.Id},
                                                           {"remark_name", &lock.remark_name},
                                                           {"authorUserRemark", &lock.remark_user_name},
                                                           {"status", &lock.status},
                                                           {"allow_auth", &lock.allow_auth},
                                                           {"lock_name", &lock.name},
                                                           {"lock_no", &lock.lock_no},
                                                           {"lockerStratTime", &lock.auth_time_start},
                                                           {"lockerEndTime", &lock.auth_time_end}};
    for (const auto& [key, value] : keys) SaveUserDataHelp::saveUserMessage(*value, key);
    SaveUserDataHelp::saveModel(lock);
}
