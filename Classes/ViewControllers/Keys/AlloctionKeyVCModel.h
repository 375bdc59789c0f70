#pragma once
// The locks on which the user may authorise others, for the lock choice: the server's list
// ("%@blm/lock/list.do", usage event "0106"), kept to the locks whose "allow_auth" is "Y", and the same
// of the stored older lock list when the server gives none. A picked lock becomes the current lock
// in the keys the send-key screen reads.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/LockRecords.h"

class AlloctionKeyVCModel : public BaseVCModel {
  public:
    static constexpr const char* kListPath = "%@blm/lock/list.do";

    // The reply's "data"."rows" after a success, none after a failure (whose message the screen shows).
    using RowsHandler = std::function<void(std::optional<nlohmann::json> rows)>;
    void gainLockListMassageWithDic(const nlohmann::json& params, RowsHandler finish);
    // The "Y" locks among the rows, in order; nothing for anything but an array.
    static std::vector<std::shared_ptr<MainDataModel>> parsegainLockListMassageWithData(
        const std::optional<nlohmann::json>& rows);
    // The "Y" locks of the stored older lock list, highest id first.
    static std::vector<std::shared_ptr<MainDataModel>> storedLocks();
    // Makes the lock the current one as the older lock list does ("lock_id", "allow_auth", "status",
    // "lockerStratTime", "lockerEndTime", its names and "lock_no"), without the previous lock's address.
    static void saveCurrentLock(const MainDataModel& lock);
    // Stores the lock and pushes the send-key screen (type 1) on the navigation controller that holds
    // the side-drawer container of the model's screen; outside a drawer nothing is pushed.
    void tableViewSelected(const std::shared_ptr<MainDataModel>& lock);
};
