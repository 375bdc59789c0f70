#pragma once
// The rows of the lock service's record lists: one unlock record ("%@lock/open_lock_his_list.do")
// and one pushed message ("%@lock/push_msg_list.do"). Both carry the date, time and weekday of
// their moment in Asia/Shanghai, which the lists group and show by day.

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/Core/Models/LockRecords.h"

// The moment of a record (`op_time`, milliseconds since 1970 as text) and what the lists show of it.
class HFRecordTime {
  public:
    virtual ~HFRecordTime() = default;
    // The service's id of the row, which names it in a list (none without one).
    virtual OptText rowId() const { return std::nullopt; }

    // Stores the text and derives the date, time and weekday from one and the same instant, so the
    // weekday always belongs to the date text.
    void setOp_time(OptText value);
    const OptText& op_time() const { return op_time_; }

    // The instant op_time ÷ 1000 seconds after 1970 in the pattern, in Asia/Shanghai; empty when
    // op_time is not a number of milliseconds (absent, "", "2026/12/15 08:00:00").
    std::string op_time_DescriptionForDateFormat(const std::string& pattern) const;
    // "yyyy-MM-dd" and "HH:mm" in Asia/Shanghai; empty while op_time is not a number of milliseconds.
    const std::string& op_dateString() const { return op_dateString_; }
    const std::string& op_timeString() const { return op_timeString_; }
    // Monday 1 … Sunday 7; 0 while op_time is not a number of milliseconds.
    std::int64_t op_weekType() const { return op_weekType_; }
    // "星期一" … "星期日", kept once worked out; empty for weekday 0.
    std::string op_weekString();
    // The same weekday and less than a day apart (whole seconds); never for a moment that cannot be read.
    bool isSameDayWith(const HFRecordTime& other) const;

    // The leading decimal number of a text (sign, digits, fraction, exponent);
    // 0 for an absent, non-numeric or non-finite text.
    static double doubleValue(const OptText& text);

  private:
    OptText op_time_;
    std::string op_dateString_, op_timeString_, op_weekString_;
    std::int64_t op_weekType_ = 0;
};

// One unlock record as the service lists it.
class HFUnlockHistoryRequestModel : public ModelOf<HFUnlockHistoryRequestModel>, public HFRecordTime {
  public:
    static constexpr const char* kClassName = "HFUnlockHistoryRequestModel";
    static FieldList ownFields();

    // The row's "id", apart from the fields (they are filled by their exact names: "id" is not `Id`).
    OptText rowId() const override { return rowId_; }
    void setRowId(OptText id) { rowId_ = std::move(id); }

    // The text of the way the door was opened: 0 "App开锁" … 6 "物理钥匙开门" (an absent or
    // non-numeric op_way reads 0); any other number gives the text last set (empty when none).
    std::string op_way_Description();
    void setOp_way_Description(OptText value) { op_way_Description_ = std::move(value); }

    OptText created_by;
    OptText created_time;
    OptText descriptionString;
    OptText Id;
    OptText last_updated_by;
    OptText last_updated_time;
    OptText lock_no;
    OptText op_rlt;
    OptText op_way;
    OptText op_type;
    OptText pwd_no;
    OptText user_account;
    OptText user_mobile;
    OptText user_name;

  private:
    OptText op_way_Description_;
    OptText rowId_;
};
using HFUnlockHistoryRequestModelPtr = std::shared_ptr<HFUnlockHistoryRequestModel>;

// One message the service pushed about a lock.
class HFPushMeassageDataModel : public ModelOf<HFPushMeassageDataModel>, public HFRecordTime {
  public:
    static constexpr const char* kClassName = "HFPushMeassageDataModel";
    static FieldList ownFields();

    // The base fill, then "id" also fills ID.
    void setValuesForKeys(const nlohmann::json& dictionary) override;
    OptText rowId() const override { return ID; }

    // Stores the text and sets message_type to its integer value (0 when it has none).
    void setType(OptText value);
    const OptText& type() const { return type_; }
    std::int64_t message_type() const { return message_type_; }
    // The display text of the type: 0 "多次密码错误" … 13 "清除所有过期用户"; 6, 8, other numbers and
    // a message without a type (absent, blank or not a number) have none.
    std::string message_type_description();

    OptText msg;
    OptText user_id;
    OptText ID;
    OptText last_updated_time;
    OptText lock_id;

  private:
    OptText type_;
    std::int64_t message_type_ = 0;
    bool hasType_ = false;
    OptText message_type_description_;
};
using HFPushMeassageDataModelPtr = std::shared_ptr<HFPushMeassageDataModel>;
