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

// The reply as received (absent after a transport failure) and the judged result, which is a success
// (code 1000) or the failure; a request the layer never answered gets code 10000 without a message.
// Shows nothing.
using JudgedFinish = std::function<void(std::optional<nlohmann::json> reply, NetWorkRemindResultPtr judged)>;
void postJudged(const BaseVCModel& model, const std::string& url, const nlohmann::json& params,
                JudgedFinish finish);

// For models that send through the request layer themselves and must not know the screens: the model's
// screen when it is a base screen (one that tracks requests), else null.
std::shared_ptr<platform::ui::ViewController> trackingScreen(const BaseVCModel& model);
// The model's base screen tracks the URL until `untrack`, and cancels it if it goes first. Nothing
// without one.
void track(const BaseVCModel& model, const std::string& url);
void untrack(const BaseVCModel& model, const std::string& url);
// Sends for the model's screen as the screen sends its own (tracked and owned by it, so leaving the
// screen cancels it); the reply comes unjudged. Without a base screen nothing is tracked or owned.
using RawFinish = std::function<void(std::optional<nlohmann::json> reply, platform::ErrorPtr error)>;
void postRaw(const BaseVCModel& model, const std::string& url, const nlohmann::json& params,
             RawFinish finish);

}  // namespace model_request
