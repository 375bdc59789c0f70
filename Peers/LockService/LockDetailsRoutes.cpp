/*
 * Serves the session routes that show one lock to a key holder, edit its texts and let a member
 * give up the grant. Viewing and editing both pass through detailsFor, which builds the caller's
 * row and then requires rights that hold now; it returns the row or fills the refusal to send
 * back. Exiting takes its own path and deletes the member's data in one transaction. The data
 * lives in the lock list's tables, so an edit here also shows in the lists.
 */
#include "Peers/LockService/LockDetailsRoutes.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Peers/LockService/LockListRoutes.h"

namespace lockservice {

namespace {

// The lock's row for the caller, or the refusal: the owner always, a member inside the window.
std::optional<Json> detailsFor(SQLite::Database& db, const Form& form, const Session& session,
                               Json* refusal) {
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) {
        *refusal = reply(kListParameterError, "参数错误");
        return std::nullopt;
    }
    // This query only tells a missing lock from one the caller may not use: lockRowForUser returns
    // nothing in both cases.
    SQLite::Statement exists(db, "SELECT 1 FROM locks WHERE lock_id = ?");
    exists.bind(1, *lockId);
    if (!exists.executeStep()) {
        *refusal = reply(kListNoSuchLock, "门锁不存在");
        return std::nullopt;
    }
    auto row = lockRowForUser(db, *lockId, session.userId);
    // lockRowForUser also returns a row to a member whose window is over or has not begun, so the
    // window is checked separately. Both failures get the same refusal.
    if (row && !rightsHoldNow(db, *lockId, session.userId)) row.reset();
    if (!row) *refusal = reply(kLockNotAllowed, "无权操作该门锁");
    return row;
}

// A member gives up their grant: the lock leaves their lists, with their remark and first-used mark.
Json exitLock(SQLite::Database& db, const Form& form, const Session& session) {
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) return reply(kListParameterError, "参数错误");
    auto lock = findLock(db, *lockId);
    if (!lock) return reply(kLockNotAllowed, "无权操作该门锁");
    // The owner's rights come from the lock's own row, so deleting a grant would not end them.
    if (lock->owner == session.userId) return reply(kLockNotAllowed, "管理员不能退出门锁");
    // The grant, remark and mark go together; a return before commit rolls everything back.
    SQLite::Transaction transaction(db);
    SQLite::Statement grant(db, "DELETE FROM lock_members WHERE lock_id = ? AND user_id = ?");
    grant.bind(1, *lockId);
    grant.bind(2, session.userId);
    // exec gives the number of deleted rows, so 0 means the caller held no grant. The window is
    // not asked about: an expired grant can be given up too.
    if (grant.exec() == 0) return reply(kLockNotAllowed, "无权操作该门锁");
    for (const char* table : {"lock_remarks", "lock_favourites"}) {
        SQLite::Statement forget(db,
                                 std::string("DELETE FROM ") + table + " WHERE lock_id = ? AND user_id = ?");
        // The mark is matched by lock as well as user, so a first-used mark on another lock stays.
        forget.bind(1, *lockId);
        forget.bind(2, session.userId);
        forget.exec();
    }
    transaction.commit();
    return success();
}

// Whether the user's key gives manager's rights at this moment. A missing lock gives no key and so
// false.
bool managesNow(SQLite::Database& db, std::int64_t lockId, std::int64_t userId) {
    auto lock = findLock(db, lockId);
    auto key = lock ? keyOf(db, *lock, userId) : std::nullopt;
    return key && key->manages(nowSeconds());
}

}  // namespace

void addLockDetailsRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kListParameterError);
    service.withDatabase([](SQLite::Database& db) { createLockListTables(db); });

    service.sessionRoute("lock/view.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) {
            Json refusal;
            auto row = detailsFor(db, form, session, &refusal);
            return row ? success(*row) : refusal;
        });
    });

    service.sessionRoute("lock/edit.do", [&service](const Form& form, const Session& session) {
        const auto opType = field(form, "op_type");
        // An op_type other than the three leaves the list empty, and all_of is true for an empty
        // list, so the request is refused by the separate check for emptiness. A key that is sent
        // with an empty value counts as present, which lets a holder blank a text.
        std::vector<const char*> keys;
        if (opType == "0") keys = {"remark_name"};
        if (opType == "1") keys = {"region_code", "address"};
        if (opType == "2") keys = {"software_version"};
        const bool complete = !keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const char* key) {
            return form.find(key) != form.end();
        });
        if (!complete || (opType == "1" && !fieldFits(form, "region_code")))
            return reply(kListParameterError, "参数错误");
        return service.withDatabase([&](SQLite::Database& db) {
            Json refusal;
            auto row = detailsFor(db, form, session, &refusal);
            if (!row) return refusal;
            const auto lockId = number(field(form, "lock_id")).value_or(0);
            // The address and the firmware version are the lock's, for every holder: only a manager
            // sets them.
            if ((opType == "1" || opType == "2") && !managesNow(db, lockId, session.userId))
                return reply(kLockNotAllowed, "无权操作该门锁");
            if (opType == "0") {
                // The caller's own remark; the owner's and the other holders' stay as they are.
                SQLite::Statement write(
                    db, "INSERT OR REPLACE INTO lock_remarks (lock_id, user_id, remark_name) VALUES (?,?,?)");
                write.bind(1, lockId);
                write.bind(2, session.userId);
                write.bind(3, field(form, keys.front()));
                write.exec();
                return success();
            }
            // Only the keys of this op_type are handed over; setLockProfileTexts merges them, so
            // an address edit leaves the stored software version alone.
            Json fields = Json::object();
            for (const char* key : keys) fields[key] = field(form, key);
            setLockProfileTexts(db, lockId, fields);
            return success();
        });
    });

    service.sessionRoute("lock/exit_lock.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) { return exitLock(db, form, session); });
    });
}

}  // namespace lockservice
