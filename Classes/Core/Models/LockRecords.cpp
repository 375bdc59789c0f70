/*
 * Fills lock rows from server dictionaries in layers: the shared fill by exact names runs first,
 * then each class copies the keys whose names differ from its fields, so a later copy wins. Both
 * steps go through the field's set, which is how a filled auth_type also reaches status.
 */
#include "Classes/Core/Models/LockRecords.h"

namespace {
// A missing key leaves the field alone while a present null clears it, so a null "lock_id" also
// wipes an `Id` taken from "id".
void copyKey(BaseModel& model, const nlohmann::json& dictionary, const char* key, const char* field) {
    auto it = dictionary.find(key);
    if (it != dictionary.end()) model.setTextValue(field, BaseModel::textForm(*it));
}
}  // namespace

BaseModel::FieldList MainDataModel::ownFields() {
    using M = MainDataModel;
    return {textField<M>("Id", &M::Id),
            textField<M>("name", &M::name),
            textField<M>("lock_no", &M::lock_no),
            textField<M>("power", &M::power),
            textField<M>("status", &M::status),
            textField<M>("allow_auth", &M::allow_auth),
            textField<M>("auth_time_start", &M::auth_time_start),
            textField<M>("auth_time_end", &M::auth_time_end),
            textField<M>("remark_name", &M::remark_name),
            textField<M>("remark_user_name", &M::remark_user_name),
            textField<M>("lockDescription", &M::lockDescription)};
}

void MainDataModel::setValuesForKeys(const nlohmann::json& dictionary) {
    BaseModel::setValuesForKeys(dictionary);
    if (dictionary.is_object()) copyKey(*this, dictionary, "id", "Id");
}

// isFirstUsedLocker has no set: it is written to tables, but no fill assigns it, as it follows
// from default_flag.
BaseModel::FieldList HFUserLockerModel::ownFields() {
    using M = HFUserLockerModel;
    return {computedFlag<M>("isFirstUsedLocker", &M::isFirstUsedLocker),
            textField<M>("auth_type", &M::auth_type, &M::setAuth_type),
            textField<M>("default_flag", &M::default_flag),
            textField<M>("lock_kind", &M::lock_kind),
            textField<M>("comu_status", &M::comu_status),
            textField<M>("lock_status", &M::lock_status),
            textField<M>("lock_bias_status", &M::lock_bias_status),
            textField<M>("anti_lock_status", &M::anti_lock_status),
            textField<M>("door_status", &M::door_status),
            textField<M>("door_status_time", &M::door_status_time),
            textField<M>("region_code", &M::region_code),
            textField<M>("address", &M::address),
            textField<M>("door_type", &M::door_type),
            textField<M>("install_type", &M::install_type),
            textField<M>("rssi_node_rcv", &M::rssi_node_rcv)};
}

void HFUserLockerModel::setValuesForKeys(const nlohmann::json& dictionary) {
    MainDataModel::setValuesForKeys(dictionary);
    if (!dictionary.is_object()) return;
    // Must come after the base call, which sets `Id` from "id"; in the reverse order "id" would
    // win.
    copyKey(*this, dictionary, "lock_id", "Id");
    copyKey(*this, dictionary, "description", "lockDescription");
}

// In a dictionary fill "status" sorts after "auth_type", so an entry of its own stands; in
// fillFromRow the base's status is set first and a stored auth_type replaces it.
void HFUserLockerModel::setAuth_type(OptText value) {
    auth_type = value;
    status = std::move(value);
}

int HFUserLockerModel::userType() const {
    // An absent auth_type equals none of these texts and ends at 3.
    if (auth_type == "20") return 0;
    if (auth_type == "30") return 1;
    if (auth_type == "10") return 2;
    return 3;
}

int HFUserLockerModel::getLockerType() const {
    // An absent or non-numeric kind reads as 0 and stays 0, while "5" and "-1" both give 2.
    auto kind = integerValue(lock_kind);
    return (kind < 0 || kind > 2) ? 2 : static_cast<int>(kind);
}
