// The connection test through the driver against the simulated lock: the address question, one
// attempt or a run of repetitions under the stored settings, the count going on past the run and
// starting afresh after it, the repeat guard, a lock out of range, a link lost during the hold, and
// the link kept between attempts.
#include "Classes/Ble/MorvaneHelpers.h"
#include "Classes/ViewControllers/Test/AutoUnlockVC.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Bluetooth/SimulatedRadio.h"
#include "tests/Classes/ViewControllers/Test/TestToolsFixture.h"

using namespace test_tools_test;

namespace {

// The service's lock 5 (type 16, 10.0.2.1), counting the links made to it.
class CountedLinkLock : public locksim::SimulatedLock {
  public:
    static std::shared_ptr<CountedLinkLock> make() {
        locksim::LockState state;
        state.address = 0x0A000201u;
        state.lockType = 16;
        return std::shared_ptr<CountedLinkLock>(new CountedLinkLock(state));
    }
    locksim::LockEngine& lockEngine() { return engine(); }
    int links = 0;

  protected:
    explicit CountedLinkLock(locksim::LockState state) : SimulatedLock(std::move(state), {}) {}
    void didConnect() override {
        ++links;
        SimulatedLock::didConnect();
    }
};

class ConnectionTest : public TestToolsTest {
  protected:
    void SetUp() override {
        TestToolsTest::SetUp();
        bluetoothOn();
        MorvaneUnlockHelper::openAutoUnlock(false);
    }
    void lockInRange() {
        lock = CountedLinkLock::make();
        putInRange(lock);
    }
    static void repeat(bool on, unsigned times, double interval) {
        MorvaneUnlockHelper::openAutoUnlock(on);
        MorvaneUnlockHelper::setAutoUnlockTime(times);
        MorvaneUnlockHelper::setAutoUnlockTimeInterval(interval);
    }
    // Opens the screen and answers its address question.
    std::shared_ptr<AutoUnlockVC> openTest(const std::string& address = "10.0.2.1") {
        auto screen = open<AutoUnlockVC>("AutoUnlockVC");
        EXPECT_NE(ui.alertText().find("设置要连接的ip"), std::string::npos) << ui.dump();
        EXPECT_TRUE(ui.type("ipString", address)) << ui.error();
        EXPECT_TRUE(ui.pressAlert("确定")) << ui.error();
        ui.settle();
        return screen;
    }
    // Waits for that many attempts counted and the hold after the last one ended.
    bool counted(const std::shared_ptr<AutoUnlockVC>& screen, std::uint64_t attempts) {
        return ui.waitUntil(
            [&] { return screen->succTime + screen->failTime == attempts && !screen->xtHud(); }, 120);
    }
    // Presses the run's dialog "测试次数n/m".
    bool pressRunDialog(const std::string& text) {
        if (!ui.waitUntil([&] { return ui.alertText().find(text) != std::string::npos; }, 60)) return false;
        return ui.pressAlert("确定");
    }
    std::string counters() { return ui.find<Label>("countTimeLabel")->text(); }
    static std::string countersText(int connected, int failed) {
        return "连接成功：" + std::to_string(connected) + " \n连接失败：" + std::to_string(failed);
    }

    std::shared_ptr<CountedLinkLock> lock;
};

}  // namespace

TEST_F(ConnectionTest, OneTapIsOneAttemptWithoutRepetitionOrInterval) {
    lockInRange();
    struct Case {
        bool on;
        double interval;
    };
    for (const Case c : {Case{false, 7}, Case{true, 0}}) {
        repeat(c.on, 3, c.interval);
        auto screen = openTest();
        ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
        EXPECT_TRUE(screen->xtHud()) << "busy from the start of the attempt";
        ASSERT_TRUE(counted(screen, 1)) << ui.dump();
        EXPECT_EQ(counters(), countersText(1, 0));
        // The type-16 lock ran its key exchange, and the link stays after the attempt.
        EXPECT_TRUE(lock->lockEngine().hasSharedValue());
        EXPECT_TRUE(lock->isConnected());
        ui.wait(30);
        EXPECT_EQ(screen->succTime + screen->failTime, 1u);
        EXPECT_EQ(ui.alertText(), "") << "no run dialog with on " << c.on << " interval " << c.interval;
        EXPECT_EQ(screen->currentAutoUnlockConnectTime, 0u);
        // Leaving the screen closes the link.
        ASSERT_TRUE(ui.tap("back")) << ui.error();
        screen.reset();
        ui.settle();
        ASSERT_TRUE(ui.waitUntil([&] { return !lock->isConnected(); }));
    }
}

TEST_F(ConnectionTest, ThreeRepetitionsGoOnPastTheirNumberOnceThenStartAfresh) {
    lockInRange();
    repeat(true, 3, 7);
    auto screen = openTest();
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    for (const char* dialog : {"测试次数1/3", "测试次数2/3", "测试次数3/3"}) {
        ASSERT_TRUE(pressRunDialog(dialog)) << dialog << "\n" << ui.dump();
        // Between attempts the link stays up, so every later attempt finds the lock connected.
        EXPECT_TRUE(lock->isConnected()) << dialog;
    }
    EXPECT_EQ(screen->succTime, 3u);
    EXPECT_EQ(lock->links, 1);
    ui.wait(30);
    EXPECT_EQ(screen->succTime, 3u) << "the run stops at its number";

    // 3 is not greater than 3: a fourth attempt without a reset, and the run stops again.
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    ASSERT_TRUE(pressRunDialog("测试次数4/3")) << ui.dump();
    EXPECT_EQ(counters(), countersText(4, 0));
    ui.wait(30);
    EXPECT_EQ(screen->succTime, 4u);

    // 4 is: the counters start afresh (the connected lock answers at once), and so does the run.
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    EXPECT_EQ(counters(), countersText(1, 0));
    ASSERT_TRUE(pressRunDialog("测试次数1/3")) << ui.dump();
    ASSERT_TRUE(pressRunDialog("测试次数2/3")) << ui.dump();
    EXPECT_EQ(lock->links, 1);
}

TEST_F(ConnectionTest, ALockOpenedUnderFiveSecondsAgoIsRefusedAndStopsTheRun) {
    lockInRange();
    repeat(true, 3, 7);
    auto screen = openTest();
    MorvaneUnlockHelper::sharedInstance()->finishUnlockForLock_no("10.0.2.1");
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    EXPECT_EQ(ui.alertText(), "<alert>\n  \"开锁间隔不能低于5秒\"\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(screen->succTime + screen->failTime, 0u);
    EXPECT_EQ(lock->links, 0);

    ui.wait(5.1);
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    ASSERT_TRUE(pressRunDialog("测试次数1/3")) << ui.dump();
    // Opened from the home screen during the pause: the next attempt is refused, and no more come.
    ui.wait(3);
    MorvaneUnlockHelper::sharedInstance()->finishUnlockForLock_no("10.0.2.1");
    ASSERT_TRUE(ui.waitFor("开锁间隔不能低于5秒", 10)) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.wait(30);
    EXPECT_EQ(screen->succTime, 1u);
    EXPECT_EQ(ui.alertText(), "");
}

TEST_F(ConnectionTest, ALockOutOfRangeCountsAFailureWithoutAMessage) {
    repeat(false, 0, 0);
    auto screen = openTest("10.0.2.9");
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    ASSERT_TRUE(counted(screen, 1)) << ui.dump();
    EXPECT_EQ(counters(), countersText(0, 1));
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(ui.dump().find("未发现设备"), std::string::npos);
}

TEST_F(ConnectionTest, ALinkLostDuringTheHoldCountsOnceAndTheNextAttemptConnectsAgain) {
    lockInRange();
    repeat(true, 2, 7);
    auto screen = openTest();
    ASSERT_TRUE(ui.tap("connectButton")) << ui.error();
    ASSERT_TRUE(ui.waitUntil([&] { return screen->succTime == 1; })) << ui.dump();
    platform::bt::SimulatedRadio::shared()->dropLink(lock);
    ASSERT_TRUE(pressRunDialog("测试次数1/2")) << ui.dump();
    EXPECT_EQ(counters(), countersText(1, 0));
    ASSERT_TRUE(pressRunDialog("测试次数2/2")) << ui.dump();
    EXPECT_EQ(counters(), countersText(2, 0));
    EXPECT_EQ(lock->links, 2);
}

TEST_F(ConnectionTest, ATapBeforeAnyAddressAsksForOneAndStartsNothing) {
    lockInRange();
    auto screen = open<AutoUnlockVC>("AutoUnlockVC");
    screen->buttonClicked(*screen->connectButton);
    ASSERT_EQ(ui.alertText(), "<alert>\n  \"请先设置要连接的ip\"\n  field ipString ()\n  [确定]\n");
    ASSERT_TRUE(ui.pressAlert("确定"));
    // An empty answer is an address all the same; no attempt started.
    EXPECT_EQ(screen->ipString, "");
    ui.wait(10);
    EXPECT_EQ(screen->succTime + screen->failTime, 0u);
    EXPECT_EQ(lock->links, 0);
    // The question of the appearance is still there.
    EXPECT_NE(ui.alertText().find("设置要连接的ip"), std::string::npos);
}

TEST_F(ConnectionTest, TheAddressIsAskedAtEveryAppearanceAndCancellingLeaves) {
    auto screen = openTest("10.0.2.7");
    EXPECT_EQ(screen->ipString, "10.0.2.7");
    // Back from a screen pushed over it: asked again, and the new answer holds.
    nav->push(ViewController::create<BaseViewController>(), true);
    ui.settle();
    nav->pop(true);
    ui.settle();
    ASSERT_NE(ui.alertText().find("设置要连接的ip"), std::string::npos) << ui.dump();
    ASSERT_TRUE(ui.type("ipString", "10.0.2.1")) << ui.error();
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(screen->ipString, "10.0.2.1");

    auto second = open<AutoUnlockVC>("AutoUnlockVC");
    ASSERT_TRUE(ui.pressAlert("取消")) << ui.error();
    ui.settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(second->ipString);
}
