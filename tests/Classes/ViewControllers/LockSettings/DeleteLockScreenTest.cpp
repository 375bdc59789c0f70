// "删除所有密码" and "恢复出厂设置" through the driver against the lock service and a simulated lock of
// type 16: the confirmation, the gate (nothing set up, so it passes), the secret renewal, the server
// deletion and the local purge.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/ViewControllers/LockSettings/HFBleDeleteAllMembersAndPWViewController.h"
#include "Peers/LockService/BindRoutes.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace home_test;

namespace {

using DeleteScreen = HFBleDeleteAllMembersAndPWViewController;

// Drives the deletion screen through its button, dialogs and long press, then checks what the
// service still holds, what the phone's tables still hold and which notifications went out. SetUp
// signs the owner in and starts collecting posts, and open() builds the list, middle and deletion
// screens that the tests navigate. A test whose lock must answer calls lockInRange() before it
// opens the screen; without that call the reset fails. Dialogs are closed by hand, because posts
// and navigation are held until then.
class DeleteLockScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<DeleteScreen>();
        // Both names land in one list, so comparing `posted` with a single name also shows that
        // the other was not sent and that neither came twice. The name is captured by value
        // because the loop variable is gone when a post arrives.
        for (const char* name : {DeleteScreen::kPasswordsDeletedNotification, "bindLockSucessNotification"}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                observerOwner, name, [this, name](const platform::Notification&) { posted.push_back(name); });
        }
    }
    // Lock 5 current, the device list under a middle screen, the deletion screen on top.
    std::shared_ptr<DeleteScreen> open(int type, const std::string& lockId = "5") {
        showListWithCurrentLock(lockId);
        // The middle screen separates a return to the list from a plain pop: going back one level
        // would end here, not on `list`.
        nav->push(
            ViewController::create<StandInViewController>("HFMorvaneSettingViewCtr", "设置", Json::object()),
            false);
        // Type 1 deletes the lock, type 0 all passwords. The cast gives null if the maker returns
        // another class, so callers assert the result before using it.
        auto screen = std::dynamic_pointer_cast<DeleteScreen>(
            ScreenMakers::make("HFBleDeleteAllMembersAndPWViewController", {{"delectType", type}}));
        if (screen) nav->push(screen, true);
        ui.settle();
        return screen;
    }
    std::shared_ptr<HFUserLockerModel> stored(const std::string& lockId) {
        auto row = lockRow(lockId, "2");
        // The row's own id is set to the lock id, so the rows of locks 5 and 6 stay distinct in
        // the tables.
        row->Id = lockId;
        return row;
    }

    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    std::vector<std::string> posted;
};

}  // namespace

TEST_F(DeleteLockScreenTest, DeletingTheLockResetsItDeletesItOnTheServerPurgesThePhoneAndReturnsToTheList) {
    lockInRange();
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    lockers.updateLockerInfoWithEntity(*stored("5"));
    lockers.updateLockerInfoWithEntity(*stored("6"));
    HFUserFirstUsedLockerDB firstUsed;
    firstUsed.createDataBase();
    firstUsed.addFirstUsedLocker(stored("6"));  // another lock: left alone
    storeKeyCommand("5", "10.0.2.1");
    KeyCmdDB commands;

    auto screen = open(1);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(ScreenMakers::isStandIn("HFBleDeleteAllMembersAndPWViewController"));
    ASSERT_TRUE(ui.waitFor(DeleteScreen::kTitleDeleteLock)) << ui.dump();
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(ui.waitFor(DeleteScreen::kAskDeleteLock)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
    ASSERT_TRUE(ui.waitFor(DeleteScreen::kDeleted, 60)) << ui.dump();

    // The success dialog comes after the server deletion and the purge, so these checks need no
    // further wait. Lock 6 shows that only the rows of lock 5 go.
    EXPECT_FALSE(serviceHasLock(5));
    EXPECT_TRUE(serviceHasLock(6));
    EXPECT_FALSE(lockers.lockerIsExist("5"));
    EXPECT_TRUE(lockers.lockerIsExist("6"));
    EXPECT_TRUE(firstUsed.lockerIsExist("6"));
    EXPECT_FALSE(commands.cmdIsExistForLockNo("10.0.2.1"));
    EXPECT_TRUE(posted.empty());  // the notification waits for the dialog

    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(posted, std::vector<std::string>{"bindLockSucessNotification"});
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(DeleteLockScreenTest, AFailedResetNeverReachesTheServerAndTheLongPressDeletesOnTheServerOnly) {
    // The lock is out of range: the reset fails and the lock stays in the account.
    auto screen = open(1);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
    // Nothing called lockInRange() here, so the wait has to outlast the attempt to reach the lock.
    ASSERT_TRUE(
        ui.waitUntil([&] { return ui.dump().find(DeleteScreen::kLockStepFailed) != std::string::npos; }, 120))
        << ui.dump();
    // The reset runs before the server deletion, so its failure leaves the lock in the account.
    EXPECT_TRUE(serviceHasLock(5));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);

    // Under a second nothing; then one alert, however often pressed.
    ASSERT_TRUE(ui.longPress("backOneView", 0.5)) << ui.error();
    EXPECT_FALSE(screen->longPressGestureAlertShowing());
    ASSERT_TRUE(ui.longPress("backOneView", 1.2)) << ui.error();
    EXPECT_TRUE(screen->longPressGestureAlertShowing());
    // Called directly while the alert is already up, as a further press would do.
    screen->forceDelete();
    // The first and last positions are equal when the question occurs at most once. Both are also
    // equal when it is missing, so it is the press on "是" below that shows an alert is there.
    EXPECT_EQ(ui.alertText().find(DeleteScreen::kAskForceDelete),
              ui.alertText().rfind(DeleteScreen::kAskForceDelete));
    ASSERT_TRUE(ui.pressAlert("是")) << ui.error();
    EXPECT_FALSE(screen->longPressGestureAlertShowing());
    ASSERT_TRUE(ui.waitFor(DeleteScreen::kDeleted, 60)) << ui.dump();
    // The lock is still out of range, so this deletion cannot have depended on it.
    EXPECT_FALSE(serviceHasLock(5));
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(DeleteLockScreenTest, ARefusedDeletionShowsTheServersMessageAndKeepsTheLocalData) {
    // Replaces the owner signed in by SetUp; the service refuses the deletion to a member.
    signIn("member", "8");
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    lockers.updateLockerInfoWithEntity(*stored("5"));
    auto screen = open(1);
    ASSERT_TRUE(screen);
    // Enters past the button and its confirmation.
    screen->deleteLock();
    ASSERT_TRUE(ui.waitUntil(
        [&] {
            return !ui.dump().empty() && ui.dump().find("删除成功") == std::string::npos &&
                   !ui.find("<busy>");
        },
        30));
    // Leaves time for a late success dialog before its absence is checked.
    runFor(1);
    EXPECT_EQ(ui.dump().find(DeleteScreen::kDeleted), std::string::npos) << ui.dump();
    EXPECT_TRUE(serviceHasLock(5));
    EXPECT_TRUE(lockers.lockerIsExist("5"));
    // The screen must also not close by itself some time after the refusal.
    runFor(3);
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(DeleteLockScreenTest, DeletingAllPasswordsRenewsTheSecretThenPostsAndCloses) {
    lockInRange();
    auto screen = open(0);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui.waitFor(DeleteScreen::kTitleDeleteAll)) << ui.dump();
    ASSERT_TRUE(ui.longPress("backOneView", 1.2)) << ui.error();
    EXPECT_FALSE(screen->longPressGestureAlertShowing());  // type 0 has no server-only deletion
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(ui.pressAlert("删除")) << ui.error();
    ASSERT_TRUE(
        ui.waitUntil([&] { return ui.alertText().find("删除所有密码成功") != std::string::npos; }, 60))
        << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    ui.settle();
    // Read from the simulated lock, so the new secret was confirmed there and not just reported by
    // the screen.
    EXPECT_TRUE(lock->engine().state().keyConfirmed);
    EXPECT_EQ(posted, std::vector<std::string>{DeleteScreen::kPasswordsDeletedNotification});
    EXPECT_NE(nav->topViewController(), screen);
    // Deleting the passwords leaves the lock in the account.
    EXPECT_TRUE(serviceHasLock(5));
}

TEST_F(DeleteLockScreenTest, WithoutAStoredLockIdDeletingAllPasswordsEndsAtOnce) {
    auto screen = open(0, "");
    ASSERT_TRUE(screen);
    // Below system 8 the older alert view is used, and its confirm button reads differently: "确定"
    // here, "是" when the lock itself is deleted.
    platform::Settings::shared().set("systemVersion", "7.1");
    ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();  // the older alert view
    ASSERT_TRUE(ui.waitFor(DeleteScreen::kNoNetwork)) << ui.dump();
    EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
    EXPECT_TRUE(posted.empty());
}

TEST_F(DeleteLockScreenTest, WithoutALockIdOrACommandTheLockIsLeftAloneAndStays) {
    struct Case {
        const char* lockId;
        const char* account;
        const char* userId;
        const char* system;
        const char* confirm;
        const char* message;
    };
    // The first case stops for want of a lock id, the second because no reset command is to be
    // had; each has its own message.
    const Case cases[] = {
        {"", "owner", "7", "8.0", "删除", DeleteScreen::kMissingLock},
        // A member gets no reset command; the older alert view asks "是".
        {"5", "member", "8", "7.1", "是", DeleteScreen::kLockStepFailed},
    };
    // With the lock in range, an empty packet list below means the screen sent nothing, not that
    // the lock could not hear it.
    lockInRange();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        signIn(c.account, c.userId);
        platform::Settings::shared().set("systemVersion", c.system);
        auto screen = open(1, c.lockId);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(ui.tap(screen->bottomButton)) << ui.error();
        ASSERT_TRUE(ui.pressAlert(c.confirm)) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return ui.alertText().find(c.message) != std::string::npos; }, 30))
            << ui.dump();
        ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        EXPECT_EQ(ui.dump().find("<busy>"), std::string::npos);
        EXPECT_TRUE(lock->engine().receivedPackets().empty());
        EXPECT_TRUE(serviceHasLock(5));
        EXPECT_EQ(nav->topViewController(), screen);
    }
}
