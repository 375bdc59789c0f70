/*
 * Computes access windows by taking a moment apart into calendar fields, changing the fields and
 * putting them together again. windowFor runs both ends through getDateForTimeType and then
 * transformDate, the start with the type that adds nothing. The text functions turn moments into
 * the date and time shown to the user, join such a pair into one text, and read that text back as
 * a moment or as milliseconds.
 */
#include "Utils/WindowPresetHelper.h"

#include <algorithm>
#include <cstdint>

#include "Platform/Foundation/Date.h"
#include "Utils/KeyLostTimeHelper.h"

namespace date = platform::date;

namespace {
constexpr const char* kWindowEndPattern = "yyyy-MM-dd HH:mm:ss";
constexpr int kCustomFallbackYears = 1000;
// The custom end's seconds stay inside the clock's range, whatever the stored text says.
constexpr std::int64_t kSecondsLimit = INT64_MAX / platform::kMicrosPerSecond;
}  // namespace

platform::Micros WindowPresetHelper::getDateForTimeType(int type, platform::Micros from,
                                                        const std::optional<std::string>& lockerEndTime) {
    auto fields = date::components(from);
    fields.second = 0;
    switch (type) {
        case kOneHour:
            // A field may leave its range here: 23:40 plus one hour sets hour 24. fromComponents
            // has to carry it into the next day, and the same holds for the other presets.
            fields.hour += 1;
            break;
        case kOneDay:
            fields.day += 1;
            break;
        case kOneWeek:
            fields.day += 7;
            break;
        case kOneMonth:
            fields.month += 1;
            break;
        case kOneYear:
            fields.year += 1;
            break;
        case kCustom:
            // An end stored empty, or as no number, is none: never the start of 1970.
            if (const auto end = lockerEndTime ? KeyLostTimeHelper::millisOf(*lockerEndTime) : std::nullopt) {
                // The division drops the milliseconds, so a stored 90500 becomes 90 seconds. The
                // clamp keeps the multiplication by kMicrosPerSecond below from overflowing 64
                // bits.
                const auto seconds = std::clamp<std::int64_t>(*end / 1000, -kSecondsLimit, kSecondsLimit);
                fields = date::components(seconds * platform::kMicrosPerSecond);
                fields.second = 0;
            } else {
                fields.year += kCustomFallbackYears;
            }
            break;
        default:
            break;
    }
    return date::fromComponents(fields);
}

platform::Micros WindowPresetHelper::transformDate(platform::Micros when, int clean) {
    auto fields = date::components(when);
    switch (clean) {
        case kCleanMinutes:
            fields.minute = 0;
            fields.second = 0;
            break;
        case kCleanSeconds:
            fields.second = 0;
            break;
        case kCleanFraction:
            break;
        default:
            // An unknown value returns the moment with its fraction intact, unlike the cases
            // above.
            return when;
    }
    // The fields hold no fraction, so rebuilding them clears it.
    return date::fromComponents(fields);
}

WindowPresetHelper::Window WindowPresetHelper::windowFor(int type, platform::Micros now,
                                                         const std::optional<std::string>& lockerEndTime) {
    // Both ends derive from the same now. At 10:15:42 with kOneHour, the window runs from 10:15:00
    // to 11:15:00.
    return {transformDate(getDateForTimeType(kUnchanged, now, lockerEndTime), kCleanSeconds),
            transformDate(getDateForTimeType(type, now, lockerEndTime), kCleanSeconds)};
}

std::string WindowPresetHelper::turnTime(std::string_view text) {
    auto when = momentOf(text);
    if (!when) return "0";
    // Moments count microseconds, so dividing by 1000 gives milliseconds.
    return std::to_string(*when / 1000);
}

std::optional<platform::Micros> WindowPresetHelper::momentOf(std::string_view text) {
    return date::parse(text, kWindowEndPattern);
}

std::string WindowPresetHelper::dateText(platform::Micros when) {
    return date::format(when, "yyyy-MM-dd");
}

std::string WindowPresetHelper::timeText(platform::Micros when) {
    return date::format(when, "HH:mm");
}

std::string WindowPresetHelper::windowEndText(const std::string& day, const std::string& time) {
    // The added seconds complete the pattern momentOf parses: a time of "09:30" becomes
    // "09:30:00".
    return day + " " + time + ":00";
}
