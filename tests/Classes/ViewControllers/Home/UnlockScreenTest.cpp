// Opening a lock from its home screen through the driver: the service makes the command, the
// simulated lock on the simulated radio opens for it, and the screen shows what the unlock model
// reports; the first-unlock guide, the refusals before any request, and the timing record.
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include <sstream>

#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Domain/UnlockVCModel.h"
#include "Classes/ViewControllers/Home/HFFirstUnlockLeadInfoView.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "tests/Classes/Ble/LostBluetooth.h"

using namespace home_test;

namespace {

constexpr std::uint16_t kOpenDoor = 0x6004;

class UnlockScreenTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
    }
    // Lock 5 as the device list knows it, opened on its home screen.
    std::shared_ptr<HFHomeViewController> openFrontDoor(const std::string& accessEnd = "4102444800000") {
        auto row = lockRow("5", "2");
        row->lock_no = "10.0.2.1";
        row->auth_time_end = accessEnd;
        auto tabs = openLock(row, 1);
        auto tab = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers().front());
        auto home = std::dynamic_pointer_cast<HFHomeViewController>(tab->viewControllers().front());
        runUntil([&] { return count("lock/view.do") > 0; });
        ui.settle();
        return home;
    }
    void closeGuide() {
        ASSERT_TRUE(ui.waitFor(HFFirstUnlockLeadInfoView::kCloseTitle)) << ui.dump();
        ASSERT_TRUE(ui.tap(HFFirstUnlockLeadInfoView::kCloseTitle)) << ui.error();
        ui.wait(HFFirstUnlockLeadInfoView::kFadeDuration + 0.1);
    }
    // Taps the unlock button and closes the dialog that comes; the dialog's text.
    std::string tapUnlock(double timeout = 60) {
        if (!ui.tap("unlockButton")) return "tap: " + ui.error();
        if (!ui.waitUntil([&] { return !ui.alertText().empty(); }, timeout)) return "no dialog";
        const auto text = dialog();
        ui.pressAlert("确定");
        ui.settle();
        return text;
    }
    bool opened(const std::shared_ptr<HFHomeViewController>& home, double timeout = 60) {
        return ui.waitUntil([&] { return !home->unlockVCModel()->isUnlocking(); }, timeout);
    }
    static std::vector<BLTCUnlockTestModel> timings() {
        BLTCUnlockTestDB db;
        db.createDataBase();
        return db.getAllKeyCommands();
    }
    bool guideShown() { return ui.exists("HFFirstUnlockLeadInfoView"); }
    bool busy() { return ui.dump().find("<busy>") != std::string::npos; }
};

}  // namespace

TEST_F(UnlockScreenTest, ATapOpensTheLockAndShowsTheGuideOnce) {
    lockInRange();
    auto home = openFrontDoor();
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    // The guide fades in over the whole window while the opening goes on beneath it.
    ASSERT_TRUE(guideShown()) << ui.dump();
    EXPECT_EQ(SaveUserDataHelp::readUserText("firstUnlockKey"), "1");
    closeGuide();
    EXPECT_FALSE(guideShown());
    ASSERT_TRUE(ui.waitFor("开锁成功", 60)) << ui.dump();
    ui.pressAlert("确定");
    ASSERT_TRUE(opened(home));
    EXPECT_EQ(lock->engine().receivedPackets(kOpenDoor).size(), 1u);
    EXPECT_EQ(count("command/get_command.do"), 1);
    ASSERT_TRUE(home->currentKeyCommandModel);
    EXPECT_EQ(home->currentKeyCommandModel->lock_id, "5");
    const auto ev = events();
    EXPECT_EQ(std::count(ev.begin(), ev.end(), "060504"), 1);

    // Past the repeat guard: the second opening uses the cached command, shows its own busy
    // indicator and dialog, and the guide stays away.
    ui.wait(MorvaneUnlockHelper::kRepeatInterval + 0.1);
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    EXPECT_FALSE(guideShown());
    ASSERT_TRUE(ui.waitUntil([&] { return home->unlockVCModel()->isUnlocking(); }, 5));
    EXPECT_TRUE(busy()) << ui.dump();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 60));
    EXPECT_EQ(dialog(), "开锁成功");
    ui.pressAlert("确定");
    ASSERT_TRUE(opened(home));
    EXPECT_EQ(lock->engine().receivedPackets(kOpenDoor).size(), 2u);
    EXPECT_EQ(count("command/get_command.do"), 1);
    // One timing record per opening.
    const auto rows = timings();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) EXPECT_TRUE(row.status);
}

TEST_F(UnlockScreenTest, ATapWhileAnOpeningRunsIsRefusedWithoutARequest) {
    lockInRange();
    auto home = openFrontDoor();
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    ASSERT_TRUE(ui.waitFor("开锁成功", 60)) << ui.dump();
    ui.pressAlert("确定");
    ui.settle();
    // The follow-up chain is still under way on the open link.
    ASSERT_TRUE(home->unlockVCModel()->isUnlocking());
    const auto before = paths.size();
    EXPECT_EQ(tapUnlock(), "门锁已打开");
    EXPECT_EQ(paths.size(), before);
    ASSERT_TRUE(opened(home));
    // Within 5 s of the success the repeat guard refuses the same way.
    EXPECT_EQ(tapUnlock(), "门锁已打开");
    EXPECT_EQ(lock->engine().receivedPackets(kOpenDoor).size(), 1u);
    EXPECT_EQ(count("command/get_command.do"), 1);
    EXPECT_EQ(timings().size(), 1u);
}

TEST_F(UnlockScreenTest, ALockOutOfRangeIsNotFound) {
    auto home = openFrontDoor();
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    EXPECT_EQ(tapUnlock(120), "未发现门锁");
    ASSERT_TRUE(opened(home));
    const auto rows = timings();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].status);
    EXPECT_EQ(rows[0].statusMessage, "未发现门锁,");
    // Not a success: the next tap tries again at once.
    lockInRange();
    EXPECT_EQ(tapUnlock(), "开锁成功");
    ASSERT_TRUE(opened(home));
    EXPECT_EQ(timings().size(), 2u);
}

TEST_F(UnlockScreenTest, TheGuideComesOnTheFirstTapEvenWhenTheAccessWindowRefuses) {
    lockInRange();
    openFrontDoor("2000");  // the key ended long ago
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    EXPECT_TRUE(guideShown());
    closeGuide();
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5));
    EXPECT_EQ(dialog(), "您的授权已失效，无法执行开门操作！");
    ui.pressAlert("确定");
    ui.settle();
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    EXPECT_FALSE(guideShown());
    ui.pressAlert("确定");
    EXPECT_EQ(count("command/get_command.do"), 0);
    EXPECT_TRUE(lock->engine().receivedPackets(kOpenDoor).empty());
    // Once per installation: signing out keeps the mark.
    SaveUserDataHelp::removeAllMassage();
    EXPECT_EQ(SaveUserDataHelp::readUserText("firstUnlockKey"), "1");
}

TEST_F(UnlockScreenTest, NoCommandFromTheServerIsShown) {
    lockInRange();
    openFrontDoor();
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    canned["command/get_command.do"] = {{"rlt_code", "KX0001"}, {"rlt_msg", ""}};
    EXPECT_EQ(tapUnlock(), "获取开门指令失败");
    EXPECT_FALSE(busy()) << ui.dump();
    EXPECT_TRUE(lock->engine().receivedPackets(kOpenDoor).empty());
}

TEST_F(UnlockScreenTest, PendingDeletionsAreFetchedAtEveryAppearanceAndBeforeEachOpening) {
    service.seed({{"password_deletions", {{{"lock_id", "5"}, {"pwd_no", 1}}}}});
    lockInRange();
    openFrontDoor();
    EXPECT_EQ(count("pwd/del_list.do"), 1);
    EXPECT_EQ(MorvaneDeleteUnlockKeyHelper().getAllDeleteKeyCommandsForLockId("5").size(), 1u);
    auto cover = ViewController::create<HFBaseViewController>();
    nav->push(cover, false);
    ui.settle();
    nav->pop(false);
    ui.settle();
    runUntil([&] { return count("pwd/del_list.do") == 2; });
    EXPECT_EQ(count("pwd/del_list.do"), 2);
    // The tap fetches them again before the command.
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return count("command/get_command.do") == 1; }));
    EXPECT_EQ(count("pwd/del_list.do"), 3);
    ASSERT_TRUE(ui.waitFor("开锁成功", 60)) << ui.dump();
}

// Bluetooth off, unknown or resetting as the phone reports it is told as the home loads.
TEST_F(UnlockScreenTest, BluetoothNotOnIsToldWhenTheHomeLoads) {
    for (const auto& [name, state, alert] : ble_test::kLostBluetooth) {
        SCOPED_TRACE(name);
        platform::bt::SimulatedRadio::shared()->setAdapterState(state);
        runFor(0.01);
        openFrontDoor();
        EXPECT_EQ(dialog(), alert) << ui.dump();
        while (!ui.alertText().empty() && ui.pressAlert("确定")) {
        }
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(UnlockScreenTest, ASessionTheServiceEndsBeforeTheOpeningOpensNothing) {
    // The command is kept from the last opening; the deletion list read before the next one is told
    // the session has ended: the door stays shut, and the session ends on the phone.
    lockInRange();
    auto home = openFrontDoor();
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    ASSERT_EQ(tapUnlock(), "开锁成功");
    ASSERT_TRUE(opened(home));
    ui.wait(MorvaneUnlockHelper::kRepeatInterval + 0.1);
    service.setNextReply("pwd/del_list.do", "CM0001", "登录已失效，请重新登录");
    EXPECT_EQ(tapUnlock(), "登录已失效，请重新登录");
    runFor(10);
    EXPECT_EQ(lock->engine().receivedPackets(kOpenDoor).size(), 1u);
    EXPECT_FALSE(busy()) << ui.dump();
    EXPECT_FALSE(SaveUserDataHelp::storedToken());
}

TEST_F(UnlockScreenTest, ATapWhileTheAppearancesDeletionRequestIsPendingWaitsForItsReply) {
    // One request per address is in flight: the tap shares the appearance's reply and goes on.
    lockInRange();
    hold("pwd/del_list.do");
    auto home = openFrontDoor();
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    runFor(1);
    EXPECT_EQ(count("command/get_command.do"), 0);
    EXPECT_TRUE(busy());
    release("pwd/del_list.do");
    ASSERT_TRUE(ui.waitFor("开锁成功", 60)) << ui.dump();
    EXPECT_EQ(count("pwd/del_list.do"), 1);
    ui.pressAlert("确定");
    ASSERT_TRUE(opened(home));
}

TEST_F(UnlockScreenTest, AnOpeningLeftWhileItsChainRunsIsStillCountedAsASuccess) {
    lockInRange();
    std::weak_ptr<HFHomeViewController> home = openFrontDoor();
    HFFirstUsedActionValideHelper::saveStateForActionKey("firstUnlockKey");
    ASSERT_TRUE(ui.tap("unlockButton")) << ui.error();
    ASSERT_TRUE(ui.waitFor("开锁成功", 60)) << ui.dump();
    ui.pressAlert("确定");
    ui.settle();
    ASSERT_TRUE(home.lock()->unlockVCModel()->isUnlocking());
    // Back on the list and on to the next lock, which lets the first lock's screen go.
    nav->popToRoot(false);
    openLock(lockRow("6", "1"), 1);
    ASSERT_TRUE(home.expired());
    ui.wait(5);
    const auto rows = timings();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].status);
    EXPECT_EQ(rows[0].statusMessage, ",");
}
