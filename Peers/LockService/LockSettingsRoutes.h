#pragma once
// A lock's voice reminders and push reminders in the lock service emulator.
// - "lock/lock_voice_config_edit.do" ("lock_id", "params_conf"): a manager of the lock sets the lock's
//   voice settings, one per lock, all "Y" at first. "params_conf" is a JSON object whose keys are among
//   the five voice keys and whose values are "Y" or "N"; a key left out keeps its value.
// - "lock/lock_voice_config_list.do" ("lock_id"): a key holder inside its window reads them: "data"
//   with the stored keys, or no "data" while the lock's settings were never edited.
// - "lock/lock_push_config_list.do" ("lock_id") and "lock/lock_push_config_edit.do" ("lock_id",
//   "msg_conf"): the push settings of the pair (caller, lock), all "Y" at first, for a caller who holds a
//   key to the lock inside its window. The list answers the ten push keys in "data"; the edit takes a
//   JSON object of "Y"/"N" values, ignores a key it does not know and keeps a key left out.
// Anything else is refused and changes nothing; the JSON is parsed, never pasted into SQL.

#include <array>
#include <string>

#include "Peers/LockService/LockService.h"

namespace lockservice {

inline constexpr const char* kSettingsParameterError = "ST0001";
inline constexpr const char* kSettingsNoSuchLock = "ST0002";
inline constexpr const char* kSettingsNotAllowed = "ST0003";
inline constexpr const char* kSettingsBadConfig = "ST0004";

inline constexpr std::array<const char*, 5> kVoiceConfigKeys = {
    "operation", "card_add", "pwd_manytimes_error", "lock_broken", "lock_no_power"};
inline constexpr std::array<const char*, 10> kPushConfigKeys = {"lock_longtimes_no_open",
                                                                "lock_no_network",
                                                                "key_open_door",
                                                                "door_no_close",
                                                                "lock_exit",
                                                                "user_delete",
                                                                "card_delete",
                                                                "pwd_manytimes_error",
                                                                "lock_broken",
                                                                "lock_no_power"};

void createLockSettingsTables(SQLite::Database& db);
// The lock's voice settings: every voice key with "Y" or "N", "Y" for a key never stored.
Json voiceConfigOf(SQLite::Database& db, std::int64_t lockId);
// Tests: the lock's voice settings become exactly `config` (voice keys with "Y"/"N"; other entries are
// passed over), so that one may lack a key.
void storeVoiceConfig(SQLite::Database& db, std::int64_t lockId, const Json& config);
void addLockSettingsRoutes(LockService& service);

}  // namespace lockservice
