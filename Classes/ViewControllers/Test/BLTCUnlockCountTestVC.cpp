/*
 * Reads the stored unlock attempts into a holder shared by a background block and its completion,
 * tallies them there, and moves the result into the fields the table callbacks read. Loading runs
 * once when the view is built and again on each stored-record notification, and a running load
 * number decides which completion may write. The records behind the newest counts are kept as
 * well, so the button can pass them to the list screen without reading the table again.
 */
#include "Classes/ViewControllers/Test/BLTCUnlockCountTestVC.h"

#include <map>
#include <memory>

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/RecordTables.h"
#include "Classes/Domain/BLTCUnlockCountTest.h"
#include "Classes/ViewControllers/Test/DBListViewController.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using namespace test_tools;

namespace {

// Height kept free under the table for the button, which is 40 high with 10 above and 10 below it.
constexpr double kShowListBarHeight = 60;

// What the background read hands to the screen.
struct UnlockCounts {
    std::vector<BLTCUnlockTestModel> models;
    std::vector<std::vector<std::string>> rows{{}, {}};
    std::uint64_t successes = 0, failures = 0;
};

// Runs on the background queue, so it works on its own table object and the holder passed in and
// touches nothing of the screen.
void countRecords(UnlockCounts& counts) {
    BLTCUnlockTestDB table;
    table.createDataBase();
    counts.models = table.getAllKeyCommands();
    // Index 0 takes successes and index 1 failures, matching the section numbers; the ordered map
    // gives each section its sorting.
    std::map<std::string, std::uint64_t> byMessage[2];
    for (const auto& record : counts.models) {
        // Two successes with message "ok" and one failure with "timeout" give the rows "ok:2" and
        // "timeout:1", with totals 2 and 1.
        ++byMessage[record.status ? 0 : 1][record.statusMessage];
        ++(record.status ? counts.successes : counts.failures);
    }
    for (int kind = 0; kind < 2; ++kind)
        for (const auto& [message, count] : byMessage[kind])
            counts.rows[static_cast<std::size_t>(kind)].push_back(message + ":" + std::to_string(count));
}

}  // namespace

void BLTCUnlockCountTestVC::viewDidLoad() {
    TestToolViewController::viewDidLoad();
    auto frame = contentFrame();
    tableView = view()->add<TableView>({0, frame.y(), frame.width(), frame.height() - kShowListBarHeight},
                                       "tableView");
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    showDBListButton = view()->add<Button>(
        {20, Screen::height() - kShowListBarHeight + 10, Screen::width() - 40, 40}, "showDBListButton");
    showDBListButton->setTitle(kShowListTitle);
    showDBListButton->setTitleColor(Color::black());
    showDBListButton->layer()->borderWidth = 0.5;
    showDBListButton->layer()->borderColor = Color::black();
    showDBListButton->layer()->cornerRadius = 3;
    showDBListButton->addTarget(selfAs<BLTCUnlockCountTestVC>(), &BLTCUnlockCountTestVC::showDBList,
                                TouchUpInside);
    // An opening still in its chain when the screen came is stored later: count again then.
    observe(BLTCUnlockCountTest::kStoredNotification, &BLTCUnlockCountTestVC::loadTestData);
    // The observer is registered before this first count, so a record stored while it runs starts
    // another.
    loadTestData();
}

void BLTCUnlockCountTestVC::loadTestData() {
    dataArray = {{}, {}};
    showHUB();
    successTime = 0;
    failTime = 0;
    auto counts = std::make_shared<UnlockCounts>();
    // Numbers this read. If a second load starts before the first completes, loads_ is 2, the
    // completion holding 1 returns early, and the busy indicator stays until the second one
    // delivers.
    const unsigned load = ++loads_;
    platform::dispatch::async_background([counts] { countRecords(*counts); },
                                         [weak = weakAs<BLTCUnlockCountTestVC>(), counts, load] {
                                             auto self = weak.lock();
                                             // A newer read brings newer counts.
                                             if (!self || load != self->loads_) return;
                                             // The background block has finished with the holder
                                             // by now, so its vectors can be moved out rather than
                                             // copied.
                                             self->modelsArray = std::move(counts->models);
                                             self->dataArray = std::move(counts->rows);
                                             self->successTime = counts->successes;
                                             self->failTime = counts->failures;
                                             if (self->tableView) self->tableView->reloadData();
                                             self->hideHUB();
                                         });
}

// Hands over a copy of the records from the last finished count, so a later count does not change
// an opened list; before the first one finishes, that list is empty.
void BLTCUnlockCountTestVC::showDBList(Control&) {
    auto list = ViewController::create<DBListViewController>();
    list->modelDataArray = modelsArray;
    list->modelPropertys = BLTCUnlockTestModel::propertys();
    if (auto nav = navigationController()) nav->push(list, true);
}

TableViewCellPtr BLTCUnlockCountTestVC::cellForRow(TableView& table, IndexPath path) {
    return textCell(table, dataArray, path, TextAlignment::Left, 0);
}

std::string BLTCUnlockCountTestVC::titleForHeader(TableView&, int section) {
    return section == 0 ? "开锁成功次数:" + std::to_string(successTime)
                        : "开锁失败次数:" + std::to_string(failTime);
}

ViewPtr BLTCUnlockCountTestVC::viewForFooter(TableView& table, int) {
    return clearSectionView(table, 10);
}
