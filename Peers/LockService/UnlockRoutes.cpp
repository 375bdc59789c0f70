/*
 * Serves what the application needs around an opening: it issues lock commands, lists password
 * deletions still due, and stores battery levels and unlock records. Requests to open, list
 * deletions or upload go through `checkKey`, which finds the lock and the caller's current key or
 * the refusal to answer. Commands are built for the lock's address, encoded as Base64, written to
 * `issued_commands` by `keepIssuedCommand` and then returned; `issuedCommands` reads that trail
 * back as bytes. `addUnlockRoutes` creates the tables, so it must run before the trail is used.
 */
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <limits>
#include <set>

#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/RecordTables.h"
#include "Peers/LockService/SecretRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/RunLoop.h"
#include "Utils/Base64.h"
#include "Utils/NSStringHex.h"

namespace lockservice {

namespace {

namespace sc = server_commands;

// These texts are both the `op_type` a request sends and the key under which the command is kept
// in the trail, so the default argument of `issuedCommands` has to stay equal to this one.
constexpr const char* kOpOpenDoor = "1";
constexpr const char* kOpAddCardCommand = "2";
constexpr std::int64_t kMaxPower = 100;

// A JSON integer, or the decimal text of one (the application sends ids as text).
std::optional<std::int64_t> unsignedOf(const Json& value) {
    // A negative JSON integer passes through in spite of the function's name, so `recordOf` tests
    // the ranges itself. Null, which stands for a missing field in the callers, gives nothing, as
    // do fractions and booleans.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_string()) return number(value.get<std::string>());
    return std::nullopt;
}

// Exactly one side is filled: with `lock` set the key is usable and `refusal` is null, and without
// it `refusal` is the finished answer and `key` means nothing. Callers test `lock` before they
// touch the rest.
struct UnlockAccess {
    std::optional<LockRow> lock;
    Key key;
    Json refusal;
};

// The lock named by `lockIdText` and the caller's key to it, current now; or the refusal.
UnlockAccess checkKey(SQLite::Database& db, const std::string& lockIdText, const Session& session) {
    auto lockId = number(lockIdText);
    if (!lockId) return {std::nullopt, {}, reply(kUnlockParameterError, "参数错误")};
    auto lock = findLock(db, *lockId);
    if (!lock) return {std::nullopt, {}, reply(kUnlockNoSuchLock, "门锁不存在")};
    auto key = keyOf(db, *lock, session.userId);
    if (!key) return {std::nullopt, {}, reply(kUnlockNoKey, "您没有该门锁的钥匙")};
    if (!key->current(nowSeconds()))
        return {std::nullopt, {}, reply(kUnlockKeyNotCurrent, "钥匙不在有效期内")};
    return {lock, *key, nullptr};
}

// Limits a time to what the command's 32-bit field can hold instead of letting the cast wrap.
// Without it -60 would become 4294967236, and 5000000000 would become 705032704, a time long past;
// here they become 0 and 4294967295.
std::uint32_t lockSeconds(std::int64_t seconds) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Makes the command from a lock and key that `checkKey` has passed; it tests neither again. The
// same Base64 text goes into the trail and into the answer, so the trail shows exactly what the
// caller received.
Json openDoorCommand(SQLite::Database& db, const LockRow& lock, const Key& key, const Session& session,
                     bool expired) {
    const auto now = nowSeconds();
    sc::OpenDoor window;
    if (expired) {
        // An hour-long window that is already over. With `now` at 1000000 it runs from 996340 to
        // 999940, so a lock whose clock is right finds it ended 60 seconds ago.
        window.valid_from = lockSeconds(now - kExpiredCommandAge - 3600);
        window.valid_until = lockSeconds(now - kExpiredCommandAge);
    } else {
        // From a little before its issue to the end of the key: only a current key gets one, and the
        // lead is what a lock running behind the service needs to take it.
        window.valid_from = lockSeconds(now - kCommandLeadSeconds);
        window.valid_until = lockSeconds(key.until);
    }
    const auto command = base64Encode(sc::openDoor(commandValuesFor(lock), window));
    keepIssuedCommand(db, lock.id, session.userId, kOpOpenDoor, command);
    return success(
        {{"lock_id", std::to_string(lock.id)}, {"op_type", kOpOpenDoor}, {"command_val", command}});
}

// The add-card command, for a manager of the lock only: the card it enrols is valid over the
// manager's own window from a little before now on, so a lock running behind holds it at once.
Json addCardCommand(SQLite::Database& db, const std::string& lockIdText, const Session& session) {
    // `checkKey` is not used here because the refusals differ: a caller without a key and one
    // whose key does not manage the lock get the same answer. One reading of `now` serves the
    // checks and the window, so they cannot disagree.
    auto lockId = number(lockIdText);
    if (!lockId) return reply(kUnlockParameterError, "参数错误");
    auto lock = findLock(db, *lockId);
    if (!lock) return reply(kUnlockNoSuchLock, "门锁不存在");
    const auto now = nowSeconds();
    auto key = keyOf(db, *lock, session.userId);
    if (!key || !key->manages(now)) return reply(kUnlockNotManager, "您没有添加门卡的权限");
    if (key->ended(now)) return reply(kUnlockKeyNotCurrent, "钥匙不在有效期内");
    // The later of the two starts wins. With `now` at 10000, a key from 5000 gives 9940, while a
    // key from 9970 gives 9970, so the card never begins before the manager's own key.
    const sc::CardAdd window{lockSeconds(std::max(now - kCommandLeadSeconds, key->from)),
                             lockSeconds(key->until)};
    const auto command = base64Encode(sc::addCard(commandValuesFor(*lock), window));
    keepIssuedCommand(db, lock->id, session.userId, kOpAddCardCommand, command);
    return success(
        {{"lock_id", std::to_string(lock->id)}, {"op_type", kOpAddCardCommand}, {"command_val", command}});
}

// One record of "open_his", or nothing when a field is missing or malformed.
std::optional<UnlockRecordRow> recordOf(const Json& item) {
    // Tested first because `value` throws on JSON that is not an object.
    if (!item.is_object()) return std::nullopt;
    UnlockRecordRow row;
    auto lockId = unsignedOf(item.value("lock_id", Json()));
    auto opTime = unsignedOf(item.value("op_time", Json()));
    auto opWay = unsignedOf(item.value("op_way", Json()));
    // The way of opening must fit in one byte, 0 to 255. A missing field has become null by now
    // and is refused here along with malformed ones.
    if (!lockId || !opTime || !opWay || *opTime < 0 || *opWay < 0 || *opWay > 0xFF) return std::nullopt;
    row.lockId = *lockId;
    row.opTime = *opTime;
    row.opWay = *opWay;
    // This field and `open_user_id` may be absent, which leaves them unset in the row; present but
    // malformed, they refuse the record.
    if (item.contains("pwd_no")) {
        // The lock's slot: a 16-bit value, which the application may send signed.
        auto pwdNo = unsignedOf(item["pwd_no"]);
        // Both readings of 16 bits are accepted, from -32768 to 65535. The number is handed on as
        // it was sent: -1 is not turned into 65535 here.
        if (!pwdNo || *pwdNo < -0x8000 || *pwdNo > 0xFFFF) return std::nullopt;
        row.pwdNo = pwdNo;
    }
    if (item.contains("open_user_id")) {
        auto user = unsignedOf(item["open_user_id"]);
        if (!user) return std::nullopt;
        row.openUserId = user;
    }
    return row;
}

// Checks the whole upload before writing any of it: first the list and each record's form, then
// the caller's key to each lock named. One bad record or one lock without a current key therefore
// refuses the lot.
Json uploadRecords(SQLite::Database& db, const std::string& text, const Session& session) {
    // With exceptions turned off, text that is not JSON, the empty text included, comes back as a
    // discarded value that the next test catches.
    const auto list = Json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array() || list.empty() || list.size() > kMaxUploadedRecords)
        return reply(kUnlockParameterError, "参数错误");
    std::vector<UnlockRecordRow> rows;
    // A set, so a thousand records of one lock need a single key check. It is walked in ascending
    // order, so when several locks fail, the refusal is that of the lowest id.
    std::set<std::int64_t> locks;
    for (const auto& item : list) {
        auto row = recordOf(item);
        if (!row) return reply(kUnlockParameterError, "参数错误");
        // The opener is the caller or nobody: the service vouches for no one else.
        if (row->openUserId != session.userId) row->openUserId.reset();
        rows.push_back(*row);
        locks.insert(row->lockId);
    }
    // Records only of locks the caller holds a key to, all or none.
    for (auto lockId : locks) {
        auto access = checkKey(db, std::to_string(lockId), session);
        if (!access.lock) return access.refusal;
    }
    const auto now = nowMillis();
    int saved = 0;
    // If an insert throws, `commit` is not reached and the transaction's destructor rolls back the
    // rows already written.
    SQLite::Transaction transaction(db);
    // Counts only the rows for which `insertUnlockRecord` returned true, so `saved` can be smaller
    // than the number of records sent.
    for (const auto& row : rows) saved += insertUnlockRecord(db, row, session.userId, now) ? 1 : 0;
    transaction.commit();
    return success({{"saved", saved}});
}

}  // namespace

// `lock_id` in the command values is the lock's address as a number, not the database id that the
// routes call `lock_id`. An address that converts to 0 leaves the default of `CMD_VALUES` in
// place.
CMD_VALUES commandValuesFor(const LockRow& lock) {
    CMD_VALUES values;
    const auto address = static_cast<std::uint32_t>(ipToInt(lock.address));
    if (address != 0) values.lock_id = address;
    return values;
}

// `command` is expected as Base64 text, since `issuedCommands` decodes it. The time is kept in
// milliseconds, unlike the key windows, which are in seconds.
void keepIssuedCommand(SQLite::Database& db, std::int64_t lockId, std::int64_t userId,
                       const std::string& opType, const std::string& command) {
    SQLite::Statement trail(db,
                            "INSERT INTO issued_commands (lock_id, user_id, op_type, command_val, issued_at)"
                            " VALUES (?,?,?,?,?)");
    trail.bind(1, lockId);
    trail.bind(2, userId);
    trail.bind(3, opType);
    trail.bind(4, command);
    trail.bind(5, nowMillis());
    trail.exec();
}

void seedPasswordDeletions(SQLite::Database& db, const Json& document) {
    if (!document.contains("password_deletions")) return;
    for (const auto& entry : document["password_deletions"]) {
        if (!entry.is_object()) continue;
        // The numbered parameters let the same values fill the new row and the test for an
        // existing one. An entry seeded twice for the same lock, kind and slot leaves one row
        // while the first is still 'deleting'.
        SQLite::Statement insert(db,
                                 "INSERT INTO passwords (lock_id, user_id, kind, pwd_no, state, created_at)"
                                 " SELECT ?1, 0, ?2, ?3, 'deleting', ?4 WHERE NOT EXISTS (SELECT 1 FROM"
                                 " passwords WHERE lock_id = ?1 AND kind = ?2 AND pwd_no = ?3 AND"
                                 " state = 'deleting')");
        insert.bind(1, unsignedOf(entry.value("lock_id", Json())).value_or(0));
        // A missing or unreadable kind counts as a custom password.
        insert.bind(2,
                    unsignedOf(entry.value("kind", Json(sc::kCustomPassword))).value_or(sc::kCustomPassword));
        insert.bind(3, unsignedOf(entry.value("pwd_no", Json())).value_or(0));
        insert.bind(4, nowSeconds());
        insert.exec();
    }
}

void addUnlockRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kUnlockParameterError);
    service.withDatabase([](SQLite::Database& db) {
        createLockTables(db);
        createRecordTables(db);
        db.exec(
            "CREATE TABLE IF NOT EXISTS issued_commands (id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " lock_id INTEGER NOT NULL, user_id INTEGER NOT NULL, op_type TEXT NOT NULL,"
            " command_val TEXT NOT NULL, issued_at INTEGER NOT NULL);");
    });

    // The open-door and add-card commands: their windows are the service's own record of the caller's
    // key, never the window or user the request names.
    service.sessionRoute("command/get_command.do", [&service](const Form& form, const Session& session) {
        const auto opType = field(form, "op_type");
        if (opType.empty()) return reply(kUnlockParameterError, "参数错误");
        // This branch and the next come before `checkKey` because their functions take the lock id
        // as text and do their own checks. Only the open-door command is given the `expired`
        // setting.
        if (opType == kOpAddCardCommand) {
            return service.withDatabase(
                [&](SQLite::Database& db) { return addCardCommand(db, field(form, "lock_id"), session); });
        }
        if (opType == kOpResetSecret) {
            return service.withDatabase([&](SQLite::Database& db) {
                return resetSecretCommand(db, field(form, "lock_id"), session);
            });
        }
        if (opType != kOpOpenDoor) return reply(kUnlockUnsupportedOp, "不支持的指令类型");
        const bool expired = service.issuesExpiredCommands();
        return service.withDatabase([&](SQLite::Database& db) {
            auto access = checkKey(db, field(form, "lock_id"), session);
            if (!access.lock) return access.refusal;
            return openDoorCommand(db, *access.lock, access.key, session, expired);
        });
    });

    // Passwords waiting to be deleted from the lock: their ids and the deletion commands.
    service.sessionRoute("pwd/del_list.do", [&service](const Form& form, const Session& session) {
        // Listing changes no password row: a deletion stays in the 'deleting' state and is offered
        // again at the next call, which also adds its command to the trail again.
        return service.withDatabase([&](SQLite::Database& db) {
            auto access = checkKey(db, field(form, "lock_id"), session);
            if (!access.lock) return access.refusal;
            SQLite::Statement q(
                db,
                "SELECT id, kind, pwd_no FROM passwords WHERE lock_id = ? AND state = 'deleting'"
                " ORDER BY id");
            q.bind(1, access.lock->id);
            const auto values = commandValuesFor(*access.lock);
            Json list = Json::array();
            std::vector<std::string> commands;
            while (q.executeStep()) {
                const auto kind = static_cast<std::uint8_t>(q.getColumn(1).getInt());
                const auto slot = static_cast<std::uint8_t>(q.getColumn(2).getInt());
                commands.push_back(base64Encode(sc::deletePassword(values, {kind, slot})));
                list.push_back({{"id", q.getColumn(0).getString()},
                                {"lock_id", std::to_string(access.lock->id)},
                                {"pwd_no", std::to_string(slot)},
                                {"command_val", commands.back()}});
            }
            // The commands are stored after the loop, so the trail is written only once the query
            // has been stepped to its end.
            for (const auto& command : commands)
                keepIssuedCommand(db, access.lock->id, session.userId, kPasswordDeletionTrail, command);
            return success(list);
        });
    });

    service.sessionRoute("lock/power_his_upload.do", [&service](const Form& form, const Session& session) {
        auto power = number(field(form, "power"));
        // A level of 100 is accepted and 101 refused, before the database is opened for the key
        // check.
        if (!power || *power > kMaxPower) return reply(kUnlockParameterError, "参数错误");
        return service.withDatabase([&](SQLite::Database& db) {
            auto access = checkKey(db, field(form, "lock_id"), session);
            if (!access.lock) return access.refusal;
            SQLite::Statement insert(
                db, "INSERT INTO lock_power_history (lock_id, user_id, power, uploaded_at) VALUES (?,?,?,?)");
            insert.bind(1, access.lock->id);
            insert.bind(2, session.userId);
            insert.bind(3, *power);
            insert.bind(4, nowMillis());
            insert.exec();
            return success();
        });
    });

    service.sessionRoute("lock/open_lock_his_upload.do", [&service](const Form& form,
                                                                    const Session& session) {
        const auto text = field(form, "open_his");
        return service.withDatabase([&](SQLite::Database& db) { return uploadRecords(db, text, session); });
    });
}

std::vector<std::vector<std::uint8_t>> issuedCommands(LockService& service, std::int64_t lockId,
                                                      const std::string& opType) {
    return service.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(
            db, "SELECT command_val FROM issued_commands WHERE lock_id = ? AND op_type = ? ORDER BY id");
        q.bind(1, lockId);
        q.bind(2, opType);
        std::vector<std::vector<std::uint8_t>> out;
        while (q.executeStep()) {
            // Text that does not decode is passed over, so the result can hold fewer packets than
            // the trail has rows. Ids only grow, which makes their order the order of issue.
            if (auto bytes = base64Decode(q.getColumn(0).getString())) out.push_back(std::move(*bytes));
        }
        return out;
    });
}

}  // namespace lockservice
