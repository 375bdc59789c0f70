#include "Classes/Core/Store/StoreScopes.h"

#include <algorithm>
#include <filesystem>

#include "Classes/Core/Store/KXDBManager.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/UIKit/WebImage.h"

namespace store {

namespace {

platform::Preferences& prefs() {
    return platform::Preferences::standard();
}

void removeKey(Kind kind, const std::string& key) {
    if (kind == Secret) {
        platform::SecureStore::shared().remove(key);
    } else {
        prefs().removeObjectForKey(key);
    }
}

void removeEntry(const Entry& entry) {
    const std::string name(entry.name);
    switch (entry.kind) {
        case Preference:
        case Secret:
            if (entry.match == Listed)
                for (const auto& key : lockDetailKeys()) removeKey(Preference, key);
            if (entry.match != Address) removeKey(entry.kind, name);
            return;
        case Table: {
            // A table never made, or dropped by an earlier end, is nothing to drop.
            auto db = KXDBManager::defaultKXDBManager()->dataBase();
            if (db->tableExists(name)) db->executeUpdate("DROP TABLE " + name);
            return;
        }
        case File: {
            std::error_code ignored;
            std::filesystem::remove_all(platform::Paths::home() / name, ignored);
            return;
        }
    }
}

}  // namespace

void removeWebImages() {
    platform::ui::WebImageCache::shared()->clear();
}

std::vector<std::string> lockDetailKeys() {
    std::vector<std::string> keys;
    const auto listed = prefs().objectForKey(SaveUserDataHelp::kLockDetailKeys);
    if (listed && listed->is_array())
        for (const auto& key : *listed)
            if (key.is_string()) keys.push_back(key.get<std::string>());
    return keys;
}

std::optional<Scope> scopeOf(Kind kind, std::string_view name) {
    if (kind == Preference) {
        const auto listed = lockDetailKeys();
        // A listed lock detail goes with the session, the narrowest scope, whatever else names it.
        if (std::find(listed.begin(), listed.end(), name) != listed.end()) return Session;
    }
    return namedScope(kind, name);
}

void wipe(Scope scope) {
    for (const auto& entry : kEntries) {
        if (entry.scope != scope || (entry.roles & (kOwnerRestarts | kHoldsEntries))) continue;
        if (entry.remove) {
            entry.remove();
        } else {
            removeEntry(entry);
        }
    }
    // The dropped tables' rows stay in the write-ahead log until it is folded back, and a kill (an
    // application's usual end) folds nothing.
    const auto dropsTables = [scope](const Entry& entry) { return entry.kind == Table && entry.scope == scope; };
    if (std::any_of(std::begin(kEntries), std::end(kEntries), dropsTables))
        KXDBManager::defaultKXDBManager()->dataBase()->foldJournal();
}

void forgetCurrentLock() {
    for (const auto& entry : kEntries)
        if (entry.roles & kCurrentLock) removeEntry(entry);
}

void forgetLockDetails() {
    for (const auto& entry : kEntries)
        if ((entry.roles & kLockDetail) || (entry.kind == Preference && entry.match == Listed)) removeEntry(entry);
}

}  // namespace store
