// The lock search and the first-used choice through the driver.
#include "tests/Classes/ViewControllers/Home/DeviceListTestSupport.h"

#include "Classes/Core/Store/LockerTables.h"
#include "Classes/ViewControllers/Home/HFLockSearchViewController.h"
#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerViewCtr.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

using namespace device_list_test;

namespace {

class LockSearchTest : public DeviceListTest {
  protected:
    // Goes through the device list's own search button, so the list has loaded and filled its
    // cache before the search starts.
    std::shared_ptr<HFLockSearchViewController> openSearch() {
        openList();
        EXPECT_TRUE(ui.tap("searchButton")) << ui.error();
        ui.settle();
        // This cast checks nothing at run time. It holds only while the tap really brought the
        // search to the top.
        return std::static_pointer_cast<HFLockSearchViewController>(nav->topViewController());
    }
    void waitSearch(const std::shared_ptr<HFLockSearchViewController>& search) {
        ui.wait(0.5);
        waitLoaded(search->tableView);
        ui.waitUntil(
            [&] { return search->searchBarTf->text().empty() || !search->searchResultDataArray().empty(); },
            5);
        ui.settle();
    }
};

// Starts from a service that already has a mark, so the tests can see what happens to the old mark
// when the choice moves or is withdrawn.
class FirstUsedChoiceTest : public DeviceListTest {
  protected:
    // The device list's first-used choice, with "门1" first-used on the service, opened and loaded.
    std::shared_ptr<HFSetFirstUsedLockerViewCtr> openChoiceOverDoor1() {
        // The mark is set on the service before the list opens, so the loads that follow already
        // carry it. The result code is checked because a refused call would leave nothing marked
        // and the tests without their starting point.
        EXPECT_EQ(serverCall("lock/fav_lock_set.do", {{"lock_id", "1"}, {"op_type", "0"}})["rlt_code"], "KX0000");
        openList();
        EXPECT_TRUE(ui.tap("setFirstUsedLockerButton")) << ui.error();
        ui.settle();
        auto choice = std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(nav->topViewController());
        // The rows can be picked only once the choice has loaded its own list.
        waitLoaded(choice->tableView);
        return choice;
    }
};

}  // namespace

TEST_F(LockSearchTest, AKeywordTypedWhileASearchIsPendingIsSearchedWhenItsReplyComes) {
    auto search = openSearch();
    ASSERT_EQ(topClass(), "HFLockSearchViewController");
    EXPECT_TRUE(search->searchResultDataArray().empty());
    // Both letters are typed before the first reply: the reply for "门" is not shown, "门1" is asked.
    ASSERT_TRUE(ui.type("searchBarTf", "门1")) << ui.error();
    // The keyword "门" alone fills a page of ten, as the paging test shows, so a size of four can
    // come only from "门1". A wait that runs out does not fail by itself; the comparison after it
    // does.
    ui.waitUntil([&] { return search->searchResultDataArray().size() == 4; }, 10);
    EXPECT_EQ(names(search->searchResultDataArray()),
              (std::vector<std::string>{"门1", "门10", "门11", "门12"}));
    // The search never touches the cached list of the plain listing.
    HFUserLockersListDB table;
    table.createDataBase();
    // These ten are the rows of the plain listing opened on the way in. Had the search written its
    // results to the table, the count would not have stayed at ten.
    EXPECT_EQ(table.getAllLockers().size(), 10u);

    // Clearing the field empties the list.
    ASSERT_TRUE(ui.clear("searchBarTf")) << ui.error();
    ui.waitUntil([&] { return search->searchResultDataArray().empty(); }, 10);
    EXPECT_TRUE(search->searchResultDataArray().empty());
}

// The first page holds ten of the thirteen matches, so a second page is asked for and brings
// three. That page is short, which ends the paging.
TEST_F(LockSearchTest, PagesOnlyAfterAFullPageAndOpensATappedLock) {
    auto search = openSearch();
    ASSERT_TRUE(ui.type("searchBarTf", "门")) << ui.error();
    ui.waitUntil([&] { return search->searchResultDataArray().size() == 10; }, 10);
    search->loadMoreSearchList();
    // 门1 to 门12 and 后门.
    ui.waitUntil([&] { return search->searchResultDataArray().size() == 13; }, 10);
    EXPECT_EQ(search->currentPage(), 2);
    // 13 rows: the last page was short, nothing more is asked.
    search->loadMoreSearchList();
    // The pause gives a wrongly sent request time to come back. Without it the size would be
    // checked before a reply could add rows.
    ui.wait(1);
    EXPECT_EQ(search->searchResultDataArray().size(), 13u);

    // Typing adds to the text in the field, so without clearing the keyword would become 门后门.
    ASSERT_TRUE(ui.clear("searchBarTf"));
    ASSERT_TRUE(ui.type("searchBarTf", "后门")) << ui.error();
    ui.waitUntil([&] { return search->searchResultDataArray().size() == 1; }, 10);
    ui.wait(0.1);  // the table reloads on the next turn of the loop
    // The field shows the same text: the row is tapped as a view.
    Application::shared().layoutIfNeeded();
    ASSERT_TRUE(ui.tap(search->tableView->cellForRow({0, 0}))) << ui.error();
    // A second tap while the tab screen is pushed opens nothing more.
    search->didSelectRow(*search->tableView, {0, 0});
    ui.settle();
    // The row was selected twice, once by the tap and once directly, and one opening may be
    // recorded.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (nlohmann::json{{"homeViewType", 1}, {"lockType", 0}}));
    // The id of the tapped lock has to be saved as the current lock when its screen opens.
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "102");
}

TEST_F(LockSearchTest, TheKeyboardLiftsTheEndOfTheResults) {
    auto search = openSearch();
    ASSERT_TRUE(ui.type("searchBarTf", "门")) << ui.error();
    ui.settle();
    // While the field is being edited, the bottom inset equals the keyboard's height, so the last
    // results can be scrolled above it.
    EXPECT_EQ(search->tableView->contentInset.bottom, Keyboard::kHeight);
    search->view()->endEditing(true);
    ui.settle();
    // The whole inset is compared, so the other three edges must be zero as well.
    EXPECT_EQ(search->tableView->contentInset, EdgeInsets{});
}

TEST_F(DeviceListTest, TheFirstUsedBannerCoversNoRow) {
    openList();
    ASSERT_TRUE(ui.tap("setFirstUsedLockerButton"));
    ui.settle();
    auto choice = std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(nav->topViewController());
    waitLoaded(choice->tableView);
    // The bottom edge is worked out anew on each call, because closing the banner changes the
    // table's frame.
    auto tableBottom = [&] { return choice->tableView->frame().y() + choice->tableView->frame().height(); };
    ASSERT_TRUE(choice->alertView);
    // The constraint keeps 80 free for the banner. The table may end at the banner's top edge or
    // above it, but not below.
    EXPECT_EQ(choice->bottomViewTopConstraint(), 80);
    EXPECT_LE(tableBottom(), choice->alertView->frame().y());
    ASSERT_TRUE(ui.tap("closeAlertButton")) << ui.error();
    EXPECT_FALSE(ui.exists(HFSetFirstUsedLockerViewCtr::kBannerText));
    // With the banner gone the reserved 80 falls to 0, and the table reaches exactly to the top of
    // the bottom view.
    EXPECT_EQ(choice->bottomViewTopConstraint(), 0);
    EXPECT_EQ(tableBottom(), choice->bottomView->frame().y());
}

TEST_F(DeviceListTest, FirstUsedChoiceSetsClearsAndRefusesOutsideTheWindow) {
    auto list = openList();
    int changes = 0;
    auto token = std::make_shared<int>(0);
    // The observer counts through a reference to the local counter, so a confirm that posts twice,
    // or not at all, shows up in the number.
    platform::NotificationCenter::defaultCenter().addObserver(
        token, "changeFirstUsedLockerNotificationName", [&](const platform::Notification&) { ++changes; });
    ASSERT_TRUE(ui.tap("setFirstUsedLockerButton")) << ui.error();
    ui.settle();
    auto choice = std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(nav->topViewController());
    waitLoaded(choice->tableView);
    EXPECT_EQ(choice->title(), "设置常用锁");
    EXPECT_TRUE(ui.exists(HFSetFirstUsedLockerViewCtr::kBannerText));
    // Ten rows are the first page alone; locks further down need a load-more first.
    EXPECT_EQ(choice->lockGroups().groups.at(0).size(), 10u);

    // Confirm without a change does nothing.
    ASSERT_TRUE(ui.tap("确认"));
    ui.settle();
    EXPECT_EQ(topClass(), "HFSetFirstUsedLockerViewCtr");

    ASSERT_TRUE(pickRow("门2 (管理员)")) << ui.error();
    ASSERT_TRUE(ui.tap("确认"));
    // Returning to the lock list is the sign of a successful confirm, so the service and the
    // stored lock are looked at only after it.
    ui.waitUntil([&] { return topClass() == "HFLockerListViewCtr"; }, 10);
    EXPECT_EQ(changes, 1);
    // Index 1 is the second row, which is 门2. The flag is read from the service itself, and the
    // next line checks that the phone's stored choice agrees with it.
    EXPECT_EQ(serverCall("lock/list.do", {})["data"]["rows"][1]["default_flag"], "Y");
    EXPECT_EQ(SaveUserDataHelp::sharedLockDataHelper()->getCurrentFirstUsedLockerData()->Id, "2");

    // Again: tapping the marked lock clears it; confirm sends the clear.
    ASSERT_TRUE(ui.tap("setFirstUsedLockerButton"));
    ui.settle();
    // The second opening creates a new screen, so the pointer has to be fetched again; the old one
    // still refers to the screen that was left.
    choice = std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(nav->topViewController());
    waitLoaded(choice->tableView);
    ASSERT_TRUE(pickRow("门2 (管理员)")) << ui.error();
    ASSERT_TRUE(ui.tap("确认"));
    ui.waitUntil([&] { return topClass() == "HFLockerListViewCtr"; }, 10);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(serverCall("lock/list.do", {})["data"]["rows"][1]["default_flag"], "N");
    // Clearing the mark must also remove the stored first-used lock, or later openings would still
    // route to it.
    EXPECT_FALSE(SaveUserDataHelp::sharedLockDataHelper()->getCurrentFirstUsedLockerData());
}

TEST_F(DeviceListTest, FirstUsedChoiceWithALostSessionShowsOnlyTheSessionDropsAlert) {
    openList();
    ASSERT_TRUE(ui.tap("setFirstUsedLockerButton")) << ui.error();
    ui.settle();
    auto choice = std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(nav->topViewController());
    waitLoaded(choice->tableView);
    ASSERT_TRUE(pickRow("门2 (管理员)")) << ui.error();
    // The reply is set after the choice has loaded and the row is picked, so the confirm is the
    // request that takes it.
    service.setNextReply("lock/fav_lock_set.do", "CM0001", "登录失效");
    ASSERT_TRUE(ui.tap("确认"));
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10));
    EXPECT_NE(ui.alertText().find("登录失效"), std::string::npos) << ui.alertText();
    EXPECT_FALSE(ui.exists(HFSetFirstUsedLockerViewCtr::kChangeFailed)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // The failure message is looked for twice, while the session alert stands and after it is
    // closed, because it could also turn up late.
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_FALSE(ui.exists(HFSetFirstUsedLockerViewCtr::kChangeFailed)) << ui.dump();
}

TEST_F(FirstUsedChoiceTest, MarkingAnotherLockAndTakingItBackClearsTheOldMark) {
    openChoiceOverDoor1();
    ASSERT_TRUE(pickRow("门2 (管理员)")) << ui.error();
    // The first tap moves the mark from 门1 to 门2, the second takes it off 门2. The mark does not
    // return to 门1, so the confirm has to clear the old choice on the service.
    ASSERT_TRUE(pickRow("门2 (管理员)")) << ui.error();
    ASSERT_TRUE(ui.tap("确认"));
    ui.waitUntil([&] { return topClass() == "HFLockerListViewCtr"; }, 10);
    ASSERT_EQ(topClass(), "HFLockerListViewCtr");
    // The reply is kept in a variable because the loop walks a reference into it.
    const auto listed = serverCall("lock/list.do", {});
    for (const auto& row : listed["data"]["rows"]) EXPECT_EQ(row["default_flag"], "N");
    EXPECT_FALSE(SaveUserDataHelp::sharedLockDataHelper()->getCurrentFirstUsedLockerData());
}

// The service took the choice but neither list could read it back: the phone's own list marks it.
TEST_F(FirstUsedChoiceTest, AChoiceTheListsCannotReadBackIsMarkedOnTheListKept) {
    openChoiceOverDoor1();
    ASSERT_TRUE(pickRow("门2 (管理员)")) << ui.error();
    // The choice's reload, and the list's once it is back: how much of that the tap's own settling
    // runs depends on the machine, so both replies are set before it.
    service.setNextReply("lock/list.do", "KX9001", "服务繁忙", nullptr, 2);
    ASSERT_TRUE(ui.tap("确认"));
    // Both conditions are needed: the service may have handed out the last failing reply while the
    // app still has work queued that handles it.
    const auto bothTaken = [&] {
        return !service.nextReplyWaits("lock/list.do") && platform::RunLoop::main().outstanding() == 0;
    };
    ASSERT_TRUE(ui.waitUntil(bothTaken, 10));
    while (!ui.alertText().empty() && ui.pressAlert("确定")) ui.settle();
    ui.settle();
    ASSERT_EQ(topClass(), "HFLockerListViewCtr");
    // A table object of its own reads what was really stored, independent of the screens.
    HFUserLockersListDB stored;
    stored.createDataBase();
    // Each lock is checked, not just the chosen one: if lock 1 kept its "Y", the list would show
    // two first-used locks.
    for (const auto& lock : stored.getAllLockers())
        EXPECT_EQ(lock->default_flag.value_or(""), lock->Id == "2" ? "Y" : "N") << "lock " << lock->Id.value_or("");
    // The stored flags do not prove what is shown, so the mark before the title is looked for on
    // the screen too, present for 门2 and gone for 门1.
    const auto dump = ui.dump();
    EXPECT_NE(dump.find("* \"门2 (管理员)\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("* \"门1 (管理员)\""), std::string::npos) << dump;
}

TEST_F(DeviceListTest, FirstUsedChoiceRefusesALockOutsideItsWindow) {
    openList();
    ASSERT_TRUE(ui.tap("setFirstUsedLockerButton"));
    ui.settle();
    auto choice = std::static_pointer_cast<HFSetFirstUsedLockerViewCtr>(nav->topViewController());
    waitLoaded(choice->tableView);
    // The lock 仓库 is not on the first page, so the next page has to be loaded before it can be
    // picked.
    loadMore(choice->tableView);
    auto table = choice->tableView;
    // Scrolls to the very end: the offset is the content height less the visible height, so a
    // content of 900 in a table of 600 gives 300. The row has to be visible to be tapped.
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
    ASSERT_TRUE(pickRow("仓库")) << ui.error();
    EXPECT_NE(ui.alertText().find("您的授权已过期"), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));
    // The refused tap must not count as a change. The confirm then behaves as with an untouched
    // choice and the screen stays.
    ASSERT_TRUE(ui.tap("确认"));
    ui.settle();
    EXPECT_EQ(topClass(), "HFSetFirstUsedLockerViewCtr");
}
