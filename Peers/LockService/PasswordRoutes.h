#pragma once
// Locks and keypad passwords in the lock service emulator: the seeded locks (address, kind, owner,
// members with their windows) and the password cycle (edit, view, failed on the lock, deleted on the
// lock). The lock commands are made in the layout the simulated lock reads.

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of the password endpoints.
inline constexpr const char* kPwdParameterError = "PW0001";
inline constexpr const char* kPwdNoSuchLock = "PW0002";
inline constexpr const char* kPwdNotAllowed = "PW0003";
inline constexpr const char* kPwdBadPassword = "PW0004";
inline constexpr const char* kPwdTooLongForLock = "PW0005";
inline constexpr const char* kPwdUnsupportedType = "PW0006";
inline constexpr const char* kPwdNothingPending = "PW0007";
inline constexpr const char* kPwdNotDeleting = "PW0008";

void createLockTables(SQLite::Database& db);
// {"locks": [{"lock_id", "address" (dotted text), "kind", "owner", "members": [{"user_id",
// "valid_from", "valid_until" (seconds), "allow_auth", "remark_user_name", "from_user_id"}]}]};
// absent windows are unlimited, an absent "allow_auth" is "N".
void seedLocks(SQLite::Database& db, const Json& document);
void addPasswordRoutes(LockService& service);

}  // namespace lockservice
