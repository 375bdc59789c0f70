/*
 * Puts message overlays on a view. Image and text messages are built by one helper that sets the
 * look, shows the overlay and starts its hide timer, while the busy and hide calls go straight to
 * HUDOverlay. Text messages first pass a time guard shared by every caller; image messages do not.
 */
#include "Classes/Core/Screens/GGViewHUD.h"

#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"

using namespace platform::ui;

namespace {

constexpr double kRepeatGuardSeconds = 1.5;
constexpr double kTextSize = 16;
constexpr double kMargin = 10;

struct LastTextMessage {
    double time = 0;
};

HUDOverlayPtr showOverlay(const ViewPtr& view, HUDOverlay::Mode mode, ViewPtr customView,
                          const std::string& text, bool dim, double delay) {
    if (!view) return nullptr;
    auto hud = view->add<HUDOverlay>(view->bounds());
    hud->color = Color::white();
    hud->mode = mode;
    hud->customView = std::move(customView);
    hud->detailsLabelText = text;
    hud->detailsLabelFont = Font::system(kTextSize);
    hud->detailsLabelColor = Color::black();
    hud->margin = kMargin;
    hud->dimBackground = dim;
    hud->removeFromSuperViewOnHide = true;
    hud->show(true);
    // Zero or a negative delay starts no timer, so the overlay stays until something else hides
    // it.
    if (delay > 0) hud->hide(true, delay);
    return hud;
}

}  // namespace

HUDOverlayPtr GGViewHUD::showImage(const std::string& imageName, const std::string& title,
                                   const ViewPtr& view, double delay) {
    if (title.empty() || imageName.empty()) return nullptr;
    auto image = Image::named(imageName);
    // With no image of that name the view is zero-sized and the text still shows.
    auto imageView = ImageView::create({{0, 0}, image ? image->size() : Size{}}, image);
    return showOverlay(view, HUDOverlay::Mode::CustomView, imageView, title, false, delay);
}

HUDOverlayPtr GGViewHUD::showTitle(const std::string& title, const ViewPtr& view, double delay) {
    auto last = platform::Registry::shared<LastTextMessage>();
    const double now = platform::RunLoop::main().nowSeconds();
    // After one accepted at 10.0 s, a message at 11.4 is dropped and leaves the time alone, so one
    // at 11.5 passes.
    if (now - last->time < kRepeatGuardSeconds) return nullptr;
    // The view is checked later still, in showOverlay, so a call without a view also holds the
    // next message back.
    last->time = now;
    if (title.empty()) return nullptr;
    return showOverlay(view, HUDOverlay::Mode::Text, nullptr, title, true, delay);
}

HUDOverlayPtr GGViewHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
    return HUDOverlay::showHUDAddedTo(view, animated);
}

bool GGViewHUD::hideHUDForView(const ViewPtr& view, bool animated) {
    return HUDOverlay::hideHUDForView(view, animated);
}

std::uint64_t GGViewHUD::hideAllHUDsForView(const ViewPtr& view, bool animated) {
    return HUDOverlay::hideAllHUDsForView(view, animated);
}
