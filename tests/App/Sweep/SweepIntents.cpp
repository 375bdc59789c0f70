// The facts the flows mean to make so: each reads what it needs of the world before the act, and
// judges the world after it against what the user asked for.

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Peers/LockService/LockService.h"
#include "Peers/LockSim/SimulatedLock.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Preferences.h"
#include "tests/App/Sweep/Sweep.h"
#include "tests/App/Sweep/SweepTruth.h"

namespace sweep {

namespace {

// "none" for an empty list, else the texts joined.
std::string listed(const Rows& rows) {
    // The separator is added only once something has been written, so rows "a" and "b" give "a;
    // b", and an empty list gives "none" instead of a message with a hole in it.
    std::string out;
    for (const auto& row : rows) out += (out.empty() ? "" : "; ") + row;
    return out.empty() ? "none" : out;
}

// Takes the rows by value, so the caller's list keeps its order. The sorting matters beyond looks:
// `added` needs sorted input, and the judgements compare whole lists with ==, where the same rows
// in another order would count as a difference.
Rows sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows without those that contain the text.
Rows without(const Rows& rows, const std::string& text) {
    // The text may stand anywhere in a row, so a caller must pass text that the rows to be kept do
    // not contain. `lockPasswordGone` adds a space after the slot for this: "2/1 " leaves the row
    // "2/10 5678" alone, where "2/1" would take it too.
    Rows out;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
                 [&](const std::string& row) { return row.find(text) == std::string::npos; });
    return out;
}

// The rows that are new since `before`.
Rows added(const Rows& before, const Rows& after) {
    // Both lists must be sorted, or std::set_difference has undefined results. Duplicates are
    // counted: with {a} before and {a, a} after, one a is new. Rows that vanished do not show
    // here, so a caller that cares about them must also compare sizes or swap the arguments.
    Rows out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

// Turns a condition into a check's verdict: nullopt when the fact holds, else the text that says
// what was found. The text is an ordinary argument, built even when the condition holds, so its
// expression must be valid in both cases; callers guard missing values with a conditional.
std::optional<std::string> unless(bool holds, std::string otherwise) {
    if (holds) return std::nullopt;
    return otherwise;
}

// The digits of a password as a text message gives it ("1234-567-890，…" after "开锁密码是："), or none.
std::optional<std::string> passwordIn(const std::string& text) {
    // The mark is matched and skipped as bytes: size() counts the bytes of the multi-byte
    // characters, so the scan begins right at the first digit.
    static const std::string kMark = "开锁密码是：";
    const auto at = text.find(kMark);
    if (at == std::string::npos) return std::nullopt;
    // "1234-567-890，" becomes "1234567890": hyphens are passed over and the first byte of the wide
    // comma ends the scan. The cast to unsigned char keeps std::isdigit from getting a negative
    // value, which would be undefined. A mark with no digits after it gives an empty string, not
    // nullopt.
    std::string digits;
    for (auto i = at + kMark.size();
         i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-'); ++i)
        if (text[i] != '-') digits += text[i];
    return digits;
}

// The lock's keypad passwords on the service: "number type mobile name window-in-minutes digits".
constexpr const char* kKeypadRows =
    "SELECT pwd_no || ' type ' || pwd_type || ' to ' || IFNULL(pwd_user_mobile, '-') || ' named ' ||"
    " IFNULL(pwd_user_name, '-') || ' for ' || IFNULL((valid_time_end - valid_time_start) / 60000, '-') ||"
    " ' min, digits ' || pwd_text FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?";

// The digits of a keypad row.
std::string digitsOf(const std::string& row) {
    // Takes what follows the last space, so it fits the keypad rows and the shorter "kind/slot
    // digits" rows alike. In a row without a space, rfind gives npos, the + 1 wraps to 0 and the
    // whole row comes back.
    return row.substr(row.rfind(' ') + 1);
}

// The passwords a lock holds ("kind/slot digits").
Rows lockPasswordRows(const Truth& truth, const std::string& address) {
    Rows rows;
    for (const auto& [slot, password] : truth.device(address)->engine().state().passwords)
        rows.push_back(std::to_string(slot.first) + "/" + std::to_string(slot.second) + " " +
                       password.digits);
    // The engine's order goes by number and the rows' order by text, where "10/1" comes before
    // "2/1". Sorting as text puts them in the order that `added` and the comparisons with other
    // row lists expect.
    return sorted(rows);
}

// The cards a lock holds by number; with `windows`, each with the window it opens for: "number
// from..until" in Unix seconds.
Rows lockCardRows(const Truth& truth, const std::string& address, bool windows = false) {
    Rows rows;
    for (const auto& [number, card] : truth.device(address)->engine().state().cards) {
        auto row = std::to_string(number);
        // The text after the number has to match, character for character, what the query in
        // `oneCardMore` builds, because the two lists are compared as strings. Without windows a
        // row is the bare number, which lets `cardGoes` erase a card by plain equality.
        if (windows)
            row += " slot " + std::to_string(card.pwd_no) + " " + std::to_string(card.valid_from) + ".." +
                   std::to_string(card.valid_until);
        rows.push_back(std::move(row));
    }
    return sorted(rows);
}

}  // namespace

namespace {

// The first column of the query's rows, sorted, its parameters bound by `bind`.
Rows queried(const Truth& truth, const std::string& sql, const std::function<void(SQLite::Statement&)>& bind) {
    Rows rows;
    truth.service->withDatabase([&](SQLite::Database& db) {
        // A failed statement is turned into a row, so the reason appears in the verdict's text and
        // the run goes on. The queries wrap nullable columns in IFNULL because || with a NULL
        // operand gives NULL, which would lose the whole row's text.
        try {
            SQLite::Statement q(db, sql);
            bind(q);
            while (q.executeStep()) rows.push_back(q.getColumn(0).getString());
        } catch (const SQLite::Exception& e) {
            rows.push_back(std::string("(the service's records cannot be read: ") + e.what() + ")");
        }
    });
    return sorted(rows);
}

}  // namespace

Rows serviceRowsOf(const Truth& truth, const std::string& sql, const std::string& address) {
    // Binds the address to each placeholder the statement has, counted from 1 as SQLite does. A
    // query that needs a second, different value has to use the overload with a list, or put that
    // value into its text.
    return queried(truth, sql, [&](SQLite::Statement& q) {
        for (int i = 1; i <= q.getBindParameterCount(); ++i) q.bind(i, address);
    });
}

Rows serviceRowsOf(const Truth& truth, const std::string& sql, const std::vector<std::string>& values) {
    // Values go to the placeholders in the order they are listed, the first at position 1. A value
    // beyond the last placeholder makes the bind throw, which `queried` reports as a row.
    return queried(truth, sql, [&](SQLite::Statement& q) {
        for (std::size_t i = 0; i < values.size(); ++i) q.bind(int(i) + 1, values[i]);
    });
}

Intent rowsBecome(std::string name, std::string sql, std::string address,
                  std::function<Rows(const Rows& before, const Truth& after)> become) {
    // An Intent works in two steps. The outer function runs before the act and reads what it
    // needs; the Check it returns runs after the act. `become` is given the rows from before and
    // returns the rows that should be there, so a caller describes a change and not a fixed state.
    return {std::move(name),
            [sql = std::move(sql), address = std::move(address),
             become = std::move(become)](const Truth& before) -> Check {
                // `was` is filled while the outer function runs, which is what makes it the state
                // before the act; read inside the check, it would already show the change. The
                // captures are copies, so the check can be kept and called after the outer
                // function has returned.
                return [sql, address, become, was = serviceRowsOf(before, sql, address)](const Truth& truth) {
                    // `become` may append a row at the end or rewrite one in place, either of
                    // which can break the order, so its result is sorted here before being
                    // compared with the rows read, which come sorted.
                    const auto meant = sorted(become(was, truth));
                    const auto is = serviceRowsOf(truth, sql, address);
                    return unless(is == meant, "it holds " + listed(is) + ", where it was " + listed(was) +
                                                   " and should be " + listed(meant));
                };
            }};
}

Intent onlyPickedGoes(std::string what, std::string sql, std::string address, std::string picked) {
    // The expected list is the old one minus the rows containing `picked`, compared whole: another
    // row lost, added or altered fails as surely as the picked one staying.
    return rowsBecome(what + ", " + picked + " gone, the others as they were", std::move(sql),
                      std::move(address),
                      [picked](const Rows& before, const Truth&) { return without(before, picked); });
}

namespace {

// The query's row of the key ("KEY: VALUE") holds the value, byte for byte; the others as they were.
Intent keyedRowHolds(std::string what, std::string sql, std::string address, std::string key, std::string value) {
    return rowsBecome(what + ", " + key + "'s " + value + ", the others as they were", std::move(sql), std::move(address),
                      [key = key + ": ", value](const Rows& before, const Truth&) {
                          Rows after;
                          // rfind with position 0 tests for a prefix. The key includes ": ", so
                          // "Ann: " does not match "Anna: x". With the key Ann and the value new,
                          // {"Ann: old", "Bob: x"} should become {"Ann: new", "Bob: x"}.
                          for (const auto& row : before) after.push_back(row.rfind(key, 0) == 0 ? key + value : row);
                          return after;
                      });
}

}  // namespace

Intent memberRemarked(std::string address, std::string name, std::string remark) {
    // A member is keyed by the user's name, or by the user id where no name is found; the LEFT
    // JOIN keeps members without a user row in the list. A missing remark reads as empty text, so
    // the row is then "NAME: " and the key still matches.
    return keyedRowHolds("the lock's members' remarks",
                         "SELECT IFNULL(u.name, m.user_id) || ': ' || IFNULL(m.remark_user_name, '') FROM lock_members m"
                         " JOIN locks USING (lock_id) LEFT JOIN users u ON u.user_id = m.user_id WHERE address = ?",
                         std::move(address), std::move(name), std::move(remark));
}

Intent cardRemarked(std::string address, std::string card, std::string remark) {
    // A card is keyed by its name, or by its number when it has none, so `card` has to be given in
    // whichever of the two forms the service would show.
    return keyedRowHolds("the lock's cards' remarks",
                         "SELECT IFNULL(name, card_num) || ': ' || IFNULL(remark_name, '') FROM cards"
                         " JOIN locks USING (lock_id) WHERE address = ?",
                         std::move(address), std::move(card), std::move(remark));
}

Intent oneRowMore(std::string what, std::string sql, std::string address, std::string row) {
    return rowsBecome(what + ", one more: " + row, std::move(sql), std::move(address),
                      [row](Rows before, const Truth&) {
                          // `before` is the lambda's own copy, so appending is harmless, and
                          // `rowsBecome` sorts the result. If an equal row is there already, two
                          // of them are expected, since equal rows are not merged.
                          before.push_back(row);
                          return before;
                      });
}

Intent remarkBecomes(std::string what, std::string sql, std::string address, std::string key, std::string remark) {
    return rowsBecome(what + ", " + key + "'s remark " + remark + ", the others as they were", std::move(sql),
                      std::move(address), [key = key + ": ", remark](Rows before, const Truth&) {
                          // The same prefix test as in `keyedRowHolds`, here rewriting the copied
                          // list in place. Rows of other keys stay in it untouched, so a change to
                          // any of them fails the comparison.
                          for (auto& row : before)
                              if (row.rfind(key, 0) == 0) row = key + remark;
                          return before;
                      });
}

Intent clockInStep(std::string address) {
    return {"the lock's clock in step with true time", [address = std::move(address)](const Truth&) -> Check {
                return [address](const Truth& truth) {
                    // The difference is taken in signed 64-bit numbers, so a lock that is behind
                    // gives a negative offset: lock time 1000 against true time 1003 is -3, which
                    // fails, while -2 and 2 still pass. Both clocks are read in the check, after
                    // the act.
                    const auto off =
                        std::int64_t(truth.device(address)->engine().lockTime()) - truth.trueNow();
                    return unless(std::abs(off) <= 2, "it is off by " + std::to_string(off) + " s");
                };
            }};
}

Intent listedAs(const Account& account, std::string address, std::string name) {
    // The mobile is copied into a std::string of the check's own, so the check does not depend on
    // the account object still being there when it runs.
    return {
        "the lock listed as " + name,
        [mobile = std::string(account.mobile), address = std::move(address), name](const Truth&) -> Check {
            return [mobile, address, name](const Truth& truth) {
                const auto locks = locksOf(*truth.service, mobile);
                const auto it = locks.find(address);
                // The message is built whether or not the name matches, so the conditional is
                // needed to keep `it->second` from being read on the end iterator when the lock is
                // not listed.
                return unless(it != locks.end() && it->second == name, it == locks.end()
                                                                           ? "the service does not list it"
                                                                           : "it is named " + it->second);
            };
        }};
}

Intent remarkKept(std::string address, std::string name) {
    // The name is used in the title and then moved into the lambda. That is sound because the
    // elements of a braced list are evaluated from left to right; in an ordinary function call the
    // order would not be fixed and the title might be built from an emptied string.
    return {"the phone keeps " + name + " as the current lock's remark",
            [address = std::move(address), name = std::move(name)](const Truth&) -> Check {
                return [address, name](const Truth& truth) -> std::optional<std::string> {
                    // A session's end wipes it, and the device list forgets the current lock: it holds
                    // only while the lock is the current one.
                    const auto current = SaveUserDataHelp::readUserText("lock_id");
                    // Returning nullopt here means that there is nothing to judge, not that the
                    // remark was found. An absent "lock_id" also ends here, as an empty optional
                    // equals no id.
                    if (!SaveUserDataHelp::storedToken() || current != lockIdOf(*truth.service, address))
                        return std::nullopt;
                    const auto kept = SaveUserDataHelp::readUserText("remark_name");
                    // An optional without a value differs from every name, so a missing remark
                    // fails; the conditional then keeps `*kept` from being read while it is empty.
                    return unless(kept == name, kept ? "it keeps " + *kept : "it keeps none");
                };
            }};
}

Intent notListedFor(const Account& account, std::string address) {
    return {"the lock no longer listed",
            [mobile = std::string(account.mobile), address = std::move(address)](const Truth&) -> Check {
                return [mobile, address](const Truth& truth) {
                    return unless(!locksOf(*truth.service, mobile).count(address),
                                  "the service still lists it");
                };
            }};
}

Intent handedOver(std::string address, std::string to, std::string given) {
    return {"the lock handed over to " + to + " as given (" + given + ")",
            [address = std::move(address), to, given](const Truth&) -> Check {
                // The whole list has to be this one row, so a second handover recorded for the
                // lock would fail as well. `given` must follow the query's wording, with "-" for
                // what is empty: for mobile 1 and nothing else it is "1, order -, operator -,
                // house -/-/-, region -, address -".
                return [address, meant = Rows{to + ": " + given}](const Truth& truth) {
                    // NULLIF turns an empty text into NULL and IFNULL turns that into "-", so a
                    // field stored empty and one never stored read the same. With the LEFT JOINs a
                    // lock without a handover still yields a row, which shows the owner and dashes
                    // in the failure's text.
                    const auto is = serviceRowsOf(
                        truth,
                        "SELECT IFNULL(u.name, l.owner) || ': ' || IFNULL(h.mobile, '-') || ', order ' ||"
                        " IFNULL(NULLIF(h.rcv_house_id, ''), '-') || ', operator ' || IFNULL(NULLIF(h.operator_code, ''), '-')"
                        " || ', house ' || IFNULL(NULLIF(h.house_code, ''), '-') || '/' || IFNULL(NULLIF(h.house_id, ''), '-')"
                        " || '/' || IFNULL(NULLIF(h.room_code, ''), '-') || ', region ' || IFNULL(NULLIF(h.region_code, ''), '-')"
                        " || ', address ' || IFNULL(NULLIF(h.address, ''), '-') FROM locks l"
                        " LEFT JOIN users u ON u.user_id = l.owner LEFT JOIN lock_handovers h ON h.lock_id = l.lock_id"
                        " WHERE l.address = ?",
                        address);
                    return unless(is == meant, "the service holds " + listed(is));
                };
            }};
}

Intent passwordIs(std::string address, int kind, std::string digits) {
    // The slash belongs to the prefix so that kind 1 does not also match the rows of kind 11: "1/"
    // is no prefix of "11/3 456".
    const auto prefix = std::to_string(kind) + "/";
    return {"the password typed (" + digits + ") on the lock and the service, the others as they were",
            [address = std::move(address), prefix, digits](const Truth& before) -> Check {
                const auto othersOf = [prefix](Rows rows) {
                    std::erase_if(rows, [&](const std::string& row) { return row.rfind(prefix, 0) == 0; });
                    return rows;
                };
                const auto ofKind = [prefix](Rows rows) {
                    std::erase_if(rows, [&](const std::string& row) { return row.rfind(prefix, 0) != 0; });
                    return rows;
                };
                // The other kinds' passwords are taken from the lock and the service now, before
                // the act, each compared later with its own side. The service's query has to give
                // rows that begin "kind/", like the lock's, since the same two filters work on
                // both.
                return [=, lockOthers = othersOf(lockPasswordRows(before, address)),
                        serviceOthers = othersOf(serviceRowsOf(before, passwordsHeld(true), address))](
                           const Truth& truth) -> std::optional<std::string> {
                    const auto onLock = lockPasswordRows(truth, address);
                    const auto onService = serviceRowsOf(truth, passwordsHeld(true), address);
                    // True when the kind has exactly one password and its digits are the typed
                    // ones. An old password left beside the new one makes two rows and fails.
                    const auto set = [&](const Rows& rows) {
                        return rows.size() == 1 && digitsOf(rows.front()) == digits;
                    };
                    // All four must hold: the new digits on the lock, the same on the service, and
                    // the other kinds unchanged on both. The message lists both sides in full, so
                    // the side that differs can be told from the text.
                    if (!set(ofKind(onLock)) || !set(ofKind(onService)) || othersOf(onLock) != lockOthers ||
                        othersOf(onService) != serviceOthers)
                        return "the lock holds " + listed(onLock) + ", the service " + listed(onService);
                    return std::nullopt;
                };
            }};
}

Intent lockPasswordGone(std::string address, std::string slot) {
    return {"the password " + slot + " off the lock, the others kept",
            [address = std::move(address), slot](const Truth& before) -> Check {
                // The expected rows are worked out before the act, from the lock alone; `slot` is
                // in the "kind/slot" form of `lockPasswordRows`. The added space ends the slot
                // number, so that slot 1 does not take slot 10 with it.
                return [address, slot,
                        meant = without(lockPasswordRows(before, address), slot + " ")](const Truth& truth) {
                    const auto is = lockPasswordRows(truth, address);
                    return unless(is == meant, "the lock holds " + listed(is));
                };
            }};
}

Intent cardGoes(std::string address, std::string remark) {
    return {"the card " + remark + " gone from the lock and the service, the others kept",
            [address = std::move(address), remark](const Truth& before) -> Check {
                const auto sql =
                    "SELECT card_num || ' ' || IFNULL(remark_name, '') FROM cards JOIN locks"
                    " USING (lock_id) WHERE address = ?";
                const auto listedBefore = serviceRowsOf(before, sql, address);
                std::string number;
                // The service knows the card by its remark and the lock by its number, so the
                // number is taken from the service's row up to the first space: "77 guest" gives
                // "77". It has to be read before the act, while the row still exists.
                for (const auto& row : listedBefore)
                    if (row.find(remark) != std::string::npos) number = row.substr(0, row.find(' '));
                auto heldBefore = lockCardRows(before, address);
                // Rows read without windows are bare numbers, so equality is enough to take out
                // the one card; a number that is a part of another, 7 and 77, cannot be confused.
                std::erase(heldBefore, number);
                return [=, meant = without(listedBefore, remark)](const Truth& truth) {
                    const auto held = lockCardRows(truth, address);
                    const auto onService = serviceRowsOf(truth, sql, address);
                    // The number must have been found: if no card bore the remark before the act,
                    // both expected lists would equal the old ones and an act that did nothing
                    // would pass.
                    return unless(
                        !number.empty() && held == heldBefore && onService == meant,
                        "the lock holds " + listed(held) + ", the service lists " + listed(onService));
                };
            }};
}

Intent oneCardMore(std::string address) {
    return {"one card more, the same in the same slot with the same window on the lock and the service, the others kept",
            [address = std::move(address)](const Truth& before) -> Check {
                const auto sql =
                    "SELECT card_num || ' slot ' || pwd_no || ' ' || valid_from || '..' || valid_until FROM cards JOIN locks"
                    " USING (lock_id) WHERE address = ?";
                return [=, held = lockCardRows(before, address, true),
                        listedBefore = serviceRowsOf(before, sql, address)](const Truth& truth) {
                    const auto newHeld = added(held, lockCardRows(truth, address, true));
                    const auto newListed = added(listedBefore, serviceRowsOf(truth, sql, address));
                    // The count is needed beside the new rows because `added` does not show
                    // losses: from {A, B} to {B, C} there is one new row, but two cards where
                    // three are expected. A card whose slot or window changed appears as a new row
                    // too, so the first condition catches it.
                    return unless(
                        newHeld.size() == 1 && newHeld == newListed &&
                            lockCardRows(truth, address, true).size() == held.size() + 1,
                        "new on the lock: " + listed(newHeld) + "; on the service: " + listed(newListed));
                };
            }};
}

namespace {

// Nothing left of what the reader reads.
Intent noneLeft(std::string what, std::function<Rows(const Truth&)> read) {
    return {std::move(what) + " none left", [read = std::move(read)](const Truth&) -> Check {
                // The reader is called in the check alone; nothing is remembered from before,
                // since the expected state is empty whatever was there.
                return [read](const Truth& truth) {
                    const auto left = read(truth);
                    return unless(left.empty(), "left: " + listed(left));
                };
            }};
}

}  // namespace

Intent keypadPasswordsCleared(std::string address) {
    return noneLeft("the lock's keypad passwords, on it and on the service,", [address](const Truth& truth) {
        // Starts from the service's rows and appends the lock's, so one list answers for both
        // sides. Passwords of the kind kFunctionPassword are passed over and may stay on the lock.
        // The mixed list need not be sorted, as `noneLeft` just tests whether it is empty and
        // prints it.
        Rows left = serviceRowsOf(truth, kKeypadRows, address);
        for (const auto& row : lockPasswordRows(truth, address))
            if (row.rfind(std::to_string(server_commands::kFunctionPassword) + "/", 0) != 0)
                left.push_back("on the lock " + row);
        return left;
    });
}

Intent keypadPasswordSent(std::string address, std::string mobile, std::string name, ToldBy told) {
    std::string what = "one password to " + mobile + (name.empty() ? "" : " named " + name) +
                       (told == ToldBy::Phone     ? ", the one the phone's text message gives"
                        : told == ToldBy::Service ? ", the one the service's text gives"
                                                  : "");
    return {
        what, [=](const Truth& before) -> Check {
            // The outbox's length before the act marks where the new texts begin. The check reads
            // from this index on, so an older text to the same mobile cannot be taken for the one
            // this act should have sent.
            const auto outboxBefore = before.service->smsOutbox().size();
            return [=, rowsBefore = serviceRowsOf(before, kKeypadRows, address)](
                       const Truth& truth) -> std::optional<std::string> {
                const auto rows = serviceRowsOf(truth, kKeypadRows, address);
                const auto fresh = added(rowsBefore, rows);
                // Both counts are needed. If an existing password was altered, from {A, B} to {A,
                // C}, one row is new but the total stays at two, not three, and that is no
                // password added.
                if (fresh.size() != 1 || rows.size() != rowsBefore.size() + 1)
                    return "new on the service: " + listed(fresh);
                const auto& row = fresh.front();
                // The spaces on both sides make the mobile and the name match as whole words, so a
                // number that is the beginning of a longer one is not accepted. An empty name
                // means that the caller does not care, and the name is not looked at.
                if (row.find(" to " + mobile + " ") == std::string::npos ||
                    (!name.empty() && row.find(" named " + name + " ") == std::string::npos))
                    return "new on the service: " + row;
                if (told == ToldBy::Nobody) return std::nullopt;
                Rows texts;
                if (told == ToldBy::Phone) {
                    // A text composed ("to NUMBERS: BODY") that gives the password goes to the number
                    // typed alone: a copy to anyone else hands the door to them.
                    for (const auto& text : truth.told()) {
                        // Passes over what is not a composed text and texts that give another
                        // password or none, so that just the texts carrying this new password are
                        // held to the strict rule about whom they go to.
                        if (text.rfind("to ", 0) != 0 || passwordIn(text) != digitsOf(row)) continue;
                        // Cuts the numbers out between "to " and the first ": ". In "to 123: BODY"
                        // the colon is at 6, so three characters from position 3 give "123".
                        // Several numbers come out as one string, which differs from the single
                        // mobile and is refused.
                        const auto to = text.substr(3, text.find(": ") - 3);
                        if (to != mobile) return "the text that gives " + digitsOf(row) + " goes to " + to;
                    }
                    for (const auto& text : truth.told())
                        if (text.find(mobile) != std::string::npos) texts.push_back(text);
                } else {
                    const auto outbox = truth.service->smsOutbox();
                    for (auto i = outboxBefore; i < outbox.size(); ++i)
                        if (outbox[i].first == mobile) texts.push_back(outbox[i].second);
                }
                // One text with the right digits is enough; others to the same mobile do not
                // matter. With no text at all the loop does nothing and the message below says
                // "none".
                for (const auto& text : texts)
                    if (passwordIn(text) == digitsOf(row)) return std::nullopt;
                return "the service holds " + digitsOf(row) + ", the text to " + mobile + " says " +
                       listed(texts);
            };
        }};
}

Intent openingsRecorded(std::string address, const Account& account) {
    return {
        "each opening uploaded names the lock, the opener and a time within the case",
        [address = std::move(address), mobile = std::string(account.mobile)](const Truth& before) -> Check {
            const auto sql =
                "SELECT r.id || ' by ' || IFNULL(r.open_user_id, '-') || ' way ' || r.op_way || ' at '"
                " || r.op_time FROM unlock_records r JOIN locks USING (lock_id) WHERE address = ?";
            return [=, rowsBefore = serviceRowsOf(before, sql, address),
                    from = before.trueNow()](const Truth& truth) -> std::optional<std::string> {
                // The id is looked up by mobile when the check runs. In the search below it stands
                // between " by " and " way", so user 3 is not found in a row of user 33.
                const auto user = userIdOf(*truth.service, mobile);
                const auto to = truth.trueNow();
                for (const auto& row : added(rowsBefore, serviceRowsOf(truth, sql, address))) {
                    // The time is last in the row and in milliseconds, while trueNow() is in
                    // seconds, hence the factor 1000. Two seconds are allowed at each end: a case
                    // from 100 to 110 accepts 98000 to 112000. If nothing new was uploaded the
                    // loop has nothing to refuse, so the intent judges uploads without demanding
                    // one.
                    const auto at = std::stoll(row.substr(row.rfind(' ') + 1));
                    if (row.find(" by " + user + " way 0 ") == std::string::npos || at < (from - 2) * 1000 ||
                        at > (to + 2) * 1000)
                        return row + " (the opener " + user + ", the case from " +
                               std::to_string(from * 1000) + " to " + std::to_string(to * 1000) + ")";
                }
                return std::nullopt;
            };
        }};
}

Intent batteryAsRead(std::string address) {
    return {"each battery reading uploaded is the lock's level",
            [address = std::move(address)](const Truth& before) -> Check {
                // The history id is part of the row so that two readings of the same level stay
                // different rows; without it, a new reading equal to an old one would be harder to
                // tell apart in a message.
                const auto sql =
                    "SELECT h.id || ' power ' || h.power FROM lock_power_history h JOIN locks USING (lock_id)"
                    " WHERE address = ?";
                return [=, rowsBefore = serviceRowsOf(before, sql, address)](const Truth& truth) {
                    const auto level = std::to_string(truth.device(address)->engine().state().battery);
                    const auto fresh = added(rowsBefore, serviceRowsOf(truth, sql, address));
                    // The level is what follows the last space, compared as text with the lock's
                    // level after the act. std::all_of is true for an empty range, so an act that
                    // uploads no reading passes.
                    return unless(std::all_of(fresh.begin(), fresh.end(),
                                              [&](const std::string& row) {
                                                  return row.substr(row.rfind(' ') + 1) == level;
                                              }),
                                  "the lock's level is " + level + ", the service got " + listed(fresh));
                };
            }};
}

namespace {

// Each edge as text in the phone's zone (the machine's, as the case runs), to the millisecond: a minute
// taken from the wrong button, zone or second shows as such.
constexpr const char* kExact = "yyyy-MM-dd HH:mm:ss.SSS";

std::string exactly(platform::Micros when) { return platform::date::format(when, kExact); }

// Where the service keeps a lock's windows of each kind: their edges in milliseconds and who holds
// them, as "START END HOLDER" rows (`?` the address); and the query of one holder's start.
struct WindowRecords {
    const char* rows;
    const char* startOf;
};
const WindowRecords& recordsOf(WindowsOf of) {
    // The holder is the name given with a keypad password, or a member's remark. A missing edge
    // reads "-" in `rows`, but `startOf` leaves rows without a start out, because `chosenWindow`
    // turns each value it gets into a number and std::stoll throws on text that is none.
    static const WindowRecords kKeypad = {
        "SELECT IFNULL(valid_time_start, '-') || ' ' || IFNULL(valid_time_end, '-') || ' ' ||"
        " IFNULL(pwd_user_name, '-') FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?",
        "SELECT valid_time_start FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?"
        " AND pwd_user_name = ? AND valid_time_start IS NOT NULL"};
    // A member's key is kept in whole seconds.
    static const WindowRecords kMembers = {
        "SELECT (valid_from * 1000) || ' ' || (valid_until * 1000) || ' ' || IFNULL(remark_user_name, '-')"
        " FROM lock_members JOIN locks USING (lock_id) WHERE address = ?",
        "SELECT valid_from * 1000 FROM lock_members JOIN locks USING (lock_id) WHERE address = ?"
        " AND remark_user_name = ?"};
    return of == WindowsOf::Members ? kMembers : kKeypad;
}

// The lock's windows of the kind on the service, by holder: "HOLDER from START to END".
Rows windowsOn(const Truth& truth, const std::string& address, WindowsOf of) {
    Rows out;
    for (const auto& row : serviceRowsOf(truth, recordsOf(of).rows, address)) {
        // The holder stands last because a name may contain spaces, so just the first two spaces
        // split the row. In "1000 2000 Ann Lee" they are at 4 and 9: the start is "1000", the end
        // the four characters from 5, and the holder all from 10.
        const auto space = row.find(' '), next = row.find(' ', space + 1);
        const auto shown = [&](const std::string& millis) {
            return millis == "-" ? millis : exactly(platform::date::fromMillis(std::stoll(millis)));
        };
        out.push_back(row.substr(next + 1) + " from " + shown(row.substr(0, space)) + " to " +
                      shown(row.substr(space + 1, next - space - 1)));
    }
    // The query's rows began with the start time and these begin with the holder, so the order has
    // changed and they must be sorted anew.
    return sorted(out);
}

// The windows with the holder's replaced by the one meant.
Rows withWindow(const Rows& windows, const std::string& holder, const std::string& meant) {
    // Each row of the holder is dropped and a single one put in, so the holder is expected with
    // exactly one window, whether there was one before or not. The " from " in the prefix keeps
    // the holder Ann from matching "Ann Lee from".
    Rows out;
    for (const auto& row : windows)
        if (row.rfind(holder + " from ", 0) != 0) out.push_back(row);
    out.push_back(holder + " from " + meant);
    return sorted(out);
}

std::optional<std::string> windowsAre(const Rows& is, const Rows& meant) {
    // The two calls swap their arguments: the first gives rows that are there but not meant, the
    // second rows that are meant but not there. The message shows just the differences, even for a
    // lock with many windows. Both lists must come sorted.
    return unless(is == meant, "it holds " + listed(added(meant, is)) + ", where it should hold " + listed(added(is, meant)));
}

}  // namespace

Intent windowPicked(std::string address, std::string holder, std::string start, std::string end, WindowsOf of) {
    // Read as the act begins, in the zone the phone is in then.
    const auto picked = [](const std::string& text) {
        // The text has no seconds, so the edge is the start of the minute. Text that cannot be
        // parsed becomes "(unread ...)", which no window read from the service looks like; the
        // check then fails and shows the text.
        const auto at = platform::date::parse(text, "yyyy-MM-dd HH:mm");
        return at ? exactly(*at) : "(unread " + text + ")";
    };
    return {holder + "'s window from " + start + " to " + end + " as picked in the phone's zone, the others as they were",
            [=](const Truth& before) -> Check {
                const auto meant = picked(start) + " to " + picked(end);
                return [=, after = withWindow(windowsOn(before, address, of), holder, meant)](const Truth& truth) {
                    return windowsAre(windowsOn(truth, address, of), after);
                };
            }};
}

namespace {

// The holder's window from the minute it was chosen during the act (the phone's, seconds 0) to what
// `endOf` makes of that minute, to the millisecond; the others as they were.
Intent chosenWindow(std::string name, std::string address, std::string holder, WindowsOf of,
                    std::function<platform::Micros(platform::Micros from, const Truth& before)> endOf,
                    bool asOpened = false) {
    return {std::move(name), [=](const Truth& before) -> Check {
                // Integer division drops the seconds: at 125 the chosen minute starts at 120. With
                // `asOpened` it goes back one more minute, to 60, which admits a start taken from
                // a minute that was already running when the act began.
                const auto chosenFrom =
                    platform::date::fromSeconds(double((before.trueNow() / 60 - (asOpened ? 1 : 0)) * 60));
                return [=, was = windowsOn(before, address, of)](const Truth& truth) -> std::optional<std::string> {
                    const auto is = windowsOn(truth, address, of);
                    // The new window's start: a minute within the act, whichever.
                    const auto start =
                        serviceRowsOf(truth, recordsOf(of).startOf, std::vector<std::string>{address, holder});
                    // If the service has no start within the act, the minute at the act's
                    // beginning remains the expected one. A start outside the bounds then cannot
                    // equal it, and the check fails with both windows shown.
                    auto from = chosenFrom;
                    for (const auto& millis : start) {
                        const auto at = platform::date::fromMillis(std::stoll(millis));
                        // Accepts a start from the earliest allowed minute up to the moment of the
                        // check, both included. The act may run over a minute's edge, so the
                        // expected start cannot be fixed beforehand.
                        if (at >= chosenFrom && at <= platform::date::fromSeconds(double(truth.trueNow()))) from = at;
                    }
                    // `endOf` is called here and not before the act, because the end is counted
                    // from the start just found. The holder's window is replaced in the old list,
                    // so the others are compared as well.
                    return windowsAre(is, withWindow(was, holder, exactly(from) + " to " + exactly(endOf(from, before))));
                };
            }};
}

}  // namespace

Intent memberAdded(std::string address, std::string name, std::string remark, bool mayAuthorise) {
    // The right is stored as Y or N, and `oneRowMore` looks for the exact text, such as "Ann may
    // authorise: Y, remark guest". `name` is the user's name, or the user id where the service has
    // no name for the member.
    return oneRowMore("the lock's members by name, right and remark",
                      "SELECT IFNULL(u.name, m.user_id) || ' may authorise: ' || m.allow_auth || ', remark ' ||"
                      " IFNULL(m.remark_user_name, '-') FROM lock_members m JOIN locks USING (lock_id)"
                      " LEFT JOIN users u ON u.user_id = m.user_id WHERE address = ?",
                      std::move(address),
                      name + " may authorise: " + (mayAuthorise ? "Y" : "N") + ", remark " + remark);
}

Intent keypadPasswordEdited(std::string address, std::string holder, std::string name, std::string digits) {
    // Each password: "number to MOBILE named NAME from START to END, digits DIGITS", its window to the
    // millisecond in the phone's zone.
    const auto entries = [address](const Truth& truth, const std::function<void(Rows& columns)>& edit) {
        Rows out;
        for (const auto& row : serviceRowsOf(truth,
                                             "SELECT pwd_no || char(9) || IFNULL(pwd_user_mobile, '-') || char(9) ||"
                                             " IFNULL(pwd_user_name, '-') || char(9) || IFNULL(valid_time_start, '') ||"
                                             " char(9) || IFNULL(valid_time_end, '') || char(9) || IFNULL(pwd_text, '')"
                                             " FROM keypad_passwords JOIN locks USING (lock_id) WHERE address = ?",
                                             address)) {
            // The columns are joined by tabs because names may hold spaces. The loop adds one
            // column per tab and a last one after it, empty ones included, so "7\tm\tn\t\t\t12"
            // gives six, with 3 and 4 empty, and the indexes below always have a column behind
            // them.
            Rows columns;
            for (std::size_t at = 0;;) {
                const auto tab = row.find('\t', at);
                columns.push_back(row.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
                if (tab == std::string::npos) break;
                at = tab + 1;
            }
            // The edit is made on the raw columns, before they are put into words, so that the
            // expected and the found rows go through the same formatting. An empty function, from
            // the nullptr in the check, leaves the row as read.
            if (edit) edit(columns);
            const auto shown = [](const std::string& millis) {
                return millis.empty() ? std::string("-") : exactly(platform::date::fromMillis(std::stoll(millis)));
            };
            out.push_back(columns[0] + " to " + columns[1] + " named " + columns[2] + " from " + shown(columns[3]) +
                          " to " + shown(columns[4]) + ", digits " + columns[5]);
        }
        return sorted(out);
    };
    return {holder + "'s password named " + name + " with the digits " + digits +
                ", its window as it was held, the others as they were",
            [=](const Truth& before) -> Check {
                // The expected list is the list from before with the holder's name and digits
                // exchanged. Columns 3 and 4 are not touched, which is how a window that shifts
                // during the edit is noticed, even by a millisecond. The holder is compared with
                // the whole name column, not a part of it.
                const auto meant = entries(before, [&](Rows& columns) {
                    if (columns[2] != holder) return;
                    columns[2] = name;
                    columns[5] = digits;
                });
                return [=](const Truth& truth) { return windowsAre(entries(truth, nullptr), meant); };
            }};
}

Intent presetWindow(std::string address, std::string holder, Preset preset, WindowsOf of) {
    const auto to = preset.toOwnEndOf ? std::string("the end of ") + preset.toOwnEndOf->mobile + "'s own key"
                                      : preset.name + " later";
    // Built in a statement of its own because the next one moves `holder` away.
    auto name = holder + kWindowFromTheMinute + preset.name + " was chosen to " + to +
                ", in the phone's calendar, the others as they were";
    // `address` is passed as a copy, since the lambda captures it too and the order in which a
    // call's arguments are evaluated is not fixed. The lambda keeps the pointer in `toOwnEndOf`,
    // not the account, so the account must still exist when the check runs.
    return chosenWindow(std::move(name), address, std::move(holder), of,
                        [address, preset](platform::Micros from, const Truth& before) {
                            if (const auto* account = preset.toOwnEndOf) {
                                const auto until = serviceRowsOf(
                                    before,
                                    "SELECT m.valid_until FROM lock_members m JOIN locks USING (lock_id)"
                                    " JOIN users u ON u.user_id = m.user_id WHERE address = ? AND u.account = ?",
                                    std::vector<std::string>{address, account->mobile});
                                // The end is cut down to the whole minute: 125 seconds give 120.
                                // If the account holds no key to the lock, 0 stands in, and the
                                // expected end is the start of Unix time.
                                const auto seconds = until.empty() ? 0 : std::stoll(until.front());
                                return platform::date::fromSeconds(double(seconds / 60 * 60));
                            }
                            // The preset is added to calendar fields and not as a number of
                            // seconds, since months and years differ in length; hour and minute
                            // are left as they are. A field may go past its range, such as day 32,
                            // and is handed to fromComponents like that.
                            auto fields = platform::date::components(from);
                            fields.second = 0;
                            fields.day += preset.days;
                            fields.month += preset.months;
                            fields.year += preset.years;
                            return platform::date::fromComponents(fields);
                        },
                        preset.asOpened);
}

Intent recordsUploadedAsHeld(std::string address) {
    return {"the records uploaded as the lock held them",
            [address = std::move(address)](const Truth& before) -> Check {
                const auto sql =
                    "SELECT op_way || ' slot ' || IFNULL(pwd_no, '-') || ' at ' || op_time || ' by ' ||"
                    " IFNULL(open_user_id, '-') FROM unlock_records JOIN locks USING (lock_id)"
                    " WHERE address = ?";
                // What the service already had is kept in the expected list, and the lock's
                // records from before the act are added to it. They must be read now, so that the
                // check does not depend on what the lock still holds after the upload.
                Rows meant = serviceRowsOf(before, sql, address);
                // Each record is written in the query's wording. The time is widened to 64 bits
                // before the multiplication, as Unix seconds times 1000 do not fit in 32 bits. The
                // ending " by -" demands that the service has no opener for these records.
                for (const auto& record : before.device(address)->engine().state().records)
                    meant.push_back(std::to_string(record.unlockerType) + " slot " +
                                    std::to_string(record.lockerPos) + " at " +
                                    std::to_string(std::int64_t(record.unlockTime) * 1000) + " by -");
                return [sql, address, meant = sorted(meant)](const Truth& truth) {
                    const auto is = serviceRowsOf(truth, sql, address);
                    return unless(is == meant, "the service holds " + listed(is));
                };
            }};
}

Intent soundReminderIs(std::string address, bool on) {
    return {std::string("the sound reminder ") + (on ? "on" : "off") + " on the lock and on the service",
            [address = std::move(address), on](const Truth&) -> Check {
                return [address, on](const Truth& truth) {
                    const auto mode = truth.device(address)->engine().state().audioMode;
                    const auto told =
                        serviceRowsOf(truth,
                                      "SELECT s.value FROM lock_reminder_settings s JOIN locks USING"
                                      " (lock_id) WHERE address = ? AND s.kind = 'voice'"
                                      " AND s.name = 'operation'",
                                      address);
                    // The two sides count in opposite ways: on is mode 0 on the lock and "Y" on
                    // the service, off is mode 1 and "N". Comparing with a one-row list also fails
                    // when the service has no such setting.
                    return unless(
                        mode == (on ? 0u : 1u) && told == Rows{on ? "Y" : "N"},
                        "the lock's mode is " + std::to_string(mode) + ", the service holds " + listed(told));
                };
            }};
}

Intent pushRemindersAre(std::string address, const Account& account, std::map<std::string, bool> set) {
    // The user's push settings as the service answers them: "name=value", one unset reading "Y".
    const auto settings = [address, mobile = std::string(account.mobile)](const Truth& truth) {
        // The user id is put into the query's text because this overload of `serviceRowsOf` binds
        // the address to every placeholder. Each row is split at its first "=", so a value may
        // itself contain one.
        std::map<std::string, std::string> values;
        for (const auto& row :
             serviceRowsOf(truth,
                           "SELECT s.name || '=' || s.value FROM lock_reminder_settings s"
                           " JOIN locks USING (lock_id) WHERE address = ? AND s.kind = 'push'"
                           " AND s.user_id = " +
                               userIdOf(*truth.service, mobile),
                           address))
            values[row.substr(0, row.find('='))] = row.substr(row.find('=') + 1);
        return values;
    };
    std::string named;
    for (const auto& [name, on] : set) named += (named.empty() ? "" : ", ") + name + (on ? " on" : " off");
    return {"the reminders " + named + " for the user on the service, the others as they were",
            [=](const Truth& before) -> Check {
                return [=, was = settings(before)](const Truth& truth) -> std::optional<std::string> {
                    const auto is = settings(truth);
                    const auto valueIn = [](const std::map<std::string, std::string>& values,
                                            const std::string& key) {
                        const auto it = values.find(key);
                        return it == values.end() ? std::string("Y") : it->second;
                    };
                    Rows wrong;
                    // The names to judge come from three places: what is there now, what was there
                    // before, and what was to be set. Looking at `is` alone would miss a setting
                    // that disappeared; `keys[name]` adds one that should have been set but was
                    // never stored.
                    auto keys = is;
                    keys.insert(was.begin(), was.end());
                    for (const auto& [name, on] : set) keys[name];
                    for (const auto& [key, unused] : keys) {
                        const auto it = set.find(key);
                        // A reminder in `set` must have its new value, the others their old one.
                        // With a set to off, b formerly "N" and now just a=N stored, b reads "Y"
                        // and is reported as "b Y, not N".
                        const auto meant =
                            it != set.end() ? std::string(it->second ? "Y" : "N") : valueIn(was, key);
                        if (valueIn(is, key) != meant)
                            wrong.push_back(key + " " + valueIn(is, key) + ", not " + meant);
                    }
                    return unless(wrong.empty(), "the service holds " + listed(wrong));
                };
            }};
}

Intent pushReminderIs(std::string address, const Account& account, std::string name, bool on) {
    return pushRemindersAre(std::move(address), account, {{std::move(name), on}});
}

// The gateway's row as "NAME at PLACE in region CODE".
constexpr const char* kGatewayPlaced =
    "SELECT json_extract(info, '$.remark_name') || ' at ' || json_extract(info, '$.address') || ' in region '"
    " || IFNULL(json_extract(info, '$.region_code'), '-') FROM gateways WHERE node_no = ?";

Intent gatewayAs(std::string node, std::string name, std::string place, std::string region) {
    // An empty place or region: as it was before the act.
    return rowsBecome("the gateway named " + name + " at " + (place.empty() ? "its place as it was" : place) +
                          " in region " + (region.empty() ? "as it was" : region),
                      kGatewayPlaced, std::move(node),
                      [name, place, region](const Rows& before, const Truth&) {
                          const std::string row = before.empty() ? "" : before[0];
                          // The region is searched for from the end and " at " from the start, so
                          // a place that itself contains " at " stays whole. In "Hall at Room 2 in
                          // region 5" they are at 4 and 14, and the six characters from 8 are the
                          // place "Room 2".
                          const auto in = row.rfind(" in region ");
                          const auto at = row.find(" at ");
                          const bool read = in != std::string::npos && at != std::string::npos && at < in;
                          // With no row before, or one that cannot be split, "-" takes the place
                          // of what should be kept. `keptRegion` carries its " in region " along,
                          // so it can be appended below as it is, while a region that was given
                          // needs the words put before it.
                          const auto keptPlace = read ? row.substr(at + 4, in - at - 4) : std::string("-");
                          const auto keptRegion = read ? row.substr(in) : std::string(" in region -");
                          return Rows{name + " at " + (place.empty() ? keptPlace : place) +
                                      (region.empty() ? keptRegion : " in region " + region)};
                      });
}

Intent gatewayHandedTo(std::string node, std::string mobile, std::map<std::string, std::string> info) {
    std::string sql = "SELECT u.account", row = mobile;
    // The query and the expected row grow in the same pass, so the fields stand in the same order
    // in both. The keys become part of the SQL text and the JSON path, so they must be plain field
    // names. With mobile M and name=Hall the row is "M; name=Hall".
    for (const auto& [key, value] : info) {
        sql += " || '; " + key + "=' || IFNULL(json_extract(g.info, '$." + key + "'), '-')";
        row += "; " + key + "=" + value;
    }
    sql += " FROM gateways g JOIN users u ON u.user_id = g.owner WHERE g.node_no = ?";
    return rowsBecome("the gateway owned by " + row, std::move(sql), std::move(node),
                      [row](const Rows&, const Truth&) { return Rows{row}; });
}

Intent joinedNetwork(std::string address, std::string ssid, std::string password) {
    return {"the device on " + ssid + " with the password typed",
            [address = std::move(address), ssid, password](const Truth&) -> Check {
                return [address, ssid, password](const Truth& truth) {
                    const auto& state = truth.device(address)->engine().state();
                    return unless(state.wifiSsid == ssid && state.wifiPassword == password,
                                  "it is on " + state.wifiSsid + " with " + state.wifiPassword);
                };
            }};
}

Intent signedInAs(std::string mobile, std::string password, std::string lock) {
    return {"signed in as " + mobile + ", its password kept as typed and its device list shown",
            [mobile = std::move(mobile), password = std::move(password), lock = std::move(lock)](const Truth&) -> Check {
                return [mobile, password, lock](const Truth& truth) -> std::optional<std::string> {
                    const auto user = userIdOf(*truth.service, mobile);
                    const auto userHeld = SaveUserDataHelp::readUserText("userId").value_or("none");
                    const auto token = SaveUserDataHelp::readUserText("token").value_or("");
                    // An account may have several sessions, so the phone's token has to be among
                    // them and need not be a particular one. The checks go from session to
                    // password to screen, and the first that fails gives the verdict.
                    const auto issued = serviceColumn(truth, "SELECT token FROM sessions WHERE user_id = ?", user);
                    if (userHeld != user || std::find(issued.begin(), issued.end(), token) == issued.end())
                        return "the phone holds the session of user " + userHeld + " (the account's: " + user + "), " +
                               (token.empty() ? "no token" : "a token the service issued the account no session of");
                    // Read back from the secure store's file, not from what the store keeps in memory.
                    const auto kept = platform::SecureStore(platform::Paths::privateDir() / "keychain.json").get("password");
                    // A password that was never stored is an empty optional, which differs from
                    // any typed one, an empty one included.
                    if (kept != password) return "the secure store keeps the password as " + kept.value_or("nothing");
                    return unless(truth.shown(lock), "the device list does not show " + lock);
                };
            }};
}

Intent shownOnScreen(std::string text) {
    return {"the screen shows " + text, [text = std::move(text)](const Truth&) -> Check {
                return [text](const Truth& truth) { return unless(truth.shown(text), "it does not"); };
            }};
}

Intent runsVersion(std::string address, int version) {
    return {"the lock runs version " + std::to_string(version) + ", and the service knows it",
            [address = std::move(address), version](const Truth&) -> Check {
                return [address, version](const Truth& truth) {
                    const auto runs = truth.device(address)->engine().state().softwareVersion;
                    const auto known =
                        serviceRowsOf(truth,
                                      "SELECT json_extract(info, '$.software_version') FROM lock_profiles"
                                      " JOIN locks USING (lock_id) WHERE address = ?",
                                      address);
                    // The JSON value is read as text and compared with the decimal form of the
                    // version. The list must have exactly this one row, so a lock without a
                    // profile on the service fails too.
                    return unless(runs == version && known == Rows{std::to_string(version)},
                                  "it runs " + std::to_string(runs) + ", the service knows " + listed(known));
                };
            }};
}

namespace {

// The fields of a device's advertisement the application uploads when it adds the device, by the
// name the service keeps them under.
const std::map<std::string, std::function<int(const locksim::LockState&)>> kAdvertised = {
    {"hardware_version", [](const locksim::LockState& state) { return int(state.hardwareVersion); }},
    {"software_version", [](const locksim::LockState& state) { return int(state.softwareVersion); }},
    {"type", [](const locksim::LockState& state) { return state.lockType; }},
};

}  // namespace

Intent advertisedAsHeld(std::string address, std::string from, std::vector<std::string> fields) {
    std::string what = "the service told the device's";
    for (const auto& field : fields) what += " " + field;
    return {what + " as it holds them", [=](const Truth&) -> Check {
                return [=](const Truth& truth) -> std::optional<std::string> {
                    const auto& state = truth.device(address)->engine().state();
                    Rows wrong;
                    for (const auto& field : fields) {
                        // `fields` may name just the keys of kAdvertised: at() throws
                        // std::out_of_range for any other.
                        const auto held = std::to_string(kAdvertised.at(field)(state));
                        // `from` is the rest of the query, from its FROM on, with a placeholder
                        // for the address, so the same check serves different tables that keep an
                        // `info` document. A field missing there reads "-" and is reported.
                        const auto told = serviceRowsOf(
                            truth, "SELECT IFNULL(json_extract(info, '$." + field + "'), '-') " + from, address);
                        if (told != Rows{held}) wrong.push_back(field + " " + listed(told) + ", not " + held);
                    }
                    return unless(wrong.empty(), "the service holds " + listed(wrong));
                };
            }};
}

Intent levelShown(std::string address, std::string format) {
    return {"the lock's battery level shown as " + format + " on its screen", [=](const Truth&) -> Check {
                return [=](const Truth& truth) -> std::optional<std::string> {
                    // Judged on the lock's own screen; a relaunch or a session's end leaves another.
                    if (!truth.shown("unlockButton")) return std::nullopt;
                    auto text = format;
                    text.replace(text.find('%') - 1, 1,
                                 std::to_string(truth.device(address)->engine().state().battery));
                    return unless(truth.shown(text), text + " shows nowhere");
                };
            }};
}

}  // namespace sweep
