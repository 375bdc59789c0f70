#pragma once
// The page requests of the record lists share their road: the form POST sent on behalf of the
// model's screen (so the screen tracks the URL and cancels it when it goes away), and the judging
// of the reply with the failure alert.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Error.h"

namespace record_page {

// The reply, unjudged, or the failure (a quiet one when the request was cancelled or not sent).
using Reply = std::function<void(service::Answer reply)>;
// The reply's "data" on a success (null when absent, or when nothing was judged), or the judged
// failure or the transport error.
using DataReply = std::function<void(platform::Result<nlohmann::json> data)>;

// The error a request gets when no session token is stored: it is not sent.
platform::ErrorPtr noSessionError();

// Sends the form through the request layer for the model's screen (the URL is forgotten by the
// screen again when the reply comes), or without a screen when the model has none.
void send(const BaseVCModel& model, const std::string& url, const nlohmann::json& params, Reply reply);

// The judged result of a reply dictionary (op_type "0"). When it is not a success, the server's
// non-blank "rlt_msg" is shown in the standard alert over the model's screen, except for a failed
// request (10000) and the session codes (which show their own).
NetWorkRemindResultPtr judge(const BaseVCModel& model, const nlohmann::json& reply, const std::string& url,
                             const platform::ErrorPtr& transportError);

// The reply handler of a page request of the model: once the model has gone, or without a dictionary
// reply, nothing is judged and `finish` hears the transport error (null data for an unanswered
// request or a reply that is no dictionary); otherwise the reply is judged as above and `finish`
// hears what `readIn` takes from a success (its "data" without a reader; a reply it cannot read fails
// as one that is not JSON), the judged result on a failure.
Reply judgedData(std::weak_ptr<const BaseVCModel> model, std::string url, DataReply finish,
                 reply_field::Reader readIn = nullptr);

}  // namespace record_page
