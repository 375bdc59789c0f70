/*
 * Supplies the rows, the bar and the two dialogs of the inherited personal centre. Each row is one
 * JSON object that carries both what its cell shows and the class name that rowWillOpen compares
 * to pick a statistics event. The nickname and the upload's token are read from the store when
 * they are needed, not kept in the screen.
 */
#include "Classes/ViewControllers/Account/PeopleCenterViewController.h"

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/SoftwareUpgradeTableViewCell.h"
#include "Platform/UIKit/Alerts.h"

using namespace platform::ui;
using nlohmann::json;

void PeopleCenterViewController::viewDidLoad() {
    UserCentreViewController::viewDidLoad();
    navBarView = createBarbuttonWithLeftImgName("navBar_left_back", kSignOut, kTitle, true);
    navBarView->name = "navBarView";
}

void PeopleCenterViewController::viewWillAppear(bool animated) {
    UserCentreViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

// The whole list is replaced, so calling this again refreshes the nickname without doubling the
// rows. The table is reloaded after the assignment because its cells read from dataArray.
void PeopleCenterViewController::addData() {
    dataArray = {
        {{"imgName", "setting_change"}, {"text", "个人设置"}, {"Controller", "PeopleSettingViewController"}},
        {{"imgName", "setting_aiffem_passWord"},
         {"text", "更改登录密码"},
         {"Controller", "ChangePassWordViewController"}},
        {{"imgName", "setting_soft_upgrade"}, {"text", "关于"}, {"Controller", "AboutViewController"}},
    };
    headerLabel->setText(SaveUserDataHelp::readUserText("nickName").value_or(""));
    tableView->reloadData();
}

TableViewCellPtr PeopleCenterViewController::cellForRow(TableView& table, IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<SoftwareUpgradeTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    // The cast gives null both when no cell waits for reuse and when the waiting one has another
    // type; either way a new cell is made. The settings below are applied to reused cells too.
    if (!cell) cell = SoftwareUpgradeTableViewCell::create(kCellIdentifier, TableViewCell::Style::Subtitle);
    cell->setBackgroundColor(Color::clear());
    cell->setIsHide(false);
    cell->setHaveColor(false);
    cell->selectionStyle = TableViewCell::SelectionStyle::None;
    cell->setDataModel(dataArray.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

void PeopleCenterViewController::rowWillOpen(const json& row) {
    // A row without the key yields an empty name and logs nothing. The about row has a name but no
    // event, so it opens unlogged.
    const auto name = row.value("Controller", "");
    if (name == "PeopleSettingViewController") StatisticsHelper::clickLogEventWithEventID("050201");
    if (name == "ChangePassWordViewController") StatisticsHelper::clickLogEventWithEventID("050301");
}

std::vector<std::pair<std::string, std::string>> PeopleCenterViewController::uploadFields() const {
    // Without a stored token the field is still sent, with an empty value.
    return {{"access_token", SaveUserDataHelp::readUserText("token").value_or("")}};
}

void PeopleCenterViewController::tapaction() {
    auto sheet = AlertController::create("", "", AlertController::Style::ActionSheet);
    // The handlers hold the screen weakly, so a choice made after it has gone does nothing.
    auto weak = weakAs<PeopleCenterViewController>();
    sheet->addAction(AlertAction::make(AlertViewHelp::kCancel, AlertAction::Style::Cancel));
    sheet->addAction(
        AlertAction::make(user_centre::kTakePhoto, AlertAction::Style::Default, [weak](AlertAction&) {
            if (auto self = weak.lock()) self->takePhoto();
        }));
    sheet->addAction(
        AlertAction::make(user_centre::kPickPhoto, AlertAction::Style::Default, [weak](AlertAction&) {
            if (auto self = weak.lock()) self->LocalPhoto();
        }));
    present(sheet, true);
}

void PeopleCenterViewController::rigthBarAction(Control&) {
    // Logged at the tap, before the question is answered, so cancelled sign-outs are counted as
    // well.
    StatisticsHelper::clickLogEventWithEventID("050601");
    presentAlertWhenPossible("温馨提示", kSignOutQuestion, {AlertViewHelp::kCancel, AlertViewHelp::kButton},
                             -1, [](int button) {
                                 // The user's answer ends the session in force when given, even one
                                 // a silent sign-in renewed meanwhile: not a drop bound to it.
                                 if (button == 1) TokenVaild::create()->backToRootViewController();
                             });
}

void PeopleCenterViewController::buttonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}
