#pragma once
// Texts of an access window's remaining validity and of millisecond times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class KeyLostTimeHelper {
  public:
    // Milliseconds since 1970 as the service writes them: decimal digits, a leading '-' allowed. None
    // for anything else ("", " 1", "2026/12/15 08:00:00", "1.5", a number past 64 bits).
    static std::optional<std::int64_t> millisOf(std::string_view text);
    // "剩余N天" while the window runs (whole days left, at least 1), "暂未生效" before it starts,
    // "已失效" after it ends. Start and end are milliseconds since 1970 as text; a window that leaves
    // one out (empty, or no number) has no bound there: without a start it has begun, without an end
    // it never ends, so a running one without an end has no days to count and reads as nothing.
    static std::string keyLostTimeWithStrartTime(std::string_view start, std::string_view end);
    // Milliseconds since 1970 as "yyyy-MM-dd HH:mm:ss" in the device's time zone (whole seconds);
    // nothing for a text that holds no time (millisOf).
    static std::string getTime(std::string_view millis);
    // JSON text {"t": "<now in milliseconds>"}.
    static std::string getNowTime();
    // Now in milliseconds, as decimal text.
    static std::string getNowTimeStr();
};
