// The networked lock's "删除所有密码|门卡" and "删除门锁", opened from the owner's settings menu of lock 5
// through the driver, against the lock service and a simulated lock of type 16: the twin's texts and
// pictures, its notification, the pop back to the menu, the reset-then-delete and the server-only
// deletion.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <algorithm>

#include "Classes/Core/Security/TouchIDManager.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/ViewControllers/LockSettings/HFDelectAllCardAndMemberViewController.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/Services/FingerprintReader.h"
#include "tests/Classes/Ble/LostBluetooth.h"

using namespace home_test;

namespace {

using CardScreen = HFDelectAllCardAndMemberViewController;
constexpr const char* kDeleteAllRow = "删除所有密码|门卡";
constexpr const char* kDeleteLockRow = "删除门锁";
constexpr const char* kCommandPath = "command/get_command.do";
constexpr const char* kDeletePath = "lock/delete.do";
constexpr std::uint16_t kResetCode = 0x6008;

class CardAndLockDeletionTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<HFLockerSettingViewController>();
        ScreenMakers::registerScreens<CardScreen>();
        // The home tab's refresh would store the service's view of the lock over the one set here.
        hold("lock/view.do");
        for (const char* name : {CardScreen::kCardsDeletedNotification, "bindLockSucessNotification"}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                observerOwner, name, [this, name](const platform::Notification&) { posted.push_back(name); });
        }
    }
    void TearDown() override {
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        HomeTest::TearDown();
    }

    // The owner's menu of lock 5 (at the simulated lock's address) in its tab, and the row's screen.
    std::shared_ptr<CardScreen> openRow(const std::string& row) {
        if (nav) nav->popToRoot(false);
        posted.clear();
        auto current = lockRow("5", "2");
        current->lock_no = "10.0.2.1";
        current->setValuesForKeys({{"remark_name", "前门"}});
        tabs = openLock(current, 1);
        tabs->selectTab(2);
        ui.settle();
        tabNav = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[2]);
        if (!tabNav) return nullptr;
        menu = tabNav->topViewController();
        if (!ui.pickRow(row)) return nullptr;
        ui.settle();
        return std::dynamic_pointer_cast<CardScreen>(tabNav->topViewController());
    }
    // The four tables of the phone that hold a lock's rows.
    struct LockTables {
        LockTables() {
            lockers.createDataBase();
            firstUsed.createDataBase();
            commands.createDataBase();
            deletions.createDataBase();
        }
        HFUserLockersListDB lockers;
        HFUserFirstUsedLockerDB firstUsed;
        KeyCmdDB commands;
        DeleteKeyCmdDB deletions;
    };
    // Lock 5's and lock 6's rows in the four tables, lock 6 the first-used one (stored once the home
    // tab has loaded, which would send the pending deletions to the lock).
    static void storeBothLocks() {
        LockTables tables;
        for (const std::string id : {"5", "6"}) {
            auto row = lockRow(id, "2");
            row->Id = id;
            row->lock_no = id == "5" ? "10.0.2.1" : "10.0.2.2";
            tables.lockers.updateLockerInfoWithEntity(*row);
            if (id == "6") tables.firstUsed.addFirstUsedLocker(row);
            KeyCMDModel command;
            command.key_id = "k" + id;
            command.lock_no = row->lock_no;
            command.command = "AAAA";
            tables.commands.updateKeyCMDWithKeyCMDModel(command);
            DeleteKeyCMDModel deletion;
            deletion.Id = "d" + id;
            deletion.lock_id = id;
            deletion.command_val = deletionOf(id);
            tables.deletions.updateKeyCMDWithKeyCMDModel(deletion);
        }
    }
    // The lock's pending password deletion, its own so that its bytes tell where it rests.
    static std::string deletionOf(const std::string& id) { return "RGVsZXRpb25PZkxvY2s" + id; }
    // Which of the four tables still hold the lock's rows, as "lockers first commands deletions"; a
    // deletion counts while the secure store holds its command too.
    static std::string storedRows(const std::string& id) {
        LockTables tables;
        auto flag = [](bool present) { return present ? "1" : "0"; };
        const auto secrets =
            platform::SecureStore::shared().get(DeleteKeyCmdDB::kCommandsSecret).value_or("");
        return std::string(flag(tables.lockers.lockerIsExist(id))) +
               flag(tables.firstUsed.lockerIsExist(id)) + flag(tables.commands.cmdIsExist("k" + id)) +
               flag(!tables.deletions.getAllDeleteKeyCommandsForLockId(id).empty() ||
                    secrets.find(deletionOf(id)) != std::string::npos);
    }
    bool alertShows(const std::string& text) { return ui.alertText().find(text) != std::string::npos; }
    bool waitForAlert(const std::string& text, double timeout = 60) {
        return ui.waitUntil([&] { return alertShows(text); }, timeout);
    }
    std::size_t resets() const { return lock ? lock->engine().receivedPackets(kResetCode).size() : 0; }
    // The renewal's dialog is up over the screen, nothing posted yet; dismissed, the screen posts and
    // goes, and the model closes its link with the menu on top again.
    void dismissTheRenewalsDialog(const std::shared_ptr<CardScreen>& screen) {
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(tabNav->topViewController(), screen);
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_EQ(posted, std::vector<std::string>{CardScreen::kCardsDeletedNotification});
        runFor(5);
        EXPECT_EQ(tabNav->topViewController(), menu);
    }

    std::shared_ptr<HFMainTabberViewCtr> tabs;
    std::shared_ptr<NavigationController> tabNav;
    ViewControllerPtr menu;
    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    std::vector<std::string> posted;
};

}  // namespace

TEST_F(CardAndLockDeletionTest, DeletingAllPasswordsAndCardsShowsTheModelsDialogThenPostsAndLeavesTheMenu) {
    struct Case {
        bool inRange;
        const char* system;
        const char* confirm;
        const char* dialog;
    };
    const Case cases[] = {
        {true, "8.0", "删除", "删除所有密码成功"},
        // The older alert view; the lock out of range fails the renewal.
        {false, "7.1", "确定", "删除所有密码失败"},
    };
    lockInRange();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        lock->setDistance(c.inRange ? 1 : 50);
        platform::Settings::shared().set("systemVersion", c.system);
        auto screen = openRow(kDeleteAllRow);
        ASSERT_TRUE(screen) << ui.dump();
        EXPECT_EQ(screen->delectType, 0);
        ASSERT_TRUE(ui.waitFor(CardScreen::kTitleDeleteAllCards)) << ui.dump();
        EXPECT_TRUE(screen->title().empty());
        EXPECT_EQ(image("backOneViewImg"), "HF_add_lock_lead_page_help");
        EXPECT_EQ(image("backOneViewImage"), "HF_lock_setting_delete_member_and_card_description_content");
        EXPECT_EQ(image("backTwoViewImg"), "HF_add_lock_lead_page_read");
        EXPECT_EQ(image("backTwoViewImage"), "HF_add_lock_lead_page_read_content");

        ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
        ASSERT_TRUE(alertShows(CardScreen::kAskDeleteAll)) << ui.alertText();
        ASSERT_TRUE(ui.pressAlert(c.confirm)) << ui.error();
        ASSERT_TRUE(waitForAlert(c.dialog)) << ui.dump();
        dismissTheRenewalsDialog(screen);
        EXPECT_EQ(nav->topViewController(), tabs);
        if (c.inRange) {
            EXPECT_TRUE(lock->engine().state().keyConfirmed);
        }
        EXPECT_TRUE(serviceHasLock(5));
    }
}

// The lock has taken the reset, the service refuses its new key without a word: the lock now holds
// a key the service lacks, so the user is told as for any other failure before the screen closes.
TEST_F(CardAndLockDeletionTest, ANewKeyRefusedWithoutAMessageIsToldBeforeTheScreenCloses) {
    lockInRange();
    for (const Json& refusal :
         {Json{{"rlt_code", "KX9001"}}, Json{{"rlt_code", "KX9001"}, {"rlt_msg", ""}}}) {
        SCOPED_TRACE(refusal.dump());
        canned["lock/reset.do"] = refusal;
        auto screen = openRow(kDeleteAllRow);
        ASSERT_TRUE(screen) << ui.dump();
        const auto before = resets();
        ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
        ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
        ASSERT_TRUE(waitForAlert("请重新删除")) << ui.dump();
        EXPECT_TRUE(alertShows("删除所有密码失败")) << ui.alertText();
        EXPECT_EQ(resets(), before + 1);
        dismissTheRenewalsDialog(screen);
        EXPECT_FALSE(lock->engine().state().keyConfirmed);
    }
}

TEST_F(CardAndLockDeletionTest, WithoutACommandOrAStoredLockIdDeletingAllPasswordsEndsWithTheNetworkMessage) {
    for (const bool storedId : {true, false}) {
        SCOPED_TRACE(storedId ? "no command in the reply" : "no stored lock id");
        // A reply that holds no command and no message.
        canned[kCommandPath] = Json{{"rlt_code", "KX0000"}, {"data", Json::object()}};
        auto screen = openRow(kDeleteAllRow);
        ASSERT_TRUE(screen) << ui.dump();
        if (!storedId) SaveUserDataHelp::removeUser("lock_id");
        const auto asked = count(kCommandPath);
        ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
        ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
        ASSERT_TRUE(waitForAlert(CardScreen::kNoNetwork, 10)) << ui.dump();
        EXPECT_EQ(count(kCommandPath) - asked, storedId ? 1 : 0);
        EXPECT_FALSE(ui.find("<busy>")) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(tabNav->topViewController(), screen);
    }
}

TEST_F(CardAndLockDeletionTest, ACancelledOrFailedCheckDoesNothing) {
    lockInRange();
    auto& reader = platform::FingerprintReader::shared();
    for (const char* row : {kDeleteAllRow, kDeleteLockRow}) {
        SCOPED_TRACE(row);
        auto screen = openRow(row);
        ASSERT_TRUE(screen) << ui.dump();
        ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
        ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();

        // The fingerprint reader locks out while prompting: the gate says NO.
        reader.availability = 0;
        TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(true);
        ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
        ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
        ASSERT_TRUE(reader.isEvaluating());
        reader.answer(platform::FingerprintReader::Answer::Fail);
        reader.availability = platform::FingerprintReader::kErrorBiometryLockout;
        ui.wait(2);
        EXPECT_FALSE(reader.isEvaluating());
        TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(false);
        reader.availability = 0;

        EXPECT_EQ(count(kCommandPath), 0);
        EXPECT_TRUE(lock->engine().receivedPackets().empty());
        EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(tabNav->topViewController(), screen);
    }
}

TEST_F(CardAndLockDeletionTest, DeletingTheLockPurgesOnlyItsRowsAndReturnsToTheDeviceList) {
    lockInRange();
    auto screen = openRow(kDeleteLockRow);
    ASSERT_TRUE(screen) << ui.dump();
    storeBothLocks();
    EXPECT_EQ(screen->delectType, 1);
    ASSERT_TRUE(ui.waitFor(CardScreen::kTitleDeleteLock)) << ui.dump();
    EXPECT_TRUE(screen->title().empty());
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(alertShows(CardScreen::kAskDeleteLock)) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
    ASSERT_TRUE(waitForAlert(CardScreen::kDeleted)) << ui.dump();

    EXPECT_EQ(resets(), 1u);
    EXPECT_FALSE(lock->engine().state().keyConfirmed);  // reset, no key read back
    EXPECT_FALSE(serviceHasLock(5));
    EXPECT_TRUE(serviceHasLock(6));
    EXPECT_EQ(storedRows("5"), "0000");
    EXPECT_EQ(storedRows("6"), "1111");
    EXPECT_TRUE(posted.empty());  // after the dialog

    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(posted, std::vector<std::string>{"bindLockSucessNotification"});
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(CardAndLockDeletionTest, TheLockOutOfRangeLeavesTheServerAndTheTablesAlone) {
    lockInRange();
    lock->setDistance(50);
    platform::Settings::shared().set("systemVersion", "7.1");
    auto screen = openRow(kDeleteLockRow);
    ASSERT_TRUE(screen) << ui.dump();
    storeBothLocks();
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(alertShows(CardScreen::kAskDeleteLock)) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();  // the older alert view
    ASSERT_TRUE(waitForAlert(CardScreen::kLockStepFailed, 120)) << ui.dump();
    EXPECT_FALSE(alertShows(CardScreen::kServerRefused));
    EXPECT_EQ(count(kDeletePath), 0);
    EXPECT_TRUE(serviceHasLock(5));
    EXPECT_EQ(storedRows("5"), "1011");
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(tabNav->topViewController(), screen);
}

TEST_F(CardAndLockDeletionTest, ARefusedServerDeletionLeavesTheResetLockRegisteredAndTheLongPressRetriesIt) {
    lockInRange();
    canned[kDeletePath] = Json{{"rlt_code", "KX0009"}, {"rlt_msg", "门锁正忙"}};
    auto screen = openRow(kDeleteLockRow);
    ASSERT_TRUE(screen) << ui.dump();
    storeBothLocks();
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
    ASSERT_TRUE(waitForAlert("门锁正忙")) << ui.dump();
    EXPECT_EQ(resets(), 1u);
    EXPECT_TRUE(serviceHasLock(5));
    // Only the cached commands went, with the old key, as the reset drops them.
    EXPECT_EQ(storedRows("5"), "1001");
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(tabNav->topViewController(), screen);

    // The server part again, without the lock: refused without a message, then done.
    const auto packets = lock->engine().receivedPackets().size();
    canned[kDeletePath] = Json{{"rlt_code", "KX0009"}};
    for (const char* outcome : {CardScreen::kServerRefused, CardScreen::kDeleted}) {
        SCOPED_TRACE(outcome);
        ASSERT_TRUE(ui.longPress("backOneView", 1.2)) << ui.error();
        ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
        ASSERT_TRUE(waitForAlert(outcome, 30)) << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        canned.erase(kDeletePath);
    }
    EXPECT_EQ(lock->engine().receivedPackets().size(), packets);
    EXPECT_FALSE(serviceHasLock(5));
    EXPECT_EQ(storedRows("5"), "0000");
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(CardAndLockDeletionTest, AOneSecondPressAsksOnceHoweverLongItIsHeldThenDeletesOnTheServerOnly) {
    lockInRange();
    auto screen = openRow(kDeleteLockRow);
    ASSERT_TRUE(screen) << ui.dump();
    ASSERT_TRUE(ui.longPress("backOneView", 0.9)) << ui.error();
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    ASSERT_TRUE(ui.longPress("backOneView", 4)) << ui.error();
    EXPECT_TRUE(screen->longPressGestureAlertShowing());
    screen->forceDelete();  // fires again while the question is up
    const auto asked = ui.alertText();
    EXPECT_EQ(asked.find(CardScreen::kAskForceDelete), asked.rfind(CardScreen::kAskForceDelete)) << asked;
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    EXPECT_FALSE(screen->longPressGestureAlertShowing());
    ASSERT_TRUE(waitForAlert(CardScreen::kDeleted, 30)) << ui.dump();
    EXPECT_TRUE(lock->engine().receivedPackets().empty());
    EXPECT_FALSE(serviceHasLock(5));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(posted, std::vector<std::string>{"bindLockSucessNotification"});
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(CardAndLockDeletionTest, AnotherTypeIsTitledAsTheLockDeletionWithTheLongPressButItsButtonDoesNothing) {
    auto screen = openRow(kDeleteLockRow);
    ASSERT_TRUE(screen) << ui.dump();
    tabNav->popToRoot(false);
    screen = std::dynamic_pointer_cast<CardScreen>(
        ScreenMakers::make("HFDelectAllCardAndMemberViewController", {{"delectType", 2}}));
    ASSERT_TRUE(screen);
    tabNav->push(screen, false);
    ui.settle();
    ASSERT_TRUE(ui.waitFor(CardScreen::kTitleDeleteLock)) << ui.dump();
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ui.wait(1);
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
    ASSERT_TRUE(ui.longPress("backOneView", 1.2)) << ui.error();
    EXPECT_TRUE(alertShows(CardScreen::kAskForceDelete)) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("否")) << ui.error();
    EXPECT_FALSE(screen->longPressGestureAlertShowing());
    EXPECT_TRUE(serviceHasLock(5));
}

// Bluetooth off, unknown or resetting as the phone reports it: each screen tells it as it loads and closes.
TEST_F(CardAndLockDeletionTest, BluetoothNotOnAtLoadIsToldAndClosesTheScreen) {
    auto radio = platform::bt::SimulatedRadio::shared();
    for (const auto& [name, state, alert] : ble_test::kLostBluetooth) {
        radio->setAdapterState(state);
        runFor(0.01);
        for (const char* row : {kDeleteAllRow, kDeleteLockRow}) {
            SCOPED_TRACE(std::string(name) + " " + row);
            openRow(row);
            runFor(2);
            EXPECT_EQ(dialog(), alert) << ui.alertText();  // the link's Bluetooth alert
            EXPECT_EQ(tabNav->topViewController(), menu) << ui.dump();
            while (!ui.alertText().empty() && ui.pressAlert("确定")) {
            }
            ui.settle();
        }
    }
    radio->setAdapterState(platform::bt::ManagerState::PoweredOn);
}
