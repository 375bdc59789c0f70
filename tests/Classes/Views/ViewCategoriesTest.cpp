/*
 * Checks the free helpers and small factories that add behaviour to plain views: shaking, ending
 * edits by a tap, making room for the keyboard, content layers, size fitting and one-time guides.
 * Most tests attach a helper to a view on the fixture's screen, drive it by touch or focus, let
 * the virtual clock run and read the view's state back. The keyboard tests work on a screen 568
 * points high. The size fitting needs no screen and runs without the fixture.
 */
#include "Classes/Views/ViewCategories.h"

#include "Platform/Foundation/Preferences.h"
#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

class ViewCategoriesTest : public ViewsTest {};

TEST_F(ViewCategoriesTest, ShakeMovesSidewaysTwiceThenGoes) {
    auto label = Label::create({0, 0, 100, 20}, "图案错误");
    screen->view()->addSubview(label);
    shake(label->layer());
    auto anim = std::dynamic_pointer_cast<KeyframeAnimation>(label->layer()->animationForKey("shake"));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->keyPath, "transform.translation.x");
    std::vector<AnimationValue> values;
    for (double v : {-16, 0, 16, 0, -16, 0, 16, 0}) values.push_back(v);
    EXPECT_EQ(anim->values, values);
    EXPECT_EQ(anim->duration, 0.1);
    EXPECT_EQ(anim->repeatCount, 2);
    // Two repeats of 0.1 seconds end here, and the finished animation must be gone from the layer.
    runFor(0.2);
    EXPECT_EQ(label->layer()->animationForKey("shake"), nullptr);
}

TEST_F(ViewCategoriesTest, TheEndEditGestureWorksOnceAndIsNeverDoubled) {
    auto field = TextField::create({10, 100, 200, 30});
    field->name = "nameField";
    screen->view()->addSubview(field);
    ASSERT_TRUE(ui.tap("nameField")) << ui.error();
    addEndEditGesture(screen->view());
    // The second call must find the gesture already present and add nothing.
    addEndEditGesture(screen->view());
    EXPECT_EQ(screen->view()->gestureRecognizers().size(), 1u);
    // The point lies outside the field, which covers y 100 to 130. The tap both ends the editing
    // and removes the gesture, so a caller has to add it again for the next edit.
    ASSERT_TRUE(ui.tapAt({160, 400})) << ui.error();
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(screen->view()->gestureRecognizers().empty());
    EXPECT_EQ(endEditGesture(*screen->view()), nullptr);

    addEndEditGesture(screen->view());
    // Covers the other way out, when editing stops without a tap on the view and the gesture has
    // to be taken off by hand.
    removeEndEditGesture(screen->view());  // the field stopped editing
    EXPECT_TRUE(screen->view()->gestureRecognizers().empty());
}

TEST_F(ViewCategoriesTest, AScrollViewTapEndsEditing) {
    auto scroll = ScrollView::create({0, 0, 320, 568});
    auto field = TextField::create({10, 100, 200, 30});
    field->name = "phoneField";
    scroll->addSubview(field);
    screen->view()->addSubview(scroll);
    // A different helper from addEndEditGesture, despite the similar name: this one leaves its
    // gesture in place after a tap.
    addEndEditingGesture(scroll);
    ASSERT_TRUE(ui.tap("phoneField")) << ui.error();
    ASSERT_TRUE(ui.tapAt({160, 400})) << ui.error();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(scroll->gestureRecognizers().size(), 1u);  // it stays
}

TEST_F(ViewCategoriesTest, TheKeyboardLiftsAViewWhoseBottomItWouldCover) {
    // Keyboard top at 568 − 216 = 352.
    struct Case {
        double bottom, lift;
    };
    // A bottom at 412 reaches 60 below the keyboard's top, so the view rises by 60. A bottom at
    // 340 is already 12 above it and stays.
    for (auto c : {Case{412, 60}, Case{340, 0}}) {
        auto panel = View::create({0, c.bottom - 100, 320, 100});
        auto field = TextField::create({10, 10, 200, 30});
        panel->addSubview(field);
        screen->view()->addSubview(panel);
        // Only the fields passed here count as a reason to move the panel.
        addKeyBoardNotificationWithObserveFirstResponders(panel, std::vector<ViewPtr>{field});
        field->becomeFirstResponder();
        runFor(0.3);
        EXPECT_EQ(panel->frame().maxY(), c.bottom - c.lift) << c.bottom;
        field->resignFirstResponder();
        runFor(0.3);
        EXPECT_EQ(panel->frame().maxY(), c.bottom) << c.bottom;
        // Ends the observation before the panel is dropped, so the next round's keyboard concerns
        // only the next panel.
        removeKeyBoardNotification(panel);
        panel->removeFromSuperview();
    }
}

TEST_F(ViewCategoriesTest, WithoutAnEditingResponderNothingMoves) {
    auto panel = View::create({0, 468, 320, 100});
    auto other = TextField::create({0, 0, 100, 30});
    screen->view()->addSubview(panel);
    screen->view()->addSubview(other);
    // The panel's bottom is at 568, so the keyboard does cover it. It stays put because the field
    // being edited is not in the observed list, which holds just a plain view.
    addKeyBoardNotificationWithObserveFirstResponders(panel, std::vector<ViewPtr>{View::create()});
    other->becomeFirstResponder();
    runFor(1);  // also after the second look
    EXPECT_EQ(panel->frame().y(), 468);
    other->resignFirstResponder();
    runFor(1);
    EXPECT_EQ(panel->frame().y(), 468);
}

TEST_F(ViewCategoriesTest, ContentImageAndInsets) {
    auto view = ImageView::create({0, 0, 40, 40});
    auto image = Image::make("default_enter", {10, 20});
    setContentImage(*view, image);
    EXPECT_EQ(view->image, image);
    setContentImageInsets(*view, {5, 5, 5, 5});  // no content layer: no change
    EXPECT_EQ(getContentLayer(*view), nullptr);
    auto layer = Layer::create();
    setContentLayer(view, layer);
    setContentImageInsets(*view, {5, 6, 7, 8});
    // The insets are top 5, left 6, bottom 7 and right 8, which leaves 40 - 6 - 8 = 26 by 40 - 5 -
    // 7 = 28.
    EXPECT_EQ(layer->frame(), Rect(6, 5, 26, 28));
}

TEST(ViewCategoriesSizes, NewSizeForSize) {
    struct Case {
        Size size, limit, fitted;
    };
    // A size that fits is not enlarged; a larger one shrinks in proportion to its tighter side. In
    // the last case 30 must become 20, so the width is 10 × 20 / 30 = 6.67, which comes out as 7.
    for (auto c : {Case{{10, 10}, {20, 20}, {10, 10}}, Case{{40, 20}, {20, 20}, {20, 10}},
                   Case{{30, 60}, {20, 20}, {10, 20}}, Case{{10, 30}, {20, 20}, {7, 20}}})
        EXPECT_EQ(newSizeForSize(c.size, c.limit), c.fitted) << c.size;
}

TEST_F(ViewCategoriesTest, TheCurrentScreenIsTheKeyWindowsRoot) {
    EXPECT_EQ(getCurrentVC(), screen);
}

TEST_F(ViewCategoriesTest, FactoriesBuildTheirParts) {
    auto label = LabelHelper::createLabelWithFrame({0, 0, 100, 20}, "标题", Font::system(20), std::nullopt,
                                                   true, Color::white(), 1);
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth);
    EXPECT_EQ(label->font, Font::system(17));  // not applied with auto width
    EXPECT_EQ(label->numberOfLines, 0);
    auto left = UIImageExtend::createTextFieldLeftView({100, 30}, "手机号", "phone");
    ASSERT_EQ(left->subviews().size(), 2u);
    // The label is centred in the 100 points: (100 - 65) / 2 = 17.5. The icon follows 2 points
    // after it, at 17.5 + 65 + 2 = 84.5.
    EXPECT_EQ(left->subviews()[0]->frame(), Rect(17.5, 0, 65, 30));
    EXPECT_EQ(left->subviews()[1]->frame(), Rect(84.5, 1, 20, 25));
    auto header = UIImageExtend::createPersonalCenterHeaderImgView(screen->view(), nullptr);
    EXPECT_EQ(header->frame(), Rect(90, 20, 140, 140));
}

TEST_F(ViewCategoriesTest, AGuideShowsOncePerKey) {
    // The query has a side effect: the first call for a key answers true and stores the key, so
    // later calls answer false. Asking twice for one display would hide the guide.
    EXPECT_TRUE(HFPushGuideView::isGuide("pushGuide"));
    EXPECT_FALSE(HFPushGuideView::isGuide("pushGuide"));
    EXPECT_TRUE(platform::Preferences::standard().boolForKey("pushGuide"));  // kept across launches
    // The factory only builds the full-screen view; the caller adds it, and closeV takes it off
    // its superview.
    auto guide = HFPushGuideView::addSetupGuide();
    EXPECT_EQ(guide->frame(), Rect(0, 0, 320, 568));
    screen->view()->addSubview(guide);
    guide->closeV();
    EXPECT_EQ(guide->superview(), nullptr);
}

}  // namespace
}  // namespace views_test
