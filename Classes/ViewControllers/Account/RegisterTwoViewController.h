#pragma once
// Registration, step 2: the user's name and the password twice, then the registration with the
// number and SMS code of step 1. A success shows "注册成功" until "确定", then a new login screen;
// nothing is stored. A swipe to the right goes back to step 1.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/ViewControllers/Account/AccountFormViewController.h"
#include "Classes/ViewControllers/Account/VerifyCodeBlock.h"
#include "Classes/Views/GBverifyButton.h"

class RegisterTwoViewController : public AccountFormViewController {
  public:
    // The height of the form block at the bottom of the screen.
    static constexpr double kFormHeight = 290;
    static constexpr const char* kRegisterPath = "%@common/user/register";
    static constexpr int kNameTag = 1011;
    static constexpr int kPasswordTag = 1012;
    static constexpr int kAffirmPasswordTag = 1013;
    static constexpr std::size_t kMaxLength = 20;

    // Made by name, with the options "iphoneNumber" and
    // "verifyCode".
    static std::shared_ptr<RegisterTwoViewController> fromOptions(const nlohmann::json& options);

    RegisterTwoViewController();

    void viewDidLoad() override;
    LOCKAPP_SCREEN(RegisterTwoViewController);

    void addGestureRecognizer();
    void createTextField();
    void swipAction(platform::ui::GestureRecognizer& recognizer);
    void registerAction(platform::ui::Control& sender);
    void lawAgreeAction(platform::ui::Control& sender);
    void loginAction(platform::ui::Control& sender);
    void resignAllTextField() { resignFormFields(); }

    // Set by step 1.
    std::string iphoneNumber, verifyCode;
    GBverifyButtonPtr gbButton;
    // Step 1's code block, which fetches a new picture when the registration is refused.
    std::weak_ptr<VerifyCodeBlock> stepOneCodeBlock;

    platform::ui::LabelPtr lawLabel, hasNumber;
    platform::ui::TextFieldPtr nameTextField, passWordTextField, affirmPasswordField;
    platform::ui::MaterialButtonPtr regsiterButton;
    platform::ui::ButtonPtr laeButtom, loginButton;

  private:
    void stopCountdown();
};
