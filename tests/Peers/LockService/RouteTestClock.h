#pragma once
// The emulator's clock in the route tests.

#include <cstdint>

namespace route_test {

// The virtual clock's start, 2026-01-01 00:00 UTC, in seconds.
inline constexpr std::int64_t kNow = 1767225600;
inline constexpr std::int64_t kDay = 86400;

}  // namespace route_test
