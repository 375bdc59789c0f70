/*
 * Changes the account's mobile number: the new number, an image code and the SMS code are entered
 * in three rows, and footerEnterAction sends them with the proof for the old number. That proof,
 * oldMobile and verifyCode, comes in through fromOptions, and without it the form is refused. A
 * success signs the user out at once, and confirming the dialog leads back to the login screen.
 */
#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"

#include "Classes/Core/Network/TokenVaild.h"
#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/ViewCategories.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace change_mobile {

// Hides the middle of the number: "13800001234" becomes "138.....1234", since characters 4 to 7
// are dropped. Text shorter than 7 characters is shown whole, which also keeps substr(7) within
// range.
std::string codePrompt(const std::string& mobile) {
    const auto shown = mobile.size() < 7 ? mobile : mobile.substr(0, 3) + "....." + mobile.substr(7);
    return "请输入 " + shown + " 收到的短信验证码";
}

// Signs out first and stores the new number after that, so the sign-out cannot overwrite it. The
// way back to the login screen is returned, not run, so the caller chooses the moment.
std::function<void()> changed(const std::string& mobile) {
    auto out = TokenVaild::create()->signedOut();
    TokenVaild::tellWhatStayed(out.leftNothing);
    SaveUserDataHelp::saveUserMessage(mobile, "iphoneNumber");
    return std::move(out.backToLogin);
}

}  // namespace change_mobile

std::shared_ptr<HFChangeIphoneNumberViewController> HFChangeIphoneNumberViewController::fromOptions(
    const nlohmann::json& options) {
    auto screen = ViewController::create<HFChangeIphoneNumberViewController>();
    // value() throws on JSON that is not an object, hence the test. Absent keys give empty text,
    // which footerEnterAction later refuses; a key holding something other than a string still
    // throws.
    if (options.is_object()) {
        screen->oldMobile = options.value("oldMobile", "");
        screen->verifyCode = options.value("verifyCode", "");
    }
    return screen;
}

HFChangeIphoneNumberViewController::HFChangeIphoneNumberViewController()
    : HFChangeFormViewController({35, 18.5, 30, 70}) {}

HFChangeIphoneNumberViewController::~HFChangeIphoneNumberViewController() {
    // codeBlock is made in addData, so it is null when the screen is destroyed without its view
    // ever having loaded.
    if (codeBlock) codeBlock->colseTimer();
}

void HFChangeIphoneNumberViewController::addData() {
    const double width = Screen::width();
    iphoneNumberTextField = makeField("iphoneNumberTextField", kNewMobileTag, "请输入新手机号码:");
    iphoneNumberTextField->keyboardType = KeyboardType::NumberPad;
    iphoneNumberTextField->setLimit({change_mobile::kMobileLength, true});
    imageCodeTextField = makeField("imageCodeTextField", kImageCodeTag, "动态码 (点击动态码可刷新)");
    verifyCodeTextField = makeField("verifyCodeTextField", kCodeTag, "请输入验证码:");
    verifyCodeTextField->keyboardType = KeyboardType::NumberPad;
    verifyCodeTextField->setLimit({change_mobile::kCodeLength, true});

    // The closure reads the field when the number is asked for, so it gets the current text. The
    // weak pointer keeps the code block from prolonging the field's life; once the field is gone
    // the number is empty.
    std::weak_ptr<TextField> mobile = iphoneNumberTextField;
    codeBlock = VerifyCodeBlock::create(selfAs<BaseViewController>(), [mobile] {
        auto field = mobile.lock();
        return field ? field->text() : std::string();
    });
    codeBlock->imageCodeTextField = imageCodeTextField;
    auto picture = codeBlock->makeImageCodeImageView({width - 95, 9, 80, 32});
    // The button keeps to a holder of its own, so the row's cell can be made anew.
    auto buttonHolder = View::create({width - 95, 20, 80, 32});
    buttonHolder->name = "gbverifyButtonHolder";
    const auto& button = codeBlock->makeVerifyButton({0, 0, 80, 32}, buttonHolder, Color::black());
    button->setClipsToBounds(true);
    button->layer()->cornerRadius = 2;

    // The order of these calls is the order on screen, as the table looks rows up by index.
    addRow({iphoneNumberTextField, "iphonNumber_systemSettin_two", nullptr});
    addRow({imageCodeTextField, "HF_lock_login_image_code_red", picture});
    addRow({verifyCodeTextField, "currentVesion_systemSetting_two", buttonHolder});
    // Replaces the border that viewDidLoad gave the button, which works because addData runs after
    // the footer is built.
    footerEnterButton->layer()->borderColor = HFColorsHelper::colorForType(3);
    footerEnterButton->layer()->borderWidth = 0.5;
    // Comes last, when the code block already has its field and picture view.
    codeBlock->getImageCode();
}

void HFChangeIphoneNumberViewController::footerEnterAction(Control&) {
    const auto mobile = iphoneNumberTextField->text();
    const auto code = verifyCodeTextField->text();
    const auto token = SaveUserDataHelp::storedToken();
    // The first failing test picks the message. The token test also guards the dereference below:
    // *token is reached only when the stored token is present and not blank. oldMobile has to be
    // filled although the request does not carry it.
    if (account_request::refuseFirst(*this, {{StringNull::isBlankString(mobile), "手机号码不能为空"},
                                             {StringNull::isBlankString(oldMobile), "旧手机号码不能为空"},
                                             {StringNull::isBlankString(verifyCode), "旧验证码不能为空"},
                                             {StringNull::isBlankString(code), "验证码不能为空"},
                                             {StringNull::isBlankString(token), "输入不能为空"}}))
        return;
    account_request::submit(
        *this, change_mobile::kEditMobilePath,
        {{"access_token", *token},
         {"old_verify_code", verifyCode},
         {"mobile", mobile},
         {"verify_code", code}},
        [weak = weakAs<HFChangeIphoneNumberViewController>(), mobile](service::Answer answer) {
            // A reply for a screen that is gone is dropped before changed() runs, so in that case
            // neither the sign-out nor the storing of the number happens here.
            auto self = weak.lock();
            if (!self || !answer.ok()) return;
            // changed(mobile) is evaluated as an argument, so the sign-out is over before the
            // dialog appears; just the returned step waits for it. The captured mobile is the
            // number that was sent, even if the field has been edited since.
            self->showDialog("修改成功", kDialogForever, change_mobile::changed(mobile));
        });
}
