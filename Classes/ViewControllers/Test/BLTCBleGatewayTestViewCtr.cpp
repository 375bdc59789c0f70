/*
 * Adapts the inherited search screen for testing: devices reported by the model are merged into
 * locks_, drawn as rows, and a tapped gateway is turned into a lock record for the Wi-Fi list. The
 * search calls go straight to the locker screen.
 */
#include "Classes/ViewControllers/Test/BLTCBleGatewayTestViewCtr.h"

#include <algorithm>

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Test/BLTCBleGatewayWIFIListViewCtr.h"
#include "Classes/Views/XTAlertController.h"

using namespace platform::ui;

// Names the locker class on purpose: a plain call to the direct parent would run whatever the
// gateway screen adds.
void BLTCBleGatewayTestViewCtr::startSearchAction() {
    HFSearchAndAddLockerViewCtr::startSearchAction();
}

void BLTCBleGatewayTestViewCtr::finishSearch() {
    HFSearchAndAddLockerViewCtr::finishSearch();
}

void BLTCBleGatewayTestViewCtr::searchFailed(const platform::ErrorPtr& error) {
    showDialog(error->domain);
}

// Merges instead of replacing, so a device missing from a later report keeps its row, and rows
// keep the order first seen.
void BLTCBleGatewayTestViewCtr::showDevices(const HFSearchVCModel::Devices& devices) {
    for (const auto& device : devices) {
        if (std::find(locks_.begin(), locks_.end(), device) == locks_.end()) locks_.push_back(device);
    }
    lockerListTableView->reloadData();
}

void BLTCBleGatewayTestViewCtr::fillCell(HFSearchLockerListCell& cell, const BleDevice& device) const {
    const auto color = HFColorsHelper::colorForType(1);
    cell.lockTitleLabel->setText(device.ipString);
    cell.actionLabel->setText(device.lockType == HFSearchVCModel::kGatewayLockType
                                  ? kSetGatewayText
                                  : device.statusDescription().value_or("添加"));
    cell.lockTitleLabel->textColor = color;
    cell.actionLabel->textColor = color;
}

void BLTCBleGatewayTestViewCtr::didSelectRow(TableView&, IndexPath path) {
    const auto row = static_cast<std::size_t>(path.row);
    // A row beyond the list is ignored before the search is touched.
    if (row >= locks_.size()) return;
    // Copied out of the list, so the device stays alive whatever stopping the search does to the
    // rows.
    const auto device = locks_[row];
    stopSearchAction();
    if (device->lockType != HFSearchVCModel::kGatewayLockType) return;
    auto record = std::make_shared<HFUserLockerModel>();
    record->lock_no = device->ipString;
    auto list = ViewController::create<BLTCBleGatewayWIFIListViewCtr>();
    // The record must be in place before the push, since the list takes the gateway's address from
    // it.
    list->setLockerModel(record);
    if (auto nav = navigationController()) nav->push(list, true);
}

void BLTCBleGatewayTestViewCtr::showBindLoadAlertView() {
    bindLoadAlertView = HFBindLoadAlertView::create();
    bindLoadAlertView->setBackgroundColor(Color::white());
    XTAlertControllerManager::shareManager()->showAlertView(bindLoadAlertView);
    // Read after the pop-up is shown, so it is the manager's controller at that moment.
    alertController = XTAlertControllerManager::shareManager()->alertController();
}

void BLTCBleGatewayTestViewCtr::hideBindLoadAlertView() {
    XTAlertControllerManager::shareManager()->dismissFinish(nullptr);
    bindLoadAlertView.reset();
    alertController.reset();
}
