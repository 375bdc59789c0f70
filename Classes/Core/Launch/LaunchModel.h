#pragma once
// The launch decision: from the stored session it picks the first screens (the login screen alone,
// or the lock list over it) and refreshes the session in the background (a silent sign-in when the
// token is older than two hours, else a token check). A refresh answered with a failure code ends the
// session (as a drop does) and calls the completion a second time with a new login screen alone, over
// which a session code ("CM0001", "CM0003") tells the service's message and a refused token ("KX4100",
// "KX4101") kSessionEndedText; a session stored with any other state than "KX0000" is ended the same
// way at launch.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Classes/Core/BaseVCModel.h"
#include "Classes/Core/Network/ReplyFields.h"
#include "Platform/UIKit/ViewController.h"

class LaunchModel : public BaseVCModel {
  public:
    static constexpr const char* kSignInPath = "%@system/user/login";
    static constexpr const char* kTokenCheckPath = "%@blm/token/checktoken";
    static constexpr const char* kLoginClass = "LogInViewController";
    // The end of a session whose token the check refused: the service's words for a session it no
    // longer holds, which the first screens' requests show.
    static constexpr const char* kSessionEndedText = "登录已失效，请重新登录";
    // Seconds after "getTokenTime" beyond which the launch signs in again instead of checking.
    static constexpr double kTokenLifetime = 7200;

    // The root screen and, when given, the screen pushed over it.
    using Completion =
        std::function<void(platform::ui::ViewControllerPtr root, platform::ui::ViewControllerPtr pushed)>;

    // Stores the device identifier as "uniqueIdentification".
    static std::shared_ptr<LaunchModel> create();

    // Calls the completion once during the call; a refresh answered with a failure code calls it
    // again with a new login screen alone.
    void launchFinshWithRootViewController(Completion completion);

    // "token", "userId" and "uniqueIdentification" all non-empty.
    static bool sessionStored();
    // "getTokenTime" as a number; absent or not numeric is 0.
    static double storedTokenTime();

  private:
    LaunchModel() = default;
    void signInAgain(const Completion& completion);
    void checkToken(const Completion& completion);
    // Sends one refresh request; "KX0000" runs `accepted` with the reply's data, then the event
    // `event` + "01"; another code ends the session ("02") and calls the completion with a new login
    // screen (a session code's message then shows over it); no code only records "03", and so does a
    // success that `taken` (when given) cannot read.
    void refresh(const char* path, const nlohmann::json& params, const std::string& event,
                 const Completion& completion, reply_field::Reader taken,
                 std::function<void(const nlohmann::json& data)> accepted);
    static platform::ui::ViewControllerPtr loginScreen();
    static platform::ui::ViewControllerPtr lockList();
};
