/*
 * Binds locks to users and unbinds them, and tells whether an address is bound. An address must be
 * listed in lock_factory before installLock accepts it; the install then writes the lock row, its
 * profile, the owner's membership and, when given, its key. Installing leaves the factory row in
 * place, and deleting makes sure there is one, so the same lock can be bound again under a new id.
 * installLock opens no transaction: its callers do, and they commit once their whole answer is
 * known to succeed.
 */
#include "Peers/LockService/BindRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Utils/Base64.h"

namespace lockservice {

namespace {

// The one op_type deleteLock accepts; other values are refused before the lock is looked up.
constexpr const char* kOpDeleteLock = "0";

// Everything the service keeps of one lock, by its id; the lock row last.
constexpr const char* kLockTables[] = {"lock_members",
                                       "lock_profiles",
                                       "lock_keys",
                                       "lock_favourites",
                                       "passwords",
                                       "keypad_passwords",
                                       "one_time_password_history",
                                       "keypad_password_numbers",
                                       "cards",
                                       "unlock_records",
                                       "lock_power_history",
                                       "push_messages",
                                       "issued_commands",
                                       "lock_handovers",
                                       "locks"};

// A lock is bound exactly while it has a row in locks: installLock adds it and deleteLock removes
// it.
bool isBound(SQLite::Database& db, const std::string& address) {
    SQLite::Statement q(db, "SELECT 1 FROM locks WHERE address = ?");
    q.bind(1, address);
    return q.executeStep();
}

struct FactoryEntry {
    std::int64_t kind = 2;
    // None when the column is null; installStatuses then reports the lock as unbound.
    std::optional<std::string> status;
};
std::optional<FactoryEntry> factoryEntry(SQLite::Database& db, const std::string& address) {
    SQLite::Statement q(db, "SELECT kind, status FROM lock_factory WHERE address = ?");
    q.bind(1, address);
    // No row means the service does not know the address, which installLock turns into a refusal.
    if (!q.executeStep()) return std::nullopt;
    FactoryEntry entry{q.getColumn(0).getInt64(), std::nullopt};
    if (!q.getColumn(1).isNull()) entry.status = q.getColumn(1).getString();
    return entry;
}

// Ids are never given twice: a deleted lock's id stays retired.
std::int64_t nextLockId(SQLite::Database& db) {
    // The outer MAX has two arguments and so picks the larger of them, but yields null if either
    // is null, hence the COALESCE on empty tables. Locks up to 7 and retired ids up to 9 give 10;
    // two empty tables give 1. The id is not reserved, so the insert has to follow in the same
    // transaction.
    return db
        .execAndGet(
            "SELECT MAX(COALESCE((SELECT MAX(lock_id) FROM locks), 0),"
            " COALESCE((SELECT MAX(lock_id) FROM retired_locks), 0)) + 1")
        .getInt64();
}

// An optional version field: absent when empty, a refusal when not a number.
bool readVersion(const Form& form, const char* key, std::optional<std::int64_t>& out) {
    const auto value = field(form, key);
    if (value.empty()) return true;
    // Text that is not a number leaves `out` empty, which the return value tells apart from a
    // field that was left out.
    out = signedNumber(value);
    return out.has_value();
}

// The first of the keys the form has.
std::optional<std::string> firstField(const Form& form, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // Presence decides, not content: a first key sent with an empty value is taken, and the
        // later keys are not looked at.
        if (auto found = form.find(key); found != form.end()) return found->second;
    }
    return std::nullopt;
}

// A registration's fields: the address, the name and the key under the first of their keys the form
// has, the versions; absent without an address or with a version that is not a number.
std::optional<Installation> installationOf(const Form& form, std::initializer_list<const char*> nameKeys,
                                           std::initializer_list<const char*> keyKeys) {
    Installation installation;
    installation.address = field(form, "lock_no");
    installation.remarkName = firstField(form, nameKeys).value_or("");
    // Stays absent when none of the keys was sent. installLock accepts that, but refuses a key
    // that is there and malformed.
    installation.key = firstField(form, keyKeys);
    if (installation.address.empty() ||
        !readVersion(form, "hardware_version", installation.hardwareVersion) ||
        !readVersion(form, "software_version", installation.softwareVersion)) {
        return std::nullopt;
    }
    return installation;
}

Json queryStatus(SQLite::Database& db, const Form& form) {
    std::vector<std::string> addresses;
    std::stringstream list(field(form, "lock_nos"));
    for (std::string item; std::getline(list, item, ',');) {
        // Stray commas are skipped: "a,,b" asks for a and b, while "," alone leaves nothing and is
        // refused.
        if (!item.empty()) addresses.push_back(item);
    }
    if (addresses.empty()) return reply(kBindParameterError, "参数错误");
    return success(installStatuses(db, addresses));
}

Json addLock(SQLite::Database& db, const Form& form, const Session& session) {
    auto installation = installationOf(form, {"remark_name"}, {"lock_key"});
    if (!installation) return reply(kBindParameterError, "参数错误");
    // Covers the lock and its function password together. The early returns below leave without a
    // commit, so a password that fails takes the new lock back out with it.
    SQLite::Transaction transaction(db);
    auto installed = installLock(db, session, *installation);
    if (!installed.lock) return installed.refusal;
    // The same record as a function password set through "pwd/edit.do".
    auto password = editFunctionPassword(db, *installed.lock, session,
                                         randomDifferentDigits(kBindFunctionPasswordDigits));
    // editFunctionPassword reports failure through its reply, so the result code has to be read;
    // its refusal is passed on as this route's answer.
    if (text(password.value("rlt_code", Json())) != "KX0000") return password;
    transaction.commit();
    // The password's number too, for the report of a lock that refuses it ("pwd/fk_del_fail.do").
    return success({{"lock_id", std::to_string(installed.lock->id)},
                    {"func_pwd_command", password["data"]["command_val"]},
                    {"pwd_no", password["data"]["pwd_no"]}});
}

// The older flow's registration: the progress screen's fields ("lock_key", "remark_name", versions) or
// the name screen's ("lock_name", "secretkey"); no function password is made.
Json installLockRoute(SQLite::Database& db, const Form& form, const Session& session) {
    auto installation = installationOf(form, {"remark_name", "lock_name"}, {"lock_key", "secretkey"});
    if (!installation) return reply(kBindParameterError, "参数错误");
    SQLite::Transaction transaction(db);
    // The refusals of installLock come before its first write, so returning here has nothing to
    // undo.
    auto installed = installLock(db, session, *installation);
    if (!installed.lock) return installed.refusal;
    transaction.commit();
    return success({{"id", std::to_string(installed.lock->id)}});
}

Json deleteLock(SQLite::Database& db, const Form& form, const Session& session) {
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) return reply(kBindParameterError, "参数错误");
    if (field(form, "op_type") != kOpDeleteLock) return reply(kBindUnsupportedOp, "不支持的操作类型");
    auto lock = findLock(db, *lockId);
    if (!lock) return reply(kBindNoSuchLock, "门锁不存在");
    // Being a member is not enough: the user must be the owner named in the lock row.
    if (lock->owner != session.userId) return reply(kBindNotAllowed, "无权操作该门锁");
    SQLite::Statement kindOf(db, "SELECT kind FROM locks WHERE lock_id = ?");
    kindOf.bind(1, lock->id);
    // Read before the deletion, which removes the row that holds it; the factory entry written at
    // the end needs it.
    const auto kind = kindOf.executeStep() ? kindOf.getColumn(0).getInt64() : 2;

    // Lists the tables this database really has. Some may not have been created yet, and a DELETE
    // on a missing table would fail and stop the whole removal.
    std::set<std::string> present;
    SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    while (tables.executeStep()) present.insert(tables.getColumn(0).getString());
    // One transaction for the removal, the retired id and the factory entry, so a failure part way
    // leaves the lock as it was.
    SQLite::Transaction transaction(db);
    for (const char* table : kLockTables) {
        if (!present.count(table)) continue;
        // SQLite cannot bind a table name as a parameter, so it is joined into the text; it comes
        // from the fixed list above, not from the form. The id is bound.
        SQLite::Statement remove(db, std::string("DELETE FROM ") + table + " WHERE lock_id = ?");
        remove.bind(1, lock->id);
        remove.exec();
    }
    // Keeps nextLockId from handing the id out again once its row in locks is gone.
    SQLite::Statement retire(db, "INSERT OR IGNORE INTO retired_locks (lock_id) VALUES (?)");
    retire.bind(1, lock->id);
    retire.exec();
    // An entry already there is kept as it is, with its status; the insert matters for an address
    // that has none, which could not be installed again without it.
    SQLite::Statement back(db, "INSERT OR IGNORE INTO lock_factory (address, kind) VALUES (?,?)");
    back.bind(1, lock->address);
    back.bind(2, kind);
    back.exec();
    transaction.commit();
    return success();
}

}  // namespace

// Kept apart from createBindTables so that it can be called alone. Running it again changes
// nothing. With lock_id as the primary key a lock has at most one key.
void createLockKeyTable(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS lock_keys (lock_id INTEGER PRIMARY KEY, lock_key TEXT NOT NULL,"
        " updated_at INTEGER NOT NULL);");
}

bool isLockKey(const std::string& base64) {
    auto bytes = base64Decode(base64);
    // Encoding the bytes again and comparing lets just the standard spelling through, so text that
    // decodes to the right length but is written differently is refused.
    return bytes && bytes->size() == kLockKeyBytes && base64Encode(*bytes) == base64;
}

bool storeLockKey(SQLite::Database& db, std::int64_t lockId, const std::string& base64) {
    // A malformed key writes nothing, so a key stored earlier stays in force.
    if (!isLockKey(base64)) return false;
    // Replaces the lock's previous key, if there is one, and renews its time.
    SQLite::Statement insert(
        db, "INSERT OR REPLACE INTO lock_keys (lock_id, lock_key, updated_at) VALUES (?,?,?)");
    insert.bind(1, lockId);
    insert.bind(2, base64);
    insert.bind(3, nowMillis());
    insert.exec();
    return true;
}

std::optional<std::string> lockKeyOf(SQLite::Database& db, std::int64_t lockId) {
    SQLite::Statement q(db, "SELECT lock_key FROM lock_keys WHERE lock_id = ?");
    q.bind(1, lockId);
    // A lock installed without a key has no row here, so callers must expect none.
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getString();
}

void createBindTables(SQLite::Database& db) {
    // Comes with the tables of the lock list because installLock writes to those as well. The
    // statements are made to be run again: both the seeding and the route setup call this.
    createLockListTables(db);
    createLockKeyTable(db);
    db.exec(
        "CREATE TABLE IF NOT EXISTS lock_factory (address TEXT PRIMARY KEY, kind INTEGER NOT NULL,"
        " status TEXT);"
        "CREATE TABLE IF NOT EXISTS retired_locks (lock_id INTEGER PRIMARY KEY);");
}

void seedLockFactory(SQLite::Database& db, const Json& document) {
    // A document without the section leaves the database untouched and creates no tables.
    if (!document.contains("lock_factory")) return;
    createBindTables(db);
    for (const auto& entry : document["lock_factory"]) {
        // The document wins over a row already there: the whole row is replaced, so an entry
        // without a status also clears one set earlier.
        SQLite::Statement insert(
            db, "INSERT OR REPLACE INTO lock_factory (address, kind, status) VALUES (?,?,?)");
        insert.bind(1, text(entry.value("address", Json())));
        // A kind that is missing or does not read as a number becomes 2, the same default
        // FactoryEntry has.
        insert.bind(2, number(text(entry.value("kind", Json("2")))).value_or(2));
        if (entry.contains("status") && !entry["status"].is_null()) {
            insert.bind(3, text(entry["status"]));
        } else {
            // Binding without a value stores null, which is later read back as no status.
            insert.bind(3);
        }
        insert.exec();
    }
}

Json installStatuses(SQLite::Database& db, const std::vector<std::string>& addresses) {
    Json rows = Json::array();
    std::set<std::string> seen;
    for (const auto& address : addresses) {
        // A repeated address is answered once, at its first place: "a,b,a" gives rows for a and b.
        if (!seen.insert(address).second) continue;
        // The bound check comes first because a bound lock usually still has its factory row,
        // which would otherwise report its old status. An address found in neither table gets no
        // row, so the answer can be shorter than the question.
        if (isBound(db, address)) {
            rows.push_back({{"lock_no", address}, {"status", kStatusBound}});
        } else if (auto entry = factoryEntry(db, address)) {
            rows.push_back({{"lock_no", address}, {"status", entry->status.value_or(kStatusUnbound)}});
        }
    }
    return rows;
}

// Makes the owner a member like the others, with the right to authorise. A membership row the
// owner already has for this lock is replaced.
void giveOwnersKey(SQLite::Database& db, std::int64_t lockId, std::int64_t ownerId) {
    SQLite::Statement key(db,
                          "INSERT OR REPLACE INTO lock_members (lock_id, user_id, valid_from, valid_until,"
                          " allow_auth) VALUES (?,?,?,?,'Y')");
    key.bind(1, lockId);
    key.bind(2, ownerId);
    key.bind(3, nowSeconds());
    // Valid from now in seconds; the largest 64-bit value as the end means the owner's access does
    // not run out.
    key.bind(4, std::numeric_limits<std::int64_t>::max());
    key.exec();
}

Installed installLock(SQLite::Database& db, const Session& session, const Installation& installation) {
    // The refusals stand before the first insert, so a refused install has written nothing. A
    // result without a lock carries the refusal to send on.
    if (isBound(db, installation.address)) return {std::nullopt, reply(kBindInstalled, "门锁已被安装")};
    auto entry = factoryEntry(db, installation.address);
    if (!entry) return {std::nullopt, reply(kBindUnknownLock, "门锁不存在")};
    if (installation.key && !isLockKey(*installation.key))
        return {std::nullopt, reply(kBindBadKey, "门锁密钥格式错误")};

    // The id is worked out right before it is used, and the caller's transaction keeps the two
    // steps together.
    const LockRow lock{nextLockId(db), installation.address, session.userId};
    SQLite::Statement insert(db, "INSERT INTO locks (lock_id, address, kind, owner) VALUES (?,?,?,?)");
    insert.bind(1, lock.id);
    insert.bind(2, lock.address);
    insert.bind(3, entry->kind);
    insert.bind(4, lock.owner);
    insert.exec();

    Json profile = {{"remark_name", installation.remarkName}, {"lock_kind", lockKindText(entry->kind)}};
    // An empty remark leaves "name" out of the profile instead of storing an empty one.
    if (!installation.remarkName.empty()) profile["name"] = installation.remarkName;
    // A networked lock the service heard on a network already is online from its bind on.
    if (entry->kind != kBluetoothOnlyKind && heardSignalLevel(db, installation.address))
        profile["comu_status"] = kNetworkOnline;
    if (installation.hardwareVersion)
        profile["hardware_version"] = std::to_string(*installation.hardwareVersion);
    if (installation.softwareVersion)
        profile["software_version"] = std::to_string(*installation.softwareVersion);
    SQLite::Statement info(db, "INSERT OR REPLACE INTO lock_profiles (lock_id, info) VALUES (?,?)");
    info.bind(1, lock.id);
    info.bind(2, profile.dump());
    info.exec();

    // The owner column alone gives no row in lock_members, so the membership is written as well.
    giveOwnersKey(db, lock.id, lock.owner);
    // The result can be ignored: the key passed isLockKey above, the one check on which
    // storeLockKey refuses.
    if (installation.key) storeLockKey(db, lock.id, *installation.key);
    return {lock, nullptr};
}

void addBindRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kBindParameterError);
    // The tables are created before the routes that query them are registered.
    service.withDatabase([](SQLite::Database& db) { createBindTables(db); });
    // Wraps a handler so that it runs with the database and the session. The inner function copies
    // the pointer `route`, a parameter that is gone by the time a request arrives.
    auto on = [&service](Json (*route)(SQLite::Database&, const Form&, const Session&)) {
        return [&service, route](const Form& form, const Session& session) {
            return service.withDatabase([&](SQLite::Database& db) { return route(db, form, session); });
        };
    };
    // Both paths give the same answer. They have their own wrapper because queryStatus takes no
    // session: the status does not depend on who asks, though a session is still required.
    for (const char* path : {"lock/qry_status.do", "blm/lock/qry_status.do"}) {
        service.sessionRoute(path, [&service](const Form& form, const Session&) {
            return service.withDatabase([&](SQLite::Database& db) { return queryStatus(db, form); });
        });
    }
    service.sessionRoute("blm/lock/install.do", on(installLockRoute));
    service.sessionRoute("lock/add.do", on(addLock));
    service.sessionRoute("lock/delete.do", on(deleteLock));
}

}  // namespace lockservice
