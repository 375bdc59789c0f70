#pragma once
// The user's locks from the lock service, a page at a time, and keyword searches over them. The
// rows of the plain listing are kept in the local lock table, so a list can still be shown when the
// service cannot be reached: a first page replaces the table, later pages add their new locks, and
// a keyword search leaves it alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/LockRecords.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Domain/LockListSupport.h"
#include "Classes/Domain/PagedList.h"
#include "Platform/Foundation/Result.h"

class HFLockersListVCModel : public BaseVCModel {
  public:
    static constexpr const char* kListURL = "%@lock/list.do";
    static constexpr std::int64_t kMinPageSize = 10;
    // Shown over the screen for a failed request without a message of the server's.
    static constexpr const char* kRequestFailedMessage = "网络请求出错了";

    using LockerPage = paged_list::Page<std::shared_ptr<HFUserLockerModel>>;
    using LockerPager = paged_list::Pager<std::shared_ptr<HFUserLockerModel>>;

    // A lock list's pages (the keyword's matches, when one is given), each asked by a model of its own
    // on behalf of `screen`, which then tracks the request and shows its failure; without a screen
    // nothing is tracked or shown.
    static LockerPager::Fetch pagesFor(std::weak_ptr<platform::ui::ViewController> screen,
                                       std::optional<std::string> keyword = std::nullopt);
    // A lock's id, which names it in a list.
    static std::optional<std::string> idOf(const std::shared_ptr<HFUserLockerModel>& lock) {
        return lock->Id;
    }

    // One page of the user's locks (matching the keyword, when one is given) with the list's total. A
    // failed plain page brings the cached locks (none when the session was lost), a failed search none.
    void getLockersPage(std::int64_t page, std::int64_t pageSize, const std::optional<std::string>& keyword,
                        std::function<void(LockerPage)> finish);
    // One page of the user's locks; a failed request gives the cached locks (none when the session
    // was lost).
    void getCurrentUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                          std::function<void(LockerList)> finish);
    // The same, also telling whether the request failed (the rows are then the cached ones).
    void getCurrentUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                          std::function<void(LockerList, bool failed)> finish);
    // The same with a keyword; an absent or empty keyword gives no list at once and sends nothing. A
    // failed search gives an empty list.
    void searchUserLockersListForPage(std::int64_t page, std::int64_t pageSize,
                                      const std::optional<std::string>& keyword,
                                      std::function<void(std::optional<LockerList>)> finish);
    // The cached locks in the order the service listed them (a list shown in another order after a
    // failed pull would look changed).
    static LockerList getLockersListFromDB();
    // The shared request ("current_page", "page_size", optional "keyword" in `params`): the locks, or
    // the failure (a NetWorkRemindResult). A request the layer never answered (not sent, or
    // cancelled) fails and shows nothing.
    void requestForLockListParam(const nlohmann::json& params,
                                 std::function<void(platform::Result<LockerList>)> finish);
    // The same with the list's total.
    void requestLockPage(
        const nlohmann::json& params,
        std::function<void(platform::Result<LockerList>, std::optional<std::int64_t> total)> finish);

    // The form fields of a page (the page size raised to kMinPageSize), absent without a session.
    static std::optional<nlohmann::json> pageParams(std::int64_t page, std::int64_t pageSize);
};
