// The unlock counters and the test-data page through the driver: the stored timing records counted
// by outcome and message, and every record shown as an escaped HTML table in the web view.
#include "tests/Classes/ViewControllers/Test/TestToolsFixture.h"

#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Domain/BLTCUnlockCountTest.h"
#include "Classes/ViewControllers/Test/BLTCUnlockCountTestVC.h"
#include "Classes/ViewControllers/Test/DBListViewController.h"
#include "Classes/ViewControllers/Test/HtmlTableHelper.h"

using namespace test_tools_test;

namespace {

// The widest column title, "connectTimeInterval", is 19 narrow characters of half an em at the
// default 17 points: 161.5, rounded up to 162; seven columns of 162 + 50.
const std::string kSevenColumnsHeader = "<html><body><h3> 测试数据 </h3>" + std::string(48, ' ') +
                                        "<table border=\"1\" width = 1484.000000 cellpadding=\"10\">";
// The column order here is also the order of the cells in the record rows expected below.
// endConnectTimeInterval is a property of the record but has no column.
const std::string kTitleRow =
    "<tr><td>ID</td><td>startTimeInterval</td><td>endTimeInterval</td><td>totalTimeInterval</td>"
    "<td>connectTimeInterval</td><td>status</td><td>statusMessage</td></tr>";

// The end is the start plus 2350, so the three times agree with one another. ID is left unset;
// records stored in a fresh table show up as 1, 2 and so on.
BLTCUnlockTestModel attempt(bool ok, const std::string& message, double start = 1700000000000) {
    BLTCUnlockTestModel m;
    m.status = ok;
    m.statusMessage = message;
    m.startTimeInterval = start;
    m.endTimeInterval = start + 2350;
    m.totalTimeInterval = 2350;
    m.connectTimeInterval = 820;
    return m;
}

class UnlockCountersTest : public TestToolsTest {
  protected:
    // May be called before any screen exists and again later, since it sets up the table itself
    // and adds to the records already there. A failed assertion leaves this helper but not the
    // test that called it.
    static void store(const std::vector<BLTCUnlockTestModel>& records) {
        BLTCUnlockTestDB table;
        table.createDataBase();
        for (const auto& record : records) ASSERT_TRUE(table.insertUnlockTestModel(record));
    }
    // The header is looked for without its number, so the wait ends for any count. Both conditions
    // matter: the progress display must be gone and the sections must be drawn.
    std::shared_ptr<BLTCUnlockCountTestVC> openCounters() {
        auto counters = open<BLTCUnlockCountTestVC>("BLTCUnlockCountTestVC");
        // The table is read on a background queue; the screen shows the counts it brings.
        ui.waitUntil([&] { return !counters->xtHud() && ui.exists("开锁成功次数"); });
        ui.settle();
        return counters;
    }
    // The counters' button: the page in the web view once it has loaded.
    std::shared_ptr<DBListViewController> openPage() {
        // Null means that the button could not be tapped or that another screen came up, so
        // callers assert the result before using it.
        if (!ui.tap(BLTCUnlockCountTestVC::kShowListTitle)) return nullptr;
        auto page = std::dynamic_pointer_cast<DBListViewController>(nav->topViewController());
        if (page) ui.waitUntil([&] { return page->webVIew->state() == WebView::State::Finished; });
        ui.settle();
        return page;
    }
    // Spells a table section the way ui.dump() prints it: the header indented by four spaces, then
    // a dash before each row. Without rows just the header line is left, as for a count of 0.
    std::string section(const std::string& header, const std::vector<std::string>& rows) {
        std::string out = "    \"" + header + "\"\n";
        for (const auto& row : rows) out += "    - \"" + row + "\"\n";
        return out;
    }
};

}  // namespace

TEST_F(UnlockCountersTest, AnEmptyTableCountsNothingAndThePageHoldsTheTitleRow) {
    auto counters = openCounters();
    // The whole dump is compared, so an extra row or control on the screen would fail the test as
    // well.
    EXPECT_EQ(ui.dump(), "screen BLTCUnlockCountTestVC\n  [back]\n  \"开锁统计\"\n  table\n" +
                             section("开锁成功次数:0", {}) + section("开锁失败次数:0", {}) +
                             "  [查看数据]\n");
    auto page = openPage();
    ASSERT_TRUE(page) << ui.error();
    EXPECT_EQ(page->webVIew->html(), kSevenColumnsHeader + kTitleRow + "</table><body><html>");
    EXPECT_NE(ui.dump().find("web 测试数据 ID startTimeInterval endTimeInterval totalTimeInterval "
                             "connectTimeInterval status statusMessage\n"),
              std::string::npos)
        << ui.dump();
    EXPECT_FALSE(page->xtHud());
}

TEST_F(UnlockCountersTest, CountsByOutcomeAndMessageSortedByMessage) {
    store({attempt(true, "开锁成功,"), attempt(false, "未发现门锁,"), attempt(true, "开锁成功,"),
           attempt(true, "开锁成功,")});
    auto counters = openCounters();
    EXPECT_EQ(counters->successTime, 3u);
    EXPECT_EQ(counters->failTime, 1u);
    EXPECT_EQ(counters->modelsArray.size(), 4u);
    // A row is the message, a colon and its count. The message keeps its own trailing comma, which
    // gives "开锁成功,:3" for three equal records.
    EXPECT_NE(ui.dump().find(section("开锁成功次数:3", {"开锁成功,:3"}) +
                             section("开锁失败次数:1", {"未发现门锁,:1"})),
              std::string::npos)
        << ui.dump();

    store({attempt(false, "连接失败,b"), attempt(false, "连接失败,a")});
    // Records put straight into the table do not reach the open screen by themselves here, so the
    // load is called by hand. It ends on a background queue, hence the wait for 1 + 2 = 3
    // failures.
    counters->loadTestData();
    ui.waitUntil([&] { return counters->failTime == 3; });
    ui.settle();
    // Index 1 holds the failures. The message ending in b was stored before the one ending in a,
    // so their order here comes from sorting; 未 (U+672A) sorts before 连 (U+8FDE).
    EXPECT_EQ(counters->dataArray[1],
              (std::vector<std::string>{"未发现门锁,:1", "连接失败,a:1", "连接失败,b:1"}));
}

TEST_F(UnlockCountersTest, ThePageShowsEveryRecordInPlainNumbersWithItsTextsEscaped) {
    store({attempt(true, "开锁成功,"), attempt(false, "开锁失败,<script>&\"x'")});
    openCounters();
    auto page = openPage();
    ASSERT_TRUE(page) << ui.error();
    EXPECT_EQ(page->title(), "测试数据");
    // The times appear in full digits without an exponent or decimals, and the outcome as 1 or 0.
    // The markup characters in the second message must arrive as entities, or they would become
    // part of the page.
    EXPECT_EQ(page->webVIew->html(),
              kSevenColumnsHeader + kTitleRow +
                  "<tr><td>1</td><td>1700000000000</td><td>1700000002350</td><td>2350</td><td>820</td>"
                  "<td>1</td><td>开锁成功,</td></tr>"
                  "<tr><td>2</td><td>1700000000000</td><td>1700000002350</td><td>2350</td><td>820</td>"
                  "<td>0</td><td>开锁失败,&lt;script&gt;&amp;&quot;x&#39;</td></tr>"
                  "</table><body><html>");
    // The screen dump shows the page as a person reads it.
    EXPECT_NE(ui.dump().find("statusMessage 1 1700000000000 1700000002350 2350 820 1 开锁成功, 2 "
                             "1700000000000 1700000002350 2350 820 0 开锁失败,<script>&\"x'\n"),
              std::string::npos)
        << ui.dump();
    // Rebuilt each time it is about to appear.
    store({attempt(true, "again,")});
    // The page is rebuilt from its own array, so the new record is added there too, and
    // viewWillAppear() is called directly to set off the rebuild.
    page->modelDataArray.push_back(attempt(true, "again,"));
    page->viewWillAppear(false);
    ui.waitUntil([&] { return page->webVIew->html().find("again,") != std::string::npos; });
    // The text runs on to the end of the table, which proves that the added record is the last
    // row.
    EXPECT_NE(page->webVIew->html().find("<td>again,</td></tr></table>"), std::string::npos);
}

TEST_F(UnlockCountersTest, TheTableHelperMeasuresEscapesAndJoins) {
    HtmlTableHelper helper;
    EXPECT_EQ(helper.getTableWidth(), 0);
    EXPECT_EQ(helper.getRowStringFor({}), "<tr></tr>");
    helper.setTitleString("a<b & c", {});
    helper.addRow({});
    // Two empty rows are expected: setting a title without columns already writes one as the title
    // row, and addRow() adds the other.
    EXPECT_EQ(helper.getHtmlString(), "<html><body><h3> a&lt;b &amp; c </h3>" + std::string(48, ' ') +
                                          "<table border=\"1\" width = 0.000000 cellpadding=\"10\">"
                                          "<tr></tr><tr></tr></table><body><html>");

    helper.setTitleString("测试数据", BLTCUnlockTestModel::propertys());
    // 7 * 212 = 1484, the width written in the expected header.
    EXPECT_EQ(helper.getTableWidth(), 7 * (162 + 50));
    EXPECT_EQ(helper.headerString(), kSevenColumnsHeader);
    EXPECT_EQ(helper.bodyString, kTitleRow);  // a new title starts the body again
    // A wide title measures one em a character: two columns of "开锁成功" (68) + 50.
    helper.setTitleString("t", {"开锁成功", "ID"});
    // The widest title sets the width of both columns: four characters of 17 points make 68, so
    // the table measures 2 * 118 = 236 although "ID" needs far less.
    EXPECT_EQ(helper.getTableWidth(), 2 * (68 + 50));
}

TEST_F(UnlockCountersTest, ARecordReadsAsTextByPropertyName) {
    auto m = attempt(false, "未发现门锁,", 1700000000123.0);
    // The largest 64-bit unsigned value. Passing it through a double would round it up to
    // 18446744073709551616, so the ID has to be written as an integer.
    m.ID = 18446744073709551615u;
    // A fraction keeps its decimals while whole values such as 2350 show none.
    m.connectTimeInterval = 0.5;
    m.endConnectTimeInterval = -1;
    const std::pair<const char*, const char*> cases[] = {{"ID", "18446744073709551615"},
                                                         {"startTimeInterval", "1700000000123"},
                                                         {"endTimeInterval", "1700000002473"},
                                                         {"totalTimeInterval", "2350"},
                                                         {"connectTimeInterval", "0.5"},
                                                         {"endConnectTimeInterval", "-1"},
                                                         {"status", "0"},
                                                         {"statusMessage", "未发现门锁,"}};
    for (const auto& [property, text] : cases) EXPECT_EQ(m.textValue(property), text) << property;
    // An unknown property gives no value at all, which a caller can tell from an empty text.
    EXPECT_FALSE(m.textValue("nothing"));
}

TEST_F(UnlockCountersTest, ARecordStoredWhileTheScreenShowsIsCounted) {
    store({attempt(false, "未发现门锁,")});
    auto counters = openCounters();
    ASSERT_TRUE(ui.exists("开锁成功次数:0")) << ui.dump();
    // An opening whose chain ends after the screen came.
    auto recorder = BLTCUnlockCountTest::sharedInstance();
    // The start and the end make one attempt, and ending it stores the record. loadTestData() is
    // not called here: the open screen has to pick up the new record on its own.
    recorder->startUnlockCount();
    recorder->endUnlocCountForStatus(true, ",");
    ASSERT_TRUE(ui.waitFor("开锁成功次数:1")) << ui.dump();
    ui.settle();
    EXPECT_NE(
        ui.dump().find(section("开锁成功次数:1", {",:1"}) + section("开锁失败次数:1", {"未发现门锁,:1"})),
        std::string::npos)
        << ui.dump();
    EXPECT_FALSE(counters->xtHud());
    // One record was stored beforehand and one came from the recorder.
    EXPECT_EQ(counters->modelsArray.size(), 2u);
}
