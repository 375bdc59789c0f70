#pragma once
// Renewing a lock's secret in the lock service emulator: the reset command its owner relays to the
// lock (op_type "0" of "command/get_command.do") and the registration of the key the lock made
// ("lock/reset.do"), which also drops the keypad passwords made under the old key (one-time, period
// and custom ones; the function password stays).

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of the renewal.
inline constexpr const char* kSecretParameterError = "RS0001";
inline constexpr const char* kSecretNoSuchLock = "RS0002";
inline constexpr const char* kSecretNotOwner = "RS0003";
inline constexpr const char* kSecretBadKey = "RS0004";

inline constexpr const char* kOpResetSecret = "0";

// The reply of "command/get_command.do" op_type "0": for the owner the reset packet for the lock's
// address, kept in the issued-command trail; for anyone else the refusal.
Json resetSecretCommand(SQLite::Database& db, const std::string& lockIdText, const Session& session);
void addSecretRoutes(LockService& service);

}  // namespace lockservice
