#include "Classes/ViewControllers/Gateway/HFGatewayDetailsVCModel.h"

#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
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
        if (finish) finish(platform::Failure{platform::quietError("no gateway or session")});
        return;
    }
    const auto url = serviceURL(path);
    // No screen: the request is not tracked, and its block runs even after the screen has gone.
    // Judged here: the screens read the reply of a refusal too.
    service::send(service::nobody, url, {{"node_id", gatewayId}, {"access_token", *token}},
                  [url, finish = std::move(finish)](service::Answer reply) {
                      if (!finish) return;
                      // A lost session has had its alert from the judge: nothing more to show.
                      if (service::judge(url, reply)->code == NetWorkRemindResult::kSessionLost)
                          return finish(platform::Failure{platform::quietError("session lost")});
                      finish(std::move(reply));
                  },
                  {.judge = false});
}
