#pragma once
// The keys of a lock in the lock service emulator: granting a registered user access for a window
// ("lock/auth.do" op_type "0") and taking it back (op_type "1"), the lists of a lock's key holders
// ("lock/auth_user.do"), a member's remark and window ("lock/auth_edit.do") and dropping the members
// whose window has ended ("lock/clear_expired_auth.do"). Keys are changed only by a manager of the
// lock (its owner, or a member whose grant allows it, inside that grant's window); a member who is
// not the owner grants only inside his own window.

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of the member endpoints.
inline constexpr const char* kAuthParameterError = "AU0001";
inline constexpr const char* kAuthNoSuchLock = "AU0002";
inline constexpr const char* kAuthNotAllowed = "AU0003";
inline constexpr const char* kAuthBadWindow = "AU0004";
inline constexpr const char* kAuthOutsideOwnWindow = "AU0005";
inline constexpr const char* kAuthBadMobile = "AU0006";
inline constexpr const char* kAuthNotRegistered = "AU0007";
inline constexpr const char* kAuthOwner = "AU0008";
inline constexpr const char* kAuthAlreadyMember = "AU0009";
inline constexpr const char* kAuthNotMember = "AU0010";

void addMemberRoutes(LockService& service);

}  // namespace lockservice
