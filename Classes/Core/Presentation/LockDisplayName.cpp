/*
 * Gathers the texts a lock can be named by, from a record or from the stored user data, and picks
 * the one a screen shows. The pickers differ in how they pass over a text: absent only, absent or
 * empty, or blank by StringNull's test. None returns an absent value; the last resort is an empty
 * string.
 */
#include "Classes/Core/Presentation/LockDisplayName.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Utils/StringNull.h"

namespace lock_name {

namespace {

bool empty(const OptText& text) {
    return !text || text->empty();
}

}  // namespace

Texts of(const MainDataModel& lock) {
    return {lock.remark_user_name, lock.remark_name, lock.name, lock.lock_no};
}

Texts stored() {
    return {SaveUserDataHelp::readUserText("authorUserRemark"), SaveUserDataHelp::readUserText("remark_name"),
            SaveUserDataHelp::readUserText("lock_name"), SaveUserDataHelp::readUserText("lock_no")};
}

std::string deviceListName(const Texts& lock) {
    return !empty(lock.remark) ? *lock.remark : lock.number.value_or("");
}

// Only presence counts: with remark "" and number "A1" this gives "", where deviceListName gives
// "A1".
std::string homeTitle(const Texts& lock) {
    return lock.remark ? *lock.remark : lock.number.value_or("");
}

std::string unlockTitle(const Texts& lock) {
    if (!empty(lock.userRemark)) return *lock.userRemark;
    if (!empty(lock.remark)) return *lock.remark;
    return lock.name.value_or("");
}

// The name stays outside the blank test, so one made of spaces is returned unchanged;
// grantedLockName tests it too.
std::string olderListName(const Texts& lock) {
    return StringNull::firstNotBlank({lock.userRemark, lock.remark}).value_or(lock.name.value_or(""));
}

std::string grantedLockName(const Texts& lock) {
    return StringNull::firstNotBlank({lock.userRemark, lock.remark, lock.name}).value_or("");
}

std::string settingsName(const Texts& lock) {
    return StringNull::firstNotBlank({lock.remark, lock.name}).value_or("");
}

}  // namespace lock_name
