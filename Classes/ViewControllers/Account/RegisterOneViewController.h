#pragma once
// Registration, step 1: the mobile number and the SMS code, asked for with an image code (the code
// block). "下一步" looks only at the code's length and hands the number, the code and the code
// button to step 2; "登录" stops the countdown and pushes a new login screen.

#include <memory>

#include "Classes/ViewControllers/Account/AccountFormViewController.h"

class RegisterOneViewController : public AccountFormViewController {
  public:
    // The height of the form block at the bottom of the screen.
    static constexpr double kFormHeight = 280;
    static constexpr int kMobileTag = 1009;
    static constexpr int kSmsCodeTag = 1010;
    static constexpr std::size_t kMobileMaxLength = 11;
    static constexpr std::size_t kSmsCodeLength = 6;

    RegisterOneViewController();

    void viewDidLoad() override;
    LOCKAPP_SCREEN(RegisterOneViewController);

    void createTextField();
    void nextAction(platform::ui::Control& sender);
    void loginAction(platform::ui::Control& sender);
    void resignAllTextField() { resignFormFields(); }

    platform::ui::LabelPtr hasNumberLabel;
    platform::ui::TextFieldPtr iphoneField, passwordField;  // passwordField: the SMS code
    platform::ui::ViewPtr passWordbackView;
    platform::ui::MaterialButtonPtr nextButton;
    platform::ui::ButtonPtr loginButton;
};
