#pragma once
// The message list's page model: one page of the messages the service pushed about a lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Models/RecordListModels.h"
#include "Classes/Domain/PagedList.h"
#include "Platform/Foundation/Result.h"

class HFGetMessageRecordsVCModel : public BaseVCModel {
  public:
    static constexpr const char* kMessageListURL = "%@lock/push_msg_list.do";
    using Messages = std::vector<HFPushMeassageDataModelPtr>;
    // The page's messages, or the judged failure or transport error; a quiet failure when the page
    // had none, or the request was cancelled (nothing to show either way).
    using Finish = std::function<void(platform::Result<Messages> messages)>;

    static std::shared_ptr<HFGetMessageRecordsVCModel> create() {
        return std::shared_ptr<HFGetMessageRecordsVCModel>(new HFGetMessageRecordsVCModel);
    }

    // POST "%@lock/push_msg_list.do" with "access_token" (the stored "token"), "lock_id",
    // "search_time_start", "search_time_end", "current_page" and "page_size". On success the messages
    // of "data"."rows" (a quiet failure when there are none; a reply without a list of rows fails as
    // one that is not JSON); on a failure the judged result, after
    // the server's message was shown (not for a failed request); without a reply dictionary the
    // transport error. Without a stored token nothing is sent.
    void hfReadMessageRecordsListFromServersForLockID(const std::string& lockId, std::int64_t start,
                                                      std::int64_t end, std::int32_t currentPage,
                                                      std::int32_t pageSize, Finish finish);
    // The same page with the list's total: an empty page brings no messages (no failure), a failure
    // none either.
    using MessagePage = paged_list::Page<HFPushMeassageDataModelPtr>;
    void hfReadMessagesPage(const std::string& lockId, std::int64_t start, std::int64_t end,
                            std::int32_t currentPage, std::int32_t pageSize,
                            std::function<void(MessagePage)> finish);
    // One message per row, set field by field ("content"."msg", "created_time", "content"."user_id",
    // "id", "last_updated_time", "lock_id", "type"); none for a missing or empty list.
    static std::optional<Messages> hfParseDataToModel(const nlohmann::json& rows);

  private:
    HFGetMessageRecordsVCModel() = default;
};
using HFGetMessageRecordsVCModelPtr = std::shared_ptr<HFGetMessageRecordsVCModel>;
