#pragma once
// The service's clock: "common/server/timestamp.do" answers "data"."sys_time", the time in
// milliseconds since 1970 (the run loop's clock unless a test fixed or moved it, see
// `LockService::setReportedTime`). A signed-in user's: the application asks for it before binding a
// lock and to set a lock's clock.

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kServerTimePath = "common/server/timestamp.do";

void addServerClockRoutes(LockService& service);

}  // namespace lockservice
