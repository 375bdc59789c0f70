/*
 * Checks a popover panel with an arrow: where it is placed, the shape it is cut to, its animation
 * and the way it closes. The fixture wraps a two-row menu, and present() shows it on the screen's
 * view with a chosen left edge. Presenting sets the frames at once, so geometry can be read
 * without running the loop, while an animated dismissal needs 0.3 s of loop time before the
 * delegate hears of it. The arrow mask is also tested by itself, without a popover.
 */
#include "Classes/Views/LKPopoverViewController.h"

#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

class DismissCounter : public LKPopoverControllerDelegate {
  public:
    // Runs inside the callback, so a test can look at the popover's state at the very moment it is
    // told.
    std::function<void()> onDismiss;
    int count = 0;
    void lkPopoverControllerDidDismissPopover(LKPopoverViewController&) override {
        ++count;
        if (onDismiss) onDismiss();
    }
};

// A menu with two rows, as the home screen's menu.
class MenuScreen : public ViewController {
  public:
    void viewDidLoad() override {
        // Two rows of 44 points make the 88 that the fixture also sets as the content size.
        view()->setFrame({0, 0, 150, 88});
        auto a = Button::create(Button::Type::Custom, {0, 0, 150, 44});
        a->setTitle("设备列表");
        auto b = Button::create(Button::Type::Custom, {0, 44, 150, 44});
        b->setTitle("系统设置");
        view()->addSubview(a);
        view()->addSubview(b);
    }
};

class LKPopoverTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        popover =
            LKPopoverViewController::initWithContentViewController(ViewController::create<MenuScreen>());
        popover->setPopoverContentSize({150, 88});
        popover->setBackgroundColor(Color::white());
        popover->setShapeColor(Color::lightGray());
        popover->delegate = counter;
    }
    // Direction 1 puts a 20-point arrow strip above the content, so the 88 asked for become a
    // panel 108 high.
    void present(double x) { popover->presentPopoverFromRect({x, 64, 150, 88}, screen->view(), 1, true); }
    LKPopoverViewControllerPtr popover;
    std::shared_ptr<DismissCounter> counter = std::make_shared<DismissCounter>();
};

TEST_F(LKPopoverTest, GeometryAndArrowRate) {
    struct Case {
        double x;     // asked-for left edge of a 150-point panel on a 320-point view
        double left;  // where the panel goes
        double rate;  // where the arrow sits
    };
    // The panel keeps 10 points from either side, so its left edge goes no further than 320 - 150
    // - 10 = 160. The rate is the shift over half the width, limited to -1 and 1: 300 gives 140 /
    // 75, cut to 1, and -200 gives -210 / 75, cut to -1.
    for (auto c : {Case{20, 20, 0},            // fits: untouched
                   Case{230, 160, 70.0 / 75},  // pushed in 10 from the right: arrow moves right
                   Case{300, 160, 1},          // button beyond the panel's end: arrow stops at the end
                   Case{-40, 10, -50.0 / 75},  // starts left of the view: moved to 10
                   Case{-200, 10, -1}}) {
        present(c.x);
        EXPECT_EQ(popover->arrowView()->frame(), Rect(c.left, 64, 150, 108)) << c.x;
        EXPECT_DOUBLE_EQ(popover->arrowMaskView()->popoverArrowMiddleRate, c.rate) << c.x;
        EXPECT_EQ(popover->contentView()->frame(), Rect(0, 20, 150, 88));
        EXPECT_EQ(popover->view()->frame(), screen->view()->bounds());
        // Without animation the popover is gone at once, so the next case can present it again
        // without running the loop.
        popover->dismissPopoverAnimated(false);
    }
}

TEST_F(LKPopoverTest, APanelWiderThanTheViewStartsAt10AndRunsPast) {
    popover->presentPopoverFromRect({200, 64, 315, 88}, screen->view(), 1, true);
    // The right-hand limit would be 320 - 315 - 10 = -5. The left margin of 10 wins, and the panel
    // ends at 325, 5 points past the view.
    EXPECT_EQ(popover->arrowView()->frame(), Rect(10, 64, 315, 108));
}

TEST_F(LKPopoverTest, TheArrowShapeFollowsTheDirection) {
    auto& mask = *popover->arrowMaskView();
    mask.setFrame({0, 0, 150, 108});
    mask.popoverArrowMiddleRate = 0;
    mask.popoverArrowDirection = LKPopoverArrowDirectionUp;
    auto up = mask.shape();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->body, Rect(0, 20, 150, 88));
    EXPECT_EQ(up->apex, (Point{75, 0}));
    // The arrow is 20 high, and half its base is 20 / √3, about 11.547, which makes it an
    // equilateral triangle.
    EXPECT_DOUBLE_EQ(up->base1.x, 75 - 11.547005383792516);
    mask.popoverArrowDirection = LKPopoverArrowDirectionLeft;
    mask.popoverArrowMiddleRate = 5;  // limited to 1
    auto left = mask.shape();
    EXPECT_EQ(left->body, Rect(20, 0, 130, 108));
    // For a left arrow the rate runs along the height: the middle is 54, and a rate of 1 adds
    // another 54, which puts the apex at the bottom edge, 108.
    EXPECT_EQ(left->apex, (Point{0, 108}));
    // shape() writes the limited rate back to the field, so asking for the shape changes the mask.
    EXPECT_EQ(mask.popoverArrowMiddleRate, 1);
    mask.popoverArrowDirection = 3;
    EXPECT_FALSE(mask.shape());
    EXPECT_TRUE(mask.bezierPath().isEmpty());
}

TEST_F(LKPopoverTest, AnUnknownDirectionGivesTheContentThePanelFrame) {
    popover->presentPopoverFromRect({20, 64, 150, 88}, screen->view(), 3, true);
    // No side is reserved for an arrow, so the content gets the panel's own frame, offset
    // included, instead of one starting below a strip.
    EXPECT_EQ(popover->contentView()->frame(), Rect(20, 64, 150, 108));
    EXPECT_TRUE(popover->arrowMaskView()->displayList().empty());
}

TEST_F(LKPopoverTest, TheOutlineIsStrokedInTheShapeColour) {
    present(20);
    auto line = popover->shapeLineLayer();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->strokeColor, Color::lightGray());
    EXPECT_EQ(line->lineWidth, 2);
    EXPECT_EQ(line->frame(), Rect(0, 0, 150, 108));
    EXPECT_FALSE(line->path.isEmpty());
    // The panel is cut to the arrow mask, so its background takes the outline's form too.
    EXPECT_EQ(popover->arrowView()->layer()->mask(), popover->arrowMaskView()->layer());
}

TEST_F(LKPopoverTest, ItAnimatesInAndShowsItsRows) {
    present(160);
    // Looked up right after presenting, before any loop time has passed.
    auto group = std::dynamic_pointer_cast<AnimationGroup>(
        popover->arrowView()->layer()->animationForKey("animation"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->duration, 0.3);
    EXPECT_EQ(group->animations.size(), 2u);
    runFor(0.3);
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  <popover>\n"
              "    [设备列表]\n"
              "    [系统设置]\n");
}

TEST_F(LKPopoverTest, ATapInsideKeepsItAndATapOutsideClosesIt) {
    present(160);
    runFor(0.3);
    // The panel spans x from 160 to 310, so 235 is its middle, and y = 70 lies in the strip from
    // 64 to 84. A tap there counts as inside even though no row is under it.
    ASSERT_TRUE(ui.tapAt({235, 70})) << ui.error();  // on the arrow strip
    ASSERT_TRUE(ui.tap("设备列表")) << ui.error();
    runFor(1);
    EXPECT_EQ(counter->count, 0);
    // Left of 160 and below the panel's end at 64 + 108 = 172, so clearly outside.
    ASSERT_TRUE(ui.tapAt({50, 400})) << ui.error();
    runFor(0.29);
    EXPECT_EQ(counter->count, 0);
    runFor(0.01);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(popover->view()->superview(), nullptr);
}

TEST_F(LKPopoverTest, TheDelegateHearsBeforeRemovalWhenAnimatedAndAfterOtherwise) {
    bool inViewWhenTold = false;
    counter->onDismiss = [&] { inViewWhenTold = popover->view()->superview() != nullptr; };
    present(20);
    popover->dismissPopoverAnimated(true);
    runFor(0.3);
    EXPECT_TRUE(inViewWhenTold);
    present(20);
    popover->dismissPopoverAnimated(false);
    // The flag was true from the first round, so false shows that the second call wrote it. No
    // loop time passes here: without animation the delegate is told before the call returns.
    EXPECT_FALSE(inViewWhenTold);
    EXPECT_EQ(counter->count, 2);
}

TEST_F(LKPopoverTest, ADroppedPopoverStillFinishesItsDismissal) {
    present(20);
    // The view is held apart from the popover, so its subviews can still be counted after the
    // popover has been dropped.
    auto host = screen->view();
    popover->dismissPopoverAnimated(true);
    popover.reset();  // callers drop it right away
    // The dismissal under way must keep what it needs alive until the slide ends; otherwise the
    // delegate would not be told and the view would stay on the host.
    runFor(0.3);
    EXPECT_EQ(counter->count, 1);
    EXPECT_TRUE(host->subviews().empty());
}

}  // namespace
}  // namespace views_test
