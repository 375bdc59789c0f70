/*
 * Takes the name and password, joins them with the number and SMS code from step 1 and sends the
 * registration. The input is checked here first, and the request's answer then either leads to a
 * new login screen or leaves the form open for another try. The countdown button and code block
 * still belong to step 1's form, so this screen reaches back to them when an answer arrives.
 * Callbacks hold the screen weakly, so a late answer does nothing once it has gone.
 */
#include "Classes/ViewControllers/Account/RegisterTwoViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/ViewControllers/Account/LogInViewController.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

// Options that are not an object, or lack a key, leave the strings empty. A key that is present
// must hold a string, since value() throws on another type. The countdown button and code block
// stay unset on this path, which stopCountdown and registerAction allow for.
std::shared_ptr<RegisterTwoViewController> RegisterTwoViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<RegisterTwoViewController>();
    if (options.is_object()) {
        screen->iphoneNumber = options.value("iphoneNumber", "");
        screen->verifyCode = options.value("verifyCode", "");
    }
    return screen;
}

RegisterTwoViewController::RegisterTwoViewController() = default;

void RegisterTwoViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    createTextField();
    addGestureRecognizer();
}

void RegisterTwoViewController::addGestureRecognizer() {
    auto swipe = GestureRecognizer::make<SwipeGestureRecognizer>();
    swipe->direction = SwipeGestureRecognizer::Right;
    swipe->addTarget(selfAs<RegisterTwoViewController>(), &RegisterTwoViewController::swipAction);
    bgimgView->addGestureRecognizer(swipe);
}

void RegisterTwoViewController::createTextField() {
    createFormBlock(kFormHeight, true);

    nameTextField =
        makeRow(backImgView, 0, "login_trueName", "姓名", "请输入姓名", "nameTextField", kNameTag).field;
    auto [password, again] = makePasswordRows(50, "密码", "请输入6-16位密码", "passWordTextField",
                                              kPasswordTag, "affirmPasswordField", kAffirmPasswordTag);
    passWordTextField = password.field;
    affirmPasswordField = again.field;
    // The limit of 20 is wider than the 6 to 16 characters the messages ask for, so it does not
    // replace the check in registerAction.
    for (const auto& field : {nameTextField, passWordTextField, affirmPasswordField})
        field->setLimit({kMaxLength});

    regsiterButton = makeFormButton(backImgView, 165, "注册", "regsiterButton");
    regsiterButton->addTarget(selfAs<RegisterTwoViewController>(), &RegisterTwoViewController::registerAction,
                              TouchUpInside);

    laeButtom = makeLink(backImgView, 215, "注册即表示同意", "《法律声明以及隐私策略》", &lawLabel);
    laeButtom->name = "laeButtom";
    lawLabel->name = "lawLabel";
    laeButtom->addTarget(selfAs<RegisterTwoViewController>(), &RegisterTwoViewController::lawAgreeAction,
                         TouchUpInside);

    loginButton = makeLink(backImgView, 250, "已有账号？", "登录", &hasNumber);
    loginButton->name = "loginButton";
    loginButton->addTarget(selfAs<RegisterTwoViewController>(), &RegisterTwoViewController::loginAction,
                           TouchUpInside);
}

void RegisterTwoViewController::swipAction(GestureRecognizer&) {
    // Popping only while this screen is on top keeps a swipe that arrives during or after a
    // transition from removing a different screen.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

void RegisterTwoViewController::stopCountdown() {
    // The button is null when the screen was made by name without step 1.
    if (gbButton) gbButton->colseTimer();
}

void RegisterTwoViewController::registerAction(Control&) {
    const auto name = nameTextField->text();
    const auto password = passWordTextField->text();
    const auto again = affirmPasswordField->text();
    // The order decides which message comes first: an empty name before a bad password, and that
    // before a bad repetition.
    if (refuseFirst(
            {{name.empty(), "名字位数不对"},
             {!PasswordValidate::loginPasswordValidateValue(password), "登陆密码输入错误,请输入6-16位字符"},
             {!PasswordValidate::loginPasswordValidateValue(again), "确认密码输入错误,请输入6-16位字符"}}))
        return;
    // Compared only after both entries have passed the format check, so this message means two
    // acceptable but different passwords.
    if (password != again) {
        showDialog("2次输入密码不一致", kDialogForever);
        return;
    }
    sendForm(kRegisterPath,
             {{"mobile", iphoneNumber}, {"verify_code", verifyCode}, {"password", password}, {"name", name}},
             [weak = weakAs<RegisterTwoViewController>()](service::Answer answer) {
                 auto self = weak.lock();
                 if (!self) return;
                 // Runs for a refusal as well as a success, so the countdown ends with any answer
                 // that finds the screen alive.
                 self->stopCountdown();
                 if (!answer) {
                     // The SMS request used up the sign of step 1's picture.
                     auto block = self->stepOneCodeBlock.lock();
                     // A lost session fetches no picture. The refusal is read only in this branch,
                     // where the answer is known to have failed, and the block may have gone
                     // together with step 1.
                     if (block && service::refusal(answer)->code != NetWorkRemindResult::kSessionLost)
                         block->getImageCode();
                     return;
                 }
                 // The dialog's handler gets the weak pointer, not the locked one, so a waiting
                 // dialog does not keep the screen alive.
                 self->showDialog("注册成功", kDialogForever, [weak] {
                     if (auto self = weak.lock()) self->pushNewLoginScreen();
                 });
             });
}

void RegisterTwoViewController::lawAgreeAction(Control&) {
    if (auto law = ScreenMakers::make("LawAgreeViewController")) present(law, true);
}

void RegisterTwoViewController::loginAction(Control&) {
    stopCountdown();
    pushNewLoginScreen();
}
