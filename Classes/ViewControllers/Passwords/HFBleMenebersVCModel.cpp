/*
 * Runs the member and password list requests of a lock through one shared path. Each public method
 * names its address and parameters and wraps the caller's block; `request` checks the values, adds
 * the session's token and passes the call to list_request. The reply goes through a reader first,
 * and then the wrapped block turns the rows into models or passes the failure on.
 */
#include "Classes/ViewControllers/Passwords/HFBleMenebersVCModel.h"

#include <type_traits>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

// Hands the block the models of the entries (or the failure), each filled and then prepared.
template <class Model>
auto toModels(HFBleMenebersVCModel::FinishBlock<std::vector<std::shared_ptr<Model>>> finishBlock,
              std::type_identity_t<void (*)(Model&)> prepare = nullptr) {
    // The type_identity_t in the signature keeps `prepare` out of template deduction: Model comes
    // from the block alone, and a lambda without captures can convert to the function pointer.
    return [finishBlock = std::move(finishBlock), prepare](platform::Result<json> entries) {
        if (!finishBlock) return;
        if (!entries) return finishBlock(entries.error());
        auto models = list_request::modelsOf<Model>(*entries);
        if (prepare)
            for (const auto& model : models) prepare(*model);
        finishBlock(std::move(models));
    };
}

// The rows of "data", a list, with the named time fields readable where they are given.
reply_field::Reader entriesWithTimes(std::vector<const char*> times) {
    // The list holds bare pointers, so the names have to outlive the reader; string literals do.
    return [times = std::move(times)](const json& reply) {
        return reply_field::withTimes(list_request::dataArrayOf(reply), "data",
                                      reply_field::optionalTimes(times));
    };
}

}  // namespace

void HFBleMenebersVCModel::request(const char* path, json params, EntriesBlock finish,
                                   reply_field::Reader readIn) {
    const auto url = serviceURL(path);
    const auto token = SaveUserDataHelp::storedToken();
    bool complete = token.has_value();
    // Values have to be strings, as get<std::string> throws on any other JSON type. One empty
    // value, such as a lock id of "", is enough to stop the request.
    for (const auto& [key, value] : params.items()) complete = complete && !value.get<std::string>().empty();
    if (!complete) {
        // This answer comes before `request` returns, so a caller's block can run while the caller
        // is still inside its own call.
        finish(platform::Failure{NetWorkRemind::netWorkRemind(std::string("00000"),
                                                              std::string(kMissingArguments), url, nullptr)});
        return;
    }
    // The token is added after the check, so the loop above sees only the caller's own values.
    params["access_token"] = *token;
    list_request::requestRows(*this, url, params, std::move(finish), std::move(readIn));
}

void HFBleMenebersVCModel::requestForMembersListWith(const std::string& lockId,
                                                     const std::string& expiredFlag,
                                                     FinishBlock<Members> finishBlock) {
    request(kMembersURL, {{"lock_id", lockId}, {"expired_flag", expiredFlag}},
            toModels(std::move(finishBlock)), entriesWithTimes({"auth_time_start", "auth_time_end"}));
}

void HFBleMenebersVCModel::requestForPasswordsListWith(const std::string& lockId,
                                                       const std::string& searchPwdType,
                                                       FinishBlock<Passwords> finishBlock) {
    // The remaining-time text is set on each model before the caller's block sees the list.
    request(kPasswordsURL, {{"lock_id", lockId}, {"search_pwd_type", searchPwdType}},
            toModels(std::move(finishBlock), [](HFBlePWDataModel& password) { password.resetTimeDes(); }),
            entriesWithTimes({"valid_time_start", "valid_time_end", "created_time"}));
}

void HFBleMenebersVCModel::requestForClearExperidMembersListWith(const std::string& lockId,
                                                                 FinishBlock<Members> finishBlock) {
    request(
        kClearExpiredURL, {{"lock_id", lockId}},
        [finishBlock = std::move(finishBlock)](platform::Result<json> entries) {
            if (!finishBlock) return;
            if (!entries) return finishBlock(entries.error());
            // The empty list is made here as a sign of success, not read from the reply.
            finishBlock(Members{});
        },
        // Nothing is read of the reply but its success.
        [](const json& reply) -> reply_field::Read { return reply; });
}
