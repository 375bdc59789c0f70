/*
 * Resets a forgotten password by SMS code: viewDidLoad builds the form through base, and
 * affirmCommitAction checks the fields, sends them and pops the screen once a success is
 * confirmed. The fields and codeBlock are used without a null check by the later steps, so
 * createTextField has to run before them. The navigation bar's hairline is looked up once while
 * loading, then hidden and shown again as the screen comes and goes.
 */
#include "Classes/ViewControllers/Account/ForgetPasswordViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Platform/UIKit/Application.h"
#include "Utils/PhoneNumberValidate.h"

using namespace platform::ui;

ForgetPasswordViewController::ForgetPasswordViewController() : AccountFormViewController(false) {}

void ForgetPasswordViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    base();
}

void ForgetPasswordViewController::base() {
    // The pointer has to be set while the view loads, as viewWillAppear reads it next. Without a
    // navigation controller it stays null and both appearance methods skip it.
    if (auto nav = navigationController())
        navBarHairlineImageView = findHairlineImageViewUnder(nav->navigationBar());
    createCenterNavTitle("忘记密码");
    createLeftNavBarButton("navBar_left_back", "");
    createTextField();
}

// The first hit ends the search, so a thin image deep inside an earlier subview wins over one in a
// later sibling. An image view 0.5 points high matches; one 2 points high does not, but its own
// subviews are still searched.
ImageViewPtr ForgetPasswordViewController::findHairlineImageViewUnder(const ViewPtr& view) {
    if (!view) return nullptr;
    if (auto image = std::dynamic_pointer_cast<ImageView>(view); image && image->frame().height() <= 1)
        return image;
    for (const auto& sub : view->subviews())
        if (auto found = findHairlineImageViewUnder(sub)) return found;
    return nullptr;
}

void ForgetPasswordViewController::createTextField() {
    createFormBlock(kFormHeight, false);
    auto rows =
        makeCodeRows(kMobileTag, "login_verifyCode", "verifyField", kSmsCodeTag, Screen::width() - 97);
    iphoneField = rows.mobile.field;
    verifyField = rows.smsCode.field;
    verifyBackView = rows.smsContainer;
    auto [password, again] = makePasswordRows(150, "新密码", "请输入6-16位新密码", "passwordField",
                                              kPasswordTag, "affirmPasswordField", kAffirmPasswordTag);
    passwordField = password.field;
    affirmPasswordField = again.field;
    // A maximum does not catch input that is too short, so affirmCommitAction still tests the
    // number and the code for their exact lengths.
    iphoneField->setLimit({kMobileLength, true});
    verifyField->setLimit({kSmsCodeLength, true});
    for (const auto& field : {passwordField, affirmPasswordField}) field->setLimit({kPasswordMaxLength});
    for (const auto* row : {&rows.mobile, &rows.imageCode, &rows.smsCode, &password, &again})
        row->label->font = FontHelper::fontWithName(kAppFontName, 16);

    affirmCommitButton = makeFormButton(backImgView, 260, "确认提交", "affirmCommitButton");
    affirmCommitButton->addTarget(selfAs<ForgetPasswordViewController>(),
                                  &ForgetPasswordViewController::affirmCommitAction, TouchUpInside);

    // Loads the first picture as soon as the form stands, since the SMS code cannot be requested
    // without an image code.
    codeBlock->getImageCode();
}

void ForgetPasswordViewController::viewWillAppear(bool animated) {
    AccountFormViewController::viewWillAppear(animated);
    if (navBarHairlineImageView) navBarHairlineImageView->setHidden(true);
}

// The bar belongs to the navigation controller and is shared with its other screens, which would
// stay without the hairline if it were not shown again here.
void ForgetPasswordViewController::viewDidDisappear(bool animated) {
    AccountFormViewController::viewDidDisappear(animated);
    if (navBarHairlineImageView) navBarHairlineImageView->setHidden(false);
}

void ForgetPasswordViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void ForgetPasswordViewController::affirmCommitAction(Control&) {
    view()->endEditing(true);
    const auto mobile = iphoneField->text();
    const auto code = verifyField->text();
    const auto password = passwordField->text();
    const auto again = affirmPasswordField->text();
    // The order decides which message the user gets: a 10-digit number fails the length test and
    // is reported as "手机号码不正确" before the format is considered. The comparison of the two
    // passwords comes last, when both have already passed on their own.
    if (refuseFirst(
            {{utf16Length(mobile) != kMobileLength, "手机号码不正确"},
             {!PhoneNumberValidate::validateMobile(mobile), "请输入正确的手机号"},
             {utf16Length(code) != kSmsCodeLength, "验证码不正确"},
             {!PasswordValidate::loginPasswordValidateValue(password), "新密码输入错误,请输入6-16位字符"},
             {!PasswordValidate::loginPasswordValidateValue(again), "确认密码输入错误,请输入6-16位字符"},
             {password != again, "2次输入的密码不相同"}}))
        return;
    resignAllTextField();
    // The callback holds the screen weakly, so a reply that arrives after the screen is gone is
    // dropped.
    sendForm(kForgetPasswordPath, {{"mobile", mobile}, {"verify_code", code}, {"password", password}},
             [weak = weakAs<ForgetPasswordViewController>()](service::Answer answer) {
                 auto self = weak.lock();
                 if (!self) return;
                 if (answer) {
                     self->showDialog("找回密码成功", kDialogForever, [weak] {
                         auto self = weak.lock();
                         auto nav = self ? self->navigationController() : nullptr;
                         // The dialog can be confirmed after the navigation stack has changed;
                         // without the test for the top screen, pop would remove whichever screen
                         // is there instead.
                         if (nav && nav->topViewController() == self) nav->pop(true);
                     });
                     return;
                 }
                 // The SMS request used up the sign of the picture on show.
                 if (service::refusal(answer)->code != NetWorkRemindResult::kSessionLost)
                     self->codeBlock->getImageCode();
             });
}
