/*
 * Serves the requests on a lock's cards and on the remarks of its members from the cards and
 * lock_members tables. Each handler turns form text into numbers, has the caller's key judged for
 * the right it asks (through formLock, or checkLock when the lock comes from the card), and then
 * reads or writes rows; a failed step hands its refusal back through a Json out-parameter.
 * Deleting takes two requests: deletionCommand issues the frame while the row stays, and
 * cardDeleted removes the row. Windows arrive in milliseconds and are stored in seconds.
 */
#include "Peers/LockService/CardRoutes.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <limits>

#include "Peers/LockService/PasswordRoutes.h"
#include "Peers/LockService/RouteSupport.h"
#include "Peers/LockService/UnlockRoutes.h"
#include "Peers/LockSim/ServerCommands.h"
#include "Utils/Base64.h"

namespace lockservice {

namespace {

constexpr const char* kOpAddCard = "0";
constexpr const char* kOpDeleteCard = "1";
constexpr std::int64_t kMaxCardNumber = 0xFFFFFFFF;
constexpr std::int64_t kMaxCardSlot = 0xFF;

// Serves plain numbers such as pwd_no too. A missing key and a value that is no number both give
// the absent value, so a bad seed entry does not stop the seeding.
std::int64_t seconds(const Json& entry, const char* key, std::int64_t absent) {
    if (!entry.contains(key)) return absent;
    return number(text(entry[key])).value_or(absent);
}

struct Card {
    std::int64_t id = 0;
    std::int64_t lockId = 0;
    std::uint32_t cardNum = 0;
};

std::optional<Card> findCard(SQLite::Database& db, std::int64_t cardId) {
    SQLite::Statement q(db, "SELECT id, lock_id, card_num FROM cards WHERE id = ?");
    q.bind(1, cardId);
    if (!q.executeStep()) return std::nullopt;
    return Card{q.getColumn(0).getInt64(), q.getColumn(1).getInt64(),
                static_cast<std::uint32_t>(q.getColumn(2).getInt64())};
}

// What a caller's key must allow now.
enum class Right { Hold, Manage, Own };

// Hold and Manage are judged at the moment of the call; Own looks at the owner flag alone, with no
// time involved.
bool allows(const Key& key, Right right) {
    switch (right) {
        case Right::Hold:
            return key.holds(nowSeconds());
        case Right::Manage:
            return key.manages(nowSeconds());
        case Right::Own:
            return key.owner;
    }
    return false;
}

// The lock, when the caller's key gives the right now; or the refusal.
std::optional<LockRow> checkLock(SQLite::Database& db, std::int64_t lockId, const Session& session,
                                 Right right, Json& refusal) {
    // An unknown lock and an insufficient key get different codes. The refusal is filled only when
    // nullopt is returned, so callers test the result first.
    auto lock = findLock(db, lockId);
    if (!lock) {
        refusal = reply(kCardNoSuchLock, "门锁不存在");
        return std::nullopt;
    }
    auto key = keyOf(db, *lock, session.userId);
    if (!key || !allows(*key, right)) {
        refusal = reply(kCardNotAllowed, "无权操作该门锁");
        return std::nullopt;
    }
    return lock;
}

// The lock named by "lock_id", as checkLock judges it.
std::optional<LockRow> formLock(SQLite::Database& db, const Form& form, const Session& session, Right right,
                                Json& refusal) {
    auto lockId = number(field(form, "lock_id"));
    if (!lockId) {
        refusal = reply(kCardParameterError, "参数错误");
        return std::nullopt;
    }
    return checkLock(db, *lockId, session, right, refusal);
}

// The card named by "device_id" on that lock; or the refusal.
std::optional<Card> cardOn(SQLite::Database& db, const Form& form, const LockRow& lock, Json& refusal) {
    auto id = number(field(form, "device_id"));
    if (!id) {
        refusal = reply(kCardParameterError, "参数错误");
        return std::nullopt;
    }
    auto card = findCard(db, *id);
    // A card of another lock is answered like one that does not exist; without this comparison an
    // owner could have a foreign card's number put into a frame for his own lock.
    if (!card || card->lockId != lock.id) {
        refusal = reply(kCardNoSuchCard, "门卡不存在");
        return std::nullopt;
    }
    return card;
}

Json listCards(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto lock = formLock(db, form, session, Right::Hold, refusal);
    if (!lock) return refusal;
    SQLite::Statement q(db,
                        "SELECT id, name, remark_name, valid_from, valid_until FROM cards WHERE lock_id = ?"
                        " ORDER BY id");
    q.bind(1, lock->id);
    Json rows = Json::array();
    while (q.executeStep()) {
        Json entry = {{"id", q.getColumn(0).getString()},
                      {"auth_time_start", windowMillis(q.getColumn(3).getInt64())},
                      {"auth_time_end", windowMillis(q.getColumn(4).getInt64())}};
        // Seeded cards may have NULL here; the entry then lacks the key instead of carrying an
        // empty text.
        if (!q.getColumn(1).isNull()) entry["name"] = q.getColumn(1).getString();
        if (!q.getColumn(2).isNull()) entry["remark_name"] = q.getColumn(2).getString();
        rows.push_back(std::move(entry));
    }
    return success(rows);
}

// "P": the remark of a member of the lock (not its owner); "D": the remark of a card of the lock.
Json editRemark(SQLite::Database& db, const Form& form, const Session& session) {
    const auto type = field(form, "type");
    const auto nickname = field(form, "nickname");
    // For type D this field carries a card id, not a user id.
    auto target = number(field(form, "to_user_id"));
    if ((type != "P" && type != "D") || nickname.empty() || !target)
        return reply(kCardParameterError, "参数错误");
    Json refusal;
    auto lock = formLock(db, form, session, Right::Manage, refusal);
    if (!lock) return refusal;
    if (type == "D") {
        auto card = findCard(db, *target);
        if (!card || card->lockId != lock->id) return reply(kCardNoSuchCard, "门卡不存在");
        SQLite::Statement update(db, "UPDATE cards SET remark_name = ? WHERE id = ?");
        update.bind(1, nickname);
        update.bind(2, card->id);
        update.exec();
        return success();
    }
    if (*target == lock->owner) return reply(kCardOwnerRemark, "不能修改门锁所有者的备注");
    SQLite::Statement update(
        db, "UPDATE lock_members SET remark_user_name = ? WHERE lock_id = ? AND user_id = ?");
    update.bind(1, nickname);
    update.bind(2, lock->id);
    update.bind(3, *target);
    // exec returns the number of rows matched, and SQLite counts a row even if its value stays the
    // same: zero means no such member, while repeating a remark succeeds.
    if (update.exec() == 0) return reply(kCardNotMember, "该用户不是门锁成员");
    return success();
}

// The frame that deletes the card from its lock, for the lock's owner; kept in the trail.
Json deletionCommand(SQLite::Database& db, const Form& form, const Session& session) {
    Json refusal;
    auto lock = formLock(db, form, session, Right::Own, refusal);
    if (!lock) return refusal;
    auto card = cardOn(db, form, *lock, refusal);
    if (!card) return refusal;
    const auto command = base64Encode(server_commands::deleteCard(commandValuesFor(*lock), {card->cardNum}));
    // The cards row stays until cardDeleted, so the list shows the card until the lock's
    // confirmation arrives.
    keepIssuedCommand(db, lock->id, session.userId, kCardDeletionTrail, command);
    return success({{"device_id", std::to_string(card->id)}, {"del_command", command}});
}

// A card the lock has read, registered for its lock by a manager; its id is the "device_id".
Json registerCard(SQLite::Database& db, const Form& form, const Session& session) {
    const auto cardNum = number(field(form, "key"));
    const auto slot = number(field(form, "pwd_no"));
    const auto from = number(field(form, "valid_time_start"));
    const auto until = number(field(form, "valid_time_end"));
    // The remark must be sent but may be empty, hence count. At the bounds, key 4294967295 and
    // pwd_no 255 pass, while 4294967296 and 256 are refused; findCard later casts the number to 32
    // bits.
    if (!cardNum || !slot || !from || !until || !form.count("remark_name") || *cardNum > kMaxCardNumber ||
        *slot > kMaxCardSlot)
        return reply(kCardParameterError, "参数错误");
    Json refusal;
    auto lock = formLock(db, form, session, Right::Manage, refusal);
    if (!lock) return refusal;
    // formLock returns only the lock, so the key is read again for its window.
    const auto key = keyOf(db, *lock, session.userId);
    if (!key) return reply(kCardNotAllowed, "无权操作该门锁");
    switch (judgeWindow(*from, *until, *key)) {
        case WindowFault::EndNotAfterStart:
            return reply(kCardBadWindow, "结束时间须晚于开始时间");
        case WindowFault::BeyondOwnKey:
            return reply(kCardOutsideOwnWindow, "门卡有效期超出您的有效期");
        case WindowFault::None:
            break;
    }
    // The table has no unique constraint, so this query keeps a card number to one row per lock;
    // another lock may hold the same number.
    SQLite::Statement held(db, "SELECT 1 FROM cards WHERE lock_id = ? AND card_num = ?");
    held.bind(1, lock->id);
    held.bind(2, *cardNum);
    if (held.executeStep()) return reply(kCardRegistered, "门卡已存在");
    SQLite::Statement insert(db,
                             "INSERT INTO cards (lock_id, card_num, pwd_no, name, remark_name, valid_from,"
                             " valid_until) VALUES (?,?,?,?,?,?,?)");
    insert.bind(1, lock->id);
    insert.bind(2, *cardNum);
    insert.bind(3, *slot);
    insert.bind(4, "门卡" + std::to_string(*slot));
    insert.bind(5, field(form, "remark_name"));
    // Integer division drops the milliseconds: 1700000000999 is stored as 1700000000, the unit
    // seedCards writes as well.
    insert.bind(6, *from / 1000);
    insert.bind(7, *until / 1000);
    insert.exec();
    return success({{"device_id", std::to_string(db.getLastInsertRowid())}});
}

// The lock dropped the card: a manager of the card's lock removes the record.
Json cardDeleted(SQLite::Database& db, const Form& form, const Session& session) {
    auto id = number(field(form, "device_id"));
    if (!id) return reply(kCardParameterError, "参数错误");
    // The lock to judge comes from the card's row, not from the form, so the card is read first. A
    // repeated confirmation finds no row and answers kCardNoSuchCard.
    auto card = findCard(db, *id);
    if (!card) return reply(kCardNoSuchCard, "门卡不存在");
    Json refusal;
    if (!checkLock(db, card->lockId, session, Right::Manage, refusal)) return refusal;
    SQLite::Statement remove(db, "DELETE FROM cards WHERE id = ?");
    remove.bind(1, card->id);
    remove.exec();
    return success();
}

}  // namespace

// AUTOINCREMENT keeps SQLite from giving a deleted card's id to a later card, so an old device_id
// cannot come to name another. IF NOT EXISTS lets seedCards and addCardRoutes both call this.
void createCardTables(SQLite::Database& db) {
    createLockTables(db);
    db.exec(
        "CREATE TABLE IF NOT EXISTS cards (id INTEGER PRIMARY KEY AUTOINCREMENT, lock_id INTEGER NOT NULL,"
        " card_num INTEGER NOT NULL, pwd_no INTEGER NOT NULL DEFAULT 0, name TEXT, remark_name TEXT,"
        " valid_from INTEGER NOT NULL, valid_until INTEGER NOT NULL);");
}

void seedCards(SQLite::Database& db, const Json& document) {
    if (!document.contains("locks")) return;
    createCardTables(db);
    // A lock holds a card number once: a seed entry changed and applied again updates its card.
    SQLite::Statement update(db,
                             "UPDATE cards SET pwd_no = ?, name = ?, remark_name = ?, valid_from = ?,"
                             " valid_until = ? WHERE lock_id = ? AND card_num = ?");
    // Placeholders stand in the same order as in the UPDATE so that bindCard can fill both; a new
    // column must take the same position in each.
    SQLite::Statement insert(db,
                             "INSERT INTO cards (pwd_no, name, remark_name, valid_from, valid_until, lock_id,"
                             " card_num) VALUES (?,?,?,?,?,?,?)");
    for (const auto& lock : document["locks"]) {
        const auto lockId = number(text(lock.value("lock_id", Json()))).value_or(0);
        for (const auto& card : lock.value("cards", Json::array())) {
            auto bindCard = [&](SQLite::Statement& statement) {
                statement.reset();
                statement.bind(1, seconds(card, "pwd_no", 0));
                for (const auto& [column, key] : {std::pair{2, "name"}, std::pair{3, "remark_name"}}) {
                    if (card.contains(key)) {
                        statement.bind(column, text(card[key]));
                    } else {
                        // NULL must be bound explicitly: reset keeps old bindings, so a card
                        // without a name would otherwise take the name of the card before it.
                        statement.bind(column);
                    }
                }
                statement.bind(4, seconds(card, "valid_from", 0));
                statement.bind(5, seconds(card, "valid_until", std::numeric_limits<std::int64_t>::max()));
                statement.bind(6, lockId);
                statement.bind(7, seconds(card, "card_num", 0));
                return statement.exec();
            };
            // On a first seeding the UPDATE matches 0 rows and the INSERT adds the card; on a
            // second it matches 1, and the card keeps its id.
            if (bindCard(update) == 0) bindCard(insert);
        }
    }
}

void addCardRoutes(LockService& service) {
    // Named so that it lives until the function returns, through all registrations below; an
    // unnamed temporary would end with this statement.
    const LockService::ParameterErrorScope parameterError(service, kCardParameterError);
    service.withDatabase([](SQLite::Database& db) { createCardTables(db); });
    // Adapts a handler to sessionRoute by running it inside withDatabase. The function pointer is
    // copied but the service is held by reference, so it must outlive the stored routes.
    auto on = [&service](Json (*route)(SQLite::Database&, const Form&, const Session&)) {
        return [&service, route](const Form& form, const Session& session) {
            return service.withDatabase([&](SQLite::Database& db) { return route(db, form, session); });
        };
    };
    service.sessionRoute("lock/device_list.do", on(listCards));
    service.sessionRoute("lock/nick_edit.do", on(editRemark));
    service.sessionRoute("lock/auth_device.do",
                         [registration = on(registerCard), deletion = on(deletionCommand)](
                             const Form& form, const Session& session) {
                             const auto op = field(form, "op_type");
                             if (op == kOpAddCard) return registration(form, session);
                             if (op == kOpDeleteCard) return deletion(form, session);
                             return reply(kCardParameterError, "参数错误");
                         });
    service.sessionRoute("lock/fk_device_del_success.do", on(cardDeleted));
}

}  // namespace lockservice
