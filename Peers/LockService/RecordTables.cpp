/*
 * Creates and fills the SQLite tables for unlock records and battery readings, and reads the
 * latest reading back. What counts as the same record is decided by a unique index rather than by
 * code, so inserting relies on createRecordTables having run on that database. Seeding runs it
 * first and then sends its entries through the same insert, so a seeded record blocks a later copy
 * of itself.
 */
#include "Peers/LockService/RecordTables.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace lockservice {

namespace {

// Takes a JSON integer or its decimal text: 42 and "-42" are read, while 4.5, "+5", "-" and "" are
// absent. The limit of 18 characters, minus sign included, keeps std::stoll in range, so it can't
// throw here.
std::optional<std::int64_t> integerOf(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size()) return std::nullopt;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
    }
    return std::stoll(text);
}

}  // namespace

// SQLite treats NULLs in a unique index as different from each other, so without IFNULL two
// uploads of one event that had no pwd_no would both be kept. With it they meet at -1.
void createRecordTables(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS unlock_records (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " lock_id INTEGER NOT NULL, op_time INTEGER NOT NULL, op_way INTEGER NOT NULL, pwd_no INTEGER,"
        " open_user_id INTEGER, uploaded_by INTEGER NOT NULL, created_time INTEGER NOT NULL);"
        // A record is the lock's event; whoever uploads it first names its opener.
        "DROP INDEX IF EXISTS unlock_records_once;"
        "CREATE UNIQUE INDEX IF NOT EXISTS unlock_records_event ON unlock_records"
        " (lock_id, op_time, op_way, IFNULL(pwd_no, -1));"
        "CREATE TABLE IF NOT EXISTS lock_power_history (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " lock_id INTEGER NOT NULL, user_id INTEGER NOT NULL, power INTEGER NOT NULL,"
        " uploaded_at INTEGER NOT NULL);");
}

// The opener and the uploader are not part of the unique index. If user 7 uploads an event and
// user 9 uploads it again, the second insert is ignored, exec() reports 0 changed rows and the row
// keeps what user 7 sent.
bool insertUnlockRecord(SQLite::Database& db, const UnlockRecordRow& row, std::int64_t uploadedBy,
                        std::int64_t createdMillis) {
    SQLite::Statement insert(db,
                             "INSERT OR IGNORE INTO unlock_records (lock_id, op_time, op_way, pwd_no,"
                             " open_user_id, uploaded_by, created_time) VALUES (?,?,?,?,?,?,?)");
    insert.bind(1, row.lockId);
    insert.bind(2, row.opTime);
    insert.bind(3, row.opWay);
    if (row.pwdNo) {
        insert.bind(4, *row.pwdNo);
    } else {
        // Binding an index without a value stores NULL.
        insert.bind(4);
    }
    if (row.openUserId) {
        insert.bind(5, *row.openUserId);
    } else {
        insert.bind(5);
    }
    insert.bind(6, uploadedBy);
    insert.bind(7, createdMillis);
    return insert.exec() == 1;
}

// Newest means inserted last: the order is by row id, so uploaded_at plays no part.
std::optional<std::int64_t> latestPower(SQLite::Database& db, std::int64_t lockId) {
    SQLite::Statement q(db,
                        "SELECT power FROM lock_power_history WHERE lock_id = ? ORDER BY id DESC LIMIT 1");
    q.bind(1, lockId);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getInt64();
}

// A required number that is missing or unreadable becomes 0 and the record is still stored. The
// opener also stands as uploader, 0 if there is none, and op_time doubles as the creation time.
void seedUnlockRecords(SQLite::Database& db, const Json& document) {
    createRecordTables(db);
    if (!document.contains("unlock_records")) return;
    for (const auto& entry : document["unlock_records"]) {
        if (!entry.is_object()) continue;
        UnlockRecordRow row;
        row.lockId = integerOf(entry.value("lock_id", Json())).value_or(0);
        row.opTime = integerOf(entry.value("op_time", Json())).value_or(0);
        row.opWay = integerOf(entry.value("op_way", Json())).value_or(0);
        if (entry.contains("pwd_no")) row.pwdNo = integerOf(entry["pwd_no"]);
        if (entry.contains("open_user_id")) row.openUserId = integerOf(entry["open_user_id"]);
        insertUnlockRecord(db, row, row.openUserId.value_or(0), row.opTime);
    }
}

}  // namespace lockservice
