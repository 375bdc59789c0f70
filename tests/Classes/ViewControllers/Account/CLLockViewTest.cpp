// The pattern grid through the driver's finger: which dots a path takes, the callbacks of each mode,
// the arrows, what is drawn, the preview and the message line.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/Core/Security/GesturePasswordStore.h"
#include "Classes/Domain/CLLockView.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Platform/UIKit/UIKitTest.h"

namespace {

using namespace platform::ui;

constexpr double kTop = 100;  // the grid's top on the screen

class CLLockViewTest : public uikit_test::UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        screen = ViewController::create();
        show(screen);
        grid = View::make<CLLockView>({0, kTop, 320, 220});
        grid->name = "lockView";
        screen->view()->addSubview(grid);
        preview = View::make<CLLockInfoView>({141, 20, 38, 38});
        screen->view()->addSubview(preview);
        ui.settle();
        // Every callback writes a line; a start line tells which dots were taken before it.
        grid->setPWBeginBlock = [this] { events.push_back("begin-set " + grid->pwdM); };
        grid->setPWConfirmlock = [this] { events.push_back("confirm " + grid->pwdM); };
        grid->verifyPWBeginBlock = [this] { events.push_back("begin-verify " + grid->pwdM); };
        grid->modifyPwdBlock = [this] { events.push_back("begin-modify " + grid->pwdM); };
        grid->setPWSErrorLengthTooShortBlock = [this](std::size_t n) {
            events.push_back("short " + std::to_string(n));
        };
        grid->setPWSErrorTwiceDiffBlock = [this](const std::string& a, const std::string& b) {
            events.push_back("differ " + a + " " + b);
        };
        grid->setPWFirstRightBlock = [this](const std::string& p) { events.push_back("first " + p); };
        grid->setPWTwiceSameBlock = [this](const std::string& p) { events.push_back("same " + p); };
        grid->verifyPwdBlock = [this](const std::string& p) {
            events.push_back("verify " + p);
            return verifyAnswer;
        };
    }

    // The centre of a dot in the grid's coordinates: dots are 140/3 wide with 40 between them.
    static Point centre(int dot) {
        const double side = 140.0 / 3;
        return {50 + side / 2 + (dot % 3) * (side + 40), side / 2 + (dot / 3) * (side + 40)};
    }
    // Screen points every 2 points along straight lines through the grid points.
    static std::vector<Point> path(const std::vector<Point>& through) {
        std::vector<Point> out{{through.front().x, through.front().y + kTop}};
        for (std::size_t i = 1; i < through.size(); ++i) {
            const Point a = through[i - 1], b = through[i];
            const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 2)));
            for (int k = 1; k <= n; ++k)
                out.push_back({a.x + (b.x - a.x) * k / n, kTop + a.y + (b.y - a.y) * k / n});
        }
        return out;
    }
    void draw(const std::string& digits) {
        auto points = grid->tracePoints(digits);
        ASSERT_TRUE(points);
        ASSERT_TRUE(ui.drag(*points)) << ui.error();
    }
    // A finger put down and moved through the points, still on the screen.
    void press(const std::vector<Point>& through) {
        auto points = path(through);
        Touch t;
        t.windowLocation = points.front();
        window->sendTouches(Touch::Phase::Began, {t});
        for (std::size_t i = 1; i < points.size(); ++i) {
            t.windowLocation = points[i];
            window->sendTouches(Touch::Phase::Moved, {t});
        }
        last = t;
    }
    void lift() { window->sendTouches(Touch::Phase::Ended, {last}); }
    static std::string listOf(View& view) {
        std::string out;
        for (auto& item : view.displayList()) out += item.describe() + "\n";
        return out;
    }
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    ViewControllerPtr screen;
    std::shared_ptr<CLLockView> grid;
    std::shared_ptr<CLLockInfoView> preview;
    std::vector<std::string> events;
    bool verifyAnswer = false;
    Touch last;
};

TEST_F(CLLockViewTest, TheDotsAPathTakes) {
    struct Case {
        const char* what;
        std::vector<Point> through;
        std::vector<std::string> events;
    };
    const double between = 66;  // below the top row, above the middle one
    const Case cases[] = {
        // The dot under a touch-down is taken before the start callback runs.
        {"down on 4", {centre(4), centre(0), centre(1), centre(2)}, {"begin-verify 4", "verify 4012"}},
        {"around dot 1",
         {centre(0), {centre(0).x, between}, {centre(2).x, between}, centre(2), centre(8)},
         {"begin-verify 0", "verify 0258"}},
        {"straight along the top", {centre(0), centre(2), centre(8)}, {"begin-verify 0", "verify 01258"}},
        {"back over a dot",
         {centre(0), centre(2), centre(5), centre(4), centre(1), centre(0)},
         {"begin-verify 0", "verify 01254"}},
        // Too short: no attempt at all.
        {"three dots", {centre(0), centre(2)}, {"begin-verify 0", "short 3"}},
        {"no dot", {{10, between}, {30, between}}, {"begin-verify "}},
    };
    grid->setType(CLLockView::kTypeVerify);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ui.drag(path(c.through))) << ui.error();
        EXPECT_EQ(takeEvents(), c.events);
        EXPECT_TRUE(grid->pwdM.empty());
    }
}

TEST_F(CLLockViewTest, SetModeComparesWithTheFirstDrawingUntilReset) {
    grid->setType(CLLockView::kTypeSet);
    draw("0125");
    draw("0124");
    draw("0125");
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"begin-set 0", "first 0125", "confirm 0",
                                                      "differ 0125 0124", "confirm 0", "same 0125"}));
    grid->resetPwd();
    draw("036");
    draw("0367");
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"begin-set 0", "short 3", "begin-set 0", "first 0367"}));
}

TEST_F(CLLockViewTest, ModifyModeVerifiesUntilTheOldPatternMatches) {
    grid->setType(CLLockView::kTypeModify);
    draw("0125");
    verifyAnswer = true;
    draw("0124");
    draw("0367");
    draw("0367");
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"begin-modify 0", "verify 0125", "begin-modify 0", "verify 0124",
                                        "begin-modify 0", "first 0367", "begin-modify 0", "same 0367"}));
    EXPECT_TRUE(grid->modify_VeriryOldRight);
}

TEST_F(CLLockViewTest, ThePreviousDotPointsAtTheNext) {
    auto dot = [&](int i) { return grid->dotFor(char('0' + i)); };
    press({centre(0), centre(4)});
    EXPECT_EQ(dot(0)->direct(), 4);  // down-right
    EXPECT_DOUBLE_EQ(dot(0)->angle(), 3 * M_PI / 4);
    EXPECT_EQ(dot(4)->direct(), 0);  // the last dot has none
    lift();
    press({centre(5), centre(4)});
    EXPECT_EQ(dot(5)->direct(), 7);  // left
    lift();
    // All of it goes with the finger.
    EXPECT_FALSE(GesturePasswordStore::memoryValue("pw"));
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(dot(i)->selected());
        EXPECT_EQ(dot(i)->direct(), 0);
    }
}

TEST_F(CLLockViewTest, TheGestureIsDrawnAndPreviewedWhileTheFingerIsDown) {
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        screen, kSendGestrueNotifier, [&](const platform::Notification&) { ++posts; });
    press({centre(0), centre(4)});
    EXPECT_EQ(posts, 2);  // after every dot
    EXPECT_EQ(GesturePasswordStore::memoryValue("pw"), "04");
    // A line from centre to centre, kept out of the dots.
    EXPECT_EQ(listOf(*grid),
              "clip M(0, 0) L(320, 0) L(320, 220) L(0, 220) Z A(73.3333, 23.3333) r23.3333 0..6.28319 cw Z "
              "A(160, 110) r23.3333 0..6.28319 cw Z\n"
              "stroke path M(73.3333, 23.3333) L(160, 110) #22B2F6 width 1\n");
    // The first dot: turned about its centre, ring, dot and arrow in blue; an untouched dot is a
    // light ring.
    EXPECT_EQ(listOf(*grid->dotFor('0')),
              "transform [-0.707107 0.707107 -0.707107 -0.707107 56.3316 23.3333]\n"
              "stroke path A(23.3333, 23.3333) r22.8333 0..6.28319 cw Z #22B2F6 width 1\n"
              "fill path A(23.3333, 23.3333) r7 0..6.28319 cw Z #22B2F6\n"
              "fill path M(23.3333, 7.33333) L(19.3333, 12.3333) L(27.3333, 12.3333) Z #22B2F6\n");
    EXPECT_EQ(listOf(*grid->dotFor('8')),
              "stroke path A(23.3333, 23.3333) r22.8333 0..6.28319 cw Z #96C8F6 width 1\n");
    // The preview (38 points: cells of 10) rings dots 0 and 4 in blue with a disc.
    const auto shown = listOf(*preview);
    EXPECT_NE(shown.find("fill path A(6, 6) r5 0..6.28 cw #22B2F6"), std::string::npos) << shown;
    EXPECT_NE(shown.find("stroke path A(19, 19) r5 0..6.28319 cw Z #22B2F6 width 2"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("stroke path A(32, 6) r5 0..6.28319 cw Z #B4B4B4 width 1"), std::string::npos)
        << shown;
    lift();
    EXPECT_EQ(posts, 3);  // and once at the end
    EXPECT_EQ(listOf(*grid), "");
    EXPECT_EQ(listOf(*preview).find("#22B2F6"), std::string::npos);
}

TEST_F(CLLockViewTest, APreviewOfTheFirstDrawingNoLongerFollowsTheGesture) {
    GesturePasswordStore::setMemoryValue("CoreLockFirstTempPWDKey", "0125");
    preview->setLockInfoType(1);
    const auto first = listOf(*preview);
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 9 + 4);  // nine rings, four discs
    press({centre(6), centre(8)});
    EXPECT_EQ(listOf(*preview), first);
    lift();
}

TEST_F(CLLockViewTest, TheMessageLineWarnsInRedWithAShake) {
    auto label = View::make<CLLockLabel>({20, 60, 280, 30});
    EXPECT_EQ(label->font, Font::system(16));
    label->showNormalMsg("绘制手势密码");
    EXPECT_EQ(label->textColor, Color::rgb(180 / 255.0, 180 / 255.0, 180 / 255.0));
    EXPECT_TRUE(label->layer()->animationKeys().empty());
    label->showWarnMsg("密码错误，还可以输入4次");
    EXPECT_EQ(label->text(), "密码错误，还可以输入4次");
    EXPECT_EQ(label->textColor, Color::rgb(254 / 255.0, 82 / 255.0, 92 / 255.0));
    EXPECT_TRUE(label->layer()->animationForKey("shake"));
}

}  // namespace
