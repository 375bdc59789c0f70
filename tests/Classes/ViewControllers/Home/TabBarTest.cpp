// The lock's tab screen: its tabs by lock type, the selection marker, the helper that knows the
// newest one without keeping it, and the pan-back gesture of the stack that holds it.
#include "Classes/Core/Screens/ScreenMakers.h"
#include "tests/Classes/ViewControllers/Home/HomeTestSupport.h"

#include "Classes/Core/Screens/MainTabberViewController.h"
#include "Classes/Core/Screens/StandInViewController.h"
#include "Classes/ViewControllers/Home/HFHomeViewController.h"
#include "Classes/ViewControllers/Home/HFMorvaneHomeViewCtr.h"
#include "Classes/ViewControllers/LockSettings/HFLockerSettingViewController.h"
#include "Classes/ViewControllers/LockSettings/HFMorvaneSettingViewCtr.h"

using namespace home_test;

namespace {

// Signs the owner in and registers the two real settings screens, so the third tab is built from
// them. The manage tab comes out as a StandInViewController that keeps the options it was made
// with.
class TabBarTest : public HomeTest {
  protected:
    void SetUp() override {
        HomeTest::SetUp();
        signIn("owner", "7");
        ScreenMakers::registerScreens<HFLockerSettingViewController>();
        ScreenMakers::registerScreens<HFMorvaneSettingViewCtr>();
    }
    // A tab is a navigation stack and its first controller is the tab's own screen. Gives null
    // when the tab is not a stack; a stack must hold at least one screen.
    static ViewControllerPtr rootOf(const ViewControllerPtr& tab) {
        auto nav = std::dynamic_pointer_cast<NavigationController>(tab);
        return nav ? nav->viewControllers().front() : nullptr;
    }
};

// A lock type with the class names expected for its second and third tab; the home tab has the
// same class in each case.
struct TabCase {
    std::int64_t lockType;
    const char* manage;
    const char* settings;
};

}  // namespace

TEST_F(TabBarTest, TabsFollowTheLockType) {
    // Type 0 has its own manage and settings screens, while 1 and 5 share the other pair.
    for (const TabCase& c : {TabCase{0, "HFBleMenebersViewController", "HFMorvaneSettingViewCtr"},
                             TabCase{1, "HFMenebersViewController", "HFLockerSettingViewController"},
                             TabCase{5, "HFMenebersViewController", "HFLockerSettingViewController"}}) {
        // This way of loading gives homeViewType 1, which must reach the home and settings screens
        // along with the lock type; loadHomeFirstMainViewWith gives 0.
        auto tabs = HFMainTabbarViewCtrHelper::sharedInstance()->loadNormalMainViewWith(c.lockType);
        ASSERT_EQ(tabs->viewControllers().size(), 3u);
        EXPECT_EQ(tabs->homeViewType(), 1);
        const char* titles[] = {"主页", "管理", "设置"};
        const char* classes[] = {"HFHomeViewController", c.manage, c.settings};
        for (int i = 0; i < 3; ++i) {
            const auto& tab = tabs->viewControllers()[i];
            EXPECT_EQ(tab->className(), "HFBaseNavigationController");
            EXPECT_EQ(tab->tabBarItem.title, titles[i]);
            EXPECT_EQ(tab->tabBarItem.titlePositionAdjustment, (Point{0, -10}));
            EXPECT_EQ(rootOf(tab)->className(), classes[i]) << "lock type " << c.lockType;
        }
        auto home = std::dynamic_pointer_cast<HFHomeViewController>(rootOf(tabs->viewControllers()[0]));
        ASSERT_TRUE(home);
        EXPECT_EQ(home->lockerType(), c.lockType);
        EXPECT_EQ(home->homeViewType(), 1);
        auto manage = std::dynamic_pointer_cast<StandInViewController>(rootOf(tabs->viewControllers()[1]));
        ASSERT_TRUE(manage);
        EXPECT_EQ(manage->lockerType(), c.lockType);
        // The real menu, given the options and not loaded until its tab shows.
        auto settings =
            std::dynamic_pointer_cast<LockSettingMenuViewController>(rootOf(tabs->viewControllers()[2]));
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->lockerType, c.lockType);
        EXPECT_EQ(settings->homeViewType, 1);
        EXPECT_FALSE(settings->isViewLoaded());
        EXPECT_EQ(tabs->selectedIndex(), 0);
    }
}

TEST_F(TabBarTest, ALockOpensIntoItsTabScreenWithTheTabsOfItsKind) {
    // A row with "1" as its second value leads to the manage screen that type 0 has above, and one
    // with "2" to the other.
    auto tabs = openLock(lockRow("6", "1"), 1);
    EXPECT_EQ(nav->topViewController(), tabs);
    EXPECT_EQ(rootOf(tabs->viewControllers()[1])->className(), "HFBleMenebersViewController");
    auto dump = ui.dump();
    EXPECT_NE(dump.find("主页"), std::string::npos) << dump;
    ASSERT_TRUE(ui.tap("管理")) << ui.error();
    EXPECT_EQ(tabs->selectedIndex(), 1);
    // The tabs bring navigation stacks of their own, so the outer stack that holds the tab screen
    // keeps its bar hidden.
    EXPECT_TRUE(nav->isNavigationBarHidden());

    // Opened while the first lock's screen is still there: the top of the stack must be a new tab
    // screen with the second lock's tabs, not the first one reused.
    openLock(lockRow("5", "2"), 1);
    auto other = std::dynamic_pointer_cast<HFMainTabberViewCtr>(nav->topViewController());
    ASSERT_TRUE(other);
    EXPECT_EQ(rootOf(other->viewControllers()[1])->className(), "HFMenebersViewController");
    EXPECT_EQ(rootOf(other->viewControllers()[2])->className(), "HFLockerSettingViewController");
}

TEST_F(TabBarTest, SelectionMarkerAndSeparators) {
    auto tabs = HFMainTabbarViewCtrHelper::sharedInstance()->loadNormalMainViewWith(1);
    // The width of one tab. On a screen 375 wide it is 125, which puts the separators at 124.5 and
    // 249.5; being 1 wide, they are centred on the tab edges.
    const double w = Screen::width() / 3;
    EXPECT_EQ(tabs->selectImgView()->frame(), (Rect{10, 0, w - 40, 1}));
    // Before a selection the marker starts at 10. Selecting tab i moves it to i * w + 20, so with
    // w = 125 the tabs give 20, 145 and 270.
    EXPECT_EQ(tabs->cutOffLineOne()->frame(), (Rect{w - 0.5, 15, 1, 20}));
    EXPECT_EQ(tabs->cutOffLineTwo()->frame(), (Rect{2 * w - 0.5, 15, 1, 20}));
    EXPECT_EQ(tabs->selectImgView()->superview(), tabs->tabBar());
    ASSERT_TRUE(tabs->selectTab(0));
    EXPECT_DOUBLE_EQ(tabs->selectImgView()->frame().x(), 20);
    ASSERT_TRUE(tabs->selectTab(2));
    EXPECT_DOUBLE_EQ(tabs->selectImgView()->frame().x(), 2 * w + 20);
    // Asking whether a tab may be selected already moves the marker, without a call to selectTab.
    EXPECT_TRUE(tabs->shouldSelectViewController(tabs->viewControllers()[1]));
    EXPECT_DOUBLE_EQ(tabs->selectImgView()->frame().x(), w + 20);
}

TEST_F(TabBarTest, TheHelperKnowsOnlyTheNewestTabScreen) {
    auto helper = HFMainTabbarViewCtrHelper::sharedInstance();
    auto first = helper->loadHomeFirstMainViewWith(1);
    EXPECT_EQ(first->homeViewType(), 0);
    // The helper is the delegate of the newest tab screen. Loading another one takes it away from
    // the one before, although that one is still alive here in `first`.
    EXPECT_EQ(first->delegate.lock().get(), helper.get());
    auto second = helper->loadNormalMainViewWith(0);
    EXPECT_FALSE(first->delegate.lock());
    EXPECT_EQ(second->delegate.lock().get(), helper.get());
    EXPECT_EQ(helper->currentTabbarVC(), second);
    EXPECT_EQ(HFMainTabbarViewCtrHelper::sharedInstance(), helper);
}

// A tab screen left goes at once, with what it waits for: the helper holds none across a session.
TEST_F(TabBarTest, ALeftTabScreenGoesAtOnce) {
    // Kept weak, so the test itself does not hold the tab screen and what remains after the pop is
    // down to the stack and the helper.
    std::weak_ptr<HFMainTabberViewCtr> left = openLock(lockRow("5", "2"), 1);
    ASSERT_TRUE(left.lock());
    nav->pop(false);
    ui.settle();
    EXPECT_FALSE(left.lock());
    // The helper's own reference must not keep the screen alive, and it reads as null once the
    // screen has gone.
    EXPECT_FALSE(HFMainTabbarViewCtrHelper::sharedInstance()->currentTabbarVC());
}

TEST_F(TabBarTest, HomeFirstTabScreenCannotBeSwipedAway) {
    // With 0 the tab screen is the first one the user gets, so the pan must not pop it. Opening
    // one with 1 on the same stack turns the gesture on again.
    openLock(lockRow("5", "2"), 0);
    EXPECT_FALSE(nav->enablePanBackPopGesture());
    openLock(lockRow("5", "2"), 1);
    EXPECT_TRUE(nav->enablePanBackPopGesture());
}

TEST_F(TabBarTest, ScreenMakerOpensThroughTheHelper) {
    auto made = ScreenMakers::make("HFMainTabberViewCtr", {{"homeViewType", 0}, {"lockType", 0}});
    auto tabs = std::dynamic_pointer_cast<HFMainTabberViewCtr>(made);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->homeViewType(), 0);
    // That the helper knows the new screen shows that the maker went through it and did not build
    // a tab screen on its own.
    EXPECT_EQ(HFMainTabbarViewCtrHelper::sharedInstance()->currentTabbarVC(), tabs);
    EXPECT_EQ(rootOf(tabs->viewControllers()[2])->className(), "HFMorvaneSettingViewCtr");
}

TEST_F(TabBarTest, BusyIndicatorCoversTheTabBarAndDialogsLeaveItUp) {
    auto tabs = openLock(lockRow("5", "2"), 1);
    ui.wait(1);
    tabs->showHUB();
    ASSERT_TRUE(tabs->xtHud());
    // The indicator lies on the window, not on the tab screen's view, and so covers the tab bar as
    // well.
    EXPECT_EQ(tabs->xtHud()->baseView(), tabs->view()->window());
    tabs->showDialog("提示");
    ui.settle();
    // The dialog comes up while the indicator stays, so whoever showed the indicator still has to
    // hide it.
    EXPECT_TRUE(tabs->xtHud());
    EXPECT_NE(ui.alertText().find("提示"), std::string::npos);
    tabs->hideHUB();
    ASSERT_TRUE(ui.pressAlert("确定")) << ui.error();
    EXPECT_FALSE(tabs->xtHud());

    // A bottom message takes the indicator down; the form with a callback leaves it up.
    tabs->showHUB();
    tabs->showBottomMessage("已保存", 1, [] {});
    EXPECT_TRUE(tabs->xtHud());
    tabs->showBottomMessage("已保存", 1);
    EXPECT_FALSE(tabs->xtHud());
    // Lets the bottom messages run out before the test ends and its window goes.
    ui.wait(3);
}

TEST_F(TabBarTest, TheBusyIndicatorCoversTheApplicationWindowUnderABottomMessage) {
    auto tabs = openLock(lockRow("5", "2"), 1);
    ui.wait(1);
    tabs->showBottomMessage("已保存", 1, [] {});  // its own window is key while it shows
    ASSERT_NE(Application::shared().keyWindow(), window);
    tabs->showHUB();
    ASSERT_TRUE(tabs->xtHud());
    // The key window at this point belongs to the bottom message and goes away with it; the
    // indicator must lie on the application's window to stay.
    EXPECT_EQ(tabs->xtHud()->baseView(), window);
    tabs->hideHUB();
    ui.wait(3);
}

TEST_F(TabBarTest, OlderTabScreenFollowsTheRightToGiveAccess) {
    // The right is read when the tab screen is built, so it is saved before the screen is created:
    // "N" gives two tabs and "Y" three.
    SaveUserDataHelp::saveUserMessage("N", "allow_auth");
    auto older = ViewController::create<MainTabberViewController>();
    auto holder = HFBaseNavigationController::create(older);
    show(holder);
    ASSERT_EQ(older->viewControllers().size(), 2u);
    // The items carry tags from 100 upwards in tab order, so with two tabs there is nothing under
    // 102.
    auto first = std::dynamic_pointer_cast<TabBarItemControl>(older->tabBar()->viewWithTag(100));
    auto second = std::dynamic_pointer_cast<TabBarItemControl>(older->tabBar()->viewWithTag(101));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(older->tabBar()->viewWithTag(102));
    EXPECT_EQ(first->heaerLable->text(), "概述");
    EXPECT_EQ(second->heaerLable->text(), "设置");
    EXPECT_EQ(first->heaerLable->textColor, Color::white());
    ASSERT_TRUE(ui.tap("设置")) << ui.error();
    EXPECT_EQ(older->selectedIndex(), 1);
    // The selected item changes to its _selected picture and the one left goes back to the plain
    // one.
    EXPECT_EQ(second->headerImgView->image->name(), "Setting_selected");
    EXPECT_EQ(first->headerImgView->image->name(), "summarize");
    EXPECT_EQ(rootOf(older->viewControllers()[1])->className(), "SettingViewController");

    SaveUserDataHelp::saveUserMessage("Y", "allow_auth");
    // A new screen is needed to see the changed right. Loading its view is enough to build the
    // tabs, so no window is involved.
    auto withKeys = ViewController::create<MainTabberViewController>();
    withKeys->view();
    EXPECT_EQ(withKeys->viewControllers().size(), 3u);
    EXPECT_EQ(rootOf(withKeys->viewControllers()[1])->className(), "KeyViewController");
}

// The older home of a Bluetooth-only lock, pushed over a tab screen, keeps the tab bar down over the
// screens its menu opens and those they open in turn: else it covers their buttons at the bottom.
TEST_F(TabBarTest, TheOlderHomesMenuKeepsTheTabBarDownOverWhatItOpens) {
    auto tabs = openLock(lockRow("6", "1"), 1);
    auto stack = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(stack);
    // The fixture registers the settings screens alone, so this one is added here before it is
    // made by name.
    ScreenMakers::registerScreens<HFMorvaneHomeViewCtr>();
    auto older = std::dynamic_pointer_cast<HFMorvaneHomeViewCtr>(ScreenMakers::make(
        "HFMorvaneHomeViewCtr", {{"lockDataModel", lockRow("6", "1")->textValues()}, {"viewType", 1}}));
    ASSERT_TRUE(older);
    stack->push(older, false);
    ui.settle();
    // Two entries of the menu, called directly instead of tapped; each must push a screen over the
    // older home.
    for (std::int64_t row : {0, 1}) {
        SCOPED_TRACE(row);
        older->popViewSelectedAtIndex(row);
        ui.settle();
        ASSERT_NE(stack->topViewController(), older);
        // Stands for a screen opened from the one the menu opened. The tab bar has to stay down
        // here too, not just one level above the older home.
        stack->push(ViewController::create<ViewController>(), false);
        ui.settle();
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        // Back to the older home, so the second entry starts from the same stack as the first.
        stack->popTo(older, false);
        ui.settle();
    }
}
