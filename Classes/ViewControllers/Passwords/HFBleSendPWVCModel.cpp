/*
 * Four public requests funnel into the static send(), each supplying its URL template, the name
 * and value of its second field and, when issuing or editing, some extra fields. send() fills in
 * the URL, reads the stored token afresh, merges the fields and hands them to the request layer.
 * Nothing is kept between calls, so they need no particular order.
 */
#include "Classes/ViewControllers/Passwords/HFBleSendPWVCModel.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFBleSendPWVCModel::send(const char* path, const std::string& lockId, const char* key,
                              const std::string& value, const json& appendParams, FinishBlock finishBlock) {
    const auto url = serviceURL(path);
    const auto token = SaveUserDataHelp::storedToken();
    // This failure reaches the block before send() returns, so a caller that shows a waiting
    // indicator must put it up before the call; put up afterwards, it would stay on the screen.
    if (lockId.empty() || value.empty() || !token) {
        if (finishBlock)
            finishBlock(platform::Failure{NetWorkRemind::netWorkRemind(
                std::string("00000"), std::string(kMissingArguments), url, nullptr)});
        return;
    }
    json params = {{"lock_id", lockId}, {key, value}, {"access_token", *token}};
    // Deleting and revealing pass json(), a null value, which fails this test and adds no field.
    if (appendParams.is_object()) {
        for (const auto& [name, entry] : appendParams.items()) params[name] = entry;
    }
    // Nobody to hear the answer: nobody judges it.
    const bool judge = static_cast<bool>(finishBlock);
    // `judge` has to be worked out before this call, because the capture below moves finishBlock
    // away and an emptiness test after that would tell nothing.
    service::send(service::nobody, url, params,
                  [finishBlock = std::move(finishBlock)](service::Answer answer) {
                      if (finishBlock) finishBlock(std::move(answer));
                  },
                  {.judge = judge});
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
