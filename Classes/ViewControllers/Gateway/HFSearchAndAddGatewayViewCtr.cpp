/*
 * Searches for gateways and adds the one the user taps. A tapped gateway goes to openAddFor, whose
 * pop-up leads to save; save checks the entries and sends the request through the search model,
 * and a successful reply ends in added. These steps share addView, which is set when the pop-up
 * opens, must be present for save, and is dropped on cancel or success. The adding_ flag covers
 * the time between sending a request and its reply.
 */
#include "Classes/ViewControllers/Gateway/HFSearchAndAddGatewayViewCtr.h"

#include <any>

#include "Classes/Core/Models/GatewayRecords.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/ScreenServices.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/ViewControllers/LockSettings/HFTurnOverFormViewController.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

std::shared_ptr<HFSearchGatewayVCModel> HFSearchAndAddGatewayViewCtr::gatewayModel() {
    // None under the tester's copy, which searches with the lock search model.
    return std::dynamic_pointer_cast<HFSearchGatewayVCModel>(searchVCModel());
}

void HFSearchAndAddGatewayViewCtr::startSearchAction() {
    StatisticsHelper::clickLogEventWithEventID(kSearchEvent);
    HFSearchAndAddLockerViewCtr::startSearchAction();
}

void HFSearchAndAddGatewayViewCtr::finishSearch() {
    HFSearchAndAddLockerViewCtr::finishSearch();
    // The list is judged only after the base class has finished the search, so the pop-up appears
    // for an empty result and not for a partial one.
    if (locks_.empty()) showSearchFailAlert();
}

void HFSearchAndAddGatewayViewCtr::showSearchFailAlert() {
    failAlert = HFSearchGatewayFailAlertView::create();
    failAlert->setBackgroundColor(Color::white());
    failAlert->setActionButtonClickedBlock(
        [](long, const std::any&) { XTAlertControllerManager::shareManager()->dismissFinish(nullptr); });
    XTAlertControllerManager::shareManager()->showAlertView(failAlert);
}

void HFSearchAndAddGatewayViewCtr::fillCell(HFSearchLockerListCell& cell, const BleDevice& gateway) const {
    const bool done = installed(gateway);
    const auto color = HFColorsHelper::colorForType(done ? 3 : 1);
    // A gateway's number is held in ipString, which is also what the add request sends as node_no.
    cell.lockTitleLabel->setText(gateway.ipString);
    cell.actionLabel->setText(done ? "已添加" : "添加");
    cell.right_arrrow_imageView->setHidden(done);
    cell.lockTitleLabel->textColor = color;
    cell.actionLabel->textColor = color;
}

void HFSearchAndAddGatewayViewCtr::openAddFor(const BleDevicePtr& gateway) {
    // A device without a lock type also fails this comparison, so it opens nothing.
    if (gateway->lockType != HFSearchVCModel::kGatewayLockType) return;
    addView = HFAddGatewayAlertView::create();
    addView->setBackgroundColor(Color::white());
    addView->setDefaultRemarkName(gateway->ipString);
    // The screen owns the pop-up and the pop-up owns this block, so a strong reference to the
    // screen would keep both alive. The gateway is held strongly because save needs it later.
    auto weak = weakAs<HFSearchAndAddGatewayViewCtr>();
    addView->setActionButtonClickedBlock([weak, gateway](long index, const std::any&) {
        auto self = weak.lock();
        if (!self) return;
        if (index == HFAddGatewayAlertView::kCancelIndex) {
            self->addView.reset();
            XTAlertControllerManager::shareManager()->dismissFinish(nullptr);
            return;
        }
        self->save(gateway);
    });
    XTAlertControllerManager::shareManager()->showAlertView(addView);
}

std::map<std::string, std::string> HFSearchAndAddGatewayViewCtr::addParameters(
    const BleDevice& gateway, const HFAddGatewayAlertView& form) {
    // An absent number becomes an empty string rather than a missing key, so the request has the
    // same seven fields for any gateway; a lock type of 160 is sent as "160".
    auto number = [](const auto& value) { return value ? std::to_string(*value) : std::string(); };
    return {{"node_no", gateway.ipString},
            {"hardware_version", number(gateway.hardwareVersion)},
            {"software_version", number(gateway.softVersion)},
            {"type", number(gateway.lockType)},
            {"remark_name", form.remarkName()},
            {"region_code", form.regionCode().value_or("")},
            {"address", form.detailAddress()}};
}

void HFSearchAndAddGatewayViewCtr::save(const BleDevicePtr& gateway) {
    if (!addView) return;
    const auto& form = *addView;
    // An unset region or area counts as empty. The pop-up stays open behind the alert, so the
    // user's entries are kept.
    if (form.remarkName().empty() || form.regionCode().value_or("").empty() ||
        form.earaAddress().value_or("").empty() || form.detailAddress().empty()) {
        ScreenServices::shared().showStandardAlert(kMissingFields, shared_from_this());
        return;
    }
    // One add at a time: a second tap would share the first one's reply and push the Wi-Fi list twice.
    auto model = gatewayModel();
    if (adding_ || !model) return;
    adding_ = true;
    auto weak = weakAs<HFSearchAndAddGatewayViewCtr>();
    model->requestForInstallNodeQryStatusWith(
        addParameters(*gateway, form),
        [weak, gateway](std::optional<nlohmann::json>, platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self) return;
            // Released before the outcome is looked at, so a refused add can be tried again from
            // the same pop-up.
            self->adding_ = false;
            // Success also arrives as an error object, told apart by its code; a reply with no
            // error object at all is not taken as success.
            if (error && error->code == NetWorkRemindResult::kSuccess) return self->added(gateway);
            if (const auto refusal = service::refusalToShow(error))
                ScreenServices::shared().showStandardAlert(refusal->localizedDescription(),
                                                           self->shared_from_this());
        });
}

void HFSearchAndAddGatewayViewCtr::added(const BleDevicePtr& gateway) {
    addView.reset();
    XTAlertControllerManager::shareManager()->dismissFinish(nullptr);
    // Only the number is filled in, as that is all the search knows of the new gateway's list
    // record.
    HFUserGatewayListModel record;
    record.node_no = gateway->ipString;
    if (auto list = ScreenMakers::make(kWifiListClass, {{"nodeModel", record.textValues()}})) {
        if (auto nav = navigationController()) nav->push(list, true);
    }
    // Posted whether or not the Wi-Fi list could be opened, since the gateway has been added
    // either way.
    platform::NotificationCenter::defaultCenter().post(kBackLockerListViewNotification);
}
