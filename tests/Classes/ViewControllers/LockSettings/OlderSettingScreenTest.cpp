// The older tab screen's "设置" list through the driver against the lock service and a simulated lock:
// the rows by role, the hidden entry, the pushes over the tab screen, the full deletion (gate, reset,
// server, the two caches) and the server-only deletion by a long press.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Domain/LockServerDeletion.h"
#include "Classes/ViewControllers/LockSettings/SettingViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/FingerprintReader.h"

using namespace home_test;

namespace {

using OlderSettings = SettingViewController;

// The screens the rows open, as titled stand-ins; nobody makes "LockTimeCalibrationViewCtr".
constexpr const char* kOlderRowTargets[] = {"LockerRemarkViewController", "LocationPickerVC",
                                            "SetCustomizePWViewCtr",      "ResetLockerSecretViewCtr",
                                            "UpdateSoftVersionVC",        "HFUnlockRecordsViewCtr",
                                            "HFUserHelpViewController",   "SetLockerPWViewCtr"};

// The list's lock-number row, which has no tap effect of its own.
constexpr Point kListTop{160, 104};

// Holds what the older tab screen's tests share. A test opens the list with openList, acts on it
// through the ui driver, then checks three sides: the service's record of the lock, the packets
// the simulated lock received, and what was posted or shown. The tab screen is pushed over the
// device list, so a test can tell "still here" (tabs on top) from "left" (list on top).
class OlderSettingScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<OlderSettings>();
        ScreenMakers::registerScreens<MainTabberViewController>();
        for (const char* name : kOlderRowTargets) {
            ScreenMakers::registerMaker(name, [name](const Json& options) {
                return ViewController::create<StandInViewController>(name, name, options);
            });
        }
        // Records the moment of the post as well as its number: the full deletion expects posted
        // to be empty while the success alert is up and to hold one entry after "确定".
        platform::NotificationCenter::defaultCenter().addObserver(
            observerOwner, "bindLockSucessNotification",
            [this](const platform::Notification&) { posted.push_back("bindLockSucessNotification"); });
    }
    // Closes alerts a failed test may have left, before the base tears down. The loop also ends
    // when "确定" cannot be pressed, so an alert without that button does not keep it running.
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        HomeTest::TearDown();
    }

    // Lock 5 current as the older list stores it, the older tab screen over the device list, its "设置"
    // tab shown.
    std::shared_ptr<OlderSettings> openList(const std::string& status, const std::string& remark = "",
                                            const std::string& address = "") {
        // The preferences are written before the tab screen is pushed, because the list's rows are
        // built from them. Status "20" gives a manager's rows and "30" a member's; a blank remark
        // or address gives the row's placeholder.
        showListWithCurrentLock("5");
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, std::string>>{{"status", status},
                                                              {"remark_name", remark},
                                                              {"detailAddress", address},
                                                              {"allow_auth", "N"}})
            SaveUserDataHelp::saveUserMessage(value, key);
        // A null result means the tab screen, its "设置" tab or the real list could not be reached,
        // so callers assert on it before they use screen.
        tabs = pushMade<MainTabberViewController>(*nav, ui, "MainTabberViewController");
        if (!tabs || !ui.tap("设置")) return nullptr;
        ui.settle();
        // The selected tab holds a navigation controller of its own, with the list as its first
        // screen. The casts turn any other arrangement into null.
        auto tabNav = std::dynamic_pointer_cast<NavigationController>(tabs->selectedViewController());
        screen =
            tabNav ? std::dynamic_pointer_cast<OlderSettings>(tabNav->viewControllers().front()) : nullptr;
        return screen;
    }
    // Scrolls the row with that text into view and taps it.
    bool tapRow(const std::string& text) {
        // The row number comes from the whole text, so "删除门锁" finds row 7 of a manager's list and
        // not row 4, "删除门锁所有密码". The text must be one of the current rows; for any other the index
        // is one past the last row.
        const auto all = texts(*screen);
        const auto at = std::find(all.begin(), all.end(), text) - all.begin();
        screen->settingTableView->scrollToRow({0, static_cast<int>(at)});
        ui.settle();
        return ui.tap(text);
    }
    // Reads the list's data and not its views, so rows scrolled out of sight count too. A row
    // without a text gives an empty string and keeps its place, so positions here are the table's
    // row numbers.
    std::vector<std::string> texts(const OlderSettings& screen) {
        std::vector<std::string> out;
        for (const auto& row : screen.dataArray()) out.push_back(row->value("userLabelText", ""));
        return out;
    }
    // Taps "删除门锁" and answers the deletion's question with "是".
    void deleteByRow() {
        // ASSERT macros need a function returning void, and a failed one leaves only this helper:
        // the calling test goes on to its own checks.
        ASSERT_TRUE(tapRow(OlderSettings::kDeleteLockText)) << ui.error();
        ASSERT_TRUE(ui.waitFor(OlderSettings::kAskDeleteLock)) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    }
    // Looks for the text anywhere in the alert, so a title or button beside it does not matter. It
    // gives up after 60 seconds unless told otherwise.
    bool waitForAlert(const std::string& text, double seconds = 60) {
        return ui.waitUntil([&] { return ui.alertText().find(text) != std::string::npos; }, seconds);
    }

    // Both are replaced by each openList. They share ownership, so the objects can still be
    // examined after the tab screen has been popped.
    std::shared_ptr<MainTabberViewController> tabs;
    std::shared_ptr<OlderSettings> screen;
    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    std::vector<std::string> posted;
};

}  // namespace

// Compares whole rows, so an extra or missing key fails as much as a wrong text. A manager has ten
// rows and a member six: the address, the deletion of all passwords, the system update and the
// deletion of the lock are left out.
TEST(OlderSettingRows, ManagersAndMembersRowsInOrder) {
    using Rows = std::vector<Json>;
    // The remark and address are the placeholder texts, which is why label and right text look
    // alike below. The next test, with "前门", shows that a stored remark becomes the row's
    // "userLabelText".
    const OlderSettingValues values{"10.1.2.3", "门锁备注", "门锁地址"};
    // The lock number and "删除门锁" carry no "Controller": they push no screen. The first has no tap
    // effect and the second asks the deletion's question.
    const Rows manager = {
        {{"userLabelText", "门锁编号:  10.1.2.3"}},
        {{"userLabelText", "门锁备注"},
         {"rigthLabelText", "门锁备注"},
         {"Controller", "LockerRemarkViewController"}},
        {{"userLabelText", "门锁地址"}, {"rigthLabelText", "门锁地址"}, {"Controller", "LocationPickerVC"}},
        {{"userLabelText", "设置开锁密码"}, {"Controller", "SetCustomizePWViewCtr"}},
        {{"userLabelText", "删除门锁所有密码"}, {"Controller", "ResetLockerSecretViewCtr"}},
        {{"userLabelText", "校准时间"}, {"Controller", "LockTimeCalibrationViewCtr"}},
        {{"userLabelText", "门锁系统更新"}, {"Controller", "UpdateSoftVersionVC"}},
        {{"userLabelText", "删除门锁"}},
        {{"userLabelText", "开门记录"}, {"Controller", "HFUnlockRecordsViewCtr"}},
        {{"userLabelText", "使用帮助"}, {"Controller", "HFUserHelpViewController"}}};
    // Unlike the manager's, the member's remark row has no "rigthLabelText" key at all, not even
    // an empty one.
    const Rows member = {{{"userLabelText", "门锁编号:  10.1.2.3"}},
                         {{"userLabelText", "门锁备注"}, {"Controller", "LockerRemarkViewController"}},
                         {{"userLabelText", "设置开锁密码"}, {"Controller", "SetCustomizePWViewCtr"}},
                         {{"userLabelText", "校准时间"}, {"Controller", "LockTimeCalibrationViewCtr"}},
                         {{"userLabelText", "开门记录"}, {"Controller", "HFUnlockRecordsViewCtr"}},
                         {{"userLabelText", "使用帮助"}, {"Controller", "HFUserHelpViewController"}}};
    EXPECT_EQ(olderSettingRows(true, values), manager);
    EXPECT_EQ(olderSettingRows(false, values), member);
}

TEST_F(OlderSettingScreenTest, TheTabShowsTheListWithTheStoredValuesOrTheirPlaceholders) {
    struct Case {
        const char* status;
        const char* remark;
        const char* address;
        std::vector<std::string> texts;
    };
    // An address of blanks counts as none and shows the placeholder. In the second case an address
    // is stored, yet a member has no row for it, so "一号楼" appears nowhere in the expected texts.
    const Case cases[] = {
        {"20",
         "",
         "  ",
         {"门锁编号:  10.0.2.1", "门锁备注", "门锁地址", "设置开锁密码", "删除门锁所有密码", "校准时间",
          "门锁系统更新", "删除门锁", "开门记录", "使用帮助"}},
        {"30",
         "前门",
         "一号楼",
         {"门锁编号:  10.0.2.1", "前门", "设置开锁密码", "校准时间", "开门记录", "使用帮助"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(openList(c.status, c.remark, c.address)) << ui.dump();
        EXPECT_FALSE(ScreenMakers::isStandIn(OlderSettings::kClassName));
        EXPECT_EQ(texts(*screen), c.texts);
        const auto dump = ui.dump();
        EXPECT_NE(dump.find("门锁编号:  10.0.2.1"), std::string::npos) << dump;
        // A substring search, which "删除门锁所有密码" meets as well. Both rows are a manager's alone, so
        // a member's dump must have neither.
        EXPECT_EQ(dump.find(OlderSettings::kDeleteLockText) != std::string::npos,
                  std::string(c.status) == "20")
            << dump;
        // Takes the tab screen off again, so the next case starts from the device list.
        nav->pop(false);
        ui.settle();
    }
}

TEST_F(OlderSettingScreenTest, RowsOpenTheirScreensOverTheTabScreenAndNotificationsRebuildThem) {
    ASSERT_TRUE(openList("20"));
    ASSERT_TRUE(ui.tap("门锁编号:  10.0.2.1")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), tabs);

    // The row's screen lands on the outer controller, over the tab screen, and not on the tab's
    // own one. That is why the check looks at nav and a single pop returns to the list.
    ASSERT_TRUE(tapRow("使用帮助")) << ui.error();
    ui.settle();
    auto help = std::dynamic_pointer_cast<StandInViewController>(nav->topViewController());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->className(), "HFUserHelpViewController");
    EXPECT_EQ(help->options(), (Json{{"isMorvane", 1}}));
    nav->pop(false);
    ui.settle();

    // A row whose screen nobody makes does nothing.
    ASSERT_TRUE(tapRow("校准时间")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), tabs);

    // The value has to be stored before the post, since the notification only says that something
    // changed. The checks follow without a settle, so the screen must have taken the new value
    // within the post itself.
    SaveUserDataHelp::saveUserMessage("二号楼", "detailAddress");
    platform::NotificationCenter::defaultCenter().post(OlderSettings::kAddressChangedNotification);
    EXPECT_EQ(screen->lockerAddress(), "二号楼");
    SaveUserDataHelp::saveUserMessage("后门", "remark_name");
    platform::NotificationCenter::defaultCenter().post(OlderSettings::kRemarkChangedNotification);
    EXPECT_EQ(texts(*screen)[1], "后门");

    // The own bar's back button.
    ASSERT_TRUE(ui.tapAt({27, 42})) << ui.error();
    ui.settle();
    // Back removes the whole tab screen and leads to the device list, not to another tab.
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(OlderSettingScreenTest, TenTapsAddTheFunctionPasswordRowOnceAndOnlyForAManager) {
    ASSERT_TRUE(openList("20"));
    // Thirty taps in three rounds of ten: the second and third round must not add the row again,
    // so the count stays at 1.
    for (int round = 0; round < 3; ++round) ASSERT_TRUE(ui.tapAt(kListTop, 10)) << ui.error();
    ui.settle();
    auto all = texts(*screen);
    EXPECT_EQ(std::count(all.begin(), all.end(), "设置功能密码"), 1);
    EXPECT_EQ(all.back(), "设置功能密码");
    ASSERT_TRUE(tapRow("设置功能密码")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController()->className(), "SetLockerPWViewCtr");
    // Two pops: the first takes off the password screen, the second the tab screen, so that the
    // list can be opened anew as a member.
    nav->pop(false);
    nav->pop(false);
    ui.settle();

    ASSERT_TRUE(openList("30"));
    ASSERT_TRUE(ui.tapAt(kListTop, 10)) << ui.error();
    ui.settle();
    all = texts(*screen);
    EXPECT_EQ(std::count(all.begin(), all.end(), "设置功能密码"), 0);
}

TEST_F(OlderSettingScreenTest, AMemberNeverReachesADeletion) {
    // With a simulated lock in range, an empty packet list at the end means that nothing was sent,
    // not that nobody was there to receive it.
    lockInRange();
    ASSERT_TRUE(openList("30"));
    const auto rows = texts(*screen);
    for (const auto& text : rows) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(tapRow(text)) << ui.error();
        ui.settle();
        EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
        // The lock number and "校准时间" push nothing. A pop without this check would take off the tab
        // screen itself and leave the next row out of reach.
        if (nav->topViewController() != tabs) nav->pop(false);
        ui.settle();
    }
    screen->normalDeleteLock();  // a member's list has no row to press; the call alone asks
    ASSERT_TRUE(ui.pressAlert("否")) << ui.error();
    // Leaves time for a deletion wrongly started by "否" to reach the lock or the service before
    // the checks.
    ui.wait(2);
    EXPECT_TRUE(serviceHasLock(5));
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    EXPECT_EQ(count("lock/delete.do"), 0);
}

TEST_F(OlderSettingScreenTest, TheFullDeletionResetsTheLockDeletesItOnTheServerAndClearsOnlyTheCaches) {
    lockInRange();
    // Fills three stores for lock 5: the key command under its number, a deletion command under
    // its id, and its row in the lockers' list. The first two must be gone after the deletion and
    // the third must remain.
    storeKeyCommand("5", "10.0.2.1");
    KeyCmdDB commands;
    DeleteKeyCmdDB deletions;
    deletions.createDataBase();
    DeleteKeyCMDModel deletion;
    deletion.lock_id = "5";
    deletion.Id = "9";
    deletion.command_val = "AAAA";
    deletions.updateKeyCMDWithKeyCMDModel(deletion);
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    auto row = lockRow("5", "2");
    row->Id = "5";
    lockers.updateLockerInfoWithEntity(*row);

    ASSERT_TRUE(openList("20"));
    deleteByRow();
    ASSERT_TRUE(waitForAlert(lock_action::kDeletedOnServer)) << ui.dump();
    // Packets at the lock show that the reset ran there. Lock 6 is the counter-check: the service
    // loses only the current lock.
    EXPECT_FALSE(lock->engine().receivedPackets().empty());
    EXPECT_FALSE(serviceHasLock(5));
    EXPECT_TRUE(serviceHasLock(6));
    EXPECT_FALSE(commands.cmdIsExistForLockNo("10.0.2.1"));
    EXPECT_FALSE(deletions.cmdIsExistForLockid("5", "9"));
    EXPECT_TRUE(lockers.lockerIsExist("5"));  // only the caches go
    EXPECT_TRUE(posted.empty());

    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // One post, and only after the user has confirmed the result; then the tab screen leaves, as
    // its lock is gone.
    EXPECT_EQ(posted, std::vector<std::string>{"bindLockSucessNotification"});
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(OlderSettingScreenTest, AFailedResetOrAMissingLockKeepsTheServerRecord) {
    struct Case {
        const char* name;
        const char* missing;  // the preference removed
        bool inRange;
        const char* message;
    };
    // "Out of range" has to come first: once lockInRange has run, the simulated lock stays for the
    // remaining cases.
    const Case cases[] = {
        {"out of range", nullptr, false, lock_action::kResetFailed},
        {"no lock id", "lock_id", true, lock_action::kLockNotStored},
        {"no address", "lock_no", true, lock_action::kLockNotStored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inRange && !lock) lockInRange();
        ASSERT_TRUE(openList("20"));
        // The preference goes only after openList, which stores the current lock. The list is thus
        // open with its deletion row while the value needed for the reset is missing.
        if (c.missing) SaveUserDataHelp::saveUserMessage(nullptr, c.missing);
        deleteByRow();
        // Waits for both the message and the end of the busy display, with a longer limit than
        // waitForAlert, as the first case has to wait for a lock that does not answer.
        ASSERT_TRUE(ui.waitUntil([&] { return dialog() == c.message && !ui.find("<busy>"); }, 120))
            << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_TRUE(serviceHasLock(5));
        EXPECT_EQ(count("lock/delete.do"), 0);
        EXPECT_TRUE(posted.empty());
        // A failure keeps the user on the settings, where the deletion can be tried again; a
        // success goes back to the device list.
        EXPECT_EQ(nav->topViewController(), tabs);
        // The first case has no simulated lock to ask. In the other two a lock is in range, and no
        // packet may reach it: the missing value is noticed before the reset starts.
        if (lock) {
            EXPECT_TRUE(lock->engine().receivedPackets().empty());
        }
        nav->pop(false);
        ui.settle();
    }
}

TEST_F(OlderSettingScreenTest, ALongPressDeletesOnTheServerOnly) {
    lockInRange();
    ASSERT_TRUE(openList("20"));
    // Row 7, counted from 0, is "删除门锁" in a manager's list. It must be in view for the press to
    // find it.
    screen->settingTableView->scrollToRow({0, 7});
    ui.settle();
    // A shorter press is a plain tap: the full deletion's question.
    ASSERT_TRUE(ui.longPress(OlderSettings::kDeleteLockText, 1.5)) << ui.error();
    EXPECT_FALSE(screen->longPressGestureAlertShowing());
    ASSERT_TRUE(ui.waitFor(OlderSettings::kAskDeleteLock)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("否")) << ui.error();
    // The limit between tap and long press lies between 1.5 and 2.2 seconds. The long press must
    // raise only its own question, not the tap's as well.
    ASSERT_TRUE(ui.longPress(OlderSettings::kDeleteLockText, 2.2)) << ui.error();
    EXPECT_TRUE(screen->longPressGestureAlertShowing());
    EXPECT_EQ(ui.alertText().find(OlderSettings::kAskDeleteLock), std::string::npos) << ui.alertText();
    // Asks for the normal deletion while the long press's question is up. First and last
    // occurrence being the same place means the server question has not been put a second time.
    screen->normalDeleteLock();
    EXPECT_EQ(ui.alertText().find(OlderSettings::kAskServerDelete),
              ui.alertText().rfind(OlderSettings::kAskServerDelete));
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    // The flag drops as soon as the question is answered; while it stays set, the screen counts
    // the long press's alert as showing.
    EXPECT_FALSE(screen->longPressGestureAlertShowing());
    ASSERT_TRUE(waitForAlert(lock_action::kDeletedOnServer)) << ui.dump();
    EXPECT_FALSE(serviceHasLock(5));
    // The lock was in range and yet got nothing: this way removes the service's record without
    // resetting the lock.
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(OlderSettingScreenTest, ARefusedSecurityCheckDoesNothing) {
    lockInRange();
    ASSERT_TRUE(openList("20"));
    // The fingerprint reader locks out while prompting: the gate says NO.
    auto& reader = platform::FingerprintReader::shared();
    reader.availability = 0;
    // Switches the security check on, so the "是" in deleteByRow leads to the fingerprint prompt
    // and not straight to the deletion.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
    deleteByRow();
    ASSERT_TRUE(reader.isEvaluating());
    reader.answer(platform::FingerprintReader::Answer::Fail);
    reader.availability = platform::FingerprintReader::kErrorBiometryLockout;
    ui.wait(2);
    // The reader and the manager are shared by the whole process, so both are put back before the
    // checks; a later test would otherwise meet a prompt or a locked reader.
    TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(false);
    reader.availability = 0;
    // The gate stands before everything else: neither the lock nor the service's command request
    // is reached, and the refusal shows no alert of its own.
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    EXPECT_EQ(count("command/get_command.do"), 0);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();

    EXPECT_TRUE(serviceHasLock(5));
}
