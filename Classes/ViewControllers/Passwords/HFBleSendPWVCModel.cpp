#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"

#include "Classes/Core/Network/LKNetworkManagerHelper.h"
#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;
using server_reply::textOf;

void HFBleSendPWVCModel::send(const char* path, const std::string& lockId, const char* key,
                              const std::string& value, const json& appendParams, FinishBlock finishBlock) {
    const auto url = serviceURL(path);
    const auto token = SaveUserDataHelp::storedToken();
    if (lockId.empty() || value.empty() || !token) {
        if (finishBlock)
            finishBlock(std::nullopt,
                        NetWorkRemind::netWorkRemind(std::string("00000"), std::string(kMissingArguments),
                                                     url, nullptr));
        return;
    }
    json params = {{"lock_id", lockId}, {key, value}, {"access_token", *token}};
    if (appendParams.is_object()) {
        for (const auto& [name, entry] : appendParams.items()) params[name] = entry;
    }
    LKNetworkManagerHelper::shareHelper()->sendRequestToBaseURL(
        url, params, json(), 1, json(), true,
        [url, finishBlock = std::move(finishBlock)](std::optional<json> reply, platform::ErrorPtr error) {
            if (!finishBlock) return;
            const json body = reply.value_or(json());
            finishBlock(std::move(reply), NetWorkRemind::netWorkRemind(textOf(body, "rlt_code"),
                                                                       textOf(body, "rlt_msg"), url, error));
        });
}

void HFBleSendPWVCModel::requestForPWDEditWithlock_id(const std::string& lockId, const std::string& opType,
                                                      const json& appendParams, FinishBlock finishBlock) {
    send(kEditURL, lockId, "op_type", opType, appendParams, std::move(finishBlock));
}

void HFBleSendPWVCModel::requestForLongTimeValidPWWithlock_id(const std::string& lockId,
                                                              const std::string& pwdType,
                                                              const json& appendParams,
                                                              FinishBlock finishBlock) {
    send(kAllocateURL, lockId, "pwd_type", pwdType, appendParams, std::move(finishBlock));
}

void HFBleSendPWVCModel::requestForDeleteLongTimeValidPWWithlock_id(const std::string& lockId,
                                                                    const std::string& pwdNo,
                                                                    FinishBlock finishBlock) {
    send(kDisableURL, lockId, "pwd_no", pwdNo, json(), std::move(finishBlock));
}

void HFBleSendPWVCModel::requestForBrowsePWWithlock_id(const std::string& lockId, const std::string& pwdNo,
                                                       FinishBlock finishBlock) {
    send(kBrowseURL, lockId, "pwd_no", pwdNo, json(), std::move(finishBlock));
}
