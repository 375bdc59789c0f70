#pragma once
// Dates and times through ICU. A moment is platform::Micros (microseconds since 1970, the clock's unit);
// the server sends milliseconds. Formatting and parsing use the ICU date patterns the phone used
// ("yyyy-MM-dd HH:mm:ss", ...), in the device's time zone unless a zone is named. The device's zone is
// the machine's own (TZ, else /etc/localtime): the zone of the C library's local times as well, so every
// local time of the program is in one zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Clock.h"

namespace platform::date {

// The zone the lock service and the weekday rules use.
inline constexpr const char* kShanghai = "Asia/Shanghai";

inline constexpr Micros fromMillis(std::int64_t millis) {
    return millis * 1000;
}
inline constexpr std::int64_t toMillis(Micros when) {
    return when / 1000;
}
inline Micros fromSeconds(double seconds) {
    return toMicros(seconds);
}

// The device's time zone id.
std::string deviceTimeZone();

// The moment as text in the pattern, in the zone (empty: the device's). Moments after the year 9999 or
// before the year 1 give an empty text.
std::string format(Micros when, std::string_view pattern, std::string_view zone = {});

// The moment a text in the pattern names, in the zone (empty: the device's); std::nullopt when the text
// does not read in full.
std::optional<Micros> parse(std::string_view text, std::string_view pattern, std::string_view zone = {});

// A moment's calendar fields in the Gregorian calendar of a zone.
struct Components {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 1 Sunday ... 7 Saturday, as the phone's calendar numbers them
};
Components components(Micros when, std::string_view zone = {});

// The moment the fields name in the zone (fields out of range roll over, as the phone's calendar did).
Micros fromComponents(const Components& fields, std::string_view zone = {});

// Midnight of the moment's day in the zone.
Micros startOfDay(Micros when, std::string_view zone = {});

// The zone's offset from UTC at the moment (standard and daylight time together), in milliseconds;
// std::nullopt when ICU cannot tell. Cheaper in memory than a formatter: only the zone's rules load.
std::optional<std::int64_t> utcOffsetMillis(Micros when, std::string_view zone = {});

}  // namespace platform::date
