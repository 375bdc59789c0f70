/*
 * Issues, lists, edits, reveals and deletes the keypad passwords of a lock, each numbered within
 * its lock and kept in SQLite. A request is checked in stages: the form's fields, then the
 * caller's right through passwordAccess, then the window and the lock's state, and rows are
 * written only after the last refusal. One field table drives both the reading and the writing of
 * password rows, so SQL text and bindings stay in step. One-time passwords are also copied to a
 * history table, and a third table remembers the last number given out per lock; both outlast a
 * deleted password.
 */
#include "Peers/LockService/KeypadPasswordRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>

#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/RouteSupport.h"
#include "Utils/SmsPasswordHelper.h"

namespace lockservice {

namespace {

// The least and most digits of a text the sender chooses; the message in badText spells out the
// same bounds, so the two must change together.
constexpr std::size_t kMinDigits = 6;
constexpr std::size_t kMaxDigits = 16;
// A higher page number is lowered to this before it is multiplied by the page size, which keeps
// the offset of the history query bounded.
constexpr std::int64_t kMaxPage = 1000000;
constexpr const char* kListedMaskedText = "******";

// The fields of a keypad password, as stored and as listed: ids are shown as text, times (milliseconds)
// as numbers.
enum class Kind { Text, Id, Millis };
struct Field {
    const char* name;
    Kind kind;
};
// The order matters: columnList names the columns in it, and entriesOf and store walk the same
// table to match values to columns. Each name must be a column of keypad_passwords. The column
// pwd_text is left out on purpose, so that entriesOf cannot put a password's digits into a
// listing.
constexpr Field kFields[] = {
    {"lock_id", Kind::Id},
    {"pwd_type", Kind::Text},
    {"pwd_no", Kind::Id},
    {"name", Kind::Text},
    {"status", Kind::Text},
    {"valid_time_start", Kind::Millis},
    {"valid_time_end", Kind::Millis},
    {"pwd_user_id", Kind::Id},
    {"pwd_user_name", Kind::Text},
    {"pwd_user_mobile", Kind::Text},
    {"created_by", Kind::Id},
    {"created_by_name", Kind::Text},
    {"created_time", Kind::Millis},
    {"show_text", Kind::Text},
};

// Gives "lock_id, pwd_type, pwd_no, ..." for both the SELECT and the INSERT; the separator is
// skipped while the text is still empty.
std::string columnList() {
    std::string out;
    for (const auto& f : kFields) out += std::string(out.empty() ? "" : ", ") + f.name;
    return out;
}

// The lock's passwords that meet the condition (a fixed SQL text), in the order given.
Json entriesOf(SQLite::Database& db, std::int64_t lockId, const char* condition, const char* order) {
    // Condition and order are pasted into the SQL, so neither may come from a form. An empty
    // condition adds no AND; a condition with an OR would need its own brackets, since AND binds
    // tighter and the lock would no longer limit every row.
    SQLite::Statement q(db, "SELECT " + columnList() + " FROM keypad_passwords WHERE lock_id = ?" +
                                (*condition ? std::string(" AND ") + condition : std::string()) +
                                " ORDER BY " + order);
    q.bind(1, lockId);
    Json entries = Json::array();
    while (q.executeStep()) {
        Json entry = Json::object();
        int index = 0;
        for (const auto& f : kFields) {
            const auto column = q.getColumn(index++);
            // A NULL column leaves its key out of the entry altogether rather than listing it as
            // null.
            if (column.isNull()) continue;
            if (f.kind == Kind::Millis) {
                entry[f.name] = column.getInt64();
            } else {
                // Ids are integer columns, but read as strings they come out as decimal text: 42
                // is listed as "42".
                entry[f.name] = column.getString();
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Counts bytes and takes ASCII digits alone: "12345" is too short, "123456" passes, "12345a"
// fails.
bool validText(const std::string& digits) {
    return digits.size() >= kMinDigits && digits.size() <= kMaxDigits &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing or null key becomes SQL NULL. Ids and times go through text and number, so they are
// bound as integers even though new entries carry them as text.
void bindOptional(SQLite::Statement& statement, int index, const Json& entry, const char* key, Kind kind) {
    if (!entry.contains(key) || entry[key].is_null()) {
        statement.bind(index);
    } else if (kind == Kind::Text) {
        statement.bind(index, text(entry[key]));
    } else {
        statement.bind(index, *number(text(entry[key])));
    }
}

// Stores a password: the entry's fields (an absent one stays empty) and its text.
void store(SQLite::Database& db, const Json& entry, const std::string& digits) {
    std::string marks;
    for (std::size_t i = 0; i < std::size(kFields); ++i) marks += "?,";
    // The marks end in a comma for each field, and the last "?" is for pwd_text: 14 fields make 15
    // parameters. On an existing lock and number the old row is replaced whole, so a column the
    // entry lacks becomes NULL instead of keeping its old value.
    SQLite::Statement insert(db, "INSERT OR REPLACE INTO keypad_passwords (" + columnList() +
                                     ", pwd_text) VALUES (" + marks + "?)");
    int index = 1;
    for (const auto& f : kFields) bindOptional(insert, index++, entry, f.name, f.kind);
    // The loop has left the index one past the last field, at 15, which is the place of pwd_text.
    insert.bind(index, digits);
    insert.exec();
}

// Copies the recipient and the end of validity instead of pointing at the password's row, so the
// record still reads in full after that password is deleted.
void addToHistory(SQLite::Database& db, const Json& entry, std::int64_t opTime) {
    SQLite::Statement insert(db,
                             "INSERT INTO one_time_password_history (lock_id, pwd_no, user_id, user_name,"
                             " user_mobile, op_time, valid_time_end) VALUES (?,?,?,?,?,?,?)");
    bindOptional(insert, 1, entry, "lock_id", Kind::Id);
    bindOptional(insert, 2, entry, "pwd_no", Kind::Id);
    bindOptional(insert, 3, entry, "pwd_user_id", Kind::Id);
    bindOptional(insert, 4, entry, "pwd_user_name", Kind::Text);
    bindOptional(insert, 5, entry, "pwd_user_mobile", Kind::Text);
    insert.bind(6, opTime);
    // The column does not allow NULL; an entry without a usable end gets the time of sending, and
    // so shows as expired from the start.
    insert.bind(7, number(text(entry.value("valid_time_end", Json()))).value_or(opTime));
    insert.exec();
}

// A number for a new password of the lock, above every number the lock has used, so that a deleted
// password's number is never handed out again.
std::int64_t nextNumber(SQLite::Database& db, std::int64_t lockId) {
    // Takes the highest of the stored passwords, the history and the last number given out: with
    // 4, 7 and 6 the next is 8. The third source is needed because a deleted period password
    // leaves no trace in the first two. With no numbers at all the outer MAX is NULL and counting
    // starts at 1.
    SQLite::Statement q(db,
                        "SELECT MAX(n) FROM (SELECT MAX(pwd_no) AS n FROM keypad_passwords WHERE lock_id = ?"
                        " UNION ALL SELECT MAX(pwd_no) FROM one_time_password_history WHERE lock_id = ?"
                        " UNION ALL SELECT last_no FROM keypad_password_numbers WHERE lock_id = ?)");
    for (int i = 1; i <= 3; ++i) q.bind(i, lockId);
    q.executeStep();
    const auto next = q.getColumn(0).isNull() ? 1 : q.getColumn(0).getInt64() + 1;
    // Keeps one row per lock. The callers reach this with a transaction open, so the number is
    // recorded together with the password that uses it, or not at all.
    SQLite::Statement keep(db,
                           "INSERT OR REPLACE INTO keypad_password_numbers (lock_id, last_no) VALUES (?,?)");
    keep.bind(1, lockId);
    keep.bind(2, next);
    keep.exec();
    return next;
}

// A new password's entry: the lock, type and number, the recipient (and his account when the number
// has one), the issuer and the time of issue.
Json newEntry(SQLite::Database& db, const LockRow& lock, const char* type, const Form& form,
              const std::string& mobile, const Session& session) {
    // Takes a number, and so writes to the database: call it inside the transaction that stores
    // the entry. The window is left for the caller to add. Ids and times are put in as text, which
    // bindOptional turns back into integers.
    Json entry = {{"lock_id", std::to_string(lock.id)},
                  {"pwd_type", type},
                  {"pwd_no", std::to_string(nextNumber(db, lock.id))},
                  {"created_by", std::to_string(session.userId)},
                  {"created_time", std::to_string(nowMillis())}};
    if (!mobile.empty()) {
        entry["pwd_user_mobile"] = mobile;
        if (auto user = userOfMobile(db, mobile)) entry["pwd_user_id"] = std::to_string(*user);
    }
    if (form.count("pwd_user_name")) entry["pwd_user_name"] = field(form, "pwd_user_name");
    // The issuer's name is copied into the entry as it stands at the time of issue; without a name
    // the key is left out and the column stays NULL.
    SQLite::Statement issuer(db, "SELECT name FROM users WHERE user_id = ?");
    issuer.bind(1, session.userId);
    if (issuer.executeStep() && !issuer.getColumn(0).isNull())
        entry["created_by_name"] = issuer.getColumn(0).getString();
    return entry;
}

// What an edit compares the form with: the type must match, and only a window that differs counts
// as a change.
struct Stored {
    std::string type;
    std::int64_t start = 0, end = 0;
};

// Needs the lock as well as the number, because numbers run separately for each lock. A NULL time
// reads as 0.
std::optional<Stored> findPassword(SQLite::Database& db, std::int64_t lockId, std::int64_t pwdNo) {
    SQLite::Statement q(db,
                        "SELECT pwd_type, valid_time_start, valid_time_end FROM keypad_passwords"
                        " WHERE lock_id = ? AND pwd_no = ?");
    q.bind(1, lockId);
    q.bind(2, pwdNo);
    if (!q.executeStep()) return std::nullopt;
    return Stored{q.getColumn(0).getString(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64()};
}

// The lock, the caller's right to manage it and the password the form names, or the refusal.
struct Target {
    LockRow lock;
    std::int64_t pwdNo = 0;
    Stored stored;
};
// Sets the refusal exactly when it returns nothing. The right is checked before the password is
// looked up, so a caller who may not manage the lock cannot learn which numbers exist.
std::optional<Target> targetOf(SQLite::Database& db, const Form& form, const Session& session,
                               Json& refusal) {
    auto pwdNo = number(field(form, "pwd_no"));
    if (!pwdNo) {
        refusal = reply(kPwdParameterError, "参数错误");
        return std::nullopt;
    }
    auto access = passwordAccess(db, form, session, PasswordRight::Manager);
    if (!access.lock) {
        refusal = access.refusal;
        return std::nullopt;
    }
    auto stored = findPassword(db, access.lock->id, *pwdNo);
    if (!stored) {
        refusal = reply(kPwdNoSuchPassword, "密码不存在");
        return std::nullopt;
    }
    return Target{*access.lock, *pwdNo, *stored};
}

// The window of the form, when it gives one: both ends in milliseconds, or a refusal.
struct Window {
    bool given = false;
    std::int64_t start = 0, end = 0;
};
std::optional<Window> windowOf(const Form& form, Json& refusal) {
    // Giving neither end is not an error here: the result has given = false, and the caller
    // decides whether a window is required. When either field is present, both must parse.
    if (!form.count("valid_time_start") && !form.count("valid_time_end")) return Window{};
    auto start = number(field(form, "valid_time_start"));
    auto end = number(field(form, "valid_time_end"));
    if (!start || !end) {
        refusal = reply(kPwdParameterError, "参数错误");
        return std::nullopt;
    }
    return Window{true, *start, *end};
}

// The refusal of a window the caller gives (judgeWindow), or none. A window kept as it was needs only
// its end after its start: it was given before, maybe by someone holding more.
std::optional<Json> windowRefusal(SQLite::Database& db, const LockRow& lock, const Session& session,
                                  const Window& window, bool kept) {
    // The limits come from the key of the caller, not of the recipient; a caller without a key on
    // this lock is refused before the window is judged.
    const auto key = keyOf(db, lock, session.userId);
    if (!key) return reply(kPwdNotAllowed, "无权操作该门锁");
    const auto fault = judgeWindow(window.start, window.end, *key);
    if (fault == WindowFault::EndNotAfterStart) return reply(kPwdBadWindow, "结束时间须晚于开始时间");
    // An unchanged window may reach past the caller's key, so someone with a shorter key can still
    // rename the password. An end that is not after its start is refused even then.
    if (fault == WindowFault::BeyondOwnKey && !kept) return reply(kPwdOutsideOwnWindow, "密码有效期超出您的有效期");
    return std::nullopt;
}

Json badText() {
    return reply(kPwdBadPassword, "密码须为6到16位数字");
}

bool online(SQLite::Database& db, const LockRow& lock) {
    return lockProfileText(db, lock.id, "comu_status") == kNetworkOnline;
}

// A new period password: "4" with drawn digits, "3" with the sender's while the lock is online.
Json issuePeriodPassword(SQLite::Database& db, const Form& form, const Session& session) {
    // Everything that can refuse comes before the transaction, so a refused request takes no
    // number and writes nothing.
    const auto type = field(form, "pwd_type");
    if (type != kSenderPeriodPassword && type != kServicePeriodPassword)
        return reply(kPwdParameterError, "参数错误");
    Json refusal;
    auto window = windowOf(form, refusal);
    if (!window) return refusal;
    // A new password must have a window, although windowOf accepts a form without one.
    if (!window->given || !fieldFitsIfGiven(form, "pwd_user_mobile")) return reply(kPwdParameterError, "参数错误");
    const bool senderText = type == kSenderPeriodPassword;
    // Digits sent for a drawn password are refused rather than ignored, so the sender does not
    // believe that his own text is in force.
    if (!senderText && form.count("pwd_text"))
        return reply(kPwdFixedPassword, "该密码由系统生成，不能指定密码");
    if (senderText && !validText(field(form, "pwd_text"))) return badText();
    auto access = passwordAccess(db, form, session, PasswordRight::Manager);
    if (!access.lock) return access.refusal;
    // The window is new, so it is passed as not kept and must lie within the caller's own key.
    if (auto refusal = windowRefusal(db, *access.lock, session, *window, false)) return *refusal;
    if (senderText && !online(db, *access.lock)) return reply(kPwdLockOffline, "门锁不在线，不能指定密码");
    // The number taken in newEntry and the row written by store are committed together.
    SQLite::Transaction transaction(db);
    auto entry = newEntry(db, *access.lock, senderText ? kSenderPeriodPassword : kServicePeriodPassword, form,
                          field(form, "pwd_user_mobile"), session);
    entry["valid_time_start"] = std::to_string(window->start);
    entry["valid_time_end"] = std::to_string(window->end);
    store(db, entry, senderText ? field(form, "pwd_text") : randomDigits(kDrawnDigits));
    transaction.commit();
    // Only the number goes back, even when the digits were drawn here; they are read through
    // revealPassword.
    return success({{"pwd_no", entry["pwd_no"]}});
}

// A rename, and for a "3" while the lock is online a new text or window.
Json editPassword(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto window = windowOf(form, refusal);
    if (!window) return refusal;
    auto target = targetOf(db, form, session, refusal);
    if (!target) return refusal;
    const auto& stored = target->stored;
    // The form has to repeat the stored type; a mismatch is refused, so an edit cannot turn one
    // type into another.
    if (field(form, "pwd_type") != stored.type) return reply(kPwdParameterError, "参数错误");
    const bool newText = form.count("pwd_text") != 0;
    // A client may send the old window along with a rename. With 1000 to 2000 stored, sending 1000
    // to 2000 is no change, while 1000 to 3000 is one and brings in the stricter checks below.
    const bool newWindow = window->given && (window->start != stored.start || window->end != stored.end);
    if (window->given) {
        if (auto refusal = windowRefusal(db, target->lock, session, *window, !newWindow)) return *refusal;
    }
    // A rename alone skips this block, so it works for any type and while the lock is offline. A
    // text counts as new whenever the form has one, even if it equals the stored digits.
    if (newText || newWindow) {
        if (stored.type != kSenderPeriodPassword)
            return reply(kPwdFixedPassword, "该密码不能修改密码或有效期");
        if (newText && !validText(field(form, "pwd_text"))) return badText();
        if (!online(db, target->lock)) return reply(kPwdLockOffline, "门锁不在线，不能修改密码或有效期");
    }
    // What the form leaves out stays as it is.
    SQLite::Statement update(
        db,
        "UPDATE keypad_passwords SET pwd_user_name = COALESCE(?, pwd_user_name),"
        " pwd_text = COALESCE(?, pwd_text), valid_time_start = COALESCE(?, valid_time_start),"
        " valid_time_end = COALESCE(?, valid_time_end) WHERE lock_id = ? AND pwd_no = ?");
    // The first four values start as NULL, which COALESCE turns into the column's present value;
    // the binds below replace only those the form changes.
    for (int index : {1, 2, 3, 4}) update.bind(index);
    if (form.count("pwd_user_name")) update.bind(1, field(form, "pwd_user_name"));
    if (newText) update.bind(2, field(form, "pwd_text"));
    if (newWindow) {
        update.bind(3, window->start);
        update.bind(4, window->end);
    }
    update.bind(5, target->lock.id);
    update.bind(6, target->pwdNo);
    update.exec();
    return success();
}

Json editAllocate(SQLite::Database& db, const Form& form, const Session& session) {
    // One route serves both uses: the mere presence of pwd_no makes it an edit, and its absence a
    // new password.
    if (!form.count("pwd_no")) return issuePeriodPassword(db, form, session);
    return editPassword(db, form, session);
}

// Removes the password's row alone. Its history and the lock's last number stay, so the number is
// not used again.
Json disablePassword(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto target = targetOf(db, form, session, refusal);
    if (!target) return refusal;
    SQLite::Statement remove(db, "DELETE FROM keypad_passwords WHERE lock_id = ? AND pwd_no = ?");
    remove.bind(1, target->lock.id);
    remove.bind(2, target->pwdNo);
    remove.exec();
    return success();
}

Json revealPassword(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto target = targetOf(db, form, session, refusal);
    if (!target) return refusal;
    SQLite::Statement q(db, "SELECT pwd_text FROM keypad_passwords WHERE lock_id = ? AND pwd_no = ?");
    q.bind(1, target->lock.id);
    q.bind(2, target->pwdNo);
    // The row is the one targetOf has just found, and its pwd_text column does not allow NULL.
    q.executeStep();
    return success({{"pwd_text", q.getColumn(0).getString()}});
}

// The lock's passwords of one kind ("1" one-time, "2" period), newest first, for a holder of a
// current key; the texts stay masked.
Json listPasswords(SQLite::Database& db, const Form& form, const Session& session) {
    // The search kind is not the stored type: kind 2 covers the stored types "3" and "4".
    const auto kind = number(field(form, "search_pwd_type"));
    if (!kind || (*kind != 1 && *kind != 2)) return reply(kPwdParameterError, "参数错误");
    auto access = passwordAccess(db, form, session, PasswordRight::Holder);
    if (!access.lock) return access.refusal;
    // Passwords without a time of issue are sorted by the start of their window instead, and equal
    // times by the higher number first.
    auto entries = entriesOf(db, access.lock->id, *kind == 1 ? "pwd_type = '1'" : "pwd_type IN ('3', '4')",
                             "COALESCE(created_time, valid_time_start) DESC, pwd_no DESC");
    // Overwrites whatever show_text was stored, or adds it where the column was NULL.
    for (auto& entry : entries) entry["show_text"] = kListedMaskedText;
    return success(entries);
}

Json oneTimeHistory(SQLite::Database& db, const Form& form, const Session& session) {
    // Both paging fields are required and must be at least 1. Values that are too large are
    // lowered, not refused, and the reply states the page and size really used.
    auto page = number(field(form, "current_page"));
    auto size = number(field(form, "page_size"));
    if (!page || !size || *page < 1 || *size < 1) return reply(kPwdParameterError, "参数错误");
    auto access = passwordAccess(db, form, session, PasswordRight::Manager);
    if (!access.lock) return access.refusal;
    const auto pageSize = std::min(*size, kMaxPageSize);
    const auto pageNumber = std::min(*page, kMaxPage);
    // Counts all of the lock's history, not just this page, so that the client can work out how
    // many pages there are.
    SQLite::Statement count(db, "SELECT COUNT(*) FROM one_time_password_history WHERE lock_id = ?");
    count.bind(1, access.lock->id);
    count.executeStep();
    SQLite::Statement q(db,
                        "SELECT id, user_id, user_name, user_mobile, op_time, valid_time_end"
                        " FROM one_time_password_history WHERE lock_id = ?"
                        " ORDER BY op_time DESC, id DESC LIMIT ? OFFSET ?");
    q.bind(1, access.lock->id);
    q.bind(2, pageSize);
    // Pages start at 1: page 3 of size 20 skips 40 rows. The id in the sort order settles equal
    // times, so rows do not shift between pages.
    q.bind(3, (pageNumber - 1) * pageSize);
    // Read once, so that every row of the page is judged against the same moment.
    const auto now = nowMillis();
    Json rows = Json::array();
    while (q.executeStep()) {
        const auto end = q.getColumn(5).getInt64();
        // Note the sense of expired_status: "1" while the password is still valid, "0" once it has
        // ended. With an end of 5000, at 4000 the row says "1" with 1000 left, and at 6000 it says
        // "0" with 0 left, never a negative time.
        Json row = {{"id", q.getColumn(0).getInt64()},
                    {"lock_id", std::to_string(access.lock->id)},
                    {"op_time", q.getColumn(4).getInt64()},
                    {"valid_time_end", end},
                    {"expired_status", now < end ? "1" : "0"},
                    {"valid_time_left", std::max<std::int64_t>(end - now, 0)}};
        // The recipient's details may be NULL, as when the mobile number has no account; such keys
        // are left out of the row.
        if (!q.getColumn(1).isNull()) row["user_id"] = std::to_string(q.getColumn(1).getInt64());
        if (!q.getColumn(2).isNull()) row["user_name"] = q.getColumn(2).getString();
        if (!q.getColumn(3).isNull()) row["user_mobile"] = q.getColumn(3).getString();
        rows.push_back(std::move(row));
    }
    return success({{"rows", rows},
                    {"current_page", pageNumber},
                    {"page_size", pageSize},
                    {"total", count.getColumn(0).getInt64()}});
}

}  // namespace

// Can be run repeatedly, as both seeding and route setup call it. The primary key of lock and
// number is what makes store replace a password instead of adding a second one. The history has an
// id of its own, so one password number may appear there with several sending times.
void createKeypadPasswordTables(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS keypad_passwords (lock_id INTEGER NOT NULL, pwd_type TEXT NOT NULL,"
        " pwd_no INTEGER NOT NULL, name TEXT, status TEXT, valid_time_start INTEGER, valid_time_end INTEGER,"
        " pwd_user_id INTEGER, pwd_user_name TEXT, pwd_user_mobile TEXT, created_by INTEGER,"
        " created_by_name TEXT, created_time INTEGER, show_text TEXT, pwd_text TEXT NOT NULL,"
        " PRIMARY KEY (lock_id, pwd_no));"
        "CREATE TABLE IF NOT EXISTS one_time_password_history (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " lock_id INTEGER NOT NULL, pwd_no INTEGER NOT NULL, user_id INTEGER, user_name TEXT,"
        " user_mobile TEXT, op_time INTEGER NOT NULL, valid_time_end INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS keypad_password_numbers (lock_id INTEGER PRIMARY KEY,"
        " last_no INTEGER NOT NULL);");
}

// The digits are named separately because the field table leaves them out.
std::vector<std::string> keypadPasswordSeedKeys() {
    std::vector<std::string> keys = {"pwd_text"};
    for (const auto& f : kFields) keys.emplace_back(f.name);
    return keys;
}

// Creates the tables itself, so it does not depend on the routes having been added first.
void seedKeypadPasswords(SQLite::Database& db, const Json& document) {
    createKeypadPasswordTables(db);
    for (const auto& entry : document.value("keypad_passwords", Json::array())) {
        // An entry without digits gets drawn ones, as the column must not be empty.
        const auto digits = entry.contains("pwd_text") ? text(entry["pwd_text"]) : randomDigits(kDrawnDigits);
        store(db, entry, digits);
        if (text(entry["pwd_type"]) != kOneTimePassword) continue;
        // The time of sending is the time of issue, or else the start of the window, or else the
        // present moment.
        const auto sent =
            entry.contains("created_time") ? entry["created_time"] : entry.value("valid_time_start", Json());
        const auto opTime = number(text(sent)).value_or(nowMillis());
        // A seed entry changed and applied again: its send is in the history already.
        SQLite::Statement sentBefore(
            db, "SELECT 1 FROM one_time_password_history WHERE lock_id = ? AND pwd_no = ? AND op_time = ?");
        bindOptional(sentBefore, 1, entry, "lock_id", Kind::Id);
        bindOptional(sentBefore, 2, entry, "pwd_no", Kind::Id);
        sentBefore.bind(3, opTime);
        if (!sentBefore.executeStep()) addToHistory(db, entry, opTime);
    }
}

// Covers every type, in order of number. The digits are not included, and show_text appears as
// stored, without the mask that listPasswords puts on it.
Json keypadPasswordsOf(SQLite::Database& db, std::int64_t lockId) {
    return entriesOf(db, lockId, "", "pwd_no");
}

Json issueOneTimePassword(SQLite::Database& db, const Form& form, const Session& session) {
    // A missing number and a malformed one get different messages under the same code.
    if (field(form, "mobile").empty()) return reply(kPwdParameterError, "请输入手机号码");
    if (!fieldFits(form, "mobile")) return reply(kPwdParameterError, "请输入有效的手机号码");
    auto access = passwordAccess(db, form, session, PasswordRight::Manager);
    if (!access.lock) return access.refusal;
    // One reading of the clock serves the start, the end and the history's sending time, so the
    // three agree exactly.
    const auto now = nowMillis();
    const auto digits = randomDigits(kDrawnDigits);
    // The number, the password and its history record are committed as one; a failure in between
    // leaves none of them.
    SQLite::Transaction transaction(db);
    auto entry = newEntry(db, *access.lock, kOneTimePassword, form, field(form, "mobile"), session);
    entry["valid_time_start"] = std::to_string(now);
    entry["valid_time_end"] = std::to_string(now + kOneTimeValidMillis);
    store(db, entry, digits);
    addToHistory(db, entry, now);
    transaction.commit();
    // Unlike the period passwords, a one-time password's digits go straight back to the caller.
    return success({{"pwd_text", digits}});
}

Json issueMemberPassword(SQLite::Database& db, const Form& form, const Session& session,
                         LockService& service) {
    auto member = number(field(form, "auth_user_id"));
    if (!member) return reply(kPwdParameterError, "参数错误");
    auto access = passwordAccess(db, form, session, PasswordRight::Manager);
    if (!access.lock) return access.refusal;
    // This is the key of the member who will receive the password; the caller's own right was
    // settled above. The owner is refused, and so is anyone whose key is not valid at this moment.
    auto key = keyOf(db, *access.lock, *member);
    if (!key || key->owner || !key->current(nowSeconds()))
        return reply(kPwdNotCurrentMember, "该用户不是门锁的有效成员");
    SQLite::Statement account(db, "SELECT mobile FROM users WHERE user_id = ?");
    account.bind(1, *member);
    const auto mobile =
        account.executeStep() && !account.getColumn(0).isNull() ? account.getColumn(0).getString() : "";
    if (mobile.empty()) return reply(kPwdNoMobile, "该用户没有手机号码");
    // The digits are always drawn by the service here, so the lock need not be online.
    const auto digits = randomDigits(kDrawnDigits);
    SQLite::Transaction transaction(db);
    auto entry = newEntry(db, *access.lock, kServicePeriodPassword, form, mobile, session);
    // Set outright to the chosen member, replacing any account that newEntry found through the
    // mobile number.
    entry["pwd_user_id"] = std::to_string(*member);
    // The password takes over the window of the member's key. Keys count in seconds and passwords
    // in milliseconds: a start of 1700000000 becomes 1700000000000.
    entry["valid_time_start"] = std::to_string(key->from * 1000);
    entry["valid_time_end"] = std::to_string(windowMillis(key->until));
    store(db, entry, digits);
    transaction.commit();
    // The message names the lock by its remark name, or by its address when it has none.
    auto lockName = lockProfileText(db, access.lock->id, "remark_name");
    if (lockName.empty()) lockName = access.lock->address;
    // Sent only after the commit, so a message never carries digits that were not stored. The
    // reply holds just the number; the digits travel in the message.
    service.sendSms(mobile, SmsPasswordHelper::lockPasswordMessage(lockName, digits));
    return success({{"pwd_no", entry["pwd_no"]}});
}

void addKeypadPasswordRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kPwdParameterError);
    // The tables must exist before the first request can reach a route.
    service.withDatabase([](SQLite::Database& db) { createKeypadPasswordTables(db); });
    // Wraps a plain function as a route handler that runs whole inside withDatabase. The function
    // pointer is copied into the handler, while the service is held by reference and so must
    // outlive it.
    auto on = [&service](Json (*route)(SQLite::Database&, const Form&, const Session&)) {
        return [&service, route](const Form& form, const Session& session) {
            return service.withDatabase([&](SQLite::Database& db) { return route(db, form, session); });
        };
    };
    service.sessionRoute("pwd/once_his_list.do", on(oneTimeHistory));
    service.sessionRoute("pwd/list.do", on(listPasswords));
    service.sessionRoute("pwd/edit_allocate.do", on(editAllocate));
    service.sessionRoute("pwd/disable.do", on(disablePassword));
    service.sessionRoute("pwd/pwd_no.do", on(revealPassword));
}

}  // namespace lockservice
