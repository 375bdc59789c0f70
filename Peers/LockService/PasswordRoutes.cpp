/*
 * Turns requests about a lock's passwords into lock commands and rows of the passwords table, and
 * seeds locks, members and an installed function password. A slot password's row starts as
 * 'pending' when its command is handed out in the reply; a later failure report marks it 'failed',
 * and a deletion report moves rows from 'deleting' to 'deleted'. The handlers for slot passwords
 * and reports go through passwordAccess and act on the lock it returns, so an unknown lock or a
 * caller without the right is refused before a row changes. The tables must exist before a query,
 * so seeding and route registration both call createLockTables.
 */
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/KeypadPasswordRoutes.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <limits>
#include <sstream>

#include "Peers/LockSim/ServerCommands.h"
#include "Platform/Foundation/RunLoop.h"
#include "Utils/Base64.h"
#include "Utils/NSStringHex.h"

namespace lockservice {

namespace {

constexpr const char* kOpOneTimePassword = "0";
constexpr const char* kOpMemberPassword = "1";
constexpr const char* kOpCustomPassword = "2";
constexpr const char* kOpFunctionPassword = "3";
// "pwd/view.do" numbers the kinds differently from "pwd/edit.do": the function password is "0"
// here and "3" there, the custom one "1" here and "2" there, so the two sets are not
// interchangeable.
constexpr const char* kViewFunctionPassword = "0";
constexpr const char* kViewCustomPassword = "1";
constexpr std::size_t kMinPasswordDigits = 6;
constexpr std::size_t kMaxPasswordDigits = 16;
// The lock keeps one password of each of the two kinds.
constexpr std::uint8_t kFunctionPasswordSlot = 0;
// The slot goes into the command and into pwd_no. "pwd/fk_del_fail.do" finds a pending row by this
// number without looking at the kind, so the two slots must differ.
constexpr std::uint8_t kCustomPasswordSlot = 1;

// Gives `absent` both for a missing key and for text number() cannot read, so such a bound leaves
// that side of the window open.
std::int64_t windowValue(const Json& member, const char* key, std::int64_t absent) {
    if (!member.contains(key)) return absent;
    return number(text(member[key])).value_or(absent);
}

// The empty check is needed because all_of is true for an empty range. A sign or a space fails
// too.
bool digitsOnly(const std::string& value) {
    return !value.empty() &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A password the lock keeps in its slot: the command that sets it, and its change kept pending
// until the lock's answer is reported. The digits are kept: the owner views the function password,
// the managers the custom one.
Json editLockPassword(SQLite::Database& db, const LockRow& lock, const Session& session,
                      server_commands::PasswordKind kind, const std::string& digits) {
    // Whatever is not the custom kind gets the function password's text and slot, so a third kind
    // would need its own branch here.
    const bool custom = kind == server_commands::kCustomPassword;
    const char* badText = custom ? "开锁密码须为6到16位数字" : "功能密码须为6到16位数字";
    if (!digitsOnly(digits) || digits.size() < kMinPasswordDigits || digits.size() > kMaxPasswordDigits) {
        return reply(kPwdBadPassword, badText);
    }
    // Reached only by digits that passed the 6 to 16 check: a well-formed password above the
    // lock's own maximum is told apart by its code.
    if (digits.size() > server_commands::kMaxPasswordDigits) {
        return reply(kPwdTooLongForLock, "门锁仅支持4到12位密码");
    }
    CMD_VALUES values;
    // The address, stored as text, becomes the 32-bit number the command carries. On 0 the field
    // keeps the default of CMD_VALUES.
    auto lockId = static_cast<std::uint32_t>(ipToInt(lock.address));
    if (lockId != 0) values.lock_id = lockId;
    server_commands::Password password;
    password.kind = kind;
    password.slot = custom ? kCustomPasswordSlot : kFunctionPasswordSlot;
    // The window runs from 0 to 4294967295, the largest 32-bit value, so a slot password is sent
    // without a practical time limit.
    password.valid_from = 0;
    password.valid_until = std::numeric_limits<std::uint32_t>::max();
    password.digits = digits;
    // Built before the insert, so a command that cannot be made leaves no pending row behind.
    auto command = server_commands::setPassword(values, password);
    if (!command) return reply(kPwdBadPassword, badText);

    SQLite::Statement insert(db,
                             "INSERT INTO passwords (lock_id, user_id, kind, pwd_no, state, created_at,"
                             " pwd_text) VALUES (?,?,?,?,'pending',?,?)");
    insert.bind(1, lock.id);
    insert.bind(2, session.userId);
    insert.bind(3, static_cast<int>(password.kind));
    insert.bind(4, static_cast<int>(password.slot));
    insert.bind(5, nowSeconds());
    insert.bind(6, digits);
    insert.exec();
    // Read straight after the insert: the connection remembers only its latest rowid, and another
    // insert in between would replace it.
    const auto id = db.getLastInsertRowid();
    return success({{"id", std::to_string(id)},
                    {"command_val", base64Encode(*command)},
                    {"pwd_no", std::to_string(password.slot)},
                    {"pwd_text", digits}});
}

}  // namespace

// Does not check the caller's right to the lock, so that has to be settled first, as the
// "pwd/edit.do" handler does through passwordAccess.
Json editFunctionPassword(SQLite::Database& db, const LockRow& lock, const Session& session,
                          const std::string& digits) {
    return editLockPassword(db, lock, session, server_commands::kFunctionPassword, digits);
}

// Refuses in a fixed order: unreadable lock_id, unknown lock, missing right. On success the
// refusal is a null Json, so callers test `lock` and return the refusal only when it is empty.
PasswordAccess passwordAccess(SQLite::Database& db, const Form& form, const Session& session,
                              PasswordRight right) {
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) return {std::nullopt, reply(kPwdParameterError, "参数错误")};
    auto lock = findLock(db, *lockId);
    if (!lock) return {std::nullopt, reply(kPwdNoSuchLock, "门锁不存在")};
    auto key = keyOf(db, *lock, session.userId);
    const auto now = nowSeconds();
    // A caller with no key is refused whatever the right. Ownership does not depend on the time,
    // while the other two rights are judged at `now`.
    const bool allowed = key && (right == PasswordRight::Owner    ? key->owner
                                 : right == PasswordRight::Holder ? key->holds(now)
                                                                  : key->manages(now));
    if (!allowed) return {std::nullopt, reply(kPwdNotAllowed, "无权操作该门锁")};
    return {lock, nullptr};
}

// Can be called repeatedly, as existing tables are left alone; for the same reason a column added
// here does not reach a database that already has the table. The key of lock_members allows one
// grant per user and lock. AUTOINCREMENT never reuses an id, so a higher password id means a later
// row, which the view and the failure report rely on.
void createLockTables(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS locks (lock_id INTEGER PRIMARY KEY, address TEXT NOT NULL,"
        " kind INTEGER NOT NULL DEFAULT 0, owner INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS lock_members (lock_id INTEGER NOT NULL, user_id INTEGER NOT NULL,"
        " valid_from INTEGER NOT NULL, valid_until INTEGER NOT NULL, allow_auth TEXT NOT NULL DEFAULT 'N',"
        " remark_user_name TEXT, from_user_id INTEGER, PRIMARY KEY (lock_id, user_id));"
        "CREATE TABLE IF NOT EXISTS passwords (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " lock_id INTEGER NOT NULL, user_id INTEGER NOT NULL, kind INTEGER NOT NULL,"
        " pwd_no INTEGER NOT NULL, state TEXT NOT NULL, created_at INTEGER NOT NULL, pwd_text TEXT);");
}

// Can be applied again to a filled database: locks and members are replaced by key, while members
// the document no longer lists and the stored passwords stay.
void seedLocks(SQLite::Database& db, const Json& document) {
    if (!document.contains("locks")) return;
    createLockTables(db);
    for (const auto& lock : document["locks"]) {
        const auto lockId = number(text(lock.value("lock_id", Json()))).value_or(0);
        SQLite::Statement insert(
            db, "INSERT OR REPLACE INTO locks (lock_id, address, kind, owner) VALUES (?,?,?,?)");
        insert.bind(1, lockId);
        insert.bind(2, text(lock.value("address", Json())));
        insert.bind(3, number(text(lock.value("kind", Json("0")))).value_or(0));
        insert.bind(4, number(text(lock.value("owner", Json("0")))).value_or(0));
        insert.exec();
        // The function password set at the lock's installation; once, when a changed seed entry of the
        // lock is applied again.
        const auto functionPassword = text(lock.value("function_password", Json()));
        // A lock without this entry gets no password row, and rows it already has are kept.
        if (!functionPassword.empty()) {
            // The numbered parameters let one bound value serve both the insert and the existence
            // test. Seeding "123456" twice gives one row; seeding "654321" afterwards adds a
            // second with a higher id, which the view then takes as the newest. The state is 'set'
            // from the start, so no report from the lock is awaited.
            SQLite::Statement password(
                db,
                "INSERT INTO passwords (lock_id, user_id, kind, pwd_no, state, created_at, pwd_text)"
                " SELECT ?1, ?2, ?3, ?4, 'set', ?5, ?6 WHERE NOT EXISTS (SELECT 1 FROM passwords"
                " WHERE lock_id = ?1 AND kind = ?3 AND pwd_no = ?4 AND state = 'set' AND pwd_text = ?6)");
            password.bind(1, lockId);
            password.bind(2, number(text(lock.value("owner", Json("0")))).value_or(0));
            password.bind(3, static_cast<int>(server_commands::kFunctionPassword));
            password.bind(4, static_cast<int>(kFunctionPasswordSlot));
            password.bind(5, nowSeconds());
            password.bind(6, functionPassword);
            password.exec();
        }
        for (const auto& member : lock.value("members", Json::array())) {
            SQLite::Statement add(
                db,
                "INSERT OR REPLACE INTO lock_members (lock_id, user_id, valid_from, valid_until,"
                " allow_auth, remark_user_name, from_user_id) VALUES (?,?,?,?,?,?,?)");
            add.bind(1, lockId);
            add.bind(2, number(text(member.value("user_id", Json()))).value_or(0));
            add.bind(3, windowValue(member, "valid_from", 0));
            // The largest 64-bit value stands for no end; with 0 as the start, a member seeded
            // without bounds has an unlimited window.
            add.bind(4, windowValue(member, "valid_until", std::numeric_limits<std::int64_t>::max()));
            // Only the exact text "Y" grants the right to manage; a lower-case "y" or a missing
            // value is stored as "N".
            add.bind(5, text(member.value("allow_auth", Json())) == "Y" ? "Y" : "N");
            if (member.contains("remark_user_name")) {
                add.bind(6, text(member["remark_user_name"]));
            } else {
                // A bind without a value stores NULL, which keeps a member without a remark apart
                // from one whose remark is empty.
                add.bind(6);
            }
            if (auto from = number(text(member.value("from_user_id", Json())))) {
                add.bind(7, *from);
            } else {
                add.bind(7);
            }
            add.exec();
        }
    }
}

void addPasswordRoutes(LockService& service) {
    // Has to be a named local: a temporary would be destroyed at the end of this statement, before
    // the routes below are registered.
    const LockService::ParameterErrorScope parameterError(service, kPwdParameterError);
    service.withDatabase([](SQLite::Database& db) { createLockTables(db); });

    // The handlers keep a reference to the service, so it has to outlive its routes.
    service.sessionRoute("pwd/edit.do", [&service](const Form& form, const Session& session) {
        const auto opType = field(form, "op_type");
        if (opType.empty()) return reply(kPwdParameterError, "参数错误");
        // One-time and member passwords have their own issuing functions, which receive the whole
        // form and the session; only the two slot kinds continue below.
        if (opType == kOpOneTimePassword) {
            return service.withDatabase(
                [&](SQLite::Database& db) { return issueOneTimePassword(db, form, session); });
        }
        if (opType == kOpMemberPassword) {
            return service.withDatabase(
                [&](SQLite::Database& db) { return issueMemberPassword(db, form, session, service); });
        }
        // Needed before `custom` is derived, since everything that is not custom is treated as the
        // function password from there on.
        if (opType != kOpFunctionPassword && opType != kOpCustomPassword)
            return reply(kPwdUnsupportedType, "不支持的密码类型");
        const bool custom = opType == kOpCustomPassword;
        return service.withDatabase([&](SQLite::Database& db) {
            // The function password opens the lock's settings: the owner's alone. The custom
            // password is its managers'.
            auto access =
                passwordAccess(db, form, session, custom ? PasswordRight::Manager : PasswordRight::Owner);
            if (!access.lock) return access.refusal;
            return editLockPassword(
                db, *access.lock, session,
                custom ? server_commands::kCustomPassword : server_commands::kFunctionPassword,
                field(form, "pwd_text"));
        });
    });

    // The digits of a kind go to those who may set it: the function password (it opens the lock's
    // settings) to the owner, the custom password to the managers.
    service.sessionRoute("pwd/view.do", [&service](const Form& form, const Session& session) {
        const auto opType = field(form, "op_type");
        if (opType.empty()) return reply(kPwdParameterError, "参数错误");
        if (opType != kViewFunctionPassword && opType != kViewCustomPassword)
            return reply(kPwdUnsupportedType, "不支持的密码类型");
        const bool function = opType == kViewFunctionPassword;
        return service.withDatabase([&](SQLite::Database& db) {
            auto access =
                passwordAccess(db, form, session, function ? PasswordRight::Owner : PasswordRight::Manager);
            if (!access.lock) return access.refusal;
            const int kind = function ? server_commands::kFunctionPassword : server_commands::kCustomPassword;
            SQLite::Statement q(
                db,
                "SELECT id, pwd_no, state, created_at, pwd_text FROM passwords WHERE lock_id = ? AND kind = ?"
                " ORDER BY id");
            q.bind(1, access.lock->id);
            q.bind(2, kind);
            Json list = Json::array();
            std::string newest;
            // The list carries states and times but no digits; those go out only in pwd_text, for
            // the newest row that counts.
            while (q.executeStep()) {
                const auto state = q.getColumn(2).getString();
                list.push_back({{"id", q.getColumn(0).getString()},
                                {"pwd_no", q.getColumn(1).getString()},
                                {"state", state},
                                {"create_time", q.getColumn(3).getString()}});
                // Rows come in rising id order, so the last assignment wins. With 4 'set'
                // "111111", 7 'pending' "222222" and 9 'failed', the reply shows "222222": a
                // pending change counts already, a failed one falls back to the row before. With
                // no such row the text stays empty.
                if (state != "failed") newest = q.getColumn(4).isNull() ? "" : q.getColumn(4).getString();
            }
            return success(
                {{"lock_id", std::to_string(access.lock->id)}, {"list", list}, {"pwd_text", newest}});
        });
    });

    // The lock refused the latest pending password of the slot.
    service.sessionRoute("pwd/fk_del_fail.do", [&service](const Form& form, const Session& session) {
        auto pwdNo = number(field(form, "pwd_no"));
        if (!pwdNo) return reply(kPwdParameterError, "参数错误");
        return service.withDatabase([&](SQLite::Database& db) {
            auto access = passwordAccess(db, form, session, PasswordRight::Holder);
            if (!access.lock) return access.refusal;
            // Only the highest pending id of the slot changes. With 7 and 9 both pending, the
            // first report fails 9 and a second one fails 7.
            SQLite::Statement update(
                db,
                "UPDATE passwords SET state = 'failed' WHERE id = (SELECT MAX(id) FROM passwords"
                " WHERE lock_id = ? AND pwd_no = ? AND state = 'pending')");
            update.bind(1, access.lock->id);
            update.bind(2, *pwdNo);
            // With nothing pending MAX gives NULL, which equals no id, so the update changes 0
            // rows and the caller is told so.
            if (update.exec() == 0) return reply(kPwdNothingPending, "没有待确认的密码");
            return success();
        });
    });

    // The lock deleted these passwords: each must be one the service asked the lock to delete (a
    // repeated report of one deleted already changes nothing), else none is marked.
    service.sessionRoute("pwd/fk_del_success.do", [&service](const Form& form, const Session& session) {
        std::vector<std::int64_t> ids;
        // "3,5" gives the ids 3 and 5. An empty field yields no items at all and is caught by the
        // check after the loop; one unreadable item refuses the whole list.
        std::stringstream list(field(form, "pwd_ids"));
        for (std::string item; std::getline(list, item, ',');) {
            auto id = number(item);
            if (!id) return reply(kPwdParameterError, "参数错误");
            ids.push_back(*id);
        }
        if (ids.empty()) return reply(kPwdParameterError, "参数错误");
        return service.withDatabase([&](SQLite::Database& db) {
            auto access = passwordAccess(db, form, session, PasswordRight::Holder);
            if (!access.lock) return access.refusal;
            // Every id is checked before the first update, so a refusal halfway leaves all rows as
            // they were. Matching lock_id as well keeps a caller from reporting passwords of
            // another lock.
            for (auto id : ids) {
                SQLite::Statement check(db,
                                        "SELECT 1 FROM passwords WHERE id = ? AND lock_id = ? AND state IN "
                                        "('deleting', 'deleted')");
                check.bind(1, id);
                check.bind(2, access.lock->id);
                if (!check.executeStep()) return reply(kPwdNotDeleting, "密码不在待删除状态");
            }
            // Rolls back when it goes out of scope without commit, so an exception in the loop
            // leaves none of the ids marked.
            SQLite::Transaction transaction(db);
            for (auto id : ids) {
                SQLite::Statement update(
                    db, "UPDATE passwords SET state = 'deleted' WHERE id = ? AND lock_id = ?");
                update.bind(1, id);
                update.bind(2, access.lock->id);
                update.exec();
            }
            transaction.commit();
            return success();
        });
    });
}

}  // namespace lockservice
