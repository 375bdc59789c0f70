/*
 * Supplies the checks and lookups that routes build on: strict number parsing, clock readings,
 * random digits, a lock's row, a user's key to it, and rules for form fields. A lock-bound check
 * runs in steps: findLock gives the row, keyOf turns row and user into a Key, and judgeWindow
 * measures a window against that Key. Expected failures come back as an absent value, false or a
 * WindowFault; only a failing random generator throws explicitly here.
 */
#include "Peers/LockService/RouteSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Utils/StringNull.h"

namespace lockservice {

// Eighteen digits stay below the 64-bit maximum, which has nineteen, so std::stoll can't overflow.
// "007" gives 7; "+7", " 7" and "" are absent.
std::optional<std::int64_t> number(const std::string& value) {
    if (value.empty() || value.size() > 18 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(value);
}

// Only one minus is taken off before number() judges the rest, so "-5" gives -5 while "-" and
// "--5" are absent.
std::optional<std::int64_t> signedNumber(const std::string& value) {
    if (!value.empty() && value[0] == '-') {
        auto magnitude = number(value.substr(1));
        return magnitude ? std::optional<std::int64_t>(-*magnitude) : std::nullopt;
    }
    return number(value);
}

// The division drops the fraction, so a second counts only once it is complete.
std::int64_t nowSeconds() {
    return platform::RunLoop::main().now() / platform::kMicrosPerSecond;
}

std::int64_t nowMillis() {
    return platform::RunLoop::main().nowMillis();
}

// The upper limit is tested before multiplying, because an unlimited key ends at the largest
// 64-bit value and that times 1000 would overflow. 90 gives 90000, -5 gives 0, and 4102444800 or
// more gives the cap.
std::int64_t windowMillis(std::int64_t seconds) {
    if (seconds >= kUnlimitedEndMillis / 1000) return kUnlimitedEndMillis;
    return seconds <= 0 ? 0 : seconds * 1000;
}

std::string randomDigits(std::size_t count) {
    std::string digits;
    while (digits.size() < count) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
        // Bytes from 250 up are dropped, so that every digit is as likely as the others.
        for (unsigned char b : bytes) {
            // The values 0 to 249 hold each remainder 25 times; 250 to 255 would give 0 to 5 an
            // extra chance. The size check discards what is left of the 32 bytes once enough
            // digits are there.
            if (b < 250 && digits.size() < count) digits.push_back(static_cast<char>('0' + b % 10));
        }
    }
    return digits;
}

std::string randomDifferentDigits(std::size_t count) {
    std::string pool = "0123456789";
    count = std::min(count, pool.size());
    // A partial shuffle: each place draws uniformly from the digits not placed yet.
    for (std::size_t i = 0; i < count; ++i) {
        const auto left = static_cast<unsigned>(pool.size() - i);
        // The largest multiple of `left` that fits in 256. With 10 digits left it is 250, so bytes
        // from 250 up are drawn again; with 8 left it is 256 and every byte is accepted.
        const auto limit = 256u - 256u % left;
        unsigned char b = 0;
        do {
            if (RAND_bytes(&b, 1) != 1) throw std::runtime_error("no random bytes");
        } while (b >= limit);
        // Digits already placed sit before i and are never drawn again, which is what makes the
        // result free of repeats.
        std::swap(pool[i], pool[i + b % left]);
    }
    return pool.substr(0, count);
}

std::optional<LockRow> findLock(SQLite::Database& db, std::int64_t lockId) {
    SQLite::Statement q(db, "SELECT lock_id, address, owner FROM locks WHERE lock_id = ?");
    q.bind(1, lockId);
    if (!q.executeStep()) return std::nullopt;
    return LockRow{q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getInt64()};
}

// Ownership and grant are read separately. An owner who also has a grant row gets its window and
// allow_auth but stays owner; an owner without one keeps the unlimited defaults of Key.
std::optional<Key> keyOf(SQLite::Database& db, const LockRow& lock, std::int64_t userId) {
    Key key;
    key.owner = lock.owner == userId;
    SQLite::Statement q(db,
                        "SELECT valid_from, valid_until, allow_auth FROM lock_members WHERE lock_id = ? AND"
                        " user_id = ?");
    q.bind(1, lock.id);
    q.bind(2, userId);
    if (q.executeStep()) {
        key.from = q.getColumn(0).getInt64();
        key.until = q.getColumn(1).getInt64();
        key.allowAuth = q.getColumn(2).getString() == "Y";
    } else if (!key.owner) {
        return std::nullopt;
    }
    return key;
}

WindowFault judgeWindow(std::int64_t startMillis, std::int64_t endMillis, const Key& giver) {
    if (endMillis <= startMillis) return WindowFault::EndNotAfterStart;
    if (giver.owner) return WindowFault::None;
    // Keys are kept in whole seconds: the start rounds down, the end up.
    const auto start = startMillis / 1000;
    // For a member, 10500 to 20500 ms becomes 10 to 21 s: a key until 20 refuses it, one until 21
    // allows it. An end of exactly 20000 stays 20.
    const auto end = endMillis / 1000 + (endMillis % 1000 != 0 ? 1 : 0);
    return start < giver.from || end > giver.until ? WindowFault::BeyondOwnKey : WindowFault::None;
}

bool isMobileNumber(const std::string& mobile) {
    return mobile.size() == 11 && mobile[0] == '1' && number(mobile).has_value();
}

bool isAccountName(const std::string& name) {
    return !StringNull::isBlankString(name) && platform::text::utf16Length(name) <= kMaxNickNameLength;
}

namespace {

struct FieldRule {
    std::string_view key;
    bool (*fits)(const std::string& value);
};
// A key that is not listed here has no rule and accepts any text. A rule added here applies to
// every caller of fieldFits and fieldFitsIfGiven.
constexpr FieldRule kFieldRules[] = {
    {"mobile", isMobileNumber},
    {"pwd_user_mobile", isMobileNumber},
    {"region_code", isRegionCode},
    {"name", isAccountName},
};

bool keepsRule(std::string_view key, const std::string& value) {
    for (const auto& rule : kFieldRules) {
        if (rule.key == key) return rule.fits(value);
    }
    return true;
}

}  // namespace

// A missing field fails even when its key has no rule; a region_code that is present but empty
// passes.
bool fieldFits(const Form& form, std::string_view key) {
    const auto found = form.find(std::string(key));
    return found != form.end() && keepsRule(key, found->second);
}

bool fieldFitsIfGiven(const Form& form, std::string_view key) {
    return form.find(std::string(key)) == form.end() || fieldFits(form, key);
}

// Length is counted in UTF-16 units, not bytes, so a character outside the basic plane counts as
// two.
bool passwordFits(const std::string& password) {
    const auto length = platform::text::utf16Length(password);
    return length >= 6 && length <= 16;
}

// One number can match the account of one user and the mobile of another; the ordering makes the
// answer the same each time.
std::optional<std::int64_t> userOfMobile(SQLite::Database& db, const std::string& mobile) {
    SQLite::Statement q(db, "SELECT user_id FROM users WHERE mobile = ? OR account = ? ORDER BY user_id");
    q.bind(1, mobile);
    q.bind(2, mobile);
    if (!q.executeStep()) return std::nullopt;
    return q.getColumn(0).getInt64();
}

bool isRegionCode(const std::string& code) {
    return code.empty() || (code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos);
}

}  // namespace lockservice
