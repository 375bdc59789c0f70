/*
 * Builds a full-window guide in code and fades it in and out. The helper creates it over the
 * application window; didCreate adds the picture and the button, then calls awakeFromNib for their
 * style and the button's action. The button's tap fades the guide out and removes it.
 */
#include "Classes/ViewControllers/Home/HFFirstUnlockLeadInfoView.h"

#include "Classes/Views/ApplicationWindow.h"

using namespace platform::ui;

std::shared_ptr<HFFirstUnlockLeadInfoView> HFFirstUnlockLeadInfoView::create(const Rect& frame) {
    return View::make<HFFirstUnlockLeadInfoView>(frame);
}

void HFFirstUnlockLeadInfoView::didCreate() {
    BaseView::didCreate();
    role = "guide";
    name = "HFFirstUnlockLeadInfoView";
    autoresizingMask = FlexibleWidth | FlexibleHeight;
    // Places the parts by the screen size, not by the frame passed in. At 375 by 667 the picture
    // ends at y 547 and the button spans y 567 to 607, starting at x 127.5.
    const double W = Screen::width(), H = Screen::height();
    auto picture = add<ImageView>({0, 0, W, H - 120}, "contentView");
    picture->image = Image::named("HF_first_unlock_lead");
    picture->contentMode = ContentMode::ScaleAspectFit;
    auto button = add<MaterialButton>({(W - 120) / 2, H - 100, 120, 40}, "ensureButton");
    button->setTitle(kCloseTitle);
    button->setTitleColor(Color::white());
    contentView_ = picture;
    ensureButton_ = button;
    // Must follow the two assignments above, since it reaches the picture and the button through
    // those members.
    awakeFromNib();
}

void HFFirstUnlockLeadInfoView::awakeFromNib() {
    setBackgroundColor(Color::white(0, 0.83));
    if (auto picture = contentView_.lock()) picture->setBackgroundColor(Color::clear());
    auto button = ensureButton_.lock();
    if (!button) return;
    button->setRaised(false);
    button->setBackgroundColor(Color::clear());
    button->material.backgroundFadeColor = Color::white(1, 0.2);
    button->material.tapCircleColor = Color::white(0, 0.2);
    button->layer()->borderColor = Color::white();
    button->layer()->borderWidth = 0.5;
    button->layer()->cornerRadius = 3;
    // The button is a subview of the guide, so its action holds the guide weakly to avoid a cycle.
    auto weak = weakAs<HFFirstUnlockLeadInfoView>();
    button->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->ensureButtonClicked(sender);
        },
        TouchUpInside);
}

void HFFirstUnlockLeadInfoView::ensureButtonClicked(Control&) {
    if (!superview()) return;
    // Held until the fade ends, so the guide always leaves its superview.
    auto self = shared_from_this();
    View::animate(
        kFadeDuration, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

std::shared_ptr<HFFirstUnlockLeadInfoView> HFShowUserHelpInfoHelper::showFirstUnlockUserHelpInfo() {
    auto window = applicationWindow();
    if (!window) return nullptr;
    auto guide = HFFirstUnlockLeadInfoView::create(window->bounds());
    // Starts invisible, before it joins the window, so the fade has no flash at full opacity.
    guide->setAlpha(0);
    window->addSubview(guide);
    View::animate(HFFirstUnlockLeadInfoView::kFadeDuration, [guide] { guide->setAlpha(1); });
    return guide;
}
