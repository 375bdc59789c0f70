/*
 * Builds a small form in viewDidLoad and answers its button with an alert. The names passed to add
 * are what the UI driver finds the fields by, and the button's target calls login, which reads the
 * phone field at the moment of the tap.
 */
#pragma once
// The sample screen of Platform/UIKit/README.md: a login form.

#include "Platform/UIKit/UIKit.h"

namespace uikit_test {

using namespace platform::ui;

class SampleLoginScreen : public ViewController {
  public:
    TextFieldPtr iphoneField, passwordField;
    ButtonPtr loginButton;
    // Counts the taps that reach login, those with an empty phone field too.
    int logins = 0;

    void viewDidLoad() override {
        setTitle("登录");
        view()->setBackgroundColor(Color::white());
        view()->add<Label>({20, 100, 80, 30})->setText("手机号");
        iphoneField = view()->add<TextField>({100, 100, 200, 30}, "iphoneField");
        iphoneField->placeholder = "请输入手机号";
        iphoneField->keyboardType = KeyboardType::NumberPad;
        iphoneField->setLimit({11, true});  // at most 11 UTF-16 units, digits only
        view()->add<Label>({20, 140, 80, 30})->setText("密码");
        passwordField = view()->add<TextField>({100, 140, 200, 30}, "passwordField");
        passwordField->secureTextEntry = true;
        loginButton = view()->add<Button>({20, 200, 280, 44}, "loginButton");
        loginButton->setTitle("登录");
        loginButton->addTarget(selfAs<SampleLoginScreen>(), &SampleLoginScreen::login, TouchUpInside);
    }

    void login(Control&) {
        ++logins;
        // An empty phone field gives "手机号不能为空", "138" gives "欢迎"; the password is not looked at.
        auto alert =
            AlertController::create("温馨提示", iphoneField->text().empty() ? "手机号不能为空" : "欢迎");
        alert->addAction(AlertAction::make("确定"));
        present(alert, true);
    }
};

}  // namespace uikit_test
