/*
 * Carries a lock list from request to display: requestFields builds the request from the stored
 * login, locksOrCache turns the answer into records, and addLockTable and lockCell show them. The
 * functions keep no state of their own; what lasts between calls lies in the user store and the
 * cache table.
 */
#include "Classes/ViewControllers/Home/OlderLockList.h"

#include "Classes/Ble/MainModel.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/DeviceListCells.h"

using namespace platform::ui;
using nlohmann::json;

namespace older_list {

std::optional<json> requestFields(std::int64_t page) {
    const auto phoneSn = SaveUserDataHelp::readUserText("uniqueIdentification");
    const auto userId = SaveUserDataHelp::readUserText("userId");
    const auto token = SaveUserDataHelp::readUserText("token");
    if (!phoneSn || phoneSn->empty() || !userId || userId->empty() || !token || token->empty())
        return std::nullopt;
    return json{
        {"access_token", *token}, {"user_id", *userId}, {"phone_sn", *phoneSn}, {"current_page", page}};
}

std::vector<std::shared_ptr<MainDataModel>> locksOrCache(const platform::Result<json>& rows) {
    // A failure is parsed as a null json, so it yields no locks and takes the same path as a reply
    // without rows.
    auto locks = MainModel::parsegainLockListMassageWithData(rows.valueOr(json()));
    if (!locks.empty()) return locks;
    MianViewLockerListDB cached;
    cached.createDataBase();
    return cached.getAllUsers();
}

TableViewPtr addLockTable(ViewController& screen, const std::string& name) {
    const double top = ViewController::kBarHeight;
    screen.automaticallyAdjustsScrollViewInsets = false;
    // The height is cut by the same amount as the top is lowered, so the table ends at the
    // screen's lower edge: a 667-point screen with a 64-point bar gives 603.
    auto table = screen.view()->add<TableView>({0, top, Screen::width(), Screen::height() - top}, name);
    table->separatorStyle = TableView::SeparatorStyle::None;
    table->setBackgroundColor(Color::clear());
    table->dataSource = screen.selfAs<TableViewDataSource>();
    table->setDelegate(screen.selfAs<TableViewDelegate>());
    return table;
}

TableViewCellPtr lockCell(TableView& table, const std::shared_ptr<MainDataModel>& lock) {
    auto cell = std::dynamic_pointer_cast<MainTableViewCell>(table.dequeueReusableCell(kLockCellID));
    if (!cell) {
        cell = MainTableViewCell::create(kLockCellID);
        cell->setBackgroundColor(Color::clear());
        cell->selectionStyle = TableViewCell::SelectionStyle::None;
    }
    // Runs for reused cells too, since they still hold the lock of the row they showed before.
    cell->setModel(lock);
    return cell;
}

void saveCurrentLock(const MainDataModel& lock) {
    SaveUserDataHelp::sharedLockDataHelper()->saveModeInfo(lock);
    SaveUserDataHelp::saveModel(lock);
}

}  // namespace older_list
