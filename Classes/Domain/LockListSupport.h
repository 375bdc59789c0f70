#pragma once
// What the lock list screens share: the two groups of locks (the user's own first) without
// repeats, the access-window check of a tapped lock, making a lock current and opening its tab
// screen.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Models/LockRecords.h"
#include "Platform/UIKit/ViewController.h"

// A page or a group of the user's locks; the lock list's request model gives its pages as these.
using LockerList = std::vector<std::shared_ptr<HFUserLockerModel>>;

namespace lock_list {

inline constexpr std::int64_t kPageSize = 10;
// Posted when the user's first-used lock changes; the lock list and the first-used home refresh.
inline constexpr const char* kFirstUsedLockChangedNotification = "changeFirstUsedLockerNotificationName";

// Group 0: the locks the user administers; group 1: every other. A lock address is listed once.
struct LockGroups {
    std::vector<LockerList> groups;  // empty before the first non-empty page, else two
    std::map<std::string, std::shared_ptr<HFUserLockerModel>> tempLockerMap;

    void clear() {
        groups.clear();
        tempLockerMap.clear();
    }
    std::size_t rowCount() const;
    // Appends the new rows (its pages are a paged_list::Pager's).
    void append(const LockerList& rows);
    const std::shared_ptr<HFUserLockerModel>& at(int section, int row) const {
        return groups.at(section).at(row);
    }
    // The id of the lock of a row, none past the rows.
    std::optional<std::string> idAt(int section, int row) const;
};

// "您的授权尚未生效" before the start, "您的授权已过期" after the end; none inside the window, nor for
// an end (a start) that is absent or not a number of milliseconds.
std::optional<std::string> accessWindowRefusal(const HFUserLockerModel& lock);

// The current-lock keys, the model snapshot and the shared current lock.
void saveCurrentModel(const std::shared_ptr<HFUserLockerModel>& lock);

// A remark the service took for the lock: the lists the phone keeps (renameStoredLock) and the
// current lock's model, which the lock's screens store again as they appear, take it, so the old one
// never comes back.
void lockRenamed(const std::string& lockId, const std::string& remark);

// A lock that is the user's no more (its owner deleted it, he handed it over): the phone forgets its
// kept opening commands, its row in his list and, when it is his first-used lock, that mark, so that
// neither the list nor the next start offers it.
void forgetLock(const std::string& lockId);

// Makes the lock current and pushes its tab screen from `screen`: view type 1 the home-first tab
// screen without animation, 0 the normal one animated; any other type only makes it current. Only
// while `screen` is the top of its navigation stack (a second tap during the push does nothing).
// True when the tab screen was pushed.
bool enterLockerView(const std::shared_ptr<platform::ui::ViewController>& screen,
                     const std::shared_ptr<HFUserLockerModel>& lock, int viewType);

}  // namespace lock_list
