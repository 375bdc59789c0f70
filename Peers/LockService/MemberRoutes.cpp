/*
 * Manages who else may use a lock: grants, removals, edits and listings of the rows in
 * lock_members. Each operation first resolves the lock and the caller's key through checkAccess,
 * then judges the rest of the form, and touches the table only once everything has passed. The
 * helpers share one convention: an empty optional means that `refusal` now holds the reply to
 * send. Form times are in milliseconds, stored ones in seconds, converted in windowOf on the way
 * in and by windowMillis on the way out. The whole of an operation runs under one hold of the
 * database's lock.
 */
#include "Peers/LockService/MemberRoutes.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "Peers/LockService/PasswordRoutes.h"

namespace lockservice {

namespace {

// Values of "op_type" in "lock/auth.do", compared as text, so "00" is not a grant.
constexpr const char* kOpGrant = "0";
constexpr const char* kOpRemove = "1";

// The lock of a member request and the caller's key to it.
struct Access {
    LockRow lock;
    Key key;
};

// The lock named by the form and the caller's key, with the right `allowed` asks of it now; or the
// refusal.
std::optional<Access> checkAccess(SQLite::Database& db, const Form& form, const Session& session,
                                  bool (Key::*allowed)(std::int64_t) const, Json& refusal) {
    // `allowed` is the Key member function that must hold at the present second: &Key::manages for
    // changes, &Key::holds for the list. `refusal` is written only on the paths that return
    // nothing.
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) {
        refusal = reply(kAuthParameterError, "参数错误");
        return std::nullopt;
    }
    auto lock = findLock(db, *lockId);
    if (!lock) {
        refusal = reply(kAuthNoSuchLock, "门锁不存在");
        return std::nullopt;
    }
    auto key = keyOf(db, *lock, session.userId);
    if (!key || !((*key).*allowed)(nowSeconds())) {
        refusal = reply(kAuthNotAllowed, "您没有该门锁的授权权限");
        return std::nullopt;
    }
    return Access{*lock, *key};
}

// The unit of valid_from and valid_until in lock_members, so the values can be bound as they are
// and compared with nowSeconds().
struct GrantWindow {
    std::int64_t from = 0, until = 0;  // seconds
};

// The window of the form ("auth_time_start", "auth_time_end" in milliseconds), as the granting key
// may give it (judgeWindow).
std::optional<GrantWindow> windowOf(const Form& form, const Key& granter, Json& refusal) {
    // A missing or non-numeric bound is a parameter error, told apart from a pair of numbers that
    // judgeWindow turns down.
    auto start = number(field(form, "auth_time_start"));
    auto end = number(field(form, "auth_time_end"));
    if (!start || !end) {
        refusal = reply(kAuthParameterError, "参数错误");
        return std::nullopt;
    }
    // Judged in the form's milliseconds, before the division below. `granter` is the key of
    // whoever makes this request, so an edit is measured against the editor's key, not that of the
    // member's first granter.
    switch (judgeWindow(*start, *end, granter)) {
        case WindowFault::EndNotAfterStart:
            refusal = reply(kAuthBadWindow, "结束时间须晚于开始时间");
            return std::nullopt;
        case WindowFault::BeyondOwnKey:
            refusal = reply(kAuthOutsideOwnWindow, "授权时间超出您的有效期");
            return std::nullopt;
        case WindowFault::None:
            break;
    }
    // Integer division drops the fraction of a second: 1700000000999 is stored as 1700000000.
    return GrantWindow{*start / 1000, *end / 1000};
}

// The user the form's mobile number belongs to.
std::optional<std::int64_t> accountOf(SQLite::Database& db, const Form& form, Json& refusal) {
    // The form of the number is judged before the lookup, so a malformed number and an
    // unregistered one get different codes.
    if (!fieldFits(form, "mobile")) {
        refusal = reply(kAuthBadMobile, "请输入有效的手机号码");
        return std::nullopt;
    }
    auto user = userOfMobile(db, field(form, "mobile"));
    // Falls through on purpose: `user` is empty here, and the caller tests it and sends the
    // refusal.
    if (!user) refusal = reply(kAuthNotRegistered, "该手机号未注册");
    return user;
}

// The member named by "rcv_id": a user with a grant who does not own the lock.
std::optional<std::int64_t> memberOf(SQLite::Database& db, const Form& form, const LockRow& lock,
                                     Json& refusal) {
    auto user = number(field(form, "rcv_id"));
    if (!user) {
        refusal = reply(kAuthParameterError, "参数错误");
        return std::nullopt;
    }
    // Tested before the key lookup so that the owner gets this code whatever keyOf would find. It
    // keeps the owner out of reach of removal and editing.
    if (*user == lock.owner) {
        refusal = reply(kAuthOwner, "不能更改门锁所有者的授权");
        return std::nullopt;
    }
    // Only the existence of a key counts, not its window, so a member whose time has ended can
    // still be edited or removed.
    if (!keyOf(db, lock, *user)) {
        refusal = reply(kAuthNotMember, "该用户不是门锁成员");
        return std::nullopt;
    }
    return user;
}

// The window is judged before the mobile number, so a form with both wrong is refused for its
// window. A grant never shortens or extends a key that has not ended; that takes
// "lock/auth_edit.do".
Json grant(SQLite::Database& db, const Form& form, const Session& session) {
    const auto allowAuth = field(form, "allow_auth");
    if (allowAuth != "Y" && allowAuth != "N") return reply(kAuthParameterError, "参数错误");
    Json refusal;
    auto access = checkAccess(db, form, session, &Key::manages, refusal);
    if (!access) return refusal;
    auto window = windowOf(form, access->key, refusal);
    if (!window) return refusal;
    auto user = accountOf(db, form, refusal);
    if (!user) return refusal;
    if (*user == access->lock.owner) return reply(kAuthOwner, "不能授权给门锁所有者");
    // An ended key is renewed; a current one stays as it is.
    if (auto held = keyOf(db, access->lock, *user); held && !held->ended(nowSeconds()))
        return reply(kAuthAlreadyMember, "该用户已是门锁成员");
    // OR REPLACE lets a renewal take the place of the ended row. The new row is built from this
    // form alone, so the old remark and granter do not carry over.
    SQLite::Statement insert(db,
                             "INSERT OR REPLACE INTO lock_members (lock_id, user_id, valid_from, valid_until,"
                             " allow_auth, remark_user_name, from_user_id) VALUES (?,?,?,?,?,?,?)");
    insert.bind(1, access->lock.id);
    insert.bind(2, *user);
    insert.bind(3, window->from);
    insert.bind(4, window->until);
    insert.bind(5, allowAuth);
    if (form.count("remark_user_name")) {
        insert.bind(6, field(form, "remark_user_name"));
    } else {
        // Binds NULL, so a remark never given stays distinct from one given as empty text;
        // listMembers leaves the field out for NULL.
        insert.bind(6);
    }
    // Remembers the granter, from which listMembers derives "child_flag" and "from_user_name".
    insert.bind(7, session.userId);
    insert.exec();
    return success();
}

// Any key that manages the lock is enough; the caller need not be the one who granted the
// membership.
Json removeMember(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto access = checkAccess(db, form, session, &Key::manages, refusal);
    if (!access) return refusal;
    auto user = memberOf(db, form, access->lock, refusal);
    if (!user) return refusal;
    SQLite::Statement remove(db, "DELETE FROM lock_members WHERE lock_id = ? AND user_id = ?");
    remove.bind(1, access->lock.id);
    remove.bind(2, *user);
    remove.exec();
    return success();
}

// The account fields an entry shows, by column of the users table.
constexpr const char* kAccountColumns[] = {"name",  "mobile",         "account",
                                           "email", "certificate_id", "header_img"};

// Reads the account columns by position starting at `first`, so each SELECT feeding it must list
// them in the order of kAccountColumns: with `first` 0, column 3 is the email. NULL columns are
// left out of the entry.
Json accountEntry(SQLite::Statement& q, int first) {
    Json entry = Json::object();
    for (int i = 0; i < static_cast<int>(std::size(kAccountColumns)); ++i) {
        auto column = q.getColumn(first + i);
        if (!column.isNull()) entry[kAccountColumns[i]] = column.getString();
    }
    return entry;
}

// The owner's entry: role "20", every right, the owner's window.
Json ownerEntry(SQLite::Database& db, const LockRow& lock) {
    SQLite::Statement q(db,
                        "SELECT name, mobile, account, email, certificate_id, header_img FROM users"
                        " WHERE user_id = ?");
    q.bind(1, lock.owner);
    // Without an account row the entry still goes out, just lacking the account fields.
    Json entry = q.executeStep() ? accountEntry(q, 0) : Json::object();
    const auto key = keyOf(db, lock, lock.owner).value_or(Key{});
    // Members are listed under their rowid, and SQLite's automatic rowids start at 1, so "0" does
    // not collide with them.
    entry["id"] = "0";
    entry["user_id"] = std::to_string(lock.owner);
    entry["allow_auth"] = "Y";
    entry["auth_time_start"] = windowMillis(key.from);
    entry["auth_time_end"] = windowMillis(key.until);
    entry["auth_type"] = "20";
    entry["child_flag"] = "N";
    return entry;
}

Json listMembers(SQLite::Database& db, const Form& form, const Session& session) {
    // An absent flag and an empty one both mean no filter.
    const auto flag = field(form, "expired_flag");
    if (!flag.empty() && flag != "N" && flag != "Y") return reply(kAuthParameterError, "参数错误");
    Json refusal;
    auto access = checkAccess(db, form, session, &Key::holds, refusal);
    if (!access) return refusal;
    Json rows = Json::array();
    // The owner appears in the unfiltered list only, ahead of the members; a list filtered by "Y"
    // or "N" holds just granted keys.
    if (flag.empty()) rows.push_back(ownerEntry(db, access->lock));
    // "N": the window has not ended; "Y": it has; none: every key.
    const char* ended = flag == "N" ? " AND m.valid_until >= ?" : flag == "Y" ? " AND m.valid_until < ?" : "";
    // The LEFT JOINs keep a membership whose user or granter has no account row. The reads below
    // go by column number, so a change to the SELECT list must be carried through to them. `ended`
    // is one of three literals; no form text enters the SQL.
    SQLite::Statement q(
        db, std::string(
                "SELECT u.name, u.mobile, u.account, u.email, u.certificate_id, u.header_img, m.rowid,"
                " m.user_id, m.valid_from, m.valid_until, m.allow_auth, m.remark_user_name,"
                " m.from_user_id, f.name FROM lock_members m"
                " LEFT JOIN users u ON u.user_id = m.user_id LEFT JOIN users f ON f.user_id = m.from_user_id"
                " WHERE m.lock_id = ? AND m.user_id != ?") +
                ended + " ORDER BY m.rowid");
    q.bind(1, access->lock.id);
    q.bind(2, access->lock.owner);
    // The third placeholder exists only when a filter was appended. At second 1000, a key valid
    // until 1000 still falls under "N", one until 999 under "Y".
    if (*ended) q.bind(3, nowSeconds());
    while (q.executeStep()) {
        Json entry = accountEntry(q, 0);
        entry["id"] = q.getColumn(6).getString();
        entry["user_id"] = q.getColumn(7).getString();
        entry["auth_time_start"] = windowMillis(q.getColumn(8).getInt64());
        entry["auth_time_end"] = windowMillis(q.getColumn(9).getInt64());
        entry["allow_auth"] = q.getColumn(10).getString();
        if (!q.getColumn(11).isNull()) entry["remark_user_name"] = q.getColumn(11).getString();
        entry["auth_type"] = "30";
        const auto from = q.getColumn(12);
        // Relative to the caller: "Y" marks members this caller granted, so the same row can read
        // differently for two callers.
        entry["child_flag"] = !from.isNull() && from.getInt64() == session.userId ? "Y" : "N";
        if (!from.isNull()) entry["from_user_id"] = from.getString();
        if (!q.getColumn(13).isNull()) entry["from_user_name"] = q.getColumn(13).getString();
        rows.push_back(std::move(entry));
    }
    return success(rows);
}

// Replaces remark and window together, so the form must carry all three values; the remark may be
// empty but not absent. The right to grant and the recorded granter are left as they were.
Json editMember(SQLite::Database& db, const Form& form, const Session& session) {
    if (!form.count("remark_user_name")) return reply(kAuthParameterError, "参数错误");
    Json refusal;
    auto access = checkAccess(db, form, session, &Key::manages, refusal);
    if (!access) return refusal;
    auto user = memberOf(db, form, access->lock, refusal);
    if (!user) return refusal;
    auto window = windowOf(form, access->key, refusal);
    if (!window) return refusal;
    SQLite::Statement update(db,
                             "UPDATE lock_members SET remark_user_name = ?, valid_from = ?, valid_until = ?"
                             " WHERE lock_id = ? AND user_id = ?");
    update.bind(1, field(form, "remark_user_name"));
    update.bind(2, window->from);
    update.bind(3, window->until);
    update.bind(4, access->lock.id);
    update.bind(5, *user);
    update.exec();
    return success();
}

// Uses the same strict comparison as the "Y" filter of listMembers, so it deletes the rows that
// filter would show at that second. Having none to delete is a success as well.
Json clearExpired(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto access = checkAccess(db, form, session, &Key::manages, refusal);
    if (!access) return refusal;
    SQLite::Statement remove(
        db, "DELETE FROM lock_members WHERE lock_id = ? AND user_id != ? AND valid_until < ?");
    remove.bind(1, access->lock.id);
    remove.bind(2, access->lock.owner);
    remove.bind(3, nowSeconds());
    remove.exec();
    return success();
}

}  // namespace

void addMemberRoutes(LockService& service) {
    // Must stay alive while the routes below are added, as each takes its parameter error code on
    // registration.
    const LockService::ParameterErrorScope parameterError(service, kAuthParameterError);
    service.withDatabase([](SQLite::Database& db) { createLockTables(db); });
    // Each route judges its form under the database's lock.
    auto on = [&service](Json (*route)(SQLite::Database&, const Form&, const Session&)) {
        // Holding the lock from the access check to the write keeps other requests from changing
        // the key in between. The route functions must therefore not call withDatabase themselves:
        // the mutex is not recursive, and they would deadlock.
        return [&service, route](const Form& form, const Session& session) {
            return service.withDatabase([&](SQLite::Database& db) { return route(db, form, session); });
        };
    };
    // One path serves two operations. The choice is made before the database's lock is taken,
    // which the chosen handler then does itself; any other "op_type", or none, is refused without
    // touching the database.
    service.sessionRoute("lock/auth.do", [grantRoute = on(grant), removeRoute = on(removeMember)](
                                             const Form& form, const Session& session) {
        const auto opType = field(form, "op_type");
        if (opType == kOpGrant) return grantRoute(form, session);
        if (opType == kOpRemove) return removeRoute(form, session);
        return reply(kAuthParameterError, "参数错误");
    });
    service.sessionRoute("lock/auth_user.do", on(listMembers));
    service.sessionRoute("lock/auth_edit.do", on(editMember));
    service.sessionRoute("lock/clear_expired_auth.do", on(clearExpired));
}

}  // namespace lockservice
