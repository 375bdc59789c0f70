/*
 * Gets the signed-in user's locks page by page and keeps a local copy of the plain listing. The
 * page calls, the keyword search and the pager's fetch function all run through getLockersPage,
 * which builds the form fields and passes them to requestLockPage. That method sends them, turns
 * the rows into models and writes the table before it hands the rows on. A failure travels back
 * the same way, and getLockersPage alone decides whether stored locks stand in for the page.
 * requestForLockListParam enters below that point, so its caller gets the bare failure.
 */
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
    // The test is for the field's presence, and getLockersPage adds the field just for a non-empty
    // keyword. A list asked for with an empty keyword is therefore cached like the plain one.
    if (params.contains("keyword")) return;
    // The page is read back from the text pageParams wrote: "1" becomes 1 and clears the table
    // first, while "2" becomes 2 and leaves the earlier pages' locks in place.
    const auto page = BaseModel::integerValue(server_reply::textOf(params, "current_page"));
    HFUserLockersListDB table;
    if (page <= 1) {
        table.createDataBase();
        table.deleteTable();
    }
    // Creating again here means the updates follow a create on both paths, also right after
    // deleteTable. A first page without rows writes nothing, so the old locks are gone by then.
    table.createDataBase();
    for (const auto& row : rows) table.updateLockerInfoWithEntity(*row);
}

// A key window that cannot be read would be taken for a key that has ended.
reply_field::Read lockRows(const json& reply) {
    return reply_field::withTimes(list_request::rowsOf(reply), "data.rows", reply_field::keyWindow());
}

}  // namespace

// The token is looked up on each call, so a page asked after a new login carries the new session.
std::optional<json> HFLockersListVCModel::pageParams(std::int64_t page, std::int64_t pageSize) {
    auto token = SaveUserDataHelp::storedToken();
    if (!token) return std::nullopt;
    // Numbers travel as text, and a small size is raised: 5 goes out as "10", 20 stays "20". The
    // page number is not converted, so page 2 with size 5 asks for page 2 of ten-row pages.
    return json{{"access_token", *token},
                {"current_page", std::to_string(page)},
                {"page_size", std::to_string(std::max(pageSize, kMinPageSize))}};
}

void HFLockersListVCModel::getCurrentUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                                            std::function<void(LockerList)> finish) {
    // The two-parameter lambda selects the overload that also reports failure; the flag is dropped
    // here, so this caller cannot tell cached rows from fresh ones.
    getCurrentUserLockersListForPage(page, pageSize, [finish](LockerList rows, bool) {
        if (finish) finish(std::move(rows));
    });
}

void HFLockersListVCModel::getCurrentUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                                            std::function<void(LockerList, bool)> finish) {
    getLockersPage(page, pageSize, std::nullopt, [finish](LockerPage got) {
        if (finish) finish(std::move(got.rows), got.failure != nullptr);
    });
}

// Holds the screen weakly, so a pager owned by that screen does not keep it alive through this
// function. If the screen has gone by the time a page is asked for, the request still goes out,
// with no screen set on the model.
HFLockersListVCModel::LockerPager::Fetch HFLockersListVCModel::pagesFor(
    std::weak_ptr<platform::ui::ViewController> screen, std::optional<std::string> keyword) {
    return [screen, keyword](std::int64_t page, std::int64_t size, double, LockerPager::Done done) {
        // The model lives just for this call. For that reason the reply callbacks below capture
        // values and not `this`; one that used the model would find it destroyed when the reply
        // comes later.
        HFLockersListVCModel model;
        if (auto shown = screen.lock()) model.setCurrentViewController(shown);
        model.getLockersPage(page, size, keyword, std::move(done));
    };
}

void HFLockersListVCModel::getLockersPage(std::int64_t page, std::int64_t pageSize,
                                          const std::optional<std::string>& keyword,
                                          std::function<void(LockerPage)> finish) {
    auto params = pageParams(page, pageSize);
    const bool search = keyword && !keyword->empty();
    // Without a session there is nothing to ask for, and the cache belongs to a signed-in user.
    if (!params) {
        // This failure is delivered before getLockersPage returns, so a caller must have its own
        // state ready before it asks.
        if (finish) finish(LockerPage::failed(platform::quietError("no session")));
        return;
    }
    if (search) (*params)["keyword"] = *keyword;
    requestLockPage(*params,
                    [finish, search](platform::Result<LockerList> rows, std::optional<std::int64_t> total) {
                        if (!finish) return;
                        if (rows) return finish({std::move(*rows), total, nullptr});
                        // A lost session shows nothing of its account: the cache is for an unreachable
                        // service.
                        const bool cached = !search && !service::sessionLost(rows.error());
                        finish({cached ? getLockersListFromDB() : LockerList{}, std::nullopt, rows.error()});
                    });
}

void HFLockersListVCModel::searchUserLockersListForPage(
    std::int64_t page, std::int64_t pageSize, const std::optional<std::string>& keyword,
    std::function<void(std::optional<LockerList>)> finish) {
    if (!keyword || keyword->empty()) {
        if (finish) finish(std::nullopt);
        return;
    }
    // The keyword is known to be non-empty here, so getLockersPage treats this as a search and a
    // failure cannot bring cached locks.
    getLockersPage(page, pageSize, keyword, [finish](LockerPage got) {
        if (finish) finish(std::move(got.rows));
    });
}

LockerList HFLockersListVCModel::getLockersListFromDB() {
    HFUserLockersListDB table;
    // Reading may come before any listing was ever stored, so the table is created first.
    table.createDataBase();
    return table.getLockersInStoredOrder();
}

void HFLockersListVCModel::requestForLockListParam(
    const json& params, std::function<void(platform::Result<LockerList>)> finish) {
    requestLockPage(params, [finish](platform::Result<LockerList> rows, std::optional<std::int64_t>) {
        if (finish) finish(std::move(rows));
    });
}

void HFLockersListVCModel::requestLockPage(
    const json& params,
    std::function<void(platform::Result<LockerList>, std::optional<std::int64_t> total)> finish) {
    const auto url = serviceURL(kListURL);
    list_request::requestPage(
        *this, url, params,
        [params, finish](platform::Result<json> page) {
            if (!page) {
                if (finish) finish(platform::Failure{page.error()}, std::nullopt);
                return;
            }
            auto rows = list_request::modelsOf<HFUserLockerModel>((*page)["rows"]);
            // The cache is written before the rows are moved out to the receiver, and also when
            // there is no receiver. Code in `finish` that reads the table already finds this page
            // there.
            updateCache(params, rows);
            if (finish) finish(std::move(rows), paged_list::totalOf(*page));
        },
        lockRows);
}
