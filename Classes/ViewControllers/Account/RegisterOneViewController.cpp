/*
 * Collects the mobile number and SMS code for registration and passes them on to step 2. The form
 * is built once in viewDidLoad, and the inherited code block supplies the picture and the
 * countdown button. Going on leaves the countdown running and gives step 2 the means to stop it,
 * while going to login stops it here.
 */
#include "Classes/ViewControllers/Account/RegisterOneViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/RegisterTwoViewController.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

RegisterOneViewController::RegisterOneViewController() = default;

void RegisterOneViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    createTextField();
}

void RegisterOneViewController::createTextField() {
    createFormBlock(kFormHeight, true);
    auto rows =
        makeCodeRows(kMobileTag, "login_iphoneNumber", "passwordField", kSmsCodeTag, Screen::width() - 100);
    iphoneField = rows.mobile.field;
    passwordField = rows.smsCode.field;
    passWordbackView = rows.smsContainer;
    iphoneField->setLimit({kMobileMaxLength, true});
    passwordField->setLimit({kSmsCodeLength, true});

    nextButton = makeFormButton(backImgView, 165, "下一步", "nextButton");
    nextButton->addTarget(selfAs<RegisterOneViewController>(), &RegisterOneViewController::nextAction,
                          TouchUpInside);

    loginButton = makeLink(backImgView, 225, "已有账号？", "登录", &hasNumberLabel);
    loginButton->name = "loginButton";
    hasNumberLabel->font = Font::system(11);
    loginButton->addTarget(selfAs<RegisterOneViewController>(), &RegisterOneViewController::loginAction,
                           TouchUpInside);

    // The first picture is asked for last, once the form's fields and buttons are in place.
    codeBlock->getImageCode();
}

void RegisterOneViewController::nextAction(Control&) {
    // Only the code's length: the server judges the rest when step 2 registers.
    if (refuseFirst({{utf16Length(passwordField->text()) != kSmsCodeLength, "验证码位数不对"}})) return;
    // The values must be set before the push, because step 2 sends them as they stand and has no
    // fields of its own for them.
    auto next = ViewController::create<RegisterTwoViewController>();
    next->iphoneNumber = iphoneField->text();
    next->verifyCode = passwordField->text();
    next->gbButton = codeBlock->gbverifyButton;
    // Step 2 holds this block weakly, so it can ask for a new picture only while the block is
    // still alive.
    next->stepOneCodeBlock = codeBlock;
    if (auto nav = navigationController()) nav->push(next, true);
}

void RegisterOneViewController::loginAction(Control&) {
    codeBlock->colseTimer();
    pushNewLoginScreen();
}
