#include "tests/App/Sweep/SweepTruth.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "Classes/Core/Store/KXDBManager.h"
#include "Classes/Core/Store/StoreScopes.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Preferences.h"
#include "Utils/Base64.h"

namespace sweep {

namespace {

namespace fs = std::filesystem;

// The first column of each row of the query, every `?` bound to the text. A query that fails fails
// the test: a reading that silently gave nothing would judge nothing.
std::vector<std::string> column(lockservice::LockService& service, const std::string& sql,
                                const std::string& bound) {
    std::vector<std::string> out;
    service.withDatabase([&](SQLite::Database& db) {
        try {
            SQLite::Statement q(db, sql);
            for (int i = 1; i <= q.getBindParameterCount(); ++i) q.bind(i, bound);
            while (q.executeStep()) out.push_back(q.getColumn(0).getString());
        } catch (const SQLite::Exception& e) {
            ADD_FAILURE() << "the service's records cannot be read: " << e.what() << "\n" << sql;
        }
    });
    return out;
}

std::string joinedSorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const auto& row : rows) out += (out.empty() ? "" : "; ") + row;
    return out.empty() ? "none" : out;
}
std::string joinedSorted(const std::set<std::string>& items) {
    return joinedSorted(std::vector<std::string>(items.begin(), items.end()));
}

// What the lock holds, item by item, in the form the service lists the same things.
std::set<std::string> cardsOn(const locksim::LockState& state) {
    std::set<std::string> cards;
    for (const auto& [number, card] : state.cards) cards.insert(std::to_string(number));
    return cards;
}
std::set<std::string> passwordsOn(const locksim::LockState& state, bool digits) {
    std::set<std::string> passwords;
    for (const auto& [slot, password] : state.passwords)
        passwords.insert(std::to_string(slot.first) + "/" + std::to_string(slot.second) +
                         (digits ? " " + password.digits : ""));
    return passwords;
}

}  // namespace

std::string passwordsHeld(bool digits) {
    return std::string("SELECT p.kind || '/' || p.pwd_no") + (digits ? " || ' ' || IFNULL(p.pwd_text, '')" : "") +
           " FROM passwords p JOIN locks USING (lock_id) WHERE address = ? AND p.state <> 'deleted' AND p.id ="
           " (SELECT MAX(id) FROM passwords q WHERE q.lock_id = p.lock_id AND q.kind = p.kind"
           " AND q.pwd_no = p.pwd_no AND q.state <> 'failed')";
}

namespace {

// The name the device list shows: the user's own remark, the lock's remark, else its address.
constexpr const char* kLocksOfUser =
    "SELECT l.address || char(9) || COALESCE(NULLIF(COALESCE(r.remark_name, json_extract(p.info,"
    " '$.remark_name')), ''), l.address) FROM users u JOIN locks l"
    " LEFT JOIN lock_members m ON m.lock_id = l.lock_id AND m.user_id = u.user_id"
    " LEFT JOIN lock_profiles p ON p.lock_id = l.lock_id"
    " LEFT JOIN lock_remarks r ON r.lock_id = l.lock_id AND r.user_id = u.user_id"
    " WHERE u.account = ? AND (l.owner = u.user_id OR m.user_id IS NOT NULL)";

// The entries of the store's table that a session's end leaves (the account's, the phone's, an outside
// service's), as the sweep holds them apart from that table: the wipes read the table too, so an entry
// moved out of the session's scope there would leave the account's data unseen.
const std::set<std::pair<store::Kind, std::string_view>> kOutliveTheSession = {
    {store::Preference, SaveUserDataHelp::kDataOwnerKey},
    {store::Preference, "mobile"},
    {store::Preference, "certificate_id"},
    {store::Preference, "email"},
    {store::Preference, "authorUserRemark"},
    {store::Preference, "lock_kind"},
    {store::Preference, "comu_status"},
    {store::Table, HFUnlockHisClearModelDB::kTableName},
    {store::Table, HFNeedDeleteCardCacheDB::kTableName},
    {store::Table, UnlockHistoryDB::kTableName},
    {store::File, "Library/Feedback/threads"},
    {store::Preference, "iphoneNumber"},
    {store::Preference, "firstUnlockKey"},
    {store::Preference, "XYIsNewUserKey"},
    {store::Preference, "reactionOpenDoor"},
    {store::Preference, TouchIDManager::kSwitchKey},
    {store::Preference, "GBVerifyEnterAgain"},
    {store::Preference, "getMessageTime"},
    {store::Preference, "AutoUnlockTestSwitch"},
    {store::Preference, "AutoUnlockTestTime"},
    {store::Preference, "AutoUnlockTestIntervalTime"},
    {store::Preference, "ScanBeforeConnectDevice"},
    {store::Preference, "UploadPowTime"},
    {store::Preference, "UUID"},
    {store::Preference, "a.b.c.d"},
    {store::Secret, "UDID"},
    {store::Secret, "identifierForVendor"},
    {store::Secret, GesturePasswordStore::kPasswordKey},
    {store::Secret, GesturePasswordStore::kFirstTempKey},
    {store::Secret, GesturePasswordStore::kGestureKey},
    {store::Table, "sqlite_sequence"},
    {store::Table, store::kOwnerTable},
    {store::File, "Library/Preferences/preferences.json"},
    {store::File, "Library/Keychain/keychain.json"},
    {store::File, "Documents/lockerList.sqlite"},
    {store::File, "Documents/lockerList.sqlite-wal"},
    {store::File, "Documents/lockerList.sqlite-shm"},
    {store::File, "Documents/lockerList.sqlite-journal"},
    {store::File, "Library/Feedback/thread.json"},
    {store::File, "Library/Feedback/files"},
    {store::File, "Library/Statistics"},
};

// What a session's end may leave: what the store's table names as the account's or the phone's, and
// the sweep's own list does too.
bool outlivesTheSession(store::Kind kind, const std::string& name) {
    const auto scope = store::scopeOf(kind, name);
    const auto* entry = store::find(kind, name);
    return scope && scope != store::Session && entry && kOutliveTheSession.count({kind, entry->name});
}

// What the files under the home hold beyond what a session's end leaves, by the store's table: a file
// it names nowhere, one of the session's, or what was written in one its owner starts afresh. The
// files that hold the keys and tables are judged by those, one by one.
std::vector<std::string> filesHeld(const fs::path& home) {
    std::vector<std::string> held;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const auto path = it->path().lexically_relative(home).generic_string();
        const auto* entry = store::find(store::File, path);
        if (!entry) {
            held.push_back("the file " + path + ", which the store's table names nowhere");
        } else if (outlivesTheSession(store::File, path)) {
            continue;
        } else if (!(entry->roles & store::kOwnerRestarts)) {
            held.push_back("the file " + path);
        } else if (const auto written = "what was written in " + std::string(entry->name);
                   it->file_size() > 0 && std::find(held.begin(), held.end(), written) == held.end()) {
            held.push_back(written);
        }
    }
    return held;
}

}  // namespace

std::string userIdOf(lockservice::LockService& service, const std::string& mobile) {
    const auto ids = column(service, "SELECT user_id FROM users WHERE account = ?", mobile);
    return ids.empty() ? "" : ids.front();
}

std::map<std::string, std::string> locksOf(lockservice::LockService& service, const std::string& mobile) {
    std::map<std::string, std::string> out;
    for (const auto& row : column(service, kLocksOfUser, mobile)) {
        const auto tab = row.find('\t');
        out[row.substr(0, tab)] = row.substr(tab + 1);
    }
    return out;
}

std::string lockIdOf(lockservice::LockService& service, const std::string& address) {
    const auto ids = column(service, "SELECT lock_id FROM locks WHERE address = ?", address);
    return ids.empty() ? "" : ids.front();
}

Gaps agreementGaps(const Truth& truth, const std::string& address) {
    using Items = std::set<std::string>;
    const auto& state = truth.device(address)->engine().state();
    // Only a lock the service lists is to hold the key it keeps.
    const Items key = lockIdOf(*truth.service, address).empty()
                          ? Items{}
                          : Items{base64Encode(platform::Bytes(state.key.begin(), state.key.end()))};
    // Left out, as the lock keeps no list of them: members' keys (a member opens with a command the
    // service makes for his key's window) and the one-time and period passwords (the service draws
    // them; none goes to the lock).
    const struct {
        const char* what;
        Items held;
        std::string listed;
    } kinds[] = {
        {"door cards", cardsOn(state), "SELECT card_num FROM cards JOIN locks USING (lock_id) WHERE address = ?"},
        {"passwords", passwordsOn(state, true), passwordsHeld(true)},
        {"key", key, "SELECT lock_key FROM lock_keys JOIN locks USING (lock_id) WHERE address = ?"},
    };
    Gaps gaps;
    for (const auto& kind : kinds) {
        const auto rows = column(*truth.service, kind.listed, address);
        const Items listed(rows.begin(), rows.end());
        auto& [onlyHeld, onlyListed] = gaps[kind.what];
        std::set_difference(kind.held.begin(), kind.held.end(), listed.begin(), listed.end(),
                            std::inserter(onlyHeld, onlyHeld.end()));
        std::set_difference(listed.begin(), listed.end(), kind.held.begin(), kind.held.end(),
                            std::inserter(onlyListed, onlyListed.end()));
    }
    return gaps;
}

namespace {

// Every table of the phone's own database with its rows, each row its columns' texts by name.
using Row = std::map<std::string, std::string>;
std::map<std::string, std::vector<Row>> phoneTables(const fs::path& home) {
    std::map<std::string, std::vector<Row>> tables;
    const auto file = home / "Documents" / KXDBManager::kFileName;
    if (!fs::exists(file)) return tables;
    try {
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (names.executeStep()) {
            const std::string table = names.getColumn(0).getString();
            auto& rows = tables[table];
            SQLite::Statement q(db, "SELECT * FROM \"" + table + "\"");
            while (q.executeStep()) {
                Row row;
                for (int i = 0; i < q.getColumnCount(); ++i) row[q.getColumn(i).getName()] = q.getColumn(i).getString();
                rows.push_back(std::move(row));
            }
        }
    } catch (const SQLite::Exception&) {
    }
    return tables;
}

std::string textOf(const Row& row) {
    std::string out;
    for (const auto& [column, value] : row) out += (out.empty() ? "" : "|") + column + "=" + value;
    return out;
}

// The names a lock's id, address and name go by in the phone's rows and preferences.
const std::set<std::string> kIdNames = {"Id", "lock_id", "key_id", "lockId"};
const std::set<std::string> kAddressNames = {"lock_no", "ipString", "address"};
const std::set<std::string> kNameNames = {"name", "lock_name", "remark_name"};

// The database's files holding any of the texts as bytes: a row a wipe removed may stay in a free page
// or in a log not folded back, where no query sees it.
std::vector<std::string> databaseBytesHolding(const fs::path& home, const std::vector<std::string>& texts) {
    const auto database = "Documents/" + std::string(KXDBManager::kFileName);
    std::vector<std::string> held;
    for (const auto& entry : store::kEntries) {
        if (entry.kind != store::File || !entry.name.starts_with(database)) continue;
        std::ifstream in(home / std::string(entry.name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& text : texts)
            if (!text.empty() && bytes.find(text) != std::string::npos)
                held.push_back("\"" + text + "\" in the bytes of " + std::string(entry.name));
    }
    return held;
}

}  // namespace

std::vector<std::string> phoneStoreHeld(const fs::path& home, const std::vector<std::string>& sessions) {
    std::vector<std::string> held;
    for (const auto& item : platform::Preferences::standard().dictionaryRepresentation().items())
        if (!outlivesTheSession(store::Preference, item.key())) held.push_back("the preference " + item.key());
    for (const auto& key : platform::SecureStore::shared().keys())
        if (!outlivesTheSession(store::Secret, key)) held.push_back("the secret " + key);
    for (const auto& [table, rows] : phoneTables(home))
        if (!rows.empty() && !outlivesTheSession(store::Table, table))
            held.push_back(std::to_string(rows.size()) + " rows of " + table);
    for (auto& file : filesHeld(home)) held.push_back(std::move(file));
    for (auto& bytes : databaseBytesHolding(home, sessions)) held.push_back(std::move(bytes));
    return held;
}

std::vector<std::string> phoneStoreNaming(const fs::path& home, const std::string& address, const std::string& lockId,
                                          const std::string& name) {
    const auto names = [&](const std::string& key, const std::string& value) {
        return (kIdNames.count(key) && value == lockId) || (kAddressNames.count(key) && value == address) ||
               (kNameNames.count(key) && !name.empty() && value == name);
    };
    std::vector<std::string> naming;
    for (const auto& [table, rows] : phoneTables(home))
        // An opening waiting for upload waits for its own account's session, whoever signs in meanwhile.
        for (const auto& row : store::scopeOf(store::Table, table) == store::AccountKept ? std::vector<Row>{} : rows)
            if (std::any_of(row.begin(), row.end(), [&](const auto& cell) { return names(cell.first, cell.second); }))
                naming.push_back(table + ": " + textOf(row));
    for (const auto& item : platform::Preferences::standard().dictionaryRepresentation().items()) {
        const auto value = item.value().is_string() ? item.value().get<std::string>() : item.value().dump();
        if (store::scopeOf(store::Preference, item.key()) == store::Phone) continue;
        if (names(item.key(), value) || value.find("\"" + address + "\"") != std::string::npos)
            naming.push_back("the preference " + item.key());
    }
    return naming;
}

Facet serviceRows(std::string name, std::string sql, std::string address) {
    return {std::move(name), [sql = std::move(sql), address = std::move(address)](const Truth& truth) {
                return joinedSorted(column(*truth.service, sql, address));
            }};
}

std::function<long long(const Truth&)> serviceCount(std::string sql, std::string address) {
    return [sql = std::move(sql), address = std::move(address)](const Truth& truth) {
        const auto rows = column(*truth.service, sql, address);
        return rows.size() == 1 ? std::stoll(rows.front()) : -1;
    };
}

Facet onLock(std::string name, std::string address, std::function<std::string(const locksim::LockState&)> read) {
    return {std::move(name), [address = std::move(address), read = std::move(read)](const Truth& truth) {
                return read(truth.device(address)->engine().state());
            }};
}

Facet lockCards(std::string address) {
    return onLock("the lock's cards", std::move(address),
                  [](const locksim::LockState& state) { return joinedSorted(cardsOn(state)); });
}

Facet serviceCards(std::string address) {
    return serviceRows("the service's cards",
                       "SELECT card_num || ' ' || IFNULL(name, '') FROM cards JOIN locks USING (lock_id)"
                       " WHERE address = ?",
                       std::move(address));
}

Facet lockPasswords(std::string address) {
    return onLock("the lock's passwords", std::move(address),
                  [](const locksim::LockState& state) { return joinedSorted(passwordsOn(state, true)); });
}

Facet lockPasswordSlots(std::string address) {
    return onLock("the lock's password slots", std::move(address),
                  [](const locksim::LockState& state) { return joinedSorted(passwordsOn(state, false)); });
}

Facet servicePasswords(std::string address) {
    return serviceRows("the service's passwords", passwordsHeld(true), std::move(address));
}

Facet servicePasswordSlots(std::string address) {
    return serviceRows("the service's password slots", passwordsHeld(false), std::move(address));
}

Facet lockOpenings(std::string address) {
    return onLock("the lock's openings", std::move(address),
                  [](const locksim::LockState& state) { return std::to_string(state.openings); });
}

Facet lockRecordsHeld(std::string address) {
    return onLock("the records the lock holds", std::move(address),
                  [](const locksim::LockState& state) { return std::to_string(state.records.size()); });
}

Facet serviceRecords(std::string address) {
    return serviceRows("the service's unlock records",
                       "SELECT op_way || ' by ' || IFNULL(open_user_id, '-') || ' ×' || COUNT(*) FROM unlock_records"
                       " JOIN locks USING (lock_id) WHERE address = ? GROUP BY op_way, open_user_id",
                       std::move(address));
}

Facet lockClock(std::string address) {
    return {"the lock's clock", [address = std::move(address)](const Truth& truth) {
                const auto off = static_cast<std::int64_t>(truth.device(address)->engine().lockTime()) - truth.trueNow();
                return std::abs(off) <= 2 ? std::string("in step") : "off by " + std::to_string(off) + " s";
            }};
}

Rows serviceColumn(const Truth& truth, const std::string& sql, const std::string& bound) {
    return column(*truth.service, sql, bound);
}

namespace {

// A JSON text's fields, each by its path under `key`; a text that is no JSON object or array, whole.
void flattenInto(Whole& whole, const std::string& key, const std::string& text) {
    const auto json = text.empty() || (text.front() != '{' && text.front() != '[')
                          ? nlohmann::json()
                          : nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_structured()) {
        whole[key] = text;
        return;
    }
    const auto flat = json.flatten();
    if (flat.empty()) whole[key] = text;
    for (const auto& [path, value] : flat.items()) {
        auto field = path;
        std::replace(field.begin(), field.end(), '/', '.');
        whole[key + field] = value.is_string() ? value.get<std::string>() : value.dump();
    }
}

// What a field's key is named by in a flow's row: its row and device left out.
std::string nameOfKey(const std::string& key) {
    if (key.rfind("device ", 0) == 0) return "device " + key.substr(key.find(": ") + 2);
    const auto open = key.find('[');
    const auto close = key.find("].", open);
    return open == std::string::npos || close == std::string::npos ? key : key.substr(0, open) + key.substr(close + 1);
}

}  // namespace

namespace {

// Whether the changes name the field's key (or, given a table's name, the whole table).
bool namedBy(const std::vector<std::string>& changes, const std::string& key) {
    const auto name = nameOfKey(key);
    return std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
        return name.compare(0, change.size(), change) == 0 &&
               (name.size() == change.size() || name[change.size()] == '.' || name[change.size()] == ' ');
    });
}

// The tables of the schema. Names come from the database's own catalogue, never from outside.
std::set<std::string> tablesOf(SQLite::Database& db, const std::string& schema) {
    std::set<std::string> tables;
    SQLite::Statement names(db, "SELECT name FROM \"" + schema +
                                    "\".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (names.executeStep()) tables.insert(names.getColumn(0).getString());
    return tables;
}

// What a row of the table is known by: its primary key, else its rowid.
std::string rowKeyOf(SQLite::Database& db, const std::string& schema, const std::string& table) {
    std::string rowKey;
    SQLite::Statement info(db, "SELECT name FROM pragma_table_info(?, ?) WHERE pk > 0 ORDER BY pk");
    info.bind(1, table);
    info.bind(2, schema);
    while (info.executeStep())
        rowKey += std::string(rowKey.empty() ? "" : " || ',' || ") + "\"" + info.getColumn(0).getString() + "\"";
    return rowKey.empty() ? "rowid" : rowKey;
}

void readTable(SQLite::Database& db, const std::string& schema, const std::string& table, Whole& whole) {
    SQLite::Statement rows(db, "SELECT " + rowKeyOf(db, schema, table) + ", * FROM \"" + schema + "\".\"" + table + "\"");
    while (rows.executeStep()) {
        const auto row = table + "[" + rows.getColumn(0).getString() + "].";
        for (int i = 1; i < rows.getColumnCount(); ++i)
            flattenInto(whole, row + rows.getColumnName(i), rows.getColumn(i).isNull() ? "null" : rows.getColumn(i).getString());
    }
}

// The schema a snapshot's copy of the records is compared with the records now in.
constexpr const char* kNow = "now";

// A schema's copy page by page: its bytes, and the numbers of each table's pages (its tree's and its
// overflow pages, as dbstat walks them).
struct Pages {
    std::unique_ptr<unsigned char, decltype(&sqlite3_free)> bytes{nullptr, sqlite3_free};
    sqlite3_int64 size = 0, pageSize = 0;
    std::map<std::string, std::vector<sqlite3_int64>> ofTable;
};

Pages pagesOf(SQLite::Database& db, const std::string& schema) {
    Pages pages;
    pages.bytes.reset(sqlite3_serialize(db.getHandle(), schema.c_str(), &pages.size, 0));
    pages.pageSize = db.execAndGet("PRAGMA \"" + schema + "\".page_size").getInt64();
    SQLite::Statement walk(db, "SELECT name, pageno FROM dbstat(?)");
    walk.bind(1, schema);
    while (walk.executeStep()) pages.ofTable[walk.getColumn(0).getString()].push_back(walk.getColumn(1).getInt64());
    for (auto& [table, numbers] : pages.ofTable) std::sort(numbers.begin(), numbers.end());
    return pages;
}

// Whether the table's pages are alike in both copies: then it holds the same rows, which tells most
// tables alike for far less than comparing their rows.
bool samePages(const Pages& a, const Pages& b, const std::string& table) {
    const auto inA = a.ofTable.find(table), inB = b.ofTable.find(table);
    if (!a.bytes || !b.bytes || a.pageSize != b.pageSize || inA == a.ofTable.end() || inB == b.ofTable.end() ||
        inA->second != inB->second)
        return false;
    return std::all_of(inA->second.begin(), inA->second.end(), [&](sqlite3_int64 number) {
        const auto at = (number - 1) * a.pageSize;
        return at >= 0 && at + a.pageSize <= std::min(a.size, b.size) &&
               std::memcmp(a.bytes.get() + at, b.bytes.get() + at, std::size_t(a.pageSize)) == 0;
    });
}

// Whether the table holds other rows before than now; a table in one only differs.
bool tableDiffers(SQLite::Database& db, const std::string& table) {
    try {
        const auto rows = [&](const std::string& schema) {
            return "SELECT " + rowKeyOf(db, schema, table) + ", * FROM \"" + schema + "\".\"" + table + "\"";
        };
        SQLite::Statement q(db, "SELECT EXISTS (" + rows("main") + " EXCEPT " + rows(kNow) + ") OR EXISTS (" +
                                    rows(kNow) + " EXCEPT " + rows("main") + ")");
        return !q.executeStep() || q.getColumn(0).getInt() != 0;
    } catch (const SQLite::Exception&) {
        return true;
    }
}

Whole devicesHeld(const Truth& truth, const std::vector<std::string>& devices) {
    Whole whole;
    for (const auto& device : devices) {
        const auto put = [&](const std::string& what, std::string value) {
            whole["device " + device + ": " + what] = std::move(value);
        };
        for (const auto& facet : {lockCards(device), lockPasswords(device), lockOpenings(device), lockRecordsHeld(device)})
            put(facet.name, facet.read(truth));
        const auto& state = truth.device(device)->engine().state();
        put("key", base64Encode(platform::Bytes(state.key.begin(), state.key.end())));
        put("clock set off by", std::to_string(state.clockOffset));
        put("battery", std::to_string(state.battery));
        put("sound", std::to_string(state.audioMode));
        put("network", state.wifiSsid);
        put("network's password", state.wifiPassword);
        put("software version", std::to_string(state.softwareVersion));
        put("hardware version", std::to_string(state.hardwareVersion));
        put("key confirmed", state.keyConfirmed ? "yes" : "no");
    }
    return whole;
}

}  // namespace

Snapshot heldNow(const Truth& truth, const std::vector<std::string>& devices) {
    Snapshot held{std::make_shared<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE),
                  devicesHeld(truth, devices)};
    truth.service->withDatabase([&](SQLite::Database& db) { SQLite::Backup(*held.records, db).executeStep(); });
    return held;
}

std::vector<FieldChange> fieldsChangedSince(const Snapshot& before, const Truth& truth,
                                            const std::vector<std::string>& devices,
                                            const std::vector<std::string>& changes) {
    auto& db = *before.records;
    // The records now beside those before, in one database: a table whose rows are the same in both is
    // left unread, and only the others are walked field by field.
    db.exec(std::string("ATTACH ':memory:' AS ") + kNow);
    Whole was, is;
    try {
        truth.service->withDatabase([&](SQLite::Database& service) { SQLite::Backup(db, kNow, service, "main").executeStep(); });
        const auto tablesBefore = tablesOf(db, "main"), tablesNow = tablesOf(db, kNow);
        const auto pagesBefore = pagesOf(db, "main"), pagesNow = pagesOf(db, kNow);
        auto tables = tablesBefore;
        tables.insert(tablesNow.begin(), tablesNow.end());
        for (const auto& table : tables) {
            if (namedBy(changes, table) || samePages(pagesBefore, pagesNow, table) || !tableDiffers(db, table)) continue;
            for (const auto& [schema, held, whole] : {std::tuple{"main", &tablesBefore, &was}, std::tuple{kNow, &tablesNow, &is}})
                if (held->count(table)) readTable(db, schema, table, *whole);
        }
    } catch (const SQLite::Exception& e) {
        ADD_FAILURE() << "the service's records cannot be compared: " << e.what();
    }
    db.exec(std::string("DETACH ") + kNow);
    auto changed = changedBeyond(was, is, changes);
    for (auto& field : changedBeyond(before.devices, devicesHeld(truth, devices), changes))
        changed.push_back(std::move(field));
    return changed;
}

std::vector<std::string> changedSince(const Snapshot& before, const Truth& truth,
                                      const std::vector<std::string>& devices,
                                      const std::vector<std::string>& changes) {
    std::vector<std::string> told;
    for (const auto& field : fieldsChangedSince(before, truth, devices, changes))
        told.push_back(field.told());
    return told;
}

std::string FieldChange::told() const {
    const auto valueOf = [](const std::optional<std::string>& value) {
        return value ? "\"" + *value + "\"" : std::string("(none)");
    };
    return key + ": " + valueOf(before) + " → " + valueOf(after);
}

std::vector<FieldChange> changedBeyond(const Whole& before, const Whole& after,
                                       const std::vector<std::string>& changes) {
    std::vector<FieldChange> changed;
    const auto valueIn = [](const Whole& whole, const std::string& key) {
        const auto it = whole.find(key);
        return it == whole.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    auto b = before.begin();
    auto a = after.begin();
    // Both are sorted by key: one pass over the two.
    while (b != before.end() || a != after.end()) {
        const bool takeB = a == after.end() || (b != before.end() && b->first <= a->first);
        const bool takeA = b == before.end() || (a != after.end() && a->first <= b->first);
        const auto& key = takeB ? b->first : a->first;
        const bool same = takeA && takeB && a->second == b->second;
        if (!same && !namedBy(changes, key))
            changed.push_back({key, valueIn(before, key), valueIn(after, key)});
        if (takeB) ++b;
        if (takeA) ++a;
    }
    return changed;
}

}  // namespace sweep
