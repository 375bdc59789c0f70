// The older add-lock flow's start screen against the lock service emulator on the virtual clock: the
// clock check at and around its 300-second bounds, the server time taken in whole seconds, the
// refusal alert, a missing time and a failed request; then the result screens' ways back and the
// start screen's bar.
#include <cmath>

#include "Classes/ViewControllers/Bind/AddLockerResultVC.h"
#include "Classes/ViewControllers/Bind/AddLockerVC.h"
#include "Peers/LockService/ServerClockRoutes.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/Loggers/DDLoggerHelper.h"
#include "tests/Classes/ViewControllers/Bind/BindTestSupport.h"
#include "tests/support/LoggedText.h"

using namespace bind_test;

namespace {

// Stands for the older home list in the stack.
class OlderHomeListStandIn : public BaseViewController {
  public:
    std::string className() const override { return "MainViewController"; }
};

// One key for the canned reply, the held request and the request count, so all three concern the
// same call.
constexpr const char* kClockPath = "common/server/timestamp.do";

// Works on its own stack instead of the base's nav, which only openSearch() fills. As nav stays
// null here, the base's topClass() would give "", and the tests ask the stack itself for its top
// screen.
class OlderAddLockScreensTest : public BindTest {
  protected:
    // The base set-up runs first because it registers the screen makers that openStart() and the
    // result cases look up by name. The logger is started before any tap, as startLines() reads
    // what was logged.
    void SetUp() override {
        BindTest::SetUp();
        DDLoggerHelper::shareHelper()->initailzeLoggerHelper();
        // This plain root stays at the bottom in every test. It is where a result screen ends up
        // when the stack holds none of the screens it looks for.
        stack = HFBaseNavigationController::create(ViewController::create<BaseViewController>());
        show(stack);
        stack->setNavigationBarHidden(true);
        home = ViewController::create<OlderHomeListStandIn>();
        stack->push(home, false);
        ui.settle();
    }
    // The start screen pushed over the home list.
    std::shared_ptr<AddLockerVC> openStart() {
        // Drops whatever the last round left above the home list. After a good start that is both
        // the start and the progress screen, so a loop calling this doesn't pile them up.
        stack->popTo(home, false);
        auto start = std::dynamic_pointer_cast<AddLockerVC>(ScreenMakers::make("AddLockerVC"));
        EXPECT_TRUE(start);
        stack->push(start, false);
        ui.settle();
        return start;
    }
    // Moves the clock to the next whole second.
    void alignClock() {
        // now() counts microseconds. At 12,345,678 the rest is 345,678, so the loop runs 0.654322
        // s and stops at 13,000,000. On a whole second nothing runs.
        const auto micros = platform::RunLoop::main().now() % 1000000;
        if (micros) runFor(static_cast<double>(1000000 - micros) / 1e6);
    }
    std::int64_t nowSeconds() const { return platform::RunLoop::main().now() / 1000000; }
    // Taps "开始绑定" and waits for the answer: the alert's text, or "" when the progress screen opened.
    std::string start() {
        // Kept before the tap, because the opening of another screen is recognised only by the top
        // no longer being this one.
        const auto top = stack->topViewController();
        EXPECT_TRUE(ui.tap(AddLockerVC::kStartTitle)) << ui.error();
        // Either outcome ends the wait, an alert or a new top screen. When neither comes within 10
        // virtual seconds the expectation fails and prints the screen.
        EXPECT_TRUE(
            ui.waitUntil([&] { return !ui.alertText().empty() || stack->topViewController() != top; }, 10))
            << ui.dump();
        ui.settle();
        return ui.alertText();
    }
    // Counts over all the text logged so far, so the number adds up across the starts of a test.
    // Callers compare it with a running total, not with 0 or 1 per start.
    int startLines() {
        const auto log = testing_support::loggedText();
        int lines = 0;
        for (auto at = log.find(AddLockerVC::kStartLogLine); at != std::string::npos;
             at = log.find(AddLockerVC::kStartLogLine, at + 1))
            ++lines;
        return lines;
    }
    // The complete dump of the alert, compared for equality: the server time as title, the message
    // and a single button. An extra button or line would fail the comparison too.
    static std::string refusal(const std::string& serverTime) {
        return "<alert>\n  \"服务器时间:" + serverTime + "\"\n  \"" + AddLockerVC::kClockOffMessage +
               "\"\n  [确定]\n";
    }

    std::shared_ptr<HFBaseNavigationController> stack;
    std::shared_ptr<OlderHomeListStandIn> home;
};

}  // namespace

TEST_F(OlderAddLockScreensTest, TheClockCheckStartsOnlyStrictlyWithin300Seconds) {
    struct Case {
        std::int64_t offsetSeconds;
        bool starts;
    };
    // Both signs are tried on each side of the bound: 299 seconds ahead or behind starts, exactly
    // 300 either way is refused. Going through the cases, the expected total of start lines is 1,
    // 2, 2, 2, 3, 3.
    const Case cases[] = {{299, true}, {-299, true}, {300, false}, {-300, false}, {0, true}, {3600, false}};
    int started = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetSeconds);
        auto screen = openStart();
        // The expected alert text is computed before the request is sent. Starting on a whole
        // second leaves nearly a full second for the answer; from a fraction such as .9 a short
        // delay could carry the server into the next second and change the text.
        alignClock();
        const std::int64_t server = nowSeconds() + c.offsetSeconds;
        // The offset is set in milliseconds, so 299 seconds become 299,000.
        service.setReportedTimeOffset(c.offsetSeconds * 1000);
        const auto alert = start();
        if (c.starts) {
            ++started;
            EXPECT_EQ(alert, "");
            EXPECT_EQ(stack->topViewController()->className(), "AddLockerProgressVC");
        } else {
            EXPECT_EQ(alert, refusal(platform::date::format(platform::date::fromSeconds(server),
                                                            "yyyy-MM-dd HH:mm:ss")));
            EXPECT_TRUE(ui.pressAlert("确定"));
            ui.settle();
            // After a refusal the same start screen object must still be on top, not a new one.
            EXPECT_EQ(stack->topViewController(), screen);
        }
        EXPECT_EQ(startLines(), started);
    }
}

TEST_F(OlderAddLockScreensTest, TheServerTimeCountsInWholeSecondsInThePhonesZone) {
    auto screen = openStart();
    // 1,700,000,000,999 ms is 1,700,000,000 s, shown in Shanghai.
    service.setReportedTime(1700000000999);
    // In UTC this second is 2023-11-14 22:13:20, and Shanghai is eight hours ahead, hence the next
    // day's date.
    EXPECT_EQ(start(), refusal("2023-11-15 06:13:20"));
    ASSERT_TRUE(ui.pressAlert("确定"));

    // 300 seconds behind, with 999 ms to spare: still too far, as the milliseconds are dropped.
    alignClock();
    // With the phone at 1,000 s this gives 700,999 ms, which counts as 700 s: a difference of 300,
    // refused. With the milliseconds kept it would be 299.001 and pass.
    service.setReportedTime((nowSeconds() - 300) * 1000 + 999);
    EXPECT_NE(start(), "");
    ASSERT_TRUE(ui.pressAlert("确定"));

    // A success whose time is missing or no date can show (past the year 9999, before 1970) has no server
    // time to compare: the request failed, and the screen says so rather than showing 1970 as the server's.
    for (const Json& data : {Json::object(), Json{{"sys_time", "999999999999999999"}},
                             Json{{"sys_time", std::int64_t{100000000000000000}}}, Json{{"sys_time", 1e17}},
                             Json{{"sys_time", std::int64_t{-1000}}}, Json{{"sys_time", "soon"}}}) {
        SCOPED_TRACE(data.dump());
        // The reply carries the success code each time, so only its data can bring up the failure
        // text.
        canned[kClockPath] = {{"rlt_code", "KX0000"}, {"rlt_msg", "成功"}, {"data", data}};
        const auto alert = start();
        EXPECT_NE(alert.find(AddLockerVC::kTimeFailed), std::string::npos) << alert;
        ASSERT_TRUE(ui.pressAlert("确定"));
        ui.settle();
        EXPECT_EQ(stack->topViewController(), screen);
    }
    EXPECT_EQ(startLines(), 0);

    // The first argument is the server's milliseconds, the second the phone's seconds with their
    // fraction. The server counts as 1,700,000,000, so the phone is 299.999 s ahead here and
    // exactly 300 s ahead in the next line.
    EXPECT_TRUE(AddLockerVC::clockAgrees(1700000000999, 1700000299.999));
    EXPECT_FALSE(AddLockerVC::clockAgrees(1700000000999, 1700000300));
    // The phone is behind now, by 299.999 s and then by 300. If the 999 ms counted, the first of
    // these would be 300.998 s and be refused.
    EXPECT_TRUE(AddLockerVC::clockAgrees(1700000000999, 1699999700.001));
    EXPECT_FALSE(AddLockerVC::clockAgrees(1700000000999, 1699999700));
}

TEST_F(OlderAddLockScreensTest, AFailedRequestSaysSoAndTheButtonWorksAgain) {
    auto screen = openStart();
    canned[kClockPath] = {{"rlt_code", "SV0001"}, {"rlt_msg", "系统繁忙"}};
    auto alert = start();
    EXPECT_NE(alert.find(AddLockerVC::kTimeFailed), std::string::npos) << alert;
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.settle();
    // Holds both when no HUD was ever made and when one exists without a base view, so the check
    // doesn't depend on whether the screen keeps the object.
    EXPECT_FALSE(screen->xtHud() && screen->xtHud()->baseView());

    // The canned error has to go, or the last start of this test would get it again instead of the
    // emulator's own time.
    canned.erase(kClockPath);
    hold(kClockPath);
    // Tapped directly, since start() would wait for an answer that can't come before release().
    // The short run lets the request go out first, and the empty Json then stands for a reply
    // without content.
    ASSERT_TRUE(ui.tap(AddLockerVC::kStartTitle)) << ui.error();
    runFor(0.2);
    release(kClockPath, Json());
    ASSERT_TRUE(ui.waitUntil([&] { return !ui.alertText().empty(); }, 10));
    EXPECT_NE(ui.alertText().find(AddLockerVC::kTimeFailed), std::string::npos) << ui.alertText();
    ASSERT_TRUE(ui.pressAlert("确定"));

    EXPECT_EQ(start(), "");
    EXPECT_EQ(stack->topViewController()->className(), "AddLockerProgressVC");
    // The canned error, the held request and the one that succeeded: one request per tap, with no
    // silent retry.
    EXPECT_EQ(count(kClockPath), 3);
}

TEST_F(OlderAddLockScreensTest, TheStartScreenHasItsOwnBarAndNoSystemBackButton) {
    auto screen = openStart();
    ASSERT_EQ(screen->navigationItem.leftBarButtonItems.size(), 1u);
    EXPECT_TRUE(screen->navigationItem.leftBarButtonItems[0]->title.empty());
    EXPECT_EQ(screen->navigationBottomLineView->frame().height(), 0.5);
    EXPECT_TRUE(stack->enablePanBackPopGesture());
    EXPECT_EQ(screen->startAddLockerButton->layer()->borderWidth, 1);
    EXPECT_FALSE(screen->startAddLockerButton->isRaised());
    EXPECT_NE(ui.dump().find("绑定门锁"), std::string::npos);
    // This is the screen's own control, found by its name. The second half of the test uses
    // goBack(), which goes through the navigation bar.
    ASSERT_TRUE(ui.tap("back")) << ui.error();
    ui.settle();
    EXPECT_EQ(stack->topViewController(), home);

    // Under a shown navigation bar: its title and a back item that pops the screen.
    stack->setNavigationBarHidden(false);
    screen = openStart();
    EXPECT_EQ(screen->title(), "绑定门锁");
    ASSERT_EQ(screen->navigationItem.leftBarButtonItems.size(), 2u);
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(stack->topViewController(), home);
}

TEST_F(OlderAddLockScreensTest, TheResultScreensGoBackToTheDrawerTheHomeListOrTheProgressScreen) {
    struct Case {
        const char* result;
        bool drawer, homeList, progress;
        const char* target;  // the class on top afterwards; "" for the root
    };
    // Success and already-added screens prefer the drawer, then the home list, then the root. The
    // failed screen looks only for the progress screen, so in the last case it falls to the root
    // although a home list is there.
    const Case cases[] = {
        {"AddLockerSuccVC", true, true, true, "DrawerController"},
        {"AddLockerSuccVC", false, true, true, "MainViewController"},
        {"AddLockerAlreadyAddedVC", false, true, true, "MainViewController"},
        {"AddLockerAlreadyAddedVC", true, false, false, "DrawerController"},
        {"AddLockerSuccVC", false, false, true, ""},
        {"AddLockerFailedVC", true, true, true, "AddLockerProgressVC"},
        {"AddLockerFailedVC", false, true, false, ""},
    };
    for (const auto& c : cases) {
        for (const char* button : {AddLockerResultVC::kEnsureTitle, "back"}) {
            SCOPED_TRACE(std::string(c.result) + " " + button + " " + c.target);
            auto root = stack->viewControllers().front();
            std::vector<ViewControllerPtr> screens{root};
            // The drawer lies below the home list. When both are present and the drawer is still
            // the target, it was chosen by preference and not as the nearest screen down.
            if (c.drawer) screens.push_back(DrawerController::create(ViewController::create(), nullptr));
            if (c.homeList) screens.push_back(ViewController::create<OlderHomeListStandIn>());
            screens.push_back(ScreenMakers::make("AddLockerVC"));
            if (c.progress) screens.push_back(ScreenMakers::make("AddLockerProgressVC"));
            auto result = std::dynamic_pointer_cast<AddLockerResultVC>(ScreenMakers::make(c.result));
            ASSERT_TRUE(result);
            screens.push_back(result);
            stack->setViewControllers(screens, false);
            ui.settle();
            EXPECT_EQ(result->navigationBottomLineView->frame().height(), 0.5);
            ASSERT_TRUE(ui.tap(button)) << ui.error();
            ui.settle();
            // The root is compared by identity, since it is a plain BaseViewController without a
            // telling class name.
            if (*c.target) {
                EXPECT_EQ(stack->topViewController()->className(), c.target);
            } else {
                EXPECT_EQ(stack->topViewController(), root);
            }
        }
    }
    EXPECT_NE(ScreenMakers::make("AddLockerFailedVC"), nullptr);

    // The navigation bar's back item pops one screen.
    stack->setNavigationBarHidden(false);
    auto progress = ScreenMakers::make("AddLockerProgressVC");
    // The home list is in this stack on purpose: the screen's own buttons would go down to it,
    // while the bar's back item has to stop at the progress screen.
    stack->setViewControllers({stack->viewControllers().front(), home, progress}, false);
    stack->push(ScreenMakers::make("AddLockerSuccVC"), false);
    ui.settle();
    ASSERT_TRUE(ui.goBack()) << ui.error();
    ui.settle();
    EXPECT_EQ(stack->topViewController(), progress);
}

TEST_F(OlderAddLockScreensTest, EachResultScreenSaysItsResult) {
    for (const auto& [name, text] :
         std::vector<std::pair<const char*, const char*>>{{"AddLockerSuccVC", "绑定成功"},
                                                          {"AddLockerFailedVC", "绑定失败"},
                                                          {"AddLockerAlreadyAddedVC", "门锁已被绑定"}}) {
        stack->push(ScreenMakers::make(name), false);
        ui.settle();
        EXPECT_EQ(stack->topViewController()->className(), name);
        const auto dump = ui.dump();
        EXPECT_NE(dump.find(text), std::string::npos) << dump;
        EXPECT_NE(dump.find("确定"), std::string::npos) << dump;
        // Takes the result screen off again so that each one is pushed onto the same stack.
        stack->pop(false);
        ui.settle();
    }
}
