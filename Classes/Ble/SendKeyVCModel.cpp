/*
 * Builds the parameters of the keypad-password requests, sends them through the service layer and
 * turns each answer into the reply and error pair of Completion. A request first checks its
 * arguments, and a missing one is answered inside the call, before the function returns. Three of
 * the requests share post, which judges the answer itself and hands over reply and judgement
 * together; the view request bypasses it and leaves the result code to its caller.
 */
#include "Classes/Ble/SendKeyVCModel.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

platform::ErrorPtr SendKeyVCModel::missingArguments(const std::string& url) {
    return NetWorkRemind::netWorkRemind(std::string("00000"), std::string("参数不全"), url, nullptr);
}

void SendKeyVCModel::post(const std::string& url, const json& params, const std::string& opType,
                          bool keepSuccess, Completion finish) {
    // Unjudged by the layer: the completion hears the reply of a refusal too.
    service::send(
        *this, url, params,
        [url, opType, keepSuccess, finish](service::Answer answer) {
            // Judged even when nobody waits for the answer, and before the reply is moved out of
            // it below, because the judgement reads that reply.
            auto judged = service::judge(url, answer, opType);
            platform::ErrorPtr result = judged;
            // A judgement object exists for a success too (code 1000), so a caller that tests the
            // error for null would take it for a failure. With keepSuccess false a success gives
            // null, while a refusal or a transport error stays.
            if (!keepSuccess && judged->isSuccess()) result = nullptr;
            std::optional<json> reply;
            if (answer) reply = std::move(*answer);
            if (finish) finish(std::move(reply), result);
        },
        {.judge = false});
}

void SendKeyVCModel::requestForPWDEditWithlock_id(const std::string& lockId, const std::string& opType,
                                                  const json& appendParams, Completion finish) {
    const auto url = serviceURL(kEditURL);
    if (lockId.empty() || opType.empty()) {
        if (finish) finish(std::nullopt, missingArguments(url));
        return;
    }
    json params = {{"lock_id", lockId}, {"op_type", opType}};
    // A null or an array adds nothing, so the two base parameters go alone. With opType "1" and an
    // entry op_type "3", "3" is sent and judged; an entry that is the number 3 is sent as it is,
    // but judged under "1".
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
    // The token is itself a parameter of this request, so a missing session ends the call like an
    // empty id.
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
    // Ids 7, 8 and 9 become "7,8,9"; the comma depends on what is already joined, so none leads
    // the list.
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
    service::send(
        *this, url, {{"lock_id", lockId}, {"op_type", opType}, {"access_token", *token}},
        [finish](service::Answer answer) {
            if (!finish) return;
            // A refusal counts as an answer here: the caller gets it with a null error and must
            // read the result code itself.
            if (answer) return finish(std::move(*answer), nullptr);
            // Nothing at all when nobody answered.
            finish(std::nullopt, platform::reasonOf(answer));
        },
        {.judge = false});
}
