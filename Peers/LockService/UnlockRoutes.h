#pragma once
// Opening a lock in the lock service emulator: the open-door command for the caller's key (and the
// add-card command for a manager of the lock), the password deletions waiting for a lock, and what
// the application uploads after an opening (the battery level and the lock's unlock records).

#include <cstdint>
#include <string>
#include <vector>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"
#include "Protocol/BleCmdCodec.h"

namespace lockservice {

// Failure codes of these endpoints.
inline constexpr const char* kUnlockParameterError = "UL0001";
inline constexpr const char* kUnlockNoSuchLock = "UL0002";
inline constexpr const char* kUnlockNoKey = "UL0003";
inline constexpr const char* kUnlockKeyNotCurrent = "UL0004";
inline constexpr const char* kUnlockUnsupportedOp = "UL0005";
inline constexpr const char* kUnlockNotManager = "UL0006";

// Seconds the window of an open-door or add-card command starts before its issue. A lock's clock is
// set in whole seconds, taken before the packet crosses the radio, and drifts until it is set again:
// a lock just set reads up to a second behind the service, one set weeks ago some seconds more. A
// minute covers both; reaching back before the issue opens nothing more, as only a current key gets
// an open-door command, and a card never starts before its manager's own window.
inline constexpr std::int64_t kCommandLeadSeconds = 60;
// Seconds the window of a command issued under `issueExpiredCommands` ended before now.
inline constexpr std::int64_t kExpiredCommandAge = 60;
// The most records one upload may carry.
inline constexpr std::size_t kMaxUploadedRecords = 1000;
// The operation under which the trail of issued commands keeps the password deletion frames.
inline constexpr const char* kPasswordDeletionTrail = "pwd_delete";

// {"password_deletions": [{"lock_id", "pwd_no", "kind" (0 function, 1 custom; default 1)}]}: passwords
// the server wants gone from a lock, offered by "pwd/del_list.do" until reported deleted.
void seedPasswordDeletions(SQLite::Database& db, const Json& document);
void addUnlockRoutes(LockService& service);

// The command values of packets for the lock's address.
CMD_VALUES commandValuesFor(const LockRow& lock);
// Adds a command issued to the user for the lock to the trail.
void keepIssuedCommand(SQLite::Database& db, std::int64_t lockId, std::int64_t userId,
                       const std::string& opType, const std::string& command);
// The packets of one operation ("1" opening the door, "2" adding a card) issued for a lock, oldest
// first.
std::vector<std::vector<std::uint8_t>> issuedCommands(LockService& service, std::int64_t lockId,
                                                      const std::string& opType = "1");

}  // namespace lockservice
