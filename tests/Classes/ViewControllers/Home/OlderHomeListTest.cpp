// The older home list and its search overlay through the driver: the whole list as page 0, the
// cached rows after a failure, the empty state, the role's way into a lock after the key-time
// check, the notifications, and the overlay's reports.
#include <set>

#include "Classes/Core/Models/CommandModels.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"
#include "Classes/ViewControllers/Home/MainViewController.h"
#include "Classes/ViewControllers/Home/UnlockViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/DrawerController.h"
#include "tests/Classes/ViewControllers/Home/OlderScreensTestSupport.h"

using namespace older_test;

namespace {

constexpr const char* kOlderListPath = "blm/lock/list.do";
// The time is in milliseconds and does not fit into 32 bits, hence the fixed 64-bit type.
constexpr std::int64_t kFarFuture = 4102444800000;

// A row of the older list; the window ends at `end` (milliseconds).
Json olderRow(const std::string& id, const std::string& remark, std::int64_t end = kFarFuture) {
    // The window always starts at 1000, so the end decides whether it is open: olderRow("9", "旧门",
    // 2000) gives a window of one second in 1970, long closed, while the default end leaves it
    // open. Both times are sent as numbers, not as text.
    return {{"id", id},
            {"name", "10.0.2." + id},
            {"lock_no", "10.0.2." + id},
            {"remark_name", remark},
            {"status", "20"},
            {"allow_auth", "Y"},
            {"power", "80"},
            {"auth_time_start", 1000},
            {"auth_time_end", end}};
}

// The helpers follow one pattern: cause a load, wait until the refresh control stops, then look at
// the rows. Tests with their own rows put the canned reply in place before they open the list.
class OlderHomeListTest : public OlderScreensTest {
  protected:
    std::shared_ptr<MainViewController> openList() {
        auto list = open<MainViewController>("MainViewController");
        waitLoaded(list);
        return list;
    }
    void waitLoaded(const std::shared_ptr<MainViewController>& list) {
        // Refreshing ends after a failure as well as after a success, so the same wait serves the
        // tests with failing replies.
        ui.waitUntil([&] { return !list->lockTableView->refreshControl()->isRefreshing(); });
        ui.settle();
    }
    bool reload(const std::shared_ptr<MainViewController>& list) {
        // False means that the pull itself was not possible; no load was started, so there is
        // nothing to wait for.
        if (!ui.pullToRefresh()) return false;
        waitLoaded(list);
        return true;
    }
    // Keeps the order of the rows, so comparing the ids also checks the sorting.
    static std::vector<std::string> shownIds(const std::vector<std::shared_ptr<MainDataModel>>& rows) {
        std::vector<std::string> ids;
        for (const auto& lock : rows) ids.push_back(lock->Id.value_or(""));
        return ids;
    }
    // Taps the title of the search result showing the text (the list's row of it lies beneath).
    bool tapResult(const std::shared_ptr<MainViewController>& list, const std::string& text) {
        // Only visible cells are searched, and the title must match in full. The label is tapped
        // as a view, since tapping by text could hit the list beneath. False means that no visible
        // result has the title.
        for (const auto& cell : list->searchViewController()->SVCSearchResultTableView()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<MainTableViewCell>(cell);
                row && row->lockTitleLabel->text() == text)
                return ui.tap(row->lockTitleLabel);
        return false;
    }
    // Taps the head image of the row showing the text (the row's own action for a non-installer).
    bool tapHead(const std::shared_ptr<MainViewController>& list, const std::string& text) {
        // Finds the row by its full title but taps the image, because the image and the row have
        // separate actions.
        for (const auto& cell : list->lockTableView->visibleCells())
            if (auto row = std::dynamic_pointer_cast<MainTableViewCell>(cell);
                row && row->lockTitleLabel->text() == text)
                return ui.tap(row->headImgView);
        return false;
    }
};

}  // namespace

TEST_F(OlderHomeListTest, LoadsTheWholeListAsPageZeroAndForgetsTheCurrentLock) {
    // A current lock is stored first, so that its absence further down proves that the list
    // removed it.
    SaveUserDataHelp::saveUserMessage("5", "lock_id");
    auto list = openList();
    // With exactly one request sent, the form read below must be the one from the opening.
    ASSERT_EQ(count(kOlderListPath), 1);
    const auto& form = lastForms[kOlderListPath];
    // Page 0 with a size of 500 asks for the whole list at once, which is why no control for
    // further pages is expected below.
    EXPECT_EQ(form.at("current_page"), "0");
    EXPECT_EQ(form.at("page_size"), "500");
    EXPECT_EQ(form.at("user_id"), "7");
    EXPECT_EQ(form.at("phone_sn"), "SN");
    EXPECT_EQ(form.at("access_token"), SaveUserDataHelp::readUserText("token"));
    EXPECT_EQ(shownIds(list->dataArray), (std::vector<std::string>{"5", "6"}));
    EXPECT_TRUE(ui.exists("前门")) << ui.dump();
    EXPECT_TRUE(ui.exists("后门")) << ui.dump();
    EXPECT_FALSE(SaveUserDataHelp::readUserText("lock_id"));
    EXPECT_FALSE(nav->enablePanBackPopGesture());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // No paging is offered.
    EXPECT_FALSE(list->lockTableView->refreshControl(RefreshControl::Edge::Bottom));
    ASSERT_TRUE(ui.tap("drawerButton")) << ui.error();
    EXPECT_EQ(events().back(), "020101");
    // Outside a drawer the button records its event but opens nothing.
    EXPECT_EQ(nav->topViewController(), list);
    // Both add buttons lead to the add-lock screen.
    ASSERT_TRUE(ui.tap("addButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(topStandIn());
    EXPECT_EQ(topStandIn()->className(), "AddLockerVC");
    EXPECT_EQ(events().back(), "020701");
}

// Each pass takes away one of the three values and expects the load to be dropped before a request
// goes out.
TEST_F(OlderHomeListTest, WithoutIdentifierTokenOrUserIdNothingIsSent) {
    for (const char* key : {"uniqueIdentification", "token", "userId"}) {
        const auto kept = SaveUserDataHelp::readUserText(key);
        SaveUserDataHelp::removeUser(key);
        // The count is compared with its value just before the opening, so the passes do not
        // depend on each other.
        const auto before = count(kOlderListPath);
        auto list = openList();
        EXPECT_EQ(count(kOlderListPath), before) << key;
        // A load that is never sent must still end the refreshing, or the control would spin
        // forever.
        EXPECT_FALSE(list->lockTableView->refreshControl()->isRefreshing()) << key;
        nav->pop(false);
        ui.settle();
        // The value is put back so that the next pass lacks one key alone.
        SaveUserDataHelp::saveUserMessage(kept, key);
    }
}

TEST_F(OlderHomeListTest, AFailedRefreshShowsTheCachedRowsAndAnEmptySuccessTheEmptyState) {
    auto list = openList();
    KeyCMDModel command;
    // A stored key command for lock 5 is the second thing watched here: a failed refresh has to
    // leave it, an empty success has to remove it.
    command.key_id = "5";
    command.command = "AAAA";
    KeyCmdDB commands;
    commands.createDataBase();
    commands.updateKeyCMDWithKeyCMDModel(command);

    canned[kOlderListPath] = {{"rlt_code", "KX9999"}, {"rlt_msg", "系统繁忙"}};
    ASSERT_TRUE(reload(list));
    // The service gave 5, 6 and the cache gives 6, 5. The changed order shows that these rows were
    // read from the cache and are not simply the old ones left standing.
    EXPECT_EQ(shownIds(list->dataArray), (std::vector<std::string>{"6", "5"}));
    EXPECT_FALSE(list->lockTableView->tableFooterView());
    EXPECT_EQ(commands.getAllKeyCommands().size(), 1u);

    canned.erase(kOlderListPath);
    // The canned failure is removed and the path held, so the next request stays open until the
    // test answers it.
    hold(kOlderListPath);
    ASSERT_TRUE(ui.pullToRefresh());
    // An empty Json stands for a request that brought no usable answer. Unlike the reply with an
    // error code above, it leads to the network alert, but the rows stay as well.
    release(kOlderListPath, Json());
    waitLoaded(list);
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"网络请求出错了\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(shownIds(list->dataArray), (std::vector<std::string>{"6", "5"}));

    // A successful reply without rows is a true answer, not a failure, so the rows and the key
    // commands are both emptied and the cache is not shown.
    canned[kOlderListPath] = okReply({{"rows", Json::array()}});
    ASSERT_TRUE(reload(list));
    EXPECT_TRUE(list->dataArray.empty());
    EXPECT_TRUE(commands.getAllKeyCommands().empty());
    ASSERT_TRUE(list->lockTableView->tableFooterView());
    // The empty state sits in the table's footer, which is why the footer had to be absent while
    // cached rows were shown.
    EXPECT_EQ(list->addView->superview(), list->lockTableView->tableFooterView());
    EXPECT_EQ(list->addView->frame().size, (Size{200, 200}));
    EXPECT_TRUE(ui.exists("addLockerButton")) << ui.dump();
    ASSERT_TRUE(ui.tap("addLockerButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(topStandIn());
    EXPECT_EQ(topStandIn()->className(), "AddLockerVC");
}

// A refresh and a load-more overlap: the one asked for second is never sent (the list's URL is under
// way), so it says nothing and leaves the rows; the one under way brings its page.
TEST_F(OlderHomeListTest, OverlappingPagesShowNoFailureAndKeepTheRows) {
    auto list = openList();
    const std::vector<std::string> shown = {"5", "6"};
    ASSERT_EQ(shownIds(list->dataArray), shown);
    const std::function<void()> refresh = [&] { EXPECT_TRUE(ui.pullToRefresh()) << ui.error(); };
    // Called directly, since the list offers no control at its bottom edge to pull.
    const std::function<void()> loadMore = [&] { list->loadMoreData(2); };
    struct Case {
        const char* name;
        std::function<void()> underWay, second;
    };
    // Both orders are run, because whichever load comes second has to give way, be it the refresh
    // or the load-more.
    for (const auto& c : {Case{"a load-more under a refresh", refresh, loadMore},
                          Case{"a refresh under a load-more", loadMore, refresh}}) {
        SCOPED_TRACE(c.name);
        const auto sent = count(kOlderListPath);
        // Holding the reply keeps the first load under way while the second is asked for;
        // otherwise it could finish before the two overlap.
        hold(kOlderListPath);
        c.underWay();
        c.second();
        ui.settle();
        // One request for two loads shows that the second was not sent. The silent alert and the
        // unchanged rows then show that it was not treated as a failure either.
        EXPECT_EQ(count(kOlderListPath), sent + 1);
        EXPECT_EQ(ui.alertText(), "");
        EXPECT_EQ(shownIds(list->dataArray), shown);
        release(kOlderListPath);
        waitLoaded(list);
        EXPECT_EQ(ui.alertText(), "");
        // After the release the list must hold 5 and 6 once each, also when the page under way was
        // a load-more.
        EXPECT_EQ(shownIds(list->dataArray), shown);
    }
}

TEST_F(OlderHomeListTest, AnInstallerSelectsTheRowForTheOlderUnlockScreen) {
    lockInRange();
    BleService::sharedInstance();
    // The value "2" puts this test on the installer's way, where selecting the row opens the lock.
    // The next test does not set it, and there the same selection does nothing.
    SaveUserDataHelp::saveUserMessage("2", "installUser");
    canned[kOlderListPath] = okReply({{"rows", {olderRow("5", "前门"), olderRow("9", "旧门", 2000)}}});
    auto list = openList();
    // Outside the window: the alert, nothing opens.
    ASSERT_TRUE(ui.pickRow("旧门")) << ui.error();
    EXPECT_EQ(ui.alertText(), alert("您的授权已失效，无法执行查看钥匙详情操作！"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), list);
    ASSERT_TRUE(ui.pickRow("前门")) << ui.error();
    ui.settle();
    auto unlock = std::dynamic_pointer_cast<UnlockViewController>(nav->topViewController());
    ASSERT_TRUE(unlock) << ui.dump();
    ASSERT_TRUE(unlock->lockDataModel());
    EXPECT_EQ(unlock->lockDataModel()->Id, "5");
    EXPECT_EQ(unlock->lockDataModel()->lock_no, "10.0.2.5");
    // The event is searched for in the whole record instead of at its end, because further events
    // may follow it when the unlock screen opens.
    EXPECT_NE(std::find(events().begin(), events().end(), "040101"), events().end());
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "5");
    // The end of the window arrives as a number and is saved as its decimal text.
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerEndTime"), std::to_string(kFarFuture));
    // The selection has to be gone after the opening, so that no row is still marked when the user
    // comes back.
    EXPECT_FALSE(list->lockTableView->indexPathForSelectedRow());
}

TEST_F(OlderHomeListTest, AnyoneElseTapsTheHeadImageForTheOlderTabScreen) {
    canned[kOlderListPath] = okReply({{"rows", {olderRow("5", "前门"), olderRow("9", "旧门", 2000)}}});
    auto list = openList();
    ASSERT_TRUE(tapHead(list, "旧门")) << ui.dump();
    EXPECT_EQ(ui.alertText(), alert("您的授权已失效，无法执行查看钥匙详情操作！"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), list);
    // The event is recorded although the lock was refused, so it tells of the tap and not of an
    // opening.
    EXPECT_EQ(events().back(), "040201");
    // Selecting the row does nothing for a non-installer.
    ASSERT_TRUE(ui.pickRow("前门")) << ui.error();
    EXPECT_EQ(nav->topViewController(), list);

    ASSERT_TRUE(tapHead(list, "前门")) << ui.dump();
    ui.settle();
    ASSERT_TRUE(topStandIn()) << ui.dump();
    EXPECT_EQ(topStandIn()->className(), "MainTabberViewController");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "5");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "前门");
    // A blank model is filled from the saved properties, which shows that more than the id and the
    // remark was kept for the next screen.
    MainDataModel kept;
    ASSERT_TRUE(SaveUserDataHelp::readPropertiesValueForModel(&kept));
    EXPECT_EQ(kept.lock_no, "10.0.2.5");
}

TEST_F(OlderHomeListTest, InsideTheDrawerTheButtonTogglesAndScreensGoOnTheDrawersStack) {
    canned[kOlderListPath] = okReply({{"rows", {olderRow("5", "前门"), olderRow("6", "后门")}}});
    // The list is made directly instead of through open(), because it has to stand inside a
    // navigation controller of its own within the drawer before anything is pushed.
    auto list = std::dynamic_pointer_cast<MainViewController>(ScreenMakers::make("MainViewController"));
    ASSERT_TRUE(list);
    auto drawer = DrawerController::create(BaseNavigationController::create(list), ViewController::create());
    nav->push(drawer, false);
    waitLoaded(list);
    ASSERT_TRUE(ui.tap("drawerButton")) << ui.error();
    EXPECT_EQ(events().back(), "020101");
    // The same button that only recorded an event without a drawer now opens the left side.
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
    drawer->closeDrawer(false);

    ASSERT_TRUE(ui.tap("addButton")) << ui.error();
    // The top screen is asked of the outer stack, the one holding the drawer. A push on the list's
    // inner stack would not be found here.
    ASSERT_TRUE(topStandIn()) << ui.dump();
    EXPECT_EQ(topStandIn()->className(), "AddLockerVC");
    nav->popTo(drawer, false);
    ui.settle();

    // The search overlay lies over the whole container; a result opens on the drawer's stack.
    ASSERT_TRUE(ui.tap("searchBar")) << ui.error();
    auto overlay = list->searchViewController();
    ASSERT_TRUE(overlay);
    // The overlay belongs to the drawer and fills its bounds. As a child of the list it would
    // cover only the list's own area.
    EXPECT_EQ(overlay->parentViewController(), drawer);
    EXPECT_EQ(overlay->view()->frame(), drawer->view()->bounds());
    ASSERT_TRUE(ui.type("searchTextField", "后")) << ui.error();
    ASSERT_TRUE(tapResult(list, "后门")) << ui.dump();
    ui.settle();
    ASSERT_TRUE(topStandIn()) << ui.dump();
    EXPECT_EQ(topStandIn()->className(), "MainTabberViewController");
    // Opening a result must take the overlay off the drawer, or it would still lie there when the
    // user returns.
    EXPECT_FALSE(overlay->parentViewController());
}

TEST_F(OlderHomeListTest, EachObservedNotificationRefreshesOnce) {
    auto list = openList();
    // The running total is raised by one for each notification, so a missing load and a double one
    // both fail at the name that caused it.
    int loads = count(kOlderListPath);
    for (const char* name :
         {"bindLockSucessNotification", "delectKeyNotificationName", "cancleAccreditSuccessNotificationName",
          "changeLockerNameOrLockerRemarkSucessNotification", "newAccreditSuccessNotificationName",
          Application::kWillEnterForegroundNotification, Application::kDidBecomeActiveNotification}) {
        platform::NotificationCenter::defaultCenter().post(name);
        waitLoaded(list);
        EXPECT_EQ(count(kOlderListPath), ++loads) << name;
        // Page 0 shows that the notification started a fresh load and not a load of a further
        // page.
        EXPECT_EQ(lastForms[kOlderListPath].at("current_page"), "0") << name;
    }
    // Covered, the list no longer hears that it became active.
    nav->push(ViewController::create<BaseViewController>(), false);
    ui.settle();
    platform::NotificationCenter::defaultCenter().post(Application::kDidBecomeActiveNotification);
    ui.settle();
    // The total must stand still here, since a covered list has to ignore this notification.
    EXPECT_EQ(count(kOlderListPath), loads);
}

// --- The search overlay -------------------------------------------------------------------------

namespace {

// Keeps the reports in the order they arrive, so the tests can check their sequence and their
// number.
class RecordingSearchDelegate : public SearchDelegate {
  public:
    void searchTextDidChange(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Adds nothing to its base; it gives the overlay tests a suite name of their own while they use
// the same rows and helpers.
class SearchOverlayTest : public OlderHomeListTest {};

}  // namespace

TEST_F(SearchOverlayTest, ReportsEveryChangeOfItsOwnTextAndNothingWithoutADelegate) {
    auto overlay = ViewController::create<SearchViewController>();
    // The test holds its own pointer to the delegate, so the recorded texts can still be read
    // after the overlay has let go of it.
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    overlay->searchDelegate = delegate;
    // The overlay is hung into the navigation controller by hand, without a list behind it, so
    // what is reported comes from the overlay alone.
    nav->addChildViewController(overlay);
    overlay->view()->setFrame(nav->view()->bounds());
    nav->view()->addSubview(overlay->view());
    overlay->setSearchBarPlaceholder("搜索列表");
    ui.settle();
    EXPECT_EQ(overlay->searchTextField->placeholder, "搜索列表");
    ASSERT_TRUE(ui.type("searchTextField", "前门")) << ui.error();
    // Typing changes the field one character at a time, so two characters give two reports, each
    // with the whole text so far.
    EXPECT_EQ(delegate->texts, (std::vector<std::string>{"前", "前门"}));

    // Any text field's change reports the search field's text.
    auto other = nav->view()->add<TextField>({0, 400, 200, 40}, "otherField");
    ASSERT_TRUE(ui.type("otherField", "x")) << ui.error();
    // The "x" went into the other field, but the report carries the search field's unchanged text.
    EXPECT_EQ(delegate->texts.back(), "前门");

    overlay->searchDelegate.reset();
    const auto reports = delegate->texts.size();
    ASSERT_TRUE(ui.type("searchTextField", "1")) << ui.error();
    // Without a delegate the typing must go through and report nothing, so the number of texts
    // stays as it was.
    EXPECT_EQ(delegate->texts.size(), reports);

    overlay->setActive(true);
    EXPECT_TRUE(overlay->searchTextField->isFirstResponder());
    // Cancelling has to undo everything the opening set up: the active state, the focus of the
    // field, the view and the tie to the parent. A leftover parent would keep the overlay among
    // its children.
    ASSERT_TRUE(ui.tap("cancelSearch")) << ui.error();
    EXPECT_FALSE(overlay->isActive());
    EXPECT_FALSE(overlay->searchTextField->isFirstResponder());
    EXPECT_FALSE(overlay->view()->superview());
    EXPECT_FALSE(overlay->parentViewController());
    EXPECT_FALSE(ui.exists("searchResultTableView"));
}

TEST_F(SearchOverlayTest, TheListSearchesItsRowsAndAResultOpensAfterTheKeyTimeCheck) {
    // Two titles begin with 前 and one of these has a closed window, so the same rows serve the
    // narrowing of the search and the refusal.
    canned[kOlderListPath] =
        okReply({{"rows", {olderRow("5", "前门"), olderRow("6", "后门"), olderRow("9", "前厅", 2000)}}});
    auto list = openList();
    ASSERT_TRUE(ui.tap("searchBar")) << ui.error();
    auto overlay = list->searchViewController();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentViewController(), nav);
    EXPECT_EQ(overlay->view()->frame(), nav->view()->bounds());
    EXPECT_TRUE(overlay->isActive());
    EXPECT_EQ(overlay->searchTextField->placeholder, "搜索列表");
    ASSERT_TRUE(ui.type("searchTextField", "前")) << ui.error();
    EXPECT_EQ(shownIds(list->searchResults()), (std::vector<std::string>{"5", "9"}));
    // The new character is added to the field, so the keyword is now 前厅 and the results shrink
    // from 5 and 9 to 9.
    ASSERT_TRUE(ui.type("searchTextField", "厅")) << ui.error();
    EXPECT_EQ(shownIds(list->searchResults()), (std::vector<std::string>{"9"}));

    // The result outside its window is refused, as a row would be.
    ASSERT_TRUE(tapResult(list, "前厅")) << ui.dump();
    EXPECT_EQ(ui.alertText(), alert("您的授权已失效，无法执行查看钥匙详情操作！"));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), list);

    // The refusal left the overlay in place, so the search goes on in the same field. It has to be
    // cleared first, or the keyword would be 前厅后 and match none of the rows.
    ASSERT_TRUE(ui.clear("searchTextField")) << ui.error();
    ASSERT_TRUE(ui.type("searchTextField", "后")) << ui.error();
    ASSERT_TRUE(tapResult(list, "后门")) << ui.dump();
    ui.settle();
    ASSERT_TRUE(topStandIn()) << ui.dump();
    EXPECT_EQ(topStandIn()->className(), "MainTabberViewController");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "6");
    // The veil went with the opening.
    EXPECT_FALSE(overlay->parentViewController());

    // A new search detaches nothing left over and starts empty.
    nav->pop(false);
    ui.settle();
    ASSERT_TRUE(ui.tap("searchBar")) << ui.error();
    // The test still holds the first overlay, so its address cannot be used again and different
    // pointers really mean a new object.
    EXPECT_NE(list->searchViewController(), overlay);
    // The results of the last search must not show through before the first character is typed.
    EXPECT_TRUE(list->searchResults().empty());
}
