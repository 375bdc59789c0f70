/*
 * Builds the sign-in form, checks what was typed, sends it and turns the reply into a stored
 * session. Control runs from enterAction through loginReply to getUserInfoForToken, and the home
 * screen is entered only once the profile fetch has ended. SaveUserDataHelp is the state shared
 * between these steps and with the next appearance of the form. The network callbacks hold the
 * screen weakly, so a late answer does not keep it alive.
 */
#include "Classes/ViewControllers/Account/LogInViewController.h"

#include "Classes/Core/Network/NetWorkRemind.h"
#include "Classes/Core/Network/TokenVaild.h"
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

}  // namespace

// Both ends are included, and the length is counted in UTF-16 units, so a character outside the
// basic plane counts as two. The field's own limit is 20, so a text of 18 can be typed and is
// refused here.
bool PasswordValidate::loginPasswordValidateValue(const std::string& text) {
    const auto length = utf16Length(text);
    return length >= 6 && length <= 16;
}

LogInViewController::LogInViewController() = default;

void LogInViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    createTextField();
}

void LogInViewController::createTextField() {
    const double width = Screen::width();
    createFormBlock(kFormHeight, true);

    auto mobile =
        makeRow(backImgView, 0, "login_iphoneNumber", "手机号", "请输入手机号", "iphoneField", kMobileTag);
    iphoneImg = mobile.icon;
    iphoneNumberLabel = mobile.label;
    iphoneField = mobile.field;
    iphoneButtonImg = mobile.underline;
    iphoneField->keyboardType = KeyboardType::NumberPad;
    iphoneField->setLimit({kMobileMaxLength, true});

    auto password =
        makeRow(backImgView, 50, "login_passWord", "密码", "请输入密码", "passwordField", kPasswordTag);
    passWordImg = password.icon;
    passWordLable = password.label;
    passwordField = password.field;
    passWordbottomImg = password.underline;
    passwordField->secureTextEntry = true;
    passwordField->setLimit({kPasswordMaxLength});

    loginButton = makeFormButton(backImgView, 110, "登录", "loginButton");
    loginButton->addTarget(selfAs<LogInViewController>(), &LogInViewController::enterAction, TouchUpInside);

    // On a screen 320 wide the button spans 210 to 290, which leaves 30 to the right edge. It ends
    // at 195, above the register link at 205.
    forgetPassWordButton = backImgView->add<Button>({width - 110, 165, 80, 30}, "forgetPassWordButton");
    forgetPassWordButton->setTitle(kForgetPasswordTitle);
    forgetPassWordButton->titleLabel()->font = Font::system(12);
    forgetPassWordButton->setBackgroundColor(Color::clear());
    forgetPassWordButton->addTarget(selfAs<LogInViewController>(), &LogInViewController::forgetPasswordAction,
                                    TouchUpInside);

    // makeLink also hands back the text label through its last argument, so noNumberLable can be
    // named only after this call.
    registerButton = makeLink(backImgView, 205, "还没有账号？", kRegisterTitle, &noNumberLable);
    noNumberLable->name = "noNumberLable";
    registerButton->name = "registerButton";
    registerButton->addTarget(selfAs<LogInViewController>(), &LogInViewController::registerAction,
                              TouchUpInside);
}

void LogInViewController::viewWillAppear(bool animated) {
    AccountFormViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->navigationBar()->style.backgroundImage = Image::named("bg.jpg");
    // This runs at each appearance, so coming back from a pushed screen drops a half-typed
    // password and puts the stored number back in place of the typed one.
    passwordField->setText("");
    iphoneField->setText(SaveUserDataHelp::readUserText("iphoneNumber").value_or(""));
}

void LogInViewController::forgetPasswordAction(Control&) {
    pushScreen(kForgetPasswordClass);
}

void LogInViewController::registerAction(Control&) {
    pushScreen(kRegisterClass);
}

// The screen is made from its class name. If nothing is made for that name, or there is no
// navigation stack, the tap does nothing.
void LogInViewController::pushScreen(const std::string& className) {
    auto nav = navigationController();
    auto screen = ScreenMakers::make(className);
    if (nav && screen) nav->push(screen, true);
}

void LogInViewController::enterAction(Control&) {
    if (auto window = view()->window()) window->endEditing(true);
    const auto mobile = iphoneField->text();
    const auto password = passwordField->text();
    // The empty tests stand before the format tests because an empty text fails both, and the user
    // should read the more exact message. All four conditions are computed before refuseFirst is
    // entered, so the validators must cope with empty text.
    if (refuseFirst(
            {{mobile.empty(), "手机号不能为空"},
             {!PhoneNumberValidate::validateMobile(mobile), "请输入正确的手机号"},
             {password.empty(), "密码不能为空"},
             {!PasswordValidate::loginPasswordValidateValue(password), "密码输入错误,请输入6-16位字符"}}))
        return;
    const auto phoneSn = SvUDIDTools::UDID();
    SaveUserDataHelp::saveUserMessage(phoneSn, "uniqueIdentification");
    // An empty device id ends the sign-in before the indicator appears, so there is nothing to
    // hide on this path.
    if (phoneSn.empty()) return;

    const auto url = serviceURL(kLoginPath);
    const json params = {
        {"account", mobile}, {"password", password}, {"phone_sn", phoneSn}, {"source", "24"}};
    TokenVaild::signInBegins();
    showHUB();
    auto weak = weakAs<LogInViewController>();
    // Judging is switched off for this request because loginReply does it itself, after it has
    // stored the number and the result code. The lambda copies the number and password that were
    // sent.
    service::send(*this, url, params,
                  [weak, url, mobile, password](service::Answer reply) {
                      if (auto self = weak.lock()) self->loginReply(url, mobile, password, reply);
                  },
                  {.judge = false});
}

void LogInViewController::loginReply(const std::string& url, const std::string& mobile,
                                     const std::string& password, const service::Answer& answer) {
    hideHUB();
    // A success without the user and the token signs nobody in: it fails as a reply that is not JSON.
    const auto reply = reply_field::readUnjudged(url, answer, TokenVaild::signInData);
    // Without a readable reply each key gives no value, so the lookup below needs no check of its
    // own.
    const auto text = [&](const char* key) {
        return reply ? platform::json::textOf(*reply, key) : std::nullopt;
    };
    // The number is kept before the reply is judged, so a refused sign-in still finds it filled in
    // at the next appearance.
    SaveUserDataHelp::saveUserMessage(mobile, "iphoneNumber");
    // Whatever the reply says, the launch decides by it.
    SaveUserDataHelp::saveUserMessage(text("rlt_code"), "tokeState");
    const auto judged = service::judgeAnswered(url, reply);
    if (!judged->isSuccess()) {
        TokenVaild::create()->closePushService();
        // A session code's drop has shown the message already.
        if (const auto shown = service::refusalToShow(judged)) showStandardAlert(shown->message);
        return;
    }
    // Only a judged success gets here. The dereference relies on judgeAnswered refusing an empty
    // reply, and the two reads rely on signInData having asked for the user and the token.
    const json& data = (*reply)["data"];
    const auto userId = platform::json::textOf(data, "user_id");
    const auto token = platform::json::textOf(data, "access_token");
    TokenVaild::signedInAs(userId);
    SaveUserDataHelp::saveUserMessage(userId, "userId");
    SaveUserDataHelp::saveUserMessage(token, "token");
    SaveUserDataHelp::saveUserMessage(password, "password");
    TokenVaild::create()->openPushService();
    platform::PushClient::shared().setAlias(userId.value_or(""));
    auto weak = weakAs<LogInViewController>();
    // The profile's status is ignored on purpose of flow: the session is stored by now, so a
    // failed fetch still leads to the home screen.
    getUserInfoForToken(token.value_or(""), [weak](platform::Status) {
        if (auto self = weak.lock()) self->enterHomeFirstMainView();
    });
}

void LogInViewController::getUserInfoForToken(const std::string& token,
                                              std::function<void(platform::Status)> finish) {
    // The fields are read before the fetch starts, so the completion stores the texts as they
    // stood at this call.
    const auto mobile = iphoneField->text();
    const auto password = passwordField->text();
    auto weak = weakAs<LogInViewController>();
    // The session keeper's profile fetch stores the profile keys; the login adds what it typed.
    TokenVaild::create()->getUserInfoForToken(
        token, [weak, mobile, password, finish](platform::Status profile) {
            // Only hiding the indicator needs the screen; the storing and the completion run even
            // when it is gone. The number is stored either way, the password only after a
            // successful fetch. The status is tested before it is moved into the completion, so
            // that call must stay last.
            if (auto self = weak.lock()) self->hideHUB();
            SaveUserDataHelp::saveUserMessage(mobile, "iphoneNumber");
            if (profile) SaveUserDataHelp::saveUserMessage(password, "password");
            if (finish) finish(std::move(profile));
        });
}
