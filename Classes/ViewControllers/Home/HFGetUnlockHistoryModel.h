#pragma once
// The unlock-record list's page model: one page of a lock's records from the server, as the
// records the lists show.

#include <memory>
#include <optional>
#include <vector>

#include "Classes/Core/Models/RecordListModels.h"
#include "Classes/Domain/GetUnlockHistoryModel.h"
#include "Classes/Domain/PagedList.h"

class HFGetUnlockHistoryModel : public GetUnlockHistoryModel {
  public:
    static constexpr const char* kClassName = "HFGetUnlockHistoryModel";
    using Records = std::vector<HFUnlockHistoryRequestModelPtr>;
    // The page's records, or the judged failure or transport error (a success without readable rows
    // fails as a reply that is not JSON); a quiet failure when the request was cancelled.
    using Finish = std::function<void(platform::Result<Records> records)>;

    static std::shared_ptr<HFGetUnlockHistoryModel> create() {
        return std::shared_ptr<HFGetUnlockHistoryModel>(new HFGetUnlockHistoryModel);
    }

    // The page of the inherited request. On success the records of "data"."rows" in the server's order;
    // on a failure the judged result, after the server's message was shown (not for a failed request);
    // without a reply dictionary the transport error.
    void hfReadOpenListFromServersForLockID(const std::string& lockId, std::int64_t start, std::int64_t end,
                                            std::int32_t currentPage, std::int32_t pageSize, Finish finish);
    // The same page with the list's total (the failure in its place, no records).
    using RecordPage = paged_list::Page<HFUnlockHistoryRequestModelPtr>;
    void hfReadOpenListPage(const std::string& lockId, std::int64_t start, std::int64_t end,
                            std::int32_t currentPage, std::int32_t pageSize,
                            std::function<void(RecordPage)> finish);
    // The records of the "data" dictionary's "rows", each filled from its row by exact key names, and
    // named in the list by the row's "id" (`rowId`).
    static Records hfParseDataToModel(const nlohmann::json& data);

  protected:
    HFGetUnlockHistoryModel() { backForFinish = false; }
};
using HFGetUnlockHistoryModelPtr = std::shared_ptr<HFGetUnlockHistoryModel>;
