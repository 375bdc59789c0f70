#pragma once
// The log's times: the stamp of a line, in the device's zone, and the time in a file's name, in UTC.
// They read as platform::date writes and reads their patterns, but without an ICU formatter, which
// costs megabytes of memory once made: from the year 1583 (after the Julian change-over) to 9998
// (well inside the formatter's range) the Gregorian calendar gives the same text, and other moments
// still go to platform::date.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Clock.h"

namespace log_time {

inline constexpr const char* kLinePattern = "yyyy/MM/dd HH:mm:ss:SSS";
inline constexpr const char* kFilePattern = "yyyy-MM-dd--HH-mm-ss-SSS";

// The moment in kLinePattern, in the device's zone.
std::string lineStamp(platform::Micros when);
// The moment in kFilePattern, in UTC.
std::string fileStamp(platform::Micros when);
// The moment a text in kFilePattern names in UTC; std::nullopt when it does not read in full.
std::optional<platform::Micros> parseFileStamp(std::string_view text);

}  // namespace log_time
