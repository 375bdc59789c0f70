/*
 * Answers the paged lists of a lock's unlock records and push messages, newest first. Both
 * handlers take the same path: readPage checks the form and the caller's key and yields a Page,
 * one query fetches that page's rows, countIn counts the whole range, and pageData joins them into
 * the reply. The Page is what keeps the two queries in step, since rows and total must describe
 * the same lock and time range. Push messages can also be seeded from a document, which creates
 * their table when needed.
 */
#include "Peers/LockService/RecordRoutes.h"
#include "Peers/LockService/RecordTables.h"
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <chrono>

namespace lockservice {

namespace {

// Gives nothing for a value that is not an object, a missing key or text that is not a number, so
// each caller picks its own default or stores NULL.
std::optional<std::int64_t> numberAt(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key)) return std::nullopt;
    return signedNumber(text(object[key]));
}

struct Page {
    std::int64_t lockId = 0, start = 0, end = 0, page = 1, size = 10;
    std::string lockNo;
};

// The lock, the range and the page of a list request, with the caller's right to the lock (its
// owner or a member), or the refusal to answer with.
std::optional<Page> readPage(SQLite::Database& db, const Form& form, const Session& session, Json& refusal) {
    // Filled only after all checks have passed, apart from lockNo; the caller gets either a
    // complete Page or an empty optional with `refusal` set.
    Page p;
    auto lockId = signedNumber(field(form, "lock_id"));
    auto start = signedNumber(field(form, "search_time_start"));
    auto end = signedNumber(field(form, "search_time_end"));
    // An empty page or size takes its default, 1 or 10, while one that is present but unreadable
    // or below 1 is refused.
    auto page = field(form, "current_page").empty() ? std::optional<std::int64_t>(1)
                                                    : signedNumber(field(form, "current_page"));
    auto size = field(form, "page_size").empty() ? std::optional<std::int64_t>(10)
                                                 : signedNumber(field(form, "page_size"));
    if (!lockId || !start || !end || !page || !size || *page < 1 || *size < 1) {
        refusal = reply(kRecordParameterError, "参数错误");
        return std::nullopt;
    }
    auto lock = findLock(db, *lockId);
    if (!lock) {
        refusal = reply(kRecordNoSuchLock, "门锁不存在");
        return std::nullopt;
    }
    p.lockNo = lock->address;
    // A member reads the lock's records only inside the window of the grant, as its details.
    auto key = keyOf(db, *lock, session.userId);
    if (!key || !key->holds(nowSeconds())) {
        refusal = reply(kRecordNotAllowed, "无权查看该门锁");
        return std::nullopt;
    }
    p.lockId = *lockId;
    p.start = *start;
    p.end = *end;
    // Page and size are capped rather than refused, which bounds both factors of the offset
    // computed in bindPage. The reply carries the capped values, so a client sees the size really
    // used.
    p.page = std::min<std::int64_t>(*page, 1000000);
    p.size = std::min(*size, kRecordMaxPageSize);
    return p;
}

// `total` counts the whole time range, not the rows of this page, so a client can work out how
// many pages there are.
Json pageData(Json rows, const Page& p, std::int64_t total) {
    return {{"rows", std::move(rows)}, {"current_page", p.page}, {"page_size", p.size}, {"total", total}};
}

// Table and column names cannot be bound as parameters, so they are joined into the SQL and must
// be literals from the code. The range includes the start and excludes the end, as in the
// listings; if the two differed, the total would no longer fit the rows.
std::int64_t countIn(SQLite::Database& db, const char* table, const char* timeColumn, const Page& p) {
    SQLite::Statement q(db, std::string("SELECT COUNT(*) FROM ") + table + " WHERE lock_id = ? AND " +
                                timeColumn + " >= ? AND " + timeColumn + " < ?");
    q.bind(1, p.lockId);
    q.bind(2, p.start);
    q.bind(3, p.end);
    q.executeStep();
    return q.getColumn(0).getInt64();
}

// Binds the lock, the time range and the page of a listing's five placeholders, in that order.
void bindPage(SQLite::Statement& q, const Page& p) {
    q.bind(1, p.lockId);
    q.bind(2, p.start);
    q.bind(3, p.end);
    q.bind(4, p.size);
    // Pages count from 1: page 3 of size 10 skips 20 rows and shows the 21st to the 30th.
    q.bind(5, (p.page - 1) * p.size);
}

Json unlockRecords(SQLite::Database& db, const Page& p) {
    // UNION drops duplicates, so an owner who also has a member row matches once; otherwise his
    // records would be listed twice and exceed the total. The left joins keep records whose opener
    // is unknown. The id as second sort key gives records of the same time a fixed order, so they
    // do not move between pages.
    SQLite::Statement q(db,
                        // An opener is named only when they hold or held a key of the lock.
                        "SELECT r.id, r.op_time, r.op_way, r.pwd_no, k.user_id, u.name, u.mobile, u.account,"
                        " r.created_time FROM unlock_records r"
                        " LEFT JOIN (SELECT lock_id, owner AS user_id FROM locks UNION SELECT lock_id, "
                        "user_id FROM lock_members)"
                        " k ON k.lock_id = r.lock_id AND k.user_id = r.open_user_id"
                        " LEFT JOIN users u ON u.user_id = k.user_id"
                        " WHERE r.lock_id = ? AND r.op_time >= ? AND r.op_time < ?"
                        " ORDER BY r.op_time DESC, r.id DESC LIMIT ? OFFSET ?");
    bindPage(q, p);
    Json rows = Json::array();
    while (q.executeStep()) {
        const auto opTime = q.getColumn(1).getInt64();
        Json row = {{"id", q.getColumn(0).getInt64()},
                    {"lock_id", std::to_string(p.lockId)},
                    {"lock_no", p.lockNo},
                    {"op_time", opTime},
                    {"op_way", q.getColumn(2).getInt64()},
                    {"op_type", "1"},
                    {"op_rlt", "0"},
                    {"created_time", q.getColumn(8).getInt64()},
                    {"last_updated_time", q.getColumn(8).getInt64()}};
        // Columns that are NULL are left out of the row instead of being sent as null, so a client
        // has to expect these keys to be absent.
        if (!q.getColumn(3).isNull()) row["pwd_no"] = q.getColumn(3).getInt64();
        if (!q.getColumn(4).isNull()) row["created_by"] = std::to_string(q.getColumn(4).getInt64());
        if (!q.getColumn(5).isNull()) row["user_name"] = q.getColumn(5).getString();
        if (!q.getColumn(6).isNull()) row["user_mobile"] = q.getColumn(6).getString();
        if (!q.getColumn(7).isNull()) row["user_account"] = q.getColumn(7).getString();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The message text, its time and the user go into the nested `content`; the time is repeated on
// the row itself. User and type appear only when stored.
Json pushMessages(SQLite::Database& db, const Page& p) {
    SQLite::Statement q(db,
                        "SELECT id, type, msg, user_id, created_time FROM push_messages"
                        " WHERE lock_id = ? AND created_time >= ? AND created_time < ?"
                        " ORDER BY created_time DESC, id DESC LIMIT ? OFFSET ?");
    bindPage(q, p);
    Json rows = Json::array();
    while (q.executeStep()) {
        const auto created = q.getColumn(4).getInt64();
        Json content = {{"msg", q.getColumn(2).getString()}, {"op_time", created}};
        if (!q.getColumn(3).isNull()) content["user_id"] = std::to_string(q.getColumn(3).getInt64());
        Json row = {{"id", q.getColumn(0).getInt64()},
                    {"lock_id", std::to_string(p.lockId)},
                    {"content", std::move(content)},
                    {"created_time", created},
                    {"last_updated_time", created}};
        if (!q.getColumn(1).isNull()) row["type"] = q.getColumn(1).getInt64();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// The index covers the lock and time condition shared by the listing and its count.
void createMessageTables(SQLite::Database& db) {
    db.exec(
        "CREATE TABLE IF NOT EXISTS push_messages (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " lock_id INTEGER NOT NULL, type INTEGER, msg TEXT NOT NULL, user_id INTEGER,"
        " created_time INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS push_messages_lock_time ON push_messages (lock_id, created_time);");
}

// Appends on each call, as no key ties a stored message to its entry in the document. A missing or
// unreadable lock_id is stored as 0.
void seedMessages(SQLite::Database& db, const Json& document) {
    if (!document.contains("push_messages")) return;
    createMessageTables(db);
    for (const auto& message : document["push_messages"]) {
        SQLite::Statement insert(
            db, "INSERT INTO push_messages (lock_id, type, msg, user_id, created_time) VALUES (?,?,?,?,?)");
        insert.bind(1, numberAt(message, "lock_id").value_or(0));
        if (auto type = numberAt(message, "type")) {
            insert.bind(2, *type);
        } else {
            insert.bind(2);
        }
        insert.bind(3, text(message.value("msg", Json())));
        if (auto user = numberAt(message, "user_id")) {
            insert.bind(4, *user);
        } else {
            insert.bind(4);
        }
        // Message times are in milliseconds, unlike the grant windows, which are judged in
        // seconds; a message without a time gets the current one.
        insert.bind(5, numberAt(message, "created_time").value_or(nowMillis()));
        insert.exec();
    }
}

void addRecordRoutes(LockService& service) {
    const LockService::ParameterErrorScope parameterError(service, kRecordParameterError);
    // Runs before the routes exist, so no request meets a missing message table. The unlock list
    // also reads locks, lock_members and users, which must exist by the time of a request.
    service.withDatabase([](SQLite::Database& db) {
        createRecordTables(db);
        createMessageTables(db);
    });

    service.sessionRoute("lock/open_lock_his_list.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) {
            Json refusal;
            auto page = readPage(db, form, session, refusal);
            // `refusal` has been filled by readPage whenever the page is empty, so it is never
            // returned as a null Json.
            if (!page) return refusal;
            return success(
                pageData(unlockRecords(db, *page), *page, countIn(db, "unlock_records", "op_time", *page)));
        });
    });

    service.sessionRoute("lock/push_msg_list.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) {
            Json refusal;
            auto page = readPage(db, form, session, refusal);
            if (!page) return refusal;
            return success(pageData(pushMessages(db, *page), *page,
                                    countIn(db, "push_messages", "created_time", *page)));
        });
    });
}

}  // namespace lockservice
