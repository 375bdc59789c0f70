/*
 * Builds the account forms from fixed-position rows and keeps them visible while the keyboard is
 * up. `createFormBlock` has to run first, because the code and password rows are added to the
 * block it makes. `makeRow` lies under all the row helpers and remembers each field weakly, which
 * lets the screen end editing without knowing the concrete form. The keyboard handlers move the
 * same block between two computed positions, and checks, alerts and sending are handed to
 * `account_request` with this screen as the host.
 */
#include "Classes/ViewControllers/Account/AccountFormViewController.h"

#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Domain/AccountRequest.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;
using nlohmann::json;

namespace {

// Reads [x, y, width, height]. Anything else, such as three numbers or a string among them, gives
// an empty rectangle, and a begin frame like that makes `keyboardWasShown` ignore the
// notification.
Rect rectOf(const json& value) {
    if (!value.is_array() || value.size() != 4) return {};
    // Checked before the conversion because `get<double>` throws on a value that is not a number.
    for (const auto& v : value)
        if (!v.is_number()) return {};
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
}

Rect frameOf(const platform::Notification& notification, const char* key) {
    // `value` throws when called on something other than an object, hence the test; a missing key
    // becomes null, which `rectOf` turns into an empty rectangle.
    return rectOf(notification.userInfo.is_object() ? notification.userInfo.value(key, json()) : json());
}

// Changes only the vertical position. The null test matters for the logo, which exists only on
// forms that asked for it.
void moveTop(const ViewPtr& view, double top) {
    if (!view) return;
    auto frame = view->frame();
    frame.origin.y = top;
    view->setFrame(frame);
}

}  // namespace

AccountFormViewController::~AccountFormViewController() {
    // Forms without an SMS code never make the block, so it can be null here.
    if (codeBlock) codeBlock->colseTimer();
}

void AccountFormViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController(); nav && hidesNavigationBar_) nav->setNavigationBarHidden(true);
}

void AccountFormViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    resignFormFields();
}

void AccountFormViewController::resignFormFields() {
    // The fields are held weakly, so one that has already gone is skipped.
    for (const auto& weak : formFields_)
        if (auto field = weak.lock()) field->endEditing(true);
}

void AccountFormViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    observe(Keyboard::kWillShowNotification, &AccountFormViewController::keyboardWasShown);
    observe(Keyboard::kWillHideNotification, &AccountFormViewController::keyboardWillBeHidden);
}

void AccountFormViewController::createFormBlock(double height, bool withLogo) {
    const double width = Screen::width(), screenHeight = Screen::height();
    // Added before the logo and the form block so that both lie over it.
    bgimgView = view()->add<ImageView>({0, 0, width, screenHeight}, "bgimgView");
    bgimgView->image = Image::named("bg.jpg");
    bgimgView->setBackgroundColor(Color::clear());
    bgimgView->userInteractionEnabled = true;

    if (withLogo) {
        logoView = view()->add<ImageView>({(width - 100) / 2, kLogoTop, 100, 100}, "logoView");
        logoView->image = Image::named("login_logo");
    }

    // The block's bottom edge meets the screen's: on a 640-point screen a block 300 high starts at
    // 340. `keyboardWillBeHidden` computes the same position again.
    backImgView = view()->add({0, screenHeight - height, width, height}, "backImgView");
}

// The columns are fixed and only the field stretches. At width 320 it starts at 120 and is 170
// wide, ending at 290; an inset of 90 makes it end at 200, which leaves room for the code picture
// that starts at 210.
AccountFormViewController::Row AccountFormViewController::makeRow(
    const ViewPtr& block, double top, const std::string& icon, const std::string& label,
    const std::string& placeholder, const std::string& name, int tag, double fieldInset) {
    const double width = Screen::width();
    Row row;
    row.icon = block->add<ImageView>({30, top + 10, 20, 20});
    row.icon->image = Image::named(icon);
    row.label = block->add<Label>({55, top + 5, 60, 30});
    row.label->setText(label);
    row.label->font = Font::system(16);
    row.label->textColor = Color::white();
    row.field = block->add<TextField>({120, top + 5, width - 150 - fieldInset, 30}, name);
    row.field->tag = tag;
    row.field->placeholder = placeholder;
    row.field->placeholderAttributes.color = Color::white();
    row.field->textColor = Color::white();
    // Routes the return key to `textFieldShouldReturn`.
    row.field->delegate = selfAs<TextFieldDelegate>();
    row.underline = block->add<ImageView>({30, top + 40, width - 60, 1});
    row.underline->image = Image::named("login_line");
    formFields_.push_back(row.field);
    return row;
}

AccountFormViewController::CodeRows AccountFormViewController::makeCodeRows(int mobileTag,
                                                                            const std::string& smsIcon,
                                                                            const std::string& smsName,
                                                                            int smsTag, double buttonX) {
    const double width = Screen::width();
    CodeRows rows;
    rows.mobile =
        makeRow(backImgView, 0, "login_iphoneNumber", "手机号", "请输入手机号", "iphoneField", mobileTag);
    rows.mobile.field->keyboardType = KeyboardType::NumberPad;
    // The code block outlives this call, so its callback holds the field weakly and reads the text
    // when asked, seeing later edits; once the field has gone it yields an empty string.
    std::weak_ptr<TextField> mobile = rows.mobile.field;
    codeBlock = VerifyCodeBlock::create(selfAs<BaseViewController>(), [mobile] {
        auto field = mobile.lock();
        return field ? field->text() : std::string();
    });

    rows.imageCode = makeRow(backImgView, 50, "HF_lock_login_image_code_highlight", "动态码",
                             "点击动态码可刷新", "imageCodeTextField", kImageCodeTag, 90);
    codeBlock->imageCodeTextField = rows.imageCode.field;
    // The row starts at 50 and its underline lies at 90; the picture spans 54 to 86 and stays
    // between them.
    backImgView->addSubview(codeBlock->makeImageCodeImageView({width - 110, 54, 80, 32}));

    // Positions inside this row count from the container, so its top is 0 and the whole row,
    // button included, can be moved or hidden as one view.
    rows.smsContainer = backImgView->add({0, 100, width, 45});
    rows.smsCode = makeRow(rows.smsContainer, 0, smsIcon, "验证码", "请输入验证码", smsName, smsTag, 70);
    rows.smsCode.field->keyboardType = KeyboardType::NumberPad;
    // The label sits at 5 in the container, so the button spans 5 to 40 and ends at the underline.
    codeBlock->makeVerifyButton({buttonX, rows.smsCode.label->frame().y(), 60, 35}, rows.smsContainer);
    return rows;
}

std::pair<AccountFormViewController::Row, AccountFormViewController::Row>
AccountFormViewController::makePasswordRows(double top, const std::string& label,
                                            const std::string& placeholder, const std::string& name, int tag,
                                            const std::string& againName, int againTag) {
    auto password = makeRow(backImgView, top, "login_passWord", label, placeholder, name, tag);
    auto again = makeRow(backImgView, top + 50, "login_affirmPassWord", "确认密码", "请再次输入密码",
                         againName, againTag);
    // The pointers are copied into the list, but they refer to the same fields, so the returned
    // rows carry these settings.
    for (const auto& field : {password.field, again.field}) {
        field->secureTextEntry = true;
        field->setBackgroundColor(Color::clear());
    }
    return {password, again};
}

// No action is attached here; the form that asks for the button has to add its own target.
MaterialButtonPtr AccountFormViewController::makeFormButton(const ViewPtr& block, double top,
                                                            const std::string& title,
                                                            const std::string& name) {
    auto button = block->add<MaterialButton>({30, top, Screen::width() - 60, 44}, name);
    button->setTitle(title);
    button->setRaised(false);
    button->material.tapCircleColor = Color::rgb(1, 1, 1, 0.3);
    button->material.backgroundFadeColor = Color::rgb(1, 1, 1, 0.2);
    return button;
}

// The two halves meet in the middle of the screen: at width 320 the right-aligned text fills 30 to
// 160 and the link starts at 160. `label` may be null when the caller has no use for the text; the
// link's target is left to the caller.
ButtonPtr AccountFormViewController::makeLink(const ViewPtr& block, double top, const std::string& text,
                                              const std::string& linkTitle, LabelPtr* label) {
    const double width = Screen::width();
    auto lead = block->add<Label>({30, top, width / 2 - 30, 30});
    lead->setText(text);
    lead->textAlignment = TextAlignment::Right;
    lead->adjustsFontSizeToFitWidth = true;
    if (label) *label = lead;

    auto link = block->add<Button>({width / 2, top, 90, 30});
    link->setTitle(linkTitle);
    link->setTitleColor(Color::white());
    return link;
}

bool AccountFormViewController::textFieldShouldReturn(TextField& field) {
    field.endEditing(true);
    return true;
}

void AccountFormViewController::keyboardWasShown(const platform::Notification& notification) {
    const auto begin = frameOf(notification, "beginFrame");
    const auto end = frameOf(notification, "endFrame");
    // Only a rising keyboard moves the form.
    if (begin.height() <= 0 || begin.y() <= end.y()) return;
    // The logo gives up its margin and goes to the top edge, as the form needs the space below it.
    moveTop(logoView, 0);
    // Worked out from the screen, not from the block's present place, so repeated notifications
    // don't add up: 640 high, a keyboard of 250 and a block of 300 give a top of 90.
    if (backImgView) moveTop(backImgView, Screen::height() - end.height() - backImgView->frame().height());
}

void AccountFormViewController::keyboardWillBeHidden(const platform::Notification&) {
    // Restores fixed positions instead of undoing a shift, so it does no harm when the form was
    // never lifted.
    moveTop(logoView, kLogoTop);
    if (backImgView) moveTop(backImgView, Screen::height() - backImgView->frame().height());
}

void AccountFormViewController::pushNewLoginScreen() {
    auto nav = navigationController();
    auto login = ScreenMakers::make("LogInViewController");
    // Nothing happens unless both the navigation controller and the new screen exist.
    if (nav && login) nav->push(login, true);
}

void AccountFormViewController::showStandardAlert(const std::string& message) {
    account_request::alert(*this, message);
}

bool AccountFormViewController::refuseFirst(std::initializer_list<Check> checks) {
    return account_request::refuseFirst(*this, checks);
}

void AccountFormViewController::sendForm(const char* path, const json& params, service::Done done) {
    account_request::submit(*this, path, params, std::move(done));
}
