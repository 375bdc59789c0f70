#include "Peers/LockService/BindRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/RouteSupport.h"
#include "Utils/Base64.h"

namespace lockservice {

void createLockKeyTable(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS lock_keys (lock_id INTEGER PRIMARY KEY, lock_key TEXT NOT NULL,"
        " updated_at INTEGER NOT NULL);");
}

bool storeLockKey(SQLite::Database& db, std::int64_t lockId, const std::string& base64) {
    // The application's decoder skips stray characters; the record keeps only the canonical text.
    auto bytes = base64Decode(base64);
    if (!bytes || bytes->size() != kLockKeyBytes || base64Encode(*bytes) != base64) return false;
    SQLite::Statement insert(
        db, "INSERT OR REPLACE INTO lock_keys (lock_id, lock_key, updated_at) VALUES (?,?,?)");
    insert.bind(1, lockId);
    insert.bind(2, base64);
    insert.bind(3, nowMillis());
    insert.exec();
    return true;
}

std::optional<std::string> lockKeyOf(SQLite::Database& db, std::int64_t lockId) {
    SQLite::Statement q(db, "SELECT lock_key FROM lock_keys WHERE lock_id = ?");
    q.bind(1, lockId);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
}

}  // namespace lockservice
