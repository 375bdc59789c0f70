/*
 * Wraps the two kinds of feedback a screen gives: a busy cover, handed back to the caller who must
 * hide it, and a bottom message that goes away by itself. Both message forms share one helper and
 * differ only in their colours.
 */
#include "Classes/Core/Screens/XTDialogHelper.h"

#include <cstdio>

#include "Classes/Core/Screens/LKAlertView.h"

using namespace platform::ui;

namespace {
constexpr double kBottomMessageSeconds = 2.0;

std::string refreshImageName(unsigned long n) {
    char name[32];
    std::snprintf(name, sizeof name, "tavelaRefresh%lu", n);
    return name;
}

// The alert is built with only its text, the other strings and lists empty. It is shown first,
// then told to fade out after the fixed time, and finish travels with that dismissal.
void showBottomMessageIn(const std::string& text, const Color& textColor, const Color& background,
                         std::function<void()> finish) {
    auto alert = LKAlertView::create(text, "", {}, "", {});
    alert->setTextColor(textColor);
    alert->setContentViewColor(background);
    alert->showAtPoization(LKAlertView::kPositionBottom, LKAlertView::kStyleFade);
    alert->dismissWith(LKAlertView::kStyleFade, kBottomMessageSeconds, std::move(finish));
}
}  // namespace

std::shared_ptr<XTProgressHUD> XTDialogHelper::showCustomHUDBaseView(const ViewPtr& view) {
    auto hud = std::make_shared<XTProgressHUD>();
    std::vector<ImagePtr> images;
    // When the image cannot be loaded the list stays empty, and the HUD then falls back to its
    // drawn ring.
    if (auto image = Image::named(refreshImageName(1))) images.push_back(image);
    hud->showHUDOnView(view, images);
    return hud;
}

void XTDialogHelper::showBottomMessage(const std::string& text, double, std::function<void()> finish) {
    showBottomMessageIn(text, Color::black(), Color::white(), std::move(finish));
}

void XTDialogHelper::showDarkBottomMessage(const std::string& text, std::function<void()> finish) {
    showBottomMessageIn(text, Color::white(), Color::black(), std::move(finish));
}
