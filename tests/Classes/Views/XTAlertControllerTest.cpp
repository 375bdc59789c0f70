/*
 * Checks pop-ups at two levels: a controller that shows one content view in its own alert window,
 * and a manager that keeps a stack of pop-ups with only the top one on screen. Showing takes 0.3
 * seconds and hiding 0.2, so a switch from one pop-up to another takes 0.5, and the tests step the
 * virtual clock by these amounts. LoggingPopUp records the appearance hooks, which makes the order
 * of a switch visible. Other tests use the controller directly for its animation, blank-area taps,
 * keyboard handling and lifetime.
 */
#include "Classes/Views/XTAlertController.h"

#include "Platform/Foundation/Registry.h"
#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

// A pop-up that writes its hooks into a shared log.
class LoggingPopUp : public XTAlertView {
  public:
    std::string tagName;
    // Shared by the fixture and its pop-ups, so the hooks of different pop-ups land in one
    // sequence. It must be set before the pop-up is shown, because the hooks use it without a
    // check.
    std::shared_ptr<std::vector<std::string>> log;
    void viewWillAppear() override { log->push_back(tagName + ".willAppear"); }
    void viewDidAppear() override { log->push_back(tagName + ".didAppear"); }
    void viewWillDisAppear() override { log->push_back(tagName + ".willDisAppear"); }
    void viewDidDisAppear() override { log->push_back(tagName + ".didDisAppear"); }
};

class XTAlertControllerTest : public ViewsTest {
  protected:
    std::shared_ptr<LoggingPopUp> popUp(const std::string& name, const std::string& button = "确定") {
        auto v = View::make<LoggingPopUp>({0, 0, 260, 150});
        v->tagName = name;
        v->log = log;
        v->addSubview(Label::create({10, 10, 240, 30}, name));
        auto b = Button::create(Button::Type::Custom, {10, 100, 240, 40});
        b->setTitle(button);
        v->addSubview(b);
        return v;
    }
    // Shows a pop-up that nothing but its window holds (dismissing it when asked) and lets the
    // single instances go: whether nothing of it is left.
    bool goesWithTheSingleInstances(bool dismissing) {
        std::weak_ptr<XTAlertController> controller;
        std::weak_ptr<View> content;
        std::weak_ptr<Window> popUpWindow;
        {
            auto shown = XTAlertController::initWithContentView(popUp("命名"));
            shown->show();
            runFor(0.3);
            EXPECT_TRUE(ui.exists("命名")) << ui.dump();
            // The clock is not advanced after this, so the dismissal is still in progress when the
            // single instances are reset.
            if (dismissing) shown->dismiss();
            controller = shown;
            content = shown->contentAlertView();
            popUpWindow = shown->contentWindow();
        }
        platform::Registry::reset();
        return controller.expired() && content.expired() && popUpWindow.expired();
    }
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<XTAlertControllerManager> manager;
    void SetUp() override {
        ViewsTest::SetUp();
        manager = XTAlertControllerManager::shareManager();
    }
};

TEST_F(XTAlertControllerTest, ShowingOverAnotherHidesItAndClosingShowsItAgain) {
    auto a = popUp("A"), b = popUp("B");
    int aShown = 0;
    manager->showAlertView(a, [&] { ++aShown; });
    EXPECT_EQ(aShown, 0);  // after the 0.3-second animation
    runFor(0.3);
    EXPECT_EQ(aShown, 1);
    EXPECT_EQ(*log, (std::vector<std::string>{"A.willAppear", "A.didAppear"}));
    log->clear();

    manager->showAlertView(b);
    runFor(0.2);  // A animates out in 0.2 s, then B in over 0.3 s
    // When one pop-up replaces another, the new one's willAppear comes before the old one's
    // didDisAppear. Code in these hooks must not assume that the old pop-up has finished first.
    EXPECT_EQ(*log, (std::vector<std::string>{"A.willDisAppear", "B.willAppear", "A.didDisAppear"}));
    runFor(0.3);
    EXPECT_EQ(log->back(), "B.didAppear");
    // The list runs from the bottom of the stack to the top; A stays in it while hidden.
    EXPECT_EQ(manager->alertViews(), (std::vector<XTAlertViewPtr>{a, b}));
    log->clear();

    int closed = 0;
    manager->dismissFinish([&] { ++closed; });
    runFor(0.2);
    // B has gone after 0.2 seconds, but the block also waits for the 0.3 seconds in which A
    // returns.
    EXPECT_EQ(closed, 0);  // it runs once A is back
    runFor(0.3);
    EXPECT_EQ(closed, 1);
    // On the way back the order differs from the switch above: B finishes disappearing before A
    // begins to appear.
    EXPECT_EQ(*log,
              (std::vector<std::string>{"B.willDisAppear", "B.didDisAppear", "A.willAppear", "A.didAppear"}));
    EXPECT_EQ(manager->alertViews(), (std::vector<XTAlertViewPtr>{a}));

    manager->dismissFinish([&] { ++closed; });
    runFor(0.2);
    // With nothing beneath A to bring back, the block runs as soon as the 0.2-second dismissal
    // ends.
    EXPECT_EQ(closed, 2);
    EXPECT_TRUE(manager->alertViews().empty());
    EXPECT_EQ(manager->alertController(), nullptr);
    EXPECT_EQ(Application::shared().windows().size(), 1u);  // only the screen's window is left
}

TEST_F(XTAlertControllerTest, ReShowingALowerPopUpDropsEverythingAboveIt) {
    auto a = popUp("A"), b = popUp("B");
    manager->showAlertView(a);
    runFor(0.3);
    manager->showAlertView(b);
    runFor(0.5);
    // A is already in the stack, so it is not added twice. The stack is cut back to A, and B is
    // dropped rather than kept for later.
    manager->showAlertView(a);
    runFor(0.5);
    EXPECT_EQ(manager->alertViews(), (std::vector<XTAlertViewPtr>{a}));
    EXPECT_EQ(manager->alertController()->contentAlertView(), a);

    // The one on screen again: dismissed and shown with a new controller.
    auto first = manager->alertController();
    manager->showAlertView(a);
    runFor(0.5);
    EXPECT_NE(manager->alertController(), first);
    EXPECT_EQ(manager->alertViews(), (std::vector<XTAlertViewPtr>{a}));
}

TEST_F(XTAlertControllerTest, DismissingWithNothingOnScreenDoesNotRunTheBlock) {
    bool ran = false;
    // A caller cannot rely on this block for work that must happen in every case: with no pop-up
    // to dismiss it is not called.
    manager->dismissFinish([&] { ran = true; });
    runFor(1);
    EXPECT_FALSE(ran);
}

TEST_F(XTAlertControllerTest, ThePopUpShowsInAnAlertWindowWithItsButtons) {
    auto a = popUp("绑定失败", "重试");
    manager->showAlertView(a);
    runFor(0.3);
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "screen XTAlertController\n"
              "  <pop-up>\n"
              "    \"绑定失败\"\n"
              "    [重试]\n");
    auto c = manager->alertController();
    EXPECT_EQ(c->contentWindow()->windowLevel(), kWindowLevelAlert);
    EXPECT_TRUE(c->contentWindow()->isKeyWindow());
    // The content is centred on the 320 by 568 screen: (320 - 260) / 2 = 30 and (568 - 150) / 2 =
    // 209. The pop-up itself sits at the origin of this background view.
    EXPECT_EQ(c->contentBgView()->frame(), Rect(30, 209, 260, 150));
    EXPECT_EQ(a->frame(), Rect(0, 0, 260, 150));
    EXPECT_EQ(a->layer()->cornerRadius, 3);
    // White level 0 is black, so the blank area is black at half opacity.
    EXPECT_EQ(c->view()->backgroundColor(), Color::white(0, 0.5));
    EXPECT_TRUE(c->isShowing());
}

// The program ends (or a test) with a pop-up up that its screen held, not the manager: the pop-up's
// window and view tree go with the single instances, also while its dismissal is under way.
TEST_F(XTAlertControllerTest, APopUpStillUpGoesWithTheSingleInstances) {
    EXPECT_TRUE(goesWithTheSingleInstances(false));
}
TEST_F(XTAlertControllerTest, APopUpBeingDismissedGoesWithTheSingleInstances) {
    EXPECT_TRUE(goesWithTheSingleInstances(true));
}

TEST_F(XTAlertControllerTest, ShowAndHideAnimateAlphaAndScale) {
    auto c = XTAlertController::initWithContentView(popUp("A"));
    ASSERT_NE(c, nullptr);
    // Without a content view there is no controller, so a caller that may pass null has to check
    // the result.
    EXPECT_EQ(XTAlertController::initWithContentView(nullptr), nullptr);
    bool shown = false, gone = false;
    c->showFinish([&] { shown = true; });
    // Read before the clock moves, because the animation belongs to the 0.3 seconds of showing.
    auto anim =
        std::dynamic_pointer_cast<BasicAnimation>(c->contentBgView()->layer()->animationForKey("opacity"));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->fromValue, AnimationValue(0.3));
    EXPECT_EQ(anim->duration, 0.3);
    runFor(0.3);
    EXPECT_TRUE(shown);
    c->dismissFinish([&] { gone = true; });
    // The end values, 1.2 times the size and alpha 0, are set as soon as the dismissal starts.
    // They say nothing about whether it has finished; isShowing does.
    EXPECT_EQ(c->contentBgView()->transform(), AffineTransform::scale(1.2, 1.2));
    EXPECT_EQ(c->contentBgView()->alpha(), 0);
    // Stops just short of 0.2 seconds to prove that the controller counts as showing until the
    // animation ends.
    runFor(0.19);
    EXPECT_TRUE(c->isShowing());
    runFor(0.01);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(c->isShowing());
    // The window has let go of its controller, so it no longer keeps the controller alive.
    EXPECT_EQ(c->contentWindow()->rootViewController(), nullptr);
}

TEST_F(XTAlertControllerTest, ATapOnTheBlankAreaOnlyEndsEditingByDefault) {
    auto a = popUp("A");
    auto field = TextField::create({10, 50, 240, 30});
    field->name = "wifiPassword";
    a->addSubview(field);
    manager->showAlertView(a);
    runFor(0.3);
    ASSERT_TRUE(ui.tap("wifiPassword")) << ui.error();
    EXPECT_TRUE(field->isEditing());
    // The point is in the blank area, as the content begins at (30, 209).
    ASSERT_TRUE(ui.tapAt({5, 5})) << ui.error();
    EXPECT_FALSE(field->isEditing());
    // Far longer than the 0.2 seconds of a dismissal, so one started by the tap would be noticed.
    runFor(1);
    EXPECT_TRUE(manager->alertController()->isShowing());

    // The flag is read at the time of the tap, so it can still be changed on a pop-up that is
    // already up.
    manager->alertController()->clickBlankAreaToDismiss = true;
    ASSERT_TRUE(ui.tapAt({5, 5})) << ui.error();
    runFor(0.2);
    // A blank-area dismissal leaves the controller reachable through the manager, unlike
    // dismissFinish, which clears it once the stack is empty.
    EXPECT_FALSE(manager->alertController()->isShowing());
}

TEST_F(XTAlertControllerTest, AFocusedFieldUnderTheKeyboardLiftsTheContent) {
    struct Case {
        double height;   // of the content
        double centerY;  // expected after the keyboard shows
    };
    // Screen 568 high, keyboard 216: the content's bottom must meet y 352.
    for (auto c : {Case{300, 352 - 150}, Case{100, 284}}) {
        auto content = View::create({0, 0, 260, c.height});
        auto field = TextField::create({10, 10, 240, 30});
        content->addSubview(field);
        auto controller = XTAlertController::initWithContentView(content);
        controller->show();
        runFor(0.3);
        field->becomeFirstResponder();
        runFor(0.3);
        EXPECT_EQ(controller->contentBgView()->center().y, c.centerY) << c.height;
        field->resignFirstResponder();
        runFor(0.3);
        EXPECT_EQ(controller->contentBgView()->center().y, 284);
        // Each round has a window of its own, so this one is taken down before the next controller
        // is shown.
        controller->dismiss();
        runFor(0.2);
    }
}

TEST_F(XTAlertControllerTest, AContentWithoutFieldsIsNeverLifted) {
    // At 500 high the content reaches down to 284 + 250 = 534, well under the keyboard. A lift
    // would therefore show if one happened.
    auto controller = XTAlertController::initWithContentView(View::create({0, 0, 260, 500}));
    // The list is already settled before the pop-up is shown, and it is empty because the content
    // has no input fields.
    EXPECT_TRUE(controller->inputViewsList().empty());
    controller->show();
    runFor(0.3);
    auto field = TextField::create({0, 0, 100, 30});
    // The field goes into the screen's window, outside the pop-up, so the keyboard rises for
    // something the controller does not track.
    window->addSubview(field);
    field->becomeFirstResponder();
    runFor(0.3);
    EXPECT_EQ(controller->contentBgView()->center().y, 284);
    controller->dismiss();
    runFor(0.2);
}

TEST_F(XTAlertControllerTest, AClearBlankAreaGivesTheContentAShadow) {
    auto controller = XTAlertController::initWithContentView(View::create({0, 0, 200, 100}));
    EXPECT_EQ(controller->contentBgView()->layer()->cornerRadius, 3);
    // With a clear blank area the dimming no longer sets the content apart, and a shadow layer is
    // added on top of the existing sublayers.
    controller->setBlankAreaBackgroundColor(Color::clear());
    auto& layers = controller->contentBgView()->layer()->sublayers();
    ASSERT_FALSE(layers.empty());
    auto shadow = layers.back();
    EXPECT_EQ(shadow->shadowOffset, (Size{0, 1.5}));
    EXPECT_EQ(shadow->shadowColor, Color::black().withAlpha(0.2));
    ASSERT_NE(shadow->mask(), nullptr);
    // The mask extends 15 beyond the 200 by 100 content on every side: 200 + 30 = 230 and 100 + 30
    // = 130. That margin leaves room for the shadow outside the content's edge.
    EXPECT_EQ(shadow->mask()->frame(), Rect(-15, -15, 230, 130));
}

}  // namespace
}  // namespace views_test
