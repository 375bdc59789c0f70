#include "Classes/ViewControllers/Gateway/HFGatewayDetailsVCModel.h"

#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFGatewayDetailsVCModel::requestForGatewayInfoWithGateway_id(const std::string& gatewayId,
                                                                  FinishBlock finish) {
    send(kViewURL, gatewayId, std::move(finish));
}

void HFGatewayDetailsVCModel::requestForDeleteGatewayWithGateway_id(const std::string& gatewayId,
                                                                    FinishBlock finish) {
    send(kDeleteURL, gatewayId, std::move(finish));
}

void HFGatewayDetailsVCModel::send(const char* path, const std::string& gatewayId, FinishBlock finish) {
    const auto token = SaveUserDataHelp::readUserText("token");
    if (gatewayId.empty() || !token) {
        if (finish) finish(std::nullopt, nullptr);
        return;
    }
    const auto url = serviceURL(path);
    // No screen: the request is not tracked, and its block runs even after the screen has gone.
    BaseViewController::sendRequestFor(
        nullptr, url, {{"node_id", gatewayId}, {"access_token", *token}},
        [url, finish = std::move(finish)](std::optional<json> reply, platform::ErrorPtr error) {
            if (!finish) return;
            const json body = reply.value_or(json::object());
            finish(reply, NetWorkRemind::netWorkRemind(platform::json::textOf(body, "rlt_code"),
                                                       platform::json::textOf(body, "rlt_msg"), url, error));
        });
}
