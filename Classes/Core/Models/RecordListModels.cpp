/*
 * Fills unlock records and pushed messages and derives their display texts. Both models inherit
 * HFRecordTime, and their op_time field is written through setOp_time, which refreshes the date,
 * time and weekday together. Those derived values let isSameDayWith group rows by day. Weekday,
 * opening-way and message-type texts are looked up in tables when asked for, with the index
 * checked first.
 */
#include "Classes/Core/Models/RecordListModels.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "Classes/Core/Network/ReplyFields.h"
#include "Platform/Foundation/Date.h"
#include "Utils/HFTimeHelper.h"

namespace {

// Indexed by op_weekType minus 1, so the order must stay Monday to Sunday.
const char* const kWeekdays[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};

// The position is the op_way number, 0 to 6; a new entry also needs the upper bound in
// op_way_Description raised.
const char* const kOpenWays[] = {"App开锁",      "自定义密码开门", "一次性密码开锁", "远程开门",
                                 "时效密码开锁", "门禁卡开门",     "物理钥匙开门"};

// Message types 0 … 13; null where a type has no text.
const char* const kMessageTypes[] = {
    "多次密码错误", "暴力撬锁",     "低电量",           "门未关好",        "多日未开锁",
    "门锁断网",     nullptr,        "解除用户授权",     nullptr,           "解除门卡授权",
    "成员退出",     "门锁钥匙开门", "安全模式异常开锁", "清除所有过期用户"};

// Milliseconds as a moment, kept inside the range the clock's 64-bit microseconds can hold.
platform::Micros momentOfMillis(double millis) {
    const double micros = millis * 1000.0;
    // Just below the 64-bit maximum of about 9.22e18, so the casts below stay defined.
    constexpr double kLimit = 9.0e18;
    if (micros >= kLimit) return static_cast<platform::Micros>(kLimit);
    if (micros <= -kLimit) return static_cast<platform::Micros>(-kLimit);
    return static_cast<platform::Micros>(micros);
}

// A leading integer with at least one digit.
bool hasLeadingInteger(const OptText& text) {
    if (!text) return false;
    std::size_t i = 0;
    const auto& s = *text;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // " -3x" passes, while an empty text, "-" and "abc" do not.
    return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

// The moment's field of a record model, reached through the model's own type.
template <class M>
BaseModel::Field opTimeField() {
    // op_time lives in HFRecordTime, which BaseModel knows nothing of, so the accessors cast down
    // to M. The cast is unchecked: the field may only be used on an object that really is an M.
    // Writing through setOp_time keeps the derived texts in step.
    return {
        "op_time", BaseModel::kTextType,
        [](const BaseModel& m) -> nlohmann::json {
            const auto& v = static_cast<const M&>(m).op_time();
            return v ? nlohmann::json(*v) : nlohmann::json();
        },
        [](BaseModel& m, const nlohmann::json& v) { static_cast<M&>(m).setOp_time(BaseModel::textForm(v)); }};
}

}  // namespace

// --- HFRecordTime

double HFRecordTime::doubleValue(const OptText& text) {
    if (!text) return 0;
    const auto& s = *text;
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // Only a plain decimal: no hexadecimal, "inf" or "nan" forms.
    std::size_t j = i;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // A lone "." gets through, but strtod finds no number in it and returns 0.
    if (j >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) return 0;
    // strtod would read "0x10" as 16; here it counts as 0.
    if (s[j] == '0' && j + 1 < s.size() && (s[j + 1] == 'x' || s[j + 1] == 'X')) return 0;
    const double value = std::strtod(s.c_str() + i, nullptr);
    // An exponent too large for a double, as in "1e999", comes back as infinity and is turned into
    // 0.
    return std::isfinite(value) ? value : 0;
}

void HFRecordTime::setOp_time(OptText value) {
    // Must be stored before anything else, because the formatting calls below read op_time_ and
    // not the argument.
    op_time_ = std::move(value);
    // op_weekString keeps its text once it is worked out, so without this the weekday of the
    // previous moment would survive.
    op_weekString_.clear();
    // A moment that cannot be read has no day, time or weekday: it is not filed under 1970.
    if (!reply_field::millis(op_time_)) {
        op_dateString_.clear();
        op_timeString_.clear();
        op_weekType_ = 0;
        return;
    }
    // For "1700000000000" the date is "2023-11-15", the time "06:13" and the weekday 3.
    op_dateString_ = op_time_DescriptionForDateFormat("yyyy-MM-dd");
    op_timeString_ = op_time_DescriptionForDateFormat("HH:mm");
    op_weekType_ = HFTimeHelper::weekdayIntegerFromDate(momentOfMillis(doubleValue(op_time_)));
}

std::string HFRecordTime::op_time_DescriptionForDateFormat(const std::string& pattern) const {
    if (!reply_field::millis(op_time_)) return {};
    return platform::date::format(momentOfMillis(doubleValue(op_time_)), pattern, platform::date::kShanghai);
}

std::string HFRecordTime::op_weekString() {
    // The bounds protect the table index; weekday 0 falls through and returns the cleared text.
    if (op_weekString_.empty() && op_weekType_ >= 1 && op_weekType_ <= 7) {
        op_weekString_ = kWeekdays[op_weekType_ - 1];
    }
    return op_weekString_;
}

bool HFRecordTime::isSameDayWith(const HFRecordTime& other) const {
    // Neither test is enough alone. Monday 23:00 and Tuesday 01:00 are two hours apart but differ
    // in weekday; two Mondays a week apart share the weekday but fail the limit of 86400 seconds.
    if (op_weekType_ != other.op_weekType_) return false;
    const auto mine = reply_field::millis(op_time_), theirs = reply_field::millis(other.op_time_);
    // Two unreadable moments both have weekday 0 and pass the test above, so they must be turned
    // away here.
    if (!mine || !theirs) return false;
    const auto a = *mine / 1000;
    const auto b = *theirs / 1000;
    // Differences of far-apart clamped values cannot overflow: compare in double.
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) < 86400;
}

// --- HFUnlockHistoryRequestModel

BaseModel::FieldList HFUnlockHistoryRequestModel::ownFields() {
    using M = HFUnlockHistoryRequestModel;
    // The row's own id is not in this table; it arrives through setRowId.
    return {textField("created_by", &M::created_by),
            textField("created_time", &M::created_time),
            textField("descriptionString", &M::descriptionString),
            textField("Id", &M::Id),
            textField("last_updated_by", &M::last_updated_by),
            textField("last_updated_time", &M::last_updated_time),
            textField("lock_no", &M::lock_no),
            textField("op_rlt", &M::op_rlt),
            opTimeField<M>(),
            textField("op_way", &M::op_way),
            textField<M>("op_way_Description", &M::op_way_Description_, &M::setOp_way_Description),
            textField("op_type", &M::op_type),
            textField("pwd_no", &M::pwd_no),
            textField("user_account", &M::user_account),
            textField("user_mobile", &M::user_mobile),
            textField("user_name", &M::user_name)};
}

std::string HFUnlockHistoryRequestModel::op_way_Description() {
    const auto way = integerValue(op_way);
    // A known number overwrites any text set before: op_way "3" gives "远程开门". The bounds match the
    // seven entries of kOpenWays.
    if (way >= 0 && way <= 6) op_way_Description_ = kOpenWays[way];
    return op_way_Description_.value_or("");
}

// --- HFPushMeassageDataModel

BaseModel::FieldList HFPushMeassageDataModel::ownFields() {
    using M = HFPushMeassageDataModel;
    return {textField("msg", &M::msg),
            opTimeField<M>(),
            textField("user_id", &M::user_id),
            textField("ID", &M::ID),
            textField("last_updated_time", &M::last_updated_time),
            textField("lock_id", &M::lock_id),
            textField<M>("type", &M::type_, &M::setType)};
}

void HFPushMeassageDataModel::setValuesForKeys(const nlohmann::json& dictionary) {
    BaseModel::setValuesForKeys(dictionary);
    // Comes after the base fill so that "id" decides ID, which rowId returns.
    if (dictionary.is_object() && dictionary.contains("id")) ID = textForm(dictionary["id"]);
}

void HFPushMeassageDataModel::setType(OptText value) {
    type_ = std::move(value);
    message_type_ = integerValue(type_);
    // message_type_ is 0 both for "0" and for a text without a number; this flag tells the two
    // apart.
    hasType_ = hasLeadingInteger(type_);
}

std::string HFPushMeassageDataModel::message_type_description() {
    // A message without a type is not shown as the type numbered 0.
    if (hasType_ && message_type_ >= 0 && message_type_ <= 13 && kMessageTypes[message_type_]) {
        // The null test in the condition matters for types 6 and 8, as building a string from a
        // null pointer is undefined.
        message_type_description_ = kMessageTypes[message_type_];
    }
    return message_type_description_.value_or("");
}
