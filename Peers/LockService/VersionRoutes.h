#pragma once
// The application's newest version in the lock service emulator: "system/app/latest_version".

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kVersionParameterError = "AV0001";

// {"app_versions": [{"app_os", "app_id", "version", "donwload_url", "force_update", "description"}]}
void seedAppVersions(SQLite::Database& db, const Json& document);
// Answers the newest version of ("app_os", "app_id"); success without data when none is known.
void addVersionRoutes(LockService& service);

}  // namespace lockservice
