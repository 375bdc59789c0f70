/*
 * Fills the table cells of the form screens from models and dictionaries, then reads back their
 * texts, image names, colours and layout values. Most tests make a cell directly, without a table,
 * and look at it right after the setter. The last one puts one cell of each of ten kinds into a
 * real table and compares the whole screen dump.
 */
#include "Classes/Views/FormCells.h"

#include <tuple>

#include "Classes/Views/CustomSubTitleCell.h"
#include "Classes/Views/HFHomeTimeBaseCell.h"
#include "Classes/Views/LocationTableViewCell.h"
#include "Classes/Views/SummarizeTableViewCell.h"
#include "tests/Classes/Views/ViewsTest.h"

using namespace views_test;

class FormCellsTest : public ViewsTest {};

TEST_F(FormCellsTest, AMemberRowShowsTheFirstNameThatIsNotBlank) {
    struct Case {
        OptText remark, name, mobile;
        std::string shown;
    };
    // Blank means absent, empty, or only spaces or tabs. The order is remark, name, mobile, and
    // the mobile is the last resort, shown as it is: in the fourth case both names are absent, so
    // its two spaces appear.
    for (auto& c : {Case{"老王", "王", "138", "老王"}, Case{"  ", "", "13800000000", "13800000000"},
                    Case{"\t", "王五", "138", "王五"}, Case{std::nullopt, std::nullopt, "  ", "  "}}) {
        // A new cell for each case, so that no text from the case before can pass for a result.
        auto cell = HFMembersTableViewCell::create();
        auto member = std::make_shared<HFMemberListDataModel>();
        member->remark_user_name = c.remark;
        member->name = c.name;
        member->mobile = c.mobile;
        cell->setMemberListDataModel(member);
        EXPECT_EQ(cell->getCenterLabel()->text(), c.shown);
        EXPECT_EQ(cell->headImg->image->name(), "HF_add_lock_WIFI_setting_red_point");
    }
}

TEST_F(FormCellsTest, ACardWithoutNamesShowsAnEmptyRowWithDotAndArrow) {
    auto cell = HFMembersTableViewCell::create();
    auto card = std::make_shared<HFCardDataModel>();
    card->remark_name = " ";
    card->name = "";
    // A planted text: finding "" afterwards proves that the setter writes the empty name and does
    // not just leave a fresh label alone.
    cell->getCenterLabel()->setText("old");
    cell->setCardDataModel(card);
    EXPECT_EQ(cell->getCenterLabel()->text(), "");
    EXPECT_EQ(cell->arrowImg->image->name(), "back_member");
    EXPECT_EQ(cell->headImg->image->name(), "HF_add_lock_WIFI_setting_red_point");
}

// What the row looks like: where its line starts, where its dot sits, how large its name is.
TEST_F(FormCellsTest, CellTypesMoveTheLineAndChangeTheFont) {
    auto cell = HFMembersTableViewCell::create();
    // The three values are taken together, so that two states of the row can be compared in one
    // step.
    const auto looks = [&] {
        return std::tuple{cell->bottomImgLeftLayOut(), cell->headImgLeftLayOut(),
                          cell->getCenterLabel()->font.pointSize};
    };
    cell->setCellType(0);
    const auto [plainLine, plainDot, plainSize] = looks();

    // Type 1 is checked against type 0 by comparison and not by exact points, so the layout
    // numbers may change as long as their relation holds.
    cell->setCellType(1);
    const auto listed = looks();
    const auto [line, dot, size] = listed;
    EXPECT_LT(line, plainLine) << "the line reaches further left";
    EXPECT_LT(dot, plainDot) << "the dot moves to the edge";
    EXPECT_LT(dot, line);
    EXPECT_GT(size, plainSize) << "the name is larger";

    // Type 2 keeps whatever the type before it set, here the look of type 1. What such a row looks
    // like thus depends on the call made earlier.
    cell->setCellType(2);
    EXPECT_EQ(looks(), listed) << "type 2 changes nothing";
    // Type 0 writes its line position and font size itself, so a cell that has been type 1 gets
    // them back.
    cell->setCellType(0);
    EXPECT_EQ(std::get<0>(looks()), plainLine);
    EXPECT_EQ(std::get<2>(looks()), plainSize);
}

TEST_F(FormCellsTest, AMemberDetailRowShowsItsDictionaryAndMovesItsCaptionByType) {
    auto cell = HFMemberDetailTableViewCell::create();
    auto dic = makeCellDictionary({{"LeftLabelText", "电话号码:"},
                                   {"typeLabelText", "成员"},
                                   {"centerLabelText", "  138"},
                                   {"iconImg", "icon"}});
    cell->setModelDic(dic);
    EXPECT_EQ(cell->leftLabel->text(), "电话号码:");
    EXPECT_EQ(cell->typeLabel->text(), "成员");
    // The leading spaces survive: the value is neither trimmed nor tested for blankness.
    EXPECT_EQ(cell->centerLabel->text(), "  138");
    EXPECT_EQ(cell->iconImg->image->name(), "icon");
    // The same dictionary again changes nothing.
    cell->centerLabel->setText("changed");
    // Had the setter filled the labels again, "changed" would have been overwritten with "  138".
    cell->setModelDic(dic);
    EXPECT_EQ(cell->centerLabel->text(), "changed");
    // 7 gets the same 25 points as type 1, while 0 gives 30. The 0 comes last, so it must undo the
    // 25 left by the types before it.
    for (auto [type, left] : {std::pair{1L, 25.0}, std::pair{7L, 25.0}, std::pair{0L, 30.0}}) {
        cell->setCellType(type);
        EXPECT_EQ(cell->leftLabelLeftLayOut(), left) << type;
    }
    cell->setIsHideTypeLabel(true);
    cell->setIsHideBottomImg(true);
    EXPECT_TRUE(cell->typeLabel->isHidden());
    EXPECT_TRUE(cell->bottomImg->isHidden());
}

TEST_F(FormCellsTest, DictionariesAreShownOnlyWhenAnotherOneComes) {
    auto cell = HFChangeUserNameTableViewCell::create();
    auto dic = makeCellDictionary({{"HFChangeUserNamelabel", "昵称"}, {"HFRigthLable", "小明"}});
    cell->setModelDic(dic);
    EXPECT_EQ(cell->rigthLable->text(), "小明");
    EXPECT_EQ(cell->rigthLable->textColor, Color::gray());
    cell->centerLabel->setText("");
    // The same dictionary object is skipped, so the emptied label stays empty. A caller who alters
    // a dictionary in place and sets it again will see no change.
    cell->setModelDic(dic);
    EXPECT_EQ(cell->centerLabel->text(), "");
    // Equal contents in a new object do get written: the cell compares which dictionary it is, not
    // what it holds.
    cell->setModelDic(makeCellDictionary(*dic));
    EXPECT_EQ(cell->centerLabel->text(), "昵称");
}

TEST_F(FormCellsTest, SwitchesOfTheSmallRows) {
    auto all = AllTableViewCell::create();
    // Starts from a colour other than black, so that the black found below must come from
    // setTitleIsBlack(true) and the later false is seen not to bring this one back.
    all->titleLable->textColor = Color::hex(0x323C46);
    all->setTitleIsBlack(true);
    all->setTitleIsBlack(false);
    EXPECT_EQ(all->titleLable->textColor, Color::black()) << "NO after YES leaves the title black";
    EXPECT_TRUE(all->customPaperView()->isHidden());

    auto label = LabelTableViewCell::create();
    // The colour is read before any call, as the reference for "3", a number that leaves the label
    // as it was.
    Color nib = label->nameLabel->textColor;
    label->setColorNumber("3");
    EXPECT_EQ(label->nameLabel->textColor, nib);
    label->setColorNumber("1");
    EXPECT_EQ(label->nameLabel->textColor, Color::rgb(111 / 255.0, 111 / 255.0, 111 / 255.0));

    auto comment = CommentBasicTableViewCell::create();
    comment->setModelDic(makeCellDictionary({{"userHeadImg", "help"}, {"userContentLabel", "帮助"}}));
    EXPECT_EQ(comment->contentLabel->text(), "帮助");
    // The panel still turns white below, although this cell has no paper effect.
    EXPECT_FALSE(comment->addPaperEffect());
    comment->setBgHaveColor(true);
    EXPECT_EQ(comment->panel()->backgroundColor(), Color::white());
}

// Every kind of cell in one list, as the screen dump shows it.
namespace {
// Serves as both data source and delegate. It hands out the cells it holds instead of dequeuing,
// so row n is always cells[n], and cells has to be filled before the table asks for rows.
class AllKinds : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<TableViewCellPtr> cells;
    ViewPtr header;
    int numberOfRows(TableView&, int) override { return static_cast<int>(cells.size()); }
    TableViewCellPtr cellForRow(TableView&, IndexPath p) override { return cells[p.row]; }
    double heightForHeader(TableView&, int) override { return 40; }
    ViewPtr viewForHeader(TableView&, int) override { return header; }
};
}  // namespace

TEST_F(FormCellsTest, TheScreenDumpShowsEachCellKind) {
    auto source = std::make_shared<AllKinds>();
    auto sub = CustomSubTitleCell::create(TableViewCell::Style::Default, "sub");
    sub->customLeftTitleLabel()->setText("指纹解锁");
    sub->customLeftSubTitleLabel()->setText("使用指纹验证身份");
    sub->customRightTitleLabel()->setText("已开启");
    // The texts are set first, then the subviews are laid out for a row of 320 by 55. In the dump
    // the right title comes before the subtitle, although it was set after it.
    sub->loadSubViewForCellRect({0, 0, 320, 55});
    auto members = HFMembersTableViewCell::create();
    auto member = std::make_shared<HFMemberListDataModel>();
    // With only a mobile set, the row has to fall back to it.
    member->mobile = "13800000000";
    members->setMemberListDataModel(member);
    auto location = LocationTableViewCell::create();
    // The dictionary holds a bare "80"; the cell adds the percent sign that the dump shows.
    location->setModelDic(makeCellDictionary(
        {{"topLabelName", "前门"}, {"bottomLabelName", "上海市"}, {"rightLabelName", "80"}}));
    auto summary = SummarizeTableViewCell::create();
    summary->setModelDic(makeCellDictionary(
        {{"userTaplabel", "开始时间：2026-01-01 08:00"}, {"userBottomLabel", "结束时间：2026-12-31 20:00"}}));
    auto gateway = HFGatewayDetailsCommonCell::create();
    gateway->title->setText("网关名称");
    gateway->textField->setText("客厅网关");
    // The dump prints this name next to the field's text, which tells an input field from a plain
    // label.
    gateway->textField->name = "gatewayNameField";
    auto timeLine = CustomPaperCell::create<HFHomeTimeBaseCell>(TableViewCell::Style::Subtitle, "time");
    timeLine->textLabel()->setText("张三 指纹开锁");
    timeLine->detailTextLabel()->setText("08:30");
    auto all = AllTableViewCell::create();
    all->setModelDic(
        makeCellDictionary({{"allCellImageName", "setting"}, {"allCellLabelContent", "门锁设置"}}));
    auto name = HFChangeUserNameTableViewCell::create();
    name->setModelDic(makeCellDictionary({{"HFChangeUserNamelabel", "昵称"}, {"HFRigthLable", "小明"}}));
    auto comment = CommentBasicTableViewCell::create();
    comment->setModelDic(makeCellDictionary({{"userHeadImg", "help"}, {"userContentLabel", "帮助"}}));
    auto label = LabelTableViewCell::create();
    label->setModelDic(makeCellDictionary({{"userNameLabel", "门锁型号"}, {"contentLabel", "Q1"}}));
    // The order here is the order of the lines in the expected dump, so a new kind needs its place
    // in both.
    source->cells = {sub, members, location, summary, gateway, timeLine, all, name, comment, label};
    auto header = HFHomeTimeBaseHeaderView::initWithReuseIdentifier("header");
    header->titleLabel()->setText("今天");
    auto more = Button::create(Button::Type::Custom, {0, 0, 40, 20});
    more->setTitle("更多");
    header->setAccessoryView(more);
    source->header = header;

    auto table = TableView::create({0, 0, 320, 568});
    // Ten rows of 50 and a header of 40 make 540 points, less than the table's 568, so each cell
    // is on screen and in the dump without scrolling. An eleventh row would end at 590, past the
    // table's edge.
    table->rowHeight = 50;
    table->separatorStyle = TableView::SeparatorStyle::None;
    table->dataSource = source;
    table->setDelegate(source);
    screen->view()->addSubview(table);
    // Lets the table load and lay out its rows before the dump is taken.
    ui.settle();
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  table\n"
              "    \"今天\"\n"
              "    [更多]\n"
              "    - \"指纹解锁\" \"已开启\" \"使用指纹验证身份\"\n"
              "    - \"13800000000\"\n"
              "    - \"前门\" \"上海市\" \"80%\"\n"
              "    - \"开始时间：2026-01-01 08:00\" \"结束时间：2026-12-31 20:00\"\n"
              "    - \"网关名称\" field gatewayNameField \"客厅网关\"\n"
              "    - \"张三 指纹开锁\" \"08:30\"\n"
              "    - \"门锁设置\"\n"
              "    - \"昵称\" \"小明\"\n"
              "    - \"帮助\"\n"
              "    - \"门锁型号\" \"Q1\"\n");
}
