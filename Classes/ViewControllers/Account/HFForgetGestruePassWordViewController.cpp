/*
 * Builds the code form of the mobile number change and guards the way to its second step.
 * viewDidLoad reads the stored number before createViews, because the prompt quotes it. The code
 * button sends a request with the stored token, and an accepted answer sets isGetMassage.
 * nextAction goes on only with that flag and a code of the right length, then hands number and
 * code to the next screen.
 */
#include "Classes/ViewControllers/Account/HFForgetGestruePassWordViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Classes/Core/Store/SaveUserDataHelp.h"
#include "Classes/Views/ViewCategories.h"
#include "Utils/StringNull.h"

using namespace platform::ui;

HFForgetGestruePassWordViewController::~HFForgetGestruePassWordViewController() {
    // The button is made in createViews, so it is null when the screen goes before its view was
    // loaded.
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
    // into fills the three bar members and returns the offset the rest of the layout hangs from,
    // here with 20 points added.
    const double top = createNavBarWith({.title = "修改手机号码",
                                         .unlessNavigationBar = true,
                                         .titlesScreen = true,
                                         .name = "navBarView"})
                           .into(navBarView, leftBarButton, titleLabel) +
                       20;

    topLabel = view()->add<Label>({20, top, width - 40, 30}, "topLabel");
    topLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    topLabel->textColor = HFColorsHelper::colorForType(2);
    topLabel->setText(change_mobile::codePrompt(moblie));

    backView = view()->add({0, top + 40, width, 72}, "backView");
    backView->setBackgroundColor(Color::white());
    headImg = backView->add<ImageView>({0, 0, 40, 72}, "headImg");
    setContentImage(*headImg, Image::named("currentVesion_systemSetting_two"));
    // On a 320-point screen the field runs from 45 to 205 and the code button from 220 to 300,
    // which leaves 15 points between them.
    verifyCodeTextField = backView->add<TextField>({45, 20, width - 160, 32}, "verifyCodeTextField");
    verifyCodeTextField->tag = kCodeTag;
    verifyCodeTextField->placeholder = "请输入验证码:";
    verifyCodeTextField->placeholderAttributes.color = HFColorsHelper::colorForType(2);
    verifyCodeTextField->keyboardType = KeyboardType::NumberPad;
    verifyCodeTextField->setLimit({change_mobile::kCodeLength, true});
    // The handler holds the screen weakly because the screen owns the button; a strong reference
    // would form a cycle and the destructor would not run.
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

    // The button starts at top + 130, inside the hidden image-code row that spans top + 120 to top
    // + 152. Showing that row would need the button moved down.
    nextButton = view()->add<MaterialButton>({20, top + 130, width - 40, 44}, "nextButton");
    nextButton->setTitle("下一步");
    setButtonBorderAttribute(nextButton);
    nextButton->addTarget(selfAs<HFForgetGestruePassWordViewController>(),
                          &HFForgetGestruePassWordViewController::nextAction, TouchUpInside);
}

void HFForgetGestruePassWordViewController::leftButtonClicked(Control&) {
    // Pops only while this screen is on top, so a late call cannot close a screen pushed over it.
    if (auto nav = navigationController(); nav && nav->topViewController().get() == this) nav->pop(true);
}

void HFForgetGestruePassWordViewController::gbverAction(Control&) {
    const auto token = SaveUserDataHelp::storedToken();
    // The token is dereferenced below, so this check has to stay in front of the request.
    if (StringNull::isBlankString(token)) return account_request::alert(*this, "输入不能为空");
    account_request::submit(*this, change_mobile::kSendAuthCodePath, {{"access_token", *token}},
                            [weak = weakAs<HFForgetGestruePassWordViewController>()](service::Answer answer) {
                                auto self = weak.lock();
                                // A failed answer leaves the flag as it was: after one accepted
                                // request, a later failure does not bar the next step.
                                if (!self || !answer.ok()) return;
                                self->isGetMassage = true;
                                self->gbverifyButton->startGetMessage();
                            });
}

void HFForgetGestruePassWordViewController::nextAction(Control&) {
    if (!isGetMassage) return account_request::alert(*this, "你还没有获取验证码");
    const auto code = verifyCodeTextField->text();
    // Only the length is checked, in UTF-16 units. A wrong code of the right length still goes on
    // to the next screen.
    if (utf16Length(code) != change_mobile::kCodeLength)
        return account_request::alert(*this, "验证码输入不正确");
    auto next = ViewController::create<HFChangeIphoneNumberViewController>();
    // Read from the store again, not taken from moblie, so a number changed since viewDidLoad is
    // the one passed on.
    next->oldMobile = SaveUserDataHelp::readUserText("iphoneNumber").value_or("");
    next->verifyCode = code;
    if (auto nav = navigationController()) nav->push(next, true);
}
