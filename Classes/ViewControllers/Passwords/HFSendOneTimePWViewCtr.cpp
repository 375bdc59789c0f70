/*
 * Lets the user enter a phone number and an optional name, then asks the service for a one-time
 * password and hands its text on as an SMS. The send button only opens a confirmation;
 * sendOneTimePW runs when that is accepted, checks the stored values and calls the model. On
 * success the SMS text is prepared first, and then a notification makes the history screen load
 * again. The contact picker is a second way to fill the same two fields.
 */
#include "Classes/ViewControllers/Passwords/HFSendOneTimePWViewCtr.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/ViewControllers/Passwords/PasswordScreenSupport.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Utils/SmsPasswordHelper.h"

using namespace platform::ui;
using password_screens::kMargin;

namespace {
constexpr double kRowHeight = 50;
constexpr double kCaptionWidth = 80;
constexpr double kLineHeight = 0.5;
// Sets the height of contentBgView, 4 * 50 = 200, while addRow places rows by index 0 to 3.
// Another row needs this raised, or it would lie outside the white panel.
constexpr int kRows = 4;

LabelPtr label(const ViewPtr& row, const Rect& frame, const std::string& text, Color color) {
    auto label = row->add<Label>(frame);
    label->setText(text);
    label->font = FontHelper::fontWithName(kAppFontName, 15);
    label->textColor = color;
    return label;
}

MaterialButtonPtr button(const ViewPtr& parent, const Rect& frame, const std::string& name,
                         const std::string& title) {
    auto button = parent->add<MaterialButton>(frame, name);
    button->setTitle(title);
    button->setTitleColor(Color::black());
    return button;
}
}  // namespace

const std::shared_ptr<HFSendOneTimePWVCmodel>& HFSendOneTimePWViewCtr::vcModel() {
    return password_screens::modelOf(vcModel_, *this);
}

const ContactManagerPtr& HFSendOneTimePWViewCtr::contactManager() {
    if (!contactManager_) contactManager_ = ContactManager::create();
    return contactManager_;
}

void HFSendOneTimePWViewCtr::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    createNavBarWith({.title = kTitle, .titlesScreen = true, .name = "navBarView"})
        .into(navBarView, leftBarButton, titleLabel);

    const double width = Screen::width();
    contentBgView = view()->add<View>({0, kBarHeight + 10, width, kRows * kRowHeight}, "contentBgView");
    contentBgView->setBackgroundColor(Color::white());

    auto self = selfAs<HFSendOneTimePWViewCtr>();
    mobileBgView = addRow(0, "mobileBgView", "手机号码");
    // The last 80 points make room for the contacts button: the field ends 80 before the right
    // margin and the button starts 70 before it, which leaves a gap of 10.
    mobileTF = mobileBgView->add<TextField>(
        {kMargin + kCaptionWidth, 10, width - 2 * kMargin - kCaptionWidth - 80, 30}, "mobileTF");
    mobileTF->placeholder = "请输入手机号码";
    mobileTF->keyboardType = KeyboardType::NumberPad;
    mobileTF->setLimit({kMobileMaxLength, true});
    contactBtn = button(mobileBgView, {width - kMargin - 70, 10, 70, 30}, "contactBtn", "通讯录");
    contactBtn->addTarget(self, &HFSendOneTimePWViewCtr::contactBtnClicked, TouchUpInside);

    userNameBgView = addRow(1, "userNameBgView", "姓名");
    userNameTF = userNameBgView->add<TextField>(
        {kMargin + kCaptionWidth, 10, width - 2 * kMargin - kCaptionWidth, 30}, "userNameTF");
    userNameTF->placeholder = "请输入姓名（选填）";
    userNameTF->tag = kUserNameTag;
    userNameTF->setLimit({kUserNameMaxLength});
    // Both fields share one font and one delegate, so textFieldShouldReturn serves them both.
    for (const auto& field : {mobileTF, userNameTF}) {
        field->font = FontHelper::fontWithName(kAppFontName, 15);
        field->delegate = selfAs<TextFieldDelegate>();
    }

    // This row and the next only inform: they hold fixed text and no input, so their labels are
    // not kept in members.
    vaildateTimeBgView = addRow(2, "vaildateTimeBgView", "有效期");
    label(vaildateTimeBgView, {kMargin + kCaptionWidth, 0, width - 2 * kMargin - kCaptionWidth, kRowHeight},
          "2小时内有效，仅可使用一次", HFColorsHelper::colorForType(2));
    pwBgView = addRow(3, "pwBgView", "开锁密码");
    label(pwBgView, {kMargin + kCaptionWidth, 0, width - 2 * kMargin - kCaptionWidth, kRowHeight},
          "下发后由系统生成，以短信发送", HFColorsHelper::colorForType(2));

    sendPWBtn = button(view(), {kMargin, contentBgView->frame().maxY() + 30, width - 2 * kMargin, 44},
                       "sendPWBtn", "下发");
    sendPWBtn->addTarget(self, &HFSendOneTimePWViewCtr::sendPWBtnClicked, TouchUpInside);
    for (const auto& b : {contactBtn, sendPWBtn}) setButtonBorderAttribute(b);
}

// Needs contentBgView to exist. Index 2, for example, is placed at y = 100. The hairline sits at
// 49.5, inside the row's own height, so neighbouring rows do not cover it.
ViewPtr HFSendOneTimePWViewCtr::addRow(int index, const std::string& name, const std::string& caption) {
    const double width = Screen::width();
    auto row = contentBgView->add<View>({0, index * kRowHeight, width, kRowHeight}, name);
    row->setBackgroundColor(Color::clear());
    label(row, {kMargin, 0, kCaptionWidth, kRowHeight}, caption, Color::black());
    row->add<View>({kMargin, kRowHeight - kLineHeight, width - 2 * kMargin, kLineHeight})
        ->setBackgroundColor(HFColorsHelper::colorForType(6));
    return row;
}

// --- Actions

void HFSendOneTimePWViewCtr::leftBarButtonClicked(Control&) {
    if (auto nav = navigationController()) nav->pop(true);
}

void HFSendOneTimePWViewCtr::contactBtnClicked(Control&) {
    // Ends editing first, so the keyboard is not left up when the picker opens.
    view()->endEditing(true);
    ContactManager::showForForm(contactManager_, selfAs<ContactManagerDelegate>(), shared_from_this());
}

void HFSendOneTimePWViewCtr::sendPWBtnClicked(Control&) {
    // The alert may be answered after the screen has gone, so its block holds the screen weakly.
    // The index follows the order of the titles: 0 is "取消" and does nothing, 1 is "确定" and sends.
    std::weak_ptr<HFSendOneTimePWViewCtr> weak = selfAs<HFSendOneTimePWViewCtr>();
    presentAlertWhenPossible("温馨提示", kConfirmMessage, {"取消", "确定"}, -1, [weak](int index) {
        auto self = weak.lock();
        if (self && index == 1) self->sendOneTimePW();
    });
}

void HFSendOneTimePWViewCtr::sendOneTimePW() {
    const auto userId = SaveUserDataHelp::readUserText("userId");
    const auto token = SaveUserDataHelp::storedToken();
    const auto lockId = SaveUserDataHelp::readUserText("lock_id");
    const auto mobile = mobileTF->text();
    // The model's send request does not check its arguments, so this check is the one it relies
    // on. The name is left out because it is optional. It stands before showHUB, since returning
    // after that would leave the busy indicator on with no answer to hide it.
    if (!userId || !token || !lockId || mobile.empty()) return;
    showHUB();
    std::weak_ptr<HFSendOneTimePWViewCtr> weak = selfAs<HFSendOneTimePWViewCtr>();
    vcModel()->requestForSendOneTimePWWith(
        *token, *lockId, mobile, userNameTF->text(), *userId,
        [weak, mobile](const std::optional<std::string>& pwdText) {
            auto self = weak.lock();
            if (!self) return;
            self->hideHUB();
            self->showPasswordMessage(mobile, pwdText, SmsPasswordHelper::oneTimePasswordMessage);
            // Reached on success only, because the model does not run this block after a failure.
            // The history screen listens for it and reads its list again.
            platform::NotificationCenter::defaultCenter().post(kSendOnePWSuccessNotification);
        });
}

std::string HFSendOneTimePWViewCtr::getSeparatedPWText(const std::optional<std::string>& text) const {
    return SmsPasswordHelper::groupedPasswordText(text);
}

// --- Delegates

void HFSendOneTimePWViewCtr::contactManagerFinishSelectedPersonWithPersonInfo(
    ContactManager&, const std::optional<PersonInfo>& info) {
    // The picked person goes into the same two fields the user types in, so sendOneTimePW treats
    // both kinds of input alike.
    ContactManager::fillFields(info, *mobileTF, *userNameTF);
}

bool HFSendOneTimePWViewCtr::textFieldShouldReturn(TextField& field) {
    // Giving up first responder is what closes the keyboard; Return does not send the form.
    field.resignFirstResponder();
    return true;
}
