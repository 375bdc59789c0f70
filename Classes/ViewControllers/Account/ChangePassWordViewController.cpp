/*
 * Collects the old password and the new one twice, checks them on the device and passes them to
 * change_login_password::send, which does the request and the dialogs. The three rows come from
 * one table that ties each field and icon to its member, so the later checks can use the members
 * by name. Input is refused with an alert before anything is sent: first for missing values, then
 * for two new passwords that differ.
 */
#include "Classes/ViewControllers/Account/ChangePassWordViewController.h"

#include "Classes/Core/Screens/AlertViewHelp.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/StatisticsHelper.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Account/ChangeLoginPasswordRequest.h"
#include "Classes/Views/ViewCategories.h"

using namespace platform::ui;

namespace {
constexpr const char* kChangePassWordBackImage = "navBar_left_back";
// Three rows of 50 from 84 down take the block to 234.
constexpr double kChangePassWordRowTop = 84, kChangePassWordRowHeight = 50;
}  // namespace

std::shared_ptr<ChangePassWordViewController> ChangePassWordViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<ChangePassWordViewController>();
    screen->mobile = ScreenMakers::intOption(options, "mobile", 0);
    return screen;
}

void ChangePassWordViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    auto nav = navigationController();
    if (!nav || nav->isNavigationBarHidden()) {
        createNavBarWith(kChangePassWordBackImage, "更改登录密码", 17, true);
    } else {
        setTitle("更改登陆密码");
        createLeftNavBarButton(kChangePassWordBackImage, "");
    }
    createTextFiled();
    const double width = Screen::width();
    // Placed from the bottom edge: 75 up with a height of 45 leaves 30 points below. On a screen
    // 667 high it runs from 592 to 637.
    changeButton = view()->add<MaterialButton>({10, Screen::height() - 75, width - 20, 45}, "changeButton");
    changeButton->setRaised(false);
    changeButton->setTitle("更改");
    changeButton->setTitleColor(Color::black());
    changeButton->setTitleColor(Color::black(), StateHighlighted);
    changeButton->setBackgroundColor(Color::clear());
    changeButton->layer()->borderColor = Color::black();
    changeButton->layer()->borderWidth = 1;
    changeButton->layer()->cornerRadius = 3;
    changeButton->addTarget(selfAs<ChangePassWordViewController>(),
                            &ChangePassWordViewController::changeAction, TouchUpInside);
}

// Must run before resignAllTextField or changeAction, which use the three fields without a null
// check.
void ChangePassWordViewController::createTextFiled() {
    const double width = Screen::width();
    bgView = view()->add<View>({0, kChangePassWordRowTop, width, 3 * kChangePassWordRowHeight}, "bgView");
    bgView->userInteractionEnabled = true;
    struct Row {
        TextFieldPtr ChangePassWordViewController::*field;
        ImageViewPtr ChangePassWordViewController::*icon;
        const char* name;
        int tag;
        const char* placeholder;
        const char* image;
    };
    using C = ChangePassWordViewController;
    // Pointers to members let the table be static and shared by all instances: a row says which
    // member to fill, and the loop applies it to this screen. A new row also needs a larger
    // bgView, which is sized for three, and a place in resignAllTextField.
    static const Row kRows[] = {
        {&C::oldPasswordField, &C::oldPasswordImg, "oldPasswordField", kOldTag, "旧密码", "Setting_password"},
        {&C::passwordField, &C::passwordImg, "passwordField", kNewTag, "新密码", "Setting_password"},
        {&C::affirmPasswordField, &C::affirmPasswordImg, "affirmPasswordField", kAgainTag, "确认密码",
         "setting_aiffem_passWord"},
    };
    double top = 0;
    // top runs through 0, 50 and 100, and each 40-point control sits 5 below it, at 5, 55 and 105.
    // The field starts at 60, right of the icon that ends at 50, and stops 15 short of the right
    // edge.
    for (const auto& row : kRows) {
        auto icon = bgView->add<ImageView>({10, top + 5, 40, 40});
        setContentImage(*icon, Image::named(row.image));
        setContentImageInsets(*icon, {10, 10, 10, 10});
        auto field = bgView->add<TextField>({60, top + 5, width - 75, 40}, row.name);
        field->tag = row.tag;
        field->placeholder = row.placeholder;
        field->placeholderAttributes.color = Color::darkGray();
        field->secureTextEntry = true;
        field->setLimit({kMaxLength});
        field->delegate = selfAs<TextFieldDelegate>();
        this->*row.icon = icon;
        this->*row.field = field;
        top += kChangePassWordRowHeight;
    }
}

bool ChangePassWordViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

void ChangePassWordViewController::resignAllTextField() {
    for (const auto& field : {oldPasswordField, passwordField, affirmPasswordField}) field->endEditing(true);
}

void ChangePassWordViewController::buttonClicked(Control& sender) {
    leftBarAction(sender);
}

void ChangePassWordViewController::leftBarAction(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void ChangePassWordViewController::changeAction(Control&) {
    StatisticsHelper::clickLogEventWithEventID(kChangeEvent);
    // Turns a missing entry into empty text, so that one empty() test covers both cases.
    const auto stored = [](const char* key) { return SaveUserDataHelp::readUserText(key).value_or(""); };
    const auto password = passwordField->text();
    const auto again = affirmPasswordField->text();
    const auto oldPassword = oldPasswordField->text();
    // The stored values are only tested for presence, as proof of a login; send reads the token
    // again itself.
    if (password.empty() || again.empty() || oldPassword.empty() || stored("uniqueIdentification").empty() ||
        stored("userId").empty() || stored("token").empty()) {
        AlertViewHelp().showAletrViews("输入有误", shared_from_this());
        return;
    }
    // An exact comparison, made after the empty check so that blank fields get the more fitting
    // message.
    if (password != again) {
        AlertViewHelp().showAletrViews("两次输入密码不一致", shared_from_this());
        return;
    }
    // Comes after the checks, so refused input leaves the keyboard up for a correction.
    resignAllTextField();
    // Both new entries are equal by now, so either could be passed.
    change_login_password::send(*this, oldPassword, again, kSuccessText);
}
