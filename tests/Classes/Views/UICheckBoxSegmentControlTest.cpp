/*
 * Checks a row of check boxes that behaves like a radio group, from layout through taps to
 * drawing. The fixture puts a control with three titles on the screen and, through its
 * ValueChanged target, records the selected index at each event. A test can therefore check how
 * often the control fired as well as which box ended up selected.
 */
#include "Classes/Views/UICheckBoxSegmentControl.h"

#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

class UICheckBoxSegmentControlTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        control = UICheckBoxSegmentControl::create({10, 100, 300, 20});
        control->addTarget([this](Control&) { events.push_back(control->selectedSegmentIndex); },
                           ValueChanged);
        control->setCheckItems({"锁体", "锁芯", "门框"});
        screen->view()->addSubview(control);
    }
    UICheckBoxSegmentControlPtr control;
    std::vector<long> events;
};

TEST_F(UICheckBoxSegmentControlTest, BoxesFollowEachOtherAtLeast30High) {
    // Each box: its height 30, plus 5, plus its title (two wide glyphs of 15 points).
    EXPECT_EQ(control->frame(), Rect(10, 100, 195, 30));
    auto& segs = control->segments();
    ASSERT_EQ(segs.size(), 3u);
    // Each box is 30 + 5 + 30 = 65 wide, so the second starts at x 65 and the three together give
    // the control its 195.
    EXPECT_EQ(segs[1]->frame(), Rect(65, 0, 65, 30));
    EXPECT_EQ(segs[0]->checkBox()->frame(), Rect(0, 5, 20, 20));
    // The label starts 5 after the 20-point mark and is 35 wide, so it ends at 60 and leaves 5
    // free before the next box.
    EXPECT_EQ(segs[0]->titleLabel()->frame(), Rect(25, 0, 65 - 20 - 10, 30));
    EXPECT_EQ(segs[0]->titleLabel()->font, Font::system(15));
    EXPECT_EQ(ui.dump(), "screen ViewController\n  check boxes: ( ) 锁体 | ( ) 锁芯 | ( ) 门框\n");
}

TEST_F(UICheckBoxSegmentControlTest, TheFirstTapSelectsEvenBoxZero) {
    ASSERT_TRUE(ui.tap("锁体")) << ui.error();
    EXPECT_EQ(events, (std::vector<long>{0}));
    EXPECT_TRUE(control->segments()[0]->checkBox()->highlighted);
    ASSERT_TRUE(ui.tap("锁体")) << ui.error();  // a selected box cannot be cleared
    EXPECT_EQ(events.size(), 1u);
    ASSERT_TRUE(ui.tap("门框")) << ui.error();
    EXPECT_EQ(events, (std::vector<long>{0, 2}));
    EXPECT_FALSE(control->segments()[0]->isSelected());
    EXPECT_EQ(ui.dump(), "screen ViewController\n  check boxes: ( ) 锁体 | ( ) 锁芯 | (•) 门框\n");
}

TEST_F(UICheckBoxSegmentControlTest, ATapOutsideTheBoxesChangesNothing) {
    Touch touch;
    touch.phase = Touch::Phase::Ended;
    // 250 points into the control lies past the last box, which ends at 195, though still within
    // the 300 it was created with.
    touch.windowLocation = {10 + 250, 110};
    control->touchesEnded({touch});
    EXPECT_TRUE(events.empty());
}

TEST_F(UICheckBoxSegmentControlTest, SettingFewerTitlesDropsTheSurplusBoxes) {
    control->setCheckItems({"是"});
    EXPECT_EQ(control->segments().size(), 1u);
    EXPECT_EQ(control->subviews().size(), 1u);
    EXPECT_EQ(control->frame().width(), 30 + 5 + 15);
}

TEST_F(UICheckBoxSegmentControlTest, TheCheckMarksAreDrawnSharp) {
    auto& box = *control->segments()[0]->checkBox();
    ASSERT_NE(box.image, nullptr);
    EXPECT_EQ(box.image->size(), (Size{40, 40}));  // 20 points at scale 2
    EXPECT_EQ(box.image->scale(), 1);
    GraphicsContext ctx;
    UICheckBox::drawCheckBox(ctx, {40, 40}, true);
    ASSERT_EQ(ctx.items().size(), 2u);
    // The ring keeps 2 pixels free on each side (2 + 36 + 2 = 40), and the dot keeps 10.
    EXPECT_EQ(ctx.items()[0].path.bounds(), Rect(2, 2, 36, 36));
    EXPECT_EQ(ctx.items()[1].path.bounds(), Rect(10, 10, 20, 20));
}

}  // namespace
}  // namespace views_test
