#pragma once
// Keypad passwords as the lock service lists them: a lock's one-time or period password
// (HFBlePWDataModel, "%@pwd/list.do") and a row of its one-time password history
// (HFOneTimePWDataModel, "%@pwd/once_his_list.do"). Both are filled by setValuesForKeys, then
// resetTimeDes takes a snapshot of the remaining-time text that the lists show.

#include "Classes/Core/Models/LockRecords.h"

// The texts both records share. Times are milliseconds since 1970 as text.
class PasswordTimeTexts {
  public:
    // "剩余 2小时", "剩余 1小时30分钟", "剩余 0分钟", ... of remaining milliseconds rounded to minutes
    // (more than 30 leftover seconds round up); a negative remainder reads as none.
    static std::string remainingText(double millis);
    // The end in Asia/Shanghai: "yyyy-MM-dd" when its year (in the phone's zone) lies before the
    // current one, else "MM-dd/HH:mm"; empty for an end that is not a number of milliseconds.
    static std::string expiredText(const OptText& endMillis);
};

class HFBlePWDataModel : public ModelOf<HFBlePWDataModel> {
  public:
    static constexpr const char* kClassName = "HFBlePWDataModel";
    static FieldList ownFields();

    OptText lock_id;
    OptText pwd_type;  // for period passwords "3" the sender's text, "4" the server's
    OptText pwd_no;
    OptText name;
    OptText status;
    OptText valid_time_start;
    OptText valid_time_end;
    OptText pwd_user_id;
    OptText pwd_user_name;
    OptText pwd_user_mobile;
    OptText created_by;
    OptText created_by_name;
    OptText created_time;
    OptText show_text;

    // Computed from the phone's clock at every read.
    // "yyyy-MM-dd HH:mm" in Asia/Shanghai; empty for a time that is not a number of milliseconds.
    std::string valid_time_start_format() const;
    std::string valid_time_end_format() const;
    // The end minus now in milliseconds, as the decimal text of a floating value ("0" without an end).
    std::string valid_time_left() const;
    bool isExpired() const { return getExpiredStatus(); }
    // Fewer than one whole millisecond remains.
    bool getExpiredStatus() const;

    // The snapshot the lists show: the expired text, else the remaining time.
    void resetTimeDes();
    const OptText& valid_time_des() const { return valid_time_des_; }

  private:
    OptText valid_time_des_;
};

class HFOneTimePWDataModel : public ModelOf<HFOneTimePWDataModel> {
  public:
    static constexpr const char* kClassName = "HFOneTimePWDataModel";
    static FieldList ownFields();
    // Also copies "id" into `Id`.
    void setValuesForKeys(const nlohmann::json& dictionary) override;

    OptText Id;
    OptText lock_id;
    OptText user_id;
    OptText user_name;
    OptText user_mobile;
    OptText op_time;
    OptText valid_time_end;
    OptText expired_status;   // 1 or more: still valid
    OptText valid_time_left;  // milliseconds, as the server computed them
    OptText valid_time_des;

    // The expired text of the end, else the remaining time by the server's count (not the phone's
    // clock).
    void resetTimeDes();
};
