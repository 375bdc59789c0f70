#include "Classes/ViewControllers/Account/HFChangeIphoneNumberViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/ViewCategories.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

namespace change_mobile {

std::string codePrompt(const std::string& mobile) {
    const auto shown = mobile.size() < 7 ? mobile : mobile.substr(0, 3) + "....." + mobile.substr(7);
    return "请输入 " + shown + " 收到的短信验证码";
}

}  // namespace change_mobile

// --- Step 1

void HFForgetGestruePassWordViewController::registerMaker() {
    ScreenMakers::registerMaker("HFForgetGestruePassWordViewController", [](const nlohmann::json&) {
        return ViewController::create<HFForgetGestruePassWordViewController>();
    });
}

HFForgetGestruePassWordViewController::~HFForgetGestruePassWordViewController() {
    if (gbverifyButton) gbverifyButton->colseTimer();
}

void HFForgetGestruePassWordViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    moblie = SaveUserDataHelp::readUserText("iphoneNumber").value_or("");
    isGetMassage = false;
    createViews();
}

void HFForgetGestruePassWordViewController::createViews() {
    const double width = Screen::width();
    const double top = makeBarOrTitle("修改手机号码", navBarView, leftBarButton, titleLabel) + 20;

    topLabel = view()->add<Label>({20, top, width - 40, 30}, "topLabel");
    topLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    topLabel->textColor = HFColorsHelper::colorForType(2);
    topLabel->setText(change_mobile::codePrompt(moblie));

    backView = view()->add({0, top + 40, width, 72}, "backView");
    backView->setBackgroundColor(Color::white());
    headImg = backView->add<ImageView>({0, 0, 40, 72}, "headImg");
    setContentImage(*headImg, Image::named("currentVesion_systemSetting_two"));
    verifyCodeTextField = backView->add<TextField>({45, 20, width - 160, 32}, "verifyCodeTextField");
    verifyCodeTextField->tag = kCodeTag;
    verifyCodeTextField->placeholder = "请输入验证码:";
    verifyCodeTextField->placeholderAttributes.color = HFColorsHelper::colorForType(2);
    verifyCodeTextField->keyboardType = KeyboardType::NumberPad;
    verifyCodeTextField->delegate = selfAs<TextFieldDelegate>();
    gbverifyButton =
        GBverifyButton::create({width - 100, 20, 80, 32}, backView,
                               [weak = weakAs<HFForgetGestruePassWordViewController>()](Control& sender) {
                                   if (auto self = weak.lock()) self->gbverAction(sender);
                               });
    gbverifyButton->setLayColor(Color::black());
    gbverifyButton->setBackgroundColor(Color::clear());
    addSeparatorLineViewForView(backView);

    // The image-code block of the layout is styled but idle: nothing fetched, nothing sent.
    imageCodeTextField = view()->add<TextField>({45, top + 120, width - 160, 32}, "imageCodeTextField");
    imageCodeTextField->tag = kIdleImageCodeTag;
    imageCodeTextField->placeholder = "点击动态码可刷新";
    imageCodeTextField->placeholderAttributes.color = Color::white();
    imageCodeTextField->setHidden(true);
    imageCodeImageView = view()->add<ImageView>({width - 100, top + 120, 80, 32}, "imageCodeImageView");
    imageCodeImageView->setHidden(true);

    nextButton = view()->add<MaterialButton>({20, top + 130, width - 40, 44}, "nextButton");
    nextButton->setTitle("下一步");
    setButtonBorderAttribute(nextButton);
    nextButton->addTarget(selfAs<HFForgetGestruePassWordViewController>(),
                          &HFForgetGestruePassWordViewController::nextAction, TouchUpInside);
}

void HFForgetGestruePassWordViewController::leftButtonClicked(Control&) {
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

bool HFForgetGestruePassWordViewController::shouldChangeCharacters(TextField& field, TextRange range,
                                                                   const std::string& replacement) {
    return field.tag != kCodeTag ||
           account_request::typingFits(field, range, replacement, change_mobile::kCodeLength, true);
}

void HFForgetGestruePassWordViewController::gbverAction(Control&) {
    const auto token = SaveUserDataHelp::storedToken();
    if (StringNull::isBlankString(token)) return account_request::alert(*this, "输入不能为空");
    account_request::send(
        *this, change_mobile::kSendAuthCodePath, {{"access_token", *token}},
        [weak = weakAs<HFForgetGestruePassWordViewController>()](const NetWorkRemindResult& result) {
            auto self = weak.lock();
            if (!self || !result.isSuccess()) return;
            self->isGetMassage = true;
            self->gbverifyButton->startGetMessage();
        });
}

void HFForgetGestruePassWordViewController::nextAction(Control&) {
    if (!isGetMassage) return account_request::alert(*this, "你还没有获取验证码");
    const auto code = verifyCodeTextField->text();
    if (utf16Length(code) != change_mobile::kCodeLength)
        return account_request::alert(*this, "验证码输入不正确");
    auto next = ViewController::create<HFChangeIphoneNumberViewController>();
    next->oldMobile = SaveUserDataHelp::readUserText("iphoneNumber").value_or("");
    next->verifyCode = code;
    if (auto nav = navigationController()) nav->push(next, true);
}

// --- Step 2

void HFChangeIphoneNumberViewController::registerMaker() {
    ScreenMakers::registerMaker("HFChangeIphoneNumberViewController", [](const nlohmann::json& options) {
        auto screen = ViewController::create<HFChangeIphoneNumberViewController>();
        if (options.is_object()) {
            screen->oldMobile = options.value("oldMobile", "");
            screen->verifyCode = options.value("verifyCode", "");
        }
        return screen;
    });
}

HFChangeIphoneNumberViewController::HFChangeIphoneNumberViewController()
    : HFChangeFormViewController({{kNewMobileTag, change_mobile::kMobileLength, true, nullptr},
                                  {kCodeTag, change_mobile::kCodeLength, true, nullptr}},
                                 {35, 18.5, 30, 70}) {}

HFChangeIphoneNumberViewController::~HFChangeIphoneNumberViewController() {
    if (codeBlock) codeBlock->colseTimer();
}

void HFChangeIphoneNumberViewController::addData() {
    const double width = Screen::width();
    iphoneNumberTextField = makeField("iphoneNumberTextField", kNewMobileTag, "请输入新手机号码:");
    iphoneNumberTextField->keyboardType = KeyboardType::NumberPad;
    imageCodeTextField = makeField("imageCodeTextField", kImageCodeTag, "动态码 (点击动态码可刷新)");
    verifyCodeTextField = makeField("verifyCodeTextField", kCodeTag, "请输入验证码:");
    verifyCodeTextField->keyboardType = KeyboardType::NumberPad;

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

    addRow({iphoneNumberTextField, "iphonNumber_systemSettin_two", nullptr});
    addRow({imageCodeTextField, "HF_lock_login_image_code_red", picture});
    addRow({verifyCodeTextField, "currentVesion_systemSetting_two", buttonHolder});
    footerEnterButton->layer()->borderColor = HFColorsHelper::colorForType(3);
    footerEnterButton->layer()->borderWidth = 0.5;
    codeBlock->getImageCode();
}

void HFChangeIphoneNumberViewController::footerEnterAction(Control&) {
    const auto mobile = iphoneNumberTextField->text();
    const auto code = verifyCodeTextField->text();
    const auto token = SaveUserDataHelp::storedToken();
    if (account_request::refuseFirst(*this, {{StringNull::isBlankString(mobile), "手机号码不能为空"},
                                             {StringNull::isBlankString(oldMobile), "旧手机号码不能为空"},
                                             {StringNull::isBlankString(verifyCode), "旧验证码不能为空"},
                                             {StringNull::isBlankString(code), "验证码不能为空"},
                                             {StringNull::isBlankString(token), "输入不能为空"}}))
        return;
    account_request::send(
        *this, change_mobile::kEditMobilePath,
        {{"access_token", *token},
         {"old_verify_code", verifyCode},
         {"mobile", mobile},
         {"verify_code", code}},
        [weak = weakAs<HFChangeIphoneNumberViewController>()](const NetWorkRemindResult& result) {
            auto self = weak.lock();
            if (!self || !result.isSuccess()) return;
            self->showDialog("修改成功", kDialogForever, [weak] {
                if (auto self = weak.lock()) self->backToRootView();
            });
        });
}
