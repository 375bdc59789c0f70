#pragma once
// Binding locks in the lock service emulator. So far the lock-key record: the secret key a lock
// shares with the service, which binding stores and a renewal of the lock's secret replaces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace SQLite {
class Database;
}

namespace lockservice {

inline constexpr std::size_t kLockKeyBytes = 16;

void createLockKeyTable(SQLite::Database& db);
// True when the text is the standard Base64 of 16 bytes: then it becomes the lock's key. Anything
// else changes nothing.
bool storeLockKey(SQLite::Database& db, std::int64_t lockId, const std::string& base64);
// The lock's key in standard Base64, absent when none is recorded.
std::optional<std::string> lockKeyOf(SQLite::Database& db, std::int64_t lockId);

}  // namespace lockservice
