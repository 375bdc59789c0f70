#pragma once
// The forgotten password: the mobile number, the SMS code (asked for with an image code, the code
// block) and a new password twice. A success shows "找回密码成功" until "确定", then pops back to
// the login screen; nothing is stored. The navigation bar's hairline is hidden while it shows.

#include <string>

#include "Classes/ViewControllers/Account/AccountFormViewController.h"

class ForgetPasswordViewController : public AccountFormViewController {
  public:
    // The height of the form block at the bottom of the screen.
    static constexpr double kFormHeight = 320;
    static constexpr const char* kForgetPasswordPath = "%@common/user/forget_pwd";
    static constexpr int kMobileTag = 1005;
    static constexpr int kSmsCodeTag = 1006;
    static constexpr int kPasswordTag = 1007;
    static constexpr int kAffirmPasswordTag = 1008;
    static constexpr std::size_t kMobileLength = 11;
    static constexpr std::size_t kSmsCodeLength = 6;
    static constexpr std::size_t kPasswordMaxLength = 20;

    ForgetPasswordViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    LOCKAPP_SCREEN(ForgetPasswordViewController);

    void base();
    // Depth first, the view before its subviews: the first image view at most 1 point high.
    static platform::ui::ImageViewPtr findHairlineImageViewUnder(const platform::ui::ViewPtr& view);
    void createTextField();
    void affirmCommitAction(platform::ui::Control& sender);
    void leftBarAction(platform::ui::Control& sender) override;
    void resignAllTextField() { resignFormFields(); }

    platform::ui::TextFieldPtr iphoneField, verifyField, passwordField, affirmPasswordField;
    platform::ui::ViewPtr verifyBackView;
    platform::ui::MaterialButtonPtr affirmCommitButton;
    platform::ui::ImageViewPtr navBarHairlineImageView;
};
