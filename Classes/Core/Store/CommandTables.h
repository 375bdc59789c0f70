#pragma once
// The command cache tables: cached open-door commands (valid two hours), the password deletions
// the server queued for a lock, and the door cards waiting for deletion. The first two keep their
// frames in the secure store, each under its row's name; the rows say only whose each frame is.

#include "Classes/Core/Models/CommandModels.h"
#include "Classes/Core/Models/PeopleRecords.h"
#include "Classes/Core/Store/StoreTable.h"

// "mianViewLockerKeyCMDTableName", keyed by `key_id`.
class KeyCmdDB : public GenericTable<KeyCMDModel> {
  public:
    static constexpr const char* kTableName = "mianViewLockerKeyCMDTableName";
    // A cached command is valid for this long after cmd_create_time (the boundary included).
    static constexpr double kValidSeconds = 7200;
    // A command opens the door while it is valid, so it rests in the secure store (this secret: key id
    // to command) and never in the row, which says whose it is and when it was made.
    static constexpr const char* kCommandsSecret = "keyCommands";
    KeyCmdDB() : GenericTable(kTableName, "key_id") {}

    // The last unexpired command of the key; expired rows of the key are deleted on the way.
    std::shared_ptr<KeyCMDModel> getKeyCMDForKeyId(const std::string& keyId);
    std::vector<std::shared_ptr<KeyCMDModel>> getAllKeyCommands();
    bool updateKeyCMDWithKeyCMDModel(const KeyCMDModel& model);
    // True when no row has the key (nothing deleted).
    bool deleteKeyCMDForKeyId(const std::optional<std::string>& keyId);
    bool deleteKeyCMDForLockId(const std::optional<std::string>& lockId);
    bool deleteKeyCMDForLockNo(const std::optional<std::string>& lockNo);
    // The table and every command it held.
    bool deleteTable();
    bool cmdIsExist(const std::string& keyId) { return rowExists("key_id", keyId); }
    bool cmdIsExistForLockNo(const std::string& lockNo) { return rowExists("lock_no", lockNo); }

  protected:
    // An older build's commands move from the rows to the secure store.
    void upgradeRows() override;

  private:
    std::vector<std::shared_ptr<KeyCMDModel>> dropExpired(std::vector<std::shared_ptr<KeyCMDModel>> models);
    // The rows with their commands from the secure store.
    std::vector<std::shared_ptr<KeyCMDModel>> withCommands(std::vector<std::shared_ptr<KeyCMDModel>> models);
    // Drops the commands of rows no longer held.
    void keepCommandsOfRows();
    bool deleteIfAny(const char* column, const std::optional<std::string>& value);
};

// "DeleteKeyCMDTableName": key_id (the record's `Id`), lock_id, command_val. Values read back as
// stored ("(null)" stays a text).
class DeleteKeyCmdDB : public StoreTable {
  public:
    static constexpr const char* kTableName = "DeleteKeyCMDTableName";
    // A deletion command carries no time window: a copy replayed deletes whatever password then sits
    // in its slot. It rests in the secure store (this secret: the row's lock id and key id to the
    // command), and the row's command_val stays blank.
    static constexpr const char* kCommandsSecret = "deleteKeyCommands";
    DeleteKeyCmdDB();

    // Newest row first.
    std::vector<std::shared_ptr<DeleteKeyCMDModel>> getAllDeleteKeyCommandsForLockId(
        const std::string& lockId);
    std::shared_ptr<DeleteKeyCMDModel> getDeleteKeyCMDForLockId(const std::string& lockId,
                                                                const std::string& keyId);
    // Updates the rows of the record's `Id`, or inserts one.
    bool updateKeyCMDWithKeyCMDModel(const DeleteKeyCMDModel& model);
    bool deleteKeyCMDForLockId(const std::optional<std::string>& lockId,
                               const std::optional<std::string>& keyId);
    bool deleteKeyCMDForLockId(const std::optional<std::string>& lockId);
    bool cmdIsExistForLockid(const std::string& lockId, const std::string& keyId);
    // The table and every command it held.
    bool deleteTable();

  protected:
    // An older build's commands move from the rows to the secure store.
    void upgradeRows() override;

  private:
    std::vector<std::shared_ptr<DeleteKeyCMDModel>> withCommands(
        std::vector<std::shared_ptr<DeleteKeyCMDModel>> models);
    void keepCommandsOfRows();
};

// "needDeleteCardCacheTable", keyed by `ID`. Nothing in the application fills it yet.
class HFNeedDeleteCardCacheDB : public GenericTable<HFCardDataModel> {
  public:
    static constexpr const char* kTableName = "needDeleteCardCacheTable";
    HFNeedDeleteCardCacheDB() : GenericTable(kTableName, "ID") {}

    std::shared_ptr<HFCardDataModel> getCard(const std::string& cardId) { return selectLast(cardId); }
    bool updateCardInfoWithEntity(const HFCardDataModel& model) { return updateOrInsert(model); }
    bool cardIsExist(const std::string& cardId) { return rowExists("ID", cardId); }
    bool removeUsedCard(const std::string& cardId) { return removeExisting("ID", cardId); }
};
