/*
 * Groups pages of locks into two sections, checks a lock's access window, and makes a lock the
 * current one. enterLockerView saves the lock through saveCurrentModel before it builds the tab
 * screen. lockRenamed and forgetLock bring the phone's stored records of a lock into line after a
 * change.
 */
#include "Classes/Domain/LockListSupport.h"

#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/CommandTables.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/PhoneClock.h"

namespace lock_list {

std::size_t LockGroups::rowCount() const {
    std::size_t count = 0;
    for (const auto& group : groups) count += group.size();
    return count;
}

void LockGroups::append(const LockerList& rows) {
    // An empty first page leaves no groups at all, rather than two empty ones.
    if (rows.empty()) return;
    // Creates both groups on the first page with rows and changes nothing on later ones, so
    // earlier rows keep their places.
    groups.resize(2);
    for (const auto& row : rows) {
        // Rows without a number share the empty key, so only the first of them is listed.
        const auto key = row->lock_no.value_or("");
        if (tempLockerMap.count(key)) continue;
        tempLockerMap[key] = row;
        groups[row->userType() == 0 ? 0 : 1].push_back(row);
    }
}

std::optional<std::string> LockGroups::idAt(int section, int row) const {
    // Negative values are turned away before the casts below, where -1 would become a huge index.
    if (section < 0 || row < 0 || section >= static_cast<int>(groups.size())) return std::nullopt;
    const auto& group = groups[static_cast<std::size_t>(section)];
    if (row >= static_cast<int>(group.size())) return std::nullopt;
    return group[static_cast<std::size_t>(row)]->Id;
}

std::optional<std::string> accessWindowRefusal(const HFUserLockerModel& lock) {
    const auto now = platform::phone_clock::nowSeconds();
    // A time that cannot be read says nothing of the key: the service judges it when asked.
    if (const auto start = reply_field::millis(lock.auth_time_start); start && static_cast<double>(*start / 1000) > now)
        return std::string("您的授权尚未生效");
    // Rounded down in the same way: an end of 1500 ms counts as second 1, so the key has expired
    // at second 2 but not at exactly 1.
    if (const auto end = reply_field::millis(lock.auth_time_end); end && static_cast<double>(*end / 1000) < now)
        return std::string("您的授权已过期");
    return std::nullopt;
}

void saveCurrentModel(const std::shared_ptr<HFUserLockerModel>& lock) {
    const auto together = SaveUserDataHelp::savedTogether();
    // Pairs each stored key with a pointer to the model's field, so absent fields can be told
    // apart below. Some names differ from the field's: name goes under "lock_name" and
    // auth_time_start under "lockerStratTime".
    const std::pair<const char*, const OptText*> keys[] = {{"lock_id", &lock->Id},
                                                           {"remark_name", &lock->remark_name},
                                                           {"authorUserRemark", &lock->remark_user_name},
                                                           {"status", &lock->status},
                                                           {"allow_auth", &lock->allow_auth},
                                                           {"lock_name", &lock->name},
                                                           {"lock_no", &lock->lock_no},
                                                           {"lockerStratTime", &lock->auth_time_start},
                                                           {"lockerEndTime", &lock->auth_time_end},
                                                           {"auth_type", &lock->auth_type},
                                                           {"comu_status", &lock->comu_status}};
    SaveUserDataHelp::beginCurrentLock(lock->Id);
    for (const auto& [key, value] : keys) {
        // An absent value removes the key, so nothing of the previous lock stays behind.
        if (*value) {
            SaveUserDataHelp::saveUserMessage(**value, key);
        } else {
            SaveUserDataHelp::removeUser(key);
        }
    }
    SaveUserDataHelp::saveModel(*lock);
    SaveUserDataHelp::sharedLockDataHelper()->saveCurrentLockerData(lock);
}

void lockRenamed(const std::string& lockId, const std::string& remark) {
    renameStoredLock(lockId, remark);
    auto lock = SaveUserDataHelp::sharedLockDataHelper()->getCurrentLockerData();
    // When another lock is current, or none, only the stored lists change.
    if (lock && lock->Id == lockId) lock->remark_name = remark;
}

void forgetLock(const std::string& lockId) {
    KeyCmdDB commands;
    commands.createDataBase();
    commands.deleteKeyCMDForLockId(lockId);
    HFUserLockersListDB lockers;
    lockers.createDataBase();
    lockers.removeUsedLocker(lockId);
    HFUserFirstUsedLockerDB firstUsed;
    firstUsed.createDataBase();
    const auto first = firstUsed.getFirstUsedLocker();
    // The mark is removed only if it names this lock; another lock's mark stays.
    if (first && first->Id == lockId) firstUsed.removeFirstUsedLocker();
}

bool enterLockerView(const std::shared_ptr<platform::ui::ViewController>& screen,
                     const std::shared_ptr<HFUserLockerModel>& lock, int viewType) {
    auto nav = screen ? screen->navigationController() : nullptr;
    // These checks come before anything is saved, so a refused tap leaves the current lock as it
    // was.
    if (!nav || nav->topViewController() != screen || !lock) return false;
    saveCurrentModel(lock);
    // Checked after the save on purpose of the other types: a type of 2 returns false, yet the
    // lock has become current.
    if (viewType != 0 && viewType != 1) return false;
    // Tab screens of kind-1 locks are type 0, of any other kind type 1.
    const int lockType = lock->getLockerType() == 1 ? 0 : 1;
    // homeViewType runs opposite to viewType: 1 is passed as 0, and 0 as 1.
    auto tabs = ScreenMakers::make("HFMainTabberViewCtr",
                                   {{"homeViewType", viewType == 1 ? 0 : 1}, {"lockType", lockType}});
    // False here does not undo the save; the lock is already the current one.
    if (!tabs) return false;
    nav->push(tabs, viewType == 0);
    return true;
}

}  // namespace lock_list
