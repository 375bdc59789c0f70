#include "Classes/ViewControllers/Account/LogInViewController.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Platform/Foundation/Json.h"
#include "Platform/Services/PushClient.h"
#include "Platform/UIKit/Application.h"
#include "Utils/PhoneNumberValidate.h"
#include "Utils/ServiceURL.h"
#include "Utils/SvUDIDTools.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

constexpr const char* kForgetPasswordTitle = "忘记密码";
constexpr const char* kRegisterTitle = "立即注册";
constexpr const char* kForgetPasswordClass = "ForgetPasswordViewController";
constexpr const char* kRegisterClass = "RegisterOneViewController";
constexpr double kLogoTop = 80;
constexpr double kFormHeight = 250;

Rect rectOf(const json& value) {
    if (!value.is_array() || value.size() != 4) return {};
    for (const auto& v : value)
        if (!v.is_number()) return {};
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
}

void moveTop(const ViewPtr& view, double top) {
    if (!view) return;
    auto frame = view->frame();
    frame.origin.y = top;
    view->setFrame(frame);
}

// One form row: icon, label, field and underline.
struct Row {
    ImageViewPtr icon, underline;
    LabelPtr label;
    TextFieldPtr field;
};

Row makeRow(const ViewPtr& block, double top, const std::string& icon, const std::string& label,
            const std::string& placeholder, const std::string& name, int tag) {
    const double width = Screen::width();
    Row row;
    row.icon = ImageView::create({30, top + 10, 20, 20}, Image::named(icon));
    row.label = Label::create({55, top + 5, 60, 30}, label);
    row.label->font = Font::system(16);
    row.label->textColor = Color::white();
    row.field = TextField::create({120, top + 5, width - 150, 30});
    row.field->name = name;
    row.field->tag = tag;
    row.field->placeholder = placeholder;
    row.field->textColor = Color::white();
    row.underline = ImageView::create({30, top + 40, width - 60, 1}, Image::named("login_line"));
    for (const ViewPtr& v :
         {ViewPtr(row.icon), ViewPtr(row.label), ViewPtr(row.field), ViewPtr(row.underline)})
        block->addSubview(v);
    return row;
}

}  // namespace

bool PasswordValidate::loginPasswordValidateValue(const std::string& text) {
    const auto length = utf16Length(text);
    return length >= 6 && length <= 16;
}

void LogInViewController::registerMaker() {
    ScreenMakers::registerMaker("LogInViewController",
                                [](const json&) { return ViewController::create<LogInViewController>(); });
}

void LogInViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    observe(Keyboard::kWillShowNotification, &LogInViewController::keyboardWasShown);
    observe(Keyboard::kWillHideNotification, &LogInViewController::keyboardWillBeHidden);
    createTextField();
}

void LogInViewController::createTextField() {
    const double width = Screen::width(), height = Screen::height();
    bgimgView = ImageView::create({0, 0, width, height}, Image::named("bg.jpg"));
    bgimgView->name = "bgimgView";
    bgimgView->setBackgroundColor(Color::clear());
    bgimgView->userInteractionEnabled = true;
    view()->addSubview(bgimgView);

    logoView = ImageView::create({(width - 100) / 2, kLogoTop, 100, 100}, Image::named("login_logo"));
    logoView->name = "logoView";
    view()->addSubview(logoView);

    backImgView = View::create({0, height - kFormHeight, width, kFormHeight});
    backImgView->name = "backImgView";
    view()->addSubview(backImgView);

    auto mobile =
        makeRow(backImgView, 0, "login_iphoneNumber", "手机号", "请输入手机号", "iphoneField", kMobileTag);
    iphoneImg = mobile.icon;
    iphoneNumberLabel = mobile.label;
    iphoneField = mobile.field;
    iphoneButtonImg = mobile.underline;
    iphoneField->keyboardType = KeyboardType::NumberPad;
    iphoneField->delegate = selfAs<LogInViewController>();

    auto password =
        makeRow(backImgView, 50, "login_passWord", "密码", "请输入密码", "passwordField", kPasswordTag);
    passWordImg = password.icon;
    passWordLable = password.label;
    passwordField = password.field;
    passWordbottomImg = password.underline;
    passwordField->secureTextEntry = true;
    passwordField->delegate = selfAs<LogInViewController>();

    loginButton = MaterialButton::create({30, 110, width - 60, 44});
    loginButton->name = "loginButton";
    loginButton->setTitle("登录");
    loginButton->setRaised(false);
    loginButton->material.tapCircleColor = Color::rgb(1, 1, 1, 0.3);
    loginButton->material.backgroundFadeColor = Color::rgb(1, 1, 1, 0.2);
    loginButton->addTarget(selfAs<LogInViewController>(), &LogInViewController::enterAction, TouchUpInside);
    backImgView->addSubview(loginButton);

    forgetPassWordButton = Button::create(Button::Type::Custom, {width - 110, 165, 80, 30});
    forgetPassWordButton->name = "forgetPassWordButton";
    forgetPassWordButton->setTitle(kForgetPasswordTitle);
    forgetPassWordButton->titleLabel()->font = Font::system(12);
    forgetPassWordButton->setBackgroundColor(Color::clear());
    forgetPassWordButton->addTarget(selfAs<LogInViewController>(), &LogInViewController::forgetPasswordAction,
                                    TouchUpInside);
    backImgView->addSubview(forgetPassWordButton);

    noNumberLable = Label::create({30, 205, width / 2 - 30, 30}, "还没有账号？");
    noNumberLable->name = "noNumberLable";
    noNumberLable->textAlignment = TextAlignment::Right;
    noNumberLable->adjustsFontSizeToFitWidth = true;
    backImgView->addSubview(noNumberLable);

    registerButton = Button::create(Button::Type::Custom, {width / 2, 205, 90, 30});
    registerButton->name = "registerButton";
    registerButton->setTitle(kRegisterTitle);
    registerButton->setTitleColor(Color::white());
    registerButton->addTarget(selfAs<LogInViewController>(), &LogInViewController::registerAction,
                              TouchUpInside);
    backImgView->addSubview(registerButton);
}

void LogInViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->style.backgroundImage = Image::named("bg.jpg");
    }
    passwordField->setText("");
    iphoneField->setText(SaveUserDataHelp::readUserText("iphoneNumber").value_or(""));
}

void LogInViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    resigneAllTextField();
}

void LogInViewController::resigneAllTextField() {
    if (iphoneField) iphoneField->endEditing(true);
    if (passwordField) passwordField->endEditing(true);
}

bool LogInViewController::shouldChangeCharacters(TextField& field, TextRange range,
                                                 const std::string& replacement) {
    const auto length = utf16Length(replaceUtf16(field.text(), range, replacement));
    switch (field.tag) {
        case kMobileTag:
            if (replacement.empty()) return true;
            return length <= kMobileMaxLength && IphoneNumberNotNumber::validateNumber(replacement);
        case kPasswordTag:
            return replacement.empty() || length <= kPasswordMaxLength;
        default:
            return true;
    }
}

bool LogInViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

void LogInViewController::keyboardWasShown(const platform::Notification& notification) {
    const auto begin = rectOf(
        notification.userInfo.is_object() ? notification.userInfo.value("beginFrame", json()) : json());
    const auto end =
        rectOf(notification.userInfo.is_object() ? notification.userInfo.value("endFrame", json()) : json());
    // Only a rising keyboard moves the form.
    if (begin.height() <= 0 || begin.y() <= end.y()) return;
    moveTop(logoView, 0);
    moveTop(backImgView, Screen::height() - end.height() - backImgView->frame().height());
}

void LogInViewController::keyboardWillBeHidden(const platform::Notification&) {
    moveTop(logoView, kLogoTop);
    moveTop(backImgView, Screen::height() - backImgView->frame().height());
}

void LogInViewController::forgetPasswordAction(Control&) {
    pushScreen(kForgetPasswordClass);
}

void LogInViewController::registerAction(Control&) {
    pushScreen(kRegisterClass);
}

void LogInViewController::pushScreen(const std::string& className) {
    auto nav = navigationController();
    auto screen = ScreenMakers::make(className);
    if (nav && screen) nav->push(screen, true);
}

void LogInViewController::enterAction(Control&) {
    if (auto window = view()->window()) window->endEditing(true);
    const auto mobile = iphoneField->text();
    const auto password = passwordField->text();
    const char* refusal = nullptr;
    if (mobile.empty())
        refusal = "手机号不能为空";
    else if (!PhoneNumberValidate::validateMobile(mobile))
        refusal = "请输入正确的手机号";
    else if (password.empty())
        refusal = "密码不能为空";
    else if (!PasswordValidate::loginPasswordValidateValue(password))
        refusal = "密码输入错误,请输入6-16位字符";
    if (refusal) {
        AlertViewHelp().showAletrViews(refusal, shared_from_this());
        return;
    }
    const auto phoneSn = SvUDIDTools::UDID();
    SaveUserDataHelp::saveUserMessage(phoneSn, "uniqueIdentification");
    if (phoneSn.empty()) return;

    const auto url = serviceURL(kLoginPath);
    const json params = {
        {"account", mobile}, {"password", password}, {"phone_sn", phoneSn}, {"source", "24"}};
    showHUB();
    auto weak = weakAs<LogInViewController>();
    sendRequest(url, params,
                [weak, url, mobile, password](std::optional<json> reply, platform::ErrorPtr error) {
                    if (auto self = weak.lock()) self->loginReply(url, mobile, password, reply, error);
                });
}

void LogInViewController::loginReply(const std::string& url, const std::string& mobile,
                                     const std::string& password, const std::optional<json>& reply,
                                     const platform::ErrorPtr& error) {
    hideHUB();
    const auto text = [&](const char* key) {
        return reply ? platform::json::textOf(*reply, key) : std::nullopt;
    };
    SaveUserDataHelp::saveUserMessage(mobile, "iphoneNumber");
    SaveUserDataHelp::saveUserMessage(text("rlt_code"), "tokeState");
    auto result = NetWorkRemind::netWorkRemind(text("rlt_code"), text("rlt_msg"), url, error);
    if (!result->isSuccess()) {
        TokenVaild::create()->closePushService();
        AlertViewHelp().showAletrViews(result->message, shared_from_this());
        return;
    }
    const json data =
        reply->contains("data") && (*reply)["data"].is_object() ? (*reply)["data"] : json::object();
    const auto userId = platform::json::textOf(data, "user_id");
    const auto token = platform::json::textOf(data, "access_token");
    SaveUserDataHelp::saveUserMessage(userId, "userId");
    SaveUserDataHelp::saveUserMessage(token, "token");
    SaveUserDataHelp::saveUserMessage(password, "password");
    TokenVaild::create()->openPushService();
    platform::PushClient::shared().setAlias(userId.value_or(""));
    if (!token) return;
    auto weak = weakAs<LogInViewController>();
    getUserInfoForToken(*token, [weak](bool, platform::ErrorPtr) {
        if (auto self = weak.lock()) self->enterHomeFirstMainView();
    });
}

void LogInViewController::getUserInfoForToken(const std::string& token,
                                              std::function<void(bool, platform::ErrorPtr)> finish) {
    const auto mobile = iphoneField->text();
    const auto password = passwordField->text();
    auto weak = weakAs<LogInViewController>();
    // The session keeper's profile fetch stores the profile keys; the login adds what it typed.
    TokenVaild::create()->getUserInfoForToken(
        token, [weak, mobile, password, finish](bool ok, platform::ErrorPtr error) {
            if (auto self = weak.lock()) self->hideHUB();
            SaveUserDataHelp::saveUserMessage(mobile, "iphoneNumber");
            if (ok) SaveUserDataHelp::saveUserMessage(password, "password");
            if (!finish) return;
            // The server's refusal is no transport error.
            auto transport = error && error->code == NetWorkRemindResult::kRequestFailed ? error : nullptr;
            finish(ok, ok ? nullptr : transport);
        });
}
