/*
 * Serves the edit and list requests for a lock's voice and push settings, both kept in one table
 * with a row per setting. A request first passes settingsAccess, which finds the lock and judges
 * the caller's key. An edit then turns the form's JSON into a map and upserts it, while a list
 * reads the rows back. A SettingsScope picks the rows: voice settings belong to the lock, push
 * settings to the pair of caller and lock. The helpers take an open database, so they run inside
 * withDatabase, whose mutex is not recursive and must not be taken again from within.
 */
#include "Peers/LockService/LockSettingsRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <map>
#include <optional>
#include <span>

#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

namespace {

using SettingsKeys = std::span<const char* const>;

// The value must be a JSON string: true, 1 or "y" does not count as a switch value.
bool isSwitchValue(const Json& value) {
    return value.is_string() && (value == "Y" || value == "N");
}

// The std::string on the left makes this a comparison of text, not of the pointers in the key
// list.
bool knownKey(SettingsKeys keys, const std::string& key) {
    return std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) != keys.end();
}

// The settings a form's JSON text gives, or none when it is not an object of "Y"/"N" values. Keys
// outside `keys` refuse the text when `strict`, else they are passed over.
std::optional<std::map<std::string, std::string>> parseSettings(const std::string& textValue,
                                                                SettingsKeys keys, bool strict) {
    // With exceptions off, malformed text parses to a discarded value, which is not an object, so
    // it leaves by the same exit as valid JSON of another type, such as [1].
    const auto parsed = Json::parse(textValue, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    // An empty object is accepted and gives an empty map, which is not the same as no result.
    for (const auto& [key, value] : parsed.items()) {
        if (!knownKey(keys, key)) {
            if (strict) return std::nullopt;
            // The key is judged before its value, so a passed-over key may hold anything: {"x": 5}
            // is no error in a push edit.
            continue;
        }
        if (!isSwitchValue(value)) return std::nullopt;
        out[key] = value.get<std::string>();
    }
    return out;
}

// The outcome of the access check: with a lock, the refusal is null; without one, the refusal is
// the reply to send.
struct SettingsAccess {
    std::optional<LockRow> lock;
    Json refusal;
};

// The lock the form names and the caller's right to it, judged from the service's own records.
SettingsAccess settingsAccess(SQLite::Database& db, const Form& form, const Session& session, bool manager) {
    // The checks run from form to lock to key, and the first that fails picks the code. A missing
    // key and one that lacks the right at this moment get the same refusal.
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) return {std::nullopt, reply(kSettingsParameterError, "参数错误")};
    auto lock = findLock(db, *lockId);
    if (!lock) return {std::nullopt, reply(kSettingsNoSuchLock, "门锁不存在")};
    auto key = keyOf(db, *lock, session.userId);
    const auto now = nowSeconds();
    if (!key || !(manager ? key->manages(now) : key->holds(now)))
        return {std::nullopt, reply(kSettingsNotAllowed, "无权操作该门锁")};
    return {lock, nullptr};
}

// Whose settings a row holds: the lock's voice settings (user 0), or one holder's push settings.
struct SettingsScope {
    // Held as a pointer, not a copy, so it has to be a string literal or otherwise outlive the
    // scope.
    const char* kind;
    std::int64_t lockId;
    std::int64_t userId;
};

// The settings as stored, without defaults.
Json storedSettingsOf(SQLite::Database& db, const SettingsScope& scope) {
    // Starts as an object, not null, because settingsOf hands the result to update(), which takes
    // objects only.
    Json data = Json::object();
    SQLite::Statement q(
        db, "SELECT name, value FROM lock_reminder_settings WHERE kind = ? AND lock_id = ? AND user_id = ?");
    q.bind(1, scope.kind);
    q.bind(2, scope.lockId);
    q.bind(3, scope.userId);
    while (q.executeStep()) data[q.getColumn(0).getString()] = q.getColumn(1).getString();
    return data;
}

// Fills in "Y" for each key first and lets the stored rows overwrite it. With only "lock_exit"
// stored as "N", the push settings come out as nine "Y" and that one "N".
Json settingsOf(SQLite::Database& db, const SettingsScope& scope, SettingsKeys keys) {
    Json data = Json::object();
    for (const char* key : keys) data[key] = "Y";
    data.update(storedSettingsOf(db, scope));
    return data;
}

// Upserts the given settings only; rows of other names in the scope stay, which is how a key left
// out of an edit keeps its value.
void storeSettings(SQLite::Database& db, const SettingsScope& scope,
                   const std::map<std::string, std::string>& settings) {
    // Rolls back on destruction unless committed, so an edit that throws midway leaves no part of
    // itself behind. SQLite does not nest BEGIN, so callers must not have a transaction open.
    SQLite::Transaction transaction(db);
    for (const auto& [name, value] : settings) {
        SQLite::Statement write(
            db,
            "INSERT OR REPLACE INTO lock_reminder_settings (kind, lock_id, user_id, name, value)"
            " VALUES (?,?,?,?,?)");
        write.bind(1, scope.kind);
        write.bind(2, scope.lockId);
        write.bind(3, scope.userId);
        write.bind(4, name);
        write.bind(5, value);
        write.exec();
    }
    transaction.commit();
}

// An edit route: the form's `fieldName` JSON stored for the lock (voice) or for the caller and the lock
// (push), after the right and the text are judged.
void addSettingsEdit(LockService& service, const char* path, const char* fieldName, SettingsKeys keys,
                     bool voice) {
    // The handler outlives this call and keeps `fieldName` and `keys` as a pointer and a span;
    // both must refer to static data, as the literals and constexpr arrays passed below do.
    service.sessionRoute(path, [&service, fieldName, keys, voice](const Form& form, const Session& session) {
        // field() gives "" for an absent field, so presence is tested here: a missing field is a
        // parameter error, while one with unusable text gets kSettingsBadConfig further down.
        if (form.find(fieldName) == form.end()) return reply(kSettingsParameterError, "参数错误");
        return service.withDatabase([&](SQLite::Database& db) {
            // `voice` also decides the right needed: changing the lock's voice settings takes a
            // key that manages, changing one's own push settings just a key that holds.
            auto access = settingsAccess(db, form, session, voice);
            if (!access.lock) return access.refusal;
            // Voice keys are a closed set; push edits pass over keys they do not know.
            auto settings = parseSettings(field(form, fieldName), keys, voice);
            if (!settings) return reply(kSettingsBadConfig, "设置格式错误");
            const SettingsScope scope{voice ? "voice" : "push", access.lock->id, voice ? 0 : session.userId};
            // The first voice edit stores every key, so the list answers all five from then on.
            if (voice) {
                // try_emplace adds only what the form left out. On a lock never edited,
                // {"card_add": "N"} stores that "N" and four "Y"; even {} stores five "Y". The
                // named local matters too, since items() refers to the object it walks.
                const auto current = settingsOf(db, scope, keys);
                for (const auto& [key, value] : current.items())
                    settings->try_emplace(key, value.get<std::string>());
            }
            storeSettings(db, scope, *settings);
            return success();
        });
    });
}

}  // namespace

// The primary key is what INSERT OR REPLACE in storeSettings relies on to overwrite a setting
// instead of adding a second row for it.
void createLockSettingsTables(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS lock_reminder_settings (kind TEXT NOT NULL, lock_id INTEGER NOT NULL,"
        " user_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY (kind, lock_id, user_id, name));");
}

// Unlike the voice list route, this fills in "Y" for keys without a row, so it cannot tell an
// unedited lock from one set to all "Y".
Json voiceConfigOf(SQLite::Database& db, std::int64_t lockId) {
    return settingsOf(db, {"voice", lockId, 0}, kVoiceConfigKeys);
}

// Old rows are deleted first because storeSettings would leave keys absent from `config` standing.
// If no entry qualifies, the lock looks as if it had never been edited.
void storeVoiceConfig(SQLite::Database& db, std::int64_t lockId, const Json& config) {
    SQLite::Statement clear(db, "DELETE FROM lock_reminder_settings WHERE kind = 'voice' AND lock_id = ?");
    clear.bind(1, lockId);
    clear.exec();
    std::map<std::string, std::string> settings;
    for (const auto& [key, value] : config.items())
        if (knownKey(kVoiceConfigKeys, key) && isSwitchValue(value)) settings[key] = value.get<std::string>();
    storeSettings(db, {"voice", lockId, 0}, settings);
}

void addLockSettingsRoutes(LockService& service) {
    // Has to live until the last route below is added, since a route takes its parameter error
    // code when it is registered.
    const LockService::ParameterErrorScope parameterError(service, kSettingsParameterError);
    service.withDatabase([](SQLite::Database& db) {
        createLockTables(db);
        createLockSettingsTables(db);
    });
    addSettingsEdit(service, "lock/lock_voice_config_edit.do", "params_conf", kVoiceConfigKeys, true);
    addSettingsEdit(service, "lock/lock_push_config_edit.do", "msg_conf", kPushConfigKeys, false);
    // Reading needs a key that holds, not one that manages. The stored rows are answered without
    // defaults, so the reply shows whether the settings were ever edited.
    service.sessionRoute("lock/lock_voice_config_list.do",
                         [&service](const Form& form, const Session& session) {
                             return service.withDatabase([&](SQLite::Database& db) {
                                 auto access = settingsAccess(db, form, session, false);
                                 if (!access.lock) return access.refusal;
                                 auto stored = storedSettingsOf(db, {"voice", access.lock->id, 0});
                                 return stored.empty() ? success() : success(stored);
                             });
                         });
    // Here the defaults are filled in, so a caller who never edited still gets all ten keys; the
    // scope's user id keeps one holder's choices apart from another's.
    service.sessionRoute(
        "lock/lock_push_config_list.do", [&service](const Form& form, const Session& session) {
            return service.withDatabase([&](SQLite::Database& db) {
                auto access = settingsAccess(db, form, session, false);
                if (!access.lock) return access.refusal;
                return success(settingsOf(db, {"push", access.lock->id, session.userId}, kPushConfigKeys));
            });
        });
}

}  // namespace lockservice
