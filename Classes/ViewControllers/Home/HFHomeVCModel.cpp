/*
 * Sends the two requests on a lock and gives the caller the raw reply with its judged result. Both
 * calls check their arguments and the stored token first, then share post, which sends and judges.
 * The reply block holds the caller's finish but not this model.
 */
#include "Classes/ViewControllers/Home/HFHomeVCModel.h"

#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
// None stands for a missing key or a reply that is no object, which keeps a missing code apart
// from an empty one.
std::optional<std::string> replyText(const json& reply, const char* key) {
    if (!reply.is_object() || !reply.contains(key)) return std::nullopt;
    return BaseModel::textForm(reply[key]);
}
}  // namespace

void HFHomeVCModel::requestForLockInfoWithLock_id(const std::string& lockId, FinishBlock finish) {
    auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || !token) {
        if (finish) finish(std::nullopt, nullptr);
        return;
    }
    post(serviceURL(kViewURL), {{"lock_id", lockId}, {"access_token", *token}}, "0", std::move(finish));
}

void HFHomeVCModel::requestForEditLockInfoWithLock_id(const std::string& lockId, const std::string& opType,
                                                      const json& params, FinishBlock finish) {
    auto token = SaveUserDataHelp::storedToken();
    if (opType.empty() || lockId.empty() || !token) {
        if (finish) finish(std::nullopt, nullptr);
        return;
    }
    // The caller's fields are copied first and the three own keys written over them, so an
    // "op_type" in params loses to the argument.
    json fields = params.is_object() ? params : json::object();
    fields["lock_id"] = lockId;
    fields["access_token"] = *token;
    fields["op_type"] = opType;
    post(serviceURL(kEditURL), fields, opType, std::move(finish));
}

void HFHomeVCModel::post(const std::string& url, const json& params, const std::string& opType, FinishBlock finish) {
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, opType, finish = std::move(finish)](std::optional<json> reply, platform::ErrorPtr error) {
            if (!finish) return;
            // Without a reply the body is a null json and both texts are none, which leaves the
            // error to judge by. It is a copy, so the reply itself can still be moved to the
            // caller afterwards.
            const json body = reply.value_or(json());
            auto judged = NetWorkRemind::netWorkRemind(replyText(body, "rlt_code"), replyText(body, "rlt_msg"),
                                                       url, opType, error);
            finish(std::move(reply), judged);
        });
}
