#pragma once
// Records that wait for the server or that the phone measured: the clear-records command of a
// lock and one timed unlock attempt.

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/Core/Models/LockRecords.h"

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

    // The column titles of the test-data page, in order.
    static std::vector<std::string> propertys() {
        return {"ID",     "startTimeInterval", "endTimeInterval", "totalTimeInterval", "connectTimeInterval",
                "status", "statusMessage"};
    }
};
