#pragma once
// What the account forms share (login, registration, forgotten password): the full-screen
// background, the logo and the form block that a rising keyboard lifts, form rows of icon, label,
// field and underline, typing limits by field tag, and the return key ending editing.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Screens/BaseViewController.h"
#include "Classes/ViewControllers/Account/VerifyCodeBlock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/MaterialControls.h"

class AccountFormViewController : public BaseViewController, public platform::ui::TextFieldDelegate {
  public:
    // A field's typing limit: at most `maxLength` UTF-16 units after the change, and with
    // `digitsOnly` only the characters "0123456789" typed in. Deleting always passes.
    struct FieldLimit {
        int tag;
        std::size_t maxLength;
        bool digitsOnly;
    };
    // One check of a form: when `failed`, its message shows and the later checks are not looked at.
    struct Check {
        bool failed;
        const char* message;
    };
    struct Row {
        platform::ui::ImageViewPtr icon, underline;
        platform::ui::LabelPtr label;
        platform::ui::TextFieldPtr field;
    };

    // Observes the keyboard.
    void viewDidLoad() override;
    void keyboardWasShown(const platform::Notification& notification);
    void keyboardWillBeHidden(const platform::Notification& notification);

    bool shouldChangeCharacters(platform::ui::TextField& field, platform::ui::TextRange range,
                                const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    platform::ui::ImageViewPtr bgimgView, logoView;
    platform::ui::ViewPtr backImgView;

  protected:
    static constexpr double kLogoTop = 80;
    static constexpr int kImageCodeTag = 1011;

    explicit AccountFormViewController(std::vector<FieldLimit> limits) : limits_(std::move(limits)) {}
    // The background "bg.jpg" over the whole screen, the logo when asked for, and the form block
    // of that height at the bottom of the screen.
    void createFormBlock(double height, bool withLogo);
    // A row in `block` at `top`: icon, label (system font 16), the named and tagged field with its
    // placeholder (this screen as its delegate) and the underline. The field reaches to 30 points
    // from the right edge, less `fieldInset`.
    Row makeRow(const platform::ui::ViewPtr& block, double top, const std::string& icon,
                const std::string& label, const std::string& placeholder, const std::string& name, int tag,
                double fieldInset = 0);
    // The image-code row: icon, "动态码", the field named "imageCodeTextField" (tag 1011, no typing
    // limit, "点击动态码可刷新") and the picture at its right, both handed to the code block.
    Row makeImageCodeRow(const platform::ui::ViewPtr& block, double top, VerifyCodeBlock& codeBlock);
    // The SMS-code row ("验证码", number pad), in a container of its own at `top` of the block, with
    // the code block's button in that container at x = `buttonX`, level with the label, 60 by 35.
    Row makeSmsCodeRow(const platform::ui::ViewPtr& block, double top, const std::string& icon,
                       const std::string& name, int tag, double buttonX, VerifyCodeBlock& codeBlock,
                       platform::ui::ViewPtr* container);
    // The form's flat material button across the block at `top`, 44 high.
    platform::ui::MaterialButtonPtr makeFormButton(const platform::ui::ViewPtr& block, double top,
                                                   const std::string& title, const std::string& name);
    // A label and a link button side by side, as the "还没有账号？" line of the login screen.
    platform::ui::ButtonPtr makeLink(const platform::ui::ViewPtr& block, double top, const std::string& text,
                                     const std::string& linkTitle, platform::ui::LabelPtr* label);

    // Pushes a new login screen, animated; the first one stays at the bottom of the stack.
    void pushNewLoginScreen();
    // The standard alert ("温馨提示", "确定") over this screen.
    void showStandardAlert(const std::string& message);
    // Shows the message of the first failed check; true when one failed.
    bool refuseFirst(std::initializer_list<Check> checks);
    // Sends the form with the busy indicator, the URL tracked for this screen. The reply is judged;
    // a failure shows its message in the standard alert, except a lost session, whose drop shows
    // its own. `done` then hears the result, whatever it is.
    void sendForm(const char* path, const nlohmann::json& params,
                  std::function<void(const NetWorkRemindResult&)> done);

  private:
    std::vector<FieldLimit> limits_;
};
