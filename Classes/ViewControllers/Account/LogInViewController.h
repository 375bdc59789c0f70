#pragma once
// The login screen: mobile number and password, checked in a fixed order, then the sign-in; a
// success stores the session and the profile and pushes the device list. It stays at the bottom of
// the root navigation stack, so losing the session pops back to it.

#include <functional>
#include <optional>
#include <string>

#include "Classes/ViewControllers/Account/AccountFormViewController.h"

class LogInViewController : public AccountFormViewController {
  public:
    // The height of the form block at the bottom of the screen.
    static constexpr double kFormHeight = 250;
    static constexpr const char* kLoginPath = "%@common/user/login";
    static constexpr int kMobileTag = 1001;
    static constexpr int kPasswordTag = 1002;
    static constexpr std::size_t kMobileMaxLength = 11;
    static constexpr std::size_t kPasswordMaxLength = 20;

    LogInViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(LogInViewController);

    void enterAction(platform::ui::Control& sender);
    void forgetPasswordAction(platform::ui::Control& sender);
    void registerAction(platform::ui::Control& sender);
    // Fetches and stores the profile; the completion gets done, or the profile request's failure.
    void getUserInfoForToken(const std::string& token, std::function<void(platform::Status)> finish);
    void createTextField();
    void resigneAllTextField() { resignFormFields(); }

    platform::ui::ImageViewPtr iphoneImg, iphoneButtonImg, passWordImg, passWordbottomImg;
    platform::ui::LabelPtr iphoneNumberLabel, passWordLable, noNumberLable;
    platform::ui::TextFieldPtr iphoneField, passwordField;
    platform::ui::MaterialButtonPtr loginButton;
    platform::ui::ButtonPtr forgetPassWordButton, registerButton;

  private:
    void loginReply(const std::string& url, const std::string& mobile, const std::string& password,
                    const service::Answer& reply);
    void pushScreen(const std::string& className);
};

// The login password rule shared by the account screens: 6 to 16 characters, whatever they are.
class PasswordValidate {
  public:
    static bool loginPasswordValidateValue(const std::string& text);
};
