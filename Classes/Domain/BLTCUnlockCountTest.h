#pragma once
// Times every opening of a lock: start, the connection attempt, the end and its message. One record
// is open at a time; the end stores it as one row of "UnlockTestTableName" for the hidden test
// screens. Calls other than the start are ignored while no record is open.

#include <memory>
#include <optional>
#include <string>

#include "Classes/Core/Models/RecordModels.h"

class BLTCUnlockCountTest {
  public:
    // Posted once a closed record is stored.
    static constexpr const char* kStoredNotification = "BLTCUnlockCountTestStored";
    static std::shared_ptr<BLTCUnlockCountTest> sharedInstance();

    // Drops an open record unstored and opens a new one; the number names it for `isOpen`.
    unsigned startUnlockCount();
    // Whether the record the start numbered is still the open one.
    bool isOpen(unsigned record) const { return current_ && record == started_; }
    void beginConnect();
    // A failed connection is noted as -1.
    void finishConnectForStatus(bool ok);
    // Closes and stores the open record.
    void endUnlocCountForStatus(bool ok, const std::string& errorMessage);

    const std::optional<BLTCUnlockTestModel>& currentTestModel() const { return current_; }

  private:
    std::optional<BLTCUnlockTestModel> current_;
    unsigned started_ = 0;
};
