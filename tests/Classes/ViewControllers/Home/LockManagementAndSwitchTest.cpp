// The lock management list's routing table and the proximity switch through the driver.
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/ViewControllers/Home/HFAddLockerViewCtr.h"
#include "Classes/ViewControllers/Home/HFMorvaneHomeViewCtr.h"
#include "Classes/ViewControllers/Home/HFReactionOpenDoorViewController.h"
#include "Classes/ViewControllers/Home/UnlockViewController.h"
#include "tests/Classes/ViewControllers/Home/OlderScreensTestSupport.h"

using namespace older_test;

namespace {

// The same path keys the canned reply and the request count, so the reload check in the last list
// test counts the very requests this reply answers.
constexpr const char* kManagedListPath = "lock/list.do";

Json managedRow(const std::string& id, const std::string& kind) {
    return {{"lock_id", id},
            {"lock_no", "10.0.2." + id},
            {"lock_kind", kind},
            {"remark_name", "门" + id},
            {"auth_type", "20"},
            {"auth_time_start", "1000"},
            {"auth_time_end", "4102444800000"}};
}

class LockManagementTest : public OlderScreensTest {
  protected:
    // Opens the list with the rows the service gives and waits until it has routed.
    std::shared_ptr<HFAddLockerViewCtr> openManagement(const Json& rows) {
        // The reply has to be in place before the screen opens, because opening already starts the
        // load.
        canned[kManagedListPath] = okReply({{"rows", rows}});
        auto screen = open<HFAddLockerViewCtr>("HFAddLockerViewCtr");
        // The end of refreshing means the reply was handled; the settling after it lets the push
        // that routing causes finish. The returned screen may therefore already be covered by
        // another one.
        ui.waitUntil([&] { return !screen->tableVIew->refreshControl()->isRefreshing(); });
        ui.settle();
        return screen;
    }
};

}  // namespace

// Neither row of the list has the id 6, so a 6 found on the unlock screen or in the saved data can
// come only from the stored lock. Both rows are of kind 2, which shows that the list's kinds did
// not decide the way.
TEST_F(LockManagementTest, AStoredFirstUsedLockOfKindOneOpensTheOlderUnlockScreenWhateverTheList) {
    auto stored = lockRow("6", "1");
    stored->remark_name = "后门";
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentFirstUsedLockerData(stored);
    auto screen = openManagement({managedRow("5", "2"), managedRow("7", "2")});
    EXPECT_EQ(screen->title(), "门锁管理");
    // The cast yields null when another screen is on top, and the assertion then stops the test
    // before the pointer is used.
    auto unlock = std::dynamic_pointer_cast<HFMorvaneHomeViewCtr>(nav->topViewController());
    ASSERT_TRUE(unlock) << ui.dump();
    EXPECT_EQ(unlock->viewType, 1);
    ASSERT_TRUE(unlock->lockDataModel());
    EXPECT_EQ(unlock->lockDataModel()->Id, "6");
    EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "6");
    EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "后门");
    ASSERT_TRUE(SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData());
    EXPECT_EQ(SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData()->Id, "6");
    // Only one screen was pushed, though both the pull and the appearance loaded.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

// With nothing stored, a sole lock of kind 2 opens the tab screen and becomes the first-used lock.
// A sole lock of kind 1 or a list of two opens the lock list and stores nothing.
TEST_F(LockManagementTest, ARoutingTableForTheListWithoutAStoredLock) {
    struct Case {
        const char* name;
        Json rows;
        const char* opens;
    };
    const Case cases[] = {
        {"one lock of kind 2", Json::array({managedRow("5", "2")}), "HFMainTabberViewCtr"},
        {"one lock of kind 1", Json::array({managedRow("6", "1")}), "HFLockerListViewCtr"},
        {"two locks", Json::array({managedRow("5", "2"), managedRow("6", "1")}), "HFLockerListViewCtr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case with a sole lock of kind 2 stores lock 5 as first-used. Without this removal
        // the next case would start with a stored lock and take the other route.
        SaveUserDataHelp::sharedLockDataHelper()->removeCurrentFirstUsedLockerData();
        auto screen = openManagement(c.rows);
        auto top = nav->topViewController();
        // A screen that has not routed would make the checks below look at the management screen
        // itself, so the test ends here in that case.
        ASSERT_NE(top, screen) << ui.dump();
        // The tab screen is recognised by its type, the lock list by its class name, hence the two
        // branches.
        const bool tabs = std::string(c.opens) == "HFMainTabberViewCtr";
        if (tabs)
            EXPECT_TRUE(std::dynamic_pointer_cast<HFMainTabberViewCtr>(top));
        else
            EXPECT_EQ(top->className(), c.opens);
        if (auto list = topStandIn(); list && std::string(c.opens) == "HFLockerListViewCtr") {
            // The options are compared as a whole, so an additional key fails just as a missing
            // one does.
            EXPECT_EQ(list->options(), (Json{{"hideBackButton", true}}));
        }
        auto firstUsed = SaveUserDataHelp::sharedLockDataHelper()->getCurrentFirstUsedLockerData();
        if (tabs) {
            ASSERT_TRUE(firstUsed);
            EXPECT_EQ(firstUsed->Id, "5");
        } else {
            EXPECT_FALSE(firstUsed);
        }
        // Each case pushes two screens. Going back to the root gives the next case the same
        // starting stack.
        nav->popToRoot(false);
        ui.settle();
    }
}

// An empty list routes nowhere and leaves the management screen on top. Its button then pushes two
// screens, the lock list and the help over it, so going back from the help leads to the list.
TEST_F(LockManagementTest, NoLockShowsTheInvitationWhoseButtonLeadsToAdding) {
    SaveUserDataHelp::sharedLockDataHelper()->removeCurrentFirstUsedLockerData();
    auto screen = openManagement(Json::array());
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(screen->addNewLocker);
    EXPECT_TRUE(ui.exists("添加新门锁")) << ui.dump();
    ASSERT_TRUE(ui.tap("addNewLockerButton")) << ui.error();
    ui.settle();
    const auto stack = nav->viewControllers();
    // This also guards the index size() - 2 on the next line.
    ASSERT_GE(stack.size(), 4u);
    EXPECT_EQ(stack[stack.size() - 2]->className(), "HFLockerListViewCtr");
    EXPECT_EQ(stack.back()->className(), "HFAddLockerHelpViewCtr");
    // A lock bound meanwhile reloads the list.
    const auto loads = count(kManagedListPath);
    // Two screens cover the management screen by now, yet it has to hear the notification. The
    // count is compared with the one taken just before, since opening may load more than once.
    platform::NotificationCenter::defaultCenter().post("bindLockSucessNotification");
    ui.settle();
    EXPECT_EQ(count(kManagedListPath), loads + 1);
}

// --- The proximity switch ------------------------------------------------------------------------

namespace {

class ReactionSwitchTest : public OlderScreensTest {
  protected:
    std::shared_ptr<HFReactionOpenDoorViewController> openSwitch() {
        return open<HFReactionOpenDoorViewController>("HFReactionOpenDoorViewController");
    }
    // False stands both for a switch that is off and for one that is not found; true also proves
    // that the switch is on the screen.
    bool switchOn() {
        auto control = ui.find<Switch>("selectSwitch-感应开门");
        return control && control->isOn();
    }
};

}  // namespace

TEST_F(ReactionSwitchTest, NothingStoredIsOnWithTheFooterAndOffStoresZeroAndHidesIt) {
    // A removed key is the state before the user ever touched the switch, which has to read as on.
    SaveUserDataHelp::removeUser(HFReactionOpenDoorViewController::kStateKey);
    auto screen = openSwitch();
    EXPECT_EQ(screen->title(), "感应开门");
    EXPECT_TRUE(switchOn());
    EXPECT_EQ(screen->reactionOpenDoorTableView->tableFooterView(), screen->footBackView);
    // The tap flips the switch, writes the text "0" under the state key and takes the footer away
    // at once, without leaving the screen.
    ASSERT_TRUE(ui.tap("selectSwitch-感应开门")) << ui.error();
    EXPECT_EQ(SaveUserDataHelp::readUserText(HFReactionOpenDoorViewController::kStateKey), "0");
    EXPECT_FALSE(screen->reactionOpenDoorTableView->tableFooterView());
    EXPECT_FALSE(switchOn());
    nav->pop(false);
    ui.settle();

    // A second screen object can know the off state only from the stored "0", so this proves that
    // the value is read back on opening.
    auto again = openSwitch();
    EXPECT_FALSE(switchOn());
    EXPECT_FALSE(again->reactionOpenDoorTableView->tableFooterView());
    ASSERT_TRUE(ui.tap("selectSwitch-感应开门")) << ui.error();
    EXPECT_EQ(SaveUserDataHelp::readUserText(HFReactionOpenDoorViewController::kStateKey), "1");
    EXPECT_EQ(again->reactionOpenDoorTableView->tableFooterView(), again->footBackView);
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_NE(nav->topViewController(), again);
}

TEST_F(ReactionSwitchTest, ABlankValueCountsAsOn) {
    for (const char* stored : {"", " ", "1"}) {
        SaveUserDataHelp::saveUserMessage(stored, HFReactionOpenDoorViewController::kStateKey);
        // A stored single space reads as "1", just as a stored "1" does. The brackets in the
        // message make a blank value visible when a case fails.
        EXPECT_EQ(
            HFReactionOpenDoorViewController::readNotNullStr(HFReactionOpenDoorViewController::kStateKey),
            "1")
            << "[" << stored << "]";
    }
    // An explicit "0" must survive the same reading, otherwise the switch could never stay off.
    SaveUserDataHelp::saveUserMessage("0", HFReactionOpenDoorViewController::kStateKey);
    openSwitch();
    EXPECT_FALSE(switchOn());
}
