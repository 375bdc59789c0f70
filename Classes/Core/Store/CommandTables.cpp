#include "Classes/Core/Store/CommandTables.h"

#include <cstdlib>
#include <iterator>
#include <set>

#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"

// --- KeyCmdDB ---------------------------------------------------------------------------------

namespace {

nlohmann::json storedCommands() {
    auto stored = nlohmann::json::parse(platform::SecureStore::shared().get(KeyCmdDB::kCommandsSecret).value_or(""),
                                        nullptr, false);
    return stored.is_object() ? stored : nlohmann::json::object();
}

void storeCommands(const nlohmann::json& commands) {
    if (commands.empty())
        platform::SecureStore::shared().remove(KeyCmdDB::kCommandsSecret);
    else
        platform::SecureStore::shared().set(KeyCmdDB::kCommandsSecret, commands.dump());
}

}  // namespace

bool KeyCmdDB::updateKeyCMDWithKeyCMDModel(const KeyCMDModel& model) {
    auto row = model;
    row.command.reset();
    if (!updateOrInsert(row)) return false;
    auto commands = storedCommands();
    const auto key = model.key_id.value_or(BaseModel::kNullText);
    if (model.command)
        commands[key] = *model.command;
    else
        commands.erase(key);
    storeCommands(commands);
    return true;
}

std::vector<std::shared_ptr<KeyCMDModel>> KeyCmdDB::withCommands(std::vector<std::shared_ptr<KeyCMDModel>> models) {
    const auto commands = storedCommands();
    for (auto& model : models) {
        const auto it = commands.find(model->key_id.value_or(BaseModel::kNullText));
        if (it != commands.end() && it->is_string()) model->command = it->get<std::string>();
    }
    return models;
}

void KeyCmdDB::keepCommandsOfRows() {
    auto commands = storedCommands();
    if (commands.empty()) return;
    std::set<std::string> held;
    for (const auto& model : select(std::nullopt)) held.insert(model->key_id.value_or(BaseModel::kNullText));
    for (auto it = commands.begin(); it != commands.end();) it = held.count(it.key()) ? std::next(it) : commands.erase(it);
    storeCommands(commands);
}

bool KeyCmdDB::deleteTable() {
    storeCommands(nlohmann::json::object());
    return GenericTable::deleteTable();
}

std::vector<std::shared_ptr<KeyCMDModel>> KeyCmdDB::dropExpired(
    std::vector<std::shared_ptr<KeyCMDModel>> models) {
    double now = platform::phone_clock::nowSeconds();
    std::vector<std::shared_ptr<KeyCMDModel>> valid;
    for (auto& model : models) {
        if (model->cmd_create_time) {
            // A text that is not a number reads as 0, so it has expired.
            char* end = nullptr;
            double created = std::strtod(model->cmd_create_time->c_str(), &end);
            if (end == model->cmd_create_time->c_str()) created = 0;
            if (now > created + kValidSeconds) {
                deleteKeyCMDForKeyId(model->key_id ? model->key_id : OptText(BaseModel::kNullText));
                continue;
            }
        }
        valid.push_back(std::move(model));
    }
    return valid;
}

std::shared_ptr<KeyCMDModel> KeyCmdDB::getKeyCMDForKeyId(const std::string& keyId) {
    auto valid = withCommands(dropExpired(select(keyId)));
    return valid.empty() ? nullptr : valid.back();
}

std::vector<std::shared_ptr<KeyCMDModel>> KeyCmdDB::getAllKeyCommands() {
    return withCommands(dropExpired(select(std::nullopt)));
}

bool KeyCmdDB::deleteIfAny(const char* column, const std::optional<std::string>& value) {
    if (!value || !openForRemoval()) return false;
    if (!rowExists(column, *value)) return true;
    const bool deleted = deleteWhere(std::string(column) + " = ?", {*value});
    keepCommandsOfRows();
    return deleted;
}

bool KeyCmdDB::deleteKeyCMDForKeyId(const std::optional<std::string>& keyId) {
    return deleteIfAny("key_id", keyId);
}

bool KeyCmdDB::deleteKeyCMDForLockId(const std::optional<std::string>& lockId) {
    return deleteIfAny("lock_id", lockId);
}

bool KeyCmdDB::deleteKeyCMDForLockNo(const std::optional<std::string>& lockNo) {
    if (!lockNo || !openForRemoval()) return false;
    const bool deleted = deleteWhere("lock_no = ?", {*lockNo});
    keepCommandsOfRows();
    return deleted;
}

// --- DeleteKeyCmdDB ---------------------------------------------------------------------------

DeleteKeyCmdDB::DeleteKeyCmdDB()
    : StoreTable(
          kTableName, "id",
          {{"key_id", "VARCHAR(50)", "Id"}, {"lock_id", "VARCHAR(50)", {}}, {"command_val", "TEXT", {}}}) {}

std::vector<std::shared_ptr<DeleteKeyCMDModel>> DeleteKeyCmdDB::getAllDeleteKeyCommandsForLockId(
    const std::string& lockId) {
    return selectModels<DeleteKeyCMDModel>(" where lock_id = ? order by id desc", {lockId});
}

std::shared_ptr<DeleteKeyCMDModel> DeleteKeyCmdDB::getDeleteKeyCMDForLockId(const std::string& lockId,
                                                                            const std::string& keyId) {
    auto models = selectModels<DeleteKeyCMDModel>(" where lock_id = ? and key_id = ?", {lockId, keyId});
    return models.empty() ? nullptr : models.back();
}

bool DeleteKeyCmdDB::cmdIsExistForLockid(const std::string& lockId, const std::string& keyId) {
    return rowExistsWhere("lock_id=? and key_id=?", {lockId, keyId});
}

bool DeleteKeyCmdDB::updateKeyCMDWithKeyCMDModel(const DeleteKeyCMDModel& model) {
    auto id = model.storedValue(*model.field("Id"));
    auto lockId = model.storedValue(*model.field("lock_id"));
    if (cmdIsExistForLockid(lockId, id)) return updateModel(model, "key_id = ?", {id});
    return insertModel(model);
}

bool DeleteKeyCmdDB::deleteKeyCMDForLockId(const std::optional<std::string>& lockId,
                                           const std::optional<std::string>& keyId) {
    if (!lockId || !keyId || !openForRemoval()) return false;
    if (!cmdIsExistForLockid(*lockId, *keyId)) return true;
    return deleteWhere("key_id = ? and lock_id = ?", {*keyId, *lockId});
}

bool DeleteKeyCmdDB::deleteKeyCMDForLockId(const std::optional<std::string>& lockId) {
    if (!lockId || !openForRemoval()) return false;
    return deleteWhere("lock_id = ?", {*lockId});
}
