#include "Classes/ViewControllers/Bind/AddLockerProgressVCModel.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/ModelRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

void postReply(const BaseVCModel& model, const char* urlTemplate, const json& params,
               AddLockerProgressVCModel::ReplyFinish finish) {
    model_request::postJudged(
        model, serviceURL(urlTemplate), params,
        [finish = std::move(finish)](std::optional<json> reply, NetWorkRemindResultPtr judged) {
            if (finish) finish(std::move(reply), std::move(judged));
        });
}

}  // namespace

platform::ErrorPtr AddLockerProgressVCModel::missingArguments(const char* urlTemplate) {
    return SendKeyVCModel::missingArguments(serviceURL(urlTemplate));
}

void AddLockerProgressVCModel::requestForLockQryStatusWith(
    const std::optional<std::vector<std::string>>& lockNos, ReplyFinish finish) {
    if (!lockNos) {
        if (finish) finish(std::nullopt, missingArguments(kStatusURL));
        return;
    }
    std::string joined;
    for (std::size_t i = 0; i < lockNos->size(); ++i) joined += (i ? "," : "") + (*lockNos)[i];
    postReply(*this, kStatusURL, {{"lock_nos", joined}}, std::move(finish));
}

void AddLockerProgressVCModel::requestForAddLockWithParams(const json& params, ReplyFinish finish) {
    postReply(*this, kInstallURL, params.is_object() ? params : json::object(), std::move(finish));
}
