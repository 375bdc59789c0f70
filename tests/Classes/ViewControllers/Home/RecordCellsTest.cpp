// The record rows and the home section header: their prepared look, the header's placement rule and
// rows that come back from the reuse queue empty.
#include <gtest/gtest.h>

#include "Classes/ViewControllers/Home/HFRecordCells.h"
#include "tests/support/LockAppTest.h"

using namespace platform::ui;

namespace {

// Adds nothing to the shared fixture. It gives these tests a suite name of their own, and each
// test builds its own views.
class RecordCellsTest : public testing_support::LockAppTest {};

TEST_F(RecordCellsTest, HeaderPlacesTitleAndButtonOnlyForANewSize) {
    auto header = HFHomeTableViewHeaderView::initWithReuseIdentifier("Header");
    EXPECT_EQ(header->reuseIdentifier(), "Header");
    EXPECT_EQ(header->rightActionButton()->titleFor(StateNormal), "更多");
    EXPECT_EQ(header->titleLabel()->textAlignment, TextAlignment::Left);
    EXPECT_EQ(header->titleLabel()->superview(), header->contentView());

    // The title starts 20 from the left and is 100 wide. The button is 50 wide and ends 20 before
    // the right edge, so a width of 320 gives x = 320 - 50 - 20 = 250, and 375 further down gives
    // 305. Both take the header's full height.
    header->setFrame({0, 0, 320, 44});
    EXPECT_EQ(header->titleLabel()->frame(), Rect(20, 0, 100, 44));
    EXPECT_EQ(header->rightActionButton()->frame(), Rect(250, 0, 50, 44));

    // A marker frame that the placement rule would not produce: if the title still has it after
    // setFrame, no placement ran.
    header->titleLabel()->setFrame({1, 1, 1, 1});
    header->setFrame({0, 100, 320, 44});  // moved, same size
    EXPECT_EQ(header->titleLabel()->frame(), Rect(1, 1, 1, 1));
    // The empty frame is a change of size as well, yet it must not place anything, so the marker
    // has to survive it. The next frame has a real new size and places the views again.
    header->setFrame({});
    EXPECT_EQ(header->titleLabel()->frame(), Rect(1, 1, 1, 1));
    header->setFrame({0, 0, 375, 30});
    EXPECT_EQ(header->rightActionButton()->frame(), Rect(305, 0, 50, 30));
}

TEST_F(RecordCellsTest, RowsPrepareTheirLook) {
    auto unlock = HFUnlockRecordCell::create("Cell");
    EXPECT_EQ(unlock->reuseIdentifier(), "Cell");
    EXPECT_EQ(unlock->backgroundColor(), Color::clear());
    EXPECT_EQ(unlock->contentView()->backgroundColor(), Color::clear());
    EXPECT_EQ(unlock->bottomSeparateLineViewHeightConstraints, 0.5);
    EXPECT_EQ(unlock->userLabel->lineBreakMode, LineBreakMode::TruncateMiddle);
    // No table lays this row out, so the test does it by hand. Only then is the separator's frame
    // compared with the 0.5 set for its height.
    unlock->layoutSubviews();
    EXPECT_EQ(unlock->bottomSeparateLine->frame().height(), 0.5);

    auto message = HFMessageRecordCell::create();
    EXPECT_EQ(message->bottomSeparateLineViewHeightConstraints, 0.5);
    EXPECT_EQ(message->backgroundColor(), Color::clear());
    EXPECT_TRUE(message->dotView->image);

    auto home = HFHomeMessageRecordCell::create();
    EXPECT_EQ(home->bottomSeparateLineViewHeightConstraints, 1) << "the home row keeps its layout";
    EXPECT_TRUE(home->messageTypeLabel && home->timeLabel && home->bottomSeparateLineView);
}

// A table of rows where some have no values: a reused row never shows the values of the row before.
class Rows : public TableViewDataSource {
  public:
    // Each pair holds the message type text, then the time text. An empty string stands for a
    // value the row lacks.
    std::vector<std::pair<std::string, std::string>> rows;
    int numberOfRows(TableView&, int) override { return static_cast<int>(rows.size()); }
    TableViewCellPtr cellForRow(TableView& table, IndexPath p) override {
        // The cast gives null if "Cell" was registered with another row type, and the result is
        // used unchecked, so the registration must match and come before the first reload.
        auto cell = std::dynamic_pointer_cast<HFHomeMessageRecordCell>(table.dequeueReusableCell("Cell"));
        // The home screen sets only what the row has.
        if (!rows[p.row].first.empty()) cell->messageTypeLabel->setText(rows[p.row].first);
        if (!rows[p.row].second.empty()) cell->timeLabel->setText(rows[p.row].second);
        return cell;
    }
};

// The first load fills both rows and the second supplies blanks. As the data source skips the
// setter for a blank, a text left from the first load would show up in the labels.
TEST_F(RecordCellsTest, AReusedRowIsEmptied) {
    auto table = TableView::create({0, 0, 320, 100});
    table->registerCell("Cell", [] { return HFHomeMessageRecordCell::create("Cell"); });
    auto rows = std::make_shared<Rows>();
    rows->rows = {{"低电量", "2017-05-03 10:00"}, {"门未关好", "2017-05-03 09:00"}};
    table->dataSource = rows;
    table->reloadData();
    // Lays out now so that the cells carry the first values before the data changes. Otherwise the
    // second load would have no used cells to take back.
    table->layoutIfNeeded();
    rows->rows = {{"", ""}, {"", "2017-05-02 08:00"}};
    table->reloadData();
    table->layoutIfNeeded();
    // The index path is section first, then row, so {0, 1} is the second row of the only section.
    auto first = std::dynamic_pointer_cast<HFHomeMessageRecordCell>(table->cellForRow({0, 0}));
    auto second = std::dynamic_pointer_cast<HFHomeMessageRecordCell>(table->cellForRow({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->messageTypeLabel->text(), "");
    EXPECT_EQ(first->timeLabel->text(), "");
    EXPECT_EQ(second->messageTypeLabel->text(), "");
    EXPECT_EQ(second->timeLabel->text(), "2017-05-02 08:00");

    // The casts to the common base give the braced list a single element type, which the loop
    // needs. These rows are reset by a direct call, without a table.
    for (auto cell : {std::static_pointer_cast<HFRecordBaseCell>(HFUnlockRecordCell::create()),
                      std::static_pointer_cast<HFRecordBaseCell>(HFMessageRecordCell::create())}) {
        // The labels are looked up by type among the children of the content view's first subview,
        // so a label added there later is covered without naming it here.
        for (auto& v : cell->contentView()->subviews().front()->subviews())
            if (auto label = std::dynamic_pointer_cast<Label>(v)) label->setText("旧");
        cell->prepareForReuse();
        for (auto& v : cell->contentView()->subviews().front()->subviews()) {
            if (auto label = std::dynamic_pointer_cast<Label>(v)) {
                EXPECT_EQ(label->text(), "");
            }
        }
    }
}

}  // namespace
