#pragma once
// What the member and key screens' changing requests share: sent for the screen under its busy
// indicator; a success shows its text until dismissed, then runs what the screen does next (by
// default: posts the screen's notification and closes the screen); a failure shows the judged message
// in the standard alert and keeps the screen (a lost session shows its own).

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"

namespace member_request {

// The request sent for the screen under its busy indicator; a success hands the reply to `succeeded`
// while the screen lives, a failure shows its message (none for a lost session, which shows its own).
void send(BaseViewController& screen, const std::string& url, const nlohmann::json& params,
          const std::string& opType,
          std::function<void(BaseViewController&, const nlohmann::json& reply)> succeeded);

// `dismissed` runs when the success text is dismissed, whether or not the screen still lives.
void sendThen(BaseViewController& screen, const std::string& url, const nlohmann::json& params,
              const std::string& opType, const std::string& successText, std::function<void()> dismissed);

void sendAndClose(BaseViewController& screen, const std::string& url, const nlohmann::json& params,
                  const std::string& opType, const std::string& successText, const std::string& notification);

}  // namespace member_request
