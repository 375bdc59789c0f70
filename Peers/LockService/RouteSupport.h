#pragma once
// What the route files share: reading numbers from forms and seeds, the service's clock, the lock
// row every lock-bound route starts from and the caller's key to it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "Peers/LockService/LockService.h"

namespace SQLite {
class Database;
}

namespace lockservice {

// A whole decimal number of at most 18 digits, no sign; anything else is absent.
std::optional<std::int64_t> number(const std::string& value);
// The same with an optional leading minus sign.
std::optional<std::int64_t> signedNumber(const std::string& value);

// Windows and stamps follow the run loop's clock, as the simulated locks judge their commands by it
// (virtual in the tests, real in the demo).
std::int64_t nowSeconds();
std::int64_t nowMillis();

// A window end (seconds) as replies show it: milliseconds, none before 1970, an unlimited end as
// 2100-01-01.
inline constexpr std::int64_t kUnlimitedEndMillis = 4102444800000;
std::int64_t windowMillis(std::int64_t seconds);

// The most rows a list route answers in one page, whatever size the client asks for.
inline constexpr std::int64_t kMaxPageSize = 500;

// Decimal digits from the system's cryptographic generator, each equally likely.
std::string randomDigits(std::size_t count);
// `count` different decimal digits (at most 10) in an order from the same generator.
std::string randomDifferentDigits(std::size_t count);

struct LockRow {
    std::int64_t id = 0;
    std::string address;
    std::int64_t owner = 0;
};
std::optional<LockRow> findLock(SQLite::Database& db, std::int64_t lockId);

// A user's key to a lock as the service recorded it: the user's grant (seconds since 1970), or, for
// an owner without one, no limits. Every right is judged from it, never from what a client sends.
struct Key {
    bool owner = false;
    std::int64_t from = 0;
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    bool allowAuth = false;  // the grant's "allow_auth" "Y"
    // Inside the window.
    bool current(std::int64_t now) const { return from <= now && now <= until; }
    bool ended(std::int64_t now) const { return until < now; }
    // May use the lock now: the owner always, a member inside the window.
    bool holds(std::int64_t now) const { return owner || current(now); }
    // May grant, edit and remove keys now: the owner, or a member inside a window that allows it.
    bool manages(std::int64_t now) const { return owner || (allowAuth && current(now)); }
};
// The user's key, or absent when the user is neither the owner nor holds a grant.
std::optional<Key> keyOf(SQLite::Database& db, const LockRow& lock, std::int64_t userId);

// The rule for every window a key holder gives others (a grant, a door card, a period password), its
// ends in milliseconds: the end after the start, and unless the giver owns the lock, inside the
// giver's own key, so that nobody hands out more than he holds (an end reaching into the key's last
// second lies beyond it).
enum class WindowFault { None, EndNotAfterStart, BeyondOwnKey };
WindowFault judgeWindow(std::int64_t startMillis, std::int64_t endMillis, const Key& giver);

// Empty (no region) or six decimal digits; the service keeps no region table to check more.
bool isRegionCode(const std::string& code);

// 11 digits starting with 1.
bool isMobileNumber(const std::string& mobile);
// An account's name: not blank, at most kMaxNickNameLength UTF-16 units.
inline constexpr std::size_t kMaxNickNameLength = 45;
bool isAccountName(const std::string& name);

// The form fields that mean the same wherever they are taken keep one rule in every route, so that
// no route stores what another refuses: a mobile number ("mobile", "pwd_user_mobile"), a region code
// ("region_code"), an account's name ("name"); the table is in RouteSupport.cpp. Whether a route needs
// the field at all is the route's own affair.
// Whether the form has the field and its value keeps the field's rule (any text, for a field of no rule).
bool fieldFits(const Form& form, std::string_view key);
// Whether the form lacks the field or its value keeps the rule.
bool fieldFitsIfGiven(const Form& form, std::string_view key);
// An account password: 6 to 16 characters.
bool passwordFits(const std::string& password);
// The account a mobile number names (its account name or its mobile), the lowest user id first.
std::optional<std::int64_t> userOfMobile(SQLite::Database& db, const std::string& mobile);

}  // namespace lockservice
