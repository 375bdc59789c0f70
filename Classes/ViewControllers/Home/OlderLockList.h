#pragma once
// What the lists of the older lock list request share (the older home list and the tester's list):
// the request's fields, the rows or else the cached ones, the table, the row cell and the current
// lock's keys.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/Models/LockRecords.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UIKit/TableView.h"

namespace older_list {

inline constexpr const char* kLockCellID = "lockCell";
inline constexpr std::int64_t kWholeListPageSize = 500;

// "access_token", "user_id", "phone_sn" and "current_page"; none when the device identifier, the
// token or the user id is missing.
std::optional<nlohmann::json> requestFields(std::int64_t page);
// The rows received (each stored in the cache table), or the cached ones when none came (a failure,
// or a reply without rows).
std::vector<std::shared_ptr<MainDataModel>> locksOrCache(const platform::Result<nlohmann::json>& rows);
// A clear table without separators below the 64-point bar, fed and told by the screen.
platform::ui::TableViewPtr addLockTable(platform::ui::ViewController& screen, const std::string& name);
// A MainTableViewCell row of the lock: clear, without selection style.
platform::ui::TableViewCellPtr lockCell(platform::ui::TableView& table,
                                        const std::shared_ptr<MainDataModel>& lock);
// The lock's current-lock keys, then its record.
void saveCurrentLock(const MainDataModel& lock);

}  // namespace older_list
