#include "Classes/ViewControllers/Home/HFSetFirstUsedLockerVCModel.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFSetFirstUsedLockerVCModel::requestForSetFirstUsedLockerWithLock_id(
    const std::string& lockId, const std::string& opType,
    std::function<void(bool, NetWorkRemindResultPtr)> finish) {
    auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || opType.empty() || !token) {
        if (finish) finish(false, nullptr);
        return;
    }
    const auto url = serviceURL(kSetURL);
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, {{"lock_id", lockId}, {"access_token", *token}, {"op_type", opType}}, json(), 1, json(), true,
        [url, finish](std::optional<json> reply, platform::ErrorPtr error) {
            bool answered = false;
            auto judged = list_request::judge(reply, error, url, &answered);
            const bool success = judged->isSuccess();
            if (finish) finish(success, success ? nullptr : judged);
        });
}
