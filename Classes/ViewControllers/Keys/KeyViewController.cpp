/*
 * Keeps the list of a lock's key holders and the button that leads to adding another. A refresh
 * runs loadData, which sends the stored session through useingKeyModel and puts the filtered reply
 * into dataArray. The table's row count, cells and taps all read that one vector, so it must be
 * refilled before each reload. Taps go back to the model, which opens the holder's details, and
 * three notifications start the same refresh.
 */
#include "Classes/ViewControllers/Keys/KeyViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Keys/CommonBasicKeyMassageViewController.h"
#include "Classes/ViewControllers/Keys/KeyListCells.h"
#include "Classes/ViewControllers/Keys/SendKeyViewController.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;
using nlohmann::json;

namespace {
// With the button's top 50 points above the tab bar, a height of 45 leaves 5 points between the
// two.
constexpr double kSendKeyButtonHeight = 45;
// The button's distance from the bottom, above the tab bar.
constexpr double kSendKeyButtonLift = 50 + TabBar::kHeight;
}  // namespace

void KeyViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    dataArray.clear();
    useingKeyModel = std::make_shared<MyUseringKeyVCModel>();
    // shared_from_this needs a screen already owned by a shared_ptr, so this cannot move into a
    // constructor.
    useingKeyModel->setCurrentViewController(shared_from_this());
    const double width = Screen::width();
    keyTableView = createListTable(
        "管理", "keyTableView", Screen::height() - NavigationController::kBarHeight - kSendKeyButtonLift - 5);
    // Adds 10 clear points above the section header, which is itself 10 points high.
    auto header = View::create({0, 0, keyTableView->frame().width(), kSectionHeaderHeight});
    header->setBackgroundColor(Color::clear());
    keyTableView->setTableHeaderView(header);

    sendKeyButton =
        addFlatButton(view(), {10, Screen::height() - kSendKeyButtonLift, width - 20, kSendKeyButtonHeight},
                      "sendKeyButton", "添加新用户");
    sendKeyButton->addTarget(selfAs<KeyViewController>(), &KeyViewController::sendAction, TouchUpInside);

    observe<KeyViewController>(kDelectKeyNotification, &KeyViewController::delectKey);
    observe<KeyViewController>(kSendKeySucessNotification, &KeyViewController::sendKey);
    observe<KeyViewController>(kChangeUserNickNameSuccessNotification,
                               &KeyViewController::changeUserNickName);
}

void KeyViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->setTabBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void KeyViewController::buttonClicked(Control&) {
    auto tabs = tabBarController();
    if (auto nav = tabs ? tabs->navigationController() : nullptr) nav->pop(true);
}

void KeyViewController::loadData() {
    const auto lockId = SaveUserDataHelp::readUserText("lock_id").value_or("");
    const auto userId = SaveUserDataHelp::readUserText("userId").value_or("");
    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
    // All four stored values must be present, though uniqueIdentification is only checked and not
    // sent.
    if (lockId.empty() || userId.empty() || token.empty() ||
        SaveUserDataHelp::readUserText("uniqueIdentification").value_or("").empty())
        return;
    useingKeyModel->gainLockListMassageDic(
        {{"access_token", token}, {"lock_id", lockId}},
        [weak = weakAs<KeyViewController>(), userId](std::optional<json> data) {
            auto self = weak.lock();
            if (!self) return;
            self->endRefreshing();
            self->dataArray.clear();
            // Drops the owner ("20") and the user's own record, so a reply of owner, user and two
            // others leaves two rows. A failed request arrives as no data, parses to no records
            // and empties the list.
            for (auto& holder : MyUseringKeyVCModel::parsegainLockListMassageWithData(data))
                if (holder->auth_type != "20" && holder->user_id != userId)
                    self->dataArray.push_back(std::move(holder));
            auto& table = *self->keyTableView;
            table.reloadData();
            for (auto* insets : {&table.contentInset, &table.scrollIndicatorInsets}) {
                insets->top = 0;
                insets->bottom = 0;
            }
        });
}

void KeyViewController::sendAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID(kSendKeyEvent);
    auto sendKey = ViewController::create<SendKeyViewController>();
    // Set before the push, so the screen has its mode before it is shown.
    sendKey->sendkeyType = 1;
    auto tabs = tabBarController();
    if (auto nav = tabs ? tabs->navigationController() : nullptr) nav->push(sendKey, true);
}

TableViewCellPtr KeyViewController::cellForRow(TableView& table, IndexPath path) {
    return listCell<ManageTableViewCell>(table, path, dataArray);
}

void KeyViewController::didSelectRow(TableView& table, IndexPath path) {
    table.deselectRow(path, false);
    // The bounds check ignores a tap whose row is no longer in the list; a negative row turns into
    // a huge unsigned number and fails it too.
    const auto row = static_cast<std::size_t>(path.row);
    if (row < dataArray.size()) useingKeyModel->tableViewSelected(dataArray[row]);
}
