// The older unlock screen and its menu variant through the driver, against the service and the
// simulated front door: the title, the details button of each role, closing after an opening, the
// loop test's rounds, the refusals that keep the screen open, and the menu.
#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/ViewControllers/Home/HFMorvaneHomeViewCtr.h"
#include "Classes/ViewControllers/Home/UnlockViewController.h"
#include "tests/Classes/ViewControllers/Home/OlderScreensTestSupport.h"

using namespace older_test;

namespace {

// In milliseconds, far enough ahead that the access window stays open during a test.
constexpr std::int64_t kUnlockFarEnd = 4102444800000;

// The front door (lock 5 at 10.0.2.1) as the older list gives it.
std::shared_ptr<MainDataModel> olderFrontDoor() {
    // Numbers are given as text, as the model's textValues() later hands them to the screen. No
    // remark_user_name is set, so the title starts from remark_name.
    auto lock = std::make_shared<MainDataModel>();
    lock->setValuesForKeys({{"id", "5"},
                            {"name", "10.0.2.1"},
                            {"lock_no", "10.0.2.1"},
                            {"remark_name", "前门"},
                            {"status", "20"},
                            {"allow_auth", "Y"},
                            {"auth_time_start", "1000"},
                            {"auth_time_end", std::to_string(kUnlockFarEnd)}});
    return lock;
}

// Fixture for both unlock screens. It opens the access window before a test and clears the loop
// test's settings after it; the helpers push a screen, tap its unlock button and wait for it to
// leave the stack.
class OlderUnlockScreenTest : public OlderScreensTest {
  protected:
    void SetUp() override {
        OlderScreensTest::SetUp();
        // The screen checks the window stored here, not the model's auth_time_end: the refusal
        // test shortens just the stored end, the model keeps its far one, and the opening is still
        // refused.
        SaveUserDataHelp::saveUserMessage("1000", "lockerStratTime");
        SaveUserDataHelp::saveUserMessage(std::to_string(kUnlockFarEnd), "lockerEndTime");
    }
    // The loop settings live in the helper, outside the screen, so without this reset a loop test
    // would leave the next test's screen repeating its openings.
    void TearDown() override {
        MorvaneUnlockHelper::openAutoUnlock(false);
        MorvaneUnlockHelper::setAutoUnlockTime(0);
        MorvaneUnlockHelper::setAutoUnlockTimeInterval(0);
        OlderScreensTest::TearDown();
    }
    // A null lock leaves "lockDataModel" out of the options, which is how a test gets a screen
    // without a lock.
    std::shared_ptr<UnlockViewController> openUnlock(
        const std::shared_ptr<MainDataModel>& lock = olderFrontDoor()) {
        Json options = Json::object();
        if (lock) options["lockDataModel"] = lock->textValues();
        return open<UnlockViewController>("UnlockViewController", options);
    }
    // Taps the unlock button and waits for the dialog that comes; its text.
    std::string tapUnlock() {
        // Trouble comes back as text, "tap: ..." or "no dialog", so the caller's comparison with
        // the expected dialog fails and shows what went wrong.
        if (!ui.tap("unlockButton")) return "tap: " + ui.error();
        if (!ui.waitUntil([&] { return !ui.alertText().empty(); }, 60)) return "no dialog";
        return dialog();
    }
    // Waits rather than looks once, because the screen leaves the stack some time after its dialog
    // is dismissed. False means it was still on top at the end of the wait.
    bool closed(const std::shared_ptr<UnlockViewController>& screen) {
        return ui.waitUntil([&] { return nav->topViewController() != screen; }, 30);
    }
};

}  // namespace

// The rule's cases are in tests/Classes/Core/LockDisplayNameTest.cpp (lock_name::unlockTitle).
TEST_F(OlderUnlockScreenTest, TheTitleIsTheUserRemarkElseTheRemarkElseTheName) {
    auto screen = openUnlock();
    EXPECT_EQ(screen->titleLabel->text(), "前门");
    screen->lockDataModel()->remark_user_name = "张三的门";
    // Changing the model's field does not touch the label, so the title has to be set again by
    // hand.
    screen->setNavigationTitle();
    EXPECT_EQ(screen->titleLabel->text(), "张三的门");
    // Setting the model, by contrast, refreshes the title itself; with no model it becomes empty.
    screen->setLockDataModel(nullptr);
    EXPECT_EQ(screen->titleLabel->text(), "");
}

TEST_F(OlderUnlockScreenTest, TheDetailsButtonOpensTheTabScreenOrForAnInstallerTheHandOver) {
    for (const bool installer : {false, true}) {
        SCOPED_TRACE(installer);
        // Stored before the screen opens: "2" marks the installer, "1" the other role, and the
        // button's title and target both follow from it.
        SaveUserDataHelp::saveUserMessage(installer ? "2" : "1", "installUser");
        // Drops what the previous round stored about the lock, so the values read below must come
        // from this round's tap.
        SaveUserDataHelp::removeLockerData();
        auto screen = openUnlock();
        EXPECT_EQ(screen->enterLockInfoButton->currentTitle(), installer ? "移交门锁" : "门锁详情");
        ASSERT_TRUE(ui.tap("enterLockInfoButton")) << ui.error();
        ui.settle();
        ASSERT_TRUE(topStandIn()) << ui.dump();
        EXPECT_EQ(topStandIn()->className(),
                  installer ? "TurnOverDoorDetailViewController" : "MainTabberViewController");
        EXPECT_EQ(events().back(), "040201");
        EXPECT_EQ(SaveUserDataHelp::readUserText("lock_id"), "5");
        EXPECT_EQ(SaveUserDataHelp::readUserText("lock_no"), "10.0.2.1");
        EXPECT_EQ(SaveUserDataHelp::readUserText("remark_name"), "前门");
        nav->popToRoot(false);
        ui.settle();
    }
}

TEST_F(OlderUnlockScreenTest, ClosesAfterASuccessAndAfterADismissedFailure) {
    lockInRange();
    auto screen = openUnlock();
    EXPECT_EQ(tapUnlock(), "开锁成功");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(closed(screen)) << ui.dump();
    // The test still holds the popped screen, so the key command it used can be read after it
    // closed.
    EXPECT_TRUE(screen->currentKeyCommandModel());

    // Out of range now: the failure's dialog, then the screen goes too.
    platform::bt::SimulatedRadio::shared()->remove(lock);
    lock.reset();
    // The first opening is remembered by lock number. Left there, the second tap would be refused
    // with "门锁已打开" and would never reach the radio failure this part is about.
    MorvaneUnlockHelper::sharedInstance()->unlockDateMap.clear();
    auto second = openUnlock();
    const auto failure = tapUnlock();
    EXPECT_NE(failure, "开锁成功");
    // While the failure's dialog is up the screen stays; dismissing it is what closes the screen.
    EXPECT_EQ(nav->topViewController(), second);
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(closed(second)) << ui.dump();
}

TEST_F(OlderUnlockScreenTest, RefusalsBeforeTheOpeningKeepTheScreenOpen) {
    lockInRange();
    // Outside the access window.
    SaveUserDataHelp::saveUserMessage("2000", "lockerEndTime");
    auto screen = openUnlock();
    EXPECT_EQ(tapUnlock(), "您的授权已失效，无法执行开门操作！");
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Restored while the screen is open; the next tap gets past the window check, so the screen
    // reads the stored end at each tap.
    SaveUserDataHelp::saveUserMessage(std::to_string(kUnlockFarEnd), "lockerEndTime");
    // Opened a moment ago.
    MorvaneUnlockHelper::sharedInstance()->finishUnlockForLock_no("10.0.2.1");
    // The call above records an opening of this lock just now, and the repeat guard answers from
    // that record without a new opening.
    EXPECT_EQ(tapUnlock(), "门锁已打开");
    ASSERT_TRUE(ui.pressAlert("确定"));
    MorvaneUnlockHelper::sharedInstance()->unlockDateMap.clear();
    // No command from the service.
    canned["command/get_command.do"] = {{"rlt_code", "KX9999"}, {"rlt_msg", "系统繁忙"}};
    // A plain tap instead of tapUnlock(), since the service's own message may come up as well: the
    // test waits for the text it wants, then closes dialogs until none is left.
    ui.tap("unlockButton");
    ASSERT_TRUE(ui.waitFor("获取开门指令失败")) << ui.dump();
    while (!ui.alertText().empty()) ui.pressAlert("确定");
    ui.settle();
    // Unlike a failed opening, none of these three refusals closes the screen once its dialog is
    // dismissed.
    EXPECT_EQ(nav->topViewController(), screen);

    // Without a lock, the details button too says why nothing opens (an installer's "移交门锁" did nothing).
    auto bare = openUnlock(nullptr);
    EXPECT_EQ(tapUnlock(), "锁数据异常");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), bare);
    for (const char* role : {"1", "2"}) {
        SaveUserDataHelp::saveUserMessage(role, "installUser");
        // Each role's screen is pushed on top of the earlier ones, so it is compared with itself
        // and not with the first.
        auto details = openUnlock(nullptr);
        ASSERT_TRUE(ui.tap("enterLockInfoButton")) << ui.error();
        ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 5)) << role;
        EXPECT_EQ(dialog(), "锁数据异常") << role;
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(nav->topViewController(), details) << role;
    }
}

TEST_F(OlderUnlockScreenTest, TheLoopTestRepeatsItsRoundsAndAsksBeforeLeaving) {
    lockInRange();
    // These settings are in place before the screen opens. With 2 rounds, the count dialog should
    // read 1/2 and then 2/2, and no third round should follow.
    MorvaneUnlockHelper::openAutoUnlock(true);
    MorvaneUnlockHelper::setAutoUnlockTime(2);
    // Longer than the repeat guard's 5 seconds.
    MorvaneUnlockHelper::setAutoUnlockTimeInterval(6);
    auto screen = openUnlock();
    // Each round brings two dialogs in turn, the result and then the count, and both have to be
    // dismissed.
    EXPECT_EQ(tapUnlock(), "开锁成功");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.waitFor("测试次数1/2")) << ui.dump();
    EXPECT_EQ(screen->currentAutoUnlockTime, 1u);
    // A success outside the loop test closes the screen; within it the screen must stay for the
    // next round.
    EXPECT_EQ(nav->topViewController(), screen);
    ASSERT_TRUE(ui.pressAlert("确定"));

    // Mid-test the back button asks first; "取消" stays.
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ASSERT_TRUE(ui.waitFor(UnlockViewController::kLoopExitTitle)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("取消"));
    EXPECT_EQ(nav->topViewController(), screen);

    // The second round starts by itself after the interval.
    ASSERT_TRUE(ui.waitFor("开锁成功", 30)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.waitFor("测试次数2/2")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Longer than the 6 second interval, so a third round, if one were scheduled, would have
    // started and raised the count above 2.
    ui.wait(10);
    EXPECT_EQ(screen->currentAutoUnlockTime, 2u);
    EXPECT_EQ(nav->topViewController(), screen);
    // Done: back goes at once, and leaving switches the test off.
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    EXPECT_TRUE(closed(screen));
    EXPECT_FALSE(MorvaneUnlockHelper::isAutoUnlock());
}

TEST_F(OlderUnlockScreenTest, LeavingMidTestWithYesCancelsAndPops) {
    lockInRange();
    MorvaneUnlockHelper::openAutoUnlock(true);
    // Three rounds, so that leaving after the first still has a scheduled one to cancel.
    MorvaneUnlockHelper::setAutoUnlockTime(3);
    MorvaneUnlockHelper::setAutoUnlockTimeInterval(6);
    auto screen = openUnlock();
    EXPECT_EQ(tapUnlock(), "开锁成功");
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.waitFor("测试次数1/3")) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ASSERT_TRUE(ui.waitFor(UnlockViewController::kLoopExitTitle)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_TRUE(closed(screen));
    // The scheduled round never comes.
    ui.wait(10);
    // The wait outlasts the 6 second interval; a round that survived the screen would have put up
    // its result dialog by now.
    EXPECT_TRUE(ui.alertText().empty()) << ui.alertText();
}

// --- The menu variant --------------------------------------------------------------------------

TEST_F(OlderUnlockScreenTest, TheMenuVariantTogglesItsPopoverAndOpensTheListOrTheSystemSettings) {
    auto screen = open<HFMorvaneHomeViewCtr>(
        "HFMorvaneHomeViewCtr", {{"lockDataModel", olderFrontDoor()->textValues()}, {"viewType", 1}});
    ASSERT_TRUE(screen && screen->moreButton);
    // With viewType 1 the screen offers no way back: its back button is hidden and the swipe back
    // is off.
    EXPECT_TRUE(screen->leftBackButton->isHidden());
    EXPECT_FALSE(nav->enablePanBackPopGesture());
    ASSERT_TRUE(ui.tap("moreButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(screen->menu()->popover());
    EXPECT_TRUE(ui.exists("锁列表")) << ui.dump();
    // A tap outside closes it but it stays held: the next tap only drops it, the one after opens.
    ASSERT_TRUE(ui.tapAt({10, Screen::height() - 100})) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(ui.exists("锁列表")) << ui.dump();
    // The popover object outlives its disappearance from the screen, and the button decides by
    // that object, not by what is visible.
    EXPECT_TRUE(screen->menu()->popover());
    ASSERT_TRUE(ui.tap("moreButton")) << ui.error();
    ui.wait(1);
    EXPECT_FALSE(screen->menu()->popover());
    EXPECT_FALSE(ui.exists("锁列表"));
    ASSERT_TRUE(ui.tap("moreButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.pickRow("锁列表")) << ui.error();
    ui.wait(1);
    ASSERT_TRUE(topStandIn());
    EXPECT_EQ(topStandIn()->className(), "HFLockerListViewCtr");
    // Picking a row releases the popover, so the next tap on the button opens the menu at once,
    // without the extra tap needed after closing it from outside.
    EXPECT_FALSE(screen->menu()->popover());
    nav->pop(false);
    ui.settle();

    // The menu's second row reads "系统设置" and opens the system settings.
    ASSERT_TRUE(ui.tap("moreButton")) << ui.error();
    ui.settle();
    ASSERT_TRUE(ui.pickRow("系统设置")) << ui.error();
    ui.wait(1);
    ASSERT_TRUE(topStandIn());
    EXPECT_EQ(topStandIn()->className(), "HFSystemSettingViewCtr");
    EXPECT_FALSE(screen->menu()->popover());
    nav->pop(false);
    ui.settle();

    // Calls the menu's handler directly by index: 0 opens the lock list, while 1 and 2 both open
    // the system settings.
    const std::pair<int, const char*> entries[] = {
        {1, "HFSystemSettingViewCtr"}, {2, "HFSystemSettingViewCtr"}, {0, "HFLockerListViewCtr"}};
    for (const auto& [index, name] : entries) {
        screen->popViewSelectedAtIndex(index);
        ui.settle();
        ASSERT_TRUE(topStandIn()) << name;
        EXPECT_EQ(topStandIn()->className(), name);
        nav->pop(false);
        ui.settle();
    }
    // An index past those three opens nothing and leaves the screen on top.
    screen->popViewSelectedAtIndex(3);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(OlderUnlockScreenTest, OutsideTheManagementListTheVariantGoesBackFromItsBarItem) {
    auto screen = open<HFMorvaneHomeViewCtr>("HFMorvaneHomeViewCtr",
                                             {{"lockDataModel", olderFrontDoor()->textValues()}});
    ASSERT_TRUE(screen);
    // No viewType was given, so it stays 0, and then there is no menu button and the bar holds the
    // way back.
    EXPECT_EQ(screen->viewType, 0);
    EXPECT_FALSE(screen->moreButton);
    ASSERT_EQ(screen->navigationItem.leftBarButtonItems.size(), 2u);
    // The handler is called directly with the unlock button as its sender; the screen leaves all
    // the same, so the sender does not have to be the bar item.
    screen->backBUttonClicked(*screen->unlockButton);
    ui.settle();
    EXPECT_NE(nav->topViewController(), screen);
}
