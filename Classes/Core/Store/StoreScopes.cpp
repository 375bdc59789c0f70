#include "Classes/Core/Store/StoreScopes.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>

#include "Classes/Core/Store/KXDBManager.h"
#include "Platform/Foundation/Disk.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "Platform/UIKit/WebImage.h"

namespace store {

namespace {

platform::Preferences& prefs() {
    return platform::Preferences::standard();
}

bool removeKey(Kind kind, const std::string& key) {
    return kind == Secret ? platform::SecureStore::shared().remove(key) : prefs().removeObjectForKey(key);
}

bool dropTable(StoreDatabase& db, const std::string& name) {
    // A table never made, or dropped by an earlier end, is nothing to drop.
    const bool exists = db.tableExists(name);
    if (db.hadError()) return false;
    return !exists || db.executeUpdate("DROP TABLE " + name);
}

bool removeEntry(const Entry& entry) {
    const std::string name(entry.name);
    switch (entry.kind) {
        case Preference:
        case Secret: {
            bool removed = true;
            if (entry.match == Listed)
                for (const auto& key : lockDetailKeys()) removed = removeKey(Preference, key) && removed;
            if (entry.match != Address) removed = removeKey(entry.kind, name) && removed;
            return removed;
        }
        case Table:
            return dropTable(*KXDBManager::defaultKXDBManager()->dataBase(), name);
        case File:
            return platform::removeAll(platform::Paths::home() / name);
    }
    return false;
}

}  // namespace

bool removeWebImages() {
    return platform::ui::WebImageCache::shared()->clear();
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

bool wipe(Scope scope) {
    bool removed = true;
    std::vector<const Entry*> tables;
    for (const auto& entry : kEntries) {
        if (entry.scope != scope || (entry.roles & (kOwnerRestarts | kHoldsEntries))) continue;
        if (entry.remove ? entry.remove() : removeEntry(entry)) continue;
        if (entry.kind == Table) {
            tables.push_back(&entry);
            continue;
        }
        removed = false;
        spdlog::warn("store: {} stayed on the disk", entry.name);
    }
    const auto dropsTables = [scope](const Entry& entry) {
        return entry.kind == Table && entry.scope == scope;
    };
    if (!std::any_of(std::begin(kEntries), std::end(kEntries), dropsTables)) return removed;
    const auto db = KXDBManager::defaultKXDBManager()->dataBase();
    // A full disk refuses the log the room a drop takes; written over the file's own pages, it needs
    // none.
    if (!tables.empty() && !db->inPlace([&] {
            std::erase_if(tables, [](const Entry* entry) { return removeEntry(*entry); });
            return tables.empty();
        })) {
        removed = false;
        for (const auto* entry : tables) spdlog::warn("store: {} stayed on the disk", entry->name);
    }
    // The dropped tables' rows stay in the write-ahead log until it is folded back, and a kill (an
    // application's usual end) folds nothing.
    db->foldJournal();
    return removed;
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
