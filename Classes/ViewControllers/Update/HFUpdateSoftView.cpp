/*
 * Lays out a fixed-size pop-up once, after which callers repaint it through the setters. A
 * progress value goes to the ring and, as text, to the label in its middle, while the message line
 * changes separately. No progress is kept in this class, and a tap on cancel is only passed on
 * through action_; nothing here closes the pop-up.
 */
#include "Classes/ViewControllers/Update/HFUpdateSoftView.h"

#include <cmath>

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFBaseViewController.h"
#include "Classes/Core/Screens/HFColorsHelper.h"

using namespace platform::ui;

// The setters use these controls without a null check, so they may run only after this.
void HFUpdateSoftView::didCreate() {
    XTAlertView::didCreate();
    name = "HFUpdateSoftView";
    setBackgroundColor(Color::white());
    constexpr double kRing = 110;
    progressView = add<HFAddLockerProgressView>({(kWidth - kRing) / 2, 20, kRing, kRing}, "progressView");
    progressView->setBackgroundColor(Color::clear());
    progressView->setTrackColor(HFColorsHelper::colorForType(1));
    progressView->setProgressColor(HFColorsHelper::colorForType(0));
    // Centred on the ring: y is 20 + 40 = 60, so the middle is 75, the same as the ring's 20 + 55.
    progressLabel = add<Label>({(kWidth - kRing) / 2, 20 + (kRing - 30) / 2, kRing, 30}, "progressLabel");
    progressLabel->textAlignment = TextAlignment::Center;
    progressLabel->font = FontHelper::fontWithName(kAppFontName, 20);
    progressLabel->textColor = HFColorsHelper::colorForType(0);
    progressLabel->setText(percentText(0));
    messageLabel = add<Label>({10, 140, kWidth - 20, 40}, "messageLabel");
    messageLabel->textAlignment = TextAlignment::Center;
    messageLabel->numberOfLines = 0;
    messageLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    cancelButton = add<MaterialButton>({(kWidth - 120) / 2, 195, 120, 36}, "cancelButton");
    cancelButton->setTitle("取消");
    HFBaseViewController::setButtonBorderAttribute(cancelButton);
    cancelButton->setTitleColor(Color::black());
    cancelButton->addTarget(selfAs<HFUpdateSoftView>(), &HFUpdateSoftView::cancelButtonClicked,
                            TouchUpInside);
}

std::string HFUpdateSoftView::percentText(double progress) {
    // Expects a fraction, not a percentage: 0.999 gives "99%", and "100%" appears only once
    // progress reaches 1.
    return std::to_string(static_cast<int>(std::trunc(progress * 100))) + "%";
}

void HFUpdateSoftView::setProgeress(double progress, const std::string& message) {
    setProgeress(progress);
    setMessage(message);
}

void HFUpdateSoftView::setProgeress(double progress) {
    progressView->setProgress(progress);
    progressLabel->setText(percentText(progress));
}

void HFUpdateSoftView::setMessage(const std::string& message) {
    messageLabel->setText(message);
}

void HFUpdateSoftView::cancelButtonClicked(Control&) {
    // A tap before a block is set does nothing.
    if (action_) action_(0, {});
}
