/*
 * Turns a moment in microseconds into fixed-width text and back by plain calendar arithmetic. The
 * two stamp functions share one path: fieldsAt splits the moment into date and time at an offset,
 * and print lays the fields out. parseFileStamp undoes fileStamp, to the millisecond. Whatever the
 * arithmetic does not cover is handed to platform::date with the matching pattern.
 */
#include "Utils/Loggers/LogTime.h"

#include <chrono>
#include <cstdio>

#include "Platform/Foundation/Date.h"

namespace log_time {

namespace {
using namespace std::chrono;

constexpr year kFirstYear{1583};
constexpr year kLastYear{9998};
constexpr const char* kFileZone = "UTC";

// Both parts are already shifted by the offset; time counts from that day's midnight.
struct Fields {
    year_month_day date;
    hh_mm_ss<milliseconds> time;
};

// The calendar fields of the moment at the offset from UTC; absent outside the years above.
std::optional<Fields> fieldsAt(platform::Micros when, std::int64_t offsetMillis) {
    // floor rounds towards the past, also before 1970: -1 microsecond becomes 23:59:59.999 on
    // 1969-12-31, where plain truncation would give midnight of 1970-01-01.
    const auto local =
        floor<milliseconds>(sys_time<microseconds>(microseconds(when))) + milliseconds(offsetMillis);
    const auto day = floor<days>(local);
    const year_month_day date{day};
    if (date.year() < kFirstYear || date.year() > kLastYear) return std::nullopt;
    return Fields{date, hh_mm_ss<milliseconds>{local - day}};
}

// The format must take the seven values in this order and type: int year, unsigned month and day,
// then four ints down to the millisecond.
std::string print(const char* format, const Fields& f) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(f.date.year()),
                  static_cast<unsigned>(f.date.month()), static_cast<unsigned>(f.date.day()),
                  static_cast<int>(f.time.hours().count()), static_cast<int>(f.time.minutes().count()),
                  static_cast<int>(f.time.seconds().count()), static_cast<int>(f.time.subseconds().count()));
    return text;
}

// The number the `count` digits at `at` write.
int number(std::string_view text, size_t at, size_t count) {
    // Does not check the characters; the caller must have made sure that they are digits within
    // the text.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}
}  // namespace

std::string lineStamp(platform::Micros when) {
    const auto offset = platform::date::utcOffsetMillis(when);
    const auto fields = offset ? fieldsAt(when, *offset) : std::nullopt;
    if (!fields) return platform::date::format(when, kLinePattern);
    return print("%04d/%02u/%02u %02d:%02d:%02d:%03d", *fields);
}

// Zero padding matters twice: names sort by time as text, and parseFileStamp finds each field at a
// fixed position.
std::string fileStamp(platform::Micros when) {
    const auto fields = fieldsAt(when, 0);
    if (!fields) return platform::date::format(when, kFilePattern, kFileZone);
    return print("%04d-%02u-%02u--%02d-%02d-%02d-%03d", *fields);
}

std::optional<platform::Micros> parseFileStamp(std::string_view text) {
    // Only the form fileStamp writes is read here; anything else is for ICU to judge.
    constexpr std::string_view kShape = "0000-00-00--00-00-00-000";
    // The length is compared first, so the loop cannot index past the end of a shorter text.
    bool canonical = text.size() == kShape.size();
    for (size_t i = 0; canonical && i < kShape.size(); ++i) {
        canonical = kShape[i] == '-' ? text[i] == '-' : (text[i] >= '0' && text[i] <= '9');
    }
    if (canonical) {
        const year_month_day date{year(number(text, 0, 4)), month(number(text, 5, 2)),
                                  day(number(text, 8, 2))};
        const int h = number(text, 12, 2), m = number(text, 15, 2), s = number(text, 18, 2);
        // Digits in the right places can still name no real moment, such as February 30 or hour
        // 24; those fall through to platform::date::parse.
        if (date.ok() && date.year() >= kFirstYear && date.year() <= kLastYear && h < 24 && m < 60 &&
            s < 60) {
            const auto moment =
                sys_days(date) + hours(h) + minutes(m) + seconds(s) + milliseconds(number(text, 21, 3));
            // For 1970-01-02--00-00-01-500 the sum is 86,401,500 ms, returned as 86,401,500,000
            // microseconds.
            return duration_cast<microseconds>(moment.time_since_epoch()).count();
        }
    }
    return platform::date::parse(text, kFilePattern, kFileZone);
}

}  // namespace log_time
