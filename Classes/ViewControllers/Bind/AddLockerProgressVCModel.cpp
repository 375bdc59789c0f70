/*
 * Sends the older flow's two bind requests through one shared helper, which hands the caller the
 * raw reply together with its judged result. A refused reply can thus still be read for its body,
 * while a request that got no answer arrives with no reply at all.
 */
#include "Classes/ViewControllers/Bind/AddLockerProgressVCModel.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

void postReply(const BaseVCModel& model, const char* urlTemplate, const json& params,
               AddLockerProgressVCModel::ReplyFinish finish) {
    const auto url = serviceURL(urlTemplate);
    // Unjudged by the layer: the caller reads a refused reply too. An unanswered request is judged by
    // nobody.
    service::send(
        model, url, params,
        [url, finish = std::move(finish)](service::Answer answer) {
            // Judging reads the answer, so it has to come before the reply is moved out of it.
            auto judged = service::judgeAnswered(url, answer);
            std::optional<json> reply;
            if (answer) reply = std::move(*answer);
            if (finish) finish(std::move(reply), std::move(judged));
        },
        {.judge = false});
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
    // Params that are not a JSON object, null included, go out as an empty object.
    postReply(*this, kInstallURL, params.is_object() ? params : json::object(), std::move(finish));
}
