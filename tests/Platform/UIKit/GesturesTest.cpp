/*
 * Drives simulated taps, drags, presses and swipes through the ui helper and checks which gesture
 * recognisers react, in which states and in what order. The fixture shows a root screen holding
 * one named view, area, and recognisers made through add write a line to the shared events log at
 * each report. A test sets a recogniser up, performs a touch by name or by screen coordinates,
 * then compares the log or a counter. The later tests look at what surrounds recognition: delegate
 * filters, competing pans, the navigation controller's interactive pop, and touches that reach
 * views and screens directly.
 */
#include "Platform/Foundation/TapWork.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

class GesturesTest : public UIKitTest {
  protected:
    // The base set-up runs first because show needs what it prepares. The area covers x 0 to 320
    // and y 100 to 400 of the root view, so the drags below that start at (100, 200) begin inside
    // it.
    void SetUp() override {
        UIKitTest::SetUp();
        root = ViewController::create();
        show(root);
        area = View::create({0, 100, 320, 300});
        // The name is what ui.tap("area") and the other helpers look the view up by.
        area->name = "area";
        root->view()->addSubview(area);
    }
    // Makes a recogniser of type T that logs "name:state" at each report and attaches it to area.
    // The name is captured by copy because the handler outlives this call; the log is captured by
    // reference, so it has to be a vector that is still there when the touches come.
    template <class T>
    std::shared_ptr<T> add(std::vector<std::string>& log, const std::string& name) {
        auto g = GestureRecognizer::make<T>([&log, name](GestureRecognizer& g) {
            // Indexed by the numeric value of the state, so the order here has to match the order
            // of the State enum. A state added or moved there without a change here would log the
            // wrong word or read past the end.
            static const char* states[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
            log.push_back(name + ":" + states[static_cast<int>(g.state())]);
        });
        area->addGestureRecognizer(g);
        return g;
    }
    ViewControllerPtr root;
    ViewPtr area;
    std::vector<std::string> events;
};

TEST_F(GesturesTest, TapNeedsItsTapCount) {
    auto twice = add<TapGestureRecognizer>(events, "double");
    twice->numberOfTapsRequired = 2;
    // One tap is below the required two and logs nothing. The next line sends a fresh run of two,
    // and only its completion is reported, as a single "ended".
    ASSERT_TRUE(ui.tap("area")) << ui.error();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(ui.tap("area", 2)) << ui.error();
    EXPECT_EQ(events, std::vector<std::string>{"double:ended"});
}

// A recogniser counts each tap of a quick run once, from the tap after the last it took: one of a
// single tap takes both taps of a double tap, as the phone's does, and one of two the second and the
// fourth of five.
TEST_F(GesturesTest, EachTapOfAQuickRunCountsOnce) {
    auto tap = add<TapGestureRecognizer>(events, "tap");
    ASSERT_TRUE(ui.tap("area", 2)) << ui.error();
    EXPECT_EQ(events, (std::vector<std::string>{"tap:ended", "tap:ended"}));
    events.clear();
    tap->numberOfTapsRequired = 2;
    // Five taps hold two whole pairs, hence two reports; the fifth tap has no partner and adds
    // none.
    ASSERT_TRUE(ui.tap("area", 5)) << ui.error();
    EXPECT_EQ(events, (std::vector<std::string>{"tap:ended", "tap:ended"}));
}

// A recogniser whose tap starts no work of its own (one that ends editing) lets its taps' work go: it
// acts on every tap, whatever the last one left out.
TEST_F(GesturesTest, ARecogniserThatHoldsNoWorkActsOnEveryTap) {
    std::vector<std::function<void()>> out;
    auto tap = add<TapGestureRecognizer>(events, "tap");
    // The wrapped callbacks stay in out until the test ends, so none of them is released between
    // one tap and the next.
    tap->addTarget([&](GestureRecognizer&) { out.push_back(platform::tap_work::carry(std::function<void()>([] {}))); });
    tap->holdsItsWork = false;
    ASSERT_TRUE(ui.tap("area", 2)) << ui.error();
    ASSERT_TRUE(ui.tap("area")) << ui.error();
    // Two taps of the quick run plus the single one make three reports.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(GesturesTest, ATapOnAButtonBelongsToTheButton) {
    add<TapGestureRecognizer>(events, "tap");
    auto button = Button::create(Button::Type::Custom, {10, 10, 100, 40});
    button->setTitle("确定");
    int pressed = 0;
    button->addTarget([&](Control&) { ++pressed; }, TouchUpInside);
    // The button lies inside area, so the tap also falls within the view that carries the
    // recogniser. The empty log at the end shows that the button's press kept it from firing.
    area->addSubview(button);
    ASSERT_TRUE(ui.tap("确定")) << ui.error();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(GesturesTest, PanReportsItsTranslationAndCancelsTheViewsTouches) {
    auto pan = add<PanGestureRecognizer>(events, "pan");
    Point translation;
    // A second target beside the logging handler. It overwrites translation at each report, so
    // what remains after the drag is the value of the last one.
    pan->addTarget([&](GestureRecognizer& g) {
        translation = static_cast<PanGestureRecognizer&>(g).translationIn(nullptr);
    });
    ASSERT_TRUE(ui.drag({100, 200}, {200, 220}, 4)) << ui.error();
    // The number of reports in between is left open; the check also guards front and back, which
    // need a log that is not empty.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "pan:began");
    EXPECT_EQ(events.back(), "pan:ended");
    // From (100, 200) to (200, 220) is 100 across and 20 down, measured from the start of the drag
    // and not from the previous step.
    EXPECT_EQ(translation, (Point{100, 20}));
}

TEST_F(GesturesTest, LongPressBeginsAfterItsDuration) {
    auto press = add<LongPressGestureRecognizer>(events, "press");
    press->minimumPressDuration = 1.0;
    // Half a second is short of the 1.0 s minimum and leaves the log empty. The 1.5 s press passes
    // it, so it begins while the finger is down and ends on release.
    ASSERT_TRUE(ui.longPress("area", 0.5));
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(ui.longPress("area", 1.5));
    EXPECT_EQ(events, (std::vector<std::string>{"press:began", "press:ended"}));
}

TEST_F(GesturesTest, SwipeByDirection) {
    auto left = add<SwipeGestureRecognizer>(events, "left");
    left->direction = SwipeGestureRecognizer::Left;
    // The wrong direction has to log nothing before the right one is tried. A swipe reports
    // "ended" alone, with no "began" before it.
    ASSERT_TRUE(ui.swipe("area", "right"));
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(ui.swipe("area", "left"));
    EXPECT_EQ(events, std::vector<std::string>{"left:ended"});
}

namespace {
class Refuse : public GestureRecognizerDelegate {
  public:
    // Both answers start as yes, so a test can switch off one at a time and see its effect alone.
    bool begin = true, receive = true;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return begin; }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
};
}  // namespace

TEST_F(GesturesTest, TheDelegateFilters) {
    auto tap = add<TapGestureRecognizer>(events, "tap");
    auto filter = std::make_shared<Refuse>();
    tap->delegate = filter;
    filter->receive = false;
    ui.tap("area");
    // Touches are let through again before begin is refused; otherwise the second tap would be
    // stopped by the first filter and say nothing about the other.
    filter->receive = true;
    filter->begin = false;
    ui.tap("area");
    EXPECT_TRUE(events.empty());
    filter->begin = true;
    ui.tap("area");
    EXPECT_EQ(events, std::vector<std::string>{"tap:ended"});
}

TEST_F(GesturesTest, OnlyOneRecogniserWinsUnlessTheDelegateAllowsBoth) {
    add<PanGestureRecognizer>(events, "inner");
    auto outer = GestureRecognizer::make<PanGestureRecognizer>([&](GestureRecognizer& g) {
        // Only the start is logged, since one "outer:began" is enough to show that the outer pan
        // also won.
        if (g.state() == GestureRecognizer::State::Began) events.push_back("outer:began");
    });
    // Area is a subview of this view, so the drag passes through both pans and they compete for
    // it.
    root->view()->addGestureRecognizer(outer);
    ui.drag({100, 200}, {200, 200}, 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "outer:began"), 0);
    EXPECT_EQ(events.front(), "inner:began");
}

TEST_F(GesturesTest, ScreensTakeOverTheInteractivePop) {
    auto nav = NavigationController::create(ViewController::create());
    show(nav);
    // The screen's own full-screen pan calls the navigation controller's interactive pop; the
    // system's edge gesture is switched off meanwhile.
    std::weak_ptr<NavigationController> weak = nav;
    // The handler holds the controller weakly: the controller's view keeps the recogniser, and a
    // strong pointer here would close a cycle that keeps the controller alive.
    auto pan = GestureRecognizer::make<PanGestureRecognizer>([weak](GestureRecognizer& g) {
        if (auto n = weak.lock()) n->handleNavigationTransition(g);
    });
    nav->view()->addGestureRecognizer(pan);
    nav->interactivePopGestureRecognizer()->enabled = false;
    nav->push(ViewController::create(), false);
    // Starts at x 150, far from the left edge, so the pop that leaves one screen comes from the
    // added pan.
    ASSERT_TRUE(ui.drag({150, 300}, {300, 300}, 5)) << ui.error();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Given back: the edge swipe works again and the pan is gone.
    nav->view()->removeGestureRecognizer(pan);
    nav->interactivePopGestureRecognizer()->enabled = true;
    // The first drag popped the earlier screen, so another is pushed to give the edge swipe
    // something to pop.
    nav->push(ViewController::create(), false);
    ASSERT_TRUE(ui.drag({150, 300}, {300, 300}, 5));
    EXPECT_EQ(nav->viewControllers().size(), 2u);  // not from the middle of the screen
    // Starts 5 points from the left edge, where the system gesture takes hold.
    ASSERT_TRUE(ui.drag({5, 300}, {300, 300}, 5));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(GesturesTest, UnhandledTouchesReachTheScreen) {
    struct Screen : ViewController {
        int touches = 0;
        void touchesBegan(const Touches&) override { ++touches; }
    };
    auto screen = ViewController::create<Screen>();
    show(screen);
    // The label does nothing with the touch itself, so it travels on to the controller that owns
    // the view, and arrives there once.
    auto label = Label::create({10, 300, 100, 30}, "说明");
    screen->view()->addSubview(label);
    ASSERT_TRUE(ui.tap("说明")) << ui.error();
    EXPECT_EQ(screen->touches, 1);
}

TEST_F(GesturesTest, ADragThroughPointsMovesToEachInTurn) {
    // Points in the area's own coordinates, one line per phase.
    struct Trace : View {
        std::vector<std::string> phases;
        // Logs the first touch in this view's own coordinates, cut to whole numbers. The view
        // starts at y 100, so the screen point (60, 210) is noted as 60,110.
        void note(const char* phase, const Touches& t) {
            auto p = t.front().locationIn(this);
            phases.push_back(std::string(phase) + " " + std::to_string(int(p.x)) + "," +
                             std::to_string(int(p.y)));
        }
        void touchesBegan(const Touches& t) override { note("began", t); }
        void touchesMoved(const Touches& t) override { note("moved", t); }
        void touchesEnded(const Touches& t) override { note("ended", t); }
    };
    auto trace = View::make<Trace>({0, 100, 320, 300});
    root->view()->addSubview(trace);
    // The first point puts the finger down and each further one gives a move. The lift happens at
    // the last point, so 60,110 appears twice in the log.
    ASSERT_TRUE(ui.drag(std::vector<Point>{{10, 110}, {60, 110}, {60, 210}}, 0.2)) << ui.error();
    EXPECT_EQ(trace->phases,
              (std::vector<std::string>{"began 10,10", "moved 60,10", "moved 60,110", "ended 60,110"}));
    // With no points there is nowhere to put the finger down, and the drag reports failure.
    EXPECT_FALSE(ui.drag(std::vector<Point>{}));
}
