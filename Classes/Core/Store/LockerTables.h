#pragma once
// The lock list tables: the user's locks, the one first-used lock, and the older main list.

#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Store/StoreTable.h"

// "UserLockerListTableName": one HFUserLockerModel per lock of the user, keyed by `Id`.
class HFUserLockersListDB : public GenericTable<HFUserLockerModel> {
  public:
    static constexpr const char* kTableName = "UserLockerListTableName";
    HFUserLockersListDB() : GenericTable(kTableName, "Id") {}

    // Ordered by `Id` descending as text ("9", "100", "10").
    std::vector<std::shared_ptr<HFUserLockerModel>> getAllLockers() { return select(std::nullopt); }
    // In the order stored: the order the service listed them in.
    std::vector<std::shared_ptr<HFUserLockerModel>> getLockersInStoredOrder() { return selectInStoredOrder(); }
    std::shared_ptr<HFUserLockerModel> getLocker(const std::string& lockId) { return selectLast(lockId); }
    bool updateLockerInfoWithEntity(const HFUserLockerModel& model) { return updateOrInsert(model); }
    bool lockerIsExist(const std::string& lockId) { return rowExists("Id", lockId); }
    bool lockerIsExistForLock_no(const std::string& lockNo) { return rowExists("lock_no", lockNo); }
    bool removeUsedLocker(const std::string& lockId) { return removeExisting("Id", lockId); }
    bool removeUsedLockerForLock_no(const std::string& lockNo) { return removeExisting("lock_no", lockNo); }
};

// The lock's remark, once the service has taken it, in the lists the phone keeps (the user's lock list
// and the first-used lock), so that they show it offline too.
void renameStoredLock(const std::string& lockId, const std::string& remark);
// The lock's fields the service told (a null value: it holds none), in the same two lists.
void updateStoredLock(const std::string& lockId, const nlohmann::json& fields);
// The user's first-used lock (none: he has none), once the service has taken it, in the lock list the
// phone keeps, so that a list that cannot read it back marks it too.
void markStoredFirstUsed(const std::optional<std::string>& lockId);

// "UserLockerFirstUsedLockerTableName": at most one HFUserLockerModel.
class HFUserFirstUsedLockerDB : public GenericTable<HFUserLockerModel> {
  public:
    static constexpr const char* kTableName = "UserLockerFirstUsedLockerTableName";
    HFUserFirstUsedLockerDB() : GenericTable(kTableName, "Id") {}

    // Updates the stored lock when it is the same one, else replaces it; false for an absent model.
    bool addFirstUsedLocker(const std::shared_ptr<HFUserLockerModel>& model);
    std::shared_ptr<HFUserLockerModel> getFirstUsedLocker() { return selectLast(std::nullopt); }
    // False when nothing is stored.
    bool removeFirstUsedLocker();
    bool lockerIsExist(const std::string& lockId) { return rowExists("Id", lockId); }
};

// "mainViewLockerListTableName": the older main screen's list of MainDataModel rows, with its own
// columns ("description" holds lockDescription; remark_user_name is not kept). Values read back
// as stored, so an absent value comes back as the text "(null)".
class MianViewLockerListDB : public StoreTable {
  public:
    static constexpr const char* kTableName = "mainViewLockerListTableName";
    MianViewLockerListDB();

    std::vector<std::shared_ptr<MainDataModel>> getAllUsers();
    std::shared_ptr<MainDataModel> getUser(const std::string& lockId);
    // Also notes in the preference "XYIsNewUserKey" whether the record was new.
    bool updateUserLoginInfoWithEntity(const MainDataModel& model);
    bool userIsExist(const std::string& lockId) { return rowExists("Id", lockId); }
    bool delectOneData(const std::string& lockId);
};
