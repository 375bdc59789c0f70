#pragma once
// Versions in the lock service emulator: the application's newest ("system/app/latest_version") and
// the newest lock firmware for a hardware version and lock kind ("system/app/lock_latest_version",
// a signed-in user's), whose image is served by GET at "system/app/lock_firmware?id=N".

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kVersionParameterError = "AV0001";
inline constexpr const char* kLockVersionParameterError = "LV0001";
inline constexpr const char* kLockFirmwarePath = "system/app/lock_firmware";

// A firmware record's texts as the reply names them, besides "donwload_url"; the seed gives them with
// "id" and "image".
inline constexpr const char* kFirmwareKeys[] = {
    "hardware_version", "lock_kind",    "software_version",  "type",        "description",
    "force_update",     "created_time", "last_updated_time", "vlidate_code"};
// An application version's fields, as seeded.
inline constexpr const char* kAppVersionKeys[] = {"app_os",       "app_id",       "version",
                                                  "donwload_url", "force_update", "description"};

// {"app_versions": [{"app_os", "app_id", "version", "donwload_url", "force_update", "description"}]}
void seedAppVersions(SQLite::Database& db, const Json& document);
// {"lock_firmwares": [{"id", "hardware_version", "lock_kind", "software_version", "image" (Base64),
// "type", "description", "force_update", "created_time", "last_updated_time", "vlidate_code"}]}:
// without "vlidate_code" the record's code is the lowercase MD5 text of the image.
void seedLockFirmwares(SQLite::Database& db, const Json& document);
// Answers the newest version of ("app_os", "app_id"); success without data when none is known. Answers
// the newest seeded firmware record of ("hardware_version", "lock_kind") with its image's address under
// "donwload_url"; success without data when none is known.
void addVersionRoutes(LockService& service);

}  // namespace lockservice
