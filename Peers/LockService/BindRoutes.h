#pragma once
// Binding locks in the lock service emulator: the factory list of locks not yet bound (address, kind,
// and for tests a fixed install status), the install status of addresses, a factory lock becoming the
// caller's lock with its key and a function password, and the owner deleting a lock, whose address
// goes back to the factory list. The older flow's routes share these rules. The lock-key record is the
// secret key a lock shares with the service, which binding stores and a renewal of the lock's secret
// replaces.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Peers/LockService/LockService.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

// Failure codes. The two "KX" codes are the ones the application reads as numbers.
inline constexpr const char* kBindParameterError = "BD0001";
inline constexpr const char* kBindNoSuchLock = "BD0002";
inline constexpr const char* kBindNotAllowed = "BD0003";
inline constexpr const char* kBindBadKey = "BD0004";
inline constexpr const char* kBindUnsupportedOp = "BD0005";
inline constexpr const char* kBindInstalled = "KX3016";
inline constexpr const char* kBindUnknownLock = "KX3017";

// Install statuses: a bound lock, and a factory lock that is not bound (unless its entry fixes another).
inline constexpr const char* kStatusBound = "10";
inline constexpr const char* kStatusUnbound = "00";
// The digits of the function password a bound lock is given.
inline constexpr std::size_t kBindFunctionPasswordDigits = 8;
inline constexpr std::size_t kLockKeyBytes = 16;

void createLockKeyTable(SQLite::Database& db);
// True when the text is the standard Base64 of 16 bytes (the application's decoder skips stray
// characters; the record keeps only the canonical text).
bool isLockKey(const std::string& base64);
// A lock key (isLockKey) becomes the lock's key: true. Anything else changes nothing.
bool storeLockKey(SQLite::Database& db, std::int64_t lockId, const std::string& base64);
// The lock's key in standard Base64, absent when none is recorded.
std::optional<std::string> lockKeyOf(SQLite::Database& db, std::int64_t lockId);

void createBindTables(SQLite::Database& db);
// {"lock_factory": [{"address" (dotted text), "kind" ("1" or "2"; default "2"), "status" (optional: the
// text "qry_status" reports while the lock is not bound, e.g. "20", "30", "99")}]}.
void seedLockFactory(SQLite::Database& db, const Json& document);

// One {"lock_no", "status"} per address the service knows, in the order asked, each once: "10" for a
// bound lock, "00" (or the entry's fixed text) for a factory lock; unknown addresses are left out.
Json installStatuses(SQLite::Database& db, const std::vector<std::string>& addresses);

// What a registration gives: the address, the remark (the list's name when not empty), the lock's
// key as Base64 of 16 bytes, and the advertised versions.
struct Installation {
    std::string address;
    std::string remarkName;
    std::optional<std::string> key;
    std::optional<std::int64_t> hardwareVersion, softwareVersion;
};
struct Installed {
    std::optional<LockRow> lock;
    Json refusal;
};
// The lock's owner, by a bind or a hand-over, is its administrator: his own key from now on without
// an end, with the right to authorise, as the lists and the opening judge an owner's window by it. It
// replaces any grant he held.
void giveOwnersKey(SQLite::Database& db, std::int64_t lockId, std::int64_t ownerId);
// A factory lock, not bound, becomes the caller's: its row, profile and key record, and the caller's
// own key from now on without an end (an administrator's window). Refused (nothing changed) when the
// address is bound ("KX3016"), not in the factory list ("KX3017") or the key is not Base64 of 16
// bytes. The caller runs it inside a transaction with whatever follows.
Installed installLock(SQLite::Database& db, const Session& session, const Installation& installation);

// "lock/qry_status.do", "lock/add.do" (with a function password), "lock/delete.do", and the older
// flow's "blm/lock/qry_status.do" (the same query) and "blm/lock/install.do" (a registration that
// answers "data"."id" and makes no function password).
void addBindRoutes(LockService& service);

}  // namespace lockservice
