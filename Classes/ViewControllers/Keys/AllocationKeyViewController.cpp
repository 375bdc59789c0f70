/*
 * Offers the locks on which the user may authorise others and passes the picked one to the
 * send-key screen. loadData asks AlloctionKeyVCModel for the rows, keeps the parsed locks in
 * dataArray and falls back to the stored list when none remain. The table reads its rows straight
 * from dataArray, so each change to it is followed by a reload. Picking a row stores the lock
 * before the next screen is made, because that screen reads the current lock from storage.
 */
#include "Classes/ViewControllers/Keys/AllocationKeyViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/KeyListCells.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
// The only page asked for: nothing loads further pages.
constexpr int kLockChoicePageSize = 500;
}  // namespace

void AllocationKeyViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // loadData uses the model without a null check, so it is created before the table is.
    alloctionVCModel = std::make_shared<AlloctionKeyVCModel>();
    alloctionVCModel->setCurrentViewController(shared_from_this());
    dataArray.clear();
    allocationKeyTableView = createListTable("授权门锁", "allocationKeyTableView",
                                             Screen::height() - NavigationController::kBarHeight);
    createHeadView();
}

void AllocationKeyViewController::createHeadView() {
    headView = ImageView::create({0, 0, Screen::width(), kHeadHeight});
    headView->name = "headView";
    auto label = headView->add<Label>(headView->bounds());
    label->setText("请选择你要授权的门锁");
    label->textColor = Color::lightGray();
    label->textAlignment = TextAlignment::Center;
    label->font = FontHelper::fontWithName(kAppFontName, 13);
    // createHeadView needs allocationKeyTableView, so viewDidLoad calls it after createListTable.
    allocationKeyTableView->setTableHeaderView(headView);
}

void AllocationKeyViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void AllocationKeyViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

// Device id, user id and token all go into the request; if one is missing or empty, nothing is
// sent.
void AllocationKeyViewController::loadData() {
    const auto device = SaveUserDataHelp::readUserText("uniqueIdentification").value_or("");
    const auto userId = SaveUserDataHelp::readUserText("userId").value_or("");
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    if (device.empty() || userId.empty() || token.empty()) return;
    const json params = {{"access_token", token},
                         {"user_id", userId},
                         {"phone_sn", device},
                         {"current_page", 0},
                         {"page_size", kLockChoicePageSize}};
    alloctionVCModel->gainLockListMassageWithDic(
        params, [weak = weakAs<AllocationKeyViewController>()](std::optional<json> rows) {
            auto self = weak.lock();
            if (!self) return;
            self->endRefreshing();
            // A failed request, a reply that is not an array and a list without a "Y" lock all end
            // as an empty array here, and each of them leads to the stored locks below.
            self->dataArray = AlloctionKeyVCModel::parsegainLockListMassageWithData(rows);
            self->allocationKeyTableView->reloadData();
            if (!self->dataArray.empty()) return;
            self->dataArray = AlloctionKeyVCModel::storedLocks();
            // The second reload is needed because the first one showed the empty server result.
            self->allocationKeyTableView->reloadData();
        });
}

TableViewCellPtr AllocationKeyViewController::cellForRow(TableView& table, IndexPath path) {
    return listCell<AllocationKeyTableViewCell>(table, path, dataArray);
}

void AllocationKeyViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    const auto row = static_cast<std::size_t>(path.row);
    // The row is checked against the present array, since dataArray is replaced whenever a reply
    // arrives.
    if (row >= dataArray.size()) return;
    // The picked lock as the current one, so that the send-key screen names it and checks its window
    // and rights.
    AlloctionKeyVCModel::saveCurrentLock(*dataArray[row]);
    auto sendKey = ViewController::create<SendKeyViewController>();
    // The type is set before the push, so it is in place when the send-key screen loads its view.
    sendKey->sendkeyType = 1;
    if (auto nav = navigationController()) nav->push(sendKey, true);
}
