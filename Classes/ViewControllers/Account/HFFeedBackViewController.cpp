/*
 * Shows a feedback form with one text box and a submit button. The prompt is ordinary text inside
 * the box, so the editing callbacks remove it when typing starts and put it back when the box is
 * left empty. Submitting ends the editing and then presents a thank-you alert.
 */
#include "Classes/ViewControllers/Account/HFFeedBackViewController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Classes/Core/Screens/ScreenMakers.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

void HFFeedBackViewController::viewDidLoad() {
    HFBaseViewController::viewDidLoad();
    const double width = Screen::width();
    auto self = selfAs<HFFeedBackViewController>();
    navBarView = view()->add<View>({0, 0, width, kBarHeight});
    leftBarButton = navBarView->add<Button>({5, 20, 44, 44}, "back");
    leftBarButton->setImage(Image::named("HF_back_button_icon"));
    leftBarButton->addTarget(self, &HFFeedBackViewController::leftButtonClicked, TouchUpInside);
    titleLabel = navBarView->add<Label>({(width - 120) / 2, 22, 120, 40});
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->textColor = Color::white();
    titleLabel->font = FontHelper::fontWithName(kAppFontName, 17);

    auto nav = navigationController();
    // The title appears in one place only: in the screen's own label when there is no visible
    // navigation bar, otherwise in that bar, which then also gets a back button. The label stays
    // empty in the second case.
    if (!nav || nav->isNavigationBarHidden()) {
        titleLabel->setText(kTitle);
    } else {
        setTitle(kTitle);
        createLeftNavBarButton("HF_back_button_icon", "");
    }
    navBarView->setBackgroundColor(HFColorsHelper::colorForType(1));
    automaticallyAdjustsScrollViewInsets = false;
    createViews();
}

void HFFeedBackViewController::createViews() {
    const double width = Screen::width();
    backView = view()->add<View>({0, kBarHeight, width, 260});
    feedbackTextVIew = backView->add<TextView>({15, 15, width - 30, 160}, "feedbackTextVIew");
    // Must be the same kPrompt that the editing callbacks compare with, or the prompt would stay
    // in the box as if typed.
    feedbackTextVIew->setText(kPrompt);
    feedbackTextVIew->layer()->borderColor = Color::black();
    feedbackTextVIew->layer()->borderWidth = 1;
    feedbackTextVIew->textColor = HFColorsHelper::colorForType(3);
    feedbackTextVIew->font = FontHelper::fontWithName(kAppFontName, 14);
    feedbackTextVIew->delegate = selfAs<TextViewDelegate>();
    enterButton = backView->add<MaterialButton>({15, 195, width - 30, 45}, "enterButton");
    enterButton->setTitle("提交");
    enterButton->setTitleColor(Color::black());
    setButtonBorderAttribute(enterButton);
    // Width and radius follow the border helper, so these values are the ones that hold.
    enterButton->layer()->borderWidth = 1;
    enterButton->layer()->cornerRadius = 0;
    enterButton->addTarget(selfAs<HFFeedBackViewController>(), &HFFeedBackViewController::enterAction,
                           TouchUpInside);
}

// Only an exact match is cleared; text from an earlier edit stays for the user to continue.
void HFFeedBackViewController::textViewDidBeginEditing(TextView& textView) {
    if (textView.text() == kPrompt) textView.setText("");
}

// Tests for an empty text only, so spaces or line breaks count as content and stay.
void HFFeedBackViewController::textViewDidEndEditing(TextView& textView) {
    if (textView.text().empty()) textView.setText(kPrompt);
}

void HFFeedBackViewController::enterAction(Control&) {
    // Editing ends before the alert is asked for, which puts the keyboard away and lets
    // textViewDidEndEditing restore the prompt in an empty box.
    feedbackTextVIew->resignFirstResponder();
    presentAlertWhenPossible(kThanksTitle, kThanksMessage, {"确定"}, -1, nullptr);
}

// Ends editing however the screen was left, so the keyboard does not stay behind.
void HFFeedBackViewController::viewDidDisappear(bool animated) {
    HFBaseViewController::viewDidDisappear(animated);
    feedbackTextVIew->resignFirstResponder();
}

void HFFeedBackViewController::backAction(Control&) {
    // Does nothing for a screen shown without a navigation controller.
    if (auto nav = navigationController()) nav->pop(true);
}
