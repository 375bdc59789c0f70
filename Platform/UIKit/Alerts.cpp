/*
 * Draws alerts and carries a button press back to whoever asked. Both families share
 * makeAlertPanel, which reports only a button index. The controller maps that index to an action
 * and runs its handler once the dismissal ends; the older alerts pass it to a delegate as clicked,
 * will dismiss and did dismiss, in that order. An older alert lives in its own window, which also
 * serves as its visible flag, and a shared list keeps it alive until it has gone. Both hold the
 * tap they came from, so that the answer runs as part of that tap.
 */
#include "Platform/UIKit/Alerts.h"

#include <algorithm>

#include "Platform/Foundation/Registry.h"

namespace platform::ui {

namespace {
// The alert views and sheets on the screen, which nobody else need hold. A single instance, so the
// ones still up when the program ends (or a test) go with the other instances.
struct ShownAlerts {
    std::vector<std::shared_ptr<LegacyAlert>> alerts;
};
}  // namespace

ViewPtr makeAlertPanel(const Rect& bounds, const std::string& role, const std::string& title,
                       const std::string& message, const std::vector<TextFieldPtr>& fields,
                       const std::vector<std::string>& buttons, std::function<void(int)> pressed) {
    auto cover = View::create(bounds);
    cover->setBackgroundColor(Color::white(0, 0.4));
    cover->role = role;
    const double width = 270, inset = 16;
    // The panel starts with no height; y runs down the content, and the real frame is set at the
    // end, centred in the bounds.
    auto panel = cover->add<View>({(bounds.width() - width) / 2, 0, width, 0});
    panel->setBackgroundColor(Color::white(0.97));
    panel->layer()->cornerRadius = 7;
    double y = 20;
    auto addLabel = [&](const std::string& text, Font font) {
        // An empty title or message takes no space at all.
        if (text.empty()) return;
        auto l = panel->add<Label>({});
        l->setText(text);
        l->font = font;
        l->numberOfLines = 0;
        l->textAlignment = TextAlignment::Center;
        Size s = l->sizeThatFits({width - 2 * inset, 0});
        l->setFrame({inset, y, width - 2 * inset, s.height});
        y += s.height + 4;
    };
    addLabel(title, Font::boldSystem(17));
    addLabel(message, Font::system(13));
    for (auto& f : fields) {
        y += 4;
        // A field takes 32 points in all: 4 above, 24 for itself and 4 below.
        f->setFrame({inset, y, width - 2 * inset, 24});
        panel->addSubview(f);
        y += 28;
    }
    y += 16;
    // All buttons share one callback object, each adding its own index.
    auto shared = std::make_shared<std::function<void(int)>>(std::move(pressed));
    bool row = buttons.size() == 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Exactly two buttons sit side by side, at x 0 and 135; one, or three and more, are
        // stacked at full width.
        Rect frame = row ? Rect{i * width / 2, y, width / 2, 44} : Rect{0, y + 44.0 * i, width, 44};
        auto b = panel->add<Button>(frame, {}, Button::Type::System);
        b->setTitle(buttons[i]);
        b->addTarget(
            [shared, i](Control&) {
                if (*shared) (*shared)(static_cast<int>(i));
            },
            TouchUpInside);
    }
    // With y at 60, two buttons give a height of 104 and three give 192.
    double height = y + (row ? 44 : 44.0 * buttons.size());
    panel->setFrame({(bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height});
    return cover;
}

// --- Alert controller ------------------------------------------------------------------------

std::shared_ptr<AlertAction> AlertAction::make(std::string title, Style style,
                                               std::function<void(AlertAction&)> handler) {
    auto a = std::make_shared<AlertAction>();
    a->title = std::move(title);
    a->style = style;
    a->handler = std::move(handler);
    return a;
}

// An alert made in a tap's work is that tap's until it is answered: its answer is the same tap's.
AlertController::AlertController(Style style) : style_(style), tap_(tap_work::current()) {
    modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
}

std::shared_ptr<AlertController> AlertController::create(std::string title, std::string message,
                                                         Style style) {
    auto a = ViewController::create<AlertController>(style);
    a->title = std::move(title);
    a->message = std::move(message);
    return a;
}

void AlertController::addAction(const AlertActionPtr& action) {
    if (action) actions_.push_back(action);
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    auto f = TextField::create();
    f->borderStyle = TextField::BorderStyle::Line;
    // Runs after the defaults, so the caller can override the border.
    if (configure) configure(*f);
    fields_.push_back(f);
}

void AlertController::loadView() {
    std::vector<std::string> titles;
    // The cancel action comes last in a sheet, as on the phone.
    std::vector<AlertActionPtr> order;
    // An alert keeps the order in which actions were added; a sheet leaves its cancel actions for
    // the second pass, so Cancel, A, B becomes A, B, Cancel.
    for (auto& a : actions_)
        if (style_ == Style::Alert || a->style != AlertAction::Style::Cancel) order.push_back(a);
    for (auto& a : actions_)
        if (style_ == Style::ActionSheet && a->style == AlertAction::Style::Cancel) order.push_back(a);
    for (auto& a : order) titles.push_back(a->title);
    std::weak_ptr<AlertController> weak = std::static_pointer_cast<AlertController>(shared_from_this());
    // The closure keeps the displayed order, because the button index refers to it and not to
    // actions_. It holds the controller weakly, since the controller owns the view. Actions and
    // fields are read here, so they must be added before the view loads.
    setView(makeAlertPanel(Screen::bounds(), "alert", title, message, fields_, titles, [weak, order](int i) {
        if (auto self = weak.lock()) self->press(order[i]);
    }));
}

void AlertController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    tap_.reset();
}

bool AlertController::press(const AlertActionPtr& action) {
    // pressed_ is never cleared, so an alert answers once; a disabled action is refused and leaves
    // the alert up.
    if (pressed_ || !action || !action->enabled) return false;
    pressed_ = true;
    // Dismissing may drop the last other owner while this function still runs.
    auto keep = shared_from_this();
    // The tap moves out of the alert and stays current until this function returns, so the
    // dismissal starts as that tap's work.
    tap_work::Scope scope(std::exchange(tap_, nullptr));
    dismiss(true, [action] {
        if (action->handler) action->handler(*action);
    });
    return true;
}

// --- Alert view and action sheet -------------------------------------------------------------

LegacyAlert::~LegacyAlert() = default;

int LegacyAlert::addButton(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<int>(buttons_.size()) - 1;
}

std::string LegacyAlert::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[index] : std::string();
}

void LegacyAlert::showPanel(const std::string& role) {
    // Showing an alert that is already up does nothing.
    if (window_) return;
    // A question is the work of the tap that asked it, until it is answered: its answer is that tap's.
    tap_ = tap_work::current();
    // The list holds a strong reference, so a caller may show an alert and forget it; closing
    // takes it out again.
    Registry::shared<ShownAlerts>()->alerts.push_back(shared_from_this());
    window_ = Window::create();
    window_->setWindowLevel(kWindowLevelAlert);
    window_->setBackgroundColor(Color::clear());
    std::weak_ptr<LegacyAlert> weak = weak_from_this();
    // Titles and fields are read now, so a button added later does not appear. The window belongs
    // to the alert, hence the weak pointer in the callback.
    window_->addSubview(
        makeAlertPanel(window_->bounds(), role, title, message, fields_, buttons_, [weak](int i) {
            if (auto self = weak.lock()) self->press(i);
        }));
    window_->makeKeyAndVisible();
}

void LegacyAlert::press(int index) {
    if (!window_) return;
    auto keep = shared_from_this();
    // The tap is copied, not moved out, because the did-dismiss callbacks still need it after the
    // transition.
    tap_work::Scope scope(tap_);
    // If the delegate closes the alert here without animation, the dismissal below finds no window
    // and returns.
    if (auto d = delegate.lock()) d->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void LegacyAlert::dismissWithClickedButtonIndex(int index, bool animated) {
    if (!window_) return;
    auto keep = shared_from_this();
    if (auto d = delegate.lock()) d->willDismissWithButtonIndex(*this, index);
    window_->endEditing(true);
    // Capturing keep holds the alert alive through the transition, whatever the delegate or the
    // caller releases meanwhile.
    auto finish = [keep, index] {
        // Two animated dismissals can be pending at once; the first to finish clears the window,
        // so the closing callbacks run once.
        if (!keep->window_) return;
        keep->window_->resignKeyWindow();
        keep->window_->setHidden(true);
        // Cleared before the callbacks, so isVisible() is already false when they run.
        keep->window_.reset();
        tap_work::Scope scope(std::exchange(keep->tap_, nullptr));
        if (auto d = keep->delegate.lock()) d->didDismissWithButtonIndex(*keep, index);
        if (keep->onDismiss) keep->onDismiss(index);
        auto& shown = Registry::shared<ShownAlerts>()->alerts;
        // Left to the end; keep still owns the alert, so it is not destroyed during the erase.
        shown.erase(std::remove(shown.begin(), shown.end(), keep), shown.end());
    };
    if (!animated) return finish();
    // Blocks further taps on the buttons while the alert is on its way out.
    window_->userInteractionEnabled = false;
    auto& app = Application::shared();
    app.beginTransition();
    RunLoop::main().postAfter(kTransitionDuration, [finish] {
        // Ends the transition begun above before the callbacks run, so they do not run inside it.
        Application::shared().endTransition();
        finish();
    });
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<Delegate> delegate, std::string cancel,
                                             std::vector<std::string> others) {
    auto a = std::make_shared<AlertView>();
    a->title = std::move(title);
    a->message = std::move(message);
    a->delegate = std::move(delegate);
    // With a cancel title and others A and B, cancel is 0, firstOtherButtonIndex is 1 and B is 2;
    // without a cancel title, A is 0 and cancelButtonIndex stays -1.
    if (!cancel.empty()) a->cancelButtonIndex = a->addButton(cancel);
    for (auto& o : others) {
        int i = a->addButton(o);
        if (a->firstOtherButtonIndex < 0) a->firstOtherButtonIndex = i;
    }
    return a;
}

TextFieldPtr AlertView::textFieldAtIndex(int index) {
    int count = alertViewStyle == Style::Default ? 0 : alertViewStyle == Style::LoginAndPasswordInput ? 2 : 1;
    // Fields are made on first request and kept, so a caller can fill them before show(). Set the
    // style before that: a field already made keeps its secure setting.
    while (static_cast<int>(fields_.size()) < count) {
        auto f = TextField::create();
        f->borderStyle = TextField::BorderStyle::Line;
        // In the login style the field made when one already exists, the second, hides its text.
        f->secureTextEntry = alertViewStyle == Style::SecureTextInput ||
                             (alertViewStyle == Style::LoginAndPasswordInput && fields_.size() == 1);
        fields_.push_back(f);
    }
    return index >= 0 && index < count ? fields_[index] : nullptr;
}

void AlertView::show() {
    textFieldAtIndex(0);  // makes the style's fields
    showPanel("alert");
}

std::shared_ptr<ActionSheet> ActionSheet::create(std::string title, std::weak_ptr<Delegate> delegate,
                                                 std::string cancel, std::string destructive,
                                                 std::vector<std::string> others) {
    auto s = std::make_shared<ActionSheet>();
    s->title = std::move(title);
    s->delegate = std::move(delegate);
    // Adding order fixes the indexes: a destructive title, A, B and a cancel title get 0, 1, 2 and
    // 3, with firstOtherButtonIndex 1. An empty title adds no button and leaves its index at -1.
    if (!destructive.empty()) s->destructiveButtonIndex = s->addButton(destructive);
    for (auto& o : others) {
        int i = s->addButton(o);
        if (s->firstOtherButtonIndex < 0) s->firstOtherButtonIndex = i;
    }
    if (!cancel.empty()) s->cancelButtonIndex = s->addButton(cancel);
    return s;
}

// The view is not used, as the sheet opens in its own window.
void ActionSheet::showInView(const ViewPtr&) {
    showPanel("sheet");
}

}  // namespace platform::ui
