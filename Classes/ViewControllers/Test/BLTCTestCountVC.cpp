/*
 * Shows the test screens as a menu of class names and opens the tapped one by name. dataArray
 * supplies both the row texts and the names passed to ScreenMakers, so a renamed screen must be
 * renamed here too. The chosen lock travels along as options where the screen takes them.
 */
#include "Classes/ViewControllers/Test/BLTCTestCountVC.h"

#include "Classes/Core/Screens/ScreenMakers.h"

using namespace platform::ui;
using namespace test_tools;
using nlohmann::json;

namespace {

// One header for each section of dataArray, in the same order; titleForHeader's bound of 2 must
// grow with them.
const char* const kTestMenuHeaders[] = {"指令测试", "附加测试"};

}  // namespace

std::shared_ptr<BLTCTestCountVC> BLTCTestCountVC::fromOptions(const json& options) {
    auto menu = ViewController::create<BLTCTestCountVC>();
    menu->setDataModel(lockFromOptions(options));
    return menu;
}

void BLTCTestCountVC::viewDidLoad() {
    TestToolViewController::viewDidLoad();
    tableView = view()->add<TableView>(contentFrame(), "tableView");
    tableView->dataSource = selfAs<TableViewDataSource>();
    tableView->setDelegate(selfAs<TableViewDelegate>());
    loadData();
}

void BLTCTestCountVC::loadData() {
    dataArray = {{kHistoryScreen},
                 {"BLTCUnlockCountTestVC", "AutoUnlockVC", kFirmwareScreen, "InstallerBandLockInfoVC"}};
    if (tableView) tableView->reloadData();
}

// The firmware screen gets the lock's number and id, with an absent one sent as empty text; the
// history screen gets the record's text values. Other names, such as "AutoUnlockVC", get an empty
// object, as does every screen when no lock is set.
json BLTCTestCountVC::optionsForScreen(const std::string& className) const {
    json options = json::object();
    if (!dataModel_) return options;
    if (className == kFirmwareScreen) {
        options["ipString"] = dataModel_->lock_no.value_or("");
        options["lockId"] = dataModel_->Id.value_or("");
    } else if (className == kHistoryScreen) {
        options["dataModel"] = dataModel_->textValues();
    }
    return options;
}

TableViewCellPtr BLTCTestCountVC::cellForRow(TableView& table, IndexPath path) {
    return textCell(table, dataArray, path, TextAlignment::Center);
}

std::string BLTCTestCountVC::titleForHeader(TableView&, int section) {
    return section >= 0 && section < 2 ? kTestMenuHeaders[section] : "";
}

ViewPtr BLTCTestCountVC::viewForFooter(TableView& table, int) {
    return clearSectionView(table, 10);
}

void BLTCTestCountVC::didSelectRow(TableView& table, IndexPath path) {
    const auto& name =
        dataArray.at(static_cast<std::size_t>(path.section)).at(static_cast<std::size_t>(path.row));
    // Asked first, so an unregistered name is not passed to make. Such a row, or one whose maker
    // returns null, is just deselected and the menu stays.
    auto screen = ScreenMakers::has(name) ? ScreenMakers::make(name, optionsForScreen(name)) : nullptr;
    if (!screen) {
        table.deselectRow(path, false);
        return;
    }
    if (auto nav = navigationController()) nav->push(screen, true);
    table.deselectRow(path, true);
}
