#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "Platform/UIKit/RefreshHeader.h"
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> headers;
    std::vector<ViewPtr> headerViews;  // in place of the titles, when given
    // Cells with a subtitle when one is given.
    std::string subtitle;
    std::map<IndexPath, double> heights;  // rows of a height of their own
    int made = 0;
    std::vector<IndexPath> selected, displayed, pastTheEnd;

    int numberOfSections(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRows(TableView&, int s) override { return static_cast<int>(sections[s].size()); }
    std::string titleForHeader(TableView&, int s) override {
        return s < (int)headers.size() ? headers[s] : "";
    }
    TableViewCellPtr cellForRow(TableView& table, IndexPath p) override {
        if (p.section >= static_cast<int>(sections.size()) ||
            p.row >= static_cast<int>(sections[p.section].size())) {
            pastTheEnd.push_back(p);  // a data source indexing its rows would throw here
            return nullptr;
        }
        const char* kind = subtitle.empty() ? "row" : "subtitled";
        auto cell = table.dequeueReusableCell(kind);
        if (!cell) {
            cell = TableViewCell::create(
                subtitle.empty() ? TableViewCell::Style::Default : TableViewCell::Style::Subtitle, kind);
            ++made;
        }
        cell->textLabel()->setText(sections[p.section][p.row]);
        if (!subtitle.empty()) cell->detailTextLabel()->setText(subtitle);
        cell->accessoryType = TableViewCell::Accessory::DisclosureIndicator;
        return cell;
    }
    ViewPtr viewForHeader(TableView&, int s) override {
        return s < static_cast<int>(headerViews.size()) ? headerViews[s] : nullptr;
    }
    double heightForRow(TableView&, IndexPath p) override {
        auto height = heights.find(p);
        return height == heights.end() ? -1 : height->second;
    }
    void willDisplayCell(TableView&, const TableViewCellPtr&, IndexPath p) override {
        displayed.push_back(p);
    }
    void didSelectRow(TableView&, IndexPath p) override {
        if (p.section >= static_cast<int>(sections.size()) ||
            p.row >= static_cast<int>(sections[p.section].size()))
            pastTheEnd.push_back(p);
        selected.push_back(p);
    }
};

}  // namespace

class TableViewTest : public UIKitTest {
  protected:
    void SetUp() override {
        UIKitTest::SetUp();
        auto root = ViewController::create();
        show(root);
        table = TableView::create({0, 0, 320, 220});
        table->dataSource = rows;
        table->setDelegate(rows);
        root->view()->addSubview(table);
    }
    // Ten rows of one text, 行0 to 行9.
    void tenRows() {
        rows->sections = {{}};
        for (int i = 0; i < 10; ++i) rows->sections[0].push_back("行" + std::to_string(i));
    }
    // What the dump prints of those rows, from the first to the last.
    static std::string rowLines(int first, int last) {
        std::string out;
        for (int i = first; i <= last; ++i) out += "    - \"行" + std::to_string(i) + "\" >\n";
        return out;
    }
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    TableViewPtr table;
};

TEST_F(TableViewTest, ReusesCellsWhileScrolling) {
    rows->sections = {{}};
    for (int i = 0; i < 100; ++i) rows->sections[0].push_back("row " + std::to_string(i));
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 5u);  // 220 / 44
    EXPECT_EQ(table->contentSize().height, 4400);
    for (int y = 0; y < 4000; y += 30) table->setContentOffset({0, double(y)});
    EXPECT_LE(rows->made, 7);
    EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 90}));
    EXPECT_EQ(table->cellForRow({0, 90})->textLabel()->text(), "row 90");
    EXPECT_EQ(table->cellForRow({0, 10}), nullptr);
}

TEST_F(TableViewTest, SectionsDumpAndPickARowBeyondTheScreen) {
    rows->sections = {{"门锁A", "门锁B"}, {}};
    for (int i = 0; i < 10; ++i) rows->sections[1].push_back("网关" + std::to_string(i));
    rows->headers = {"门锁", "网关"};
    table->reloadData();
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  table\n"
              "    \"门锁\"\n"
              "    - \"门锁A\" >\n"
              "    - \"门锁B\" >\n"
              "    \"网关\"\n"
              "    - \"网关0\" >\n"
              "    - \"网关1\" >\n"
              "    (8 more below)\n");
    ASSERT_TRUE(ui.pickRow("网关7")) << ui.error();
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{1, 7}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 7}));
    EXPECT_FALSE(ui.pickRow("没有"));
}

// A section's header is in the list only while it shows, as a row's cell is, and is still counted
// among what a scroll would bring into view; out of view it keeps a superview, which a screen that
// hands its header views out again reads as in use. A list that grows at its end lays out only the
// sections from the first that changed: the cells of those before stay, and it prints as when laid
// out anew.
TEST_F(TableViewTest, SectionsOutOfViewAreCountedAndAListGrownAtItsEndKeepsWhatItLaidOut) {
    for (const char* title : {"一月", "二月", "三月"}) rows->headerViews.push_back(Label::create({}, title));
    rows->sections = {
        {"行0", "行1", "行2", "行3"}, {"行4", "行5", "行6", "行7"}, {"行8", "行9", "行10", "行11"}};
    table->reloadData();
    const auto inList = [&](int section) {
        auto up = rows->headerViews[section]->superview();
        EXPECT_TRUE(up) << "section " << section;
        return up == table;
    };
    table->setContentOffset({0, 220});  // 二月's header just above, 三月's in view
    EXPECT_EQ(ui.dump(),
              "screen ViewController\n"
              "  table\n"
              "    (6 more above)\n" +
                  rowLines(4, 7) + "    \"三月\"\n    - \"行8\" >\n    (3 more below)\n");
    EXPECT_FALSE(inList(0));
    EXPECT_FALSE(inList(1));
    EXPECT_TRUE(inList(2));

    const auto kept = table->cellForRow({1, 1});
    const auto displayed = rows->displayed.size();
    rows->sections[2].push_back("行12");
    rows->sections.push_back({"行13"});
    rows->headerViews.push_back(Label::create({}, "四月"));
    table->reloadSectionsFrom(2);
    const auto grown = ui.dump();
    EXPECT_EQ(table->cellForRow({1, 1}), kept);
    for (std::size_t i = displayed; i < rows->displayed.size(); ++i)
        EXPECT_GE(rows->displayed[i].section, 2) << "a section before the first changed is not asked again";
    table->reloadData();
    EXPECT_EQ(ui.dump(), grown);
    EXPECT_NE(grown.find("(6 more below)"), std::string::npos) << grown;

    table->setContentOffset({0, 0});
    EXPECT_TRUE(inList(0));
    EXPECT_FALSE(inList(2));
    rows->sections.clear();
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_FALSE(rows->headerViews[0]->superview()) << "a section gone lets its view go";
}

// A row partly in view prints what of it shows; one whose texts lie wholly out of view, its arrow
// alone in view, counts among what a scroll would bring into view rather than print a bare "-". Cut
// by the window's edge instead, a list that holds all its rows in its frame has nothing to scroll to.
TEST_F(TableViewTest, ARowPartlyInViewPrintsItsTextOrCountsOutOfView) {
    rows->subtitle = "副标题";
    rows->sections = {{"行0", "行1", "行2", "行3", "行4", "行5"}};
    std::string fourRows;
    for (int i = 0; i < 4; ++i) fourRows += "    - > \"行" + std::to_string(i) + "\" \"副标题\"\n";
    const struct {
        double inView;  // of the list: row 4 starts at 176, its title 2 points lower, its subtitle at 198
        std::string rows;
        std::string marker;  // when the list's own edge cuts it
    } cases[] = {
        {177, fourRows, "    (2 more below)\n"},
        {190, fourRows + "    - > \"行4\"\n", "    (1 more below)\n"},
        {200, fourRows + "    - > \"行4\" \"副标题\"\n", "    (1 more below)\n"},
    };
    for (const auto& c : cases) {
        table->setFrame({0, 0, 320, c.inView});
        table->reloadData();
        EXPECT_EQ(ui.dump(), "screen ViewController\n  table\n" + c.rows + c.marker) << c.inView;
        table->setFrame({0, Screen::height() - c.inView, 320, 400});
        table->reloadData();
        EXPECT_EQ(ui.dump(), "screen ViewController\n  table\n" + c.rows) << c.inView << ", the window's edge";
    }
}

TEST_F(TableViewTest, PullToRefreshRunsTheRefreshControl) {
    rows->sections = {{"a"}};
    auto refresh = RefreshControl::create();
    int pulls = 0;
    refresh->addTarget([&](Control&) { ++pulls; }, ValueChanged);
    table->addRefreshControl(refresh);
    ASSERT_TRUE(ui.pullToRefresh()) << ui.error();
    EXPECT_EQ(pulls, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    ASSERT_TRUE(ui.pullToRefresh());  // already refreshing: no second load
    EXPECT_EQ(pulls, 1);
    refresh->endRefreshing();
    ASSERT_TRUE(ui.pullToRefresh());
    EXPECT_EQ(pulls, 2);
}

TEST_F(TableViewTest, TheLoadMoreFooterRunsAtTheEnd) {
    rows->sections = {{}};
    for (int i = 0; i < 20; ++i) rows->sections[0].push_back("row " + std::to_string(i));
    auto more = RefreshControl::create(RefreshControl::Edge::Bottom);
    int loads = 0;
    more->addTarget([&](Control&) { ++loads; }, ValueChanged);
    table->addRefreshControl(more);
    table->reloadData();
    table->dragBy(-200);
    EXPECT_EQ(loads, 0);
    table->dragBy(-2000);
    EXPECT_EQ(loads, 1);
}

TEST_F(TableViewTest, ARowIsTappedThroughAViewOfItsOwnOverItsLabel) {
    rows->sections = {{"门锁A", "门锁B"}};
    table->reloadData();
    ui.settle();
    // A ripple over the whole row passes its touches on to the row.
    auto cell = table->cellForRow({0, 1});
    auto ripple = View::create(cell->bounds());
    cell->contentView()->addSubview(ripple);
    ASSERT_TRUE(ui.tap("门锁B")) << ui.error();
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 1}}));
    // A control over the label takes the touch for itself.
    ripple->removeFromSuperview();
    cell->contentView()->addSubview(Button::create(Button::Type::Custom, cell->bounds()));
    EXPECT_FALSE(ui.tap("门锁B"));
    EXPECT_EQ(rows->selected.size(), 1u);
}

// The rows go before the table is told, and something lays the table out before the reload: the
// table asks the data source for its counts and only for rows that are still there.
TEST_F(TableViewTest, ALayoutBeforeTheReloadAsksOnlyForRowsStillThere) {
    auto header = RefreshHeader::create([] {});
    table->addRefreshControl(header);
    const std::pair<const char*, std::function<void()>> passes[] = {
        {"the refresh ends", [&] { header->endRefreshing(); }},
        {"a scroll", [&] { table->setContentOffset({0, 12}); }},
        {"a resize", [&] { table->setFrame({0, 0, 300, 200}); }},
        {"a tap on a row that went", [&] { (void)ui.tap("row 3"); }},
    };
    for (const auto& [name, pass] : passes) {
        rows->sections = {{"row 0", "row 1", "row 2", "row 3"}, {"row 4"}};
        table->setFrame({0, 0, 320, 220});
        table->reloadData();
        header->beginRefreshing();
        ui.settle();
        rows->sections = {{"row 0"}};
        pass();
        table->layoutIfNeeded();
        EXPECT_EQ(rows->pastTheEnd, std::vector<IndexPath>{}) << name;
        EXPECT_EQ(table->numberOfSections(), 1) << name;
        EXPECT_EQ(table->numberOfRows(0), 1) << name;
        EXPECT_EQ(table->indexPathsForVisibleRows(), std::vector<IndexPath>{IndexPath{}}) << name;
        rows->pastTheEnd.clear();
        rows->selected.clear();
        header->endRefreshing();
    }
}

// Rows scrolled under a bar drawn in front of the list are out of view and counted so, when a scroll
// brings them out; a row only partly under it, or under a bar that lets it show through or lies
// behind the list, still shows.
TEST_F(TableViewTest, RowsWhollyUnderAnOpaqueBarInFrontAreCountedOutOfView) {
    tenRows();
    struct Case {
        const char* what;
        std::function<ViewPtr()> bar;
        bool behind;
        std::string rowsShown;
    };
    const auto opaque = [](Rect frame) {
        return [frame] {
            auto bar = View::create(frame);
            bar->setBackgroundColor(Color::white());
            return bar;
        };
    };
    const std::vector<Case> cases = {
        // Row 0 never comes out from under it: the list's top lies under the bar.
        {"an opaque bar at the top", opaque({0, 0, 320, 64}), false,
         "    (2 more above)\n" + rowLines(3, 6) + "    (3 more below)\n"},
        {"an opaque bar behind the list", opaque({0, 0, 320, 64}), true,
         "    (2 more above)\n" + rowLines(2, 6) + "    (3 more below)\n"},
        {"a clear bar", [] { return View::create({0, 0, 320, 64}); }, false,
         "    (2 more above)\n" + rowLines(2, 6) + "    (3 more below)\n"},
        {"a half-transparent bar",
         [&opaque] {
             auto bar = opaque({0, 0, 320, 64})();
             bar->setAlpha(0.5);
             return bar;
         },
         false, "    (2 more above)\n" + rowLines(2, 6) + "    (3 more below)\n"},
        {"an opaque view that is no bar (not across the window)", opaque({0, 0, 200, 64}), false,
         "    (2 more above)\n" + rowLines(2, 6) + "    (3 more below)\n"},
        {"an opaque tab bar over the list's last row",
         [] {
             auto tabs = View::make<TabBar>({0, 176, 320, 49});
             tabs->style.translucent = false;
             return tabs;
         },
         // Nor row 9 from under this one: at the list's end it lies where row 6 lies now.
         false, "    (2 more above)\n" + rowLines(2, 5) + "    (3 more below)\n"},
        // The bar a navigation controller shows by default: the screen shows through it.
        {"a translucent navigation bar of no colour", [] { return View::make<NavigationBar>({0, 0, 320, 64}); },
         false, "    (2 more above)\n" + rowLines(2, 6) + "    (3 more below)\n"},
    };
    auto root = table->superview();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table->reloadData();
        table->setContentOffset({0, 88});  // rows 2 to 6 lie in the list's frame, row 2 at its top
        auto bar = c.bar();
        if (c.behind)
            root->insertSubview(bar, 0);
        else
            root->addSubview(bar);
        const std::string tabs = dynamic_cast<TabBar*>(bar.get()) ? "  tabs:\n" : "";
        const std::string nav = dynamic_cast<NavigationBar*>(bar.get()) ? "  nav:\n" : "";
        EXPECT_EQ(ui.dump(), "screen ViewController\n  table\n" + c.rowsShown + nav + tabs);
        bar->removeFromSuperview();
    }
}

// What the dump prints as a row can be tapped, and a row it counts out of view cannot: a list below a
// screen's own bar clips its rows at its top, and a list running under a bar in front of it loses the
// part the bar hides (a finger aims at what shows of the row).
TEST_F(TableViewTest, EveryRowPrintedCanBeTappedAndNoOther) {
    tenRows();
    auto root = table->superview();
    auto bar = View::create({0, 0, 320, 64});
    bar->setBackgroundColor(Color::white());
    bar->userInteractionEnabled = true;  // a screen's own bar holds its buttons
    struct Layout {
        const char* what;
        Rect frame;
        bool barInFront;
    };
    for (const auto& layout : {Layout{"a list below the bar, drawn after it", {0, 64, 320, 220}, false},
                               Layout{"a list under the bar", {0, 0, 320, 220}, true}}) {
        table->setFrame(layout.frame);
        if (layout.barInFront)
            root->addSubview(bar);
        else
            root->insertSubview(bar, 0);
        table->reloadData();
        for (double offset = 0; offset <= 200; offset += 7) {
            table->setContentOffset({0, offset});
            const auto dump = ui.dump();
            for (int i = 0; i < 10; ++i) {
                const auto text = "行" + std::to_string(i);
                table->setContentOffset({0, offset});
                // A tapped row prints selected ("* ").
                EXPECT_EQ(ui.tap(text), dump.find(" \"" + text + "\" >") != std::string::npos)
                    << layout.what << ", offset " << offset << ", " << text << ": " << ui.error() << "\n"
                    << dump;
            }
        }
        bar->removeFromSuperview();
    }
}

namespace {

// A list's header with a button and a caption side by side, as a members list has.
ViewPtr headerOfButtons() {
    auto header = View::create({0, 0, 320, 60});
    auto button = header->add<Button>({10, 10, 140, 40}, "addMemberButton");
    button->setTitle("添加家庭成员");
    header->add<Label>({170, 20, 140, 20})->setText("添加门卡");
    return header;
}

// The lines of a dump less what lists say of what lies out of view.
std::set<std::string> linesShown(const std::string& dump) {
    std::set<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.find(" more above)") == std::string::npos && line.find(" more below)") == std::string::npos &&
            line.find("(more ") == std::string::npos)
            lines.insert(line);
    return lines;
}

// Whether a line, or all of it that a row cut at the list's edge prints (its words in order), shows
// among the lines.
bool shownWithin(const std::string& line, const std::set<std::string>& lines) {
    const auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;) out.push_back(word);
        return out;
    };
    const auto part = words(line);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& shown) {
        std::size_t matched = 0;
        for (const auto& word : words(shown))
            if (matched < part.size() && word == part[matched]) ++matched;
        return matched == part.size();
    });
}

}  // namespace

// A list marks what a scroll of it would bring into view and nothing else: its rows, its header and
// footer and the captions among its rows (a line each, as printed), or the rest of a row cut off at
// its edge; a row of no height and a list that takes no scroll bring nothing.
TEST_F(TableViewTest, AMarkerTellsWhatAScrollOfTheListWouldBringIntoView) {
    struct Case {
        const char* what;
        std::function<void()> arrange;  // after ten rows are set
        double offset;
        std::string rowsShown;
    };
    const std::vector<Case> cases = {
        {"a row of no height among the first",
         [&] {
             rows->sections[0] = {"行0", "行1", "行2"};
             rows->heights = {{{0, 1}, 0}};
         },
         0, "    - \"行0\" >\n    - \"行2\" >\n"},
        {"a list that takes no scroll", [&] { table->scrollEnabled = false; }, 0, rowLines(0, 4)},
        {"the header scrolled away", [&] { table->setTableHeaderView(headerOfButtons()); }, 60,
         "    (2 more above)\n" + rowLines(0, 4) + "    (5 more below)\n"},
        {"the header in view", [&] { table->setTableHeaderView(headerOfButtons()); }, 0,
         "    [添加家庭成员]\n    \"添加门卡\"\n" + rowLines(0, 3) + "    (6 more below)\n"},
        {"a caption below the rows",
         [&] {
             rows->sections[0].resize(4);
             auto footer = View::create({0, 0, 320, 60});
             footer->add<Label>({15, 50, 290, 10})->setText("没有更多了");
             table->setTableFooterView(footer);
         },
         0, rowLines(0, 3) + "    (1 more below)\n"},
        // Below the rows lies only blank space; the footer that loads the next page prints nothing,
        // yet a drag to it brings rows.
        {"rows a drag to the end loads",
         [&] {
             rows->sections[0].resize(5);
             table->setTableFooterView(View::create({0, 0, 320, 20}));
             table->addRefreshControl(RefreshAutoFooter::create([] {}));
         },
         0, rowLines(0, 4) + "    (more below)\n"},
        {"blank space below the rows",
         [&] {
             rows->sections[0].resize(5);
             table->setTableFooterView(View::create({0, 0, 320, 20}));
         },
         0, rowLines(0, 4)},
        {"a row's title cut off at the top",
         [&] {
             rows->subtitle = "副标题";
             rows->sections[0].resize(6);
         },
         24, "    (more above)\n    - > \"副标题\"\n" +
                 [] {
                     std::string out;
                     for (int i = 1; i <= 5; ++i) out += "    - > \"行" + std::to_string(i) + "\" \"副标题\"\n";
                     return out;
                 }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tenRows();
        rows->heights.clear();
        rows->subtitle.clear();
        table->scrollEnabled = true;
        table->setTableHeaderView(nullptr);
        table->setTableFooterView(nullptr);
        table->removeRefreshControl(RefreshControl::Edge::Bottom);
        c.arrange();
        table->reloadData();
        table->setContentOffset({0, c.offset});
        EXPECT_EQ(ui.dump(), "screen ViewController\n  table\n" + c.rowsShown);
    }
}

// Wherever the list stands, it marks above (below) exactly when some scroll up (down) brings a line
// into view that it does not print: the marker and a finger agree.
TEST_F(TableViewTest, AMarkerShowsExactlyWhenAScrollBringsSomethingIntoView) {
    struct Layout {
        const char* what;
        std::function<void()> arrange;
    };
    const Layout layouts[] = {
        {"a header, rows of two texts and a caption below them",
         [&] {
             rows->subtitle = "副标题";
             table->setTableHeaderView(headerOfButtons());
             auto footer = View::create({0, 0, 320, 80});
             footer->add<Label>({15, 40, 290, 20})->setText("没有更多了");
             table->setTableFooterView(footer);
         }},
        {"rows of no height among them", [&] { rows->heights = {{{0, 2}, 0}, {{0, 7}, 0}, {{0, 9}, 0}}; }},
        {"an opaque bar in front of the list's top",
         [&] {
             auto bar = table->superview()->add<View>({0, 0, 320, 64});
             bar->setBackgroundColor(Color::white());
         }},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        rows->subtitle.clear();
        rows->heights.clear();
        table->setTableHeaderView(nullptr);
        table->setTableFooterView(nullptr);
        tenRows();
        layout.arrange();
        table->reloadData();
        table->layoutIfNeeded();
        const double end = table->contentSize().height - table->bounds().height();
        std::vector<std::pair<double, std::set<std::string>>> seen;
        for (double offset = 0; offset <= end + 0.5; offset += 2) {
            table->setContentOffset({0, std::min(offset, end)});
            seen.push_back({std::min(offset, end), linesShown(ui.dump())});
        }
        for (double offset = 0; offset <= end; offset += 9) {
            table->setContentOffset({0, offset});
            const auto dump = ui.dump();
            const auto now = linesShown(dump);
            std::string above, below;  // a line a scroll that way brings, and where
            for (const auto& [at, lines] : seen)
                for (const auto& line : lines)
                    if (!shownWithin(line, now)) (at < offset ? above : below) = line + " at " + std::to_string(at);
            EXPECT_EQ(dump.find("more above)") != std::string::npos, !above.empty())
                << "offset " << offset << ": " << above << "\n" << dump;
            EXPECT_EQ(dump.find("more below)") != std::string::npos, !below.empty())
                << "offset " << offset << ": " << below << "\n" << dump;
        }
    }
}

// A tap, a typing or a choice of what a list has scrolled out of view says so and how to bring it
// back; a text no view holds names the lines the lists hold out of view.
TEST_F(TableViewTest, WhatAListHoldsOutOfViewIsToldWithTheScrollThatBringsItBack) {
    tenRows();
    table->setTableHeaderView(headerOfButtons());
    auto footer = View::create({0, 0, 320, 260});
    footer->add<TextField>({15, 5, 290, 30}, "remarkField");
    auto picker = footer->add<PickerView>({0, 40, 320, 216}, "cityPicker");
    struct Cities : PickerViewDataSource, PickerViewDelegate {
        int numberOfComponents(PickerView&) override { return 1; }
        int numberOfRows(PickerView&, int) override { return 2; }
        std::string titleForRow(PickerView&, int row, int) override { return row ? "上海" : "北京"; }
    };
    auto cities = std::make_shared<Cities>();
    picker->dataSource = cities;
    picker->delegate = cities;
    picker->reloadAllComponents();
    table->setTableFooterView(footer);
    table->reloadData();
    table->setContentOffset({0, 60});  // the header just out of view above, the footer far below
    struct Case {
        const char* what;
        std::function<bool()> act;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a tap on the header's button", [&] { return ui.tap("添加家庭成员"); },
         "\"添加家庭成员\" is scrolled out of view above: scroll up, or scroll 添加家庭成员"},
        {"a tap on its caption", [&] { return ui.tap("添加门卡"); },
         "\"添加门卡\" is scrolled out of view above: scroll up, or scroll 添加门卡"},
        {"a typing into the footer's field", [&] { return ui.type("remarkField", "门口"); },
         "\"remarkField\" is scrolled out of view below: scroll down, or scroll remarkField"},
        {"a choice on the footer's picker", [&] { return ui.choose("上海"); },
         "no picker that shows offers \"上海\"; one is scrolled out of view below: scroll down, or scroll "
         "cityPicker"},
        {"a tap on a row not laid out", [&] { return ui.tap("行9"); },
         "nothing shows \"行9\"; a list holds 2 more above and 7 more below: scroll up or scroll down, or "
         "scroll 行9 to look for it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.act());
        EXPECT_EQ(ui.error(), c.error);
    }
    // Scrolled back into view, each is reached.
    table->setContentOffset({0, 0});
    EXPECT_TRUE(ui.tap("添加家庭成员")) << ui.error();
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
    EXPECT_TRUE(ui.choose("上海")) << ui.error();
}
