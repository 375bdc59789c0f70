#pragma once
// What the list requests share: a reply's rows, the judged result, and
// the messages a failed list request shows over its screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UIKit/ViewController.h"

namespace list_request {

// The rows of "data"."rows"; a reply without them is unreadable, never an empty list.
reply_field::Read rowsOf(const nlohmann::json& reply);
// The rows of the lists that are not paged: "data" itself, a list.
reply_field::Read dataArrayOf(const nlohmann::json& reply);
// How a failed read of a list is told, never as an empty list: the service's message when it gave
// one, else "网络请求出错了" (a request that failed, no answer, a blank message).
struct FailureText {
    std::string text;
    bool serviceMessage = false;
};
// None for a quiet failure (nobody answered: it says nothing of the list) or a lost session (its
// drop tells it).
std::optional<FailureText> failureText(const platform::ErrorPtr& failure);
// The failure's message over the screen: "网络请求出错了" as a dialog (until dismissed), the
// service's message in the standard alert. Without a screen only the older alert view can show a
// message.
void showFailure(const platform::ErrorPtr& failure, const std::shared_ptr<platform::ui::ViewController>& screen);

// Sends the request on behalf of the model's screen (which tracks the URL while it is under way) and
// judges the reply as one of `judgedURL` (whose usage event it records): `finish` hears what `readIn`
// takes from the reply (the reply itself without a reader), or the failure (a NetWorkRemindResult,
// quiet when nobody answered: cancelled, or a later request of a URL in flight, which says nothing
// of the list), whose message has been shown over the screen. A reply `readIn` cannot read fails as
// one that is not JSON.
void requestReply(const BaseVCModel& model, const std::string& url, const std::string& judgedURL,
                  const nlohmann::json& params,
                  std::function<void(platform::Result<nlohmann::json> reply)> finish,
                  reply_field::Reader readIn = nullptr);
// The same for a list request judged under its own URL: `finish` hears the rows (`rowsIn` of the
// reply), or the failure.
void requestRows(const BaseVCModel& model, const std::string& url, const nlohmann::json& params,
                 std::function<void(platform::Result<nlohmann::json> rows)> finish,
                 reply_field::Reader rowsIn = rowsOf);
// The same for one page of a paged list: `finish` hears {"rows": `rowsIn` of the reply, "total": the
// list's total its "data" gives, null without one (paged_list::totalOf reads both)}, or the failure.
void requestPage(const BaseVCModel& model, const std::string& url, const nlohmann::json& params,
                 std::function<void(platform::Result<nlohmann::json> page)> finish,
                 reply_field::Reader rowsIn = rowsOf);
// The models of the rows, each filled from its row.
template <class Model>
std::vector<std::shared_ptr<Model>> modelsOf(const nlohmann::json& rows) {
    std::vector<std::shared_ptr<Model>> models;
    for (const auto& entry : rows) {
        auto row = std::make_shared<Model>();
        row->setValuesForKeys(entry);
        models.push_back(std::move(row));
    }
    return models;
}

}  // namespace list_request
