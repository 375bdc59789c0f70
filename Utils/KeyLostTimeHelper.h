#pragma once
// Texts of an access window's remaining validity and of millisecond times.

#include <string>
#include <string_view>

class KeyLostTimeHelper {
  public:
    // "剩余N天" while the window runs (whole days left, at least 1), "暂未生效" before it starts,
    // "已失效" after it ends. Start and end are milliseconds since 1970 as text (non-numeric reads 0).
    static std::string keyLostTimeWithStrartTime(std::string_view start, std::string_view end);
    // Milliseconds since 1970 as "yyyy-MM-dd HH:mm:ss" in the device's time zone (whole seconds);
    // nothing for a text that holds no number.
    static std::string getTime(std::string_view millis);
    // JSON text {"t": "<now in milliseconds>"}.
    static std::string getNowTime();
    // Now in milliseconds, as decimal text.
    static std::string getNowTimeStr();
};
