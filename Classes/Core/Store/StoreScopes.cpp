#include "Classes/Core/Store/StoreScopes.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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

namespace {

// Removes each chosen entry by its kind, but those their owners start afresh and the files holding
// entries; false when something stayed.
bool removeChosen(const std::function<bool(const Entry&)>& chosen) {
    bool removed = true;
    std::vector<const Entry*> tables;
    for (const auto& entry : kEntries) {
        if (!chosen(entry) || (entry.roles & (kOwnerRestarts | kHoldsEntries))) continue;
        if (entry.remove ? entry.remove() : removeEntry(entry)) continue;
        if (entry.kind == Table) {
            tables.push_back(&entry);
            continue;
        }
        removed = false;
        spdlog::warn("store: {} stayed on the disk", entry.name);
    }
    const auto dropsTables = [&chosen](const Entry& entry) { return entry.kind == Table && chosen(entry); };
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

std::optional<std::string> tablesOwner(StoreDatabase& db) {
    if (!db.tableExists(kOwnerTable)) return std::nullopt;
    return db.stringForQuery(std::string("select user_id from ") + kOwnerTable + " limit 1");
}

}  // namespace

bool wipe(Scope scope) {
    return removeChosen([scope](const Entry& entry) { return entry.scope == scope; });
}

bool claimFor(const std::string& userId) {
    const auto db = KXDBManager::defaultKXDBManager()->dataBase();
    const auto owner = tablesOwner(*db);
    if (owner == userId) return true;
    const auto accounts = [](const Entry& entry) {
        return (entry.scope == Session || entry.scope == Account) &&
               (entry.kind == Table || (entry.roles & kOfTableRows));
    };
    if (std::any_of(std::begin(kEntries), std::end(kEntries), [&](const Entry& entry) {
            return accounts(entry) && entry.kind == Table && db->tableExists(std::string(entry.name));
        }))
        spdlog::warn("store: the tables are {}: dropped", owner ? "another account's" : "nobody's");
    const bool dropped = removeChosen(accounts);
    // Named only once they are gone: a drop refused now is tried again at the next claim.
    if (!dropped) return false;
    const std::string table(kOwnerTable);
    return db->inTransaction([&] {
        return db->executeUpdate("DROP TABLE IF EXISTS " + table) &&
               db->executeUpdate("CREATE TABLE " + table + " (user_id TEXT NOT NULL)") &&
               db->executeUpdate("INSERT INTO " + table + " (user_id) VALUES (?)", {userId});
    });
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
