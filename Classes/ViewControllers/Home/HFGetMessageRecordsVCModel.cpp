/*
 * Requests one page of a lock's pushed messages and turns its rows into message models.
 * hfReadMessagesPage does the request and reports the total, while the list call wraps it and
 * treats an empty page as a quiet failure. Both run without sending anything when no token is
 * stored.
 */
#include "Classes/ViewControllers/Home/HFGetMessageRecordsVCModel.h"

#include "Classes/Core/Models/BaseModel.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/ListRequestSupport.h"
#include "Classes/Domain/RecordPageRequest.h"
#include "Utils/ServiceURL.h"

using nlohmann::json;

namespace {
OptText textAt(const json& object, const char* key) {
    // The key is checked first because reading a missing key from a const JSON object is
    // undefined. Absent keys and values that are not objects both give an unset text.
    if (!object.is_object() || !object.contains(key)) return std::nullopt;
    return BaseModel::textForm(object[key]);
}
}  // namespace

void HFGetMessageRecordsVCModel::hfReadMessageRecordsListFromServersForLockID(
    const std::string& lockId, std::int64_t start, std::int64_t end, std::int32_t currentPage,
    std::int32_t pageSize, Finish finish) {
    hfReadMessagesPage(lockId, start, end, currentPage, pageSize,
                       [finish = std::move(finish)](MessagePage page) {
                           if (!finish) return;
                           // Tests the failure first, since a failed page has no rows either;
                           // otherwise a real error would be replaced by the quiet one.
                           if (!page.failure && page.rows.empty())
                               return finish(platform::quietError("no messages"));
                           finish(std::move(page).result());
                       });
}

void HFGetMessageRecordsVCModel::hfReadMessagesPage(const std::string& lockId, std::int64_t start,
                                                    std::int64_t end, std::int32_t currentPage,
                                                    std::int32_t pageSize,
                                                    std::function<void(MessagePage)> finish) {
    const auto token = SaveUserDataHelp::storedToken();
    // Here finish is called before the method returns, with no request made.
    if (!token) {
        if (finish) finish(MessagePage::failed(record_page::noSessionError()));
        return;
    }
    const auto url = serviceURL(kMessageListURL);
    json params = {{"access_token", *token}, {"lock_id", lockId},           {"search_time_start", start},
                   {"search_time_end", end}, {"current_page", currentPage}, {"page_size", pageSize}};
    // The model is passed on weakly, so waiting for the reply does not by itself keep it alive.
    // The two callbacks use no members of the model: one turns the judged data into a page, the
    // other picks the data out of the reply.
    record_page::send(*this, url, params,
                      record_page::judgedData(
                          weak_from_this(), url,
                          [finish = std::move(finish)](platform::Result<json> data) {
                              if (!finish) return;
                              if (!data) return finish(MessagePage::failed(data.error()));
                              // Nothing was judged: the model went, or the request was not answered.
                              if (!data->is_object())
                                  return finish(MessagePage::failed(platform::quietError("no messages")));
                              // The parser returns none for an empty list, which becomes an empty
                              // page here, not a failure, and the total is still reported.
                              finish({hfParseDataToModel((*data)["rows"]).value_or(Messages{}),
                                      paged_list::totalOf(*data), nullptr});
                          },
                          [](const json& reply) {
                              return reply_field::dataWithRows(reply,
                                                               reply_field::optionalTimes({"created_time"}));
                          }));
}

// Makes exactly one message per row, in the order received, so ten rows give ten messages even if
// some lack fields.
std::optional<HFGetMessageRecordsVCModel::Messages> HFGetMessageRecordsVCModel::hfParseDataToModel(
    const json& rows) {
    if (!rows.is_array() || rows.empty()) return std::nullopt;
    Messages messages;
    for (const auto& row : rows) {
        auto message = std::make_shared<HFPushMeassageDataModel>();
        // value() throws on anything but an object, so other rows get null content. Such a row
        // still adds a message, with its texts unset. A row with an "id" but no "content" keeps
        // its ID and leaves msg and user_id unset.
        const json content = row.is_object() ? row.value("content", json()) : json();
        message->msg = textAt(content, "msg");
        message->setOp_time(textAt(row, "created_time"));
        message->user_id = textAt(content, "user_id");
        message->ID = textAt(row, "id");
        message->last_updated_time = textAt(row, "last_updated_time");
        message->lock_id = textAt(row, "lock_id");
        message->setType(textAt(row, "type"));
        messages.push_back(std::move(message));
    }
    return messages;
}
