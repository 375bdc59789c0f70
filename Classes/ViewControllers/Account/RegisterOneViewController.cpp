#include "Classes/ViewControllers/Account/RegisterOneViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/RegisterTwoViewController.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {
constexpr double kFormHeight = 280;
}  // namespace

void RegisterOneViewController::registerMaker() {
    ScreenMakers::registerMaker("RegisterOneViewController", [](const nlohmann::json&) {
        return ViewController::create<RegisterOneViewController>();
    });
}

RegisterOneViewController::RegisterOneViewController()
    : AccountFormViewController({{kMobileTag, kMobileMaxLength, true}, {kSmsCodeTag, kSmsCodeLength, true}}) {
}

RegisterOneViewController::~RegisterOneViewController() {
    if (codeBlock) codeBlock->colseTimer();
}

void RegisterOneViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    createTextField();
}

void RegisterOneViewController::createTextField() {
    createFormBlock(kFormHeight, true);
    std::weak_ptr<RegisterOneViewController> weak = selfAs<RegisterOneViewController>();
    codeBlock = VerifyCodeBlock::create(selfAs<BaseViewController>(), [weak] {
        auto self = weak.lock();
        return self ? self->iphoneField->text() : std::string();
    });

    auto mobile =
        makeRow(backImgView, 0, "login_iphoneNumber", "手机号", "请输入手机号", "iphoneField", kMobileTag);
    iiphoneImg = mobile.icon;
    iphoneLabel = mobile.label;
    iphoneField = mobile.field;
    iphoneField->keyboardType = KeyboardType::NumberPad;

    auto imageCode = makeImageCodeRow(backImgView, 50, *codeBlock);
    imageCodeImg = imageCode.icon;
    imageCodeLabel = imageCode.label;

    auto smsCode = makeSmsCodeRow(backImgView, 100, "login_iphoneNumber", "passwordField", kSmsCodeTag,
                                  Screen::width() - 100, *codeBlock, &passWordbackView);
    passWordImg = smsCode.icon;
    passWordLabel = smsCode.label;
    passwordField = smsCode.field;

    nextButton = makeFormButton(backImgView, 165, "下一步", "nextButton");
    nextButton->addTarget(selfAs<RegisterOneViewController>(), &RegisterOneViewController::nextAction,
                          TouchUpInside);

    loginButton = makeLink(backImgView, 225, "已有账号？", "登录", &hasNumberLabel);
    loginButton->name = "loginButton";
    hasNumberLabel->font = Font::system(11);
    loginButton->addTarget(selfAs<RegisterOneViewController>(), &RegisterOneViewController::loginAction,
                           TouchUpInside);

    codeBlock->getImageCode();
}

void RegisterOneViewController::viewWillAppear(bool animated) {
    AccountFormViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void RegisterOneViewController::viewWillDisappear(bool animated) {
    AccountFormViewController::viewWillDisappear(animated);
    resignAllTextField();
}

void RegisterOneViewController::resignAllTextField() {
    for (const auto& field : {iphoneField, codeBlock->imageCodeTextField, passwordField})
        if (field) field->endEditing(true);
}

void RegisterOneViewController::nextAction(Control&) {
    // Only the code's length: the server judges the rest when step 2 registers.
    if (refuseFirst({{utf16Length(passwordField->text()) != kSmsCodeLength, "验证码位数不对"}})) return;
    auto next = ViewController::create<RegisterTwoViewController>();
    next->iphoneNumber = iphoneField->text();
    next->verifyCode = passwordField->text();
    next->gbButton = codeBlock->gbverifyButton;
    if (auto nav = navigationController()) nav->push(next, true);
}

void RegisterOneViewController::loginAction(Control&) {
    codeBlock->colseTimer();
    pushNewLoginScreen();
}
