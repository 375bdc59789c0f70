#pragma once
// The newer change of the account's mobile number. Step 1 (`HFForgetGestruePassWordViewController`,
// despite its name) asks for a code to the current number and takes it; step 2
// (`HFChangeIphoneNumberViewController`) takes the new number, an image code and a code sent to the
// new number (the shared code block), and sends the change with both codes. Once the service took it,
// the new number is stored and the session ended before "修改成功" tells it, so that quitting under the
// telling leaves neither the old number nor the session; closing it shows the login screen.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/ViewControllers/Account/HFChangeFormViewController.h"
#include "Classes/ViewControllers/Account/VerifyCodeBlock.h"
#include "Classes/Views/GBverifyButton.h"
#include "Platform/UIKit/MaterialControls.h"
#include "Platform/UIKit/UIKit.h"

// Paths of the number change, newer and older.
namespace change_mobile {
inline constexpr const char* kSendAuthCodePath = "%@common/user/send_auth_code.do";
inline constexpr const char* kSendCodePath = "%@common/sms/send_code";
inline constexpr const char* kEditMobilePath = "%@common/user/edit_mobile.do";
inline constexpr std::size_t kCodeLength = 6;
inline constexpr std::size_t kMobileLength = 11;
// "请输入 %@.....%@ 收到的短信验证码" with the number's first three characters and those from the
// eighth on; a number of fewer than seven characters shows whole.
std::string codePrompt(const std::string& mobile);
// A change the service accepted, both screens': the new number stored for the login screen and the
// session ended here, before anything tells it (as a sign-out). The step to the login screen, to run
// once told.
std::function<void()> changed(const std::string& mobile);
}  // namespace change_mobile

class HFChangeIphoneNumberViewController : public HFChangeFormViewController {
  public:
    static constexpr int kNewMobileTag = 1104;
    static constexpr int kImageCodeTag = 1103;
    static constexpr int kCodeTag = 1105;

    // Made by name, with the options "oldMobile"
    // and "verifyCode".
    static std::shared_ptr<HFChangeIphoneNumberViewController> fromOptions(const nlohmann::json& options);
    LOCKAPP_SCREEN(HFChangeIphoneNumberViewController);

    HFChangeIphoneNumberViewController();
    ~HFChangeIphoneNumberViewController() override;

    void footerEnterAction(platform::ui::Control& sender) override;

    // Set by step 1: the current number and the code sent to it.
    std::string oldMobile, verifyCode;
    platform::ui::TextFieldPtr iphoneNumberTextField, imageCodeTextField, verifyCodeTextField;
    VerifyCodeBlockPtr codeBlock;

  protected:
    std::string screenTitle() const override { return "修改手机号码"; }
    void addData() override;
};
