/*
 * Reads one page of a lock's unlock records from the server and hands it on as model objects or a
 * failure. Both reads run through one request: the plain one wraps the paged one and drops the
 * list's total. The reply passes a judging adapter first, and rows are parsed only when that gives
 * an object.
 */
#include "Classes/ViewControllers/Home/HFGetUnlockHistoryModel.h"

#include "Classes/Domain/RecordPageRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFGetUnlockHistoryModel::hfReadOpenListFromServersForLockID(const std::string& lockId,
                                                                 std::int64_t start, std::int64_t end,
                                                                 std::int32_t currentPage,
                                                                 std::int32_t pageSize, Finish finish) {
    // An empty finish is noticed only when the page arrives, so the request is sent all the same.
    hfReadOpenListPage(lockId, start, end, currentPage, pageSize,
                       [finish = std::move(finish)](RecordPage page) {
                           if (finish) finish(std::move(page).result());
                       });
}

void HFGetUnlockHistoryModel::hfReadOpenListPage(const std::string& lockId, std::int64_t start,
                                                 std::int64_t end, std::int32_t currentPage,
                                                 std::int32_t pageSize,
                                                 std::function<void(RecordPage)> finish) {
    // The adapter gets the model weakly and the block captures just the caller's finish, so
    // nothing built here keeps the model alive while the request runs.
    requestOpenListFromServersForLockID(
        lockId, start, end, currentPage, pageSize,
        record_page::judgedData(
            weakAs<HFGetUnlockHistoryModel>(), serviceURL(kOpenListURL),
            [finish = std::move(finish)](platform::Result<json> data) {
                if (!finish) return;
                if (!data) return finish(RecordPage::failed(data.error()));
                // Nothing was judged: the model went, or the request was not answered.
                if (!data->is_object()) return finish(RecordPage::failed(platform::quietError("no records")));
                finish({hfParseDataToModel(*data), paged_list::totalOf(*data), nullptr});
            },
            pageData));
}

HFGetUnlockHistoryModel::Records HFGetUnlockHistoryModel::hfParseDataToModel(const json& data) {
    Records records;
    // The "contains" test must come before the lookup, because reading a missing key of a const
    // json is undefined. The caller gets an empty list, the same as for a page with no rows.
    if (!data.is_object() || !data.contains("rows") || !data["rows"].is_array()) return records;
    for (const auto& row : data["rows"]) {
        auto record = std::make_shared<HFUnlockHistoryRequestModel>();
        // The request layer has taken the null values out already.
        record->setValuesForKeys(row);
        // A row without an "id" is still added, so the list keeps the server's count and order.
        if (row.is_object() && row.contains("id")) record->setRowId(BaseModel::textForm(row["id"]));
        records.push_back(std::move(record));
    }
    return records;
}
