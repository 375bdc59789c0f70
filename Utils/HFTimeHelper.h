#pragma once
// Weekdays of a moment, always in the Asia/Shanghai time zone whatever the device's own zone.

#include <string>

#include "Platform/Foundation/Clock.h"
#include "Utils/KeyLostTimeHelper.h"

class HFTimeHelper : public KeyLostTimeHelper {
  public:
    // "星期日" ... "星期六".
    static std::string weekdayStringFromDate(platform::Micros date);
    // 1 for Monday to 7 for Sunday.
    static int weekdayIntegerFromDate(platform::Micros date);
};
