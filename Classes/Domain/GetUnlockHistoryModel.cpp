/*
 * Fetches one page of a lock's opening records and turns its rows into record objects. The raw
 * request hands back the service's answer; the reading variant wraps it, has the answer judged,
 * then checks the page's shape and only then parses it. Failures of each stage reach the same
 * finish callback, so a caller handles one result.
 */
#include "Classes/Domain/GetUnlockHistoryModel.h"

#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Domain/RecordPageRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

void GetUnlockHistoryModel::requestOpenListFromServersForLockID(const std::string& lockId, std::int64_t start,
                                                                std::int64_t end, std::int32_t currentPage,
                                                                std::int32_t pageSize, RawFinish finish) {
    const auto token = SaveUserDataHelp::storedToken();
    // Without a session nothing is sent and the error is delivered before this method returns. In
    // the reading variant it passes through the same judging as a failed request.
    if (!token) {
        if (finish) finish(record_page::noSessionError());
        return;
    }
    json params = {{"access_token", *token}, {"lock_id", lockId},           {"search_time_start", start},
                   {"search_time_end", end}, {"current_page", currentPage}, {"page_size", pageSize}};
    record_page::send(*this, serviceURL(kOpenListURL), params, std::move(finish));
}

void GetUnlockHistoryModel::readOpenListFromServersForLockID(const std::string& lockId, std::int64_t start,
                                                             std::int64_t end, std::int32_t currentPage,
                                                             std::int32_t pageSize, ListFinish finish) {
    auto weak = weakAs<GetUnlockHistoryModel>();
    requestOpenListFromServersForLockID(
        lockId, start, end, currentPage, pageSize,
        [weak, finish = std::move(finish)](service::Answer reply) {
            auto self = weak.lock();
            // When the model is gone the answer is dropped and `finish` is not called.
            if (!self) return;
            // A request without a usable answer is judged too: the caller gets the judged failure.
            const json body = reply && reply->is_object() ? *reply : json::object();
            const auto transportError = platform::reasonOf(reply);
            // Judged before `finish` is looked at, so judging happens even when the caller wants
            // no result.
            auto result = record_page::judge(*self, body, serviceURL(kOpenListURL), transportError);
            if (!finish) return;
            if (!result->isSuccess()) return finish(platform::Failure{result});
            // Reached only after a successful judgement. It checks the rows before they are
            // parsed, so one row without a readable op_time fails the whole page instead of being
            // skipped.
            const auto data = reply_field::read(serviceURL(kOpenListURL), body, pageData);
            if (!data) return finish(platform::Failure{data.error()});
            finish(parseDataToModel((*data)["rows"]));
        });
}

reply_field::Read GetUnlockHistoryModel::pageData(const json& reply) {
    // A record without its moment could only be filed under a day it did not happen on.
    return reply_field::dataWithRows(reply, reply_field::requiredTimes({"op_time"}));
}

std::vector<std::shared_ptr<UnlockHistoryModel>> GetUnlockHistoryModel::parseDataToModel(const json& rows) {
    std::vector<std::shared_ptr<UnlockHistoryModel>> out;
    if (!rows.is_array()) return out;
    for (const auto& row : rows) {
        auto record = std::make_shared<UnlockHistoryModel>();
        if (row.is_object()) {
            // The service's moment is in milliseconds and the record keeps seconds: 90000 becomes
            // 90. An absent or unreadable value leaves the record's default.
            if (auto millis = row.contains("op_time") ? reply_field::millis(row["op_time"]) : std::nullopt)
                record->unlockTime = *millis / 1000;
            if (row.contains("op_way"))
                record->unlockerType =
                    static_cast<std::int32_t>(BaseModel::integerValue(BaseModel::textForm(row["op_way"])));
            if (row.contains("pwd_no"))
                record->lockerPos =
                    static_cast<std::int16_t>(BaseModel::integerValue(BaseModel::textForm(row["pwd_no"])));
        }
        // Added even when the row is no object, so the result has one record per row, in the
        // service's order.
        out.push_back(std::move(record));
    }
    return out;
}
