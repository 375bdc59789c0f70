#pragma once
// What the account screens' requests share, whatever their base: the standard alert, the first
// failed check of a form, and a form sent under the busy indicator and judged, a failure shown once
// (none for a lost session, whose drop shows its own).

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/ServiceRequest.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Platform/UIKit/Controls.h"

namespace account_request {

// One check of a form: when `failed`, its message shows and the later checks are not looked at.
struct Check {
    bool failed;
    const char* message;
};

// A field limit's `tooLong`: the standard alert with `message` over the screen while it is there.
std::function<void()> tooLongAlert(BaseViewController& screen, std::string message);

// The standard alert ("温馨提示", "确定") over the screen.
void alert(BaseViewController& screen, const std::string& message);
// Shows the message of the first failed check; true when one failed.
bool refuseFirst(BaseViewController& screen, std::initializer_list<Check> checks);
// Sends the form at `path` (filled with the service's base URL) for the screen under its busy
// indicator; a refusal shows its message (none for a lost session, whose drop shows its own). `done`
// hears the answer, whatever it is, while the screen lives; an unanswered request shows nothing.
void submit(BaseViewController& screen, const char* path, const nlohmann::json& params, service::Done done);

}  // namespace account_request
