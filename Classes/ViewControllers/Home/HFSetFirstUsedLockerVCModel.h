#pragma once
// Sends the user's choice of the first-used lock (or its removal) to the lock service.

#include <functional>
#include <string>

#include "Classes/Core/BaseVCModel.h"
#include "Platform/Foundation/Result.h"

class HFSetFirstUsedLockerVCModel : public BaseVCModel {
  public:
    static constexpr const char* kSetURL = "%@lock/fav_lock_set.do";
    static constexpr const char* kOpSet = "0";
    static constexpr const char* kOpClear = "1";

    // Done, or the judged failure; without a lock id, an operation or a session nothing is sent and
    // the failure is no judged one.
    void requestForSetFirstUsedLockerWithLock_id(const std::string& lockId, const std::string& opType,
                                                 std::function<void(platform::Status)> finish);
};
