/*
 * Drives a table's refresh controls, a header at the top edge and a footer at the bottom, and
 * checks their state, text, insets and offsets. The fixture shows a 320 by 440 table of 20 rows
 * and counts how often the blocks run. A refresh changes the state at once, but its block waits
 * for the run loop, so a test calls turn() before it expects a run, unless the UI driver's own
 * pull did the waiting.
 */
#include "Platform/UIKit/RefreshHeader.h"

#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {

class CountedRows : public TableViewDataSource {
  public:
    int count = 0;
    int numberOfRows(TableView&, int) override { return count; }
    TableViewCellPtr cellForRow(TableView& table, IndexPath p) override {
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = TableViewCell::create(TableViewCell::Style::Default, "row");
        // Set on both paths, since a dequeued cell still carries the text of the row it showed
        // before.
        cell->textLabel()->setText("row " + std::to_string(p.row));
        return cell;
    }
};

// A finger on the list: moves by dy points (positive pulls the content down) and lets go.
void move(ScrollView& s, double dy) {
    // The difference between the two points is the drag: dy 27 takes y from 200 to 227. The touch
    // goes straight to the scroll view, so no hit test takes part.
    Touch t;
    t.previousWindowLocation = {100, 200};
    t.windowLocation = {100, 200 + dy};
    s.touchesMoved({t});
}
void letGo(ScrollView& s) {
    s.touchesEnded({Touch{}});
}

}  // namespace

class RefreshHeaderTest : public UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        auto root = ViewController::create();
        show(root);
        table = TableView::create({0, 0, 320, 440});
        table->dataSource = rows;
        root->view()->addSubview(table);
        setRows(20);
    }
    // The count changes before the reload, and the layout follows at once so that a test goes on
    // from the new content size: 20 rows of 44 make 880 points, 3 make 132.
    void setRows(int n) {
        rows->count = n;
        table->reloadData();
        table->layoutIfNeeded();
    }
    void turn() { runFor(0); }

    std::shared_ptr<CountedRows> rows = std::make_shared<CountedRows>();
    TableViewPtr table;
    int headerRuns = 0, footerRuns = 0;
};

TEST_F(RefreshHeaderTest, APullWalksThroughTheStatesAndTheHeaderStaysWhileRefreshing) {
    auto header = RefreshHeader::create([&] { ++headerRuns; });
    table->addRefreshControl(header);
    table->layoutIfNeeded();
    EXPECT_EQ(header->frame(), (Rect{0, -54, 320, 54}));
    EXPECT_EQ(header->stateLabel()->text(), "下拉可以刷新");

    // The header is 54 high, so 27 is half a pull. 40 more makes 67, past the threshold; 20 back
    // makes 47, short of it; 20 down again makes 67.
    move(*table, 27);
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_DOUBLE_EQ(header->pullingPercent(), 0.5);
    move(*table, 40);
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_EQ(header->stateLabel()->text(), "松开立即刷新");
    move(*table, -20);  // back up short of the threshold
    EXPECT_EQ(header->state(), RefreshState::Idle);
    move(*table, 20);
    EXPECT_EQ(header->state(), RefreshState::Pulling);

    letGo(*table);
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(header->stateLabel()->text(), "正在刷新数据中...");
    // The inset keeps the header in view: the list settles from -67 to -54 instead of 0.
    EXPECT_EQ(table->contentInset.top, 54);
    EXPECT_EQ(table->contentOffset().y, -54);
    EXPECT_EQ(headerRuns, 0) << "the block runs on the next turn of the loop";
    turn();
    EXPECT_EQ(headerRuns, 1);

    header->endRefreshing();
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(table->contentInset.top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(header->pullingPercent(), 0);
    turn();
    EXPECT_EQ(headerRuns, 1);
}

TEST_F(RefreshHeaderTest, LettingGoShortOfTheThresholdRefreshesNothing) {
    auto header = RefreshHeader::create([&] { ++headerRuns; });
    table->addRefreshControl(header);
    move(*table, 50);
    letGo(*table);
    turn();
    EXPECT_EQ(header->state(), RefreshState::Idle);
    EXPECT_EQ(headerRuns, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshHeaderTest, BegunByCodeItShowsAFullPullThenRefreshesOnce) {
    auto header = RefreshHeader::create([&] { ++headerRuns; });
    table->addRefreshControl(header);
    header->beginRefreshing();
    // The second call finds the header already refreshing and queues nothing, so one turn gives
    // one run.
    header->beginRefreshing();
    EXPECT_EQ(header->pullingPercent(), 1.0);
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_EQ(table->contentOffset().y, -54);
    turn();
    EXPECT_EQ(headerRuns, 1);
    EXPECT_NE(ui.dump().find("(refreshing)"), std::string::npos) << ui.dump();
}

TEST_F(RefreshHeaderTest, TheDriversPullRunsTheHeader) {
    table->addRefreshControl(RefreshHeader::create([&] { ++headerRuns; }));
    // No turn() follows: the driver has let the block run by the time it returns.
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    EXPECT_EQ(headerRuns, 1);
}

TEST_F(RefreshHeaderTest, TheFooterLoadsMoreByItselfAtTheEndOfTheList) {
    auto footer = RefreshAutoFooter::create([&] { ++footerRuns; });
    table->addRefreshControl(footer);
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentInset.bottom, 44);
    EXPECT_EQ(footer->frame(), (Rect{0, 880, 320, 44}));
    EXPECT_EQ(footer->stateLabel()->text(), "点击或上拉加载更多");

    table->setContentOffset({0, 400});  // not yet at the end
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    // Offset 484 puts the table's lower edge at 924, the end of the 880 points of rows plus the 44
    // of the footer; offset 400 reached only 840.
    table->setContentOffset({0, 880 + 44 - 440});  // the footer shows whole
    EXPECT_EQ(footer->state(), RefreshState::Refreshing);
    EXPECT_EQ(footer->stateLabel()->text(), "正在加载更多的数据...");
    turn();
    EXPECT_EQ(footerRuns, 1);
    table->setContentOffset({0, 480});
    turn();
    EXPECT_EQ(footerRuns, 1) << "no second load while one runs";

    footer->endRefreshing();
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    table->removeRefreshControl(RefreshControl::Edge::Bottom);
    EXPECT_EQ(table->contentInset.bottom, 0);
}

TEST_F(RefreshHeaderTest, AShortListLoadsMoreOnlyWhenPushedUp) {
    setRows(3);
    table->addRefreshControl(RefreshAutoFooter::create([&] { ++footerRuns; }));
    // Three rows end at 132, so the footer is in view from the start; that alone must not load,
    // while a drag up must.
    table->setContentOffset({0, 0});
    turn();
    EXPECT_EQ(footerRuns, 0);
    table->dragBy(-30);
    turn();
    EXPECT_EQ(footerRuns, 1);
}

TEST_F(RefreshHeaderTest, ABlockMayRemoveItsOwnControl) {
    table->addRefreshControl(RefreshAutoFooter::create([&] {
        ++footerRuns;
        // Runs inside the footer's own block, and the test keeps no pointer to the footer that
        // would hold it alive meanwhile.
        table->removeRefreshControl(RefreshControl::Edge::Bottom);
    }));
    table->setContentOffset({0, 880 + 44 - 440});
    turn();
    EXPECT_EQ(footerRuns, 1);
    EXPECT_EQ(table->refreshControl(RefreshControl::Edge::Bottom), nullptr);
    EXPECT_EQ(table->contentInset.bottom, 0);
}
