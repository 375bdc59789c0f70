// The values at their edges the sweep's world holds, and where.

#include "tests/App/Sweep/SweepEdges.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <optional>
#include <stdexcept>

#include "App/DemoEnvironment.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"

namespace sweep {

namespace {

using D = DemoEnvironment;

// The entry of the list whose key holds the value; the world no longer holds the edge without it.
nlohmann::json& entryWhere(nlohmann::json& list, const char* key, const std::string& value) {
    // The result is a reference into the list, so callers write through it to change the seed
    // itself. An entry without the key reads as null, which equals no text, and is passed over; a
    // number never matches either, as the value sought is text. The first match wins.
    for (auto& entry : list)
        if (entry.value(key, nlohmann::json()) == value) return entry;
    throw std::logic_error(std::string("the sweep's seed has no entry whose ") + key + " is " + value);
}

// Finds the lock by its address. A seed without "locks" gives an empty list here, so it ends in
// the same throw as an unknown address.
nlohmann::json& lockAt(nlohmann::json& seed, const char* address) {
    return entryWhere(seed["locks"], "address", address);
}

// The service's own rows of a table numbered from past the edge on, and so the rows it adds after them.
std::function<void(DemoEnvironment&)> idsFrom(const char* table, std::int64_t edge) {
    // The shift is added to each id, so the rows keep their order: with an edge of 2^53, id 1
    // becomes 9007199254740993, which a double cannot hold. As long as the ids start below the
    // edge, no shifted id meets one not yet moved. The lambda keeps only the pointer to the
    // table's name, which must outlive it; a literal does.
    return [table, edge](DemoEnvironment& demo) {
        demo.service()->withDatabase([&](SQLite::Database& db) {
            // The table's name is the sweep's own constant.
            SQLite::Statement shift(db, std::string("UPDATE ") + table + " SET id = id + ?");
            shift.bind(1, edge);
            // No row changed means an empty table, where no listed row would carry the edge.
            if (shift.exec() == 0) throw std::logic_error(std::string("the service holds no ") + table);
        });
    };
}

// The front door's lock holds the cards the service lists for it, in their slots.
void frontCardsAsListed(DemoEnvironment& demo) {
    auto& cards = demo.lock()->engine().state().cards;
    // The cards are keyed by number, so one whose number the seed changed would otherwise stay
    // under its old number beside the new one. Rebuilding from nothing also lets two edges share
    // this function: the second run gives the same cards.
    cards.clear();
    demo.service()->withDatabase([&](SQLite::Database& db) {
        SQLite::Statement q(db, "SELECT card_num, pwd_no FROM cards JOIN locks USING (lock_id) WHERE address = ?");
        q.bind(1, D::kLockAddress);
        while (q.executeStep()) {
            // Read as 64 bits, since 4294967295 is past a signed 32-bit integer; the lock's
            // unsigned 32 bits hold it exactly.
            const auto number = static_cast<std::uint32_t>(q.getColumn(0).getInt64());
            cards[number] = {number, static_cast<std::uint8_t>(q.getColumn(1).getInt()), 0, 0xFFFFFFFF};
        }
    });
}

std::function<void(nlohmann::json&)> frontCard(const char* remark, std::uint32_t number,
                                               std::optional<int> slot = std::nullopt) {
    // The card is found by its remark, as its number is what changes. Without a slot the card
    // keeps the one it has; 保洁卡 is moved to 254.
    return [=](nlohmann::json& seed) {
        auto& card = entryWhere(lockAt(seed, D::kLockAddress)["cards"], "remark_name", remark);
        card["card_num"] = number;
        if (slot) card["pwd_no"] = *slot;
    };
}

// A lock's battery, as the service last heard it and as the lock reads it.
Edge battery(const char* value, const char* where, const char* address, std::uint8_t level,
             std::vector<const char*> flows) {
    // Both halves take the same level, so the service and the lock agree at the start. The
    // service's is text: 100 becomes "100".
    return {value, where, std::move(flows),
            [=](nlohmann::json& seed) { lockAt(seed, address)["power"] = std::to_string(level); },
            [=](DemoEnvironment& demo) {
                // Only these two locks are looked through, so a battery edge for another address,
                // the front door's included, throws when the world is amended.
                for (const auto& device : {demo.memberLock(), demo.sideLock()})
                    if (device->ipString() == address) {
                        device->engine().state().battery = level;
                        device->refresh();
                        return;
                    }
                throw std::logic_error(std::string("the world has no lock at ") + address);
            }};
}

nlohmann::json& sidePassword(nlohmann::json& seed, const char* holder) {
    // The holder's name alone does not settle the lock, so the row must also carry the side door's
    // lock_id.
    for (auto& password : seed["keypad_passwords"])
        if (password.value("pwd_user_name", "") == holder &&
            password["lock_id"] == lockAt(seed, D::kSideLockAddress)["lock_id"])
            return password;
    throw std::logic_error(std::string("the side door holds no password of ") + holder);
}

std::function<void(nlohmann::json&)> sidePasswordNumbered(const char* holder, const char* number) {
    // The password is looked up when the edge is applied, not when the table is built. Its number
    // stays text: 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992.
    return [=](nlohmann::json& seed) { sidePassword(seed, holder)["pwd_no"] = number; };
}

// 45 UTF-16 units: the longest account name the service keeps.
constexpr const char* kLongestName = "孙九甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥金木水火土东南西北春夏秋冬梅兰竹菊琴棋书画";

}  // namespace

// clang-format off
const std::vector<Edge> kEdges = {
    {"a card number of 2^31 - 1", "前门's 住户卡, on the service and on the lock",
     {"add a door card", "delete a door card", "delete all passwords and cards from the settings"},
     frontCard("住户卡", 0x7FFFFFFF), frontCardsAsListed},
    {"a card number of 2^32 - 1, in the lock's last slot but one", "前门's 保洁卡, on the service and on the lock",
     {"delete a door card", "add a door card", "delete all passwords and cards from the settings"},
     frontCard("保洁卡", 0xFFFFFFFF, 254), frontCardsAsListed},
    {"a card number of 2^31 read by the lock, into its last slot", "the next card 前门's lock reads",
     {"add a door card"}, nullptr,
     [](DemoEnvironment& demo) { demo.lock()->engine().state().firstFreshCard = kTwoTo31; }},
    battery("a battery of 0", "后门, read by its lock and as the service last heard it", D::kMemberLockAddress, 0,
            {"unlock a member's key from the device list"}),
    battery("a battery of 100", "侧门, read by its lock and as the service last heard it", D::kSideLockAddress, 100,
            {"unlock on the older unlock screen", "calibrate the lock's clock"}),
    {"a key ending past 2038-01-19", "李四's key to 侧门",
     {"withdraw a key on the older screens", "send a key holder a password on the older screens"},
     [](nlohmann::json& seed) {
         auto& key = entryWhere(lockAt(seed, D::kSideLockAddress)["members"], "remark_user_name", "李四");
         // The window's times are seconds kept as text, so they are parsed, added and written back
         // as text. A start of 1735689600 (2025-01-01 UTC) gives an end of 2208729667, past
         // 2147483647.
         key["valid_until"] = std::to_string(std::stoll(key["valid_from"].get<std::string>()) + kPast2038Span);
     }},
    {"a period password ending past 2038-01-19", "陈工's password on 侧门, listed above 王工's",
     {"delete a period password", "change a period password's window"},
     [](nlohmann::json& seed) {
         auto& password = sidePassword(seed, "陈工");
         // This window is in milliseconds and kept as numbers, hence the factor of 1000; the span
         // is 64 bits wide, so the product does not overflow.
         password["valid_time_end"] = password["valid_time_start"].get<std::int64_t>() + kPast2038Span * 1000;
     }},
    {"a lock's record past 2038-01-19", "the records waiting on 前门's lock (the flow's own seed)",
     {"read a lock's unlock records"}},
    {"the largest slot of a password on a lock", "a deletion an opening of 前门 relays (the flow's own seed)",
     {"unlock relaying a password deletion"}},
    {"a password number past 2^53, as text", "王工's period password on 侧门, and each the service issues there after it",
     {"delete a period password", "change a period password's window", "send a period password",
      "send a one-time password over Bluetooth", "send a key holder a password on the older screens",
      "change a period password's holder"},
     sidePasswordNumbered("王工", kPeriodPasswordNumber)},
    {"a password number past 2^31, as text", "访客's one-time password on 侧门",
     {"change a one-time password's holder"}, sidePasswordNumbered("访客", kOneTimePasswordNumber)},
    {"record ids past 2^53, sent as numbers", "every record the service lists",
     {"read a lock's unlock records from the service", "unlock on the lock's home screen"}, nullptr,
     idsFrom("unlock_records", kTwoTo53)},
    {"message ids past 2^53, sent as numbers", "every message the service lists",
     {"unlock on the lock's home screen"}, nullptr, idsFrom("push_messages", kTwoTo53)},
    {"one-time password ids past 2^31, sent as numbers", "the one-time password history",
     {"send a one-time password of a networked lock"}, nullptr, idsFrom("one_time_password_history", kTwoTo31)},
    {"card ids past 2^53, as text", "every card the service lists", {"delete a door card", "add a door card"},
     nullptr, idsFrom("cards", kTwoTo53)},
    {"the longest account name the service keeps", "孙九, a member of the locks whose members have no name",
     {"remove a member", "remove a family member"},
     [](nlohmann::json& seed) { entryWhere(seed["users"], "name", "孙九")["name"] = kLongestName; }},
};
// clang-format on

void amendEdges(nlohmann::json& seed) {
    // Edges apply in the table's order, and an empty function is skipped, as calling it would
    // throw. Run this once per seed: the last edge renames 孙九, so a second run no longer finds
    // that user and throws.
    for (const auto& edge : kEdges)
        if (edge.seed) edge.seed(seed);
}

// Needs a started world whose seed went through amendEdges first, because the front door's cards
// are copied from what the service then lists. Run it once: the id shifts add to what is there, so
// a second run would move the ids by the edge again. The order of the card edges and the card id
// shift does not matter, since the copy never reads a card's id.
void holdEdges(DemoEnvironment& demo) {
    for (const auto& edge : kEdges)
        if (edge.world) edge.world(demo);
}

}  // namespace sweep
