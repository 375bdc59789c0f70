#include "Classes/Ble/SendKeyVCModel.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

platform::ErrorPtr SendKeyVCModel::missingArguments(const std::string& url) {
    return NetWorkRemind::netWorkRemind(std::string("00000"), std::string("参数不全"), url, nullptr);
}

void SendKeyVCModel::post(const std::string& url, const json& params, const std::string& opType,
                          bool keepSuccess, Completion finish) {
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, opType, keepSuccess, finish](std::optional<json> reply, platform::ErrorPtr error) {
            const json body = reply.value_or(json());
            auto judged = NetWorkRemind::netWorkRemind(textOf(body, "rlt_code"), textOf(body, "rlt_msg"), url,
                                                       opType, error);
            platform::ErrorPtr result = judged;
            if (!keepSuccess && judged && judged->isSuccess()) result = nullptr;
            if (finish) finish(std::move(reply), result);
        });
}

void SendKeyVCModel::requestForPWDEditWithlock_id(const std::string& lockId, const std::string& opType,
                                                  const json& appendParams, Completion finish) {
    const auto url = serviceURL(kEditURL);
    if (lockId.empty() || opType.empty()) {
        if (finish) finish(std::nullopt, missingArguments(url));
        return;
    }
    json params = {{"lock_id", lockId}, {"op_type", opType}};
    if (appendParams.is_object()) {
        for (const auto& [key, value] : appendParams.items()) params[key] = value;
    }
    // The server's answer is judged once, under the op_type actually sent.
    const auto sentType = params["op_type"].is_string() ? params["op_type"].get<std::string>() : opType;
    post(url, params, sentType, true, std::move(finish));
}

void SendKeyVCModel::requestForPWDFK_Delete_FailWithLock_id(const std::string& lockId,
                                                            const std::string& pwdNo, Completion finish) {
    const auto url = serviceURL(kDeleteFailURL);
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || pwdNo.empty() || !token) {
        if (finish) finish(std::nullopt, missingArguments(url));
        return;
    }
    post(url, {{"lock_id", lockId}, {"pwd_no", pwdNo}, {"access_token", *token}}, "0", true,
         std::move(finish));
}

void SendKeyVCModel::requestForPWDFK_Delete_SucessWithLock_id(const std::string& lockId,
                                                              const std::vector<std::string>& pwdIds,
                                                              Completion finish) {
    const auto url = serviceURL(kDeleteSuccessURL);
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || pwdIds.empty() || !token) {
        if (finish) finish(std::nullopt, missingArguments(url));
        return;
    }
    std::string joined;
    for (const auto& id : pwdIds) joined += (joined.empty() ? "" : ",") + id;
    post(url, {{"pwd_ids", joined}, {"lock_id", lockId}, {"access_token", *token}}, "0", false,
         std::move(finish));
}

void SendKeyVCModel::requestForPWDViewWithWithLock_id(const std::string& lockId, const std::string& opType,
                                                      Completion finish) {
    const auto url = serviceURL(kViewURL);
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || opType.empty() || !token) {
        if (finish) finish(std::nullopt, missingArguments(url));
        return;
    }
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, {{"lock_id", lockId}, {"op_type", opType}, {"access_token", *token}}, json(), 1, json(), true,
        std::move(finish));
}
