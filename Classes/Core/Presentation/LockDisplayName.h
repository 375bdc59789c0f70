#pragma once
// A lock's name as each screen shows it. The screens name a lock from different texts, and test them
// differently, on purpose: each rule is one function here, named for the screen it belongs to, and a
// screen that names a lock calls its rule rather than picking the texts itself.

#include <string>

#include "Classes/Core/Models/LockRecords.h"

namespace lock_name {

// The texts a lock can be named by.
struct Texts {
    OptText userRemark = std::nullopt;  // "remark_user_name": the name the user who gave the access chose
    OptText remark = std::nullopt;      // "remark_name": the lock's remark
    OptText name = std::nullopt;        // "name": the lock's own name
    OptText number = std::nullopt;      // "lock_no": the lock's address
};

Texts of(const MainDataModel& lock);
// The current lock's, as choosing it stored them: "authorUserRemark", "remark_name", "lock_name",
// "lock_no".
Texts stored();

// A lock row of the device list, the lock search and the first-used choice, and the lock named in a
// one-time password's message: the remark unless it is absent or empty, else the address.
std::string deviceListName(const Texts& lock);
// The lock's home screen title: the remark whenever there is one, even empty, else the address.
std::string homeTitle(const Texts& lock);
// The older unlock screen's title: the giver's remark unless empty, else the remark unless empty,
// else the name.
std::string unlockTitle(const Texts& lock);
// A row of the older home list: the giver's remark unless blank, else the remark unless blank, else
// the name as it is.
std::string olderListName(const Texts& lock);
// A lock given to the user (the rows of the list to authorise others on, the lock panel of a key's
// overview): the first of the giver's remark, the remark and the name that is not blank, else nothing.
std::string grantedLockName(const Texts& lock);
// The settings menu's name row and the lock panels of the key sending screen and the older summary:
// the remark unless blank, else the name unless blank, else nothing.
std::string settingsName(const Texts& lock);

}  // namespace lock_name
