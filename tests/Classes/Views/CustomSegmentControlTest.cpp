/*
 * Checks a row of titled segments with dividers between them and an underline below the selected
 * one. The handle set in SetUp collects the indexes the control reports, and it reports after
 * insertions, selections in code and bounds changes as well as after taps. Tests that look at one
 * later step therefore clear the list first. Positions are worked out from the control's width
 * divided by the number of titles.
 */
#include "Classes/Views/CustomSegmentControl.h"

#include "tests/Classes/Views/ViewsTest.h"

namespace views_test {
namespace {

class CustomSegmentControlTest : public ViewsTest {
  protected:
    void SetUp() override {
        ViewsTest::SetUp();
        control = CustomSegmentControl::create({0, 100, 300, 40});
        control->setSelectedColor(Color::rgb(0, 0, 1));
        // Set before the first insertion, since inserting already reports.
        control->setSelectedHandle([this](long i) { reported.push_back(i); });
        screen->view()->addSubview(control);
    }
    void insertPresets() {
        // 99 lies past the end each time, so the titles are appended in the order given here.
        for (auto* t : {"自定义", "一天", "一周", "一月", "一年"}) control->insertSegmentForTitle(t, 99);
    }
    Color titleColorOf(long i) {
        return control->segmentsArray()[static_cast<std::size_t>(i)]->titleLabel()->textColor;
    }
    CustomSegmentControlPtr control;
    std::vector<long> reported;
};

TEST_F(CustomSegmentControlTest, EveryInsertionRebuildsAndReportsTheSelection) {
    insertPresets();
    // Five insertions give five reports, each of index 0, the selection at the start.
    EXPECT_EQ(reported, (std::vector<long>(5, 0)));
    EXPECT_EQ(control->titlesArray().back(), "一年");  // an index past the end appends
    EXPECT_EQ(ui.dump(), "screen ViewController\n  segments: *自定义* | 一天 | 一周 | 一月 | 一年\n");
}

TEST_F(CustomSegmentControlTest, SegmentsDividersAndUnderlineHaveTheirGeometry) {
    control->insertSegmentForTitle("一天", 0);
    control->insertSegmentForTitle("一周", 1);
    control->insertSegmentForTitle("自定义", 0);  // inserted before the others
    EXPECT_EQ(control->titlesArray(), (std::vector<std::string>{"自定义", "一天", "一周"}));
    // 300 points for three titles are 100 each. A segment leaves 1 point free on either side, so
    // the second starts at 101 and is 98 wide.
    EXPECT_EQ(control->segmentsArray()[1]->frame(), Rect(101, 0, 98, 40));
    // Segments, then a 1 × 15 divider before each but the first, then the underline on top.
    auto& subviews = control->subviews();
    // Three segments, two dividers and the underline.
    ASSERT_EQ(subviews.size(), 6u);
    // Centred in the height of 40: (40 - 15) / 2 = 12.5.
    EXPECT_EQ(subviews[2]->frame(), Rect(100, 12.5, 1, 15));
    EXPECT_EQ(subviews.back(), control->actionMoveLineView());
    // The underline is as wide as the selected title: "自定义" at 13 points is 39 wide.
    EXPECT_EQ(control->actionMoveLineView()->frame(), Rect(1 + (98 - 39) / 2.0, 39, 39, 1));
    EXPECT_EQ(control->actionMoveLineView()->backgroundColor(), Color::rgb(0, 0, 1));
}

TEST_F(CustomSegmentControlTest, ATapMovesTheHighlightAndTheUnderline) {
    insertPresets();
    reported.clear();
    ASSERT_TRUE(ui.tap("一周")) << ui.error();
    EXPECT_EQ(reported, (std::vector<long>{2}));
    EXPECT_EQ(control->selectedIndex(), 2);
    EXPECT_EQ(titleColorOf(0), Color::black());
    EXPECT_EQ(titleColorOf(2), Color::rgb(0, 0, 1));
    auto line = control->actionMoveLineView();
    EXPECT_NE(line->layer()->animationForKey("position"), nullptr);  // slides in 0.3 s
    runFor(0.3);
    // With five titles each share is 60, so the third segment starts at 121 and is 58 wide. Its
    // two characters at 13 points take 26, which puts the line at 121 + 16 = 137.
    EXPECT_EQ(line->frame().x(), 121 + (58 - 26) / 2.0);
    ASSERT_TRUE(ui.tap("一周")) << ui.error();  // again: reported again
    EXPECT_EQ(reported, (std::vector<long>{2, 2}));
    EXPECT_EQ(ui.dump(), "screen ViewController\n  segments: 自定义 | 一天 | *一周* | 一月 | 一年\n");
}

TEST_F(CustomSegmentControlTest, SelectingInCodeActsAsATap) {
    insertPresets();
    reported.clear();
    control->setSelectedAtIndex(2);
    EXPECT_EQ(reported, (std::vector<long>{2}));
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(titleColorOf(i), i == 2 ? Color::rgb(0, 0, 1) : Color::black()) << i;
    control->setSelectedAtIndex(7);  // outside the titles: nothing
    // The index 7 is dropped without a report, so the one from the valid selection stays alone.
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CustomSegmentControlTest, ABoundsChangeKeepsAndReportsTheSelection) {
    insertPresets();
    control->setSelectedAtIndex(3);
    reported.clear();
    control->setFrame({0, 100, 200, 40});
    EXPECT_EQ(reported, (std::vector<long>{3}));
    // 200 points for five titles are 40 each: the fourth segment starts at 3 * 40 + 1 = 121 and is
    // 38 wide.
    EXPECT_EQ(control->segmentsArray()[3]->frame(), Rect(121, 0, 38, 40));
    // A layout that added new segments to the old ones would leave ten here.
    EXPECT_EQ(control->segmentsArray().size(), 5u);  // segments are reused
}

TEST_F(CustomSegmentControlTest, WithoutTitlesNothingIsReported) {
    control->setFrame({0, 0, 100, 30});
    control->insertSegmentForTitle("", 0);
    // Neither the resize without titles nor the insertion of an empty title creates a subview or
    // calls the handle.
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(control->subviews().empty());
}

}  // namespace
}  // namespace views_test
