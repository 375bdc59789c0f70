#include "Classes/ViewControllers/Account/ForgetPasswordViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Platform/UIKit/Application.h"
#include "Utils/PhoneNumberValidate.h"

using namespace platform::ui;

namespace {
constexpr double kFormHeight = 320;
}  // namespace

void ForgetPasswordViewController::registerMaker() {
    ScreenMakers::registerMaker("ForgetPasswordViewController", [](const nlohmann::json&) {
        return ViewController::create<ForgetPasswordViewController>();
    });
}

ForgetPasswordViewController::ForgetPasswordViewController()
    : AccountFormViewController({{kMobileTag, kMobileLength, true},
                                 {kSmsCodeTag, kSmsCodeLength, true},
                                 {kPasswordTag, kPasswordMaxLength, false},
                                 {kAffirmPasswordTag, kPasswordMaxLength, false}}) {}

ForgetPasswordViewController::~ForgetPasswordViewController() {
    if (codeBlock) codeBlock->colseTimer();
}

void ForgetPasswordViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    base();
}

void ForgetPasswordViewController::base() {
    if (auto nav = navigationController())
        navBarHairlineImageView = findHairlineImageViewUnder(nav->navigationBar());
    createCenterNavTitle("忘记密码");
    createLeftNavBarButton("navBar_left_back", "");
    createTextField();
}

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
    std::weak_ptr<ForgetPasswordViewController> weak = selfAs<ForgetPasswordViewController>();
    codeBlock = VerifyCodeBlock::create(selfAs<BaseViewController>(), [weak] {
        auto self = weak.lock();
        return self ? self->iphoneField->text() : std::string();
    });

    auto mobile =
        makeRow(backImgView, 0, "login_iphoneNumber", "手机号", "请输入手机号", "iphoneField", kMobileTag);
    iphoneNumberImg = mobile.icon;
    iphoneLabel = mobile.label;
    iphoneField = mobile.field;
    iphoneField->keyboardType = KeyboardType::NumberPad;

    auto imageCode = makeImageCodeRow(backImgView, 50, *codeBlock);
    imageCodeImg = imageCode.icon;
    imageCodeLabel = imageCode.label;

    auto smsCode = makeSmsCodeRow(backImgView, 100, "login_verifyCode", "verifyField", kSmsCodeTag,
                                  Screen::width() - 97, *codeBlock, &verifyBackView);
    verifyImg = smsCode.icon;
    verifyLable = smsCode.label;
    verifyField = smsCode.field;

    auto password = makeRow(backImgView, 150, "login_passWord", "新密码", "请输入6-16位新密码",
                            "passwordField", kPasswordTag);
    passWordImg = password.icon;
    passWordLabel = password.label;
    passwordField = password.field;

    auto again = makeRow(backImgView, 200, "login_affirmPassWord", "确认密码", "请再次输入新密码",
                         "affirmPasswordField", kAffirmPasswordTag);
    affirmPasswordImg = again.icon;
    affirmPasswordLabel = again.label;
    affirmPasswordField = again.field;
    passwordField->secureTextEntry = affirmPasswordField->secureTextEntry = true;

    for (const auto& label : {iphoneLabel, imageCodeLabel, verifyLable, passWordLabel, affirmPasswordLabel})
        label->font = FontHelper::fontWithName(kAppFontName, 16);

    affirmCommitButton = makeFormButton(backImgView, 260, "确认提交", "affirmCommitButton");
    affirmCommitButton->addTarget(selfAs<ForgetPasswordViewController>(),
                                  &ForgetPasswordViewController::affirmCommitAction, TouchUpInside);

    codeBlock->getImageCode();
}

void ForgetPasswordViewController::viewWillAppear(bool animated) {
    AccountFormViewController::viewWillAppear(animated);
    if (navBarHairlineImageView) navBarHairlineImageView->setHidden(true);
}

void ForgetPasswordViewController::viewWillDisappear(bool animated) {
    AccountFormViewController::viewWillDisappear(animated);
    resignAllTextField();
}

void ForgetPasswordViewController::viewDidDisappear(bool animated) {
    AccountFormViewController::viewDidDisappear(animated);
    if (navBarHairlineImageView) navBarHairlineImageView->setHidden(false);
}

void ForgetPasswordViewController::resignAllTextField() {
    for (const auto& field : {iphoneField, passwordField, affirmPasswordField, verifyField})
        if (field) field->endEditing(true);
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
    if (refuseFirst(
            {{utf16Length(mobile) != kMobileLength, "手机号码不正确"},
             {!PhoneNumberValidate::validateMobile(mobile), "请输入正确的手机号"},
             {utf16Length(code) != kSmsCodeLength, "验证码不正确"},
             {!PasswordValidate::loginPasswordValidateValue(password), "新密码输入错误,请输入6-16位字符"},
             {!PasswordValidate::loginPasswordValidateValue(again), "确认密码输入错误,请输入6-16位字符"},
             {password != again, "2次输入的密码不相同"}}))
        return;
    resignAllTextField();
    std::weak_ptr<ForgetPasswordViewController> weak = selfAs<ForgetPasswordViewController>();
    sendForm(kForgetPasswordPath, {{"mobile", mobile}, {"verify_code", code}, {"password", password}},
             [weak](const NetWorkRemindResult& result) {
                 auto self = weak.lock();
                 if (!self) return;
                 if (result.isSuccess()) {
                     self->showDialog("找回密码成功", kDialogForever, [weak] {
                         auto self = weak.lock();
                         auto nav = self ? self->navigationController() : nullptr;
                         if (nav && nav->topViewController() == self) nav->pop(true);
                     });
                     return;
                 }
                 // The SMS request used up the sign of the picture on show.
                 if (result.code != NetWorkRemindResult::kSessionLost) self->codeBlock->getImageCode();
             });
}
