#pragma once
// What the route files share: reading numbers from forms and seeds, the service's clock, and the
// lock row every lock-bound route starts from.

#include <cstdint>
#include <optional>
#include <string>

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

struct LockRow {
    std::int64_t id = 0;
    std::string address;
    std::int64_t owner = 0;
};
std::optional<LockRow> findLock(SQLite::Database& db, std::int64_t lockId);

}  // namespace lockservice
