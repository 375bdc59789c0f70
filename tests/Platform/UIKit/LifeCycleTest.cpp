#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;
using Log = std::vector<std::string>;

class LifeCycleTest : public UIKitTest {};

TEST_F(LifeCycleTest, RootAppearsWhenTheWindowShows) {
    show(recorder("A"));
    EXPECT_EQ(takeLog(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
}

TEST_F(LifeCycleTest, PushAndPopInThePhonesOrder) {
    auto nav = NavigationController::create(recorder("A"));
    show(nav);
    takeLog();
    nav->push(recorder("B"), true);
    EXPECT_EQ(takeLog(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"}));
    runFor(kTransitionDuration);
    EXPECT_EQ(takeLog(), (Log{"A.viewDidDisappear", "B.viewDidAppear"}));

    nav->pop(true);
    EXPECT_EQ(takeLog(), (Log{"B.viewWillDisappear", "A.viewWillAppear"}));
    runFor(kTransitionDuration);
    EXPECT_EQ(takeLog(), (Log{"B.viewDidDisappear", "A.viewDidAppear", "B.dealloc"}));
}

TEST_F(LifeCycleTest, PushWithoutAnimationHappensAtOnce) {
    auto nav = NavigationController::create(recorder("A"));
    show(nav);
    takeLog();
    nav->push(recorder("B"), false);
    EXPECT_EQ(takeLog(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                              "A.viewDidDisappear", "B.viewDidAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

namespace {
// Leaves again as soon as its view loads, as a screen does that finds it cannot work.
class LeavesAtLoad : public Recorder {
  public:
    using Recorder::Recorder;
    void viewDidLoad() override {
        Recorder::viewDidLoad();
        if (auto nav = navigationController()) nav->pop(true);
    }
};
}  // namespace

// The screen beneath never disappears, and the one that left never appears nor stays on the screen.
TEST_F(LifeCycleTest, AScreenPoppedWhileItsViewLoadsNeverShows) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        auto root = recorder("A");
        auto nav = NavigationController::create(root);
        show(nav);
        takeLog();
        nav->push(ViewController::create<LeavesAtLoad>("B", log), animated);
        runFor(kTransitionDuration);
        EXPECT_EQ(takeLog(), (Log{"B.viewDidLoad", "B.dealloc"}));
        EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root}));
        EXPECT_EQ(nav->visibleViewController(), root);
        ASSERT_EQ(nav->view()->subviews().size(), 2u);  // A's view and the bar
        EXPECT_EQ(nav->view()->subviews().front(), root->view());
        nav->push(recorder("C"), false);
        EXPECT_EQ(takeLog(), (Log{"C.viewDidLoad", "A.viewWillDisappear", "C.viewWillAppear",
                                  "A.viewDidDisappear", "C.viewDidAppear"}));
    }
}

TEST_F(LifeCycleTest, PopToRootReleasesEveryScreenAbove) {
    auto nav = NavigationController::create(recorder("A"));
    show(nav);
    nav->push(recorder("B"), false);
    nav->push(recorder("C"), false);
    takeLog();
    auto popped = nav->popToRoot(false);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(takeLog(),
              (Log{"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"}));
    popped.clear();  // the caller held the popped screens until now
    EXPECT_EQ(takeLog(), (Log{"B.dealloc", "C.dealloc"}));
}

TEST_F(LifeCycleTest, PresentAndDismissInThePhonesOrder) {
    auto a = recorder("A");
    show(a);
    takeLog();
    bool presented = false, dismissed = false;
    a->present(recorder("B"), true, [&] { presented = true; });
    EXPECT_EQ(takeLog(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear"}));
    runFor(kTransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(takeLog(), (Log{"B.viewDidAppear", "A.viewDidDisappear"}));
    EXPECT_FALSE(a->isViewInWindow());  // covered: its view left the window

    a->dismiss(true, [&] { dismissed = true; });
    EXPECT_EQ(takeLog(), (Log{"B.viewWillDisappear", "A.viewWillAppear"}));
    runFor(kTransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(takeLog(), (Log{"A.viewDidAppear", "B.viewDidDisappear", "B.dealloc"}));
    EXPECT_TRUE(a->isViewInWindow());
}

// An alert going away pops a screen as it ends, ended early by the next alert: the pop still ends,
// and the screen it took off leaves the screen.
TEST_F(LifeCycleTest, APopStartedAsAnAlertLeavesEndsWhenTheNextAlertComes) {
    auto root = recorder("A");
    auto nav = NavigationController::create(root);
    show(nav);
    nav->push(recorder("B"), false);
    auto alert = [] {
        auto a = AlertController::create("温馨提示", "hello");
        a->addAction(AlertAction::make("确定"));
        return a;
    };
    nav->present(alert(), true);
    runFor(kTransitionDuration);
    nav->dismiss(true, [nav] { nav->pop(true); });
    takeLog();
    nav->present(alert(), true);
    runFor(kTransitionDuration);
    EXPECT_EQ(takeLog(), (Log{"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear",
                              "A.viewDidAppear", "B.dealloc"}));
    ASSERT_EQ(nav->view()->subviews().size(), 2u);  // A's view and the bar
    EXPECT_EQ(nav->view()->subviews().front(), root->view());
}

TEST_F(LifeCycleTest, AnAlertControllerLeavesThePresenterAlone) {
    auto a = recorder("A");
    show(a);
    takeLog();
    auto alert = AlertController::create("温馨提示", "hello");
    alert->addAction(AlertAction::make("确定"));
    a->present(alert, true);
    ui.settle();
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_EQ(a->presentedViewController(), alert);
    EXPECT_TRUE(a->isAppeared());
}

// A new root takes the window while the old one presents an alert (in the same window, or in one of
// its own over a higher window): the alert goes with the old root, and nothing of it is left on the
// screen to cover the new one with buttons that answer nobody.
TEST_F(LifeCycleTest, WhatTheOldRootPresentsGoesWithIt) {
    for (bool ownWindow : {false, true}) {
        SCOPED_TRACE(ownWindow);
        show(NavigationController::create(recorder("A")));
        WindowPtr above;
        if (ownWindow) {
            above = Window::create();
            above->setWindowLevel(kWindowLevelAlert);
            above->setHidden(false);
        }
        auto alert = AlertController::create("温馨提示", "hello");
        alert->addAction(AlertAction::make("确定"));
        window->rootViewController()->present(alert, true);
        runFor(kTransitionDuration);
        ASSERT_NE(ui.alertText(), "");
        takeLog();
        window->setRootViewController(recorder("B"));
        ui.settle();
        EXPECT_EQ(ui.alertText(), "");
        EXPECT_FALSE(alert->presentingViewController());
        EXPECT_EQ(takeLog(), (Log{"A.viewWillDisappear", "A.viewDidDisappear", "B.viewDidLoad", "B.viewWillAppear",
                                  "B.viewDidAppear", "A.dealloc"}));
        EXPECT_EQ(window->subviews().size(), 1u);
        above.reset();
    }
}

TEST_F(LifeCycleTest, NoPresentationFromAScreenOffTheWindow) {
    auto a = recorder("A");
    a->present(recorder("B"), false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(LifeCycleTest, AChildPresentsFromItsNavigationController) {
    auto a = recorder("A");
    auto nav = NavigationController::create(a);
    show(nav);
    auto b = recorder("B");
    a->present(b, false);
    EXPECT_EQ(b->presentingViewController(), nav);
    b->dismiss(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(LifeCycleTest, TabsSwitchAppearance) {
    auto tabs = TabBarController::create();
    auto a = recorder("A"), b = recorder("B");
    a->setTitle("主页");
    b->setTitle("管理");
    tabs->setViewControllers({a, b});
    show(tabs);
    EXPECT_EQ(takeLog(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"}));
    ASSERT_TRUE(ui.tap("管理")) << ui.error();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(ui.dump(), "screen Recorder\n  tabs: [主页] [管理 (selected)]\n");
    EXPECT_EQ(takeLog(), (Log{"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear",
                              "A.viewDidDisappear", "B.viewDidAppear"}));
}

// A tab screen that builds default tabs as its view loads and is given others before it shows: the
// default tabs' screens never load (they may read state the shown ones rely on).
TEST_F(LifeCycleTest, TabsReplacedBeforeTheTabScreenShowsNeverLoad) {
    auto tabs = TabBarController::create();
    tabs->setViewControllers({recorder("Default")});
    tabs->view();
    tabs->setViewControllers({recorder("A"), recorder("B")});
    EXPECT_EQ(takeLog(), Log{"Default.dealloc"});
    auto nav = NavigationController::create(recorder("Root"));
    show(nav);
    takeLog();
    nav->push(tabs, false);
    EXPECT_EQ(takeLog(), (Log{"Root.viewWillDisappear", "A.viewDidLoad", "A.viewWillAppear", "Root.viewDidDisappear",
                              "A.viewDidAppear"}));
}

TEST_F(LifeCycleTest, AWindowIsHiddenUntilShownAndItsRootFollowsIt) {
    auto w = Window::create();
    w->setRootViewController(recorder("A"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Application::shared().windows().empty());
    w->setHidden(false);
    w->setHidden(true);
    EXPECT_EQ(takeLog(), (Log{"A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear", "A.viewWillDisappear",
                              "A.viewDidDisappear"}));
    EXPECT_TRUE(Application::shared().windows().empty());
}
