#pragma once
// The user's lock and gateway lists in the lock service emulator: what the list shows of each lock
// (name, remark, battery, network state, kind, install place), the user's role and access window on
// it and the one lock the user marked first-used; the user's gateways. Both lists page and search
// by keyword.

#include <cstdint>
#include <optional>
#include <string>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of the list endpoints.
inline constexpr const char* kListParameterError = "LK0001";
inline constexpr const char* kListNoSuchLock = "LK0002";
inline constexpr const char* kLockNotAllowed = "LK0003";

void createLockListTables(SQLite::Database& db);
// From the seed's "locks" entries the shown fields ("name", "remark_name", "remark_user_name",
// "lock_kind", "power", "comu_status", "rssi_node_rcv", "lock_status", "door_status", ...,
// "install_address" as the row's "address"); "default_flag" "Y" marks the lock first-used for its
// owner. From "gateways": [{"node_id", "node_no", "owner", "node_kind", "remark_name", "comu_status",
// "wifi_rssi", "region_code", "address", "name", "status"}].
void seedLockList(SQLite::Database& db, const Json& document);
// One lock as the user's list shows it, or absent when the user is neither its owner nor a member.
std::optional<Json> lockRowForUser(SQLite::Database& db, std::int64_t lockId, std::int64_t userId);
// A field the seed gave the lock's list entry ("comu_status", ...), or "" when it has none.
std::string lockProfileText(SQLite::Database& db, std::int64_t lockId, const char* key);
// Whether the user's rights to the lock hold now: the owner's always, a member's inside the window of
// the grant.
bool rightsHoldNow(SQLite::Database& db, std::int64_t lockId, std::int64_t userId);
void addLockListRoutes(LockService& service);

}  // namespace lockservice
