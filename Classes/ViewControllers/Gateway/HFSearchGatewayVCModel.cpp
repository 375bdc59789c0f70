#include "Classes/ViewControllers/Gateway/HFSearchGatewayVCModel.h"

#include <algorithm>

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

HFSearchVCModel::Devices HFSearchGatewayVCModel::queried(const Devices& seen) const {
    Devices gateways;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(gateways),
                 [](const BleDevicePtr& device) { return device->lockType == kGatewayLockType; });
    return gateways;
}

void HFSearchGatewayVCModel::group(const BleDevicePtr& device, Devices& addable, Devices& installed) const {
    if (device->lockType != kGatewayLockType) return;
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
    const auto token = SaveUserDataHelp::storedToken();
    if (params.empty() || !token) {
        if (finish) finish(std::nullopt, SendKeyVCModel::missingArguments(url));
        return;
    }
    auto form = params;
    form["access_token"] = *token;
    BaseViewController::sendRequestFor(
        currentViewController(), url, form,
        [url, finish = std::move(finish)](std::optional<json> reply, platform::ErrorPtr error) {
            if (!finish) return;
            const json body = reply.value_or(json());
            finish(std::move(reply), NetWorkRemind::netWorkRemind(textOf(body, "rlt_code"),
                                                                  textOf(body, "rlt_msg"), url, error));
        });
}
