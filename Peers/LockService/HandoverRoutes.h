#pragma once
// Handing a lock over in the lock service emulator: the operator list ("common/dic/operator_list.do"),
// work orders looked up by number ("work/view.do") and the hand-over itself ("lock/transfer.do").
// Only the lock's owner hands it over, to the account of another user: ownership passes to that
// account, whose own key becomes an owner's (giveOwnersKey, in place of a member key it held), the lock
// leaves the former owner's list (his own key goes too), and the ten parameters of the hand-over are
// kept with the lock. A refused request changes nothing.

#include <optional>

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kWorkOrderUnknown = "WO0001";

void createHandoverTables(SQLite::Database& db);
// {"operators": [{"code", "name", "type" (default "0")}], "work_orders": [{"send_no",
// "transfer_user_mobile", "operator_code", "house_id", "house_code", "room_code", "region_code",
// "order_address"}]}.
void seedHandover(SQLite::Database& db, const Json& document);
// A work order's fields, as seeded and as "work/view.do" answers them.
inline constexpr const char* kWorkOrderFields[] = {"send_no",     "transfer_user_mobile", "operator_code",
                                                   "house_id",    "house_code",           "room_code",
                                                   "region_code", "order_address"};
// The hand-over kept with a lock: its parameters by name (and "mobile", "from_user_id"), or absent.
std::optional<Json> handoverOf(SQLite::Database& db, std::int64_t lockId);
void addHandoverRoutes(LockService& service);

}  // namespace lockservice
