// The base screens through the driver: appearance, busy indicator, dialogs and alerts (with the
// queue for screens that cannot present), request URLs, bottom messages, bars, SMS and closeVC.

#include <gtest/gtest.h>

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/URLSession.h"
#include "Platform/UIKit/DrawerController.h"
#include "Utils/ServiceURL.h"
#include "tests/Classes/Core/ScreenTestSupport.h"

using namespace screen_test;

// Drives the base screens in a simulated window: a test shows a SampleScreen in a navigation
// stack, acts on it by calls, taps and drags, then reads the screen dump, the alert text or the
// screen's own state. Transitions need ui.settle() before their result is checked, and ui.wait()
// moves time on for the timers. Alerts link many of the tests: a screen that can present shows one
// at once, another keeps it in its own queue until it is uncovered or the alert in front closes.
class BaseViewControllerTest : public ScreenTest {
  protected:
    // Two sample screens in a navigation stack, the second on top.
    struct TwoScreens {
        std::shared_ptr<SampleScreen> first, second;
        std::shared_ptr<BaseNavigationController> nav;
    };
    // Leaves the first screen covered, so it cannot present, and the second on top. The navigation
    // controller owns both as well, so dropping a returned pointer does not destroy a screen that
    // is still in the stack.
    TwoScreens twoScreens() {
        TwoScreens screens{ViewController::create<SampleScreen>(), ViewController::create<SampleScreen>(), nullptr};
        screens.nav = showInNavigation(screens.first);
        screens.nav->push(screens.second, false);
        ui.settle();
        return screens;
    }
};

TEST_F(BaseViewControllerTest, AppearanceSequence) {
    auto first = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(first);
    EXPECT_TRUE(first->canShowDialog());
    // One screen: the full-screen pan is on but never begins.
    EXPECT_TRUE(nav->enablePanBackPopGesture());

    auto second = ViewController::create<LeavingProbe>();
    // Being created is not enough to show dialogs: the flag turns on with the appearance and off
    // again once another screen covers this one, as the next checks show.
    EXPECT_FALSE(second->canShowDialog());
    nav->push(second, true);
    ui.settle();
    EXPECT_TRUE(second->canShowDialog());
    EXPECT_FALSE(first->canShowDialog());
    ASSERT_TRUE(nav->panBackPopGestureRecognizer());
    // The full-screen pan takes the place of the navigation controller's own edge swipe, so that
    // one has to be off.
    EXPECT_FALSE(nav->interactivePopGestureRecognizer()->enabled);
    // The order matters: the covered screen's page ends before the new screen's page starts, so
    // two pages never overlap in the log.
    EXPECT_EQ(pageViews(), (std::vector<std::string>{"pageStart:SampleScreen viewDidAppear",
                                                     "pageEnd:SampleScreen viewDidDisappear",
                                                     "pageStart:LeavingProbe viewDidAppear"}));

    // The pan-back gesture is off from viewWillDisappear on, and on again once the first reappears.
    nav->pop(true);
    ui.settle();
    // These two values were kept by the probe while it was leaving. Reading the controller now
    // would show the gesture on again, as the next check does.
    EXPECT_FALSE(second->panBackOnWhenLeaving);
    EXPECT_FALSE(second->canShowDialogWhenLeaving);
    EXPECT_TRUE(nav->enablePanBackPopGesture());
    EXPECT_TRUE(first->canShowDialog());
}

TEST_F(BaseViewControllerTest, SwipeAnywhereGoesBackOnlyWithTwoScreens) {
    auto first = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(first);
    // With only the root in the stack the drag is accepted but pops nothing.
    ASSERT_TRUE(ui.drag({100, 300}, {300, 300}));
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    nav->push(ViewController::create<SampleScreen>(), false);
    ui.settle();
    // The same drag as before, now with two screens, takes the stack from 2 to 1.
    ASSERT_TRUE(ui.drag({100, 300}, {300, 300}));  // far from the left edge
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(BaseViewControllerTest, OneBusyIndicatorPerScreen) {
    auto screen = ViewController::create<SampleScreen>();
    screen->hideHUB();  // none held: nothing happens
    screen->showHUB();  // not in a window: nothing shown, nothing held
    EXPECT_FALSE(screen->xtHud());

    showInNavigation(screen);
    screen->showHUB();
    auto first = screen->xtHud();
    screen->showHUB();
    // A second request keeps the indicator already held, so the dump has one cover and a single
    // hideHUB is enough to remove it.
    EXPECT_EQ(screen->xtHud(), first);
    EXPECT_EQ(count("<busy>"), 1) << ui.dump();
    EXPECT_FALSE(ui.tap("开始")) << "the busy cover takes the touches";

    auto panel = View::create({0, 100, 320, 100});
    screen->view()->addSubview(panel);
    // The screen's own view is the base showHUB already used, so the indicator stays the same
    // object. Another base view replaces it: the old one loses its base view and the count stays
    // at 1.
    screen->showHUBWithBaseView(screen->view());
    EXPECT_EQ(screen->xtHud(), first);
    screen->showHUBWithBaseView(panel);
    EXPECT_NE(screen->xtHud(), first);
    EXPECT_EQ(first->baseView(), nullptr);
    EXPECT_EQ(screen->xtHud()->baseView(), panel);
    EXPECT_EQ(count("<busy>"), 1);

    screen->hideHUB();
    EXPECT_FALSE(screen->xtHud());
    EXPECT_EQ(count("<busy>"), 0);
    EXPECT_TRUE(ui.tap("开始"));
}

TEST_F(BaseViewControllerTest, DialogsStayUntilPressed) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    struct Case {
        double delay;
        bool closesByItself;
    };
    // Delays of 2, -1 and 0 set no timer on a dialog: it is still up after 100 seconds and needs
    // its button. Only the delay of 20000000 closes by itself, and the wait of 100 + 20000000
    // seconds goes past it.
    for (auto c : {Case{2, false}, Case{-1, false}, Case{0, false}, Case{20000000, true}}) {
        SCOPED_TRACE(c.delay);
        int calls = 0;
        screen->showDialog("保存失败", c.delay, [&] { ++calls; });
        ASSERT_EQ(ui.alertText(), alertDump({"保存失败"})) << ui.dump();
        ui.wait(100);
        EXPECT_EQ(ui.alertText(), alertDump({"保存失败"}));
        if (c.closesByItself) {
            ui.wait(20000000);
            EXPECT_EQ(ui.alertText(), "");
        } else {
            ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
        }
        // The callback runs once, whether the button or the timer closed the dialog.
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(BaseViewControllerTest, ShowDialogHidesTheBusyIndicatorAndSiblingsKeepIt) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    screen->showHUB();
    screen->showDialog("a", 2);
    EXPECT_TRUE(screen->xtHud());
    ASSERT_TRUE(ui.pressAlert("确定"));
    // Without a delay argument showDialog also hides the busy indicator, while the call above,
    // with a delay, left it in place.
    screen->showDialog("b");
    EXPECT_FALSE(screen->xtHud());
    ASSERT_TRUE(ui.pressAlert("确定"));
}

TEST_F(BaseViewControllerTest, AlertRoutineWithAndWithoutTimer) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    screen->showUIAlertFor("标题", "内容");
    EXPECT_EQ(ui.alertText(), alertDump({"标题", "内容"}));
    // No delay was given, so no timer runs however long the alert stays up.
    ui.wait(1000);
    EXPECT_EQ(ui.alertText(), alertDump({"标题", "内容"}));
    ASSERT_TRUE(ui.pressAlert("确定"));

    int calls = 0;
    // Unlike showDialog, this routine takes a short delay as a real timer. The alert is up at 2.9
    // seconds and gone at 3.4, and the further 10 seconds show that the callback does not run
    // again.
    screen->showUIAlertFor("标题", "三秒", 3, [&] { ++calls; });
    ui.wait(2.9);
    EXPECT_EQ(ui.alertText(), alertDump({"标题", "三秒"}));
    EXPECT_EQ(calls, 0);
    ui.wait(0.5);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(calls, 1);
    ui.wait(10);
    EXPECT_EQ(calls, 1);

    // Pressed before the timer: the callback runs once, the timer does nothing later.
    screen->showUIAlertFor("标题", "按下", 3, [&] { ++calls; });
    ASSERT_TRUE(ui.pressAlert("确定"));
    ui.wait(5);
    // The count was 1 before this alert. The press makes it 2, and the 5 second wait goes past the
    // 3 second timer without making it 3.
    EXPECT_EQ(calls, 2);
}

TEST_F(BaseViewControllerTest, OlderSystemsShowTheAlertViewAtOnce) {
    // The version has to be set before the alert is asked for, since it selects the older alert
    // view, which needs no screen able to present it.
    platform::Settings::shared().set("systemVersion", "7.1");
    auto screen = ViewController::create<SampleScreen>();
    int calls = 0;
    screen->showUIAlertFor("标题", "旧系统", 2, [&] { ++calls; });  // off screen, still shown
    EXPECT_EQ(ui.alertText(), alertDump({"标题", "旧系统"}));
    ui.wait(2.5);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(calls, 1);
}

TEST_F(BaseViewControllerTest, AlertThatCannotBePresentedIsQueuedForTheNextAppearance) {
    auto first = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(first);
    nav->push(ViewController::create<SampleScreen>(), false);
    ui.settle();
    EXPECT_FALSE(first->canPresentViewController());

    std::vector<std::string> done;
    // The first screen is covered, so both requests go into its queue and their callbacks wait
    // with them.
    first->showDialog("第一", 2, [&] { done.push_back("第一"); });
    first->showUIAlertFor("", "第二", 3, [&] { done.push_back("第二"); });
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(first->queuedAlertCount(), 2u);
    ui.wait(10);  // timers start only when shown
    EXPECT_TRUE(done.empty());

    // Reappearing is what starts the queue: the oldest alert shows, and the next one follows when
    // its button is pressed.
    nav->pop(false);
    ui.settle();
    EXPECT_EQ(ui.alertText(), alertDump({"第一"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(ui.alertText(), alertDump({"第二"}));  // one at a time, oldest first
    // The 3 seconds of the second alert count from the moment it shows, after the press above. The
    // 10 seconds it spent in the queue do not shorten them, so it is still up at 2.9 and gone at
    // 3.4.
    ui.wait(2.9);
    EXPECT_EQ(ui.alertText(), alertDump({"第二"}));
    ui.wait(0.5);
    EXPECT_EQ(ui.alertText(), "");
    EXPECT_EQ(done, (std::vector<std::string>{"第一", "第二"}));
}

TEST_F(BaseViewControllerTest, AlertWhilePresentingWaitsAndADestroyedScreenRunsTheCallbackOnce) {
    auto first = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(first);
    first->showDialog("一");
    first->showDialog("二");  // presenting the first: queued behind it
    EXPECT_EQ(ui.alertText(), alertDump({"一"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(ui.alertText(), alertDump({"二"}));
    ASSERT_TRUE(ui.pressAlert("确定"));

    int calls = 0;
    {
        // The inner scope ends this test's own reference to the screen. After the pop nothing in
        // the test keeps it alive, so it can be destroyed with its alert still queued.
        auto second = ViewController::create<SampleScreen>();
        nav->push(second, false);
        ui.settle();
        nav->pop(false);  // now disappearing, then gone
        // Asked for while the screen is on its way out, so the alert is queued and the callback
        // has not run yet. It runs once when the screen is destroyed, which lets a caller that
        // waits for it go on although no alert was ever seen.
        second->showDialog("丢失", 2, [&] { ++calls; });
        EXPECT_EQ(calls, 0);
    }
    ui.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ui.alertText(), "");
}

// The same alert asked for again while it shows, from this screen or another, shows once and every
// caller hears its button; one still waiting for a covered screen is asked for anew where it is asked
// now. Asked for after it closed, it shows again.
TEST_F(BaseViewControllerTest, TheSameAlertAskedWhileItShowsOrWaitsShowsOnce) {
    auto [first, second, nav] = twoScreens();
    std::vector<std::string> heard;
    // Asks with the same title and button each time, so only the message tells two alerts apart.
    // The caller's name is captured by value because the reference ends with this call, long
    // before the button is pressed.
    const auto ask = [&](SampleScreen& screen, const std::string& message, const std::string& caller) {
        screen.presentAlertWhenPossible("提示", message, {"确定"}, -1,
                                        [&heard, caller](int) { heard.push_back(caller); });
    };
    // The first screen is covered, so 等待 waits in its queue while 显示 shows on the second. The next
    // two requests for 显示 join the alert already up, even the one from the covered screen. The
    // last request for 等待 comes from the second screen and moves the waiting alert there, so the
    // queues go from 1 and 0 to 0 and 1.
    ask(*first, "等待", "first");
    ask(*second, "显示", "second");
    ask(*second, "显示", "again");
    ask(*first, "显示", "below");
    ask(*second, "等待", "above");
    EXPECT_EQ(ui.alertText(), alertDump({"提示", "显示"}));
    EXPECT_EQ(first->queuedAlertCount(), 0u);
    EXPECT_EQ(second->queuedAlertCount(), 1u);
    ASSERT_TRUE(ui.pressAlert("确定"));
    // One press answers the three joined callers in the order they asked.
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "again", "below"}));
    EXPECT_EQ(ui.alertText(), alertDump({"提示", "等待"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    // The alert that moved kept its earlier caller, so "first" is told before "above".
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "again", "below", "first", "above"}));
    EXPECT_EQ(ui.alertText(), "");
    ask(*second, "等待", "later");
    EXPECT_EQ(ui.alertText(), alertDump({"提示", "等待"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(heard.back(), "later");
}

// A screen that goes while its alert shows uncovers one that queued an alert meanwhile: that one shows
// as the first closes, not at the screen's next appearance.
TEST_F(BaseViewControllerTest, AnAlertClosingShowsWhatTheScreenNowOnTopHasQueued) {
    auto [first, second, nav] = twoScreens();
    second->showDialog("上面");
    nav->pop(true);
    ui.settle();
    // The first screen has already reappeared by now but cannot present over the alert still up,
    // so this one is queued. No further appearance will come, which leaves the closing alert as
    // the only trigger for the queue.
    first->showDialog("下面");
    EXPECT_EQ(ui.alertText(), alertDump({"上面"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(ui.alertText(), alertDump({"下面"})) << ui.dump();
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(first->queuedAlertCount(), 0u);
}

TEST_F(BaseViewControllerTest, RequestUrlsAreCancelledForThisScreenWhenItGoesAway) {
    // Set before serviceURL builds the address below. The transport only keeps the responders, so
    // every request stays open until the test answers it.
    platform::Settings::shared().set(kServiceBaseURLSetting, "http://127.0.0.1:1/");
    std::vector<platform::InProcessTransport::Responder> held;
    platform::InProcessTransport::install(
        [&](const platform::URLRequest&, platform::InProcessTransport::Responder r) { held.push_back(r); });
    const auto url = serviceURL("%@lock/list.do");

    auto [first, second, nav] = twoScreens();

    int secondAnswers = 0, firstAnswers = 0;
    bool secondEmpty = false;
    // An absent URL is ignored and not stored as an empty entry.
    second->addRequestUrl(std::nullopt);
    EXPECT_TRUE(second->requestUrls().empty());
    // Both screens ask for the same URL with the same parameters. What is pending for a URL
    // therefore has to be told apart by the screen that asked, not by the URL alone.
    service::send(second, url, {{"page", 1}}, [&](service::Answer answer) {
        ++secondAnswers;
        secondEmpty = platform::quiet(answer);
    });
    second->addRequestUrl(url);
    // The URL is listed once, although the screen has both sent a request to it and added it by
    // hand.
    EXPECT_EQ(second->requestUrls(), std::vector<std::string>{url});
    service::send(first, url, {{"page", 1}}, [&](service::Answer) { ++firstAnswers; });

    // The test's reference goes first and the navigation controller's with the pop, so the screen
    // is destroyed here, and that is what cancels its request.
    second.reset();
    nav->pop(false);
    ui.settle();
    // A cancelled caller is still answered, once, with an answer that platform::quiet accepts, so
    // its handler can tell this from a reply to act on.
    EXPECT_EQ(secondAnswers, 1);
    EXPECT_TRUE(secondEmpty);
    EXPECT_EQ(firstAnswers, 0) << "another screen's caller of the URL is not cancelled";
    EXPECT_TRUE(LKNetworkManagerHelper::shareHelper()->isPending(url));
    ASSERT_FALSE(held.empty());
    // The request survived the other screen's cancellation, so this reply still reaches the first
    // screen's handler and takes its count from 0 to 1.
    held.front().respond(200, R"({"rlt_code":"KX0000","rlt_msg":"","data":{}})");
    runUntil([&] { return firstAnswers == 1; }, 5);
    EXPECT_EQ(firstAnswers, 1);
    EXPECT_TRUE(first->requestUrls().empty());
}

TEST_F(BaseViewControllerTest, BottomMessageStaysTwoSecondsAndBlocksTouches) {
    // Both delays give the same result: the message is there after 2.9 seconds and gone after 3.1,
    // so the argument does not change how long it stays.
    for (double delay : {1.0, 5.0}) {
        SCOPED_TRACE(delay);
        auto screen = ViewController::create<SampleScreen>();
        showInNavigation(screen);
        screen->showHUB();
        bool finished = false;
        screen->showBottomMessage("已保存", delay);
        EXPECT_FALSE(screen->xtHud());
        // The message already up keeps its text, but the completion of this second call still runs
        // when that message goes.
        screen->showBottomMessage("第二条", delay, [&] { finished = true; });
        EXPECT_TRUE(dumpHas("<message>")) << ui.dump();
        EXPECT_FALSE(ui.tap("开始"));
        ui.wait(2.9);
        EXPECT_TRUE(dumpHas("\"已保存\""));
        EXPECT_FALSE(finished);
        ui.wait(0.2);
        EXPECT_FALSE(dumpHas("<message>")) << ui.dump();
        EXPECT_TRUE(finished);
        EXPECT_TRUE(ui.tap("开始")) << ui.error();
        // Rebuilds the fixture by hand so the next delay starts with a fresh window.
        TearDown();
        SetUp();
    }
}

TEST_F(BaseViewControllerTest, BarBuilders) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    const double W = Screen::width();

    auto bar = screen->createNavBarWith("navBar_back", "门锁设置", 18, true);
    EXPECT_EQ(bar->frame(), (Rect{0, 0, W, 64}));
    EXPECT_EQ(bar->backgroundColor(), Color::hex(0x323C46));
    EXPECT_TRUE(bar->userInteractionEnabled);
    // The order is separator line, left button, title, and then a right button where there is one.
    // The casts by index below depend on it.
    ASSERT_EQ(bar->subviews().size(), 3u);
    EXPECT_EQ(bar->subviews()[0]->frame(), (Rect{0, 63.5, W, 0.5}));
    EXPECT_EQ(bar->subviews()[0]->backgroundColor(), Color::lightGray());
    auto left = std::dynamic_pointer_cast<Button>(bar->subviews()[1]);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->frame(), (Rect{5, 20, 44, 44}));
    // The insets leave an image of 26 by 20 in the 44 by 44 button: 44 - 18 - 0 wide and 44 - 12 -
    // 12 high. The bar built further down uses 10 and 24 at the sides, which leaves 10 by 20.
    EXPECT_EQ(left->imageEdgeInsets, (EdgeInsets{12, 18, 12, 0}));
    EXPECT_EQ(left->contentEdgeInsets, (EdgeInsets{-12, -12, -12, -12}));
    auto title = std::dynamic_pointer_cast<Label>(bar->subviews()[2]);
    ASSERT_TRUE(title);
    // Centred for any width: a screen 320 wide would put the 120 wide title at x = 100.
    EXPECT_EQ(title->frame(), (Rect{(W - 120) / 2, 22, 120, 40}));
    EXPECT_EQ(title->font, (Font{"Roboto Condensed", 18}));
    EXPECT_EQ(title->textColor, Color::lightGray());
    EXPECT_EQ(left->name, "back");
    ASSERT_TRUE(ui.tap(left));
    // The sample screen notes which of its handlers ran, so the last entry tells where the tap
    // went: "button" for this bar's left button, "right" and "left" for the bars below.
    EXPECT_EQ(screen->hooks.back(), "button");

    auto other = screen->createBarbuttonWithLeftImgName("navBar_back", "保存", "编辑", false);
    auto otherLeft = std::dynamic_pointer_cast<Button>(other->subviews()[1]);
    EXPECT_EQ(otherLeft->imageEdgeInsets, (EdgeInsets{12, 10, 12, 24}));
    auto right = std::dynamic_pointer_cast<Button>(other->subviews().back());
    ASSERT_TRUE(right);
    EXPECT_EQ(right->frame(), (Rect{W - 80, 25, 80, 30}));
    EXPECT_EQ(right->currentTitleColor(), Color::lightGray());
    // The second argument becomes the title of the right button, which is how the tap finds it.
    ASSERT_TRUE(ui.tap("保存")) << ui.error();
    EXPECT_EQ(screen->hooks.back(), "right");

    auto main = screen->createMianNavBarWith();
    EXPECT_EQ(main->backgroundColor(), Color::white());
    auto mainTitle = std::dynamic_pointer_cast<Label>(main->subviews()[2]);
    EXPECT_EQ(mainTitle->text(), "门锁");
    EXPECT_EQ(mainTitle->textColor, Color::black());
    auto add = std::dynamic_pointer_cast<Button>(main->subviews()[3]);
    // It ends at W - 5, the same margin from the right edge as the left button's x of 5.
    EXPECT_EQ(add->frame(), (Rect{W - 49, 20, 44, 44}));
    EXPECT_EQ(add->imageEdgeInsets, (EdgeInsets{12, 12, 12, 12}));
    ASSERT_TRUE(ui.tap(std::dynamic_pointer_cast<Button>(main->subviews()[1])));
    EXPECT_EQ(screen->hooks.back(), "left");

    screen->createLeftNavBarButton("navBar_back", "返回");
    ASSERT_EQ(screen->navigationItem.leftBarButtonItems.size(), 2u);
    // The first item is only a spacer; its negative width pulls the real button towards the screen
    // edge.
    EXPECT_EQ(screen->navigationItem.leftBarButtonItems[0]->width, -16);
    auto item = std::dynamic_pointer_cast<Button>(screen->navigationItem.leftBarButtonItems[1]->customView);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->frame(), (Rect{0, 0, 44, 44}));
    EXPECT_EQ(item->name, "back");
    EXPECT_EQ(item->imageEdgeInsets, (EdgeInsets{5, 0, 5, 10}));
    screen->createCenterNavTitle("标题");
    auto centre = std::dynamic_pointer_cast<Label>(screen->navigationItem.titleView);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->frame(), (Rect{0, 0, 60, 30}));
    EXPECT_EQ(centre->textColor, Color::white());
}

TEST_F(BaseViewControllerTest, SmsComposerResults) {
    auto first = ViewController::create<SampleScreen>();
    auto nav = showInNavigation(first);
    auto screen = ViewController::create<SampleScreen>();
    nav->push(screen, false);
    ui.settle();

    // Opens the composer afresh for each outcome. It is presented by the navigation controller, so
    // it is looked up there and not on the screen that asked.
    auto open = [&] {
        screen->showMessageView({"13800000000"}, "发送密码", "您的开锁密码是 123456");
        ui.settle();
        return std::dynamic_pointer_cast<platform::MessageComposeViewController>(
            nav->presentedViewController());
    };
    auto composer = open();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->recipients, std::vector<std::string>{"13800000000"});
    EXPECT_EQ(composer->body, "您的开锁密码是 123456");
    EXPECT_EQ(composer->composerTitle(), "发送密码");
    EXPECT_EQ(composer->navigationBar()->style.tintColor, Color::rgb(1, 0, 0));
    EXPECT_TRUE(dumpHas("您的开锁密码是 123456"));
    // Cancelling closes only the composer, and the screen that asked stays on top. A failure keeps
    // the screen too, but adds an alert.
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.settle();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(nav->topViewController(), screen);

    open()->finish(platform::MessageComposeResult::Failed);
    ui.settle();
    EXPECT_EQ(ui.alertText(), alertDump({"发送失败"}));
    ASSERT_TRUE(ui.pressAlert("确定"));
    EXPECT_EQ(nav->topViewController(), screen);

    open();
    ASSERT_TRUE(ui.tap("发送")) << ui.error();
    ui.settle();
    // A sent message is the one outcome that also pops the screen that opened the composer.
    EXPECT_EQ(nav->topViewController(), first);

    platform::MessageComposeViewController::setCanSendText(false);
    first->showMessageView({"1"}, "t", "b");
    // The cast gives null both when nothing is presented and when something other than a composer
    // is, so the alert that appears instead does not upset this check.
    EXPECT_FALSE(
        std::dynamic_pointer_cast<platform::MessageComposeViewController>(nav->presentedViewController()));
    EXPECT_EQ(ui.alertText(), alertDump({"该设备不支持短信功能"}));
}

TEST_F(BaseViewControllerTest, CloseVCPopsBackToTheLockList) {
    auto login = ViewController::create<LoginScreen>();
    auto nav = showInNavigation(login);
    auto& center = platform::NotificationCenter::defaultCenter();

    nav->push(ViewController::create<SampleScreen>(), false);
    ui.settle();
    // The stack holds only the login screen and a sample screen, so there is nothing to go back to
    // and it stays at two.
    center.post(kCloseViewControllerNotification);  // no lock list: nothing
    ui.settle();
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    auto list = ViewController::create<LockListScreen>();
    nav->push(list, false);
    ui.settle();
    center.post(kCloseViewControllerNotification);  // the list on top: nothing
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);

    nav->push(ViewController::create<SampleScreen>(), false);
    nav->push(ViewController::create<SampleScreen>(), false);
    ui.settle();
    center.post(kCloseViewControllerNotification);
    ui.settle();
    EXPECT_EQ(nav->topViewController(), list);
    // Five screens became three: login, the earlier sample screen and the list. Only what lay
    // above the list was removed.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

// Stacks above the login screen, bottom first ("list", "drawer" or "screen"), and how many screens
// stay after the notification: the drawer layout holds the lock screens it opened, so closing stops
// at it, also above a lock list.
TEST_F(BaseViewControllerTest, CloseVCStopsAtTheFirstDrawerContainerElseTheLockList) {
    struct Case {
        std::vector<std::string> stack;
        // Counts the login screen too, so a stack of three kinds starts as four screens.
        std::size_t stays;
    };
    // With list, drawer and screen the stack goes from 4 to 3, as the drawer is kept. With drawer,
    // list and screen it goes from 4 to 2: the drawer wins although the list lies nearer the top.
    // Without a drawer the list is the stop, so list and two screens go from 4 to 2.
    const Case cases[] = {
        {{"drawer", "screen", "screen"}, 2}, {{"drawer"}, 2},  // the container on top: nothing
        {{"drawer", "list", "screen"}, 2},   {{"list", "drawer", "screen"}, 3},
        {{"list", "drawer"}, 3},             {{"screen", "drawer", "screen"}, 3},
        {{"list", "screen", "screen"}, 2},
    };
    for (const auto& c : cases) {
        auto nav = showInNavigation(ViewController::create<LoginScreen>());
        for (const auto& kind : c.stack) {
            ViewControllerPtr vc;
            if (kind == "list") vc = ViewController::create<LockListScreen>();
            if (kind == "screen") vc = ViewController::create<SampleScreen>();
            if (kind == "drawer")
                vc = platform::ui::DrawerController::create(ViewController::create<SampleScreen>(), nullptr);
            nav->push(vc, false);
        }
        ui.settle();
        platform::NotificationCenter::defaultCenter().post(kCloseViewControllerNotification);
        ui.settle();
        EXPECT_EQ(nav->viewControllers().size(), c.stays) << c.stack.front() << " first, " << c.stack.size();
    }
}

TEST_F(BaseViewControllerTest, SampleScreenShowsBusyThenDialog) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    screen->createNavBarWith("navBar_back", "示例", 17, true);
    screen->showHUB();
    // The whole dump is compared, so an extra or reordered element fails the test as well as a
    // missing one.
    EXPECT_EQ(ui.dump(),
              "screen SampleScreen\n"
              "  [back]\n"
              "  \"示例\"\n"
              "  [开始]\n"
              "  <busy>\n");
    // No delay is passed, so the busy indicator goes and the alert stands in its place in the dump
    // below.
    screen->showDialog("开锁失败");
    ui.settle();
    EXPECT_EQ(ui.dump(),
              "screen SampleScreen\n"
              "  [back]\n"
              "  \"示例\"\n"
              "  [开始]\n"
              "  <alert>\n"
              "    \"开锁失败\"\n"
              "    [确定]\n");
}

TEST_F(BaseViewControllerTest, SeparatorLinesBorderStyleAndOrientation) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    auto panel = View::create({0, 100, 320, 50});
    screen->addSeparatorLineViewForView(panel);
    screen->addSeparatorLineViewForView(panel);
    screen->addSeparatorLineViewForView(nullptr);
    // Two lines in all: the second call for the same panel adds nothing, and the null view is
    // ignored.
    EXPECT_EQ(panel->subviews().size(), 2u);
    ASSERT_EQ(screen->viewSeperateLinesDict().size(), 1u);
    auto& lines = screen->viewSeperateLinesDict().begin()->second;
    // The line sits inside the lower edge of the 50 high panel, 50 - 0.5 = 49.5, and takes the
    // width of the screen, not that of the panel.
    EXPECT_EQ(lines.downLine->frame(), (Rect{0, 49.5, Screen::width(), 0.5}));
    EXPECT_EQ(lines.upLine->backgroundColor(), Color::hex(0xE2E1E6));

    auto button = MaterialButton::create({0, 0, 100, 40});
    screen->setButtonBorderAttribute(button);
    EXPECT_FALSE(button->isRaised());
    EXPECT_EQ(button->layer()->borderWidth, 0.5);
    EXPECT_EQ(button->layer()->cornerRadius, 3);
    EXPECT_EQ(button->titleLabel()->font, (Font{"Roboto Condensed", 15}));
    EXPECT_EQ(button->material.tapCircleColor, Color::white(0, 0.2));
    EXPECT_EQ(button->material.backgroundFadeColor, Color::white(1, 0.2));

    auto upright = Image::make("photo", {300, 400});
    // An upright image comes back as the same object, with no copy made.
    EXPECT_EQ(BaseViewController::fixOrientation(upright), upright);
    auto turned =
        BaseViewController::fixOrientation(Image::make("photo", {300, 400}, 1, Image::Orientation::Left));
    EXPECT_EQ(turned->orientation(), Image::Orientation::Up);
    // The size given to a turned image is already the size as seen, so width and height are not
    // swapped when it is made upright.
    EXPECT_EQ(turned->size(), (Size{300, 400}));
}
