/*
 * Derives the texts that password lists show from millisecond times held as text. The two records
 * reach their snapshot differently: HFBlePWDataModel subtracts the phone's clock from
 * valid_time_end, while HFOneTimePWDataModel relies on expired_status and the remainder in its own
 * fields. Both then choose between expiredText and remainingText. The snapshot does not follow
 * later changes, so resetTimeDes has to run again after the fields are refilled.
 */
#include "Classes/Core/Models/PasswordRecords.h"

#include <cmath>

#include "Classes/Core/Network/ReplyFields.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/PhoneClock.h"
#include "Platform/Foundation/Text.h"

namespace date = platform::date;

namespace {

constexpr std::int64_t kMillisPerHour = 3'600'000;
// Milliseconds inside the clock's range, so a wild server value formats as nothing.
constexpr std::int64_t kMillisLimit = INT64_MAX / 1000;

// None for a text that is not a number of milliseconds: such a time is shown as absent, not as 1970.
std::optional<platform::Micros> momentOf(const OptText& millis) {
    const auto value = reply_field::millis(millis);
    if (!value) return std::nullopt;
    // Clamping comes before the multiplication because signed overflow is undefined:
    // 9223372036854775 ms times 1000 still fits in 64 bits, one millisecond more would not.
    return std::clamp<std::int64_t>(*value, -kMillisLimit, kMillisLimit) * 1000;
}

std::string shanghaiMinutes(const OptText& millis) {
    const auto moment = momentOf(millis);
    return moment ? date::format(*moment, "yyyy-MM-dd HH:mm", date::kShanghai) : std::string();
}

}  // namespace

std::string PasswordTimeTexts::remainingText(double millis) {
    // Written as a negated comparison so that NaN, which compares false with everything, becomes 0
    // along with the negatives.
    if (!(millis > 0)) millis = 0;
    // The cap keeps the cast defined, since converting a double beyond the 64-bit range, infinity
    // included, is undefined.
    const auto seconds = static_cast<std::int64_t>(std::min(millis / 1000, 9.2e15));
    auto hours = static_cast<std::int64_t>(std::min(millis / kMillisPerHour, 9.2e15));
    const auto intoHour = seconds % 3600;
    // For 5431000 ms the hour count is 1 and 1831 seconds are left: 30 minutes and 31 seconds,
    // which rounds to 31 minutes. With exactly 30 seconds it would stay at 30.
    auto minutes = intoHour / 60 + (intoHour % 60 > 30 ? 1 : 0);
    // Rounding can yield 60 minutes, which must carry into the hours: 7171000 ms is 1 hour, 59
    // minutes and 31 seconds, and reads "剩余 2小时".
    if (minutes > 59) {
        minutes = 0;
        ++hours;
    }
    if (hours > 0) {
        auto text = "剩余 " + std::to_string(hours) + "小时";
        if (minutes != 0) text += std::to_string(minutes) + "分钟";
        return text;
    }
    return "剩余 " + std::to_string(minutes) + "分钟";
}

std::string PasswordTimeTexts::expiredText(const OptText& endMillis) {
    const auto moment = momentOf(endMillis);
    if (!moment) return {};
    const auto end = *moment;
    const auto now = platform::phone_clock::now();
    const bool earlierYear = date::components(end).year < date::components(now).year;
    return date::format(end, earlierYear ? "yyyy-MM-dd" : "MM-dd/HH:mm", date::kShanghai);
}

// --- HFBlePWDataModel

BaseModel::FieldList HFBlePWDataModel::ownFields() {
    using M = HFBlePWDataModel;
    // isExpired is listed as a computed flag because no member stores it. The valid_time_des_
    // snapshot is not listed; resetTimeDes sets it.
    return {textField<M>("lock_id", &M::lock_id),
            textField<M>("pwd_type", &M::pwd_type),
            textField<M>("pwd_no", &M::pwd_no),
            textField<M>("name", &M::name),
            textField<M>("status", &M::status),
            textField<M>("valid_time_start", &M::valid_time_start),
            textField<M>("valid_time_end", &M::valid_time_end),
            textField<M>("pwd_user_id", &M::pwd_user_id),
            textField<M>("pwd_user_name", &M::pwd_user_name),
            textField<M>("pwd_user_mobile", &M::pwd_user_mobile),
            textField<M>("created_by", &M::created_by),
            textField<M>("created_by_name", &M::created_by_name),
            textField<M>("created_time", &M::created_time),
            textField<M>("show_text", &M::show_text),
            computedFlag<M>("isExpired", &M::isExpired)};
}

std::string HFBlePWDataModel::valid_time_start_format() const {
    return shanghaiMinutes(valid_time_start);
}

std::string HFBlePWDataModel::valid_time_end_format() const {
    return shanghaiMinutes(valid_time_end);
}

std::string HFBlePWDataModel::valid_time_left() const {
    // The clock counts microseconds, so dividing by 1000.0 gives milliseconds and keeps the
    // fraction.
    const double now = static_cast<double>(platform::phone_clock::now()) / 1000.0;
    const auto end = reply_field::millis(valid_time_end);
    // This "0" makes a password without a readable end count as expired; expiredText then finds no
    // moment either, so the snapshot becomes an empty text.
    if (!end) return "0";
    const double left = static_cast<double>(*end) - now;
    return textForm(nlohmann::json(left)).value_or("0");
}

bool HFBlePWDataModel::getExpiredStatus() const {
    return integerValue(valid_time_left()) < 1;
}

void HFBlePWDataModel::resetTimeDes() {
    // The clock is read once for the test and again for the text. Should the end pass in between,
    // remainingText turns the negative remainder into "剩余 0分钟".
    valid_time_des_ = getExpiredStatus()
                          ? PasswordTimeTexts::expiredText(valid_time_end)
                          : PasswordTimeTexts::remainingText(platform::text::doubleValue(valid_time_left()));
}

// --- HFOneTimePWDataModel

BaseModel::FieldList HFOneTimePWDataModel::ownFields() {
    using M = HFOneTimePWDataModel;
    return {textField<M>("Id", &M::Id),
            textField<M>("lock_id", &M::lock_id),
            textField<M>("user_id", &M::user_id),
            textField<M>("user_name", &M::user_name),
            textField<M>("user_mobile", &M::user_mobile),
            textField<M>("op_time", &M::op_time),
            textField<M>("valid_time_end", &M::valid_time_end),
            textField<M>("expired_status", &M::expired_status),
            textField<M>("valid_time_left", &M::valid_time_left),
            textField<M>("valid_time_des", &M::valid_time_des)};
}

void HFOneTimePWDataModel::setValuesForKeys(const nlohmann::json& dictionary) {
    BaseModel::setValuesForKeys(dictionary);
    if (!dictionary.is_object()) return;
    // Runs after the base fill, so "id" wins over a value the base stored in Id; without an "id"
    // key, Id stays as it was.
    if (auto it = dictionary.find("id"); it != dictionary.end()) Id = textForm(*it);
}

void HFOneTimePWDataModel::resetTimeDes() {
    // An absent or non-numeric status reads as 0 and therefore takes the expired branch, whatever
    // valid_time_left says.
    if (integerValue(expired_status) <= 0) {
        valid_time_des = PasswordTimeTexts::expiredText(valid_time_end);
    } else {
        // A valid_time_left of "5400000" gives "剩余 1小时30分钟".
        valid_time_des =
            PasswordTimeTexts::remainingText(platform::text::doubleValue(valid_time_left.value_or("")));
    }
}
