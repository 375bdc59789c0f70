#include "Classes/Ble/SettingVCModel.h"

#include "Classes/Ble/SendKeyVCModel.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void SettingVCModel::requestForDeleteLockWithWithLock_id(const std::string& lockId, Completion finish) {
    const auto url = serviceURL(kDeleteURL);
    if (lockId.empty()) {
        if (finish) finish(std::nullopt, SendKeyVCModel::missingArguments(url));
        return;
    }
    // Unjudged by the layer: the completion reads the refused reply's message.
    service::send(
        *this, url, {{"lock_id", lockId}, {"op_type", "0"}},
        [url, finish = std::move(finish)](service::Answer answer) {
            // Judged whoever waits: a lost session ends whatever reply brings the word.
            auto judged = service::judge(url, answer);
            if (!finish) return;
            std::optional<json> reply;
            if (answer) reply = std::move(*answer);
            finish(std::move(reply), judged);
        },
        {.judge = false});
}
