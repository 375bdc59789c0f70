// The window alert view: layouts, placement, button indexes, timing and its window's end.

#include <gtest/gtest.h>

#include "Classes/Core/Screens/LKAlertView.h"
#include "tests/Classes/Core/ScreenTestSupport.h"

using namespace screen_test;

namespace {

// Keeps the tapped indexes in order, so one recorder can serve several alerts and show their
// clicks one after the other.
class Recorder : public LKAlertViewDelegate {
  public:
    std::vector<std::int64_t> clicked;
    void alertViewDismissClickedAtIndex(LKAlertView&, std::int64_t index) override {
        clicked.push_back(index);
    }
};

// Answers only the colour questions.
class ColourOnly : public LKAlertViewDelegate {
  public:
    // The click callback is left to the base class, which lets a test tap a button on an alert
    // whose delegate does not handle clicks.
    std::optional<Color> alertViewButtonTitleColorAtIndex(LKAlertView&, std::int64_t) override {
        return Color::rgb(1, 0, 0);
    }
};

}  // namespace

// The tests build an alert, read its layout before it is shown, then show it and let time pass
// with ui.wait. Showing takes 0.5, then comes the requested delay, then a dismissal of 0.5; the
// waits are chosen around those sums. Tests of layout alone also show and dismiss their alert at
// the end, so its window is gone before the next one.
class LKAlertViewTest : public ScreenTest {};

TEST_F(LKAlertViewTest, BottomMessageLayoutAndLifetime) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    std::weak_ptr<LKAlertView> weak;
    bool finished = false;
    {
        // The strong pointer is confined to this block. After it only the weak one is left in the
        // test, so a successful lock proves that something else owns the alert.
        auto alert = LKAlertView::create("已发送", "", {}, "", {});
        weak = alert;
        alert->showAtPoization(LKAlertView::kPositionBottom, LKAlertView::kStyleFade);
        alert->dismissWith(LKAlertView::kStyleFade, 2.0, [&] { finished = true; });
        // The title label's height plus 10 points above and 10 below it.
        const double H = alert->titleLabel()->frame().height() + 20;
        EXPECT_EQ(alert->contentView()->frame().size, (Size{180, H}));
        // The bottom position centres the panel at five sixths of the screen height, not at the
        // lower edge.
        EXPECT_EQ(alert->contentView()->center(), (Point{160, 5 * Screen::height() / 6}));
        EXPECT_EQ(alert->panelView()->frame(), (Rect{0, 0, 180, H}));
        EXPECT_EQ(alert->titleLabel()->frame().y(), 10);
        // A bottom message leaves the screen behind it undimmed, although its window still takes
        // the touches, as the failed tap below shows.
        EXPECT_FALSE(alert->dimBackground());
        EXPECT_EQ(alert->overlayView()->alpha(), 0);
        EXPECT_EQ(alert->window()->windowLevel(), 3000);
    }
    EXPECT_TRUE(weak.lock()) << "the alert keeps itself alive";
    EXPECT_FALSE(ui.tap("开始"));
    // The end is due at 0.5 + 2.0 + 0.5 = 3.0. At 2.9 the title must still be on screen, and at
    // 3.1 the callback has run and the alert has been released.
    ui.wait(2.9);
    EXPECT_TRUE(dumpHas("\"已发送\""));
    ui.wait(0.2);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(dumpHas("已发送"));
    EXPECT_TRUE(ui.tap("开始")) << "the window never blocks touches after it has gone";
}

TEST_F(LKAlertViewTest, LongTitleWidensThePanelAndWraps) {
    // 40 glyphs of 8.5 points make 340, well over the 180 the label may take.
    std::string title(40, 'x');  // 40 half-em glyphs at 17 points: wider than one line
    auto alert = LKAlertView::create(title, "", {}, "", {});
    auto label = alert->titleLabel();
    EXPECT_LE(label->frame().width(), 180);
    EXPECT_GT(label->frame().height(), Font::system(17).lineHeight());
    EXPECT_LE(alert->contentView()->frame().width(), 200);
    // The panel follows the label with 10 points on either side but never gets narrower than 180:
    // a label of 170 would give 190, one of 100 would give 180.
    EXPECT_EQ(alert->contentView()->frame().width(), std::max(180.0, label->frame().width() + 20));
    alert->dismissWith(LKAlertView::kStyleFade, 0);
    alert->show();
    ui.wait(2);
    EXPECT_FALSE(alert->window());
}

TEST_F(LKAlertViewTest, RowButtonsByAlignment) {
    // Positions by alignment for a title with one or two buttons. A single button is 100 wide, so
    // 40 is (180 - 100) / 2. Two buttons are 80 wide with a gap of 10, so the second starts 90
    // after the first: 10 and 100, or 15 and 105.
    struct Case {
        std::vector<std::string> others;
        std::int64_t alignment;
        std::vector<double> xs;
    };
    for (const auto& c : std::vector<Case>{{{"好"}, 0, {40}},
                                           {{"好"}, 1, {10}},
                                           {{"好"}, 2, {75}},
                                           {{"好", "不"}, 0, {10, 100}},
                                           {{"好", "不"}, 2, {15, 105}}}) {
        SCOPED_TRACE(c.alignment);
        auto alert = LKAlertView::create("标题", "", {}, "", c.others);
        alert->setButtonAlignent(c.alignment);
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            auto b = alert->buttonAtIndex(static_cast<std::int64_t>(i));
            ASSERT_TRUE(b);
            EXPECT_EQ(b->frame().x(), c.xs[i]);
            EXPECT_EQ(b->frame().width(), c.xs.size() == 1 ? 100 : 80);
            // With no delegate to ask, the buttons keep their default colours.
            EXPECT_EQ(b->currentTitleColor(), Color::white());
            EXPECT_EQ(b->backgroundColor(), Color::systemBlue());
        }
        alert->dismissWith(LKAlertView::kStyleFade, 0);
        alert->show();
        ui.wait(2);
    }
}

TEST_F(LKAlertViewTest, ButtonIndexesReachTheDelegate) {
    auto recorder = std::make_shared<Recorder>();
    // In this column the cancel button comes last and gets the highest index, 2 after the two
    // others. In the two-button row further down it comes first, with index 0, so a delegate
    // cannot take one fixed index for cancel.
    auto column = LKAlertView::create("标题", "内容", recorder, "取消", {"一", "二"});
    const double W = column->contentView()->frame().width();
    for (std::int64_t i = 0; i < 3; ++i) EXPECT_EQ(column->buttonAtIndex(i)->frame().x(), (W - 100) / 2);
    EXPECT_EQ(column->buttonAtIndex(2)->currentTitle(), "取消");
    column->show();
    ui.wait(1);
    ASSERT_TRUE(ui.tap("取消")) << ui.error();
    ui.wait(1);
    EXPECT_EQ(recorder->clicked, std::vector<std::int64_t>{2});
    EXPECT_FALSE(column->window());

    auto row = LKAlertView::create("标题", "", recorder, "取消", {"确认"});
    EXPECT_EQ(row->buttonAtIndex(0)->currentTitle(), "取消");
    EXPECT_LT(row->buttonAtIndex(0)->frame().x(), row->buttonAtIndex(1)->frame().x());
    row->show();
    ui.wait(1);
    ASSERT_TRUE(ui.tap("确认"));
    ui.wait(1);
    // The recorder still holds the 2 from the column, so the row adds 1 for its second button.
    EXPECT_EQ(recorder->clicked, (std::vector<std::int64_t>{2, 1}));

    auto colours = std::make_shared<ColourOnly>();
    auto plain = LKAlertView::create("标题", "", colours, "", {"好"});
    EXPECT_EQ(plain->buttonAtIndex(0)->currentTitleColor(), Color::rgb(1, 0, 0));
    plain->show();
    ui.wait(1);
    ASSERT_TRUE(ui.tap("好"));
    ui.wait(1);
    // The tap closes the alert even though this delegate ignores the click.
    EXPECT_FALSE(plain->window());
}

TEST_F(LKAlertViewTest, MinimumContentSize) {
    auto alert = LKAlertView::create("标题", "内容", {}, "", {});
    const auto before = alert->contentView()->frame();
    // A size with a zero width is ignored as a whole, so the height of 200 is not applied either.
    alert->setMinContentSize({0, 200});
    EXPECT_EQ(alert->contentView()->frame(), before);
    alert->setMinContentSize({250, 200});
    EXPECT_EQ(alert->contentView()->frame().size, (Size{250, 200}));
    auto t = alert->titleLabel()->frame(), m = alert->messageLabel()->frame();
    // The space above the title equals the space below the message: with the message ending at 130
    // the title would start at 70.
    EXPECT_DOUBLE_EQ(t.minY(), 200 - m.maxY()) << "the text block is centred vertically";
    EXPECT_DOUBLE_EQ(m.minY() - t.maxY(), 20);
    alert->dismiss();
    alert->show();
    ui.wait(2);
}

TEST_F(LKAlertViewTest, DismissalWaitsForTheShowAnimation) {
    bool finished = false;
    auto alert = LKAlertView::create("标题", "", {}, "", {});
    alert->showAtPoization(LKAlertView::kPositionTop, LKAlertView::kStylePop);
    alert->dismissWith(LKAlertView::kStylePop, 1.0, [&] { finished = true; });
    EXPECT_DOUBLE_EQ(alert->contentView()->center().y, Screen::height() / 6);
    // Dismissal was requested right after showing, but its delay counts from the end of the show
    // animation. It starts at 1.5, so 1.4 is just before it, 1.6 is inside it and 2.1 is past its
    // end at 2.0.
    ui.wait(1.4);  // 0.5 show + 1.0 delay: the dismiss animation has not started
    EXPECT_FALSE(alert->contentView()->layer()->animationForKey("dismissAnimation"));
    ui.wait(0.2);
    EXPECT_TRUE(alert->contentView()->layer()->animationForKey("dismissAnimation"));
    ui.wait(0.5);
    EXPECT_TRUE(finished);
}

TEST_F(LKAlertViewTest, UnknownAnimationStyleFallsBackToTheFade) {
    auto screen = ViewController::create<SampleScreen>();
    showInNavigation(screen);
    bool finished = false;
    auto alert = LKAlertView::create("奇怪", "", {}, "", {});
    // Neither 7 here nor 9 below is a known style. The alert must still appear, run its callback
    // and remove its window, or it would go on blocking the screen underneath.
    alert->showAtPoization(LKAlertView::kPositionCenter, 7);
    EXPECT_EQ(alert->animationStyle(), LKAlertView::kStyleFade);
    alert->dismissWith(9, 0.5, [&] { finished = true; });
    ui.wait(2);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(alert->window());
    EXPECT_TRUE(ui.tap("开始"));
}

TEST_F(LKAlertViewTest, GradientOverlayDrawing) {
    auto alert = LKAlertView::create("标题", "", {}, "", {});
    auto overlay = alert->overlayView();
    // The overlay only draws and lets touches through, while the cover view takes them.
    EXPECT_FALSE(overlay->userInteractionEnabled);
    EXPECT_TRUE(alert->coverView()->userInteractionEnabled);
    GraphicsContext ctx;
    overlay->draw(ctx, {0, 0, 320, 568});
    // Without this flag the loop would pass silently if no radial gradient had been drawn.
    bool radial = false;
    for (auto& item : ctx.items()) {
        if (item.kind != DisplayItem::RadialGradient) continue;
        radial = true;
        // The centre of the 320 by 568 area. The shade starts at radius 80, a quarter of the
        // width, and darkens outward from 0.18 to 0.54 at a radius equal to the height.
        EXPECT_EQ(item.start, (Point{160, 284}));
        EXPECT_EQ(item.startRadius, 80);
        EXPECT_EQ(item.endRadius, 568);
        EXPECT_EQ(item.colors,
                  (std::vector<Color>{Color::black().withAlpha(0.18), Color::black().withAlpha(0.54)}));
    }
    EXPECT_TRUE(radial);
    alert->dismiss();
    alert->show();
    ui.wait(2);
}
