#pragma once
// What the member screens' changing requests share: sent for the screen under its busy indicator; a
// success shows its text until dismissed, then posts the screen's notification and closes the
// screen; a failure shows the judged message in the standard alert and keeps the screen (a lost
// session shows its own).

#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Screens/BaseViewController.h"

namespace member_request {

void sendAndClose(BaseViewController& screen, const std::string& url, const nlohmann::json& params,
                  const std::string& opType, const std::string& successText, const std::string& notification);

}  // namespace member_request
