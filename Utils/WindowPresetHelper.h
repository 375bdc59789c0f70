#pragma once
// The access-window presets of the member and password screens. A window starts at the current
// moment with its seconds cleared and ends 1 hour, 1 day, 7 days, 1 month or 1 year later by
// calendar fields in the phone's zone (31 January + 1 month rolls into March), or at the user's own
// access end ("custom"). Each screen keeps its own copy of the window and its own presets; these are
// the calculations they share.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Clock.h"

class WindowPresetHelper {
  public:
    // The preset types, as the screens number them.
    enum Type : int {
        kOneHour = 0,
        kOneDay = 1,
        kOneWeek = 2,
        kOneMonth = 3,
        kOneYear = 4,
        kCustom = 5,
        kUnchanged = 6,
    };
    // What `transformDate` clears.
    enum Clean : int { kCleanMinutes = 0, kCleanSeconds = 1, kCleanFraction = 2 };

    struct Window {
        platform::Micros start = 0;
        platform::Micros end = 0;
    };

    // The end of a preset of `type` from `from`, the seconds cleared. The custom end is the stored
    // "lockerEndTime" (milliseconds as text; its whole seconds, then its seconds cleared), or 1000
    // years later when none is stored (nor an empty text, nor one that is no number). Any other type
    // changes nothing but the seconds.
    static platform::Micros getDateForTimeType(int type, platform::Micros from,
                                               const std::optional<std::string>& lockerEndTime);
    // The date with its small units cleared by `clean` (any other value leaves it).
    static platform::Micros transformDate(platform::Micros date, int clean);
    // The window of a preset at `now`: both ends through getDateForTimeType, then seconds cleared.
    static Window windowFor(int type, platform::Micros now, const std::optional<std::string>& lockerEndTime);

    // "yyyy-MM-dd HH:mm:ss" in the phone's zone to milliseconds since 1970 as decimal text; "0" when
    // the text does not read.
    static std::string turnTime(std::string_view text);
    // The two texts a window end shows on its buttons, in the phone's zone.
    static std::string dateText(platform::Micros when);  // "yyyy-MM-dd"
    static std::string timeText(platform::Micros when);  // "HH:mm"
    // "%@ %@:00" of a date and a time button's titles.
    static std::string windowEndText(const std::string& date, const std::string& time);
    // The moment a "yyyy-MM-dd HH:mm:ss" text names in the phone's zone.
    static std::optional<platform::Micros> momentOf(std::string_view text);
};
