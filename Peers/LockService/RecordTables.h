#pragma once
// The tables of what the application uploads after opening a lock: its unlock records (listed back
// by the record endpoints) and its battery readings. One definition for every route that reads or
// writes them.
//
// unlock_records: id (row id, the list's "Id"), lock_id, op_time (milliseconds), op_way, pwd_no
//   (NULL when the upload had none), open_user_id (the uploader when the upload named it, else NULL),
//   uploaded_by (the session's user), created_time (milliseconds, when the service stored it). The
//   same record uploaded again (same lock, time, way and slot) is kept once.
// lock_power_history: id, lock_id, user_id (who uploaded), power (0–100), uploaded_at (milliseconds).

#include <cstdint>
#include <optional>
#include <string>

#include "Peers/LockService/LockService.h"

namespace lockservice {

struct UnlockRecordRow {
    std::int64_t lockId = 0;
    std::int64_t opTime = 0;  // milliseconds
    std::int64_t opWay = 0;
    std::optional<std::int64_t> pwdNo;
    std::optional<std::int64_t> openUserId;
};

void createRecordTables(SQLite::Database& db);
// Stores one record unless the same one is there already; true when it was new.
bool insertUnlockRecord(SQLite::Database& db, const UnlockRecordRow& row, std::int64_t uploadedBy,
                        std::int64_t createdMillis);
// The newest battery level uploaded for a lock.
std::optional<std::int64_t> latestPower(SQLite::Database& db, std::int64_t lockId);
// {"unlock_records": [{"lock_id", "op_time" (ms), "op_way", "pwd_no"?, "open_user_id"?}]}.
void seedUnlockRecords(SQLite::Database& db, const Json& document);

}  // namespace lockservice
