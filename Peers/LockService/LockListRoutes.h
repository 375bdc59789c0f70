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

// A lock's kind that has no network of its own (Bluetooth only); every other kind is networked.
inline constexpr std::int64_t kBluetoothOnlyKind = 1;
// The lists' "lock_kind" of a lock's kind: "1" Bluetooth only, "2" networked.
inline const char* lockKindText(std::int64_t kind) {
    return kind == kBluetoothOnlyKind ? "1" : "2";
}
// The network state the lists show ("comu_status"): online, and a gateway not heard online.
inline constexpr const char* kNetworkOnline = "00";
inline constexpr const char* kGatewayOffline = "01";

// Failure codes of the list endpoints.
inline constexpr const char* kListParameterError = "LK0001";
inline constexpr const char* kListNoSuchLock = "LK0002";
inline constexpr const char* kLockNotAllowed = "LK0003";

void createLockListTables(SQLite::Database& db);
// The seed keys a lock's and a gateway's list row show as they are.
inline constexpr const char* kLockProfileKeys[] = {
    "name",        "remark_name",      "remark_user_name", "lock_kind",        "power",
    "comu_status", "rssi_node_rcv",    "lock_status",      "lock_bias_status", "anti_lock_status",
    "door_status", "door_status_time", "region_code",      "door_type",        "install_type",
    "description", "software_version", "hardware_version"};
inline constexpr const char* kGatewayProfileKeys[] = {
    "node_kind", "remark_name", "comu_status", "wifi_rssi", "region_code", "address", "name", "status"};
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
// Sets fields of the lock's list entry, keeping the others.
void setLockProfileTexts(SQLite::Database& db, std::int64_t lockId, const Json& fields);

// The device of the address, a gateway or a lock, joined a Wi-Fi network with that signal (percent):
// the lists show a gateway of that number online with the signal's level (its "wifi_rssi", 0 to 4)
// and a networked lock of that address online. The service keeps what it heard, so a gateway added
// or a networked lock bound later starts online. A Bluetooth-only lock has no network of its own: its
// state stays as it is.
void recordNetworkJoin(SQLite::Database& db, const std::string& address, int signalPercent);
// The signal level heard from the device of the address, or none when it was never heard online.
std::optional<std::string> heardSignalLevel(SQLite::Database& db, const std::string& address);
// Whether the user's rights to the lock hold now: the owner's always, a member's inside the window of
// the grant.
bool rightsHoldNow(SQLite::Database& db, std::int64_t lockId, std::int64_t userId);
void addLockListRoutes(LockService& service);

}  // namespace lockservice
