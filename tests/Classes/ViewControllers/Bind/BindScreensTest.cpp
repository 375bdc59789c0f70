// The add-lock screens through the driver: the help page, the search list and its status filter, the
// ring's 1,493 ticks, the name pop-up, a bind and where each type of lock goes next, and the ways on
// from the lock-added screen.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/HFMainTabberViewCtr.h"
#include "Classes/ViewControllers/Bind/HFAddLockerHelpViewCtr.h"
#include "Classes/ViewControllers/Bind/HFSettingWIFIViewCtr.h"
#include "Classes/ViewControllers/LockSettings/HFWIFISettingHelpViewCtr.h"
#include "Classes/Views/HFSearchLockerListCell.h"

using namespace bind_test;

namespace {

class BindScreensTest : public BindTest {
  protected:
    // Taps the row, keeps or types the remark and confirms; the result dialog's text, dismissed.
    std::string bindRow(const std::string& address, const std::optional<std::string>& remark = std::nullopt) {
        // Failures are returned as text instead of asserted. The callers look for the expected
        // message in the result, so a failed tap fails their check and can be printed with its
        // cause.
        if (!ui.pickRow(address)) return "pick: " + ui.error();
        ui.settle();
        // No value keeps the name the pop-up proposes, while an empty string clears the field and
        // types nothing. The two lead to different remarks.
        if (remark) {
            ui.clear("renameTF");
            if (!remark->empty()) ui.type("renameTF", *remark);
        }
        if (!ui.tap("确定")) return "tap: " + ui.error();
        if (!ui.waitUntil([&] { return !ui.alertText().empty(); }, 120)) return "no dialog";
        // Read before the button is pressed, since the text goes away with the dialog.
        const auto text = ui.alertText();
        ui.pressAlert("确定");
        ui.settle();
        return text;
    }
    bool listed(const HFSearchAndAddLockerViewCtr& screen, const std::string& address) {
        const auto shown = rows(screen);
        return std::find(shown.begin(), shown.end(), address) != shown.end();
    }
};

}  // namespace

TEST_F(BindScreensTest, TheHelpPageOpensTheSearch) {
    // Two screen names lead to the same class and title; the page made must still answer with the
    // name it was asked for.
    const std::pair<const char*, const char*> pages[] = {{"HFAddLockerHelpViewCtr", "添加门锁"},
                                                         {"HFAddGatewayViewCtr", "添加门锁"}};
    for (const auto& [name, title] : pages) {
        auto page = std::dynamic_pointer_cast<HFAddLockerHelpViewCtr>(ScreenMakers::make(name));
        ASSERT_TRUE(page) << name;
        EXPECT_EQ(page->className(), name);
        // The list screen lies at the bottom, as in the app, with the page pushed on top. A new
        // stack per name keeps the two rounds apart.
        nav = HFBaseNavigationController::create(ViewController::create<HFLockerListViewCtr>());
        show(nav);
        nav->push(page, false);
        ui.settle();
        EXPECT_EQ(page->title(), title);
        auto& table = *page->tableView;
        EXPECT_EQ(page->numberOfSections(table), 3);
        EXPECT_EQ(page->heightForRow(table, {0, 0}), 236);
        EXPECT_EQ(page->heightForRow(table, {1, 0}), 264);
        EXPECT_EQ(page->heightForRow(table, {2, 0}), 80);
        EXPECT_EQ(page->heightForHeader(table, 0), 7);
        EXPECT_EQ(page->heightForHeader(table, 1), 0);
        ASSERT_TRUE(ui.pickRow(HFAddLockerHelpViewCtr::kStartTitle)) << ui.error();
        ui.settle();
        EXPECT_EQ(topClass(), "HFSearchAndAddLockerViewCtr");
        // Held weakly, so that the test itself does not keep the search alive and the check after
        // going back means something.
        std::weak_ptr<ViewController> search = nav->topViewController();
        // Lets the search get under way first: what it starts is what could still hold it after it
        // has been left.
        runFor(1);
        ASSERT_TRUE(ui.tap("back")) << ui.error();
        ui.settle();
        EXPECT_EQ(nav->topViewController(), page);
        // Left, the search is freed: nothing it started holds it.
        EXPECT_TRUE(search.expired());
    }
}

// Seven devices are in range and five may be listed. The gateway and the lock the service does not
// know are left out, two can be added and three are installed. They are put in range mixed, so
// sorting by status shows.
TEST_F(BindScreensTest, TheListShowsAddableLocksFirstAndLeavesOthersOut) {
    for (const auto& [address, type] : std::vector<std::pair<const char*, int>>{{kFactory16, 16},
                                                                                {kFixed20, 1},
                                                                                {kFixed99, 16},
                                                                                {kBound, 16},
                                                                                {kFixed30, 1},
                                                                                {kGateway, 160},
                                                                                {kUnknown, 1}})
        addLock(address, type);
    auto screen = openSearch();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.waitUntil([&] { return screen->locks().size() == 5; }, 10)) << ui.dump();
    // Each group in the order the scan first heard its locks.
    std::vector<std::string> addable, installed;
    // The order inside a group is taken from the scan itself, because locks need not be heard in
    // the order they were added to the radio.
    for (const auto& device : BleService::sharedInstance()->devicesForScaned()) {
        const auto& a = device->ipString;
        if (a == kFactory16 || a == kFixed99) addable.push_back(a);
        if (a == kBound || a == kFixed20 || a == kFixed30) installed.push_back(a);
    }
    auto expected = addable;
    // All addable locks come before all installed ones, which makes rows 0 and 1 addable and rows
    // 2 to 4 installed.
    expected.insert(expected.end(), installed.begin(), installed.end());
    EXPECT_EQ(rows(*screen), expected);

    auto& table = *screen->lockerListTableView;
    for (int row = 0; row < 5; ++row) {
        // Asks the screen for each cell as the table would, then checks its text and that title
        // and action share the color of the lock's status.
        auto cell = std::static_pointer_cast<HFSearchLockerListCell>(screen->cellForRow(table, {0, row}));
        const bool isAddable = row < 2;
        SCOPED_TRACE(cell->lockTitleLabel->text());
        EXPECT_EQ(cell->actionLabel->text(), isAddable ? "添加" : "已安装");
        EXPECT_EQ(cell->actionLabel->textColor, HFColorsHelper::colorForType(isAddable ? 1 : 3));
        EXPECT_EQ(cell->lockTitleLabel->textColor, cell->actionLabel->textColor);
    }
    EXPECT_EQ(screen->heightForRow(table, {0, 0}), 40);
    EXPECT_EQ(screen->heightForHeader(table, 0), 55);

    // An installed lock takes no tap; the search goes on.
    ASSERT_TRUE(ui.pickRow(kBound)) << ui.error();
    ui.settle();
    // No name pop-up and a ring still turning: a tap on an installed row neither starts a bind nor
    // stops the search, as a tap on an addable one does.
    EXPECT_FALSE(ui.exists("HFLockerRenameView"));
    EXPECT_TRUE(screen->isProgressRunning());
}

// Only one status request is open at a time. A lock heard meanwhile waits for the reply and then
// goes into a second request, so it is neither lost nor asked for in parallel.
TEST_F(BindScreensTest, ALockHeardWhileTheStatusIsAskedIsAskedForAfterTheReply) {
    addLock(kFactory16, 16);
    hold("lock/qry_status.do");
    auto screen = openSearch();
    // The first request must have arrived, carrying the first lock alone, before the second lock
    // comes into range.
    ASSERT_TRUE(runUntil([&] { return !held["lock/qry_status.do"].empty(); }, 10));
    addLock(kFactory1, 1);
    // Time enough for the scan to hear the new lock; the count staying at 1 shows that it was not
    // asked for while the first reply was outstanding.
    runFor(3);
    EXPECT_EQ(count("lock/qry_status.do"), 1);
    EXPECT_EQ(lastForms["lock/qry_status.do"].at("lock_nos"), kFactory16);
    release("lock/qry_status.do");
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kFactory1) && listed(*screen, kFactory16); }, 10));
    EXPECT_EQ(count("lock/qry_status.do"), 2);
    // Searched for inside the list of addresses rather than compared, so the request may name
    // other locks as well.
    EXPECT_NE(lastForms["lock/qry_status.do"].at("lock_nos").find(kFactory1), std::string::npos);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

// The ring is driven by a tick every 0.02 seconds. 1,493 ticks take 29.86 seconds, so the search
// ends itself just before the scan's 30-second time-out.
TEST_F(BindScreensTest, TheRingReaches100After1493TicksAndTheSearchEnds) {
    auto screen = openSearch();
    ASSERT_TRUE(screen);
    // Stopped and started again now: the ticks count from here.
    screen->startOrStopSearchButtonClicked(*screen->startOrStopSearchButton);
    screen->startOrStopSearchButtonClicked(*screen->startOrStopSearchButton);
    EXPECT_EQ(screen->startOrStopSearchButton->currentTitle(), "停止搜索");
    EXPECT_EQ(screen->progressDescriptionLabel->text(), "正在搜索");
    // 1492 × 0.02 + 0.01 is 29.85 seconds, halfway between tick 1492 at 29.84 and tick 1493 at
    // 29.86. The margin keeps the check clear of rounding at a tick.
    runFor(1492 * 0.02 + 0.01);
    EXPECT_EQ(screen->progressValueLabel->text(), "99%");
    EXPECT_TRUE(screen->isProgressRunning());
    EXPECT_TRUE(screen->searchVCModel()->isSearching());
    // Now at 29.87 seconds, just past tick 1493: ring, labels, button and scan must all have
    // changed to finished together.
    runFor(0.02);
    EXPECT_EQ(screen->progressValueLabel->text(), "100%");
    EXPECT_EQ(screen->progressDescriptionLabel->text(), "搜索完成");
    EXPECT_EQ(screen->startOrStopSearchButton->currentTitle(), "开始搜索");
    EXPECT_FALSE(screen->startOrStopSearchButton->isSelected());
    EXPECT_FALSE(screen->isProgressRunning());
    EXPECT_FALSE(screen->searchVCModel()->isSearching());
    // The scan's own 30-second time-out never reaches the screen.
    runFor(5);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

// The whole way through the screens: pick, rename, wait, result dialog, lock-added screen. The
// checks in between pin down what is visible at each stage.
TEST_F(BindScreensTest, ANamedLockOfType16GoesOnToTheLockAddedScreen) {
    addLock(kFactory16, 16);
    auto screen = openSearch();
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kFactory16); }, 10));
    ASSERT_TRUE(ui.pickRow(kFactory16)) << ui.error();
    ui.settle();
    auto field = ui.find<TextField>("renameTF");
    ASSERT_TRUE(field) << ui.dump();
    // The address is both the proposed text and the placeholder, so it is what a user who types
    // nothing will send.
    EXPECT_EQ(field->text(), kFactory16);
    EXPECT_EQ(field->placeholder, kFactory16);
    // Picking an addable lock stops the search before any name is confirmed, and the button offers
    // to start it again.
    EXPECT_FALSE(screen->isProgressRunning());
    EXPECT_EQ(screen->startOrStopSearchButton->currentTitle(), "开始搜索");
    ASSERT_TRUE(ui.clear("renameTF"));
    ASSERT_TRUE(ui.type("renameTF", "车库门"));
    ASSERT_TRUE(ui.tap("确定"));
    ui.settle();
    EXPECT_TRUE(ui.waitFor(HFBindLoadAlertView::kMessage, 5)) << ui.dump();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 120));
    EXPECT_NE(ui.alertText().find(HFSearchAndAddLockerViewCtr::kSuccessMessage), std::string::npos);
    // The waiting view must be gone by the time the result is shown, not merely after the dialog
    // has been dismissed.
    EXPECT_FALSE(ui.exists(HFBindLoadAlertView::kMessage));
    ui.pressAlert("确定");
    ui.settle();

    auto added = std::dynamic_pointer_cast<HFSettingWIFIViewCtr>(nav->topViewController());
    ASSERT_TRUE(added) << topClass();
    // Read from the service's table, so the screen's id is checked against the real registration.
    // The address written into the query has to stay that of kFactory16.
    const auto lockId = std::to_string(queryNumber("SELECT lock_id FROM locks WHERE address = '10.1.9.1'"));
    EXPECT_EQ(added->lockerModel->lock_no, kFactory16);
    // The new screen gets the kind "2" for a lock of type 16.
    EXPECT_EQ(added->lockerModel->lock_kind, "2");
    EXPECT_EQ(added->lockerModel->Id, lockId);
    EXPECT_EQ(added->title(), "添加门锁");
    EXPECT_EQ(lastForms["lock/add.do"].at("remark_name"), "车库门");
    // Only the battery upload's notice: the lock-added screen tells the list when it is left.
    runUntil([&] { return count("lock/power_his_upload.do") > 0; }, 10);
    // The notice follows the upload's reply, so it gets a second before being counted.
    runFor(1);
    EXPECT_EQ(bindNotices, 1);
}

// Where the user lands depends on the type and, for type 1, on whether the list is in the stack.
// Type 1 goes all the way back to the list if there is one; otherwise, and for type 32, only the
// search is left and the help page shows.
TEST_F(BindScreensTest, AfterABindEachTypeGoesItsWay) {
    // The expected notices are those the case adds. Type 1 gives 2, one for the bind and one for
    // the battery upload; type 32 gives only the upload's.
    struct Case {
        const char* name;
        const char* address;
        int type;
        bool listBelow;
        std::string top;
        int notices;
    };
    // The battery upload posts the list's notice too.
    const Case cases[] = {
        {"type 1 back to the list", kFactory1, 1, true, "HFLockerListViewCtr", 2},
        {"type 1 without a list, one screen back", kFactory1, 1, false, "HFAddLockerHelpViewCtr", 2},
        {"another type, one screen back", kFixed99, 32, true, "HFAddLockerHelpViewCtr", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto lock = addLock(c.address, c.type);
        if (c.listBelow) {
            // The stack becomes list, help, search. In the other branch help is the bottom screen,
            // so there is no list to return to.
            nav = HFBaseNavigationController::create(ViewController::create<HFLockerListViewCtr>());
            show(nav);
            nav->push(ScreenMakers::make("HFAddLockerHelpViewCtr"), false);
        } else {
            nav = HFBaseNavigationController::create(ScreenMakers::make("HFAddLockerHelpViewCtr"));
            show(nav);
        }
        ui.settle();
        ASSERT_TRUE(ui.pickRow("开始添加"));
        ui.settle();
        auto screen = std::dynamic_pointer_cast<HFSearchAndAddLockerViewCtr>(nav->topViewController());
        ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, c.address); }, 10));
        const int notices = bindNotices;
        EXPECT_NE(bindRow(c.address).find("安装门锁成功！"), std::string::npos);
        EXPECT_EQ(topClass(), c.top);
        // Waits for the battery upload, whose notice would otherwise fall into the next case's
        // count.
        runFor(2);
        EXPECT_EQ(bindNotices - notices, c.notices);
        // Unbound again for the next case.
        const auto lockId = std::to_string(
            queryNumber(std::string("SELECT lock_id FROM locks WHERE address = '") + c.address + "'"));
        ASSERT_EQ(service.call("lock/delete.do",
                               testing_support::signedIn(
                                   service, "owner", {{"lock_id", lockId}, {"op_type", "0"}}))["rlt_code"],
                  "KX0000");
        // Takes the lock off the air and out of the fixture's list. The first two cases use the
        // same address, and without this the second would find the old simulated lock beside its
        // own.
        radio->remove(lock);
        inRange.clear();
        runFor(1);
    }
}

TEST_F(BindScreensTest, CancelAnEmptyNameAFailureAndATapAgain) {
    auto lock = addLock(kFactory16, 16);
    // The status for setting the clock. It has no effect on the cancelled attempt, which sends no
    // command, and makes the first confirmed bind fail after its registration.
    lock->engine().faults().statusFor[0x6002] = 1;
    auto screen = openSearch();
    ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kFactory16); }, 10));
    // Kept to compare with the list after cancelling, which must have the same rows in the same
    // order.
    const auto shown = rows(*screen);

    // Cancel: the list stays as it was and the search stopped.
    ASSERT_TRUE(ui.pickRow(kFactory16));
    ui.settle();
    ASSERT_TRUE(ui.tap("取消"));
    ui.wait(0.5);  // the pop-up fades out
    EXPECT_FALSE(ui.exists("HFLockerRenameView"));
    EXPECT_EQ(rows(*screen), shown);
    EXPECT_FALSE(screen->isProgressRunning());
    // Cancelling must not have reached the service at all.
    EXPECT_EQ(count("lock/add.do"), 0);

    // An empty name binds with an empty remark; the failure keeps the user here.
    const auto failed = bindRow(kFactory16, std::string());
    EXPECT_NE(failed.find("校准门锁时间失败"), std::string::npos) << failed << ui.dump();
    EXPECT_EQ(lastForms["lock/add.do"]["remark_name"], "");
    // The very same search screen is still on top, not a new one, so the user can tap the lock
    // again without searching anew.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->startOrStopSearchButton->currentTitle(), "开始搜索");

    // The same lock tapped again binds anew.
    lock->engine().faults() = {};
    // A pause for the failed run to finish withing the lock and the service before the next one
    // begins.
    runFor(5);
    // Works only because the failed run withdrew its registration; otherwise the service would
    // refuse the lock as already installed.
    EXPECT_NE(bindRow(kFactory16).find("安装门锁成功！"), std::string::npos);
    // The pop-up proposes the address again: the empty name of the failed attempt is not
    // remembered.
    EXPECT_EQ(lastForms["lock/add.do"].at("remark_name"), kFactory16);
    EXPECT_EQ(topClass(), "HFSettingWIFIViewCtr");
}

// Bluetooth unavailable: the search goes back at once and its own search fails too; the two ask for
// the same alert, which shows once. Nothing of that attempt is left to show after a later search has
// worked.
TEST_F(BindScreensTest, BluetoothUnavailableMakesTheSearchGoBackWithOneAlert) {
    addLock(kFactory16, 16);
    // Each state has its own message; switched off asks the user to turn Bluetooth on, while an
    // unknown state is reported as a fault of the service.
    const std::pair<bt::ManagerState, const char*> states[] = {
        {bt::ManagerState::PoweredOff, "请到\"设置->蓝牙\"中打开蓝牙"},
        {bt::ManagerState::Unknown, "蓝牙服务出现异常，请稍后重试"}};
    for (const auto& [state, message] : states) {
        SCOPED_TRACE(message);
        radio->setAdapterState(state);
        runFor(0.1);
        // The returned screen is of no use here, as the search leaves again by itself and the help
        // page is back on top.
        openSearch();
        ui.wait(1);  // the search's failure comes a moment later
        EXPECT_EQ(topClass(), "HFAddLockerHelpViewCtr");
        EXPECT_NE(ui.alertText().find(message), std::string::npos) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.wait(1);
        // Checked after the first alert has been dismissed, since a second one waiting behind it
        // would only come up now.
        EXPECT_EQ(ui.alertText(), "") << ui.dump();

        radio->setAdapterState(bt::ManagerState::PoweredOn);
        runFor(0.1);
        // The second half searches with Bluetooth on, finds the lock and goes back. An alert still
        // pending from the failed attempt would appear along this way.
        ASSERT_TRUE(ui.pickRow("开始添加")) << ui.error();
        ui.settle();
        auto screen = std::dynamic_pointer_cast<HFSearchAndAddLockerViewCtr>(nav->topViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(ui.waitUntil([&] { return listed(*screen, kFactory16); }, 10));
        ASSERT_TRUE(ui.tap("back")) << ui.error();
        ui.settle();
        ui.wait(1);
        EXPECT_EQ(topClass(), "HFAddLockerHelpViewCtr");
        EXPECT_EQ(ui.alertText(), "") << ui.dump();
    }
}

// Registers the lock at the service directly, without a bind, then opens the screen afresh for
// each way on: WiFi, the list button, back, and the settings for a known and an unknown lock.
TEST_F(BindScreensTest, TheLockAddedScreensWaysOn) {
    ASSERT_EQ(service.call("lock/add.do", testing_support::signedIn(service, "owner",
                                                                    {{"lock_no", kFactory16},
                                                                     {"remark_name", "车库门"}}))["rlt_code"],
              "KX0000");
    // Builds the stack of list and lock-added screen, with the lock passed as parameters. The
    // remark is not among them, so where it appears later it has come from the service.
    auto open = [&](const std::string& id) {
        nav = HFBaseNavigationController::create(ViewController::create<HFLockerListViewCtr>());
        show(nav);
        auto added = std::dynamic_pointer_cast<HFSettingWIFIViewCtr>(
            ScreenMakers::make("HFSettingWIFIViewCtr",
                               {{"lockerModel", {{"lock_no", kFactory16}, {"lock_kind", "2"}, {"Id", id}}}}));
        nav->push(added, false);
        ui.settle();
        return added;
    };

    auto added = open("6");
    EXPECT_EQ(added->wifiVCModel()->currentViewController(), added);
    // The explanation took the height its text needs.
    EXPECT_GE(added->readLabel->frame().height(),
              added->readLabel->sizeThatFits({added->readLabel->frame().width(), 1e9}).height);
    // Registered before the tap, so that the screen can be made by the time the button asks for
    // it.
    ScreenMakers::registerScreens<HFWIFISettingHelpViewCtr>();
    ASSERT_TRUE(ui.tap("添加WiFi")) << ui.error();
    ui.settle();
    auto help = std::dynamic_pointer_cast<HFWIFISettingHelpViewCtr>(nav->topViewController());
    ASSERT_TRUE(help);
    // The lock has to be handed on to the WiFi page whole, with both address and id.
    ASSERT_TRUE(help->lockerModel);
    EXPECT_EQ(help->lockerModel->lock_no, kFactory16);
    EXPECT_EQ(help->lockerModel->Id, "6");

    added = open("6");
    ASSERT_TRUE(ui.tap("门锁列表"));
    ui.settle();
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");
    // The list button leaves without a notice, whereas going back below posts one. The counter is
    // not reset between the two, so it reads 0 here and 1 there.
    EXPECT_EQ(bindNotices, 0);

    added = open("6");
    ASSERT_TRUE(ui.tap("back")) << ui.error() << ui.dump();
    ui.settle();
    EXPECT_EQ(topClass(), "HFLockerListViewCtr");
    EXPECT_EQ(bindNotices, 1);

    // Settings: the lock becomes current and its tab screen opens at its last tab.
    added = open("6");
    ASSERT_TRUE(ui.tap("门锁设置"));
    std::shared_ptr<HFMainTabberViewCtr> tabs;
    // The condition also stores the screen it finds. The wait is needed because the tab screen
    // opens only once the lock's data has come from the service.
    ASSERT_TRUE(ui.waitUntil(
        [&] {
            return (tabs = std::dynamic_pointer_cast<HFMainTabberViewCtr>(nav->topViewController())) !=
                   nullptr;
        },
        10))
        << topClass();
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    // Index 2 is the last of the three tabs.
    EXPECT_EQ(tabs->selectedIndex(), 2);
    auto current = SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Id, "6");
    // The remark was given at the registration and not to the screen, so this shows that the saved
    // lock is the service's record and not the one passed in.
    EXPECT_EQ(current->remark_name, "车库门");

    // A lock the service does not know: back to the list, silently.
    added = open("999");
    // The address is still that of the registered lock and only the id is wrong, so it is the id
    // that decides whether the service knows it.
    ASSERT_TRUE(ui.tap("门锁设置"));
    ASSERT_TRUE(ui.waitUntil([&] { return topClass() == "HFLockerListViewCtr"; }, 10)) << topClass();
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}
