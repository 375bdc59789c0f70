#include "Classes/ViewControllers/Home/HFGetUnlockHistoryModel.h"

#include "Classes/ViewControllers/Home/RecordPageRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void HFGetUnlockHistoryModel::hfReadOpenListFromServersForLockID(const std::string& lockId,
                                                                 std::int64_t start, std::int64_t end,
                                                                 std::int32_t currentPage,
                                                                 std::int32_t pageSize, Finish finish) {
    std::weak_ptr<HFGetUnlockHistoryModel> weak = weakSelf<HFGetUnlockHistoryModel>();
    requestOpenListFromServersForLockID(
        lockId, start, end, currentPage, pageSize,
        [weak, finish = std::move(finish)](std::optional<json> reply, platform::ErrorPtr error) {
            auto self = weak.lock();
            if (!self || !reply || !reply->is_object()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            auto result = record_page::judge(*self, *reply, serviceURL(kOpenListURL), error);
            std::optional<Records> records;
            if (result && result->isSuccess()) {
                const json data = reply->value("data", json());
                if (data.is_object() && !data.empty()) records = hfParseDataToModel(data);
            }
            if (finish) finish(std::move(records), result);
        });
}

HFGetUnlockHistoryModel::Records HFGetUnlockHistoryModel::hfParseDataToModel(const json& data) {
    Records records;
    if (!data.is_object() || !data.contains("rows") || !data["rows"].is_array()) return records;
    for (const auto& row : data["rows"]) {
        auto record = std::make_shared<HFUnlockHistoryRequestModel>();
        // The request layer has taken the null values out already.
        record->setValuesForKeys(row);
        records.push_back(std::move(record));
    }
    return records;
}
