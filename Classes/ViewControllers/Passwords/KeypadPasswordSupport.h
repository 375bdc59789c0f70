#pragma once
// What the screens that set a password the lock keeps in a slot share: the custom unlock password's
// check sequence and change (the newer and the older screen), the judging of a password-view reply,
// and how far the keyboard covers a screen's confirm button.

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Domain/SecurityVerifyManager.h"
#include "Classes/ViewControllers/Passwords/SetCustomPWVCModel.h"
#include "Platform/UIKit/View.h"

namespace keypad_password {

// The screen's action once the identity check passes (nothing when it does not, or the screen went).
template <class Screen>
void afterIdentityCheck(const std::weak_ptr<Screen>& screen, void (Screen::*action)()) {
    SecurityVerifyManager::securityVerifyOption(SecurityVerifyManager::kOptionTouchIDElseGesture,
                                                [screen, action](bool passed, platform::ErrorPtr) {
                                                    auto self = screen.lock();
                                                    if (self && passed) ((*self).*action)();
                                                });
}

// The first failed check of a new custom password and its repetition, as the alert says it, or none:
// the new one empty, not 6 to 16 digits, the repetition empty, the two unequal (the repetition is
// only compared).
std::optional<std::string> customPasswordProblem(const std::string& fresh, const std::string& again);

// Asks the command of the custom password for the lock and relays it; the model shows the outcome on
// the screen. Without a command the busy indicator goes and the dialog says `failure`, or, without
// one, the error's description, else "请检测网络连接状态".
void changeCustomPassword(BaseViewController& screen, const std::shared_ptr<SetCustomPWVCModel>& model,
                          const std::string& lockId, const std::string& lockNo, const std::string& password,
                          const std::optional<std::string>& failure);

// A reply judged (code NetWorkRemindResult::kSuccess for a success): an error judged already (a
// request refused before it went) is kept.
platform::ErrorPtr judgedReply(const std::optional<nlohmann::json>& reply, const platform::ErrorPtr& error,
                               const std::string& url, const std::string& opType);

// How far the view's bottom, in the window, lies below `keyboardTop`; 0 when it does not.
double coveredHeight(const platform::ui::View& view, double keyboardTop);

}  // namespace keypad_password
