#pragma once
// Locks and keypad passwords in the lock service emulator: the seeded locks (address, kind, owner,
// members with their windows) and the password cycle of the passwords the lock keeps in its slots,
// the function password ("pwd/edit.do" op_type "3", the owner's) and the custom unlock password
// (op_type "2", its managers'): edit, view (the newest text not reported failed, to those who may set
// it), failed on the lock, deleted on the lock. The lock
// commands are made in the layout the simulated lock reads.

#include <optional>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"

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

// Who may make a password request of a lock: its owner, a holder of a current key, or a manager
// (the owner, or a member whose grant allows it, inside the grant's window).
enum class PasswordRight { Owner, Holder, Manager };
// The lock of a password request ("lock_id") with the caller's right to it judged from the
// service's records, or the refusal to answer with.
struct PasswordAccess {
    std::optional<LockRow> lock;
    Json refusal;
};
PasswordAccess passwordAccess(SQLite::Database& db, const Form& form, const Session& session,
                              PasswordRight right);

// The function password `digits` for the lock (6 to 16 digits, at most as many as the lock takes): the
// success reply with the command that sets it ("command_val") beside "id", "pwd_no" and "pwd_text",
// and a pending record of the change by the caller; a refusal for digits the lock cannot take.
Json editFunctionPassword(SQLite::Database& db, const LockRow& lock, const Session& session,
                          const std::string& digits);

void createLockTables(SQLite::Database& db);
// {"locks": [{"lock_id", "address" (dotted text), "kind", "owner", "members": [{"user_id",
// "valid_from", "valid_until" (seconds), "allow_auth", "remark_user_name", "from_user_id"}],
// "function_password"}]}; absent windows are unlimited, an absent "allow_auth" is "N"; a function
// password is kept as set.
void seedLocks(SQLite::Database& db, const Json& document);
void addPasswordRoutes(LockService& service);

}  // namespace lockservice
