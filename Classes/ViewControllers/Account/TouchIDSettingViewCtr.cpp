/*
 * Shows the fingerprint switch and turns the user's change into a stored setting. The toggle moves
 * before anything is decided, so the paths that refuse or fail call initData, which reads the
 * manager again and redraws the row.
 */
#include "Classes/ViewControllers/Account/TouchIDSettingViewCtr.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Security/TouchIDManager.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Controls.h"

using namespace platform::ui;
using nlohmann::json;

void TouchIDSettingViewCtr::viewDidLoad() {
    SafeSettingListViewController::viewDidLoad();
    initData();
}

void TouchIDSettingViewCtr::initData() {
    // Assigning the whole list keeps it at one row however often it is rebuilt.
    dataArray = {{{"centerText", kRowText},
                  {"switch_status", TouchIDManager::sharedInstance().securityVerifyStatusOpen()}}};
    tableView->reloadData();
}

TableViewCellPtr TouchIDSettingViewCtr::cellForRow(TableView& table, IndexPath indexPath) {
    auto toggle = Switch::create({0, 0, 51, 31});
    toggle->name = "touchIDSwitch";
    toggle->tag = indexPath.row + kSwitchTagBase;
    toggle->addTarget(selfAs<TouchIDSettingViewCtr>(), &TouchIDSettingViewCtr::switchAction, ValueChanged);
    auto cell = rowCell(table, indexPath, toggle);
    cell->setAddPaperEffect(false);
    // The state comes from the row built by initData, so a redraw undoes a toggle the manager did
    // not accept.
    toggle->setOn(dataArray.at(static_cast<std::size_t>(indexPath.row)).value("switch_status", false), true);
    return cell;
}

void TouchIDSettingViewCtr::switchAction(Control& sender) {
    auto& manager = TouchIDManager::sharedInstance();
    auto weak = weakAs<TouchIDSettingViewCtr>();
    auto* toggle = dynamic_cast<Switch*>(&sender);
    if (!toggle) return;
    if (toggle->isOn()) {
        if (!manager.setSecurityVerifyStatusOpen(true)) return notStored();
        // With the switch still reading off and no finger enrolled, the alert explains why, and
        // closing it puts the toggle back.
        if (manager.securityVerifyStatusOpen() || manager.touchIDstatu() != TouchIDManager::kNotEnrolled)
            return;
        presentAlertWhenPossible(kNotEnrolledTitle, "", {"确定"}, 0, [weak](int) {
            if (auto self = weak.lock()) self->initData();
        });
        return;
    }
    // Turning off needs a passed check first. If it fails, the stored setting stays and initData
    // shows the switch on again.
    manager.touchIDSecurityVerify([weak](platform::Status passed) {
        auto self = weak.lock();
        // The screen is tested last, so a passed check is stored even when the user has already
        // left; only the message needs the screen.
        if (passed && !TouchIDManager::sharedInstance().setSecurityVerifyStatusOpen(false) && self)
            return self->notStored();
        if (self) self->initData();
    });
}

void TouchIDSettingViewCtr::notStored() {
    // The toggle is put back when the alert is answered, not before.
    presentAlertWhenPossible(kNotStored, "", {"确定"}, 0, [weak = weakAs<TouchIDSettingViewCtr>()](int) {
        if (auto self = weak.lock()) self->initData();
    });
}
