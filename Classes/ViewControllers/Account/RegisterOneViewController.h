#pragma once
// Registration, step 1: the mobile number and the SMS code, asked for with an image code (the code
// block). "下一步" looks only at the code's length and hands the number, the code and the code
// button to step 2; "登录" stops the countdown and pushes a new login screen.

#include <memory>

#include "Classes/ViewControllers/Account/AccountFormViewController.h"
#include "Classes/ViewControllers/Account/VerifyCodeBlock.h"
#include "Platform/UIKit/MaterialControls.h"

class RegisterOneViewController : public AccountFormViewController {
  public:
    static constexpr int kMobileTag = 1009;
    static constexpr int kSmsCodeTag = 1010;
    static constexpr std::size_t kMobileMaxLength = 11;
    static constexpr std::size_t kSmsCodeLength = 6;

    // Registers the maker under "RegisterOneViewController".
    static void registerMaker();

    RegisterOneViewController();
    ~RegisterOneViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::string className() const override { return "RegisterOneViewController"; }

    void createTextField();
    void nextAction(platform::ui::Control& sender);
    void loginAction(platform::ui::Control& sender);
    void resignAllTextField();

    platform::ui::ImageViewPtr iiphoneImg, imageCodeImg, passWordImg;
    platform::ui::LabelPtr iphoneLabel, imageCodeLabel, passWordLabel, hasNumberLabel;
    platform::ui::TextFieldPtr iphoneField, passwordField;  // passwordField: the SMS code
    platform::ui::ViewPtr passWordbackView;
    platform::ui::MaterialButtonPtr nextButton;
    platform::ui::ButtonPtr loginButton;
    // The image code, its sign and the verification-code button (gbverifyButton).
    VerifyCodeBlockPtr codeBlock;
};
