/*
 * Walks the user through a change of mobile number with up to three instances of one class on the
 * navigation stack. The stage in count decides the texts, the field's length limit and whether a
 * send-code button exists, so it must be set before the view loads. Each stage copies what has
 * been gathered so far into the next instance, and nothing is changed at the service until the
 * third sends it all in one request. Replies reach the screen through weak pointers, so one that
 * arrives after the screen has gone is dropped.
 */
#include "Classes/ViewControllers/Account/ChangeIphoneNmuberViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Domain/AccountRequest.h"
#include "Classes/ViewControllers/Account/ChangeNameViewController.h"
#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"

using namespace platform::ui;

// Options that are not a JSON object leave the defaults: stage 1 and empty texts. The three texts
// must be JSON strings where present, as value() throws on a type it cannot convert.
std::shared_ptr<ChangeIphoneNmuberViewController> ChangeIphoneNmuberViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<ChangeIphoneNmuberViewController>();
    if (options.is_object()) {
        // Fetched as raw JSON so that the type can be checked before the conversion: 2 opens the
        // second stage, while the text "2" or a fraction leaves count at 1.
        const auto stage = options.value("count", nlohmann::json(1));
        if (stage.is_number_integer()) screen->count = stage.get<std::int64_t>();
        screen->iphoneNumer = options.value("iphoneNumer", "");
        screen->code = options.value("code", "");
        screen->iphoneNmberNew = options.value("iphoneNmberNew", "");
    }
    return screen;
}

// Stops the button's timer along with the screen. The button is null in stage 2 and when the view
// was never loaded.
ChangeIphoneNmuberViewController::~ChangeIphoneNmuberViewController() {
    if (gbverifyButton) gbverifyButton->colseTimer();
}

void ChangeIphoneNmuberViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    createViews();
    // Stage 2 asks for a number, not a code, so it gets no send button and gbverifyButton stays
    // null there.
    if (count == 1 || count == 3) createButton();
}

void ChangeIphoneNmuberViewController::createViews() {
    const double width = Screen::width();
    // makeBar gives 0 under a visible navigation bar and the bar's height otherwise; the 20 is the
    // gap above the prompt.
    const double top = older_account_screen::makeBar(*this, "修改手机") + 20;
    titlelabel = view()->add<Label>({20, top, width - 40, 30}, "titlelabel");
    titlelabel->font = FontHelper::fontWithName(kAppFontName, 15);
    bgView = view()->add({0, top + 40, width, 60}, "bgView");
    bgView->setBackgroundColor(Color::white());
    // Under the field, so that a tap on the field reaches it.
    buttonBgView = bgView->add({0, 0, width, 60}, "buttonBgView");
    headImg = bgView->add<ImageView>({0, 0, 50, 60}, "headImg");
    iphoneTextField = bgView->add<TextField>({55, 15, width - 160, 30}, "iphoneTextField");
    iphoneTextField->font = FontHelper::fontWithName(kAppFontName, 15);
    iphoneTextField->keyboardType = KeyboardType::NumberPad;
    // Chosen once, when the view loads: a later change of count would leave the old limit in
    // place.
    iphoneTextField->setLimit({count == 2 ? change_mobile::kMobileLength : change_mobile::kCodeLength, true});

    nextButton =
        view()->add<MaterialButton>({(width - 150) / 2, bgView->frame().maxY() + 10, 150, 45}, "nextButton");
    nextButton->setRaised(false);
    nextButton->setBackgroundColor(Color::clear());
    nextButton->material.backgroundFadeColor = Color::white(1, 0.2);
    nextButton->material.tapCircleColor = Color::white(0, 0.2);
    nextButton->setTitleColor(Color::black());
    nextButton->setTitleColor(Color::black(), StateHighlighted);
    nextButton->layer()->borderColor = Color::black();
    nextButton->layer()->borderWidth = 1;
    nextButton->layer()->cornerRadius = 3;
    nextButton->addTarget(selfAs<ChangeIphoneNmuberViewController>(),
                          &ChangeIphoneNmuberViewController::nextAction, TouchUpInside);
}

void ChangeIphoneNmuberViewController::createButton() {
    const double holderHeight = buttonBgView->frame().height();
    // The button starts at width - 95 and the field ends at 55 + width - 160 = width - 105, which
    // keeps 10 points between them. With the 60-point holder the top is (60 - 30) / 2 - 1 = 14.
    // The handler holds the screen weakly, because the screen owns the button and a strong capture
    // would tie the two together.
    gbverifyButton =
        GBverifyButton::create({Screen::width() - 95, (holderHeight - 30) / 2 - 1, 60, 30}, buttonBgView,
                               [weak = weakAs<ChangeIphoneNmuberViewController>()](Control& sender) {
                                   if (auto self = weak.lock()) self->gbverAction(sender);
                               });
    gbverifyButton->setLayColor(Color::rgb(160 / 255.0, 160 / 255.0, 160 / 255.0));
    gbverifyButton->setBackgroundColor(Color::clear());
}

void ChangeIphoneNmuberViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // These defaults serve stage 1; the branches override only what differs. A count other than 2
    // or 3 also takes the stage 1 texts.
    std::string title, placeholder, button = "下一步", icon = "setting_verifyCode";
    if (count == 2) {
        title = "请输入新的手机号码";
        placeholder = "请输入手机号码";
        icon = "setting_iphonenumber";
    } else if (count == 3) {
        title = "请输入" + iphoneNmberNew + "收到的短信验证码";
        placeholder = "请输入验证码";
        button = "确定";
        icon = "setting_verifyCode.png";
    } else {
        title = change_mobile::codePrompt(iphoneNumer);
        placeholder = "请输入验证码";
    }
    titlelabel->setText(title);
    iphoneTextField->placeholder = placeholder;
    nextButton->setTitle(button);
    setContentImage(*headImg, Image::named(icon));
    setContentImageInsets(*headImg, {15, 18, 15, 12});
}

void ChangeIphoneNmuberViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    iphoneTextField->endEditing(true);
}

// Pops only while this screen is on top, so a late second tap cannot take away the screen beneath
// it.
void ChangeIphoneNmuberViewController::leftBarAction(Control&) {
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

void ChangeIphoneNmuberViewController::gbverAction(Control&) {
    if (!gbverifyButton) return;
    const auto token = SaveUserDataHelp::storedToken().value_or("");
    // Stage 3 names the new number as the receiver; the other case sends only the token and leaves
    // the number to the service.
    const bool toNew = count == 3;
    account_request::submit(
        *this, toNew ? change_mobile::kSendCodePath : change_mobile::kSendAuthCodePath,
        toNew ? nlohmann::json{{"mobile", iphoneNmberNew}} : nlohmann::json{{"access_token", token}},
        [weak = weakAs<ChangeIphoneNmuberViewController>()](service::Answer answer) {
            auto self = weak.lock();
            // Started only after an accepted reply, so a failed request leaves the button ready
            // for another try.
            if (self && answer.ok()) self->gbverifyButton->startGetMessage();
        });
}

// The new instance must be filled before the push, since loading its view reads count. Say the
// user types A, B and C in the three stages: stage 1 passes A on as code, stage 2 keeps that code
// and passes B as iphoneNmberNew, and stage 3 sends A as old_verify_code, B as mobile and C as
// verify_code.
void ChangeIphoneNmuberViewController::pushStage(std::int64_t stage, const std::string& newNumber) {
    auto next = ViewController::create<ChangeIphoneNmuberViewController>();
    next->count = stage;
    next->iphoneNumer = iphoneNumer;
    // Only on the way to stage 2 does the field hold the code; on the way to stage 3 it holds the
    // new number, so the stored code is carried over.
    next->code = stage == 2 ? iphoneTextField->text() : code;
    next->iphoneNmberNew = newNumber;
    if (auto nav = navigationController()) nav->push(next, true);
}

void ChangeIphoneNmuberViewController::nextAction(Control&) {
    const auto text = iphoneTextField->text();
    if (count == 1) {
        // Checks the length only. The code itself is judged by the service when stage 3 sends it.
        if (utf16Length(text) != change_mobile::kCodeLength)
            return account_request::alert(*this, "验证码位数错误");
        return pushStage(2, "");
    }
    if (count == 2) return pushStage(3, text);
    // The device id and user id are required as signs of a complete login but are not sent; the
    // token identifies the account.
    const auto device = SaveUserDataHelp::readUserText("uniqueIdentification").value_or("");
    const auto userId = SaveUserDataHelp::readUserText("userId").value_or("");
    const auto token = SaveUserDataHelp::storedToken().value_or("");
    if (iphoneNumer.empty() || code.empty() || iphoneNmberNew.empty() || text.empty() || device.empty() ||
        userId.empty() || token.empty())
        return account_request::alert(*this, "输入错误啦");
    iphoneTextField->endEditing(true);
    account_request::submit(
        *this, change_mobile::kEditMobilePath,
        {{"access_token", token},
         {"old_verify_code", code},
         {"mobile", iphoneNmberNew},
         {"verify_code", text}},
        [weak = weakAs<ChangeIphoneNmuberViewController>(), fresh = iphoneNmberNew](service::Answer answer) {
            auto self = weak.lock();
            if (!self || !answer.ok()) return;
            // changed() does its work at once and returns the step to run when the dialog closes.
            // It comes before the post, so listeners already find the change made. The number is
            // the copy captured when the request was sent.
            auto toLogin = change_mobile::changed(fresh);
            platform::NotificationCenter::defaultCenter().post(kChangeIphoneNumberSucessNotification);
            self->showDialog("修改手机号码成功", kDialogForever, std::move(toLogin));
        });
}
