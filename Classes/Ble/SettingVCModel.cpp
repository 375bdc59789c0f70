#include "Classes/Ble/SettingVCModel.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/ModelRequest.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void SettingVCModel::requestForDeleteLockWithWithLock_id(const std::string& lockId, Completion finish) {
    const auto url = serviceURL(kDeleteURL);
    if (lockId.empty()) {
        if (finish) finish(std::nullopt, SendKeyVCModel::missingArguments(url));
        return;
    }
    model_request::postRaw(
        *this, url, {{"lock_id", lockId}, {"op_type", "0"}},
        [url, finish = std::move(finish)](std::optional<json> reply, platform::ErrorPtr error) {
            if (!finish) return;
            const json body = reply.value_or(json());
            auto judged = NetWorkRemind::netWorkRemind(server_reply::textOf(body, "rlt_code"),
                                                       server_reply::textOf(body, "rlt_msg"), url, error);
            finish(std::move(reply), judged);
        });
}
