#include "Utils/KeyLostTimeHelper.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Utils/HFTimeHelper.h"
#include "Utils/JsonString.h"

namespace {
constexpr std::int64_t kMillisPerDay = 86'400'000;

// 1 Sunday ... 7 Saturday in Asia/Shanghai.
int shanghaiWeekday(platform::Micros date) {
    const int weekday = platform::date::components(date, platform::date::kShanghai).weekday;
    return weekday >= 1 && weekday <= 7 ? weekday : 1;
}
}  // namespace

std::optional<std::int64_t> KeyLostTimeHelper::millisOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a '-' but no '+', blanks or other signs: only the decimal digits are a time.
    if (*begin == '-' && (text.size() == 1 || begin[1] < '0' || begin[1] > '9')) return std::nullopt;
    std::int64_t value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string KeyLostTimeHelper::keyLostTimeWithStrartTime(std::string_view startText,
                                                         std::string_view endText) {
    // A bound left out is no bound, never the start of 1970.
    const std::int64_t now = platform::phone_clock::nowMillis();
    const auto start = millisOf(startText);
    const auto end = millisOf(endText);
    const bool ends = !end || *end > now;
    if ((!start || *start < now) && ends) {
        if (!end) return {};
        const std::int64_t rest = *end - now;
        return "剩余" + std::to_string(rest >= kMillisPerDay ? rest / kMillisPerDay : 1) + "天";
    }
    if (start && *start > now && ends) return "暂未生效";
    return "已失效";
}

std::string KeyLostTimeHelper::getTime(std::string_view text) {
    // A time that is absent or no number is no moment: written as nothing, not as the start of 1970.
    const auto millis = millisOf(text);
    if (!millis) return {};
    // Whole seconds; a number past the clock's range formats as nothing rather than overflowing.
    constexpr std::int64_t kLimit = INT64_MAX / platform::kMicrosPerSecond;
    const std::int64_t seconds = std::clamp<std::int64_t>(*millis / 1000, -kLimit, kLimit);
    return platform::date::format(seconds * platform::kMicrosPerSecond, "yyyy-MM-dd HH:mm:ss");
}

std::string KeyLostTimeHelper::getNowTime() {
    return dictionaryToJson({{"t", getNowTimeStr()}}).value_or("");
}

std::string KeyLostTimeHelper::getNowTimeStr() {
    return std::to_string(platform::phone_clock::nowMillis());
}

std::string HFTimeHelper::weekdayStringFromDate(platform::Micros date) {
    static const char* const kNames[] = {"星期日", "星期一", "星期二", "星期三",
                                         "星期四", "星期五", "星期六"};
    return kNames[shanghaiWeekday(date) - 1];
}

int HFTimeHelper::weekdayIntegerFromDate(platform::Micros date) {
    const int weekday = shanghaiWeekday(date);
    return weekday == 1 ? 7 : weekday - 1;
}
