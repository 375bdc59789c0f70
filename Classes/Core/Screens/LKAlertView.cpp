/*
 * Shows an alert in a window of its own and removes it again, both with an animation. create()
 * lays out texts and buttons while the window is still transparent; showAtPoization() places the
 * content and starts the show animation. A button press tells the delegate and calls
 * dismissWith(), which stores the dismissal until the show animation has finished.
 * animationDidStop() drives both halves: after the show it starts a stored dismissal, and after
 * the dismissal it clears the window and runs the finish callback. From then on the alert cannot
 * be shown again.
 */
#include "Classes/Core/Screens/LKAlertView.h"

#include <algorithm>
#include <limits>

using namespace platform::ui;

namespace {

constexpr double kPanelWidth = 180, kPanelWidthTwoButtons = 190;
constexpr double kTextInset = 10, kTitleFontSize = 17, kMessageFontSize = 15;
constexpr double kButtonWidth = 100, kRowButtonWidth = 80, kButtonHeight = 35, kButtonGap = 10;
constexpr double kButtonStep = kButtonHeight + kButtonGap;
// A button's tag is this base plus its index, which is how buttonAtIndex() finds it among the
// other subviews.
constexpr int kButtonTagBase = 100;
constexpr const char* kCoverAnimationKey = "imageViewAnimation";
// Show and dismissal run on the same layer and report to the same delegate; animationDidStop()
// tells them apart by these two keys.
constexpr const char* kShowAnimationKey = "showAnimation";
constexpr const char* kDismissAnimationKey = "dismissAnimation";

// Styles outside pop, push and fade fall back to the fade, so that a show always finishes and a
// dismissal always clears the window.
std::int64_t knownStyle(std::int64_t style) {
    return style == LKAlertView::kStylePop || style == LKAlertView::kStylePush ? style
                                                                               : LKAlertView::kStyleFade;
}

TextAlignment alignmentFor(std::int64_t value) {
    switch (value) {
        case 1:
            return TextAlignment::Left;
        case 2:
            return TextAlignment::Right;
        default:
            return TextAlignment::Center;
    }
}

std::shared_ptr<BasicAnimation> heldAnimation(const std::string& keyPath, AnimationValue from,
                                              AnimationValue to, double duration = 0) {
    auto a = BasicAnimation::make(keyPath, std::move(from), std::move(to), duration);
    // Filling forwards without removal keeps the end value on screen. Otherwise the layer would
    // jump back to its own value, and faded-out content would flash up before the window is
    // cleared.
    a->timing = TimingFunction::EaseInEaseOut;
    a->fillMode = FillMode::Forwards;
    a->removedOnCompletion = false;
    return a;
}

}  // namespace

void LKWindowOverlay::draw(GraphicsContext& ctx, const Rect& rect) {
    ctx.save();
    ctx.clip(Path::rect(rect));
    Point centre{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    // The shade darkens outwards. For a 320 by 480 area the radii run from 80 to 480, and the stop
    // at 0.5 means that the full 0.54 is already reached at radius 280.
    ctx.drawRadialGradient({Color::black().withAlpha(0.18), Color::black().withAlpha(0.54)}, {0.0, 0.5},
                           centre, rect.width() / 4, centre, rect.height());
    ctx.restore();
}

std::shared_ptr<LKAlertView> LKAlertView::create(const std::string& title, const std::string& message,
                                                 std::weak_ptr<LKAlertViewDelegate> delegate,
                                                 const std::string& cancelButtonTitle,
                                                 const std::vector<std::string>& otherButtonTitles) {
    auto alert = std::make_shared<LKAlertView>();
    alert->title_ = title;
    alert->message_ = message;
    alert->delegate_ = std::move(delegate);
    alert->buttonTitles_ = otherButtonTitles;
    if (!cancelButtonTitle.empty()) {
        // The cancel title is last in the list, wherever its button appears;
        // addButtonsWithContentSize() moves it to the left when there are two buttons.
        alert->buttonTitles_.push_back(cancelButtonTitle);
        alert->hasCancelButton_ = true;
    }
    // The layout reads the titles and the delegate, so they are set before it. It also needs the
    // alert to be owned by a shared pointer already, since the buttons take a weak reference to
    // it.
    alert->loadSubViews();
    return alert;
}

void LKAlertView::loadSubViews() {
    // Labels and buttons are rebuilt on every call, while window, cover and panel are reused. The
    // order matters: the texts give the width and height, the buttons extend the content below
    // them, and the panel then takes the final size.
    if (contentView_) contentView_->removeAllSubviews();
    titleLabel_.reset();
    messageLabel_.reset();
    initizalSubViews();
    double width = 0, height = 0;
    layoutTexts(width, height);
    addButtonsWithContentSize(width, height);
    panelView_->setFrame(contentView_->bounds());
}

void LKAlertView::initizalSubViews() {
    if (!window_) window_ = Window::create(Screen::bounds());
    window_->setBackgroundColor(Color::clear());
    window_->setWindowLevel(kWindowLevel);
    window_->setClipsToBounds(false);
    window_->makeKeyAndVisible();
    // The window stays transparent until showAtPoization() raises this to 1. A reload by
    // setButtonAlignent() or setMinContentSize() passes here too, so those calls belong before the
    // show.
    window_->setAlpha(0);
    if (!cover_) {
        cover_ = window_->add<View>(window_->bounds());
        cover_->setBackgroundColor(Color::clear());
        cover_->userInteractionEnabled = true;
        overlay_ = cover_->add<LKWindowOverlay>(cover_->bounds());
        overlay_->setBackgroundColor(Color::clear());
        overlay_->userInteractionEnabled = false;
        overlay_->setAlpha(1);
    } else {
        window_->bringSubviewToFront(cover_);
    }
    // Added after the cover, so that the content lies above the shade; the reload branches restore
    // the same order.
    if (!backgroundView_) {
        backgroundView_ = window_->add<View>(window_->bounds());
        backgroundView_->setBackgroundColor(Color::clear());
    } else {
        window_->bringSubviewToFront(backgroundView_);
    }
    if (!contentView_) {
        contentView_ = backgroundView_->add<View>({});
        contentView_->setBackgroundColor(Color::clear());
    } else {
        backgroundView_->bringSubviewToFront(contentView_);
    }
    // An alert without buttons has nothing to press that would close it, so its owner has to
    // dismiss it.
    contentView_->role = buttonTitles_.empty() ? "message" : "alert";
    // The panel goes in before the labels and buttons, which keeps it behind them.
    if (!panelView_) {
        panelView_ = contentView_->add<View>(contentView_->bounds());
        panelView_->autoresizingMask = FlexibleWidth | FlexibleHeight;
        panelView_->setBackgroundColor(contentViewColor_);
        panelView_->layer()->cornerRadius = 5;
    } else {
        // Kept across a reload, whose removeAllSubviews() took it off.
        contentView_->addSubview(panelView_);
    }
}

LabelPtr LKAlertView::addLabel(const std::string& text, double size, double width) const {
    // An empty text gives no label, and the layout tests for null to leave out its height and gap.
    if (text.empty()) return nullptr;
    auto label = contentView_->add<Label>({});
    label->setText(text);
    label->font = Font::system(size);
    label->textAlignment = TextAlignment::Center;
    // Zero means no line limit: the text wraps at the given width and the label takes whatever
    // height it needs.
    label->numberOfLines = 0;
    label->textColor = textColor_;
    label->setBackgroundColor(Color::clear());
    label->setFrame({{0, 0}, label->sizeThatFits({width, std::numeric_limits<float>::max()})});
    return label;
}

void LKAlertView::layoutTexts(double& W, double& H) {
    const auto n = buttonTitles_.size();
    // A minimum size counts only when both of its sides are nonzero.
    const bool minSize = minContentSize_.width * minContentSize_.height != 0;
    W = n == 2 ? kPanelWidthTwoButtons : kPanelWidth;
    if (minSize && minContentSize_.width > W) W = minContentSize_.width;

    titleLabel_ = addLabel(title_, kTitleFontSize, W);
    H = kTextInset;
    if (titleLabel_) {
        // The label may fill all of W, so the panel grows to keep 10 on each side: a title 175
        // wide turns 180 into 195.
        if (titleLabel_->frame().width() > W - 2 * kTextInset)
            W = titleLabel_->frame().width() + 2 * kTextInset;
        H = titleLabel_->frame().height() + 10;
    }
    // Measured after the title, which may have widened the panel and so leaves the message more
    // room per line.
    messageLabel_ = addLabel(message_, kMessageFontSize, W);
    if (messageLabel_) {
        auto f = messageLabel_->frame();
        messageLabel_->setFrame({0, titleLabel_ ? titleLabel_->frame().maxY() : 0, f.width(), f.height()});
        if (f.width() > W - 2 * kTextInset) W = f.width() + 2 * kTextInset;
        H += f.height();
    }
    if (titleLabel_) {
        if (messageLabel_) H += 20;
        // Centred only now, because the message may have changed W after the title was measured.
        auto f = titleLabel_->frame();
        titleLabel_->setFrame({(W - f.width()) / 2, 10, f.width(), f.height()});
    }
    if (messageLabel_) {
        auto f = messageLabel_->frame();
        double top = (titleLabel_ ? titleLabel_->frame().maxY() : 0) + 20;
        messageLabel_->setFrame({(W - f.width()) / 2, top, f.width(), f.height()});
    }
    // For a title 20 high and a message 36 high, H is 10 + 20 + 20 + 36 + 10 = 96, with the
    // message at y = 50.
    H += 10;

    if (minSize) {
        const double mh = minContentSize_.height;
        // The buttons are added below later, so their share comes off the minimum. With three
        // buttons and a minimum of 300 the texts get at least 165, and the finished content is at
        // least 305 high. The texts stay at the top, and spare room falls between them and the
        // buttons.
        if (n == 1 || n == 2) {
            H = std::max(H, mh - 40);
        } else if (n > 2) {
            H = std::max(H, mh - kButtonStep * static_cast<double>(n));
        } else if (H < mh) {
            H = mh;
            double t = titleLabel_ ? titleLabel_->frame().height() : 0;
            double m = messageLabel_ ? messageLabel_->frame().height() : 0;
            double block = t + m + (titleLabel_ && messageLabel_ ? 20 : 0);
            // Without buttons the texts are centred as one block. With H = 200, a title of 20 and
            // a message of 36, the block is 76 and top is 62; the message lands at 200 - 62 - 36 =
            // 102, 20 below the title.
            double top = (H - block) / 2;
            if (titleLabel_) {
                auto f = titleLabel_->frame();
                titleLabel_->setFrame({(W - f.width()) / 2, top, f.width(), f.height()});
            }
            if (messageLabel_) {
                auto f = messageLabel_->frame();
                messageLabel_->setFrame({(W - f.width()) / 2, H - top - m, f.width(), f.height()});
            }
        }
    }
    contentView_->setFrame({0, 0, W, H});
}

void LKAlertView::addButtonsWithContentSize(double W, double H) {
    const auto n = static_cast<std::int64_t>(buttonTitles_.size());
    if (n == 0) return;
    // The alert owns its buttons through its views, so a strong reference in their handlers would
    // form a cycle.
    auto weak = weakAs<LKAlertView>();
    // titleIndex chooses the text, while index is the number used for the tag and told to the
    // delegate. They differ only for two buttons with a cancel title.
    auto add = [&](std::size_t titleIndex, std::int64_t index, const Rect& frame) {
        auto button = contentView_->add<Button>(frame);
        button->setTitle(buttonTitles_[titleIndex]);
        std::optional<Color> titleColor, background;
        // The first call comes while create() is still running, so the delegate must be able to
        // answer before its owner has the returned alert. No answer means the default colour.
        if (auto d = delegate_.lock()) {
            titleColor = d->alertViewButtonTitleColorAtIndex(*this, index);
            background = d->alertViewButtonBackgroundColorAtIndex(*this, index);
        }
        button->setTitleColor(titleColor.value_or(Color::white()));
        button->setBackgroundColor(background.value_or(Color::systemBlue()));
        button->tag = kButtonTagBase + static_cast<int>(index);
        button->addTarget(
            [weak, index](Control&) {
                if (auto self = weak.lock()) self->btnClicked(index);
            },
            TouchUpInside);
    };
    if (n <= 2) {
        const double b = n == 1 ? kButtonWidth : kRowButtonWidth;
        const double row = n == 1 ? kButtonWidth : 2 * kRowButtonWidth + kButtonGap;
        double x0 = 0;
        switch (buttonAlignent_) {
            case 0:
                x0 = (W - row) / 2;
                break;
            case 1:
                x0 = 10;
                break;
            case 2:
                // Leaves 5 free at the right edge: for W = 190 and two buttons x0 is 190 - 160 -
                // 20 + 5 = 15, and the row of 170 ends at 185.
                x0 = W - static_cast<double>(n) * b - static_cast<double>(n) * kButtonGap + 5;
                break;
            default:
                break;
        }
        if (n == 1) {
            add(0, 0, {x0, H + 5, b, kButtonHeight});
        } else if (hasCancelButton_) {
            // The cancel button stands on the left with index 0, and the other title becomes index
            // 1 although it comes first in the list.
            add(1, 0, {x0, H + 5, b, kButtonHeight});
            add(0, 1, {x0 + b + kButtonGap, H + 5, b, kButtonHeight});
        } else {
            add(0, 0, {x0, H + 5, b, kButtonHeight});
            add(1, 1, {x0 + b + kButtonGap, H + 5, b, kButtonHeight});
        }
        // With H = 96 the row runs from 101 to 136 and the content ends at 141, leaving 5 above
        // and below the buttons.
        contentView_->setFrame({0, 0, W, H + kButtonStep});
        return;
    }
    // Three or more buttons are stacked in list order and ignore the button alignment. With H = 96
    // three buttons start at 96, 141 and 186, and the content is 236 high.
    for (std::int64_t i = 0; i < n; ++i)
        add(static_cast<std::size_t>(i), i,
            {(W - kButtonWidth) / 2, H + kButtonStep * static_cast<double>(i), kButtonWidth, kButtonHeight});
    contentView_->setFrame({0, 0, W, H + kButtonStep * static_cast<double>(n) + 5});
}

ButtonPtr LKAlertView::buttonAtIndex(std::int64_t index) const {
    if (!contentView_) return nullptr;
    for (auto& v : contentView_->subviews())
        if (v->tag == kButtonTagBase + index)
            if (auto b = std::dynamic_pointer_cast<Button>(v)) return b;
    return nullptr;
}

void LKAlertView::setTextColor(const Color& c) {
    textColor_ = c;
    if (titleLabel_) titleLabel_->textColor = c;
    if (messageLabel_) messageLabel_->textColor = c;
}

void LKAlertView::setContentViewColor(const Color& c) {
    contentViewColor_ = c;
    if (panelView_) panelView_->setBackgroundColor(c);
}

void LKAlertView::setDimBackground(bool dim) {
    dimBackground_ = dim;
    if (overlay_) overlay_->setAlpha(dim ? 1 : 0);
}

void LKAlertView::setTextAlignent(std::int64_t alignment) {
    textAlignent_ = alignment;
    if (titleLabel_) titleLabel_->textAlignment = alignmentFor(alignment);
    if (messageLabel_) messageLabel_->textAlignment = alignmentFor(alignment);
}

void LKAlertView::setButtonAlignent(std::int64_t alignment) {
    buttonAlignent_ = alignment;
    // Without this test a call after the alert has gone would create a new window.
    if (window_) loadSubViews();
}

void LKAlertView::setMinContentSize(Size size) {
    // A size with a zero side is ignored, so a minimum once set can be changed but not removed.
    if (size.width * size.height == 0) return;
    minContentSize_ = size;
    if (window_) loadSubViews();
}

void LKAlertView::show() {
    showAtPoization(kPositionCenter, kStylePop);
}

void LKAlertView::showAtPoization(std::int64_t position, std::int64_t style) {
    if (!window_) return;  // already gone
    // Until the show animation ends, dismissWith() only stores the dismissal.
    showFinished_ = false;
    placeContentView(position);
    window_->setAlpha(1);
    animationStyle_ = knownStyle(style);
    runAnimation(animationStyle_, true);
}

void LKAlertView::placeContentView(std::int64_t position) {
    const double ww = window_->bounds().width(), wh = window_->bounds().height();
    const double ch = contentView_->frame().height();
    switch (position) {
        case kPositionTop:
            // The centre lies at a sixth of the height unless the content would pass the top edge.
            // In a window 480 high, content of 100 is centred at 80, while content of 200 is
            // centred at 110, which leaves 10 above it.
            contentView_->setCenter({ww / 2, wh / 6 < ch / 2 ? ch / 2 + 10 : wh / 6});
            setDimBackground(false);
            break;
        case kPositionCenter:
            contentView_->setCenter({ww / 2, wh / 2});
            break;
        case kPositionBottom:
            contentView_->setCenter({ww / 2, wh / 6 < ch / 2 ? wh - ch / 2 - 10 : 5 * wh / 6});
            // Top and bottom positions switch the shade off whatever the caller chose, and it
            // stays off for a later show in the centre.
            setDimBackground(false);
            break;
        default:
            break;
    }
}

void LKAlertView::runAnimation(std::int64_t style, bool showing) {
    if (!cover_ || !contentView_) return;  // the window has been cleared
    auto& coverLayer = cover_->layer();
    coverLayer->removeAllAnimations();
    coverLayer->addAnimation(
        heldAnimation("opacity", showing ? 0.0 : 1.0, showing ? 1.0 : 0.0, kAnimationDuration),
        kCoverAnimationKey);

    auto group = std::make_shared<AnimationGroup>();
    group->duration = kAnimationDuration;
    group->timing = TimingFunction::EaseInEaseOut;
    group->fillMode = FillMode::Forwards;
    group->removedOnCompletion = false;
    // Only this group reports its end; the cover's fade has the same duration and no delegate.
    group->delegate = shared_from_this();
    group->animations.push_back(heldAnimation("opacity", showing ? 0.0 : 1.0, showing ? 1.0 : 0.0));
    if (style == kStylePop) {
        group->animations.push_back(showing ? heldAnimation("transform.scale", 1.2, 1.0)
                                            : heldAnimation("transform.scale", 1.0, 0.8));
    } else if (style == kStylePush) {
        const Rect content = contentView_->frame();
        const Rect background = backgroundView_->bounds();
        std::string keyPath = "transform.translation.x";
        double from = 0, to = 0;
        switch (pushAnimationDirection_) {
            case 0:
                keyPath = "transform.translation.y";
                // Moves the content up by its lower edge, so that it starts just above the window:
                // content from 190 to 290 starts at an offset of -290.
                from = -content.maxY();
                break;
            case 1:
                from = -content.maxX();
                break;
            case 2:
                from = content.maxY();
                break;
            case 3:
                keyPath = "transform.translation.y";
                // The mirror case: in a background 480 high, content starting at 190 gets an
                // offset of 290, which puts its top at the lower edge.
                from = background.height() - content.minY();
                break;
            default:
                from = background.width() / 2;
                to = background.width();
                break;
        }
        // Directions 0 to 3 leave by the way they came. Any other value enters from half the
        // background's width and leaves by its full width.
        if (pushAnimationDirection_ >= 0 && pushAnimationDirection_ <= 3) to = from;
        group->animations.push_back(showing ? heldAnimation(keyPath, from, 0.0)
                                            : heldAnimation(keyPath, 0.0, to));
    }
    auto& contentLayer = contentView_->layer();
    // The finished show animation is still held on this layer when a dismissal begins, so it is
    // removed here.
    contentLayer->removeAllAnimations();
    contentLayer->addAnimation(group, showing ? kShowAnimationKey : kDismissAnimationKey);
}

void LKAlertView::dismiss() {
    dismissWith(kStylePop, 0);
}

void LKAlertView::dismissWith(std::int64_t style, double delay, std::function<void()> finish) {
    style = knownStyle(style);
    if (style != animationStyle_) animationStyle_ = style;
    // Held until the dismissal has run: nobody else need keep a shown alert.
    auto self = shared_from_this();
    const std::int64_t chosen = animationStyle_;
    // During the show this closure is only stored, and a further call replaces it, so the last
    // style and delay count. The delay then runs from the end of the show, not from the call.
    pendingDismissal_ = [self, chosen, delay] {
        self->dismissalTimer_ = platform::RunLoop::main().postAfter(std::max(0.0, delay), [self, chosen] {
            self->dismissalTimer_ = 0;
            self->runAnimation(chosen, false);
        });
    };
    if (showFinished_) startPendingDismissal();
    // Stored after the start, which is early enough, as it is read only when the dismissal
    // animation has ended. A call without a callback keeps an earlier one.
    if (finish) dismissalCallback_ = std::move(finish);
}

void LKAlertView::startPendingDismissal() {
    // The closure holds the alert and the alert holds the closure; moving it out breaks that cycle
    // and makes it run once.
    auto pending = std::move(pendingDismissal_);
    pendingDismissal_ = nullptr;
    if (pending) pending();
}

void LKAlertView::animationDidStop(Animation& animation, bool) {
    if (!contentView_) return;
    auto& layer = contentView_->layer();
    if (layer->animationForKey(kDismissAnimationKey).get() == &animation) {
        clearWindow();
        // The callback is taken out before it is called, so it runs once, and it finds the window
        // already cleared.
        auto callback = std::move(dismissalCallback_);
        dismissalCallback_ = nullptr;
        if (callback) callback();
    } else if (layer->animationForKey(kShowAnimationKey).get() == &animation) {
        showFinished_ = true;
        startPendingDismissal();
    }
}

void LKAlertView::btnClicked(std::int64_t index) {
    if (auto d = delegate_.lock()) d->alertViewDismissClickedAtIndex(*this, index);
    // The style is read after the delegate returns, so one it chose through dismissWith() is kept.
    dismissWith(animationStyle_, 0);
}

void LKAlertView::clearWindow() {
    // Holds the alert until the method ends, since dropping views and animations below may release
    // other references to it.
    auto keep = shared_from_this();
    for (auto* view : {&contentView_, &cover_, &backgroundView_}) {
        if (!*view) continue;
        // A copy of the list, because removeFromSuperview() changes the original during the loop.
        auto subviews = (*view)->subviews();
        for (auto& s : subviews) {
            s->layer()->removeAllAnimations();
            s->removeFromSuperview();
        }
        (*view)->layer()->removeAllAnimations();
    }
    contentView_.reset();
    cover_.reset();
    overlay_.reset();
    backgroundView_.reset();
    panelView_.reset();
    titleLabel_.reset();
    messageLabel_.reset();
    if (window_) {
        auto key = Application::shared().keyWindow();
        // If another window has become key in the meantime, it is confirmed as key before this one
        // resigns.
        if (key && key != window_) key->makeKeyAndVisible();
        window_->resignKeyWindow();
        window_->setHidden(true);
        // A null window_ marks the alert as gone; showAtPoization() and the setters that reload
        // test for it.
        window_.reset();
    }
    delegate_.reset();
}
