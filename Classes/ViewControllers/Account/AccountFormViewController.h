#pragma once
// What the account forms share (login, registration, forgotten password): the full-screen
// background, the logo and the form block that a rising keyboard lifts, form rows of icon, label,
// field and underline, the return key ending editing, and on the forms
// that ask for an SMS code the code block with its rows.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/Domain/AccountRequest.h"
#include "Classes/ViewControllers/Account/VerifyCodeBlock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/MaterialControls.h"

class AccountFormViewController : public BaseViewController, public platform::ui::TextFieldDelegate {
  public:
    using Check = account_request::Check;
    struct Row {
        platform::ui::ImageViewPtr icon, underline;
        platform::ui::LabelPtr label;
        platform::ui::TextFieldPtr field;
    };

    ~AccountFormViewController() override;

    // Observes the keyboard.
    void viewDidLoad() override;
    // Hides the navigation bar unless the screen leaves it as it is.
    void viewWillAppear(bool animated) override;
    // Ends editing of the form's fields.
    void viewWillDisappear(bool animated) override;
    void keyboardWasShown(const platform::Notification& notification);
    void keyboardWillBeHidden(const platform::Notification& notification);

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    platform::ui::ImageViewPtr bgimgView, logoView;
    platform::ui::ViewPtr backImgView;
    // The image code, its sign and the verification-code button, on the forms that ask for an SMS
    // code; its countdown stops when the screen goes.
    VerifyCodeBlockPtr codeBlock;

  protected:
    // The rows of a form that asks for an SMS code, 50 points apart from the top of the block.
    struct CodeRows {
        Row mobile, imageCode, smsCode;
        platform::ui::ViewPtr smsContainer;
    };
    static constexpr double kLogoTop = 80;
    static constexpr int kImageCodeTag = 1011;

    explicit AccountFormViewController(bool hidesNavigationBar = true)
        : hidesNavigationBar_(hidesNavigationBar) {}
    // The background "bg.jpg" over the whole screen, the logo when asked for, and the form block
    // of that height at the bottom of the screen.
    void createFormBlock(double height, bool withLogo);
    // A row in `block` at `top`: icon, label (system font 16), the named and tagged field with its
    // placeholder (this screen as its delegate) and the underline. The field reaches to 30 points
    // from the right edge, less `fieldInset`.
    Row makeRow(const platform::ui::ViewPtr& block, double top, const std::string& icon,
                const std::string& label, const std::string& placeholder, const std::string& name, int tag,
                double fieldInset = 0);
    // The code block, then the mobile row (number pad, the number the code goes to), the image-code
    // row (icon, "动态码", the field "imageCodeTextField", tag 1011, no typing limit, and the picture
    // at its right) and the SMS-code row ("验证码", number pad) in a container of its own with the
    // block's button in it at x = `buttonX`, level with the label, 60 by 35.
    CodeRows makeCodeRows(int mobileTag, const std::string& smsIcon, const std::string& smsName, int smsTag,
                          double buttonX);
    // A password row and its "确认密码" row below, both secure with a clear background.
    std::pair<Row, Row> makePasswordRows(double top, const std::string& label, const std::string& placeholder,
                                         const std::string& name, int tag, const std::string& againName,
                                         int againTag);
    // The form's flat material button across the block at `top`, 44 high.
    platform::ui::MaterialButtonPtr makeFormButton(const platform::ui::ViewPtr& block, double top,
                                                   const std::string& title, const std::string& name);
    // A label and a link button side by side, as the "还没有账号？" line of the login screen.
    platform::ui::ButtonPtr makeLink(const platform::ui::ViewPtr& block, double top, const std::string& text,
                                     const std::string& linkTitle, platform::ui::LabelPtr* label);

    // Ends editing of every field the rows made.
    void resignFormFields();
    // Pushes a new login screen, animated; the first one stays at the bottom of the stack.
    void pushNewLoginScreen();
    // The standard alert ("温馨提示", "确定") over this screen.
    void showStandardAlert(const std::string& message);
    // Shows the message of the first failed check; true when one failed.
    bool refuseFirst(std::initializer_list<Check> checks);
    // Sends the form with the busy indicator, the URL tracked for this screen. The reply is judged;
    // a failure shows its message in the standard alert, except a lost session, whose drop shows
    // its own, and an unanswered request, which shows nothing. `done` then hears the answer,
    // whatever it is.
    void sendForm(const char* path, const nlohmann::json& params, service::Done done);

  private:
    bool hidesNavigationBar_;
    std::vector<std::weak_ptr<platform::ui::TextField>> formFields_;
};
