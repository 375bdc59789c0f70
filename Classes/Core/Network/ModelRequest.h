#pragma once
// A view model's request sent for its screen (which tracks the URL while it is out, so leaving the
// screen cancels it) and judged by the request layer. A request that failed without the service's
// word (code 10000) shows the dialog "网络请求出错了" over the screen; other failures show nothing
// here. A request the layer never answered (cancelled, or a second one for a URL in flight) was
// judged by nobody: it fails with code 10000 and shows nothing.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Platform/Foundation/Error.h"

namespace model_request {

inline constexpr const char* kRequestFailedMessage = "网络请求出错了";

// `done` gets the judged answer (service::refusal tells the failure).
void post(const BaseVCModel& model, const std::string& url, const nlohmann::json& params, service::Done done,
          service::Options options = {});
// As post, but the dialog of a failed request comes after `done`, and only when `stillShown` then
// says so: a caller whose `done` has told the user already asks for no second message.
void post(const BaseVCModel& model, const std::string& url, const nlohmann::json& params, service::Done done,
          std::function<bool()> stillShown);

}  // namespace model_request
