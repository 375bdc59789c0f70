/*
 * Shows a title with a percentage beside an activity indicator that lives in its own square box.
 * The indicator object is made on the first showHUD and reused, and the destructor hides it before
 * the panel goes.
 */
#include "Classes/ViewControllers/Update/UpdateSoftDialogProgressView.h"

#include <cmath>

#include "Classes/Core/Screens/FontHelper.h"

using namespace platform::ui;

void UpdateSoftDialogProgressView::didCreate() {
    XTAlertView::didCreate();
    name = "UpdateSoftDialogProgressView";
    setBackgroundColor(Color::white());
    // The panel's height sets the square's side: a 280 by 85 panel gives an 85 wide box and leaves
    // 195 for the title.
    const double side = frame().height();
    indicatorBox_ = add<View>({0, 0, side, side}, "progressBox");
    indicatorBox_->setBackgroundColor(Color::clear());
    dialogTitleLabel = add<Label>({side, 0, frame().width() - side, side}, "dialogTitleLabel");
    dialogTitleLabel->font = FontHelper::fontWithName(kAppFontName, 17);
    dialogTitleLabel->textAlignment = TextAlignment::Center;
    dialogTitleLabel->numberOfLines = 0;
    showHUD();
}

UpdateSoftDialogProgressView::~UpdateSoftDialogProgressView() {
    hideHUD();
}

void UpdateSoftDialogProgressView::setProgressValue(double value, const std::string& dialog) {
    // Rounding matters here: 0.29 * 100 is slightly below 29 in floating point, and truncating it
    // would show 28%.
    dialogTitleLabel->setText(dialog + " (" + std::to_string(std::llround(value * 100)) + "%)");
}

void UpdateSoftDialogProgressView::showHUD() {
    if (!progressHUD_) progressHUD_ = std::make_unique<XTProgressHUD>();
    progressHUD_->showHUDOnView(indicatorBox_, {Image::named("tavelaRefresh1")});
}

void UpdateSoftDialogProgressView::hideHUD() {
    if (progressHUD_) progressHUD_->hideHUD();
}

void UpdateSoftDialogProgressView::viewDidAppear() {
    hideHUD();
    showHUD();
}
