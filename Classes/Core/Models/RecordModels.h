#pragma once
// Records that wait for the server or that the phone measured: the clear-records command of a
// lock and one timed unlock attempt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Core/Models/LockRecords.h"

// One unlock record read from a lock (or made after an opening by the application).
class UnlockHistoryModel : public ModelOf<UnlockHistoryModel> {
  public:
    static constexpr const char* kClassName = "UnlockHistoryModel";
    static constexpr int kNotSet = 255;
    static FieldList ownFields();

    // 0 "App开门", 1 "按键密码开门", 2 "一次性密码开门", 4 "时效密码开门"; any other type gives the text
    // last set (absent unless set).
    const OptText& unlockerTypeText();
    // unlockTime as "yyyy-MM-dd HH:mm:ss" in the device's time zone.
    std::string unlockTimeText() const;
    // The slot as "0x%.4x" (at least four hex digits; a negative slot shows all eight), or the
    // user id for an opening by the application (type 0).
    OptText lockerPosText() const;
    // Who the application opened for (type 0): the user id, or none when the row names nobody (no
    // id, an empty one, or the null text).
    OptText openerId() const;

    std::int32_t Id = 0;  // row number
    OptText lockerId;
    std::int32_t unlockerType = kNotSet;
    std::int16_t lockerPos = kNotSet;
    std::int64_t unlockTime = 0;  // seconds since 1970
    OptText userId;
    OptText typeText;  // what unlockerTypeText() last gave or was set to
};

// The command that clears a lock's record memory once its records have been uploaded.
class HFUnlockHisClearModel : public ModelOf<HFUnlockHisClearModel> {
  public:
    static constexpr const char* kClassName = "HFUnlockHisClearModel";
    static FieldList ownFields();

    OptText lock_id;
    OptText base64DataString;
};

// One timed unlock attempt; times are milliseconds since 1970.
struct BLTCUnlockTestModel {
    std::uint64_t ID = 0;
    double startTimeInterval = 0;
    double endTimeInterval = 0;
    double totalTimeInterval = 0;
    double startConnectTimeInterval = 0;  // not stored
    double endConnectTimeInterval = 0;    // -1 when the connection failed; not stored
    double connectTimeInterval = 0;
    bool status = false;
    std::string statusMessage;

    // The field of that property name as text: numbers in plain decimal (whole numbers without a
    // fraction), `status` as "1" or "0"; absent for a name that is no field.
    std::optional<std::string> textValue(const std::string& property) const;

    // The column titles of the test-data page, in order.
    static std::vector<std::string> propertys() {
        return {"ID",     "startTimeInterval", "endTimeInterval", "totalTimeInterval", "connectTimeInterval",
                "status", "statusMessage"};
    }
};
