/*
 * Lays out a small white panel with a progress message under a 60-point square, and runs a
 * progress HUD in that square for as long as the panel lives.
 */
#include "Classes/ViewControllers/Bind/HFBindLoadAlertView.h"

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void HFBindLoadAlertView::didCreate() {
    XTAlertView::didCreate();
    name = "HFBindLoadAlertView";
    setBackgroundColor(Color::white());
    loadActionBgView = add<View>({(kWidth - 60) / 2, 15, 60, 60}, "loadActionBgView");
    loadActionBgView->setBackgroundColor(Color::clear());
    messageLabel = add<Label>({0, 85, kWidth, 30}, "messageLabel");
    messageLabel->setText(kMessage);
    messageLabel->textAlignment = TextAlignment::Center;
    messageLabel->font = FontHelper::fontWithName(kAppFontName, 15);
    showIndicator();
}

HFBindLoadAlertView::~HFBindLoadAlertView() {
    if (hud_) hud_->hideHUD();
}

void HFBindLoadAlertView::viewDidAppear() {
    showIndicator();
}

void HFBindLoadAlertView::showIndicator() {
    // The HUD started by didCreate is still there when viewDidAppear calls again, so it is hidden
    // before its owner pointer is replaced.
    if (hud_) hud_->hideHUD();
    hud_ = std::make_unique<XTProgressHUD>();
    hud_->showHUDOnView(loadActionBgView, {Image::named("tavelaRefresh1")});
}
