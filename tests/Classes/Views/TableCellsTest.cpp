/*
 * Checks where table rows and a section header put their separator lines, labels, pictures and
 * accessories, and how they behave when reused. Most tests work on a row 320 wide and 55 high, so
 * the expected frames can be worked out by hand. They set the contents first, then run a layout
 * through setFrame, layoutIfNeeded or the subtitle cell's load, and only then read the frames. The
 * panel rows at the end are filled from dictionaries and refresh only when handed a different
 * dictionary object.
 */
#include <gtest/gtest.h>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Views/BaseTableViewCell.h"
#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/HFBleLongTimePWTableViewCell.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Classes/Views/LocationTableViewCell.h"
#include "Classes/Views/SummarizeTableViewCell.h"
#include "tests/support/LockAppTest.h"

using namespace platform::ui;

namespace {
// The colour expected on the group's separator lines.
const Color kPalette4 = Color::hex(0xE2E1E6);

BaseTableViewCellPtr groupCell() {
    auto cell = CustomPaperCell::create<BaseTableViewCell>(TableViewCell::Style::Default, "group");
    cell->setFrame({0, 0, 320, 55});
    return cell;
}
}  // namespace

class TableCellsTest : public testing_support::LockAppTest {};

TEST_F(TableCellsTest, AGroupedSectionHasALineAboveItsFirstRowAndBelowItsLast) {
    struct Case {
        long count;
        int row;
        std::optional<Rect> line;
        bool secondLine;
    };
    // The first row has its line at y 0, the last at 55 - 0.5 = 54.5, and a middle row has none. A
    // single row is first and last at once: its own line goes to the top and the second line view
    // takes the bottom.
    for (auto c : {Case{3, 0, Rect{0, 0, 320, 0.5}, false}, Case{3, 1, std::nullopt, false},
                   Case{3, 2, Rect{0, 54.5, 320, 0.5}, false}, Case{2, 1, Rect{0, 54.5, 320, 0.5}, false},
                   Case{1, 0, Rect{0, 0, 320, 0.5}, true}}) {
        auto cell = groupCell();
        cell->addSpearatorLineForGrounpCellCount(c.count, {0, c.row});
        SCOPED_TRACE(std::to_string(c.count) + " rows, row " + std::to_string(c.row));
        EXPECT_EQ(cell->showBottomSeparatorLine(), c.line.has_value());
        if (c.line) {
            auto& line = cell->bottomSeparatorlineView();
            EXPECT_EQ(line->frame(), *c.line);
            EXPECT_EQ(line->backgroundColor(), kPalette4);
            EXPECT_EQ(line->superview(), cell) << "a direct subview of the cell";
        }
        auto& second = cell->singleRowBottomLineView();
        // The second line may never have been created or may only be hidden, and both count as not
        // shown.
        EXPECT_EQ(second && !second->isHidden(), c.secondLine);
        if (c.secondLine) {
            EXPECT_EQ(second->frame(), (Rect{0, 54.5, 320, 0.5}));
        }
    }
}

TEST_F(TableCellsTest, AReusedCellFollowsItsNewPositionAndKeepsNoStaleLine) {
    auto cell = groupCell();
    cell->addSpearatorLineForGrounpCellCount(1, {0, 0});
    // Holding both line views keeps them alive after the cell drops them, so their state can still
    // be read. It also makes the later check for a new line reliable, as a freed view's address
    // could be used again.
    auto second = cell->singleRowBottomLineView();
    auto line = cell->bottomSeparatorlineView();
    cell->addSpearatorLineForGrounpCellCount(4, {0, 2});  // reused as a middle row
    EXPECT_FALSE(cell->showBottomSeparatorLine());
    EXPECT_EQ(line->superview(), nullptr);
    EXPECT_TRUE(second->isHidden()) << "the single row's second line does not stay";
    cell->addSpearatorLineForGrounpCellCount(1, {0, 0});
    // The repeated call is deliberate: the count below shows that the second line was not added
    // twice.
    cell->addSpearatorLineForGrounpCellCount(1, {0, 0});
    EXPECT_EQ(cell->singleRowBottomLineView(), second) << "added once and reused";
    EXPECT_FALSE(second->isHidden());
    int copies = 0;
    for (auto& v : cell->subviews()) copies += v == second;
    EXPECT_EQ(copies, 1);
    cell->addSpearatorLineForGrounpCellCount(4, {0, 0});  // back to a first row: a new, coloured line
    // Removing the line discards its view, so showing it again builds another one, which has to be
    // coloured afresh. The second line is instead hidden and kept.
    EXPECT_NE(cell->bottomSeparatorlineView(), line);
    EXPECT_EQ(cell->bottomSeparatorlineView()->backgroundColor(), kPalette4);
    EXPECT_TRUE(second->isHidden());
}

TEST_F(TableCellsTest, TheOwnLineFollowsThicknessInsetsAndFrame) {
    auto cell = groupCell();
    cell->setShowBottomSeparatorLine(true);
    auto& line = cell->bottomSeparatorlineView();
    // The line is 1 thick by default and touches the bottom: 55 - 1 = 54.
    EXPECT_EQ(line->frame(), (Rect{0, 54, 320, 1}));
    EXPECT_EQ(line->backgroundColor(), std::nullopt) << "uncoloured until a colour is set";
    cell->setSeparatorlineInset({0, 15, 0, 0});
    // The left inset of 15 moves the start and shortens the width: 320 - 15 = 305.
    EXPECT_EQ(line->frame(), (Rect{15, 54, 305, 1}));
    cell->setSeparatorlineHeight(3);  // keeps its y until the next layout
    EXPECT_EQ(line->frame(), (Rect{15, 54, 305, 3}));
    cell->setFrame({0, 0, 320, 80});
    // The new frame brings the layout that applies the thickness to the position: 80 - 3 = 77.
    EXPECT_EQ(line->frame(), (Rect{15, 77, 305, 3}));
    cell->setShowBottomSeparatorLine(false);
    cell->setShowBottomSeparatorLine(true);
    EXPECT_EQ(cell->bottomSeparatorlineView()->backgroundColor(), std::nullopt);
}

TEST_F(TableCellsTest, TheRippleCoversTheContentAndSwitchesOff) {
    auto cell = groupCell();
    auto& paper = cell->customPaperView();
    EXPECT_EQ(paper->superview(), cell->contentView());
    EXPECT_FALSE(paper->isRaised());
    EXPECT_EQ(paper->material.tapCircleColor, Color::white(0, 0.2));
    EXPECT_EQ(paper->material.backgroundFadeColor, Color::white(1, 0.2));
    EXPECT_EQ(cell->backgroundColor(), Color::clear());

    cell->setAddPaperEffect(false);
    EXPECT_TRUE(paper->isHidden());
    EXPECT_EQ(paper->material.tapCircleColor, Color::clear());
    // Assigning this field changes nothing by itself; the ripple takes the colour over when the
    // effect is switched on in the next line.
    cell->paperEffectColor = Color::hex(0xC81626);
    cell->setAddPaperEffect(true);
    EXPECT_TRUE(paper->isHidden()) << "switched on again, the ripple view stays hidden";
    EXPECT_EQ(paper->material.tapCircleColor, Color::hex(0xC81626));
}

// --- The configurable subtitle cell ---------------------------------------------------------

class SubTitleCellTest : public testing_support::LockAppTest {
  protected:
    // The labels and the image view are made when first asked for, so a test gets only the columns
    // it touches.
    CustomSubTitleCellPtr cell = CustomSubTitleCell::create(TableViewCell::Style::Default, "sub");
    // Computes the frames from the current texts, fonts and flags. It must be called again after
    // any change before frames are read.
    void load(double height = 55) { cell->loadSubViewForCellRect({0, 0, 320, height}); }
};

TEST_F(SubTitleCellTest, TitleAndSubtitleColumns) {
    struct Case {
        const char* name;
        bool left, right, subtitle;
        Rect title, sub;
    };
    // Font sizes 15 and 10 give lines 18 and 12 high; the box is 320 × 55, its text 20 to 315.
    for (auto c : {Case{"left title only", true, false, false, {20, 18.5, 30, 18}, {}},
                   Case{"left pair", true, false, true, {20, 10, 30, 18}, {20, 33, 20, 12}},
                   Case{"right pair", false, true, true, {285, 7.5, 30, 18}, {295, 35.5, 20, 12}}}) {
        SCOPED_TRACE(c.name);
        // Drops the labels of the previous case. This must come before the getters, since labels
        // fetched earlier would no longer belong to the cell.
        cell->clearSubViews();
        auto title = c.left ? cell->customLeftTitleLabel() : cell->customRightTitleLabel();
        title->font = Font::system(15);
        title->setText("设置");  // two wide glyphs: 30 points
        LabelPtr sub;
        if (c.subtitle) {
            sub = c.left ? cell->customLeftSubTitleLabel() : cell->customRightSubTitleLabel();
            sub->font = Font::system(10);
            sub->setText("开启");
        }
        load();
        EXPECT_EQ(title->frame(), c.title);
        if (sub) {
            EXPECT_EQ(sub->frame(), c.sub);
        }
    }
}

// With the gap of 5 the block would be 30 + 5 + 24 = 59 high and, if centred, would start at -2.
// It is held 2.5 inside the box at both ends instead.
TEST_F(SubTitleCellTest, ABlockTallerThanTheBoxIsHeldInsideIt) {
    auto title = cell->customLeftTitleLabel();
    title->font = Font::system(25);  // 30 high
    title->setText("标题");
    auto sub = cell->customLeftSubTitleLabel();
    sub->font = Font::system(20);  // 24 high
    sub->setText("副标题");
    load();
    EXPECT_EQ(title->frame().y(), 2.5);
    EXPECT_EQ(sub->frame().maxY(), 52.5) << "2.5 above the box's bottom";
}

TEST_F(SubTitleCellTest, TheImageColumnAndTheContentLine) {
    auto image = cell->customImageView();
    image->image = Image::make("icon", {30, 30});
    cell->customLeftTitleLabel()->setText("A");
    cell->contentSeparatorlineColor = Color::hex(0xE2E1E6);
    load();
    // The picture is centred in a square as wide as the row is high, so both coordinates are 55 /
    // 2.
    EXPECT_EQ(image->center(), (Point{27.5, 27.5}));
    // The line stands at the right edge of that square and stays 10 clear of the row's top and
    // bottom. The text then starts 5 after the line's x.
    EXPECT_EQ(cell->getImageAndTextSeparatorLineRect(), (Rect{55, 10, 1, 35}));
    EXPECT_EQ(cell->customLeftTitleLabel()->frame().x(), 60);

    cell->showContentSeparatorLine = false;
    load();
    EXPECT_EQ(cell->getImageAndTextSeparatorLineRect(), Rect{});
    // Without the line the text moves closer: the picture, 30 wide, ends at 27.5 + 15 = 42.5, and
    // the text follows 10 later.
    EXPECT_EQ(cell->customLeftTitleLabel()->frame().x(), 52.5);
}

TEST_F(SubTitleCellTest, TheAccessoryStaysInsideTheBoxAndBoundsTheText) {
    struct Case {
        double width, centreX, textWidth;
    };
    // The accessory 30 wide reaches from 289 to 319, the one 60 wide from 250 to 310. The text
    // starts at 20 and stops 5 before the accessory, so 25 is taken from the accessory's left
    // edge.
    for (auto c : {Case{30, 304, 289 - 25}, Case{60, 280, 250 - 25}}) {
        cell->setCustomAccessoryView(View::create({0, 0, c.width, 20}));
        auto title = cell->customLeftTitleLabel();
        // Long enough to fill the column in both cases, so the label's width shows the limit and
        // not the text.
        title->setText(std::string(200, 'x'));
        load();
        EXPECT_EQ(cell->customAccessoryView()->center().x, c.centreX);
        // The text is measured within the column: as wide as whole glyphs fit.
        EXPECT_LE(title->frame().width(), c.textWidth);
        // The label may fall short of the column by less than 9 points, the room left when no
        // further glyph fits.
        EXPECT_GT(title->frame().width(), c.textWidth - 9);
    }
}

TEST_F(SubTitleCellTest, GroupLinesAndReuse) {
    cell->bottomSeparatorlineColor = Color::hex(0xE2E1E6);
    // This cell is told the row height as the third argument, and the lines appear in their places
    // after the next load.
    cell->addSpearatorLineForGrounpCellCount(1, {0, 0}, 55);
    load();
    EXPECT_EQ(cell->bottomSeparatorlineView()->frame(), (Rect{0, 0, 320, 0.5}));
    EXPECT_EQ(cell->singleRowBottomLineView()->frame(), (Rect{0, 54.5, 320, 0.5}));
    cell->addSpearatorLineForGrounpCellCount(3, {0, 2}, 55);
    load();
    EXPECT_EQ(cell->bottomSeparatorlineView()->frame(), (Rect{0, 54.5, 320, 0.5}));
    EXPECT_TRUE(cell->singleRowBottomLineView()->isHidden());
    cell->addSpearatorLineForGrounpCellCount(3, {0, 1}, 55);
    load();
    EXPECT_FALSE(cell->showBottomSeparatorLine);

    auto old = cell->customLeftTitleLabel();
    old->setText("旧的");
    cell->clearSubViews();
    // After clearing, the getter makes a fresh label with no text, so nothing of the old row shows
    // in a reused cell.
    EXPECT_NE(cell->customLeftTitleLabel(), old);
    EXPECT_EQ(cell->customLeftTitleLabel()->text(), "");
    EXPECT_EQ(old->superview(), nullptr);
}

// --- Time-line header -----------------------------------------------------------------------

TEST_F(TableCellsTest, TheTimeLineHeaderLaysOutIconTitleLineAndAccessory) {
    auto header = HFHomeTimeBaseHeaderView::initWithReuseIdentifier("header");
    header->setFrame({0, 0, 320, 40});
    // The icon and the title end on the same line, y 35, 5 above the header's bottom. The title
    // starts 10 after the icon: 15 + 20 + 10 = 45.
    EXPECT_EQ(header->imageView()->frame(), (Rect{15, 15, 20, 20}));
    EXPECT_EQ(header->titleLabel()->frame(), (Rect{45, 5, 120, 30}));
    // The line starts under the icon and ends under the title's end: 45 + 120 - 15 = 150.
    EXPECT_EQ(header->lineView()->frame(), (Rect{15, 39.5, 150, 0.5}));

    header->titleLabel()->font = Font::system(15);
    header->titleLabel()->setText("最新开锁记录与消息提醒");  // 11 wide glyphs, never cut
    auto more = Button::create(Button::Type::Custom, {0, 0, 40, 20});
    header->setAccessoryView(more);
    // Setting the same frame again is what makes the header lay itself out after its contents have
    // changed.
    header->setFrame({0, 0, 320, 40});
    // The title now takes its text's size: 11 × 15 = 165 wide and 18 high, still ending at y 35.
    // The line below grows with it to 45 + 165 - 15 = 195.
    EXPECT_EQ(header->titleLabel()->frame(), (Rect{45, 17, 165, 18}));
    EXPECT_EQ(header->lineView()->frame().width(), 195);
    // The accessory keeps its own size, touches the right edge and rests on the line: 39.5 - 20 =
    // 19.5.
    EXPECT_EQ(more->frame(), (Rect{280, 19.5, 40, 20}));
    header->setAccessoryViewLeftInset({10, 0, 0, 15});
    header->setFrame({0, 0, 320, 40});
    // The insets shift the accessory from that place: 10 down from the top value and 15 to the
    // left from the right value.
    EXPECT_EQ(more->frame(), (Rect{265, 29.5, 40, 20}));

    auto label = Label::create({}, "周一");
    header->setAccessoryView(label);
    EXPECT_EQ(more->superview(), nullptr);
    header->setFrame({0, 0, 320, 40});
    // The label was created without a size, so the header measures its text in the default font of
    // 17 points.
    EXPECT_EQ(label->frame().width(), Font::system(17).widthOf("周一"));
}

// --- Panel cells ----------------------------------------------------------------------------

TEST_F(TableCellsTest, TheBatteryLevelPicksItsPicture) {
    struct Case {
        const char* level;
        const char* image;
        const char* text;
    };
    // One cell runs through all the cases, and their order matters: the last level, -1, leaves the
    // "?%" that the dictionary without a level must keep.
    auto cell = LocationTableViewCell::create();
    // The cases sit on the edges of the steps: 19 still has the first picture and 20 the second,
    // 79 the fourth and 80 the fifth. A negative level shows the lowest picture with a question
    // mark in place of the number.
    for (auto c : {Case{"0", "electricQuantity_one", "0%"}, Case{"19", "electricQuantity_one", "19%"},
                   Case{"20", "electricQuantity_two", "20%"}, Case{"59", "electricQuantity_three", "59%"},
                   Case{"79", "electricQuantity_four", "79%"}, Case{"80", "electricQuantity_five", "80%"},
                   Case{"100", "electricQuantity_five", "100%"}, Case{"-1", "electricQuantity_one", "?%"}}) {
        cell->setModelDic(makeCellDictionary({{"rightLabelName", c.level}}));
        EXPECT_EQ(cell->rightImg->image->name(), c.image) << c.level;
        EXPECT_EQ(cell->electricLabel->text(), c.text) << c.level;
    }
    cell->setModelDic(makeCellDictionary({{"topLabelName", "门锁"}}));
    EXPECT_EQ(cell->electricLabel->text(), "?%") << "no level: the picture and text stay";
}

TEST_F(TableCellsTest, TheLockPanelShowsThePlaceholderInTheLightColour) {
    auto cell = LocationTableViewCell::create();
    auto dic = makeCellDictionary({{"imgName", "lock_icon"},
                                   {"topLabelName", "前门"},
                                   {"bottomLabelName", ""},
                                   {"bottomPlaceholderLabelName", "暂无地址"}});
    // The empty bottom text makes the placeholder step in, and its fainter white tells it apart
    // from a real address.
    cell->setModelDic(dic);
    EXPECT_EQ(cell->bottomLabel->text(), "暂无地址");
    EXPECT_EQ(cell->bottomLabel->textColor, Color::white(1, 0.6));
    // Marks the label by hand, so that a refresh would be noticed by the mark disappearing.
    cell->bottomLabel->setText("changed");
    cell->setModelDic(dic);
    EXPECT_EQ(cell->bottomLabel->text(), "changed") << "the same dictionary object refreshes nothing";
    cell->setModelDic(makeCellDictionary({{"bottomLabelName", "上海市"}}));
    EXPECT_EQ(cell->bottomLabel->text(), "上海市");
    // A real text has to restore the full white, or a reused row would show its address as faintly
    // as a placeholder.
    EXPECT_EQ(cell->bottomLabel->textColor, Color::white());

    cell->setBgViewColorType(1);
    EXPECT_EQ(cell->bgView->backgroundColor(), Color::rgb(125 / 255.0, 209 / 255.0, 224 / 255.0));
    cell->setBgViewColorType(7);
    EXPECT_EQ(cell->bgView->backgroundColor(), Color::rgb(228 / 255.0, 181 / 255.0, 33 / 255.0));
    EXPECT_FALSE(cell->addPaperEffect());
    EXPECT_EQ(cell->topLabel->font.pointSize, 15);
}

TEST_F(TableCellsTest, TheSummaryCellShowsItsDictionaryByIdentity) {
    auto cell = SummarizeTableViewCell::create();
    auto dic = makeCellDictionary(
        {{"userHeadImg", "clock"}, {"userTaplabel", "开始时间：2026-01-01 08:00"}, {"userBottomLabel", "x"}});
    cell->setModelDic(dic);
    EXPECT_EQ(cell->headImg->image->name(), "clock");
    // Blanking the label by hand shows whether the next call writes to it.
    cell->topLabel->setText("");
    cell->setModelDic(dic);
    EXPECT_EQ(cell->topLabel->text(), "");
    cell->setModelDic(makeCellDictionary(*dic));  // equal, but another dictionary
    EXPECT_EQ(cell->topLabel->text(), "开始时间：2026-01-01 08:00");
    cell->setModelDic(makeCellDictionary({{"userTaplabel", "a"}}));
    // Keys missing from a new dictionary clear their picture and text, unlike the battery level
    // above, which stays when its key is absent.
    EXPECT_EQ(cell->headImg->image, nullptr);
    EXPECT_EQ(cell->bottomLabel->text(), "");
    cell->setIsHidenRight(true);
    EXPECT_TRUE(cell->rightImg->isHidden());
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->customPaperView()->superview(), cell->bgView);
    EXPECT_EQ(cell->customPaperView()->frame(), Rect{}) << "ripple off: no ripple in the panel";
}

TEST_F(TableCellsTest, ThePeriodPasswordRowKeepsItsValidityBeforeTheArrow) {
    auto row = HFBleLongTimePWTableViewCell::create("longTimePWcellIdentifier");
    EXPECT_EQ(row->reuseIdentifier(), "longTimePWcellIdentifier");
    EXPECT_EQ(row->frame().height(), HFBleLongTimePWTableViewCell::kRowHeight);
    // The parts have different types, and an initializer list needs a single one, so they are
    // converted to the common view pointer first.
    for (const ViewPtr& part : {ViewPtr(row->userNameLabel), ViewPtr(row->centerPhoneNumLabel),
                                ViewPtr(row->leftTimeLabel), ViewPtr(row->leftArrowImageView)})
        EXPECT_EQ(part->superview(), row->contentView());
    EXPECT_EQ(row->leftTimeLabel->numberOfLines, 2);  // start over end
    EXPECT_EQ(row->userNameLabel->font.name, kAppFontName);
    // On a wider row the validity and the arrow follow the right edge, the gap kept.
    row->setFrame({0, 0, 414, HFBleLongTimePWTableViewCell::kRowHeight});
    row->layoutIfNeeded();
    EXPECT_EQ(row->leftArrowImageView->frame().maxX(), 414 - 14);
    // leftConstraint is the gap between the validity text and the arrow, so the text moves along
    // with the arrow.
    EXPECT_EQ(row->leftTimeLabel->frame().maxX() + row->leftConstraint,
              row->leftArrowImageView->frame().minX());
    row->leftConstraint = 20;
    // The gap is a plain field, and assigning it requests no layout. Without this call
    // layoutIfNeeded would have nothing to do and the old gap would remain.
    row->setNeedsLayout();
    row->layoutIfNeeded();
    EXPECT_EQ(row->leftTimeLabel->frame().maxX() + 20, row->leftArrowImageView->frame().minX());
}
