/*
 * Checks that the settings rows show what their dictionaries say and keep their views in order. A
 * row is created, given a dictionary or a flag, sometimes laid out, and then its labels, images
 * and colours are read directly. The panel cells compare dictionaries by object and not by
 * content, so a test has to build a new dictionary to make a row refresh. The software-upgrade row
 * works differently: it takes a data model by value, and its texts and positions are read after a
 * layout.
 */
#include "Classes/Views/SettingCells.h"
#include "Classes/Views/SoftwareUpgradeTableViewCell.h"

#include "Classes/Core/Screens/HFColorsHelper.h"
#include "tests/Classes/Views/ViewsTest.h"

using namespace views_test;
using PanelCellPtr = std::shared_ptr<PanelCell>;

class SettingCellsTest : public ViewsTest {
  protected:
    // A dictionary the test can still change after a cell holds it.
    static std::pair<std::shared_ptr<nlohmann::json>, CellDictionary> heldDictionary(nlohmann::json value) {
        // Both returned pointers refer to the same object. Writing through the first changes the
        // contents the cell sees, but not the identity it compares.
        auto mutableDictionary = std::make_shared<nlohmann::json>(std::move(value));
        return {mutableDictionary, mutableDictionary};
    }
    // Takes channels from 0 to 255 and scales them to the 0 to 1 that Color expects.
    static Color rgb(int r, int g, int b) { return Color::rgb(r / 255.0, g / 255.0, b / 255.0); }
};

// The contents are changed behind the cell's back between two calls with the same dictionary. A
// cell that refreshed on each call, or compared contents, would show the new name too early.
TEST_F(SettingCellsTest, TheDictionaryAlreadyHeldChangesNothing) {
    struct Case {
        // A factory rather than a finished cell, so that no cell is made before its case runs. The
        // label getter is needed because the cells share only PanelCell as a common type here.
        std::function<PanelCellPtr()> make;
        const char* labelKey;
        std::function<LabelPtr(const PanelCellPtr&)> label;
    };
    const Case cases[] = {
        {[] { return SettingCenterTableViewCell::create(); }, "userLabelText",
         [](const PanelCellPtr& c) {
             return std::static_pointer_cast<SettingCenterTableViewCell>(c)->centerLabel;
         }},
        {[] { return HFSettingCenterTableViewCell::create(); }, "hfuserLabelText",
         [](const PanelCellPtr& c) {
             // The newer cell is reached through the older cell's type, whose centerLabel it
             // inherits. The static cast is unchecked and relies on that inheritance.
             return std::static_pointer_cast<SettingCenterTableViewCell>(c)->centerLabel;
         }},
        {[] { return SettingTableViewCell::create(); }, "text",
         [](const PanelCellPtr& c) { return std::static_pointer_cast<SettingTableViewCell>(c)->nameLabel; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labelKey);
        auto cell = c.make();
        auto [contents, held] = heldDictionary({{c.labelKey, "门锁名称"}});
        cell->setModelDic(held);
        EXPECT_EQ(c.label(cell)->text(), "门锁名称");
        (*contents)[c.labelKey] = "改过的名称";
        cell->setModelDic(held);
        EXPECT_EQ(c.label(cell)->text(), "门锁名称") << "the same dictionary is not shown again";
        // makeCellDictionary wraps a copy of the changed contents in a new object, and that new
        // identity is what triggers the refresh.
        cell->setModelDic(makeCellDictionary(*contents));
        EXPECT_EQ(c.label(cell)->text(), "改过的名称") << "another dictionary is";
    }
}

TEST_F(SettingCellsTest, TheCentreCellsShowTheirKeys) {
    auto older = SettingCenterTableViewCell::create();
    // The key spellings are part of the contract between the dictionaries and the cells. The newer
    // cell reads its own keys, which start with "hf".
    older->setModelDic(makeCellDictionary({{"userLabelText", "门锁名称"}, {"rigthLabelText", "前门"}}));
    EXPECT_EQ(older->rigthLabel->text(), "前门");
    EXPECT_EQ(older->arrowImg->image->name(), "default_enter");
    EXPECT_EQ(older->centerLabel->font.pointSize, 15);
    older->setArrowIsHiden(true);
    older->setRigthIsHiden(true);
    older->setIsCilckEffect(false);
    // The flags take effect at once; no layout is needed in between.
    EXPECT_TRUE(older->arrowImg->isHidden());
    EXPECT_TRUE(older->rigthLabel->isHidden());
    EXPECT_FALSE(older->addPaperEffect());

    auto newer = HFSettingCenterTableViewCell::create();
    newer->setModelDic(makeCellDictionary({{"hfuserLabelText", "声音模式"}, {"hfrigthLabelText", "静音"}}));
    EXPECT_EQ(newer->centerLabel->text(), "声音模式");
    EXPECT_EQ(newer->rigthLabel->text(), "静音");
    EXPECT_EQ(newer->arrowImg->image->name(), "back_member");
    EXPECT_EQ(newer->centerLabel->font.pointSize, 14);
    EXPECT_EQ(newer->rigthLabel->font.pointSize, 13);
    EXPECT_EQ(newer->bottomImg->backgroundColor(), HFColorsHelper::colorForType(5));
}

TEST_F(SettingCellsTest, AnEmptyIconNameKeepsTheIcon) {
    auto cell = HFSettingCenterTableViewCell::create();
    cell->setModelDic(makeCellDictionary({{"hfuserHeaderImage", "setting_sound"}}));
    ASSERT_TRUE(cell->headerImg->image);
    EXPECT_EQ(cell->headerImg->image->name(), "setting_sound");
    // An empty name and a missing key are treated alike. A reused row therefore keeps showing its
    // previous icon until a dictionary names another one.
    for (const auto& dictionary : {nlohmann::json{{"hfuserHeaderImage", ""}}, nlohmann::json::object()}) {
        cell->setModelDic(makeCellDictionary(dictionary));
        EXPECT_EQ(cell->headerImg->image->name(), "setting_sound") << dictionary;
    }
    cell->setModelDic(makeCellDictionary({{"hfuserHeaderImage", "setting_shake"}}));
    EXPECT_EQ(cell->headerImg->image->name(), "setting_shake");
}

TEST_F(SettingCellsTest, OnlyColourNumberOneIsOrange) {
    // The colour number is a choice and not a range: 2 and -1 fall back to green just like 0.
    const Color green = rgb(152, 227, 71), orange = rgb(255, 189, 9);
    for (auto [number, colour] : {std::pair{std::int64_t{0}, green}, std::pair{std::int64_t{2}, green},
                                  std::pair{std::int64_t{-1}, green}, std::pair{std::int64_t{1}, orange}}) {
        auto cell = SettingTableViewCell::create();
        cell->setColorNumber(number);
        EXPECT_EQ(cell->headView->backgroundColor(), colour) << number;
        // A second look after the layout makes sure that laying out does not repaint the head with
        // a default colour.
        cell->layoutSubviews();
        EXPECT_EQ(cell->headView->backgroundColor(), colour) << number << " after a layout";
        EXPECT_EQ(cell->bgView->backgroundColor(), rgb(250, 254, 254));
    }
}

TEST_F(SettingCellsTest, TheRippleStaysUnderTheRowsParts) {
    auto centre = SettingCenterTableViewCell::create();
    auto block = SettingTableViewCell::create();
    // The first pass checks the views as they were created, the second after one layout, so a
    // layout that reorders or re-adds the ripple is caught.
    for (int layout = 0; layout < 2; ++layout) {
        EXPECT_EQ(centre->customPaperView()->superview(), centre->bgImg);
        // The first subview is drawn first and so lies beneath its siblings. In any other place
        // the background would cover the parts before it.
        EXPECT_EQ(centre->panel()->subviews().front(), centre->bgImg)
            << "the background lies under the parts";
        EXPECT_EQ(block->customPaperView()->superview(), block->bgView);
        EXPECT_EQ(block->bgView->subviews().front(), block->customPaperView());
        EXPECT_EQ(block->customPaperView()->frame(), block->bgView->bounds());
        centre->layoutSubviews();
        block->layoutSubviews();
    }

    block->setModelDic(makeCellDictionary({{"imgName", "setting_auto"}, {"text", "自动开门"}}));
    EXPECT_EQ(block->arrowView->image->name(), "default_enter");
    block->setIsHide(true);
    // Hiding works in one direction here, unlike on the software-upgrade row below, where clearing
    // the flag brings the arrow back.
    block->setIsHide(false);
    EXPECT_TRUE(block->arrowView->isHidden()) << "clearing the flag does not show the arrow again";
    block->setIsHighLight(true);
    EXPECT_TRUE(block->isHighLight());
}

// The older centre's and the drawer's row: the layout from the content's size, the dictionary's
// icon and title or the software-upgrade row without one, the arrow and the tint.
TEST_F(SettingCellsTest, TheUpgradeRowLaysOutItsIconTitleLineAndArrow) {
    auto cell = SoftwareUpgradeTableViewCell::create("oneKeyCell");
    // All positions below follow from this size of 320 by 60. Most are checked as relations
    // between the parts, so that margins may change without breaking the test.
    cell->setFrame({0, 0, 320, 60});
    // Asking the cell for its ripple clears the ripple's colour: hold it.
    const auto paper = cell->customPaperView();
    cell->layoutSubviews();
    EXPECT_EQ(paper->superview(), cell->bgView);
    EXPECT_EQ(cell->bgView->superview(), cell->contentView());
    // The card is inset alike on both sides and as tall as the row.
    const Rect card = cell->bgView->frame();
    EXPECT_GT(card.minX(), 0);
    EXPECT_EQ(card.minX(), 320 - card.maxX());
    EXPECT_EQ(card.height(), 60);
    // On the card from left to right, each centred on the row and none over the next: the square
    // icon as tall as the card, the line beside it, the title, the arrow at the end.
    const Rect icon = cell->iconView->frame(), line = cell->lineView->frame(),
               title = cell->nameLabel()->frame(), arrow = cell->arrowView->frame();
    // These rectangles are copies from the first layout. The title and the arrow are compared with
    // them again after the row has been given a dictionary.
    EXPECT_EQ(icon.minX(), 0);
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_EQ(icon.height(), card.height());
    EXPECT_EQ(line.minX(), icon.maxX());
    EXPECT_LT(line.height(), card.height());
    EXPECT_LT(line.maxX(), title.minX());
    EXPECT_LE(title.maxX(), arrow.minX());
    EXPECT_LT(arrow.maxX(), card.width());
    for (const Rect& part : {icon, line, title, arrow}) EXPECT_EQ(part.midY(), card.height() / 2);
    EXPECT_EQ(cell->iconView->image->name(), "setting_soft_upgrade");
    EXPECT_EQ(cell->nameLabel()->text(), "软件升级");
    EXPECT_EQ(cell->nameLabel()->font, (Font{"Roboto Condensed", 15}));
    EXPECT_EQ(cell->lineView->image->name(), "line");
    EXPECT_EQ(cell->arrowView->image->name(), "default_enter");
    // The ripple has no tint until setHaveColor, and the tint is checked after the next layout.
    EXPECT_EQ(paper->backgroundColor(), Color::clear());

    cell->setDataModel({{"imgName", "setting_change"}, {"text", "个人设置"}});
    cell->setHaveColor(true);
    cell->setIsHide(true);
    EXPECT_TRUE(cell->arrowView->isHidden()) << "at once, before a layout";
    cell->layoutSubviews();
    EXPECT_EQ(cell->iconView->image->name(), "setting_change");
    EXPECT_EQ(cell->nameLabel()->text(), "个人设置");
    // A row of the dictionary gives its title the arrow's place as well, up to the card's end.
    EXPECT_EQ(cell->nameLabel()->frame().minX(), title.minX());
    EXPECT_GT(cell->nameLabel()->frame().maxX(), arrow.minX());
    EXPECT_LE(cell->nameLabel()->frame().maxX(), card.width());
    EXPECT_EQ(paper->backgroundColor(), rgb(250, 254, 254));
    EXPECT_EQ(paper->frame(), cell->bgView->bounds());
    cell->setIsHide(false);
    EXPECT_FALSE(cell->arrowView->isHidden());
    // The title is a number here, which must neither throw nor leave the earlier 个人设置 standing.
    cell->setDataModel({{"text", 3}});
    cell->layoutSubviews();
    EXPECT_EQ(cell->nameLabel()->text(), "") << "a title that is no text shows nothing";
}
