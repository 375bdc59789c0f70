/*
 * Answers three session routes from SQLite tables: operators by type, one work order by number,
 * and the passing of a lock from its owner to another registered user. Seeding fills the tables
 * the two lookups read, while a transfer writes the row that handoverOf reads back. Two arrays of
 * column names drive the binding and reading loops, so their order has to match the column lists
 * in the SQL. Seeding and route registration both create the tables first, so either may run
 * before the other.
 */
#include "Peers/LockService/HandoverRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "Peers/LockService/BindRoutes.h"
#include "Peers/LockService/LockListRoutes.h"
#include "Peers/LockService/MemberRoutes.h"
#include "Peers/LockService/RouteSupport.h"

namespace lockservice {

namespace {

// The fields of a work order, in its table's column order.
// The hand-over's parameters kept with the lock, besides the lock and the receiver.
constexpr const char* kHandoverFields[] = {"rcv_house_id", "operator_code", "house_code", "house_id",
                                           "room_code",    "region_code",   "address"};

Json operatorList(SQLite::Database& db, const Form& form) {
    const auto type = field(form, "type");
    if (type.empty()) return reply(kAuthParameterError, "参数错误");
    // Rowid order is insertion order. Seeding an existing code again replaces its row under a new
    // rowid, so that operator moves to the end of the list.
    SQLite::Statement q(db, "SELECT name, code FROM operators WHERE type = ? ORDER BY rowid");
    q.bind(1, type);
    // Starts as an array so that a type without operators answers [] and not null.
    Json list = Json::array();
    while (q.executeStep())
        list.push_back({{"name", q.getColumn(0).getString()}, {"code", q.getColumn(1).getString()}});
    return success(list);
}

Json workOrder(SQLite::Database& db, const Form& form) {
    const auto number = field(form, "send_no");
    if (number.empty()) return reply(kAuthParameterError, "参数错误");
    SQLite::Statement q(
        db,
        "SELECT send_no, transfer_user_mobile, operator_code, house_id, house_code, room_code,"
        " region_code, order_address FROM work_orders WHERE send_no = ?");
    q.bind(1, number);
    if (!q.executeStep()) return reply(kWorkOrderUnknown, "派工单不存在");
    Json order = Json::object();
    // Column i of the SELECT belongs to kWorkOrderFields[i]: column 0 is "send_no", column 7
    // "order_address". A field added to the array needs its column at the same place in the query.
    for (int i = 0; i < static_cast<int>(std::size(kWorkOrderFields)); ++i) {
        // A NULL column is left out of the answer, while an empty string is still sent.
        if (!q.getColumn(i).isNull()) order[kWorkOrderFields[i]] = q.getColumn(i).getString();
    }
    return success(order);
}

// Makes all its checks before the transaction opens, so a refusal has written nothing. The order
// of the checks decides which code a request with several faults gets: an unknown lock is reported
// before a caller who is not its owner, and that before a bad mobile number.
Json transfer(SQLite::Database& db, const Form& form, const Session& session) {
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) return reply(kAuthParameterError, "参数错误");
    auto lock = findLock(db, *lockId);
    if (!lock) return reply(kAuthNoSuchLock, "门锁不存在");
    // Holding a key is not enough: a member's key is found here too, but without the owner flag.
    auto key = keyOf(db, *lock, session.userId);
    if (!key || !key->owner) return reply(kAuthNotAllowed, "只有门锁的所有者可以移交门锁");
    const auto mobile = field(form, "mobile");
    if (!fieldFits(form, "mobile")) return reply(kAuthBadMobile, "请输入有效的手机号码");
    if (!fieldFitsIfGiven(form, "region_code")) return reply(kAuthParameterError, "参数错误");
    auto receiver = userOfMobile(db, mobile);
    if (!receiver) return reply(kAuthNotRegistered, "该手机号未注册");
    // From here on the two accounts differ, so the deletions below, which go by the caller's id,
    // cannot touch the receiver's rows.
    if (*receiver == session.userId) return reply(kAuthOwner, "不能把门锁移交给自己");

    // Owner, keys, favourite and record change together: an exception before commit() rolls all of
    // them back, so the lock is never left with a new owner and the old owner's key.
    SQLite::Transaction transaction(db);
    SQLite::Statement owner(db, "UPDATE locks SET owner = ? WHERE lock_id = ?");
    owner.bind(1, *receiver);
    owner.bind(2, lock->id);
    owner.exec();
    SQLite::Statement formerKey(db, "DELETE FROM lock_members WHERE lock_id = ? AND user_id = ?");
    formerKey.bind(1, lock->id);
    formerKey.bind(2, session.userId);
    formerKey.exec();
    giveOwnersKey(db, lock->id, *receiver);
    SQLite::Statement favourite(db, "DELETE FROM lock_favourites WHERE lock_id = ? AND user_id = ?");
    favourite.bind(1, lock->id);
    favourite.bind(2, session.userId);
    favourite.exec();
    // lock_id is the primary key, so a later hand-over of the same lock replaces this row and just
    // the latest one is kept.
    SQLite::Statement keep(
        db,
        "INSERT OR REPLACE INTO lock_handovers (lock_id, from_user_id, to_user_id, mobile,"
        " rcv_house_id, operator_code, house_code, house_id, room_code, region_code, address,"
        " handed_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    keep.bind(1, lock->id);
    keep.bind(2, session.userId);
    keep.bind(3, *receiver);
    keep.bind(4, mobile);
    // Parameters 1 to 4 are bound above. The seven names in kHandoverFields take 5 to 11, which
    // leaves index at 12 for handed_at.
    int index = 5;
    for (const char* name : kHandoverFields) keep.bind(index++, field(form, name));
    keep.bind(index, nowMillis());
    keep.exec();
    transaction.commit();
    return success();
}

}  // namespace

// Can be run again on a filled database, since IF NOT EXISTS leaves existing tables and their rows
// alone.
void createHandoverTables(SQLite::Database& db) {
    createLockListTables(db);
    db.exec(
        "CREATE TABLE IF NOT EXISTS operators (code TEXT PRIMARY KEY, name TEXT NOT NULL,"
        " type TEXT NOT NULL DEFAULT '0');"
        "CREATE TABLE IF NOT EXISTS work_orders (send_no TEXT PRIMARY KEY, transfer_user_mobile TEXT,"
        " operator_code TEXT, house_id TEXT, house_code TEXT, room_code TEXT, region_code TEXT,"
        " order_address TEXT);"
        "CREATE TABLE IF NOT EXISTS lock_handovers (lock_id INTEGER PRIMARY KEY, from_user_id INTEGER NOT "
        "NULL,"
        " to_user_id INTEGER NOT NULL, mobile TEXT NOT NULL, rcv_house_id TEXT, operator_code TEXT,"
        " house_code TEXT, house_id TEXT, room_code TEXT, region_code TEXT, address TEXT,"
        " handed_at INTEGER NOT NULL);");
}

// Adds to what is stored instead of clearing it: an entry whose code or send_no exists replaces
// that row, and other rows stay. A document without one of the two lists seeds nothing for it.
void seedHandover(SQLite::Database& db, const Json& document) {
    createHandoverTables(db);
    for (const auto& entry : document.value("operators", Json::array())) {
        SQLite::Statement insert(db, "INSERT OR REPLACE INTO operators (code, name, type) VALUES (?,?,?)");
        insert.bind(1, text(entry.value("code", Json())));
        insert.bind(2, text(entry.value("name", Json())));
        insert.bind(3, entry.contains("type") ? text(entry["type"]) : std::string("0"));
        insert.exec();
    }
    for (const auto& entry : document.value("work_orders", Json::array())) {
        SQLite::Statement insert(
            db,
            "INSERT OR REPLACE INTO work_orders (send_no, transfer_user_mobile,"
            " operator_code, house_id, house_code, room_code, region_code, order_address)"
            " VALUES (?,?,?,?,?,?,?,?)");
        int index = 1;
        for (const char* name : kWorkOrderFields) {
            if (entry.contains(name) && !entry[name].is_null()) {
                insert.bind(index, text(entry[name]));
            } else {
                // Binding an index without a value stores NULL, so a missing field and an explicit
                // null end up the same, and workOrder omits both.
                insert.bind(index);
            }
            ++index;
        }
        insert.exec();
    }
}

// Reads the row written by transfer and needs the tables to exist already. The receiver's id and
// the time are stored but not returned.
std::optional<Json> handoverOf(SQLite::Database& db, std::int64_t lockId) {
    SQLite::Statement q(db,
                        "SELECT from_user_id, mobile, rcv_house_id, operator_code, house_code, house_id,"
                        " room_code, region_code, address FROM lock_handovers WHERE lock_id = ?");
    q.bind(1, lockId);
    if (!q.executeStep()) return std::nullopt;
    Json kept = {{"from_user_id", std::to_string(q.getColumn(0).getInt64())},
                 {"mobile", q.getColumn(1).getString()}};
    // Columns 0 and 1 are read above, so the named fields run from column 2 ("rcv_house_id") to
    // column 8 ("address"), in the order of kHandoverFields.
    int index = 2;
    for (const char* name : kHandoverFields) kept[name] = q.getColumn(index++).getString();
    return kept;
}

void addHandoverRoutes(LockService& service) {
    // A named object, so it lives until the function returns and spans the three registrations
    // below; an unnamed temporary would end on this line.
    const LockService::ParameterErrorScope parameterError(service, kAuthParameterError);
    service.withDatabase([](SQLite::Database& db) { createHandoverTables(db); });
    // The handlers keep a reference to the service, which therefore has to outlive its routes.
    service.sessionRoute("common/dic/operator_list.do", [&service](const Form& form, const Session&) {
        return service.withDatabase([&](SQLite::Database& db) { return operatorList(db, form); });
    });
    service.sessionRoute("work/view.do", [&service](const Form& form, const Session&) {
        return service.withDatabase([&](SQLite::Database& db) { return workOrder(db, form); });
    });
    service.sessionRoute("lock/transfer.do", [&service](const Form& form, const Session& session) {
        return service.withDatabase([&](SQLite::Database& db) { return transfer(db, form, session); });
    });
}

}  // namespace lockservice
