// The "设置" tab of a lock's tab screen, both menus, through the driver against the lock service: the
// rows by role and kind, the rows' screens and their options, the hidden entry, leaving a lock, the
// server-only deletion, the popover and the return to the list when the first-used lock changes kind.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/ViewControllers/Account/HFGestruePassWordViewController.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFMorvaneSettingViewCtr.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/FingerprintReader.h"

using namespace home_test;

namespace {

using SettingMenu = LockSettingMenuViewController;

// Opens a lock's "设置" tab for a chosen kind and role, reads its rows as text and records what the
// rows cause: the options handed to screens and the notifications posted. In the locks used here
// kind "2" is networked and "1" Bluetooth-only, auth type "20" a manager and "30" a member.
class LockSettingMenusTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        ScreenMakers::registerScreens<HFLockerSettingViewController>();
        ScreenMakers::registerScreens<HFMorvaneSettingViewCtr>();
        ScreenMakers::registerScreens<GestureViewController>();
        // The home tab's refresh would store the service's view of the lock over the one each test sets.
        hold("lock/view.do");
        // The member also holds a key to the Bluetooth-only lock.
        service.withDatabase([](SQLite::Database& db) {
            db.exec(
                "INSERT INTO lock_members (lock_id, user_id, valid_from, valid_until) VALUES (6, 8, 0, "
                "4102444800)");
        });
        // Both notifications go into one list, so a test can check that the expected one came
        // alone. The name is captured by value because the loop variable changes on the next pass.
        for (const char* name : {SettingMenu::kLockLogoutNotification, "bindLockSucessNotification"}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                observerOwner, name, [this, name](const platform::Notification&) { posted.push_back(name); });
        }
    }
    void TearDown() override {
        // Closes alerts a test left open before the base fixture is taken down. The loop also ends
        // when an alert has no "确定" button, since pressAlert() then fails; a "是"/"否" question
        // cannot keep it running.
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        HomeTest::TearDown();
    }

    // The lock's tab screen over the device list (from the list: view type 1), its "设置" tab shown.
    std::shared_ptr<SettingMenu> openMenu(const std::shared_ptr<HFUserLockerModel>& lock, int viewType = 1) {
        tabs = openLock(lock, viewType);
        tabs->selectTab(2);
        ui.settle();
        tabNav = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[2]);
        return tabNav ? std::dynamic_pointer_cast<SettingMenu>(tabNav->viewControllers().front()) : nullptr;
    }
    // The remark is set through its key after the row is made; an empty one stands for a lock
    // without a name.
    static std::shared_ptr<HFUserLockerModel> namedLock(const std::string& id, const std::string& kind,
                                                        const std::string& authType,
                                                        const std::string& remark) {
        auto lock = lockRow(id, kind, authType);
        lock->setValuesForKeys({{"remark_name", remark}});
        return lock;
    }
    // Each row as shown: its title text, and " >" when it has the arrow.
    static std::vector<std::string> rowLines(SettingMenu& menu) {
        std::vector<std::string> lines;
        for (int s = 0; s < menu.numberOfSections(*menu.tableview); ++s) {
            for (int r = 0; r < menu.numberOfRows(*menu.tableview, s); ++r) {
                auto cell =
                    std::dynamic_pointer_cast<CustomSubTitleCell>(menu.cellForRow(*menu.tableview, {s, r}));
                // The cast gives null for a row with no accessory, and an image view without an
                // image counts as no arrow as well.
                auto arrow = std::dynamic_pointer_cast<ImageView>(cell->customAccessoryView());
                lines.push_back(cell->customLeftTitleLabel()->text() + (arrow && arrow->image ? " >" : ""));
            }
        }
        return lines;
    }
    // Taps every row in turn; an alert is answered "否" and a pushed screen popped.
    void tapEveryRow(SettingMenu& menu) {
        for (int s = 0; s < menu.numberOfSections(*menu.tableview); ++s) {
            for (int r = 0; r < menu.numberOfRows(*menu.tableview, s); ++r) {
                menu.didSelectRow(*menu.tableview, {s, r});
                ui.settle();
                if (!ui.alertText().empty()) ui.pressAlert("否");
                if (tabNav->topViewController().get() != &menu) tabNav->popToRoot(false);
                ui.settle();
            }
        }
    }
    // Looks for a part of the alert's text, so a title and a message can each be checked on their
    // own.
    bool alertShows(const std::string& text) { return ui.alertText().find(text) != std::string::npos; }
    // A screen maker that keeps the options it was given.
    void recordMaker(const std::string& name) {
        ScreenMakers::registerMaker(name, [this, name](const Json& options) {
            made.push_back({name, options});
            return ViewController::create<StandInViewController>(name, name, options);
        });
    }
    // Asks the service's table, not the phone's. COUNT gives one row even when nothing matches, so
    // the result of the step needs no check.
    bool serviceHasGrant(int lockId, int userId) {
        return service.withDatabase([&](SQLite::Database& db) {
            SQLite::Statement query(db,
                                    "SELECT COUNT(*) FROM lock_members WHERE lock_id = ? AND user_id = ?");
            query.bind(1, lockId);
            query.bind(2, userId);
            query.executeStep();
            return query.getColumn(0).getInt() > 0;
        });
    }
    // "退出门锁" → "是", then the gate.
    void askToLeave() {
        ASSERT_TRUE(ui.pickRow(kLeaveLockMarker)) << ui.error() << ui.dump();
        ASSERT_TRUE(alertShows(SettingMenu::kAskLeave)) << ui.alertText();
        ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
        ui.settle();
    }

    std::shared_ptr<HFMainTabberViewCtr> tabs;
    std::shared_ptr<NavigationController> tabNav;
    // Screen name and options of each recorded maker call, in the order of the calls.
    std::vector<std::pair<std::string, Json>> made;
    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    std::vector<std::string> posted;
};

}  // namespace

TEST_F(LockSettingMenusTest, TheRowsFollowTheRoleAndTheKind) {
    struct MenuCase {
        const char* what;
        const char* kind;
        const char* authType;
        const char* remark;
        const char* className;
        std::vector<std::string> lines;
        std::vector<std::string> events;
    };
    // The address row has an arrow for managers only, and an empty remark leaves the name row
    // without its colon. Each case has three more rows than events, so some rows log nothing.
    // Events follow the order of the rows: 060513 is first for the networked manager but third for
    // the member, whose "消息提醒设置" stands below the two password rows.
    const std::vector<MenuCase> cases = {
        {"networked manager",
         "2",
         "20",
         "前门",
         "HFLockerSettingViewController",
         {"门锁编码：10.0.2.5", "门锁名称：前门 >", "门锁地址：中关村大街1号 >", "消息提醒设置 >",
          "门锁语音设置 >", "开锁密码 >", "一次性密码 >", "wifi设置 >", "校准时间 >", "门锁升级 >",
          "使用帮助 >", "删除所有密码|门卡 >", "删除门锁 >"},
         {"060513", "060518", "060520", "060521", "060522", "060523", "060524", "060525", "060529",
          "060530"}},
        {"networked member",
         "2",
         "30",
         "前门",
         "HFLockerSettingViewController",
         {"门锁编码：10.0.2.5", "门锁名称：前门 >", "门锁地址：中关村大街1号", "开锁密码 >", "一次性密码 >",
          "消息提醒设置 >", "校准时间 >", "使用帮助 >", "退出门锁 >"},
         {"060520", "060521", "060513", "060523", "060525", "060531"}},
        {"Bluetooth-only manager, no name",
         "1",
         "20",
         "",
         "HFMorvaneSettingViewCtr",
         {"门锁编码：10.0.2.5", "门锁名称 >", "门锁地址：中关村大街1号 >", "开锁密码 >", "校准时间 >",
          "门锁升级 >", "使用帮助 >", "删除所有密码 >", "删除门锁 >"},
         {"060315", "060316", "060317", "060318", "060322", "060323"}},
        {"Bluetooth-only member, no name",
         "1",
         "30",
         "",
         "HFMorvaneSettingViewCtr",
         {"门锁编码：10.0.2.5", "门锁名称 >", "门锁地址：中关村大街1号", "开锁密码 >", "校准时间 >",
          "使用帮助 >", "退出门锁 >"},
         {"060315", "060316", "060318", "060324"}},
    };
    // Matched to the cases by index, so a case added above needs its number at the same place
    // here.
    const int sectionCounts[] = {5, 3, 4, 4};
    signIn("owner", "7");
    // Lock 5 current, so that the address stored below is its own.
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lockRow("5", "2"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        // The name stored for an earlier case would otherwise appear in the two cases without a
        // name.
        SaveUserDataHelp::removeUser("remark_name");
        SaveUserDataHelp::saveUserMessage("中关村大街1号", "detailAddress");
        auto menu = openMenu(namedLock("5", c.kind, c.authType, c.remark));
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->className(), c.className);
        // The role follows from the lock's auth type, whoever is signed in: the owner stays signed
        // in for all four cases.
        EXPECT_EQ(menu->isManagerPeople(), std::string(c.authType) == "20");
        EXPECT_EQ(menu->numbercount(), sectionCounts[i]);
        EXPECT_EQ(menu->titleLabel->text(), "门锁设置");
        EXPECT_EQ(rowLines(*menu), c.lines);
        // Events pile up over the whole test. The mark is taken after the menu is open, so the
        // slice compared below holds only what the taps of this case added.
        const auto before = events().size();
        tapEveryRow(*menu);
        const auto all = events();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
                  c.events);
        EXPECT_EQ(tabNav->topViewController(), menu);
        // Takes the tab screen off the outer stack, so that the next case opens its own.
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(LockSettingMenusTest, RowsHandTheirOptionsToTheirScreensAndRowsWithoutAScreenDoNothing) {
    for (const char* name : {"HFChangeUserNameViewController", "HFAddressViewController",
                             "HFRemindSettingViewController", "HFDelectAllCardAndMemberViewController",
                             "HFBleDeleteAllMembersAndPWViewController", "HFUserHelpViewController"})
        recordMaker(name);
    signIn("owner", "7");
    // Taps a row and returns the options its screen was given. A null result means that no maker
    // ran; an empty object means that a screen was made without options. The expectations below
    // depend on that difference.
    auto pick = [&](const std::string& row) {
        made.clear();
        EXPECT_TRUE(ui.pickRow(row)) << ui.error();
        ui.settle();
        auto top = tabNav->topViewController();
        const bool pushed = top != tabNav->viewControllers().front();
        if (pushed) {
            // The bar is hidden for the pushed screen alone; the menu must not keep the setting,
            // or its tabs would be missing after the return.
            EXPECT_TRUE(top->hidesBottomBarWhenPushed);
            EXPECT_FALSE(tabNav->viewControllers().front()->hidesBottomBarWhenPushed);
            tabNav->popToRoot(false);
            ui.settle();
        }
        return made.empty() ? Json() : made.front().second;
    };

    auto networked = openMenu(namedLock("5", "2", "20", "前门"));
    ASSERT_TRUE(networked);
    EXPECT_TRUE(pick("门锁编码").is_null());
    EXPECT_EQ(pick("门锁名称"), (Json{{"changeName", 0}}));
    EXPECT_EQ(pick("门锁地址"), Json::object());
    // The manager's reminder screen is opened with remindType 1, the member's with 0 further down.
    EXPECT_EQ(pick("消息提醒设置"), (Json{{"remindType", 1}}));
    // Both deletion rows tell their screen what to delete: delectType 0 for all passwords, 1 for
    // the lock itself.
    EXPECT_EQ(pick("删除所有密码|门卡"), (Json{{"delectType", 0}}));
    // made still holds the last pick, because pick() empties it only when it starts. These two
    // checks have to come before the next one.
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front().first, "HFDelectAllCardAndMemberViewController");
    EXPECT_EQ(pick("删除门锁"), (Json{{"delectType", 1}}));
    EXPECT_EQ(pick("使用帮助"), Json::object());
    // No maker: nothing is pushed and the menu stays.
    EXPECT_TRUE(pick("开锁密码").is_null());
    EXPECT_EQ(tabNav->topViewController(), networked);
    nav->popToRoot(false);

    auto member = openMenu(namedLock("5", "2", "30", "前门"));
    ASSERT_TRUE(member);
    // For a member the address row has no arrow and must not open the address screen, although a
    // maker for it is registered.
    EXPECT_TRUE(pick("门锁地址").is_null());
    EXPECT_EQ(pick("消息提醒设置"), (Json{{"remindType", 0}}));
    nav->popToRoot(false);

    auto bluetoothOnly = openMenu(namedLock("6", "1", "20", "后门"));
    ASSERT_TRUE(bluetoothOnly);
    // The help screen is the same for both kinds; the option tells it that the lock is
    // Bluetooth-only, while the networked menu passes none.
    EXPECT_EQ(pick("使用帮助"), (Json{{"isMorvane", 1}}));
    EXPECT_EQ(pick("删除所有密码"), (Json{{"delectType", 0}}));
    EXPECT_EQ(pick("删除门锁"), (Json{{"delectType", 1}}));
    EXPECT_EQ(made.front().first, "HFBleDeleteAllMembersAndPWViewController");
}

TEST_F(LockSettingMenusTest, TenTapsOnTheBarAddTheFunctionPasswordOnceAndOnlyForManagers) {
    signIn("owner", "7");
    auto menu = openMenu(namedLock("5", "2", "20", "前门"));
    ASSERT_TRUE(menu);
    // rowLines() adds " >" to rows with an arrow, so the title is compared with it.
    auto countEntries = [&] {
        auto lines = rowLines(*menu);
        return std::count(lines.begin(), lines.end(), std::string(kFunctionPasswordTitle) + " >");
    };
    // Nine taps are one too few, and the menu must not change yet.
    ASSERT_TRUE(ui.tap("navBarView", 9)) << ui.error();
    EXPECT_EQ(countEntries(), 0);
    ASSERT_TRUE(ui.tap("navBarView", 10)) << ui.error();
    EXPECT_EQ(countEntries(), 1);
    // The hidden entry is the last row of the third section.
    EXPECT_EQ(menu->sections()[2].back().Controller, "SetLockerPWViewCtr");
    // Ten more taps must not add a second entry, and rebuilding the rows must neither lose nor
    // double the one already there.
    ASSERT_TRUE(ui.tap("navBarView", 10)) << ui.error();
    menu->addData();  // a rebuild keeps it
    EXPECT_EQ(countEntries(), 1);
    const auto before = events().size();
    ASSERT_TRUE(ui.pickRow(kFunctionPasswordTitle)) << ui.error();
    // Using the hidden entry leaves no trace among the logged events.
    EXPECT_EQ(events().size(), before);
    nav->popToRoot(false);

    // The member's menu ignores the same ten taps.
    auto member = openMenu(namedLock("5", "2", "30", "前门"));
    ASSERT_TRUE(ui.tap("navBarView", 10)) << ui.error();
    auto lines = rowLines(*member);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(kFunctionPasswordTitle) + " >"), 0);
}

// The lock's cached open-door command goes before "退出成功" tells the lock is left: quitting under the
// dialog leaves the phone no command for a lock the user no longer holds.
TEST_F(LockSettingMenusTest, LeavingAfterAPassedCheckTellsTheListAndReturnsToIt) {
    signIn("member", "8");
    // Makes sure that the grant is there at first, so that its absence later shows the service
    // really removed it.
    ASSERT_TRUE(serviceHasGrant(5, 8));
    auto menu = openMenu(namedLock("5", "2", "30", "前门"));
    ASSERT_TRUE(menu);
    // One command for the lock being left and one for another lock, told apart by lock number. The
    // second shows that only the matching command is deleted.
    home_test::storeKeyCommand("k5", "10.0.2.5");
    home_test::storeKeyCommand("k6", "10.0.2.6");
    askToLeave();
    ASSERT_TRUE(ui.waitFor(SettingMenu::kLeft)) << ui.dump();
    EXPECT_EQ(lastForms["lock/exit_lock.do"].at("lock_id"), "5");
    EXPECT_FALSE(serviceHasGrant(5, 8));
    EXPECT_FALSE(KeyCmdDB().cmdIsExistForLockNo("10.0.2.5"));
    EXPECT_TRUE(KeyCmdDB().cmdIsExistForLockNo("10.0.2.6"));
    EXPECT_TRUE(posted.empty());  // the notification waits for the dialog
    // As long as the dialog is open the user is still on the lock's tab screen; the button sends
    // the notification and brings the list back.
    EXPECT_EQ(nav->topViewController(), tabs);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(posted, std::vector<std::string>{SettingMenu::kLockLogoutNotification});
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(LockSettingMenusTest, AFailedOrCancelledCheckLeavesNothing) {
    signIn("member", "8");
    auto menu = openMenu(namedLock("6", "1", "30", "后门"));
    ASSERT_TRUE(menu);
    // The fingerprint reader locks out while prompting: the gate says NO.
    platform::FingerprintReader::shared().availability = 0;
    // With the fingerprint check switched on and the reader available, leaving has to wait for the
    // prompt, as the check after askToLeave() confirms.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    askToLeave();
    ASSERT_TRUE(platform::FingerprintReader::shared().isEvaluating());
    platform::FingerprintReader::shared().answer(platform::FingerprintReader::Answer::Fail);
    // Set after the failed answer but before settle(), so that what runs there finds the reader
    // locked out. The prompt must then be gone, with no request sent.
    platform::FingerprintReader::shared().availability = platform::FingerprintReader::kErrorBiometryLockout;
    ui.settle();
    EXPECT_FALSE(platform::FingerprintReader::shared().isEvaluating());
    EXPECT_EQ(count("lock/exit_lock.do"), 0);

    // The gesture screen is left by its back button: no answer, nothing sent.
    platform::FingerprintReader::shared().availability = 0;
    // With the fingerprint check off and a gesture password stored, the gate shows the gesture
    // screen instead.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(false);
    GesturePasswordStore::setPassword("0125");
    askToLeave();
    ASSERT_TRUE(ui.waitFor("back")) << ui.dump();
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    // Gives a wrongly sent request or a late alert time to appear before the checks.
    ui.wait(1);
    EXPECT_EQ(count("lock/exit_lock.do"), 0);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(tabNav->topViewController(), menu);
}

TEST_F(LockSettingMenusTest, TheServiceRefusesAnOwnerWithAStaleMemberRoleAndAMissingLockIdSendsNothing) {
    signIn("owner", "7");
    // User 7 owns lock 5, but the phone's copy has auth type "30", so the menu offers "退出门锁". The
    // decision lies with the service, which refuses.
    auto menu = openMenu(namedLock("5", "2", "30", "前门"));
    ASSERT_TRUE(menu);
    askToLeave();
    ASSERT_TRUE(ui.waitUntil([&] { return ui.alertText().find("管理员不能退出门锁") != std::string::npos; }))
        << ui.dump();
    EXPECT_TRUE(alertShows("温馨提示")) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_TRUE(serviceHasLock(5));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_EQ(tabNav->topViewController(), menu);

    SaveUserDataHelp::removeUser("lock_id");
    // The refused attempt above has already sent one request, so the count is compared with this
    // value and not with zero. Without a stored lock_id the menu must show its own message and
    // send nothing.
    const auto sent = count("lock/exit_lock.do");
    askToLeave();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5)) << ui.dump();
    EXPECT_TRUE(alertShows("温馨提示") && alertShows(SettingMenu::kMissingArguments)) << ui.alertText();
    EXPECT_EQ(count("lock/exit_lock.do"), sent);
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_EQ(tabNav->topViewController(), menu);
}

// A lost session is told by the session drop's own alert; the menu adds no empty one after it.
TEST_F(LockSettingMenusTest, LeavingWithALostSessionShowsOnlyTheSessionDropsAlert) {
    signIn("member", "8");
    auto menu = openMenu(namedLock("5", "2", "30", "前门"));
    ASSERT_TRUE(menu);
    // Only the next reply to this path is replaced, so the menu meets the lost session just when
    // it asks to leave.
    service.setNextReply("lock/exit_lock.do", "CM0001", "登录失效");
    askToLeave();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5)) << ui.dump();
    EXPECT_TRUE(alertShows("登录失效")) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    // The request was answered before the service acted on it, so the member still has the key and
    // the list is told nothing.
    EXPECT_TRUE(serviceHasGrant(5, 8));
    EXPECT_TRUE(posted.empty());
}

TEST_F(LockSettingMenusTest, TheLongPressDeletesTheLockOnTheServerAndOnlyItsCachedCommands) {
    signIn("owner", "7");
    KeyCmdDB commands;
    commands.createDataBase();
    DeleteKeyCmdDB deletions;
    deletions.createDataBase();
    // Locks 5 and 6 each get a kept command and a pending deletion. The first table is searched by
    // lock number and the second by lock id, so both ways of matching are tested, with lock 6 as
    // the one to keep.
    for (const char* id : {"5", "6"}) {
        KeyCMDModel command;
        command.key_id = id;
        command.lock_no = std::string("10.0.2.") + id;
        command.command = "AAAA";
        commands.updateKeyCMDWithKeyCMDModel(command);
        DeleteKeyCMDModel pending;
        pending.setValuesForKeys({{"id", std::string("k") + id}, {"lock_id", id}, {"command_val", "BBBB"}});
        deletions.updateKeyCMDWithKeyCMDModel(pending);
    }
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    auto stored = lockRow("5", "2");
    stored->Id = "5";
    lockers.updateLockerInfoWithEntity(*stored);

    auto menu = openMenu(namedLock("5", "2", "20", "前门"));
    ASSERT_TRUE(menu);
    // The networked manager's menu has five sections, and the deletion row is the second of the
    // last one. It has to be on screen for the driver to press it.
    menu->tableview->scrollToRow({4, 1});
    // A plain tap opens the deletion screen (none here); a short press does nothing.
    ASSERT_TRUE(ui.longPress(kDeleteLockTitle, 1.5)) << ui.error();
    EXPECT_FALSE(menu->longPressGestureAlertShowing());
    // The limit lies between the two presses: 1.5 seconds does nothing, 2.1 seconds opens the
    // question.
    ASSERT_TRUE(ui.longPress(kDeleteLockTitle, 2.1)) << ui.error();
    EXPECT_TRUE(menu->longPressGestureAlertShowing());
    const auto asked = ui.alertText();
    EXPECT_TRUE(alertShows(SettingMenu::kAskServerDelete)) << asked;
    // A second press while the confirmation is open shows nothing new.
    menu->normalDeleteLock();
    ui.settle();
    EXPECT_EQ(ui.alertText(), asked);
    ASSERT_TRUE(ui.pressAlert("否")) << ui.error();
    // The flag has to fall with "否" as well, or the next attempt would be taken for a second press
    // and ignored.
    EXPECT_FALSE(menu->longPressGestureAlertShowing());
    EXPECT_TRUE(ui.alertText().empty());

    menu->normalDeleteLock();
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    ASSERT_TRUE(ui.waitFor("删除成功")) << ui.dump();
    // All of this is checked while "删除成功" is still open: the lock is gone from the service and the
    // caches are cleaned before the user confirms.
    EXPECT_FALSE(serviceHasLock(5));
    EXPECT_FALSE(commands.cmdIsExistForLockNo("10.0.2.5"));
    EXPECT_TRUE(commands.cmdIsExistForLockNo("10.0.2.6"));
    EXPECT_TRUE(deletions.getAllDeleteKeyCommandsForLockId("5").empty());
    EXPECT_EQ(deletions.getAllDeleteKeyCommandsForLockId("6").size(), 1u);
    EXPECT_TRUE(lockers.lockerIsExist("5"));  // no other table is touched
    EXPECT_TRUE(posted.empty());
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // Deleting posts the notification that binding uses, not the one for leaving a lock, and it
    // comes only after the dialog is closed.
    EXPECT_EQ(posted, std::vector<std::string>{"bindLockSucessNotification"});
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(LockSettingMenusTest, ARefusedServerDeletionShowsTheServersMessageAndKeepsTheCaches) {
    signIn("member", "8");  // a stale manager role: the service knows better
    storeKeyCommand("5", "10.0.2.5");
    KeyCmdDB commands;
    auto menu = openMenu(namedLock("5", "2", "20", "前门"));
    ASSERT_TRUE(menu);
    // The menu takes user 8 for a manager because of auth type "20", so the question appears and
    // the request goes out; only the service's answer stops it.
    menu->normalDeleteLock();
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return ui.alertText().find("无权操作该门锁") != std::string::npos; }))
        << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_TRUE(serviceHasLock(5));
    // The cached command may go only after the service has agreed. A refusal leaves it usable, and
    // neither stack moves.
    EXPECT_TRUE(commands.cmdIsExistForLockNo("10.0.2.5"));
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(tabNav->topViewController(), menu);
    EXPECT_EQ(nav->topViewController(), tabs);

    // A failed transfer has no "rlt_msg": the dialog says what went wrong instead of nothing.
    hold("lock/delete.do");
    menu->normalDeleteLock();
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    // A null answer stands for a transfer that failed, so there is no server text to show and the
    // menu falls back on its own.
    release("lock/delete.do", Json(nullptr));
    ASSERT_TRUE(ui.waitUntil([&] { return alertShows("网络请求出错啦!"); })) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_TRUE(commands.cmdIsExistForLockNo("10.0.2.5"));
    EXPECT_EQ(tabNav->topViewController(), menu);
}

TEST_F(LockSettingMenusTest, AFirstUsedLockOfTheOtherKindSendsTheMenuBackToTheList) {
    signIn("owner", "7");
    auto menu = openMenu(namedLock("5", "2", "20", "前门"));
    ASSERT_TRUE(menu);
    // Lock 5 is still the current one, of the same kind as the menu, so the notification changes
    // nothing.
    platform::NotificationCenter::defaultCenter().post(lock_list::kFirstUsedLockChangedNotification);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), tabs);

    // The new lock is stored before the notification is posted, because the menu judges by the
    // stored lock. Its kind is "1" and the open menu is for "2", so the rows would not fit it and
    // the tab screen is left.
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(namedLock("6", "1", "20", "后门"));
    platform::NotificationCenter::defaultCenter().post(lock_list::kFirstUsedLockChangedNotification);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(LockSettingMenusTest, TheRemarkAndAddressNotificationsRebuildTheRows) {
    signIn("owner", "7");
    auto menu = openMenu(namedLock("5", "2", "20", "前门"));
    ASSERT_TRUE(menu);
    // Store first, then post: the notification carries no value, and the menu reads the new name
    // from the store. There is no settle() before the check, so the rows have to be rebuilt within
    // the post itself.
    SaveUserDataHelp::saveUserMessage("大门", "remark_name");
    platform::NotificationCenter::defaultCenter().post("ZKChangeLockerRemarkNameSuccessNotificationName");
    EXPECT_EQ(rowLines(*menu)[1], "门锁名称：大门 >");
    SaveUserDataHelp::saveUserMessage("东城区1号", "detailAddress");
    platform::NotificationCenter::defaultCenter().post(SettingMenu::kAddressChangedNotification);
    EXPECT_EQ(rowLines(*menu)[2], "门锁地址：东城区1号 >");
}

TEST_F(LockSettingMenusTest, TheFirstUsedLocksMenuButtonOpensAndClosesThePopover) {
    signIn("owner", "7");
    // View type 0 is the first-used lock, which was not reached from the list: the back button is
    // hidden and the right button opens the popover instead.
    auto menu = openMenu(namedLock("5", "2", "20", "前门"), 0);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->leftBarButton->isHidden());
    ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
    ASSERT_TRUE(menu->lkPopverCtr());
    EXPECT_EQ(menu->lkPopverCtr()->popoverContentSize(), (Size{150, 80}));
    // The button's handler also closes an open popover. It is called directly here, and the wait
    // lets the closing finish before the check.
    menu->rightBarButtonClicked(*menu->rightBarButton);
    ui.wait(1);
    EXPECT_FALSE(menu->lkPopverCtr());
    ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
    ASSERT_TRUE(menu->lkPopverCtr());
    // A point near the left edge, 100 above the bottom and outside the popover; touching there
    // must close it.
    ASSERT_TRUE(ui.tapAt({10, Screen::height() - 100})) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(menu->lkPopverCtr());
    ASSERT_TRUE(ui.tap("rightBarButton")) << ui.error();
    ASSERT_TRUE(ui.pickRow("系统设置")) << ui.error();
    ui.settle();
    // The settings screen goes onto the outer stack, above the tab screen, and not onto the tab's
    // own.
    auto settings = std::dynamic_pointer_cast<StandInViewController>(nav->topViewController());
    ASSERT_TRUE(settings) << ui.dump();
    EXPECT_EQ(settings->className(), "HFSystemSettingViewCtr");
    // Tells the settings screen that it was opened from the first-used lock and not from the list.
    EXPECT_TRUE(settings->isFromFirstUsedLocker());
    EXPECT_FALSE(menu->lkPopverCtr());
}

TEST_F(LockSettingMenusTest, FromTheLockListTheBackButtonReturnsToIt) {
    signIn("owner", "7");
    // The default view type 1 is the reverse of the first-used case: the menu button is hidden and
    // the back button leads to the list.
    auto menu = openMenu(namedLock("6", "1", "20", "后门"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->rightBarButton->isHidden());
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
}
