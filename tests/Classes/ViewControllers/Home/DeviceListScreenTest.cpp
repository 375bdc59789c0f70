// The device list through the driver: groups and paging, pull-to-refresh and load-more, the access
// window of a tapped lock, the lock's tab screen, the default lock in first-screen mode, the
// gateway tab and the entries to the other screens.
#include "tests/Classes/ViewControllers/Home/DeviceListTestSupport.h"

#include "Classes/Domain/LockNotifications.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace device_list_test;

namespace {
std::size_t groupSize(const HFLockerListViewCtr& list, int group) {
    return list.lockGroups().groups.size() > static_cast<std::size_t>(group)
               ? list.lockGroups().groups[group].size()
               : 0;
}
}  // namespace

TEST_F(DeviceListTest, GroupsPagingAndLoadMoreWithoutRepeats) {
    auto list = openList();
    EXPECT_EQ(list->title(), "设备列表");
    EXPECT_EQ(groupSize(*list, 0), 10u);
    EXPECT_EQ(groupSize(*list, 1), 0u);
    EXPECT_EQ(list->getCurrentPage(), 1);
    // Ten rows show the search panel; a lock of kind 1 shows the tab bar; two rows the bottom bar.
    EXPECT_EQ(list->searchViewHeight(), 60);
    EXPECT_EQ(list->titleViewHeight(), 55);
    EXPECT_TRUE(list->bottomBarShown());
    EXPECT_TRUE(ui.exists("门锁列表"));
    EXPECT_TRUE(ui.exists("门1 (管理员)")) << ui.dump();

    // Page 2 is short (five rows): the page number goes back, so the next load asks it again.
    loadMore(list->tableView);
    EXPECT_EQ(groupSize(*list, 0), 12u);
    EXPECT_EQ(groupSize(*list, 1), 3u);
    EXPECT_EQ(list->getCurrentPage(), 1);
    loadMore(list->tableView);
    EXPECT_EQ(groupSize(*list, 0), 12u);
    EXPECT_EQ(groupSize(*list, 1), 3u);
    EXPECT_EQ(list->getCurrentPage(), 1);

    // A pull-to-refresh starts again from the first page.
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    waitLoaded(list->tableView);
    EXPECT_EQ(groupSize(*list, 0), 10u);
    EXPECT_EQ(groupSize(*list, 1), 0u);
}

TEST_F(DeviceListTest, AFailedLoadMoreTakesItsPageBack) {
    auto list = openList();
    service.stop();
    loadMore(list->tableView);
    EXPECT_EQ(list->getCurrentPage(), 1);
    // The cached first page brings nothing new.
    EXPECT_EQ(groupSize(*list, 0), 10u);
    EXPECT_TRUE(ui.alertText().empty());
}

TEST_F(DeviceListTest, TapsOutsideTheAccessWindowAreRefused) {
    auto list = openList();
    loadMore(list->tableView);
    const std::pair<const char*, const char*> cases[] = {{"仓库", "您的授权已过期"},
                                                         {"车库", "您的授权尚未生效"}};
    for (const auto& [name, message] : cases) {
        // The member's keys are the last rows: shown whole above the bottom bar.
        auto table = list->tableView;
        table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
        ASSERT_TRUE(pickRow(name)) << ui.error();
        EXPECT_EQ(ui.alertText(), std::string("<alert>\n  \"温馨提示\"\n  \"") + message + "\"\n  [确定]\n")
            << name;
        ASSERT_TRUE(ui.pressAlert("确定"));
        EXPECT_TRUE(opened.empty());
        EXPECT_FALSE(SaveUserDataHelp::readUserText("lock_id"));
    }
    EXPECT_EQ(platform::StatisticsClient::shared().eventIds().back(), "060202");
}

TEST_F(DeviceListTest, ATappedLockOpensItsTabScreen) {
    auto list = openList();
    loadMore(list->tableView);
    ASSERT_TRUE(pickRow("后门")) << ui.error();
    ui.settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (nlohmann::json{{"homeViewType", 1}, {"lockType", 0}}));
    EXPECT_EQ(topClass(), "HFMainTabberViewCtr");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "102");
    EXPECT_EQ(SaveUserDataHelp::readUserText("auth_type"), "30");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerEndTime"), std::to_string((kNow + 30 * 86400) * 1000));
    EXPECT_EQ(SaveUserDataHelp::sharedLockDataHelper()->getCurrentFirstUsedLockerData()->Id, "102");

    // Back on the list the current lock is forgotten; a lock of another kind opens with type 1.
    ASSERT_TRUE(ui.goBack()) << ui.error();
    EXPECT_FALSE(SaveUserDataHelp::readUserText("lock_id"));
    ASSERT_TRUE(pickRow("门1 (管理员)")) << ui.error();
    ui.settle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1]["lockType"], 1);
}

TEST_F(DeviceListTest, TheDefaultLockOpensOnceAfterItsPageArrives) {
    ASSERT_EQ(serverCall("lock/fav_lock_set.do", {{"lock_id", "4"}, {"op_type", "0"}})["rlt_code"], "KX0000");
    auto list = openList({{"hideBackButton", true}});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (nlohmann::json{{"homeViewType", 0}, {"lockType", 1}}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "4");

    // Showing the rows again opens nothing more.
    nav->popTo(list, false);
    ui.settle();
    list->tableView->reloadData();
    list->tableView->dragBy(-30);
    ui.settle();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");
    // Its row carries the mark.
    auto cell = list->tableView->cellForRow({0, 3});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isSelected());
}

// A first page the service sent short (rows left out after paging, its total past the page) is not
// the whole list: in first-screen mode its one row is not taken for the user's only lock and opened,
// and the search panel shows as for a page of ten.
TEST_F(DeviceListTest, AShortFirstPageIsNotTheWholeList) {
    service.setNextShortPage("lock/list.do", 9);
    auto list = openList({{"hideBackButton", true}});
    EXPECT_EQ(list->lockGroups().rowCount(), 1u);
    EXPECT_TRUE(opened.empty()) << opened[0];
    EXPECT_EQ(list->searchViewHeight(), 60);
}

TEST_F(DeviceListTest, FromALocksMenuTheDefaultLockDoesNotOpen) {
    serverCall("lock/fav_lock_set.do", {{"lock_id", "4"}, {"op_type", "0"}});
    openList({{"isFromFirstUsedLocker", true}});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");
}

TEST_F(DeviceListTest, GatewayTabListsSearchesAndOpensGateways) {
    auto list = openList();
    ASSERT_TRUE(ui.tap("网关列表")) << ui.error();
    waitLoaded(list->tableView);
    EXPECT_TRUE(list->isGatewayTab());
    EXPECT_EQ(list->gatewayDataArray().size(), 10u);
    EXPECT_FALSE(list->bottomBarShown());
    EXPECT_EQ(list->searchViewHeight(), 60);
    EXPECT_TRUE(ui.exists("客厅网关"));
    EXPECT_TRUE(ui.exists("10.9.0.2"));
    auto cellOf = [&](int row) {
        return std::static_pointer_cast<HFGatewayListCell>(list->tableView->cellForRow({0, row}));
    };
    const std::pair<int, const char*> images[] = {{0, "TTV_dev_list_wifi_3"},
                                                  {1, "TTV_dev_list_wifi_offline"},
                                                  {2, "TTV_dev_list_wifi_0"},  // a level without an image
                                                  {3, "TTV_dev_list_wifi_0"}};
    for (const auto& [row, image] : images) {
        auto cell = cellOf(row);
        ASSERT_TRUE(cell && cell->gatewayRssiimageV->image) << row;
        EXPECT_EQ(cell->gatewayRssiimageV->image->name(), image) << row;
    }

    loadMore(list->tableView);
    EXPECT_EQ(list->gatewayDataArray().size(), 12u);
    EXPECT_EQ(list->getGatewayCurrentPage(), 1);

    ASSERT_TRUE(ui.type("textField", "客厅")) << ui.error();
    ui.waitUntil([&] { return list->gatewaySearchDataArray().size() == 1; });
    EXPECT_TRUE(list->isGatewaySearch());
    EXPECT_EQ(list->tableView->numberOfRows(0), 1);

    ASSERT_TRUE(pickRow("客厅网关")) << ui.error();
    ui.settle();
    ASSERT_EQ(topClass(), "HFGatewayDetailsViewController");
    auto details = std::dynamic_pointer_cast<StandInViewController>(nav->topViewController());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->options()["gatewayId"], "31");
    EXPECT_EQ(details->options()["model"]["node_no"], "10.9.0.1");
    EXPECT_EQ(details->title(), "网关详情");

    // Back on the list, search is left.
    ASSERT_TRUE(ui.goBack()) << ui.error();
    EXPECT_FALSE(list->isGatewaySearch());
    EXPECT_EQ(list->tableView->numberOfRows(0), 12);
}

TEST_F(DeviceListTest, EntriesOpenTheirScreens) {
    auto list = openList();
    const std::pair<const char*, const char*> cases[] = {
        {"addMoreLockerButton", "HFAddLockerHelpViewCtr"},
        {"setFirstUsedLockerButton", "HFSetFirstUsedLockerViewCtr"},
        {"searchButton", "HFLockSearchViewController"}};
    for (const auto& [control, screen] : cases) {
        ASSERT_TRUE(ui.tap(control)) << control << ui.error();
        ui.settle();
        EXPECT_EQ(topClass(), screen);
        nav->popTo(list, false);
        ui.settle();
    }
    ASSERT_TRUE(ui.tap("网关列表"));
    waitLoaded(list->tableView);
    ASSERT_TRUE(ui.tap("addGatewayBtn")) << ui.error();
    ui.settle();
    EXPECT_EQ(topClass(), "HFAddGatewayHelpViewCtr");
    EXPECT_EQ(nav->topViewController()->title(), "添加网关");
    const auto events = platform::StatisticsClient::shared().eventIds();
    for (const char* id : {"060206", "060208", "060203", "060204", "060207"})
        EXPECT_NE(std::find(events.begin(), events.end(), id), events.end()) << id;
}

TEST_F(DeviceListTest, AChangedFirstUsedLockRefreshesAtTheNextAppearance) {
    auto list = openList();
    loadMore(list->tableView);
    EXPECT_EQ(groupSize(*list, 1), 3u);
    platform::NotificationCenter::defaultCenter().post("changeFirstUsedLockerNotificationName");
    platform::NotificationCenter::defaultCenter().post("bindLockSucessNotification");
    EXPECT_TRUE(list->hasPendingRefresh());
    EXPECT_EQ(groupSize(*list, 1), 3u);
    ASSERT_TRUE(ui.tap("addMoreLockerButton"));
    ui.settle();
    ASSERT_TRUE(ui.goBack());
    waitLoaded(list->tableView);
    EXPECT_FALSE(list->hasPendingRefresh());
    EXPECT_EQ(groupSize(*list, 1), 0u);
}

TEST_F(DeviceListTest, ARenamedLockRefreshesTheListAtTheNextAppearance) {
    auto list = openList();
    platform::NotificationCenter::defaultCenter().post(kChangeLockerRemarkNameSuccessNotification);
    EXPECT_TRUE(list->hasPendingRefresh());
    ASSERT_TRUE(ui.tap("addMoreLockerButton"));
    ui.settle();
    ASSERT_TRUE(ui.goBack());
    waitLoaded(list->tableView);
    EXPECT_FALSE(list->hasPendingRefresh());
}

TEST_F(DeviceListTest, LogoutsDeletionsAndTheWayBackRefreshAtOnce) {
    auto list = openList();
    auto rows = [&] { return groupSize(*list, 0) + groupSize(*list, 1); };
    auto& center = platform::NotificationCenter::defaultCenter();
    // The deletion's name ends in a blank: the name without it is someone else's.
    loadMore(list->tableView);
    center.post("ZKDelectSuccessNotificationName");
    EXPECT_FALSE(list->tableView->refreshControl(RefreshControl::Edge::Top)->isRefreshing());
    for (const char* name : {"ZKMemberLogoutSuccessNotificationName", "logOutLockSuccessNotificationName",
                             "ZKDelectSuccessNotificationName ", "kBackLockerListViewNotification"}) {
        loadMore(list->tableView);
        ASSERT_EQ(rows(), 15u) << name;
        center.post(name);
        EXPECT_TRUE(list->tableView->refreshControl(RefreshControl::Edge::Top)->isRefreshing()) << name;
        waitLoaded(list->tableView);
        EXPECT_EQ(rows(), 10u) << name;
        EXPECT_FALSE(list->hasPendingRefresh()) << name;
    }
}

TEST_F(DeviceListTest, AnEmptiedGatewaySearchShowsTheWholeListAgain) {
    auto list = openList();
    ASSERT_TRUE(ui.tap("网关列表")) << ui.error();
    waitLoaded(list->tableView);
    ASSERT_TRUE(ui.type("textField", "客厅")) << ui.error();
    ui.waitUntil([&] { return list->gatewaySearchDataArray().size() == 1; });
    EXPECT_EQ(list->tableView->numberOfRows(0), 1);
    ASSERT_TRUE(ui.clear("textField")) << ui.error();
    EXPECT_FALSE(list->isGatewaySearch());
    // The search for "" still goes out; its rows land in the search results, which are not shown.
    ui.waitUntil([&] { return list->gatewaySearchDataArray().size() == 10; });
    EXPECT_EQ(list->gatewaySearchDataArray().size(), 10u);
    EXPECT_EQ(list->tableView->numberOfRows(0), 10);
}

// --- Accounts of other shapes --------------------------------------------------------------------

namespace {

struct Account {
    const char* name;
    int locks;
    int kind;  // the kind of every lock: 1 lists as lock_kind "1", any other as "2"
    bool firstScreen;
    double searchPanel, tabBar;
    bool bottomBar;
    double footerGap;  // the table footer is the screen's height less this; 0: no footer
    bool opensItself;
};

void PrintTo(const Account& account, std::ostream* out) {
    *out << account.name;
}

const Account kAccounts[] = {
    {"NoLock", 0, 16, true, 0, 0, false, 114, false},
    {"OneLockFirstScreen", 1, 16, true, 0, 0, false, 297, true},
    {"OneLockFromAMenu", 1, 16, false, 0, 0, false, 297, false},
    {"NineWiFiLocks", 9, 16, false, 0, 0, true, 0, false},
    {"TenWiFiLocks", 10, 16, false, 60, 0, true, 0, false},
    {"TwoBluetoothLocksFirstScreen", 2, 1, true, 0, 55, true, 0, false},
};

class AccountShapeTest : public DeviceListTest, public testing::WithParamInterface<Account> {
  protected:
    Json seedDocument() override {
        auto document = seed();
        Json locks = Json::array();
        for (int i = 1; i <= GetParam().locks; ++i) {
            locks.push_back({{"lock_id", std::to_string(i)},
                             {"address", "10.0.0." + std::to_string(i)},
                             {"kind", GetParam().kind},
                             {"owner", "7"},
                             {"name", "门" + std::to_string(i)}});
        }
        document["locks"] = locks;
        return document;
    }
};

}  // namespace

TEST_P(AccountShapeTest, FirstPageLayout) {
    const auto& account = GetParam();
    auto list = openList(account.firstScreen ? Json{{"hideBackButton", true}}
                                             : Json{{"isFromFirstUsedLocker", true}});
    ui.settle();
    EXPECT_EQ(list->searchViewHeight(), account.searchPanel);
    EXPECT_EQ(list->titleViewHeight(), account.tabBar);
    EXPECT_EQ(ui.exists("门锁列表"), account.tabBar > 0);
    EXPECT_EQ(list->bottomBarShown(), account.bottomBar);
    EXPECT_EQ(list->tableView->numberOfSections(), account.locks == 0 ? 0 : 2);
    const auto& footer = list->tableView->tableFooterView();
    if (account.footerGap > 0) {
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->frame().height(), Screen::height() - account.footerGap);
        EXPECT_EQ(list->largeAddLockerLabel->text(), "添加门锁");
        EXPECT_EQ(list->largeAddLockerButtonBgView->superview(), footer);
    } else {
        EXPECT_FALSE(footer);
    }
    if (account.opensItself) {
        ASSERT_EQ(opened.size(), 1u);
        // The home-first tab screen, pushed without animation.
        EXPECT_EQ(opened[0]["homeViewType"], 0);
        EXPECT_EQ(topClass(), "HFMainTabberViewCtr");
        EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "1");
    } else {
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(topClass(), "HFLockerListViewCtr");
    }
}

INSTANTIATE_TEST_SUITE_P(DeviceList, AccountShapeTest, testing::ValuesIn(kAccounts),
                         [](const testing::TestParamInfo<Account>& info) {
                             return std::string(info.param.name);
                         });

// The rows the dump prints as picked ("*"), by what they show first.
std::vector<std::string> pickedRows(Driver& ui) {
    std::vector<std::string> picked;
    const auto dump = ui.dump();
    for (std::size_t at = 0; (at = dump.find("* \"", at)) != std::string::npos; at += 3)
        picked.push_back(dump.substr(at + 3, dump.find('"', at + 3) - at - 3));
    return picked;
}

// Back from the screen a tapped row opened, the only row marked is the first-used lock's (the mark is
// its own): a tapped lock or gateway is not left picked, and the first-used lock tapped keeps its mark.
TEST_F(DeviceListTest, BackFromATappedRowOnlyTheFirstUsedLockIsMarked) {
    ASSERT_EQ(serverCall("lock/fav_lock_set.do", {{"lock_id", "4"}, {"op_type", "0"}})["rlt_code"], "KX0000");
    auto list = openList();
    const struct {
        const char* tab;
        const char* row;
        std::vector<std::string> marked;
    } cases[] = {{"门锁列表", "门1 (管理员)", {"门4 (管理员)"}},
                 {"门锁列表", "门4 (管理员)", {"门4 (管理员)"}},
                 {"网关列表", "客厅网关", {}}};
    for (const auto& c : cases) {
        if (ui.tap(c.tab)) waitLoaded(list->tableView);
        ASSERT_TRUE(pickRow(c.row)) << ui.error();
        ui.settle();
        ASSERT_NE(topClass(), "HFLockerListViewCtr") << c.row;
        ASSERT_TRUE(ui.goBack()) << ui.error();
        ui.settle();
        EXPECT_EQ(pickedRows(ui), c.marked) << "back from " << c.row << "\n" << ui.dump();
    }
}
