/*
 * Keeps door commands and password deletions in two halves: a database row says whose the command
 * is, and one secure-store secret per table holds the frames as a JSON object keyed by row name.
 * Saving writes the row without its command and then the secret; reading selects rows and fills
 * the commands back in by name. After rows are deleted, the table is read again and commands
 * without a row are dropped. Both halves must therefore build row names in the same way, including
 * when upgradeRows moves commands out of older rows.
 */
#include "Classes/Core/Store/CommandTables.h"

#include <cstdlib>
#include <iterator>
#include <set>

#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Preferences.h"

// --- The commands' secrets --------------------------------------------------------------------

namespace {

using nlohmann::json;

// A row's name in its table's secret: its one key as stored, or its keys as a JSON array.
std::string rowName(const std::vector<std::string>& keys) {
    // One key "42" gives 42; the keys "7" and "42" give ["7","42"]. The array keeps pairs apart
    // that plain joining would mix up, such as "1","23" and "12","3".
    return keys.size() == 1 ? keys.front() : json(keys).dump();
}

// The secret of the secure store that holds a table's commands, each under its row's name: the rows
// say whose each command is, the secret holds the frame.
class CommandSecret {
  public:
    // Only the pointer is kept, so the key must outlive this object; the callers pass static
    // constants.
    explicit CommandSecret(const char* key) : key_(key) {}

    json read() const {
        // Parsing with exceptions off turns malformed text into a discarded value, which is no
        // object, so the secret then reads as holding no commands.
        auto stored = json::parse(platform::SecureStore::shared().get(key_).value_or(""), nullptr, false);
        return stored.is_object() ? stored : json::object();
    }
    // Stores the row's command, or forgets it when the row has none.
    void put(const std::string& name, const std::optional<std::string>& command) const {
        // The secret is one value, so changing a single command means reading and writing the
        // whole object.
        auto commands = read();
        if (command)
            commands[name] = *command;
        else
            commands.erase(name);
        write(commands);
    }
    // The models read from the rows, each with its row's command in `field`.
    template <class Model, class Name>
    std::vector<std::shared_ptr<Model>> fill(std::vector<std::shared_ptr<Model>> models,
                                             OptText Model::*field, Name nameOf) const {
        // Read once for all the models. A row with no command in the secret keeps whatever its own
        // column gave.
        const auto commands = read();
        for (auto& model : models)
            if (auto command = of(commands, nameOf(*model))) (*model).*field = std::move(command);
        return models;
    }
    // Forgets the commands of rows no longer held, given every row the table holds as `db` just read it.
    template <class Model, class Name>
    void keepRows(const std::vector<std::shared_ptr<Model>>& rows, const StoreDatabase& db,
                  Name nameOf) const {
        // A failed read holds no rows, whose commands must not go with them.
        if (db.hadError()) return;
        std::set<std::string> names;
        for (const auto& row : rows) names.insert(nameOf(*row));
        auto commands = read();
        // Entries are only ever removed here, so an equal count means nothing changed and the
        // write can be skipped.
        const auto before = commands.size();
        for (auto it = commands.begin(); it != commands.end();)
            it = names.count(it.key()) ? std::next(it) : commands.erase(it);
        if (commands.size() != before) write(commands);
    }
    void clear() const { write(json::object()); }
    // Moves the commands an older build kept in the rows here and blanks them there, then folds the
    // database's log back, so that neither the file nor its log keeps a copy.
    void adoptFromRows(StoreDatabase& db, const std::string& table,
                       const std::vector<std::string>& nameColumns, const std::string& commandColumn) const {
        // Picks the rows that still hold a real command: not null, not empty and not kNullText.
        // The select and the update share this condition, so the update blanks what the select
        // matched. Its one placeholder comes last, which is why the update binds kNullText twice:
        // first as the new value, then for the condition.
        const std::string held =
            " where " + commandColumn + " is not null and " + commandColumn + " not in ('', ?)";
        std::string columns;
        for (const auto& column : nameColumns) columns += column + ",";
        auto rows = db.executeQuery("select " + columns + commandColumn + " from " + table + held,
                                    {std::string(BaseModel::kNullText)});
        auto commands = read();
        bool moved = false;
        while (rows.next()) {
            std::vector<std::string> keys;
            for (const auto& column : nameColumns)
                keys.push_back(rows.stringForColumn(column).value_or(BaseModel::kNullText));
            // When two rows have the same name, the later one read replaces the earlier.
            commands[rowName(keys)] = rows.stringForColumn(commandColumn).value_or("");
            moved = true;
        }
        // Nothing left in the rows, as after an earlier move, so neither the secret nor the log is
        // touched.
        if (!moved) return;
        write(commands);
        // Blanked only once the secure store holds them.
        if (db.executeUpdate("update " + table + " set " + commandColumn + " = ?" + held,
                             {std::string(BaseModel::kNullText), std::string(BaseModel::kNullText)}))
            db.foldJournal();
    }

  private:
    static std::optional<std::string> of(const json& commands, const std::string& name) {
        const auto it = commands.find(name);
        // An entry that is not a string counts as no command, so get cannot throw on it.
        if (it == commands.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    }
    void write(const json& commands) const {
        // The last command gone removes the secret itself instead of leaving an empty object
        // behind.
        if (commands.empty())
            platform::SecureStore::shared().remove(key_);
        else
            platform::SecureStore::shared().set(key_, commands.dump());
    }

    const char* key_;
};

}  // namespace

// --- KeyCmdDB ---------------------------------------------------------------------------------

bool KeyCmdDB::updateKeyCMDWithKeyCMDModel(const KeyCMDModel& model) {
    // The copy loses its command before it reaches the database. The row is written first, so a
    // failed write leaves the secret as it was; a model without a command also clears the one
    // stored earlier for its key.
    auto row = model;
    row.command.reset();
    if (!updateOrInsert(row)) return false;
    CommandSecret(kCommandsSecret).put(keyValue(model), model.command);
    return true;
}

std::vector<std::shared_ptr<KeyCMDModel>> KeyCmdDB::withCommands(std::vector<std::shared_ptr<KeyCMDModel>> models) {
    return CommandSecret(kCommandsSecret)
        .fill(std::move(models), &KeyCMDModel::command, [this](const KeyCMDModel& m) { return keyValue(m); });
}

void KeyCmdDB::keepCommandsOfRows() {
    // Takes every row, not just those of one key: a deletion by lock can remove the rows of
    // several keys, and what remains tells which commands to keep.
    const auto rows = select(std::nullopt);
    CommandSecret(kCommandsSecret).keepRows(rows, *db_, [this](const KeyCMDModel& m) { return keyValue(m); });
}

void KeyCmdDB::upgradeRows() {
    // With a single name column the row's name is the bare key.
    CommandSecret(kCommandsSecret).adoptFromRows(*db_, table_, {key_}, "command");
}

bool KeyCmdDB::deleteTable() {
    // The commands go first: if dropping the table then fails, rows without commands remain, not
    // commands without rows.
    CommandSecret(kCommandsSecret).clear();
    return GenericTable::deleteTable();
}

// Deletes expired rows as it filters and returns the others in their order. With kValidSeconds at
// 7200, a command made at 1000 is still kept at 8200 and dropped at any later moment. A row
// without a creation time does not expire here.
std::vector<std::shared_ptr<KeyCMDModel>> KeyCmdDB::dropExpired(
    std::vector<std::shared_ptr<KeyCMDModel>> models) {
    double now = platform::phone_clock::nowSeconds();
    std::vector<std::shared_ptr<KeyCMDModel>> valid;
    for (auto& model : models) {
        if (model->cmd_create_time) {
            // A text that is not a number reads as 0, so it has expired.
            char* end = nullptr;
            // strtod stops at the first character that does not fit, so "12x" reads as 12; only a
            // text with no number at its start leaves end at the beginning.
            double created = std::strtod(model->cmd_create_time->c_str(), &end);
            if (end == model->cmd_create_time->c_str()) created = 0;
            if (now > created + kValidSeconds) {
                // A missing key id is passed as kNullText, because deleteIfAny refuses an empty
                // optional and would leave the row in place.
                deleteKeyCMDForKeyId(model->key_id ? model->key_id : OptText(BaseModel::kNullText));
                continue;
            }
        }
        valid.push_back(std::move(model));
    }
    return valid;
}

std::shared_ptr<KeyCMDModel> KeyCmdDB::getKeyCMDForKeyId(const std::string& keyId) {
    // Expired rows go before the commands are filled in, so no command is looked up for a row that
    // is about to be deleted.
    auto valid = withCommands(dropExpired(select(keyId)));
    return valid.empty() ? nullptr : valid.back();
}

std::vector<std::shared_ptr<KeyCMDModel>> KeyCmdDB::getAllKeyCommands() {
    return withCommands(dropExpired(select(std::nullopt)));
}

// False when there is no value or the table cannot be opened for removal, true when no row
// matches. The column name is pasted into the SQL, so it must be a fixed name.
bool KeyCmdDB::deleteIfAny(const char* column, const std::optional<std::string>& value) {
    if (!value || !openForRemoval()) return false;
    if (!rowExists(column, *value)) return true;
    const bool deleted = deleteWhere(std::string(column) + " = ?", {*value});
    // Runs even after a failed deletion: it goes by the rows still there, so those keep their
    // commands.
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
    // Deletes without looking for a row first, so the commands are compared with the rows even
    // when none matched.
    const bool deleted = deleteWhere("lock_no = ?", {*lockNo});
    keepCommandsOfRows();
    return deleted;
}

// --- DeleteKeyCmdDB ---------------------------------------------------------------------------

namespace {

std::string deletionName(const DeleteKeyCMDModel& model) {
    // Lock id first, then the record's Id. upgradeRows lists its columns in the same order;
    // swapped, the moved commands would sit under names that withCommands does not look up. Lock 7
    // and Id 42 give ["7","42"].
    return rowName({model.storedValue(*model.field("lock_id")), model.storedValue(*model.field("Id"))});
}

}  // namespace

// The key_id column is bound to the model's field Id, which is why SQL here says key_id where
// deletionName asks for Id.
DeleteKeyCmdDB::DeleteKeyCmdDB()
    : StoreTable(
          kTableName, "id",
          {{"key_id", "VARCHAR(50)", "Id"}, {"lock_id", "VARCHAR(50)", {}}, {"command_val", "TEXT", {}}}) {}

std::vector<std::shared_ptr<DeleteKeyCMDModel>> DeleteKeyCmdDB::withCommands(
    std::vector<std::shared_ptr<DeleteKeyCMDModel>> models) {
    return CommandSecret(kCommandsSecret)
        .fill(std::move(models), &DeleteKeyCMDModel::command_val, deletionName);
}

void DeleteKeyCmdDB::keepCommandsOfRows() {
    const auto rows = selectModels<DeleteKeyCMDModel>("", {});
    // The names cover lock and key together, so a command stays only while a row with that very
    // pair is held.
    CommandSecret(kCommandsSecret).keepRows(rows, *db_, deletionName);
}

void DeleteKeyCmdDB::upgradeRows() {
    CommandSecret(kCommandsSecret).adoptFromRows(*db_, table_, {"lock_id", "key_id"}, "command_val");
}

std::vector<std::shared_ptr<DeleteKeyCMDModel>> DeleteKeyCmdDB::getAllDeleteKeyCommandsForLockId(
    const std::string& lockId) {
    // Ordered by the table's own id column, not by key_id.
    return withCommands(selectModels<DeleteKeyCMDModel>(" where lock_id = ? order by id desc", {lockId}));
}

std::shared_ptr<DeleteKeyCMDModel> DeleteKeyCmdDB::getDeleteKeyCMDForLockId(const std::string& lockId,
                                                                            const std::string& keyId) {
    auto models =
        withCommands(selectModels<DeleteKeyCMDModel>(" where lock_id = ? and key_id = ?", {lockId, keyId}));
    return models.empty() ? nullptr : models.back();
}

bool DeleteKeyCmdDB::cmdIsExistForLockid(const std::string& lockId, const std::string& keyId) {
    return rowExistsWhere("lock_id=? and key_id=?", {lockId, keyId});
}

bool DeleteKeyCmdDB::updateKeyCMDWithKeyCMDModel(const DeleteKeyCMDModel& model) {
    auto row = model;
    row.command_val.reset();
    auto id = row.storedValue(*row.field("Id"));
    auto lockId = row.storedValue(*row.field("lock_id"));
    // Chooses between update and insert by lock and key together, while the update below selects
    // by key_id alone. It can thus reach rows of other locks, whose old names may then have no row
    // left; the pruning at the end drops the commands under such names.
    const bool exists = cmdIsExistForLockid(lockId, id);
    if (!(exists ? updateModel(row, "key_id = ?", {id}) : insertModel(row))) return false;
    // Reached only when the row was written, so a failed write leaves the stored command alone.
    CommandSecret(kCommandsSecret).put(deletionName(model), model.command_val);
    // The update takes every row of the id, another lock's too.
    if (exists) keepCommandsOfRows();
    return true;
}

bool DeleteKeyCmdDB::deleteKeyCMDForLockId(const std::optional<std::string>& lockId,
                                           const std::optional<std::string>& keyId) {
    if (!lockId || !keyId || !openForRemoval()) return false;
    // Nothing to delete counts as success.
    if (!cmdIsExistForLockid(*lockId, *keyId)) return true;
    const bool deleted = deleteWhere("key_id = ? and lock_id = ?", {*keyId, *lockId});
    keepCommandsOfRows();
    return deleted;
}

bool DeleteKeyCmdDB::deleteKeyCMDForLockId(const std::optional<std::string>& lockId) {
    if (!lockId || !openForRemoval()) return false;
    const bool deleted = deleteWhere("lock_id = ?", {*lockId});
    // One lock can have many queued deletions; comparing with the remaining rows drops all their
    // commands in one go.
    keepCommandsOfRows();
    return deleted;
}

bool DeleteKeyCmdDB::deleteTable() {
    CommandSecret(kCommandsSecret).clear();
    return StoreTable::deleteTable();
}
