// The tester's lock list and its test menu through the driver: the whole list in one request, the
// cached locks after a failure, the current lock kept while testing and forgotten after, and the
// menu's rows opening their screens by name with what each is given.
#include "tests/Classes/ViewControllers/Test/TestToolsFixture.h"

#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Test/BLTCMainListTestViewCtr.h"
#include "Classes/ViewControllers/Test/BLTCTestCountVC.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace test_tools_test;

namespace {

// The fixture's request counts, last forms, canned replies and held replies are looked up by this
// same string, so a call that spells the path otherwise would look at another entry.
constexpr const char* kListPath = "blm/lock/list.do";

class TesterLockListTest : public TestToolsTest {
  protected:
    // Opening the screen starts its first load, so this returns after that load has ended. It also
    // returns when no request goes out, because it waits for the spinner to stop and not for a
    // reply.
    std::shared_ptr<BLTCMainListTestViewCtr> openList() {
        auto list = open<BLTCMainListTestViewCtr>("BLTCMainListTestViewCtr");
        waitLoaded(list);
        return list;
    }
    // The refresh control is what tells that a load has ended, whether it brought locks, was
    // refused or failed. Settling afterwards lets the table finish updating before a test reads
    // it.
    void waitLoaded(const std::shared_ptr<BLTCMainListTestViewCtr>& list) {
        ui.waitUntil([&] { return !list->lockTableView->refreshControl()->isRefreshing(); });
        ui.settle();
    }
    // False means that the pull itself could not be made. A refused reply still gives true, so
    // callers check the outcome on the list.
    bool reload(const std::shared_ptr<BLTCMainListTestViewCtr>& list) {
        if (!ui.pullToRefresh()) return false;
        waitLoaded(list);
        return true;
    }
    // Reads the list's data and not the drawn rows. A lock without an Id gives an empty string, so
    // the result keeps one entry for each lock and a missing Id shows up in a comparison.
    static std::vector<std::string> shownIds(const BLTCMainListTestViewCtr& list) {
        std::vector<std::string> ids;
        for (const auto& lock : list.dataArray) ids.push_back(lock->Id.value_or(""));
        return ids;
    }
};

}  // namespace

TEST_F(TesterLockListTest, LoadsTheWholeListAsPageZeroOfFiveHundred) {
    auto list = openList();
    ASSERT_EQ(count(kListPath), 1);
    // The count was asserted to be 1 first, so this form belongs to the one request that opening
    // the list made.
    const auto& form = lastForms[kListPath];
    EXPECT_EQ(form.at("current_page"), "0");
    EXPECT_EQ(form.at("page_size"), "500");
    EXPECT_EQ(form.at("user_id"), "7");
    EXPECT_EQ(form.at("phone_sn"), "SN");
    // The token is compared with the stored one instead of a fixed text, so the check holds for
    // whatever value signing in left there.
    EXPECT_EQ(form.at("access_token"), SaveUserDataHelp::readUserText("token"));
    EXPECT_EQ(list->currentpage, 0);
    EXPECT_EQ(shownIds(*list), (std::vector<std::string>{"5", "6"}));
    const auto dump = ui.dump();
    for (const char* text : {"门锁测试列表", "前门", "后门"})
        EXPECT_NE(dump.find(text), std::string::npos) << dump;
    EXPECT_EQ(dump.find("(refreshing)"), std::string::npos) << dump;
    // The drawer button is counted; the pan-back swipe stays off while the list shows.
    ASSERT_TRUE(ui.tap("drawerButton")) << ui.error();
    // This looks at the last event recorded, so nothing that counts an event may come between the
    // tap and this line.
    EXPECT_EQ(events().back(), "020101");
    EXPECT_FALSE(nav->enablePanBackPopGesture());
}

TEST_F(TesterLockListTest, AFailedReplyShowsTheLocksTheLastGoodOneCached) {
    auto list = openList();
    // The server refuses, then the transfer fails (with its dialog).
    canned[kListPath] = {{"rlt_code", "KX9999"}, {"rlt_msg", "系统繁忙"}};
    ASSERT_TRUE(reload(list));
    // The good reply listed 5 and then 6. The reversed order shows that the rows were read from
    // the cache and are not the earlier ones left in place.
    EXPECT_EQ(shownIds(*list), (std::vector<std::string>{"6", "5"}));  // the cache's order, Id descending
    EXPECT_TRUE(ui.exists("前门")) << ui.dump();

    // The canned refusal has to go before the path is held. The pull is made directly because
    // reload() would wait for the spinner before release() had answered the request; releasing it
    // with a null Json makes the transfer fail.
    canned.erase(kListPath);
    hold(kListPath);
    ASSERT_TRUE(ui.pullToRefresh());
    release(kListPath, Json());
    waitLoaded(list);
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"网络请求出错了\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(shownIds(*list), (std::vector<std::string>{"6", "5"}));
}

// Success with no rows differs from a failure: the table is emptied, and the two locks cached by
// the first load are not brought back.
TEST_F(TesterLockListTest, AGoodEmptyReplyLeavesAnEmptyTable) {
    auto list = openList();
    canned[kListPath] = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", {{"rows", Json::array()}}}};
    ASSERT_TRUE(reload(list));
    EXPECT_TRUE(list->dataArray.empty());
    EXPECT_FALSE(ui.exists("前门")) << ui.dump();
}

TEST_F(TesterLockListTest, ReloadsOnItsFourNotifications) {
    auto list = openList();
    int loads = count(kListPath);
    for (const char* name :
         {"bindLockSucessNotification", "delectKeyNotificationName",
          "changeLockerNameOrLockerRemarkSucessNotification", "ApplicationWillEnterForeground"}) {
        platform::NotificationCenter::defaultCenter().post(name);
        waitLoaded(list);
        // The expected total grows by one for each name, from 1 after opening to 2, 3, 4 and 5, so
        // a notification that loads twice or not at all fails under its own name.
        EXPECT_EQ(count(kListPath), ++loads) << name;
        EXPECT_EQ(lastForms[kListPath].at("current_page"), "0") << name;
    }
    // This name must not cause a load, so the total stays where the four others left it.
    platform::NotificationCenter::defaultCenter().post("kBackLockerListViewNotification");
    ui.settle();
    EXPECT_EQ(count(kListPath), loads);
}

TEST_F(TesterLockListTest, WithoutAStoredLoginNothingIsSent) {
    // The login that SetUp stored is removed before the list opens, because opening is what starts
    // the load. The spinner must stop here too, although no reply will come to stop it.
    SaveUserDataHelp::removeUser("userId");
    auto list = openList();
    EXPECT_EQ(count(kListPath), 0);
    EXPECT_TRUE(list->dataArray.empty());
    EXPECT_FALSE(list->lockTableView->refreshControl()->isRefreshing());
}

TEST_F(TesterLockListTest, ATapMakesTheLockCurrentThenOpensItsMenu) {
    auto list = openList();
    ASSERT_TRUE(ui.pickRow("前门")) << ui.error();
    auto menu = std::dynamic_pointer_cast<BLTCTestCountVC>(nav->topViewController());
    ASSERT_TRUE(menu);
    const std::pair<const char*, const char*> stored[] = {{"lock_id", "5"},          {"remark_name", "前门"},
                                                          {"status", "20"},          {"allow_auth", "Y"},
                                                          {"lock_name", "10.0.2.1"}, {"lock_no", "10.0.2.1"}};
    for (const auto& [key, value] : stored) EXPECT_EQ(SaveUserDataHelp::readUserText(key), value) << key;
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerStratTime"), list->dataArray[0]->auth_time_start);
    EXPECT_EQ(SaveUserDataHelp::readUserText("lockerEndTime"), list->dataArray[0]->auth_time_end);
    // The key is absent altogether, which differs from being stored as an empty text.
    EXPECT_FALSE(SaveUserDataHelp::readUserText("authorUserRemark"));  // the lock has no user remark
    // Besides the separate texts, the whole model is stored. It is read back into a fresh object
    // so that the check depends on the store and not on the list's copy.
    MainDataModel kept;
    ASSERT_TRUE(SaveUserDataHelp::readPropertiesValueForModel(&kept));
    EXPECT_EQ(kept.lock_no, "10.0.2.1");
    // Pointers are compared here: the menu holds the very object of the list's row, not a copy of
    // it.
    ASSERT_EQ(menu->dataModel(), list->dataArray[0]);
    EXPECT_TRUE(menu->isViewInWindow());
    EXPECT_TRUE(nav->enablePanBackPopGesture());
    EXPECT_FALSE(list->lockTableView->indexPathForSelectedRow());
}

TEST_F(TesterLockListTest, LeavingTheListForGoodForgetsTheCurrentLock) {
    // The inner block drops the test's own strong pointers to the list. Kept longer, they would
    // hold the screen alive and expired() could not tell whether popping it released it.
    std::weak_ptr<BLTCMainListTestViewCtr> weak;
    {
        auto list = openList();
        weak = list;
        ASSERT_TRUE(ui.pickRow("后门")) << ui.error();
        ui.settle();
    }
    // Back from the menu: the list is still there and so is the lock.
    nav->pop(true);
    ui.settle();
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "6");
    EXPECT_FALSE(nav->enablePanBackPopGesture());

    // The first pop only uncovered the list and kept the lock; this one removes the list itself,
    // and the stored lock must go with it.
    nav->pop(true);
    ui.settle();
    EXPECT_TRUE(weak.expired());
    for (const char* key : {"lock_id", "lock_no", "lock_name", "allow_auth", "remark_name", "lockerStratTime",
                            "lockerEndTime", "BaseModelKey"})
        EXPECT_FALSE(SaveUserDataHelp::readUserMessage(key)) << key;
}

// --- The test menu ----------------------------------------------------------------------------

namespace {

// Here the menu is opened without the list, so its rows are tested on a lock the test makes
// itself.
class TestMenuTest : public TestToolsTest {
  protected:
    // Stand-ins under the names of the screens another feature builds, keeping what they are given.
    void standInFor(const std::string& className) {
        // Registering under a name already taken replaces its maker, as happens for
        // InstallerBandLockInfoVC, which the fixture registers. The name is captured by value
        // because the maker runs after this function has returned.
        ScreenMakers::registerMaker(className, [className](const Json& options) {
            return ViewController::create<StandInViewController>(className, className, options);
        });
    }
    std::shared_ptr<BLTCTestCountVC> openMenu() {
        auto lock = std::make_shared<MainDataModel>();
        // The value under "id" lands in the model's Id and reads back as "Id" in the options
        // checked below.
        lock->setValuesForKeys(
            {{"id", "5"}, {"lock_no", "10.0.2.1"}, {"remark_name", "前门"}, {"status", "20"}});
        auto menu = ViewController::create<BLTCTestCountVC>();
        menu->setDataModel(lock);
        nav->push(menu, true);
        ui.settle();
        return menu;
    }
    // Taps the row and returns what is on top then, popping it again.
    ViewControllerPtr openRow(const std::string& row) {
        if (!ui.pickRow(row)) return nullptr;
        ui.settle();
        // The returned pointer keeps the screen alive after the pop, so the caller can still read
        // its options.
        auto top = nav->topViewController();
        // If the row opened nothing, the menu itself is on top and must stay there for the next
        // row. Null is returned just when the row could not be tapped.
        if (top->className() != "BLTCTestCountVC") {
            nav->pop(false);
            ui.settle();
        }
        return top;
    }
};

}  // namespace

TEST_F(TestMenuTest, ItsRowsOpenTheirScreensWithWhatEachNeeds) {
    for (const char* name :
         {"GetUnlockHistoryViewCtr", "AutoUnlockVC", "UpdateSoftVersionVC", "InstallerBandLockInfoVC"})
        standInFor(name);
    auto menu = openMenu();
    // The rows carry the class names themselves, which is why openRow() is given the same strings
    // the makers are registered under.
    EXPECT_EQ(menu->dataArray,
              (std::vector<std::vector<std::string>>{{"GetUnlockHistoryViewCtr"},
                                                     {"BLTCUnlockCountTestVC", "AutoUnlockVC",
                                                      "UpdateSoftVersionVC", "InstallerBandLockInfoVC"}}));

    auto history = std::dynamic_pointer_cast<StandInViewController>(openRow("GetUnlockHistoryViewCtr"));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->options(), (Json{{"dataModel", menu->dataModel()->textValues()}}));
    EXPECT_EQ(history->options()["dataModel"]["lock_no"], "10.0.2.1");
    EXPECT_EQ(history->options()["dataModel"]["Id"], "5");

    auto firmware = std::dynamic_pointer_cast<StandInViewController>(openRow("UpdateSoftVersionVC"));
    ASSERT_TRUE(firmware);
    // The lock's lock_no travels as ipString and its Id as lockId; the model itself is not passed
    // to this screen.
    EXPECT_EQ(firmware->options(), (Json{{"ipString", "10.0.2.1"}, {"lockId", "5"}}));

    for (const char* name : {"AutoUnlockVC", "InstallerBandLockInfoVC"}) {
        auto screen = std::dynamic_pointer_cast<StandInViewController>(openRow(name));
        ASSERT_TRUE(screen) << name;
        EXPECT_EQ(screen->options(), Json::object()) << name;
    }
    auto counters = openRow("BLTCUnlockCountTestVC");
    ASSERT_TRUE(counters);
    EXPECT_EQ(counters->className(), "BLTCUnlockCountTestVC");
    EXPECT_FALSE(menu->tableView->indexPathForSelectedRow());
}

TEST_F(TestMenuTest, ANameNoMakerAnswersOpensNothing) {
    auto menu = openMenu();
    // The test before registers a maker under this very name. One left over would open a screen
    // and defeat the case, so its absence is asserted first.
    ASSERT_FALSE(ScreenMakers::has("UpdateSoftVersionVC"));
    ASSERT_TRUE(ui.pickRow("UpdateSoftVersionVC")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), menu);
    EXPECT_FALSE(menu->tableView->indexPathForSelectedRow());
    // Its back button pops it.
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_NE(nav->topViewController(), menu);
}

TEST_F(TestMenuTest, MadeByNameItTakesTheLockFromItsOptions) {
    auto menu =
        open<BLTCTestCountVC>("BLTCTestCountVC", {{"dataModel", {{"Id", "6"}, {"lock_no", "10.0.2.2"}}}});
    // The nested object in the options becomes the menu's model, with no call to setDataModel().
    ASSERT_TRUE(menu && menu->dataModel());
    EXPECT_EQ(menu->dataModel()->Id, "6");
    EXPECT_EQ(menu->optionsForScreen("UpdateSoftVersionVC"),
              (Json{{"ipString", "10.0.2.2"}, {"lockId", "6"}}));
    // Without a lock its rows hand nothing on.
    auto bare = open<BLTCTestCountVC>("BLTCTestCountVC");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->optionsForScreen("UpdateSoftVersionVC"), Json::object());
}
