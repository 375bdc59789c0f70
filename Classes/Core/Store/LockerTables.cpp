/*
 * Keeps the stored lock rows in step: the user's lock list, the single first-used lock and the
 * older main list. The free functions each open their own table objects, call createDataBase()
 * before anything else, then read the stored models, change the fields concerned and write the
 * models back. The table methods rest on the existence checks, selects and deletes inherited from
 * the store's base classes.
 */
#include "Classes/Core/Store/LockerTables.h"

#include "Platform/Foundation/Preferences.h"

bool HFUserFirstUsedLockerDB::addFirstUsedLocker(const std::shared_ptr<HFUserLockerModel>& model) {
    if (!model) return false;
    auto key = keyValue(*model);
    if (rowExists(key_, key)) return db_->executeUpdate(model->getUpdateSqlWithTableName(table_, key_, key));
    // The table holds one lock at most, so a different lock's row goes before the new one is
    // inserted. The result is ignored because false is also the answer for an empty table, which
    // is no obstacle here.
    removeFirstUsedLocker();
    return db_->executeUpdate(model->getInsertSqlWithTableName(table_));
}

void renameStoredLock(const std::string& lockId, const std::string& remark) {
    updateStoredLock(lockId, {{"remark_name", remark}});
}

void updateStoredLock(const std::string& lockId, const nlohmann::json& fields) {
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    if (auto stored = lockers.getLocker(lockId)) {
        stored->setValuesForKeys(fields);
        lockers.updateLockerInfoWithEntity(*stored);
    }
    HFUserFirstUsedLockerDB firstUsed;
    firstUsed.createDataBase();
    // This table keeps its own copy of the lock, so the change has to reach it too, but only if
    // the first-used lock is the one being changed.
    if (auto first = firstUsed.getFirstUsedLocker(); first && first->Id == lockId) {
        first->setValuesForKeys(fields);
        firstUsed.addFirstUsedLocker(first);
    }
}

void markStoredFirstUsed(const std::optional<std::string>& lockId) {
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    for (const auto& stored : lockers.getLockersInStoredOrder()) {
        // An absent lockId matches no row, so the flags all become N. With locks 7 and 9 stored
        // and lockId 9, lock 7 gets N and lock 9 gets Y; a row whose flag already agrees is not
        // written again.
        const char* flag = lockId && stored->Id == *lockId ? "Y" : "N";
        if (stored->default_flag == flag) continue;
        stored->default_flag = flag;
        lockers.updateLockerInfoWithEntity(*stored);
    }
}

bool HFUserFirstUsedLockerDB::removeFirstUsedLocker() {
    auto stored = getFirstUsedLocker();
    if (!stored) return false;
    return removeExisting("Id", keyValue(*stored));
}

MianViewLockerListDB::MianViewLockerListDB()
    : StoreTable(kTableName, "uid",
                 {{"Id", "VARCHAR(50)", {}},
                  {"name", "VARCHAR(50)", {}},
                  {"lock_no", "VARCHAR(50)", {}},
                  {"power", "VARCHAR(50)", {}},
                  {"status", "VARCHAR(50)", {}},
                  {"allow_auth", "VARCHAR(50)", {}},
                  {"auth_time_start", "VARCHAR(50)", {}},
                  {"auth_time_end", "VARCHAR(50)", {}},
                  {"remark_name", "VARCHAR(50)", {}},
                  {"description", "VARCHAR(50)", "lockDescription"}}) {}

std::vector<std::shared_ptr<MainDataModel>> MianViewLockerListDB::getAllUsers() {
    return selectModels<MainDataModel>(" order by Id desc", {});
}

std::shared_ptr<MainDataModel> MianViewLockerListDB::getUser(const std::string& lockId) {
    auto models = selectModels<MainDataModel>(" where Id = ?", {lockId});
    return models.empty() ? nullptr : models.back();
}

bool MianViewLockerListDB::updateUserLoginInfoWithEntity(const MainDataModel& model) {
    auto id = model.storedValue(*model.field("Id"));
    // Asked before the write, since afterwards the row would exist in both cases. The answer picks
    // update or insert and, negated, becomes the preference.
    bool exists = userIsExist(id);
    platform::Preferences::standard().setObject("XYIsNewUserKey", !exists);
    return exists ? updateModel(model, "Id = ?", {id}) : insertModel(model);
}

bool MianViewLockerListDB::delectOneData(const std::string& lockId) {
    if (!openForRemoval() || !userIsExist(lockId)) return false;
    return deleteWhere("Id = ?", {lockId});
}
