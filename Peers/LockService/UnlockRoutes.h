#pragma once
// Opening a lock in the lock service emulator: the open-door command for the caller's key, the
// password deletions waiting for a lock, and what the application uploads after an opening (the
// battery level and the lock's unlock records).

#include <cstdint>
#include <vector>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of these endpoints.
inline constexpr const char* kUnlockParameterError = "UL0001";
inline constexpr const char* kUnlockNoSuchLock = "UL0002";
inline constexpr const char* kUnlockNoKey = "UL0003";
inline constexpr const char* kUnlockKeyNotCurrent = "UL0004";
inline constexpr const char* kUnlockUnsupportedOp = "UL0005";

// Seconds the window of a command issued under `issueExpiredCommands` ended before now.
inline constexpr std::int64_t kExpiredCommandAge = 60;
// The most records one upload may carry.
inline constexpr std::size_t kMaxUploadedRecords = 1000;

// {"password_deletions": [{"lock_id", "pwd_no", "kind" (0 function, 1 custom; default 1)}]}: passwords
// the server wants gone from a lock, offered by "pwd/del_list.do" until reported deleted.
void seedPasswordDeletions(SQLite::Database& db, const Json& document);
void addUnlockRoutes(LockService& service);

// The open-door packets issued for a lock, oldest first (the service keeps a trail of them).
std::vector<std::vector<std::uint8_t>> issuedCommands(LockService& service, std::int64_t lockId);

}  // namespace lockservice
