// The screen layer: a list screen's dump, the driver's find, and scrolling a table with reuse.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/UIKit.h"

using namespace platform::ui;

namespace {

// Measures the screen layer on a list of 1000 rows under a virtual clock. Each benchmark builds
// the whole screen before its timed loop: the data source fills cells on request, the table sits
// in a navigation controller's root view, and a layout pass runs before anything is timed. The
// loops then dump the screen, search it by text, or move the table's offset.
class Rows : public TableViewDataSource {
  public:
    int numberOfRows(TableView&, int) override { return 1000; }
    TableViewCellPtr cellForRow(TableView& table, IndexPath p) override {
        auto cell = table.dequeueReusableCell("row");
        // A cell is created only when none can be reused, under the same identifier the lookup
        // asks for. The texts are set either way, because a reused cell still shows its former
        // row.
        if (!cell) cell = TableViewCell::create(TableViewCell::Style::Subtitle, "row");
        cell->textLabel()->setText("门锁 " + std::to_string(p.row));
        cell->detailTextLabel()->setText("管理员");
        cell->accessoryType = TableViewCell::Accessory::DisclosureIndicator;
        return cell;
    }
};

// A window with a navigation bar and a full-screen table of 1000 rows.
struct ListScreen {
    ListScreen() {
        platform::Registry::reset();
        platform::RunLoop::main().setClock(std::make_shared<platform::VirtualClock>());
        auto root = ViewController::create();
        root->setTitle("门锁列表");
        nav = NavigationController::create(root);
        window = Window::create();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        table = TableView::create(root->view()->bounds());
        table->dataSource = rows;
        root->view()->addSubview(table);
        Application::shared().layoutIfNeeded();
    }
    ~ListScreen() {
        window.reset();
        platform::Registry::reset();
    }
    // The initializer runs before the constructor's body, so the table gets a ready data source.
    // Holding it here keeps it alive as long as the screen, whatever kind of pointer the table
    // keeps.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<NavigationController> nav;
    WindowPtr window;
    TableViewPtr table;
};

}  // namespace

static void BM_DumpListScreen(benchmark::State& state) {
    ListScreen screen;
    std::size_t bytes = 0;
    for (auto _ : state) bytes += dumpScreen().size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DumpListScreen);

static void BM_DriverFindRow(benchmark::State& state) {
    ListScreen screen;
    Driver ui;
    for (auto _ : state) benchmark::DoNotOptimize(ui.find("门锁 11"));
}
BENCHMARK(BM_DriverFindRow);

static void BM_ScrollTableWithReuse(benchmark::State& state) {
    ListScreen screen;
    double y = 0;
    for (auto _ : state) {
        // The offset climbs by 30 a step up to 40020, the first value above 40000, then returns to
        // 0, so scrolling can go on for any number of iterations.
        y = y > 40000 ? 0 : y + 30;
        screen.table->setContentOffset({0, y});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScrollTableWithReuse);
