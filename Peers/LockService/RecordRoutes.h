#pragma once
// Unlock records and pushed messages in the lock service emulator: the paged lists of a lock's
// records ("lock/open_lock_his_list.do") and messages ("lock/push_msg_list.do") over a time range,
// newest first, for the lock's owner and its members.

#include <cstdint>

#include "Peers/LockService/LockService.h"

namespace lockservice {

// Failure codes of the record endpoints.
inline constexpr const char* kRecordParameterError = "RC0001";
inline constexpr const char* kRecordNoSuchLock = "RC0002";
inline constexpr const char* kRecordNotAllowed = "RC0003";

// The largest page a list hands out.
inline constexpr std::int64_t kRecordMaxPageSize = 100;

// The records themselves are kept in the uploads' table (RecordTables.h); the messages here.
void createMessageTables(SQLite::Database& db);
// {"push_messages": [{"lock_id", "type", "msg", "user_id", "created_time" (ms)}]}; a message without
// "type" is stored without one.
void seedMessages(SQLite::Database& db, const Json& document);
void addRecordRoutes(LockService& service);

}  // namespace lockservice
