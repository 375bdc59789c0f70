#include "Classes/ViewControllers/Home/HFLockersListVCModel.h"

#include "Classes/Core/Network/ReplyText.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Store/LockerTables.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {

// The cache follows the plain listing only: its first page replaces the table, later pages add
// or update their locks by id; a keyword search never touches it.
void updateCache(const json& params, const LockerList& rows) {
    if (params.contains("keyword")) return;
    const auto page = BaseModel::integerValue(server_reply::textOf(params, "current_page"));
    HFUserLockersListDB table;
    if (page <= 1) {
        table.createDataBase();
        table.deleteTable();
    }
    table.createDataBase();
    for (const auto& row : rows) table.updateLockerInfoWithEntity(*row);
}

// A key window that cannot be read would be taken for a key that has ended.
reply_field::Read lockRows(const json& reply) {
    return reply_field::withTimes(list_request::rowsOf(reply), "data.rows", reply_field::keyWindow());
}

}  // namespace

std::optional<json> HFLockersListVCModel::pageParams(std::int64_t page, std::int64_t pageSize) {
    auto token = SaveUserDataHelp::storedToken();
    if (!token) return std::nullopt;
    return json{{"access_token", *token},
                {"current_page", std::to_string(page)},
                {"page_size", std::to_string(std::max(pageSize, kMinPageSize))}};
}

void HFLockersListVCModel::getCurrentUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                                            std::function<void(LockerList)> finish) {
    getCurrentUserLockersListForPage(page, pageSize, [finish](LockerList rows, bool) {
        if (finish) finish(std::move(rows));
    });
}

void HFLockersListVCModel::getCurrentUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                                            std::function<void(LockerList, bool)> finish) {
    auto params = pageParams(page, pageSize);
    // Without a session there is nothing to ask for, and the cache belongs to a signed-in user.
    if (!params) {
        if (finish) finish({}, true);
        return;
    }
    requestForLockListParam(*params, [finish](platform::Result<LockerList> rows) {
        if (rows) {
            if (finish) finish(std::move(*rows), false);
            return;
        }
        // A lost session shows nothing of its account: the cache is for an unreachable service.
        if (finish) finish(service::sessionLost(rows.error()) ? LockerList{} : getLockersListFromDB(), true);
    });
}

void HFLockersListVCModel::searchUserLockersListForPage(
    std::int64_t page, std::int64_t pageSize, const std::optional<std::string>& keyword,
    std::function<void(std::optional<LockerList>)> finish) {
    auto params = pageParams(page, pageSize);
    if (!keyword || keyword->empty()) {
        if (finish) finish(std::nullopt);
        return;
    }
    if (!params) {
        if (finish) finish(LockerList{});
        return;
    }
    (*params)["keyword"] = *keyword;
    requestForLockListParam(*params, [finish](platform::Result<LockerList> rows) {
        if (finish) finish(rows.valueOr(LockerList{}));
    });
}

LockerList HFLockersListVCModel::getLockersListFromDB() {
    HFUserLockersListDB table;
    table.createDataBase();
    return table.getLockersInStoredOrder();
}

void HFLockersListVCModel::requestForLockListParam(
    const json& params, std::function<void(platform::Result<LockerList>)> finish) {
    const auto url = serviceURL(kListURL);
    list_request::requestRows(*this, url, params,
                              [params, finish](platform::Result<json> entries) {
                                  if (!entries) {
                                      if (finish) finish(platform::Failure{entries.error()});
                                      return;
                                  }
                                  auto rows = list_request::modelsOf<HFUserLockerModel>(*entries);
                                  updateCache(params, rows);
                                  if (finish) finish(std::move(rows));
                              },
                              lockRows);
}
