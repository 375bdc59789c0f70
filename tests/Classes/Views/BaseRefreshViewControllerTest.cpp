/*
 * Checks how a paged list swaps its pull header and load-more footer, keeps or empties its rows
 * and corrects its offset. PagedList stands in for a concrete screen: its loading hooks only count
 * calls, and the test plays the server through deliver(). isReloadData, set by a pull and cleared
 * by load-more, decides whether a page replaces or extends dataArray. A test therefore pulls,
 * scrolls or sets the flag by hand before it delivers.
 */
#include "Classes/Views/BaseRefreshViewController.h"

#include "Classes/Core/Screens/GGViewHUD.h"
#include "Classes/Core/Screens/XTDialogHelper.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace platform::ui;
using Edge = RefreshControl::Edge;

namespace {

class PagedList : public BaseRefreshViewController, public TableViewDataSource {
  public:
    TableViewPtr table;
    int newCalls = 0, moreCalls = 0;
    // Row count on entry to the block, which shows whether the list was emptied first: 0 after a
    // pull on a filled list, 15 when a second page is loaded.
    std::size_t sizeWhenBlockRan = 0;

    void viewDidLoad() override {
        table = TableView::create({0, 64, 320, 440});
        view()->addSubview(table);
        tableView = table;
        // tableView is assigned before this call so that the base class has a table to work on.
        BaseRefreshViewController::viewDidLoad();
        table->dataSource = std::dynamic_pointer_cast<TableViewDataSource>(shared_from_this());
    }
    int numberOfRows(TableView&, int) override { return static_cast<int>(dataArray.size()); }
    TableViewCellPtr cellForRow(TableView&, IndexPath p) override {
        auto cell = TableViewCell::create();
        // The cast throws unless the element is exactly an int, which is what deliver() stores.
        // Numbering starts at 0, so a list of 20 ends with 第19条.
        cell->textLabel()->setText("第" + std::to_string(std::any_cast<int>(dataArray[p.row])) + "条");
        return cell;
    }
    void getNewData() override { ++newCalls; }
    void loadMoreData() override { ++moreCalls; }
    // A page of n rows, numbered on from the rows shown.
    void deliver(int n) {
        // n goes in twice: the block adds that many rows, and the count tells the base class
        // whether the page was full, measured against rows, which is 15.
        handleDataWithBlock(
            [this, n] {
                sizeWhenBlockRan = dataArray.size();
                int first = static_cast<int>(dataArray.size());
                for (int i = 0; i < n; ++i) dataArray.push_back(first + i);
            },
            n);
    }
    RefreshControlPtr header() const { return table->refreshControl(Edge::Top); }
    RefreshControlPtr footer() const { return table->refreshControl(Edge::Bottom); }
};

}  // namespace

class BaseRefreshViewControllerTest : public uikit_test::UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        screen = ViewController::create<PagedList>();
        show(screen);
    }
    void TearDown() override {
        screen.reset();
        UIKitTest::TearDown();
    }
    std::shared_ptr<PagedList> screen;
};

TEST_F(BaseRefreshViewControllerTest, PagesThroughPullAndLoadMore) {
    EXPECT_NE(screen->header(), nullptr);
    EXPECT_EQ(screen->footer(), nullptr);
    EXPECT_NE(screen->table->tableFooterView(), nullptr) << "the empty footer view, set on the next turn";
    EXPECT_EQ(screen->rows, 15);

    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    EXPECT_EQ(screen->newCalls, 1);
    EXPECT_TRUE(screen->isReloadData);
    screen->deliver(15);  // a full page: more may follow
    EXPECT_FALSE(screen->header()->isRefreshing());
    ASSERT_NE(screen->footer(), nullptr);
    EXPECT_EQ(screen->dataArray.size(), 15u);

    // Scrolled to its end, the list loads more by itself; the header goes meanwhile.
    ui.settle();
    // Fifteen rows of 44 points and another 44 below them, less the table's height of 440, give
    // 264: the offset at which the end of the content is in view.
    screen->table->setContentOffset({0, 15 * 44 + 44 - 440});
    ui.settle();
    EXPECT_EQ(screen->moreCalls, 1);
    EXPECT_FALSE(screen->isReloadData);
    EXPECT_EQ(screen->header(), nullptr);
    screen->deliver(5);  // the last page
    EXPECT_EQ(screen->sizeWhenBlockRan, 15u) << "load-more keeps the rows shown";
    EXPECT_EQ(screen->dataArray.size(), 20u);
    EXPECT_EQ(screen->footer(), nullptr);
    EXPECT_NE(screen->header(), nullptr);
    EXPECT_EQ(screen->table->numberOfRows(0), 20);
    // Rows count from 0, so 第15条 is the first row of the second page.
    EXPECT_NE(ui.dump().find("第15条"), std::string::npos) << ui.dump();

    // A new pull empties the list before the page is added.
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    screen->deliver(15);
    EXPECT_EQ(screen->sizeWhenBlockRan, 0u);
    EXPECT_EQ(screen->dataArray.size(), 15u);
}

TEST_F(BaseRefreshViewControllerTest, AFailedLoadGivesItsPageBack) {
    screen->isReloadData = false;
    // One page is 15. Taking it from 10 would give -5, and the offset stops at 0 instead; from 40
    // it gives 25.
    screen->offset = 10;
    // Takes the header away by hand, the state a running load-more leaves, so that its return can
    // be seen.
    screen->table->removeRefreshControl(Edge::Top);
    screen->endRefreshingAndCorrectOffset();
    EXPECT_EQ(screen->offset, 0);
    EXPECT_NE(screen->header(), nullptr) << "the header is back";
    screen->offset = 40;
    screen->correctOffset();
    EXPECT_EQ(screen->offset, 25);
    screen->isReloadData = true;
    screen->correctOffset();
    EXPECT_EQ(screen->offset, 25) << "a failed refresh leaves the offset";
}

TEST_F(BaseRefreshViewControllerTest, AnEmptyListSaysSoAndHeaderAndFooterCanBeRefused) {
    screen->notShowFooter();
    screen->notShowHeader();
    EXPECT_EQ(screen->header(), nullptr);
    // With the header refused there is nothing to pull, so the flag is set by hand. The full page
    // that follows would otherwise bring the footer.
    screen->isReloadData = true;
    screen->deliver(15);
    EXPECT_EQ(screen->header(), nullptr);
    EXPECT_EQ(screen->footer(), nullptr);
    screen->isReloadData = true;
    screen->deliver(0);
    EXPECT_NE(ui.dump().find(BaseRefreshViewController::kEmptyNotice), std::string::npos) << ui.dump();
}

TEST_F(BaseRefreshViewControllerTest, TheEmptyNoticeGoesOnTheApplicationWindowUnderABottomMessage) {
    XTDialogHelper::showBottomMessage("已保存", 2);  // its own window is key while it shows
    ASSERT_NE(Application::shared().keyWindow(), window);
    screen->isReloadData = true;
    screen->deliver(0);
    // One HUD found on the application's window proves that the notice did not follow the key
    // window, which belongs to the message at that moment.
    EXPECT_EQ(GGViewHUD::hideAllHUDsForView(window, false), 1u);
    // Outlasts the message's 2 seconds, so its window is not left over for the next test.
    ui.wait(3);
}
