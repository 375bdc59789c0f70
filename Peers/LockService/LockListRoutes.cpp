/*
 * Builds the lock and gateway lists a user sees and keeps the tables behind them. A lock's row is
 * made in two steps: userLockOf turns a row of the joined query into the shown fields, and
 * completeRow adds the battery reading and the rights from the user's key. listLocks and
 * lockRowForUser share both steps, so a single lock looks as it does in the list. Being listed
 * takes only ownership or a grant; whether the rights hold now is a separate question for
 * rightsHoldNow. Seeding, edits and network joins all write the same stored profile JSON.
 */
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/RecordTables.h"

namespace lockservice {

namespace {

constexpr std::int64_t kDefaultPageSize = 10;

// Parsing runs with exceptions off, so broken text yields a discarded value instead of a throw.
// That value, like an array or a number, is not an object and becomes an empty one, so callers can
// set and look up keys without checking the type.
Json parsedInfo(const std::string& stored) {
    auto info = Json::parse(stored, nullptr, false);
    return info.is_object() ? info : Json::object();
}

// The lock's list entry as stored, or an empty one.
Json storedLockProfile(SQLite::Database& db, std::int64_t lockId) {
    SQLite::Statement profile(db, "SELECT info FROM lock_profiles WHERE lock_id = ?");
    profile.bind(1, lockId);
    return profile.executeStep() ? parsedInfo(profile.getColumn(0).getString()) : Json::object();
}

// The rows carry numbers as text, so a bound of the key's window is converted by windowMillis and
// then written as a decimal string.
std::string millisText(std::int64_t seconds) {
    return std::to_string(windowMillis(seconds));
}

// Case-sensitive containment; the keyword is plain text (no patterns).
bool contains(const Json& row, const char* key, const std::string& keyword) {
    // Reading a missing key through a const Json is undefined, so the key must be checked before
    // row[key].
    if (!row.contains(key)) return false;
    return text(row[key]).find(keyword) != std::string::npos;
}

// The page counts from 1. The size must not be 0, because pageStartsWithin divides by it; pagingOf
// refuses a 0 from the form.
struct Paging {
    std::int64_t page = 1;
    std::int64_t size = kDefaultPageSize;
};

// Page 0 (the older list's first page) and page 1 are the first page.
std::optional<Paging> pagingOf(const Form& form) {
    Paging paging;
    const auto page = field(form, "current_page");
    const auto size = field(form, "page_size");
    if (!page.empty()) {
        auto value = number(page);
        if (!value) return std::nullopt;
        paging.page = std::max<std::int64_t>(*value, 1);
    }
    if (!size.empty()) {
        auto value = number(size);
        if (!value || *value == 0) return std::nullopt;
        // A size above the limit is lowered, not refused, and the reply's "page_size" reports the
        // lowered value.
        paging.size = std::min(*value, kMaxPageSize);
    }
    return paging;
}

// Whether the page starts within `total` rows (checked before multiplying, so a huge page cannot
// overflow); pages beyond the end are empty.
bool pageStartsWithin(const Paging& paging, std::int64_t total) {
    // With 25 rows and a size of 10 the quotient is 2, so page 3 passes (2 <= 2) and page 4 does
    // not. With 20 rows page 3 passes as well, but starts at row 20 and comes out empty. Once this
    // holds, (page - 1) * size is at most the total, so callers may multiply.
    return paging.page - 1 <= total / paging.size;
}

Json pageReply(Json rows, const Paging& paging, std::int64_t total) {
    return {{"rows", std::move(rows)},
            {"current_page", std::to_string(paging.page)},
            {"page_size", std::to_string(paging.size)},
            {"total", std::to_string(total)}};
}

// Cuts a page out of rows already filtered in memory. For 25 rows, page 3 of size 10 starts at
// index 20 and the loop stops at the total, giving five rows. A page past the end still reports
// the true total.
Json pageOf(const std::vector<Json>& all, const Paging& paging) {
    Json rows = Json::array();
    const auto total = static_cast<std::int64_t>(all.size());
    if (pageStartsWithin(paging, total)) {
        const auto first = (paging.page - 1) * paging.size;
        for (auto i = first; i < total && i < first + paging.size; ++i) rows.push_back(all[i]);
    }
    return pageReply(std::move(rows), paging, total);
}

// The locks the user owns or holds a grant to; `?1` is the user.
constexpr const char* kUserLocksFrom =
    " FROM locks l LEFT JOIN lock_members m ON m.lock_id = l.lock_id AND m.user_id = ?1";
// The parentheses matter: callers append " AND ..." to this text, and AND binds tighter than OR,
// so without them a query for one lock would also return the user's other owned locks.
constexpr const char* kUserLocksWhere = " WHERE (l.owner = ?1 OR m.user_id IS NOT NULL)";

// What the list shows of each of them, in one pass: the lock, the seed's profile, the user's own
// name for it and whether it is the user's first-used lock.
std::string userLockRowsQuery(const char* more) {
    // userLockOf reads these columns by position, so a change in their order must be made there
    // too. The text in `more` follows the WHERE clause and may start with AND or ORDER BY; its own
    // values go in from ?2 on, since ?1 is the user throughout.
    return std::string(
               "SELECT l.lock_id, l.address, l.kind, l.owner, p.info, r.remark_name,"
               " EXISTS (SELECT 1 FROM lock_favourites f WHERE f.user_id = ?1 AND f.lock_id = l.lock_id)") +
           kUserLocksFrom +
           " LEFT JOIN lock_profiles p ON p.lock_id = l.lock_id"
           " LEFT JOIN lock_remarks r ON r.lock_id = l.lock_id AND r.user_id = ?1" +
           kUserLocksWhere + more;
}

// One lock of the user as a row of userLockRowsQuery gives it.
struct UserLock {
    // Kept beside the shown fields because completeRow needs the real id, address and owner to
    // find the key, after the JSON has been moved out.
    LockRow lock;
    std::int64_t kind = 0;
    bool favourite = false;
    Json shown;  // the fields a keyword is looked for in, and the seed's others
};

// Starts from the stored profile and lays the live columns over it. The ids and "lock_no" replace
// whatever the profile holds, while "name" and "lock_kind" are filled in only when the profile
// lacks them, so a lock without a seeded name is shown under its address.
UserLock userLockOf(SQLite::Statement& q) {
    UserLock out;
    out.lock = LockRow{q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(3).getInt64()};
    out.kind = q.getColumn(2).getInt64();
    out.favourite = q.getColumn(6).getInt() != 0;
    Json& row = out.shown;
    row = q.getColumn(4).isNull() ? Json::object() : parsedInfo(q.getColumn(4).getString());
    // Each holder's own name for the lock; the seeded one until the holder gives one.
    if (!q.getColumn(5).isNull()) row["remark_name"] = q.getColumn(5).getString();
    const auto id = std::to_string(out.lock.id);
    row["id"] = id;
    row["lock_id"] = id;
    row["lock_no"] = out.lock.address;
    if (!row.contains("name")) row["name"] = out.lock.address;
    if (!row.contains("lock_kind")) row["lock_kind"] = lockKindText(out.kind);
    return out;
}

// The whole row: the newest battery reading and the user's rights, from the user's own key.
std::optional<Json> completeRow(SQLite::Database& db, UserLock&& lock, std::int64_t userId) {
    // The owner's window is unlimited unless the owner holds a grant of its own.
    auto key = keyOf(db, lock.lock, userId);
    // Without a key there is no row. A key outside its window is not filtered here, so callers
    // that need current rights must also ask rightsHoldNow.
    if (!key) return std::nullopt;
    const bool owner = key->owner;
    Json row = std::move(lock.shown);
    // A recorded reading replaces the profile's "power"; with no reading the stored value, if
    // there is one, stays.
    if (auto power = latestPower(db, lock.lock.id)) row["power"] = std::to_string(*power);
    row["auth_type"] = owner ? "20" : "30";
    row["status"] = row["auth_type"];
    row["allow_auth"] = owner || key->allowAuth ? "Y" : "N";
    row["auth_time_start"] = millisText(key->from);
    row["auth_time_end"] = millisText(key->until);
    row["default_flag"] = lock.favourite ? "Y" : "N";
    return row;
}

// Uses the same FROM and WHERE as the list query, so the total and the listed rows follow one
// rule. Change them together.
std::int64_t countLocksOfUser(SQLite::Database& db, std::int64_t userId) {
    SQLite::Statement q(db, std::string("SELECT COUNT(*)") + kUserLocksFrom + kUserLocksWhere);
    q.bind(1, userId);
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

// Only the page asked for is built: a list of a thousand locks is read a page at a time.
Json listLocks(SQLite::Database& db, const Form& form, const Session& session) {
    auto paging = pagingOf(form);
    if (!paging) return reply(kListParameterError, "参数错误");
    const auto keyword = field(form, "keyword");
    Json rows = Json::array();
    if (keyword.empty()) {
        const auto total = countLocksOfUser(db, session.userId);
        // For a page past the end the query is skipped, and the offset is not multiplied out; the
        // reply has no rows but keeps the total.
        if (pageStartsWithin(*paging, total)) {
            SQLite::Statement q(db, userLockRowsQuery(" ORDER BY l.lock_id LIMIT ?2 OFFSET ?3"));
            q.bind(1, session.userId);
            q.bind(2, paging->size);
            q.bind(3, (paging->page - 1) * paging->size);
            while (q.executeStep()) {
                if (auto row = completeRow(db, userLockOf(q), session.userId))
                    rows.push_back(std::move(*row));
            }
        }
        return success(pageReply(std::move(rows), *paging, total));
    }
    // A search reads the shown fields of every lock, and completes the rows of its page only.
    std::vector<UserLock> found;
    // The keyword is matched against the shown fields, some of which come from JSON or are filled
    // in by userLockOf, so the filter runs here and not in SQL. The total is then the number of
    // matches, not of the user's locks.
    SQLite::Statement q(db, userLockRowsQuery(" ORDER BY l.lock_id"));
    q.bind(1, session.userId);
    while (q.executeStep()) {
        auto lock = userLockOf(q);
        const auto& row = lock.shown;
        if (!contains(row, "name", keyword) && !contains(row, "remark_name", keyword) &&
            !contains(row, "lock_no", keyword) && !contains(row, "lock_id", keyword) &&
            !contains(row, "address", keyword)) {
            continue;
        }
        found.push_back(std::move(lock));
    }
    const auto total = static_cast<std::int64_t>(found.size());
    if (pageStartsWithin(*paging, total)) {
        const auto first = (paging->page - 1) * paging->size;
        for (auto i = first; i < total && i < first + paging->size; ++i) {
            // The entry is moved out of the vector; the loop visits each index once, so it is not
            // read again.
            if (auto row = completeRow(db, std::move(found[i]), session.userId))
                rows.push_back(std::move(*row));
        }
    }
    return success(pageReply(std::move(rows), *paging, total));
}

// Lists the gateways the user owns; locks' grants play no part here. The filter runs over the
// finished rows, and pageOf then cuts the page, so the total counts matches only.
Json listGateways(SQLite::Database& db, const Form& form, const Session& session) {
    auto paging = pagingOf(form);
    if (!paging) return reply(kListParameterError, "参数错误");
    const auto keyword = field(form, "keyword");
    std::vector<Json> rows;
    SQLite::Statement q(db, "SELECT node_id, node_no, info FROM gateways WHERE owner = ? ORDER BY node_id");
    q.bind(1, session.userId);
    while (q.executeStep()) {
        Json row = parsedInfo(q.getColumn(2).getString());
        const auto id = std::to_string(q.getColumn(0).getInt64());
        // Set after the stored info is loaded, so the table's own columns win over equal keys in
        // the JSON, and before the filter, which searches them.
        row["id"] = id;
        row["node_id"] = id;
        row["node_no"] = q.getColumn(1).getString();
        if (!keyword.empty() && !contains(row, "remark_name", keyword) &&
            !contains(row, "node_no", keyword) && !contains(row, "node_id", keyword) &&
            !contains(row, "address", keyword)) {
            continue;
        }
        rows.push_back(std::move(row));
    }
    return success(pageOf(rows, *paging));
}

// Sets ("0") or clears ("1") the user's first-used lock. Both need the lock to be the user's own
// or granted, but only setting needs rights that hold now, so a member whose window is over can
// still clear the mark.
Json setFavourite(SQLite::Database& db, const Form& form, const Session& session) {
    auto lockId = number(field(form, "lock_id"));
    const auto opType = field(form, "op_type");
    if (!lockId || (opType != "0" && opType != "1")) return reply(kListParameterError, "参数错误");
    auto row = lockRowForUser(db, *lockId, session.userId);
    if (!row) return reply(kListNoSuchLock, "门锁不存在");
    if (opType == "0") {
        if (!rightsHoldNow(db, *lockId, session.userId)) return reply(kLockNotAllowed, "无权操作该门锁");
        // The table's key is the user alone, so a new mark replaces the old one: with lock 5
        // marked, marking lock 7 leaves only 7.
        SQLite::Statement set(db, "INSERT OR REPLACE INTO lock_favourites (user_id, lock_id) VALUES (?,?)");
        set.bind(1, session.userId);
        set.bind(2, *lockId);
        set.exec();
    } else {
        // Matching the lock too means that clearing a lock that is not the marked one changes
        // nothing and still succeeds.
        SQLite::Statement clear(db, "DELETE FROM lock_favourites WHERE user_id = ? AND lock_id = ?");
        clear.bind(1, session.userId);
        clear.bind(2, *lockId);
        clear.exec();
    }
    return success();
}

}  // namespace

// Can be called again on a database that has these tables, as seeding and both route setups do,
// because each statement here creates only what is absent. Remarks are keyed by lock and user, so
// every holder has one per lock; lock_favourites is keyed by user, which limits each user to one
// mark.
void createLockListTables(SQLite::Database& db) {
    createLockTables(db);
    db.exec(
        "CREATE TABLE IF NOT EXISTS lock_profiles (lock_id INTEGER PRIMARY KEY, info TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS lock_remarks (lock_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
        " remark_name TEXT NOT NULL, PRIMARY KEY (lock_id, user_id));"
        "CREATE TABLE IF NOT EXISTS lock_favourites (user_id INTEGER PRIMARY KEY, lock_id INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS gateways (node_id INTEGER PRIMARY KEY, node_no TEXT NOT NULL,"
        " owner INTEGER NOT NULL, info TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS heard_online (address TEXT PRIMARY KEY, signal_level TEXT NOT NULL);");
}

// Loads the "locks" and "gateways" of a seed. An entry replaces the stored profile or gateway with
// the same id as a whole, so keys the new entry lacks are dropped, not merged. Null values are
// skipped and others kept as text.
void seedLockList(SQLite::Database& db, const Json& document) {
    createLockListTables(db);
    for (const auto& lock : document.value("locks", Json::array())) {
        const auto lockId = number(text(lock.value("lock_id", Json()))).value_or(0);
        Json info = Json::object();
        for (const char* key : kLockProfileKeys) {
            if (lock.contains(key) && !lock[key].is_null()) info[key] = text(lock[key]);
        }
        // Comes after the loop so that "install_address" wins over an "address" copied there. In
        // the profile "address" is this text, while the lock's own address is shown as "lock_no".
        if (lock.contains("install_address")) info["address"] = text(lock["install_address"]);
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO lock_profiles (lock_id, info) VALUES (?,?)");
        insert.bind(1, lockId);
        insert.bind(2, info.dump());
        insert.exec();
        // The mark goes to the lock's owner. If several locks of one owner carry "Y", the last in
        // the document keeps it.
        if (text(lock.value("default_flag", Json())) == "Y") {
            SQLite::Statement mark(db,
                                   "INSERT OR REPLACE INTO lock_favourites (user_id, lock_id) VALUES (?,?)");
            mark.bind(1, number(text(lock.value("owner", Json("0")))).value_or(0));
            mark.bind(2, lockId);
            mark.exec();
        }
    }
    for (const auto& gateway : document.value("gateways", Json::array())) {
        Json info = Json::object();
        for (const char* key : kGatewayProfileKeys) {
            if (gateway.contains(key) && !gateway[key].is_null()) info[key] = text(gateway[key]);
        }
        SQLite::Statement insert(
            db, "INSERT OR REPLACE INTO gateways (node_id, node_no, owner, info) VALUES (?,?,?,?)");
        insert.bind(1, number(text(gateway.value("node_id", Json()))).value_or(0));
        insert.bind(2, text(gateway.value("node_no", Json())));
        insert.bind(3, number(text(gateway.value("owner", Json("0")))).value_or(0));
        insert.bind(4, info.dump());
        insert.exec();
    }
}

// Gives one lock as listLocks would show it. The result is empty both for a lock that does not
// exist and for one the user neither owns nor holds a grant to, and it says nothing about whether
// the window is open.
std::optional<Json> lockRowForUser(SQLite::Database& db, std::int64_t lockId, std::int64_t userId) {
    SQLite::Statement q(db, userLockRowsQuery(" AND l.lock_id = ?2"));
    q.bind(1, userId);
    q.bind(2, lockId);
    if (!q.executeStep()) return std::nullopt;
    return completeRow(db, userLockOf(q), userId);
}

// An absent profile and an absent key both give an empty text, so the caller cannot tell them from
// a stored empty value.
std::string lockProfileText(SQLite::Database& db, std::int64_t lockId, const char* key) {
    const auto info = storedLockProfile(db, lockId);
    return info.contains(key) ? text(info[key]) : std::string();
}

// Reads the stored profile, overwrites the given keys and writes the whole row back, because the
// replacement would otherwise lose the other keys. A lock without a profile gets one. It opens no
// transaction, so recordNetworkJoin can call it inside its own.
void setLockProfileTexts(SQLite::Database& db, std::int64_t lockId, const Json& fields) {
    Json info = storedLockProfile(db, lockId);
    info.update(fields);
    SQLite::Statement write(db, "INSERT OR REPLACE INTO lock_profiles (lock_id, info) VALUES (?,?)");
    write.bind(1, lockId);
    write.bind(2, info.dump());
    write.exec();
}

void recordNetworkJoin(SQLite::Database& db, const std::string& address, int signalPercent) {
    // The bands of the application's Wi-Fi list: up to 25 % is level 1, ..., up to 100 % level 4.
    const auto level = std::to_string((std::clamp(signalPercent, 0, 100) + 24) / 25);
    // The heard address, the gateways and the locks change together or not at all.
    SQLite::Transaction transaction(db);
    SQLite::Statement heard(db, "INSERT OR REPLACE INTO heard_online (address, signal_level) VALUES (?,?)");
    heard.bind(1, address);
    heard.bind(2, level);
    heard.exec();

    // The matches are collected before the updates, so no row of gateways is changed while the
    // query is still reading that table.
    std::vector<std::pair<std::int64_t, Json>> gateways;
    SQLite::Statement gateway(db, "SELECT node_id, info FROM gateways WHERE node_no = ?");
    gateway.bind(1, address);
    while (gateway.executeStep())
        gateways.emplace_back(gateway.getColumn(0).getInt64(), parsedInfo(gateway.getColumn(1).getString()));
    // Only the status and signal keys change; the rest of the gateway's info is written back as it
    // was read. A signal of 0 gives level "0" (24 / 25), and 26 gives "2" (50 / 25).
    for (auto& [nodeId, info] : gateways) {
        info["comu_status"] = kNetworkOnline;
        info["wifi_rssi"] = level;
        SQLite::Statement update(db, "UPDATE gateways SET info = ? WHERE node_id = ?");
        update.bind(1, info.dump());
        update.bind(2, nodeId);
        update.exec();
    }

    // Locks of the Bluetooth-only kind are left out even when the address matches. The others get
    // the online status but not the signal level, which heardSignalLevel supplies by address.
    std::vector<std::int64_t> locks;
    SQLite::Statement lock(db, "SELECT lock_id FROM locks WHERE address = ? AND kind != ?");
    lock.bind(1, address);
    lock.bind(2, kBluetoothOnlyKind);
    while (lock.executeStep()) locks.push_back(lock.getColumn(0).getInt64());
    for (const auto lockId : locks) setLockProfileTexts(db, lockId, {{"comu_status", kNetworkOnline}});
    transaction.commit();
}

// Empty when no join was recorded for the address, which differs from a recorded level of "0".
// Each join replaces the level, so this is the latest.
std::optional<std::string> heardSignalLevel(SQLite::Database& db, const std::string& address) {
    SQLite::Statement q(db, "SELECT signal_level FROM heard_online WHERE address = ?");
    q.bind(1, address);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
}

// Looks the key up afresh and compares its window with the present second, so the answer can
// change between two requests. A missing lock or a user without a key gives false.
bool rightsHoldNow(SQLite::Database& db, std::int64_t lockId, std::int64_t userId) {
    auto lock = findLock(db, lockId);
    auto key = lock ? keyOf(db, *lock, userId) : std::nullopt;
    return key && key->holds(nowSeconds());
}

void addLockListRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kListParameterError);
    // The tables are created before the routes are registered, so the handlers find them even if
    // nothing was seeded.
    service.withDatabase([](SQLite::Database& db) { createLockListTables(db); });
    // One handler serves both list paths, which therefore answer alike. It keeps a reference to
    // the service, so the service must outlive it.
    auto locks = [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) { return listLocks(db, form, session); });
    };
    service.sessionRoute("lock/list.do", locks);
    service.sessionRoute("blm/lock/list.do", locks);
    service.sessionRoute("lock/fav_lock_set.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) { return setFavourite(db, form, session); });
    });
    service.sessionRoute("node/list.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) { return listGateways(db, form, session); });
    });
}

}  // namespace lockservice
