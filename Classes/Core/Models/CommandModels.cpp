/*
 * Declares the fields of two command records and leaves filling, reading and storing them to the
 * shared model code. Command texts pass through unchanged, without being decoded.
 */
#include "Classes/Core/Models/CommandModels.h"

BaseModel::FieldList KeyCMDModel::ownFields() {
    using M = KeyCMDModel;
    return {textField<M>("key_id", &M::key_id),
            textField<M>("lock_id", &M::lock_id),
            textField<M>("lock_no", &M::lock_no),
            textField<M>("pwd_no", &M::pwd_no),
            textField<M>("pwd_tex", &M::pwd_tex),
            textField<M>("command", &M::command),
            textField<M>("cmd_create_time", &M::cmd_create_time)};
}

// Absent values read "(null)", as they do in the tables.
std::string KeyCMDModel::description() const {
    auto text = [](const OptText& v) { return v ? *v : std::string(kNullText); };
    return "key_id:" + text(key_id) + ", lock_id:" + text(lock_id) + ", lock_no:" + text(lock_no) +
           " command:" + text(command);
}

BaseModel::FieldList DeleteKeyCMDModel::ownFields() {
    using M = DeleteKeyCMDModel;
    return {textField<M>("lock_id", &M::lock_id), textField<M>("Id", &M::Id),
            textField<M>("command_val", &M::command_val)};
}

void DeleteKeyCMDModel::setValuesForKeys(const nlohmann::json& dictionary) {
    BaseModel::setValuesForKeys(dictionary);
    if (!dictionary.is_object()) return;
    // The base fill matches exact names and would pass over "id". A null "id" clears `Id`, and a
    // missing one leaves it alone.
    if (auto it = dictionary.find("id"); it != dictionary.end()) Id = textForm(*it);
}
