#include "Classes/Domain/LockDetails.h"

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Classes/Domain/HFHomeVCModel.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace lock_details {

namespace {

// "%@" of a service's value: texts as they are, numbers in decimal, anything else as JSON text.
std::optional<std::string> describe(const json& value) {
    if (value.is_null()) return std::nullopt;
    if (auto text = BaseModel::textForm(value)) return text;
    return value.dump();
}

bool clearedFrom(const LockDetailsField& field, const json& data) {
    return field.leftOut == WhenLeftOut::Cleared && !data.contains(field.key);
}

}  // namespace

platform::Result<Answer> read(const service::Answer& reply) {
    auto data = reply_field::read(serviceURL(HFHomeVCModel::kViewURL), reply, reply_field::dataObject);
    if (!data) return platform::Failure{data.error()};
    Answer answer{{}, std::move(*data)};
    for (const auto& field : kLockDetailsFields) {
        if (const auto it = answer.data.find(field.key); it != answer.data.end())
            answer.details.*field.member = BaseModel::textForm(*it).value_or("");
    }
    return answer;
}

void keep(const Answer& answer, HFUserLockerModel& lock) {
    const auto together = SaveUserDataHelp::savedTogether();
    // Every field under its own key, but the session's, the profile's, security's and the access
    // window's, which the store keeps from a lock's details.
    json fill = json::object();
    for (const auto& [key, value] : answer.data.items()) {
        if (!store::lockDetailMayWrite(key)) continue;
        SaveUserDataHelp::saveLockDetail(describe(value), key);
        // The model keeps its identity and access window: those keys feed the protected preferences.
        if (key != "id" && key != "auth_time_start" && key != "auth_time_end") fill[key] = value;
    }
    // What the lists the phone keeps show of the lock: the typed fields the details may write.
    json listed = json::object();
    for (const auto& field : kLockDetailsFields) {
        if (!store::lockDetailMayWrite(field.key)) continue;
        if (clearedFrom(field, answer.data)) {
            SaveUserDataHelp::removeUser(field.key);
            fill[field.key] = nullptr;
            listed[field.key] = nullptr;
        } else if (const auto& value = answer.details.*field.member) {
            listed[field.key] = *value;
        }
    }
    lock.setValuesForKeys(fill);
    if (lock.Id) updateStoredLock(*lock.Id, listed);
}

LockDetails current() {
    LockDetails details;
    for (const auto& field : kLockDetailsFields)
        details.*field.member = SaveUserDataHelp::readUserText(field.readBack ? field.readBack : field.key);
    return details;
}

}  // namespace lock_details
