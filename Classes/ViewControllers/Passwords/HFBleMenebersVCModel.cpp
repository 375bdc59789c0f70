#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Home/ListRequestSupport.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFBleMenebersVCModel::request(const char* path, json params, EntriesBlock finish) {
    const auto url = serviceURL(path);
    const auto token = SaveUserDataHelp::storedToken();
    bool complete = token.has_value();
    for (const auto& [key, value] : params.items()) complete = complete && !value.get<std::string>().empty();
    if (!complete) {
        finish(std::nullopt, NetWorkRemind::netWorkRemind(std::string("00000"),
                                                          std::string(kMissingArguments), url, nullptr));
        return;
    }
    params["access_token"] = *token;
    list_request::requestRows(
        *this, url, params,
        [finish = std::move(finish)](const json& entries, NetWorkRemindResultPtr failure) {
            finish(entries, std::move(failure));
        },
        list_request::dataArrayOf);
}

void HFBleMenebersVCModel::requestForMembersListWith(const std::string& lockId,
                                                     const std::string& expiredFlag,
                                                     FinishBlock<Members> finishBlock) {
    request(
        kMembersURL, {{"lock_id", lockId}, {"expired_flag", expiredFlag}},
        [finishBlock = std::move(finishBlock)](std::optional<json> entries, NetWorkRemindResultPtr error) {
            if (!finishBlock) return;
            if (!entries) return finishBlock(std::nullopt, std::move(error));
            finishBlock(list_request::modelsOf<HFBleMemberListDataModel>(*entries), std::move(error));
        });
}

void HFBleMenebersVCModel::requestForPasswordsListWith(const std::string& lockId,
                                                       const std::string& searchPwdType,
                                                       FinishBlock<Passwords> finishBlock) {
    request(
        kPasswordsURL, {{"lock_id", lockId}, {"search_pwd_type", searchPwdType}},
        [finishBlock = std::move(finishBlock)](std::optional<json> entries, NetWorkRemindResultPtr error) {
            if (!finishBlock) return;
            if (!entries) return finishBlock(std::nullopt, std::move(error));
            auto passwords = list_request::modelsOf<HFBlePWDataModel>(*entries);
            for (const auto& password : passwords) password->resetTimeDes();
            finishBlock(std::move(passwords), std::move(error));
        });
}

void HFBleMenebersVCModel::requestForClearExperidMembersListWith(const std::string& lockId,
                                                                 FinishBlock<Members> finishBlock) {
    request(
        kClearExpiredURL, {{"lock_id", lockId}},
        [finishBlock = std::move(finishBlock)](std::optional<json> entries, NetWorkRemindResultPtr error) {
            if (!finishBlock) return;
            finishBlock(entries ? std::optional<Members>(Members{}) : std::nullopt, std::move(error));
        });
}
