#pragma once
// A lock's unlock records between the lock, the phone and the server. This part holds the server's
// list of a lock's records, page by page; reading the records from the lock over the link and
// uploading them come with the unlock follow-up and live beside it in this class.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Ble/BaseCMDVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Models/RecordModels.h"
#include "Platform/Foundation/Error.h"

class GetUnlockHistoryModel : public BaseCMDVCModel {
  public:
    static constexpr const char* kOpenListURL = "%@lock/open_lock_his_list.do";
    static constexpr const char* kClassName = "GetUnlockHistoryModel";

    // (the reply dictionary, the transport error), unjudged.
    using RawFinish = std::function<void(std::optional<nlohmann::json> reply, platform::ErrorPtr error)>;
    // (the records, or none; the judged result, or the transport error).
    using ListFinish = std::function<void(std::optional<std::vector<std::shared_ptr<UnlockHistoryModel>>> list,
                                          platform::ErrorPtr error)>;

    static std::shared_ptr<GetUnlockHistoryModel> create() {
        return std::shared_ptr<GetUnlockHistoryModel>(new GetUnlockHistoryModel);
    }

    // The lock's server record (its `Id` keys the local rows) and its device.
    std::shared_ptr<MainDataModel> dataModel;
    BleDevicePtr locker;

    // One page of the server's list: POST "%@lock/open_lock_his_list.do" with "access_token" (the
    // stored "token"), "lock_id", "search_time_start", "search_time_end" (milliseconds, passed on),
    // "current_page" and "page_size". Without a stored token nothing is sent and the block gets
    // (none, a request error).
    void requestOpenListFromServersForLockID(const std::string& lockId, std::int64_t start, std::int64_t end,
                                             std::int32_t currentPage, std::int32_t pageSize, RawFinish finish);
    // The same page judged (op_type "0"): the records of "data"."rows" (none without rows) and the
    // judged result; the server's message is shown on a failure other than a failed request.
    void readOpenListFromServersForLockID(const std::string& lockId, std::int64_t start, std::int64_t end,
                                          std::int32_t currentPage, std::int32_t pageSize, ListFinish finish);
    // One local-style record per row: its time (op_time, milliseconds → seconds), way (op_way) and
    // slot (pwd_no); absent values stay unset.
    static std::vector<std::shared_ptr<UnlockHistoryModel>> parseDataToModel(const nlohmann::json& rows);

  protected:
    GetUnlockHistoryModel() = default;
};
using GetUnlockHistoryModelPtr = std::shared_ptr<GetUnlockHistoryModel>;
