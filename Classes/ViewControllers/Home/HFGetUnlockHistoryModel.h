#pragma once
// The unlock-record list's page model: one page of a lock's records from the server, as the
// records the lists show.

#include <memory>
#include <optional>
#include <vector>

#include "Classes/Core/Models/RecordListModels.h"
#include "Classes/Domain/GetUnlockHistoryModel.h"

class HFGetUnlockHistoryModel : public GetUnlockHistoryModel {
  public:
    static constexpr const char* kClassName = "HFGetUnlockHistoryModel";
    using Records = std::vector<HFUnlockHistoryRequestModelPtr>;
    // (the records, or none; the judged result — code 1000 on success — or the transport error).
    using Finish = std::function<void(std::optional<Records> records, platform::ErrorPtr error)>;

    static std::shared_ptr<HFGetUnlockHistoryModel> create() {
        return std::shared_ptr<HFGetUnlockHistoryModel>(new HFGetUnlockHistoryModel);
    }

    // The page of the inherited request. On success the records of "data"."rows" in the server's order
    // (an empty list when "data" has no rows, none when "data" is empty or missing); on a failure
    // none, after the server's message was shown (not for a failed request); without a reply
    // dictionary none and the transport error.
    void hfReadOpenListFromServersForLockID(const std::string& lockId, std::int64_t start, std::int64_t end,
                                            std::int32_t currentPage, std::int32_t pageSize, Finish finish);
    // The records of the "data" dictionary's "rows", each filled from its row by exact key names.
    static Records hfParseDataToModel(const nlohmann::json& data);

  protected:
    HFGetUnlockHistoryModel() { backForFinish = false; }
};
using HFGetUnlockHistoryModelPtr = std::shared_ptr<HFGetUnlockHistoryModel>;
