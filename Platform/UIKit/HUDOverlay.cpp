/*
 * Builds, shows, hides and finds the overlays laid over a view. Showing rebuilds the box from the
 * public fields and raises the overlay's alpha; hiding lowers it and ends in done(), which takes
 * the overlay out of its view if asked to. showing_ and hideTimer_ are shared by show() and both
 * forms of hide(), so that the latest call wins over a pending hide or a fade still under way. The
 * static helpers find overlays by type among the view's direct subviews.
 */
#include "Platform/UIKit/HUDOverlay.h"

#include <algorithm>

#include "Platform/Foundation/Registry.h"

namespace platform::ui {

namespace {
constexpr double kSpinnerSize = 37, kLabelFontSize = 16, kGap = 4;
}

void HUDOverlay::didCreate() {
    role = "hud";
    autoresizingMask = FlexibleWidth | FlexibleHeight;
    // Clear and at alpha 0, so an overlay that is created or added stays invisible until show().
    setBackgroundColor(Color::clear());
    setAlpha(0);
}

HUDOverlay::~HUDOverlay() {
    // Registry::has is asked first, as the overlay may be destroyed when no main loop is
    // registered any more.
    if (hideTimer_ && Registry::has<RunLoop>()) RunLoop::main().cancel(hideTimer_);
}

std::shared_ptr<HUDOverlay> HUDOverlay::create(const ViewPtr& view) {
    return View::make<HUDOverlay>(view ? view->bounds() : Rect{});
}

std::shared_ptr<HUDOverlay> HUDOverlay::showHUDAddedTo(const ViewPtr& view, bool animated) {
    if (!view) return nullptr;
    auto hud = view->add<HUDOverlay>(view->bounds());
    hud->removeFromSuperViewOnHide = true;
    hud->show(animated);
    return hud;
}

std::shared_ptr<HUDOverlay> HUDOverlay::HUDForView(const ViewPtr& view) {
    if (!view) return nullptr;
    auto& subviews = view->subviews();
    // Searched from the back, since later subviews lie on top. The match is by type alone, so an
    // overlay that is hidden but still attached counts too.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<HUDOverlay>(*it)) return hud;
    return nullptr;
}

bool HUDOverlay::hideHUDForView(const ViewPtr& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    hud->removeFromSuperViewOnHide = true;
    hud->hide(animated);
    return true;
}

std::size_t HUDOverlay::hideAllHUDsForView(const ViewPtr& view, bool animated) {
    if (!view) return 0;
    // Collected before hiding: an unanimated hide removes the overlay at once, which would change
    // the subview list during a loop over it.
    std::vector<std::shared_ptr<HUDOverlay>> huds;
    for (auto& v : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<HUDOverlay>(v)) huds.push_back(hud);
    for (auto& hud : huds) {
        hud->removeFromSuperViewOnHide = true;
        hud->hide(animated);
    }
    return huds.size();
}

// Makes a new box from the current fields. It runs on show(), so a field changed while the overlay
// is up takes effect at the next show().
void HUDOverlay::build() {
    if (box_) box_->removeFromSuperview();
    box_ = add<View>({});
    box_->setBackgroundColor(color.value_or(Color::darkGray().withAlpha(0.8)));
    box_->layer()->cornerRadius = 10;
    std::vector<ViewPtr> parts;
    if (mode == Mode::Indeterminate) {
        auto spinner = box_->add<ActivityIndicatorView>({0, 0, kSpinnerSize, kSpinnerSize});
        spinner->style = ActivityIndicatorView::Style::WhiteLarge;
        spinner->startAnimating();
        parts.push_back(spinner);
    } else if (mode == Mode::CustomView && customView) {
        box_->addSubview(customView);  // the caller's view moves into the box
        parts.push_back(customView);
    }
    // Leaves a margin inside and outside the box on both sides: with a width of 320 and a margin
    // of 20 a label gets 240, its box is 280, and 20 stays free at either edge.
    const double maxWidth = std::max(0.0, bounds().width() - 4 * margin);
    auto addLabel = [&](const std::string& text, const Font& font, const Color& textColor, int lines) {
        if (text.empty()) return;
        auto label = box_->add<Label>({});
        label->setText(text);
        label->font = font;
        label->textColor = textColor;
        label->textAlignment = TextAlignment::Center;
        label->numberOfLines = lines;
        label->setFrame({{0, 0}, label->sizeThatFits({maxWidth, 1e9})});
        parts.push_back(label);
    };
    addLabel(labelText, Font::boldSystem(kLabelFontSize), detailsLabelColor, 1);
    addLabel(detailsLabelText, detailsLabelFont, detailsLabelColor, 0);

    double width = 0, height = 0;
    // The box is as wide as its widest part and as high as all of them together. A spinner 37 high
    // over a label 20 high gives 37 + 20 + 4 = 61, and 101 with the margins; the label then starts
    // at 20 + 37 + 4 = 61.
    for (auto& p : parts) {
        width = std::max(width, p->frame().width());
        height += p->frame().height();
    }
    if (parts.size() > 1) height += kGap * static_cast<double>(parts.size() - 1);
    double y = margin;
    for (auto& p : parts) {
        auto f = p->frame();
        p->setFrame({margin + (width - f.width()) / 2, y, f.width(), f.height()});
        y += f.height() + kGap;
    }
    Size box{width + 2 * margin, height + 2 * margin};
    box_->setFrame(
        {(bounds().width() - box.width) / 2, (bounds().height() - box.height) / 2, box.width, box.height});
    setBackgroundColor(dimBackground ? Color::black().withAlpha(0.3) : Color::clear());
}

void HUDOverlay::show(bool animated) {
    // A hide still waiting from an earlier delayed call would otherwise close the overlay just
    // shown.
    if (hideTimer_) RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
    build();
    showing_ = true;
    if (animated)
        View::animate(kFadeDuration, [this] { setAlpha(1); });
    else
        setAlpha(1);
}

void HUDOverlay::hide(bool animated) {
    if (hideTimer_) RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
    showing_ = false;
    if (!animated) {
        setAlpha(0);
        done();
        return;
    }
    // Weak, so that the fade's completion does not keep the overlay alive, and does nothing if it
    // is gone by then.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = std::static_pointer_cast<HUDOverlay>(weak.lock())) self->done();
        });
}

void HUDOverlay::hide(bool animated, double delay) {
    if (hideTimer_) RunLoop::main().cancel(hideTimer_);
    std::weak_ptr<View> weak = weak_from_this();
    // Until the timer fires the overlay counts as showing. A negative delay is taken as 0.
    hideTimer_ = RunLoop::main().postAfter(std::max(0.0, delay), [weak, animated] {
        auto self = std::static_pointer_cast<HUDOverlay>(weak.lock());
        if (!self) return;
        // Cleared first, so that hide() does not cancel the timer that is just running.
        self->hideTimer_ = 0;
        self->hide(animated);
    });
}

void HUDOverlay::done() {
    // A show() during the fade-out sets showing_ again, and the late completion of that fade then
    // leaves the overlay in place.
    if (!showing_ && removeFromSuperViewOnHide) removeFromSuperview();
}

}  // namespace platform::ui
