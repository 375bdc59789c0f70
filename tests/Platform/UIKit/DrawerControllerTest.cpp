/*
 * Tests a container that slides its centre screen aside to uncover a menu on the left. The fixture
 * builds a centre with a button and a menu with a label, both recorders that log their appearance
 * calls, and showDrawer puts them on screen and clears that log. Tests then open and close the
 * drawer by calls, pans and taps, let the animation settle, and read the open side, the centre's x
 * position and the logged events. Several also count completion blocks, which tell a finished move
 * from one that was cut short.
 */
#include "Platform/UIKit/DrawerController.h"

#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {

class DrawerControllerTest : public UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        center = recorder("center");
        menu = recorder("menu");
        drawer = DrawerController::create(center, menu);
        // The centre moves by this width when the drawer is open, so an x of 256 means fully open
        // and 0 means closed in the tests below.
        drawer->maximumLeftDrawerWidth = 256;
        drawer->openDrawerGestureMask = OpenDrawerGestureModeAll;
        drawer->closeDrawerGestureMask = CloseDrawerGestureModeAll;
        auto button = center->view()->add<Button>({100, 300, 120, 40}, "centerButton");
        button->setTitle("中间");
        button->addTarget([this](Control&) { ++centerTaps; }, TouchUpInside);
        menu->view()->add<Label>({10, 100, 100, 30})->setText("菜单");
    }
    // Shows the drawer inside a navigation controller with its bar hidden. The log is emptied at
    // the end, so a test sees just the events it causes itself. Blocks that should hear of the
    // first showing must be set before this call.
    void showDrawer() {
        auto nav = NavigationController::create(drawer);
        nav->setNavigationBarHidden(true);
        show(nav);
        takeLog();
    }
    double centerX() { return drawer->centerContainerView()->frame().x(); }

    std::shared_ptr<Recorder> center, menu;
    std::shared_ptr<DrawerController> drawer;
    int centerTaps = 0;
};

TEST_F(DrawerControllerTest, TheMasksSelectEveryGesture) {
    EXPECT_EQ(unsigned(OpenDrawerGestureModeAll),
              unsigned(OpenDrawerGestureModePanningNavigationBar | OpenDrawerGestureModePanningCenterView |
                       OpenDrawerGestureModeBezelPanningCenterView | OpenDrawerGestureModeCustom));
    EXPECT_EQ(unsigned(CloseDrawerGestureModeAll),
              unsigned(CloseDrawerGestureModePanningNavigationBar | CloseDrawerGestureModePanningCenterView |
                       CloseDrawerGestureModeBezelPanningCenterView | CloseDrawerGestureModeTapNavigationBar |
                       CloseDrawerGestureModeTapCenterView | CloseDrawerGestureModePanningDrawerView |
                       CloseDrawerGestureModeCustom));
}

TEST_F(DrawerControllerTest, ScreensFindTheirContainerAndOthersNone) {
    auto inner = recorder("inner");
    auto nav = NavigationController::create(inner);
    drawer->setCenterViewController(nav);
    // The search goes up through parents: inner sits in a navigation controller, which in turn is
    // the drawer's centre.
    EXPECT_EQ(inner->drawerController(), drawer);
    EXPECT_EQ(menu->drawerController(), drawer);
    EXPECT_EQ(center->drawerController(), nullptr);  // it left the centre
    auto outer = NavigationController::create(drawer);
    // The search begins above the asking controller, so a drawer does not find itself, and the
    // controller around it finds none either.
    EXPECT_EQ(drawer->drawerController(), nullptr);
    EXPECT_EQ(outer->drawerController(), nullptr);
}

TEST_F(DrawerControllerTest, TogglingOpensAndClosesWithTheMenusAppearance) {
    showDrawer();
    // SetUp has already loaded the menu's view by adding a label to it. What holds here is that
    // the view has no window while the drawer is closed.
    EXPECT_FALSE(menu->isViewLoaded() && menu->view()->window());
    std::vector<bool> done;
    drawer->toggleDrawer(DrawerSide::Left, true, [&](bool finished) { done.push_back(finished); });
    // Animated toggling returns before the slide is over; the completion comes while the loop
    // settles.
    EXPECT_TRUE(done.empty());
    ui.settle();
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
    EXPECT_DOUBLE_EQ(centerX(), 256);
    EXPECT_EQ(menu->view()->frame(), (Rect{0, 0, 256, 568}));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"menu.viewWillAppear", "menu.viewDidAppear"}));
    EXPECT_TRUE(ui.exists("菜单"));
    // An open menu does not take over this role: the centre is still the visible controller.
    EXPECT_EQ(drawer->visibleViewController(), center);

    drawer->toggleDrawer(DrawerSide::Left, true, [&](bool finished) { done.push_back(finished); });
    ui.settle();
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    EXPECT_DOUBLE_EQ(centerX(), 0);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"menu.viewWillDisappear", "menu.viewDidDisappear"}));
    EXPECT_FALSE(ui.exists("菜单"));
}

TEST_F(DrawerControllerTest, AnOpeningTakenOverReportsItWasNotFinished) {
    showDrawer();
    std::vector<std::string> done;
    drawer->openDrawer(DrawerSide::Left, true, [&](bool f) { done.push_back(f ? "open" : "open cut"); });
    drawer->closeDrawer(true, [&](bool f) { done.push_back(f ? "closed" : "close cut"); });
    ui.settle();
    // The close takes over while the opening is still under way. The opening's completion runs
    // first, with false, and the close then reports true.
    EXPECT_EQ(done, (std::vector<std::string>{"open cut", "closed"}));
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    // The opening that was cut must not stay counted as in flight; otherwise the count would not
    // return to zero.
    EXPECT_EQ(Application::shared().transitionsInFlight(), 0);
}

TEST_F(DrawerControllerTest, APanOnTheCentreOpensAndATapOnItCloses) {
    std::vector<double> visible;
    drawer->drawerVisualStateBlock = [&](DrawerController&, DrawerSide, double p) { visible.push_back(p); };
    int completions = 0;
    drawer->gestureCompletionBlock = [&](DrawerController&, GestureRecognizer&) { ++completions; };
    showDrawer();
    // The finger covers 100 of the 256 points and lets go. The drawer then travels the rest by
    // itself and ends fully open.
    ASSERT_TRUE(ui.drag({60, 300}, {160, 305}, 5, 0.2)) << ui.error();
    ui.settle();
    EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
    EXPECT_DOUBLE_EQ(centerX(), 256);
    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(visible.empty());
    // The block receives the visible share of the drawer, so the last value after an opening is
    // 1.0.
    EXPECT_DOUBLE_EQ(visible.back(), 1.0);
    // The drag ends over the centre's button, at (160, 305) inside 100 to 220 by 300 to 340, and
    // still does not count as a tap on it.
    EXPECT_EQ(centerTaps, 0);

    // While open the centre's controls take no touches: the tap closes the drawer instead.
    ASSERT_TRUE(ui.tapAt({300, 320})) << ui.error();
    ui.settle();
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    // The closing tap runs the same completion block as the pan that opened the drawer, hence two.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(centerTaps, 0);
    ASSERT_TRUE(ui.tap("中间")) << ui.error();
    EXPECT_EQ(centerTaps, 1);
}

TEST_F(DrawerControllerTest, APanBackLeftwardsCloses) {
    showDrawer();
    // Without animation the drawer is open when the call returns, so the drag can start on the
    // strip of centre left at the right edge.
    drawer->openDrawer(DrawerSide::Left, false);
    ASSERT_TRUE(ui.drag({300, 300}, {200, 300}, 5, 0.2)) << ui.error();
    ui.settle();
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    EXPECT_DOUBLE_EQ(centerX(), 0);
}

// Which pans open a closed drawer under each mask: (mask, start point, opens).
TEST_F(DrawerControllerTest, TheOpenMaskChoosesWherePansStart) {
    struct Case {
        unsigned mask;
        Point start;
        bool opens;
    };
    // Pairs share a mask and differ in the start point. The navigation bar mask takes a pan from y
    // = 40 and leaves one from y = 300; the bezel mask takes x = 10 and leaves x = 100.
    const Case cases[] = {
        {OpenDrawerGestureModeNone, {100, 300}, false},
        {OpenDrawerGestureModePanningCenterView, {100, 300}, true},
        {OpenDrawerGestureModePanningNavigationBar, {100, 300}, false},
        {OpenDrawerGestureModePanningNavigationBar, {100, 40}, true},
        {OpenDrawerGestureModeBezelPanningCenterView, {100, 300}, false},
        {OpenDrawerGestureModeBezelPanningCenterView, {10, 300}, true},
    };
    showDrawer();
    for (const auto& c : cases) {
        // The case before may have left the drawer open, and these pans are meant to start from a
        // closed one.
        drawer->closeDrawer(false);
        drawer->openDrawerGestureMask = c.mask;
        ASSERT_TRUE(ui.drag(c.start, {c.start.x + 120, c.start.y}, 6, 0.2)) << ui.error();
        ui.settle();
        EXPECT_EQ(drawer->openSide() == DrawerSide::Left, c.opens)
            << c.mask << " at " << c.start.x << "," << c.start.y;
    }
}

TEST_F(DrawerControllerTest, AnUprightPanOrNoDrawerLeavesTheCentre) {
    showDrawer();
    // 10 points across against 200 down: the pan is mostly upright and must not be taken for an
    // opening, even with every open gesture allowed.
    ASSERT_TRUE(ui.drag({100, 200}, {110, 400}, 6, 0.2)) << ui.error();
    ui.settle();
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    // Null takes the menu away. The level pan that follows would be long enough to open a drawer,
    // but the centre stays at 0.
    drawer->setLeftDrawerViewController(nullptr);
    ASSERT_TRUE(ui.drag({100, 300}, {250, 300}, 6, 0.2)) << ui.error();
    ui.settle();
    EXPECT_EQ(drawer->openSide(), DrawerSide::None);
    EXPECT_DOUBLE_EQ(centerX(), 0);
}

TEST_F(DrawerControllerTest, ANewCentreAppearsAndTheOldOneLeaves) {
    showDrawer();
    auto next = recorder("next");
    drawer->setCenterViewController(next);
    // The new centre's view is loaded during the switch, after the old one has been told that it
    // will leave. Both "will" calls come before the two "did" calls, and the old screen is done
    // before the new one.
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"center.viewWillDisappear", "next.viewDidLoad", "next.viewWillAppear",
                                        "center.viewDidDisappear", "next.viewDidAppear"}));
    EXPECT_EQ(center->parentViewController(), nullptr);
    EXPECT_EQ(next->drawerController(), drawer);
    // This is the fixture's own reference. The dealloc entry that follows shows that the drawer
    // kept no hold on the centre it replaced.
    center.reset();
    EXPECT_EQ(takeLog(), std::vector<std::string>{"center.dealloc"});
}

}  // namespace
