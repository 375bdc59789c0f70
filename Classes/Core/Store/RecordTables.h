#pragma once
// The record tables: the clear-records commands waiting for their lock and the unlock timing runs.

#include "Classes/Core/Models/RecordModels.h"
#include "Classes/Core/Store/StoreTable.h"

// "UnlockHistoryTableName": a lock's unlock records until they have been uploaded. Its record
// columns are named "KXT_" and the MD5 digest of the field name. A record the disk does not take
// waits in memory, while the application runs, with an id below zero: it is read and uploaded with
// the table's rows, and stored by the next insert the disk takes.
class UnlockHistoryDB : public StoreTable {
  public:
    static constexpr const char* kTableName = "UnlockHistoryTableName";
    // What the phone tells of a record that waits in memory.
    static constexpr const char* kNotStored = "开锁记录未能保存到手机，请检查手机存储空间";
    UnlockHistoryDB();

    // The MD5 digest of the text's UTF-8 bytes as 32 lowercase hex digits.
    static std::string MD5(const std::string& text);
    // "KXT_" and the digest of the field name; absent for an empty name.
    static std::optional<std::string> KXTMD5StringFor(const std::string& field);

    // False when the record waits in memory.
    bool insertUnlockHistoryModel(const UnlockHistoryModel& model);
    // The lock's records in row order.
    std::vector<std::shared_ptr<UnlockHistoryModel>> getAllUnlockHistoryFor(const std::string& lockId);
    // Those the account uploads: its own openings and the records that name nobody. An opening of
    // another account waits for that account's session, which alone may name it to the service.
    std::vector<std::shared_ptr<UnlockHistoryModel>> getUnlockHistoryToUploadFor(
        const std::string& lockId, const std::optional<std::string>& userId);
    bool deleteUnlockHistoryForKeyCMDModel(const UnlockHistoryModel& model);
    // Deletes exactly these records in one transaction (all or none), so that an accepted upload
    // removes only what it carried.
    bool deleteUnlockHistoryForIds(const std::vector<std::int32_t>& ids);

  private:
    bool insertRow(const UnlockHistoryModel& model);
    const std::string lockerIdColumn_, unlockerTypeColumn_, lockerPosColumn_, unlockTimeColumn_,
        userIdColumn_;
};

// "needDeleteUnlockHisCacheTable", keyed by `lock_id`.
class HFUnlockHisClearModelDB : public GenericTable<HFUnlockHisClearModel> {
  public:
    static constexpr const char* kTableName = "needDeleteUnlockHisCacheTable";
    HFUnlockHisClearModelDB() : GenericTable(kTableName, "lock_id") {}

    bool updateModelInfoWithEntity(const HFUnlockHisClearModel& model) { return updateOrInsert(model); }
    std::shared_ptr<HFUnlockHisClearModel> getHisClearModel(const std::string& lockId) {
        return selectLast(lockId);
    }
    bool removeHisClearModel(const std::string& lockId) { return removeExisting("lock_id", lockId); }
    bool modelIsExist(const std::string& lockId) { return rowExists("lock_id", lockId); }
};

// "UnlockTestTableName": one row per timed unlock attempt.
class BLTCUnlockTestDB : public StoreTable {
  public:
    static constexpr const char* kTableName = "UnlockTestTableName";
    BLTCUnlockTestDB();

    // Times are stored as whole milliseconds.
    bool insertUnlockTestModel(const BLTCUnlockTestModel& model);
    // Every record, oldest first.
    std::vector<BLTCUnlockTestModel> getAllKeyCommands();
};
