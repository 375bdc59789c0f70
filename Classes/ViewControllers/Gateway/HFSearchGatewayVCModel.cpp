/*
 * Narrows the inherited device search to gateways and sorts them into addable and installed.
 * queried picks the devices to ask about, group places each answered one, and the add request goes
 * out through sendJudged.
 */
#include "Classes/ViewControllers/Gateway/HFSearchGatewayVCModel.h"

#include <algorithm>

#include "Classes/Ble/SendKeyVCModel.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

HFSearchVCModel::Devices HFSearchGatewayVCModel::queried(const Devices& seen) const {
    Devices gateways;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(gateways),
                 [](const BleDevicePtr& device) { return device->lockType == kGatewayLockType; });
    return gateways;
}

void HFSearchGatewayVCModel::group(const BleDevicePtr& device, Devices& addable, Devices& installed) const {
    if (device->lockType != kGatewayLockType) return;
    // Compares pointers, not contents, and comes before the status check, so a repeated addable
    // gateway is dropped whatever its status now says.
    if (std::find(addable.begin(), addable.end(), device) != addable.end()) return;
    if (device->lockStatus == 0 || device->lockStatus == 4) {
        addable.push_back(device);
    } else {
        installed.push_back(device);
    }
}

void HFSearchGatewayVCModel::requestForInstallNodeQryStatusWith(
    const std::map<std::string, std::string>& params, ReplyHandler finish) {
    const auto url = serviceURL(kAddURL);
    // The handler runs before this method returns, so callers must have their state ready.
    if (params.empty()) {
        if (finish) finish(std::nullopt, SendKeyVCModel::missingArguments(url));
        return;
    }
    sendJudged(url, json(params), std::move(finish));
}
