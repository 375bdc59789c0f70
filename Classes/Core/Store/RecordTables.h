#pragma once
// The record tables: the clear-records commands waiting for their lock and the unlock timing runs.

#include "Classes/Core/Models/RecordModels.h"
#include "Classes/Core/Store/StoreTable.h"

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
