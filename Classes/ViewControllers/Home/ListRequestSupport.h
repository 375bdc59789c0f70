#pragma once
// What the list requests of the device list share: a reply's text fields, the judged result, and
// the messages a failed list request shows over its screen.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Platform/UIKit/ViewController.h"

namespace list_request {

// A text value of a reply (numbers in decimal); absent when missing or null.
std::optional<std::string> textOf(const nlohmann::json& reply, const char* key);
// The rows of "data"."rows", or an empty array.
nlohmann::json rowsOf(const nlohmann::json& reply);
// The stored session token; absent when none or empty.
std::optional<std::string> storedToken();
// Judges the reply. A request the layer never answered (no reply and no error) is not judged: it
// gives a failure with the code 10000 and no message, and records nothing.
NetWorkRemindResultPtr judge(const std::optional<nlohmann::json>& reply, const platform::ErrorPtr& error,
                             const std::string& url, bool* answered);
// The failure's message over the screen: "网络请求出错了" (until dismissed) for a failed request or
// an empty message, else the server's message in the standard alert; nothing for a lost session
// or an unanswered request. Without a screen only the older alert view can show a message.
void showFailure(const NetWorkRemindResult& result, bool answered,
                 const std::shared_ptr<platform::ui::ViewController>& screen);

}  // namespace list_request
