// The slide-menu container: pans that open and close it, the front screen's layout, the shadow,
// the notification, the edge rule and that nothing outlives the tests.

#include "Classes/Core/Screens/LKSlideMenuController.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/LockAppTest.h"

using namespace platform::ui;

namespace {

// Gives each test three plain screens, a window for the container and a list of the change
// notifications it sends. Tests call showMenu first, then either drag through the driver or call
// the container directly, and wait for the animation to end before reading frames. The front
// screen's x tells how far the menu is open: 0 is closed and 200 fully open to the left menu.
class SlideMenuTest : public testing_support::LockAppTest {
  protected:
    void SetUp() override {
        LockAppTest::SetUp();
        main = ViewController::create();
        left = ViewController::create();
        right = ViewController::create();
        platform::NotificationCenter::defaultCenter().addObserver(
            observerToken, kSlideMenuChangeNotification, [this](const platform::Notification& n) {
                // The pointer form of any_cast gives null instead of throwing when the sender has
                // another type. The null is recorded, so a wrong sender fails the comparison in
                // the test.
                auto* sender = std::any_cast<std::shared_ptr<LKSlideMenuController>>(&n.object);
                changes.push_back(sender ? sender->get() : nullptr);
            });
    }
    void TearDown() override {
        // The window is missing in a test that never calls showMenu. Detaching the container first
        // lets it go before the base class tears down.
        if (window) window->setRootViewController(nullptr);
        window.reset();
        LockAppTest::TearDown();
    }
    std::shared_ptr<LKSlideMenuController> showMenu(bool withLeft = true) {
        // A null left screen builds a container without a left menu; the right one is always
        // passed.
        auto menu = LKSlideMenuController::create(main, withLeft ? left : nullptr, right);
        window = Window::create();
        window->setRootViewController(menu);
        window->makeKeyAndVisible();
        ui.settle();
        return menu;
    }
    static void expectFrame(const std::shared_ptr<LKSlideMenuController>& menu, const Rect& expected) {
        // Scaled sizes such as 568 * 0.8 are not exact in floating point, hence the tolerance.
        const Rect f = menu->currentView()->frame();
        EXPECT_NEAR(f.x(), expected.x(), 1e-9);
        EXPECT_NEAR(f.y(), expected.y(), 1e-9);
        EXPECT_NEAR(f.width(), expected.width(), 1e-9);
        EXPECT_NEAR(f.height(), expected.height(), 1e-9);
    }
    double frontX(const std::shared_ptr<LKSlideMenuController>& menu) {
        return menu->currentView()->frame().x();
    }
    // A rightward pan from x 100 whose front screen ends at 100 + dx.
    void panRight(double dx) {
        // A failed assertion leaves only this helper, and the calling test carries on with its own
        // checks.
        ASSERT_TRUE(ui.drag({100, 300}, {100 + dx, 300}, 5, 0.2)) << ui.error();
        ui.wait(1);
    }

    std::shared_ptr<int> observerToken = std::make_shared<int>();
    // Raw pointers serve for comparing identity only. Shared ones would keep a container alive
    // after the test has dropped it.
    std::vector<const LKSlideMenuController*> changes;
    ViewControllerPtr main, left, right;
    WindowPtr window;
    Driver ui;
};

TEST_F(SlideMenuTest, APanEndingAtFifteenClosesAndAtTwentyFiveOpensFully) {
    auto menu = showMenu();
    // Ending at 15 is too short to open, so the front screen springs back to 0. This still sends a
    // notification, which is why two are expected after the second pan.
    panRight(15);
    EXPECT_DOUBLE_EQ(frontX(menu), 0);
    EXPECT_FALSE(menu->showMenu());
    EXPECT_FLOAT_EQ(LKSlideMenuController::edgeWidth(), 40);

    panRight(25);
    EXPECT_DOUBLE_EQ(frontX(menu), 200);
    EXPECT_TRUE(menu->showMenu());
    EXPECT_EQ(left->view()->frame().width(), 200);
    EXPECT_TRUE(left->view()->superview());
    // The edge width is static, so all containers share it. It grows from 40 to 56 on opening and
    // goes back on closing.
    EXPECT_FLOAT_EQ(LKSlideMenuController::edgeWidth(), 56);
    EXPECT_EQ(changes, (std::vector<const LKSlideMenuController*>{menu.get(), menu.get()}));

    // A tap on the slid-away front screen lands on the cover button and closes it.
    ASSERT_TRUE(ui.tap("coverButton")) << ui.error();
    ui.wait(1);
    EXPECT_DOUBLE_EQ(frontX(menu), 0);
    // Closing takes the left view and the cover button out of the hierarchy; a cover button left
    // behind would keep catching taps on the front screen.
    EXPECT_FALSE(left->view()->superview());
    EXPECT_FALSE(menu->coverButton()->superview());
    EXPECT_FLOAT_EQ(LKSlideMenuController::edgeWidth(), 40);
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(SlideMenuTest, OpeningFromAHundredTakesHalfTheDuration) {
    auto menu = showMenu();
    menu->willShowLeftViewController();
    // Places the front screen halfway without animation, so 100 of the 200 points remain.
    menu->layoutCurrentViewWithOffset(100);
    menu->showLeftViewController(true);
    auto position = menu->currentView()->layer()->animationForKey("position");
    ASSERT_TRUE(position);
    // The duration shrinks with the distance left: 0.35 * 100 / 200 = 0.175. Hiding from 200
    // covers the full way and takes the full 0.35.
    EXPECT_DOUBLE_EQ(position->duration, 0.175);
    // The opening has to finish first, otherwise the hide would not start from 200.
    ui.wait(1);
    menu->hideSlideMenuViewController(true);
    position = menu->currentView()->layer()->animationForKey("position");
    ASSERT_TRUE(position);
    EXPECT_DOUBLE_EQ(position->duration, 0.35);
}

TEST_F(SlideMenuTest, TheFrontScreenShrinksUnlessTheTypeOnlySlides) {
    auto menu = showMenu();
    menu->layoutCurrentViewWithOffset(200);
    // At the full offset the scale is 0.8: 320 becomes 256 and 568 becomes 454.4. The height lost
    // is split above and below, (568 - 454.4) / 2 = 56.8.
    expectFrame(menu, {200, 56.8, 256, 454.4});
    menu->layoutCurrentViewWithOffset(-200);  // the far edge stays at the right
    // To the left the right edge is what moves by 200, from 320 to 120, so x is 120 - 256 = -136.
    expectFrame(menu, {-136, 56.8, 256, 454.4});
    menu->animationType = 1;
    // The shrink from the earlier layouts must be undone first, or it would still show in the
    // frame of the type that only slides.
    menu->layoutCurrentViewWithOffset(0);
    menu->currentView()->setTransform(AffineTransform::identity());
    menu->layoutCurrentViewWithOffset(200);
    EXPECT_EQ(menu->currentView()->frame(), (Rect{200, 0, 320, 568}));

    double told = -1;
    // A custom block replaces the built-in layout: it is handed the offset 42, and the frame stays
    // at 200 because this block moves nothing.
    menu->mainViewAnimationBlock = [&](const ViewPtr&, const Rect&, double x) { told = x; };
    menu->layoutCurrentViewWithOffset(42);
    EXPECT_EQ(told, 42);
    EXPECT_EQ(menu->currentView()->frame(), (Rect{200, 0, 320, 568}));
}

TEST_F(SlideMenuTest, WithoutALeftMenuTheFrontScreenStays) {
    auto menu = showMenu(false);
    panRight(120);
    EXPECT_DOUBLE_EQ(frontX(menu), 0);
    EXPECT_FALSE(menu->showMenu());
    // Asking in code is ignored just like the pan, and neither of them sends a notification.
    menu->showLeftViewController(true);
    EXPECT_DOUBLE_EQ(frontX(menu), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SlideMenuTest, TheShadowGoesOnAndOff) {
    auto menu = showMenu();
    auto& layer = *menu->currentView()->layer();
    // Switching on also rounds the corners and clips to them, so switching off has to reset the
    // radius, the path and the clipping as well as the opacity.
    menu->showShadow(true);
    EXPECT_DOUBLE_EQ(layer.shadowOpacity, 0.8);
    EXPECT_DOUBLE_EQ(layer.cornerRadius, 4);
    EXPECT_DOUBLE_EQ(layer.shadowRadius, 4);
    EXPECT_EQ(layer.shadowOffset, (Size{0, 0}));
    EXPECT_TRUE(layer.shadowPath.has_value());
    EXPECT_TRUE(layer.masksToBounds);
    menu->showShadow(false);
    EXPECT_DOUBLE_EQ(layer.shadowOpacity, 0);
    EXPECT_DOUBLE_EQ(layer.cornerRadius, 0);
    EXPECT_DOUBLE_EQ(layer.shadowRadius, 0);
    EXPECT_FALSE(layer.shadowPath.has_value());
    EXPECT_FALSE(layer.masksToBounds);
}

// With needPanFromViewBounds a pan must start within E of an edge of the front screen: E is 40
// while closed and 56 while the left menu shows. (start x in the front view, opens or moves).
TEST_F(SlideMenuTest, TheEdgeStartRuleFollowsTheEdgeWidth) {
    auto menu = showMenu();
    menu->needPanFromViewBounds = true;
    struct Case {
        double startX;
        bool begins;
    };
    for (const auto& c : {Case{100, false}, Case{20, true}}) {
        // Each row starts from a closed menu, since the row before may have opened it. The drag of
        // 100 is long enough to open, so only the start point decides.
        menu->hideSlideMenuViewController(false);
        ui.wait(1);
        ASSERT_TRUE(ui.drag({c.startX, 300}, {c.startX + 100, 300}, 6, 0.2)) << ui.error();
        ui.wait(1);
        EXPECT_EQ(menu->showMenu(), c.begins) << "closed, from " << c.startX;
    }
    // Open at 200 and shrunken to 80 %: a point 50 inside the front screen is within 56 of its edge.
    for (const auto& c : {Case{100, false}, Case{50, true}}) {
        menu->showLeftViewController(false);
        ui.wait(1);
        // The rows below depend on this width: with 40, a start at 50 would not count as an edge.
        ASSERT_FLOAT_EQ(LKSlideMenuController::edgeWidth(), 56);
        // Turns a point in the shrunken front screen into a screen position: 50 becomes 200 + 40 =
        // 240, and 100 becomes 280.
        const double screenX = 200 + c.startX * 0.8;
        ASSERT_TRUE(ui.drag({screenX, 300}, {screenX - 150, 300}, 6, 0.2)) << ui.error();
        ui.wait(1);
        // Inverted against the closed case, because a pan that begins here closes the menu.
        EXPECT_EQ(menu->showMenu(), !c.begins) << "open, from " << c.startX;
    }
}

TEST_F(SlideMenuTest, ScreensKnowTheirContainerWeakly) {
    std::weak_ptr<LKSlideMenuController> gone;
    std::weak_ptr<ViewController> screen;
    {
        // The container is never put in a window, so this pointer is its last owner and the end of
        // the block destroys it.
        auto menu = LKSlideMenuController::create(main, left, nullptr);
        EXPECT_EQ(sliderMenuController(*main), menu);
        EXPECT_EQ(sliderMenuController(*left), menu);
        auto next = ViewController::create();
        screen = next;
        menu->setMainViewController(next);
        // Replacing the front screen must also clear the old one's link, although the fixture
        // keeps that screen alive.
        EXPECT_EQ(sliderMenuController(*main), nullptr);
        EXPECT_EQ(sliderMenuController(*next), menu);
        gone = menu;
    }
    EXPECT_TRUE(gone.expired());
    // The replacement was owned by the container alone, so it has to go with it. A strong link
    // from screen back to container would form a cycle and keep both.
    EXPECT_TRUE(screen.expired());
    EXPECT_EQ(sliderMenuController(*left), nullptr);

    auto shared = LKSlideMenuController::sharedInstance();
    EXPECT_EQ(LKSlideMenuController::sharedInstance(), shared);
}

TEST_F(SlideMenuTest, TheBackgroundImageGetsADarkBlurWhenAsked) {
    auto menu = showMenu();
    menu->setBackgroundImage(Image::named("bg"));
    // An image alone brings no blur; the effect view appears once it is asked for.
    EXPECT_FALSE(menu->visualEffectView());
    menu->setVisualEffectBgImage(true);
    ASSERT_TRUE(menu->visualEffectView());
    ASSERT_TRUE(menu->backgroundImageView());
    EXPECT_EQ(menu->visualEffectView()->style, BlurEffectStyle::Dark);
    EXPECT_DOUBLE_EQ(menu->visualEffectView()->alpha(), 0.6);
    auto& subviews = menu->view()->subviews();
    // The order matters: the blur lies directly above the image, and both stay beneath the other
    // subviews.
    EXPECT_EQ(subviews.front(), menu->backgroundImageView());
    EXPECT_EQ(subviews[1], menu->visualEffectView());
    EXPECT_EQ(menu->backgroundImageView()->image->name(), "bg");
}

}  // namespace
