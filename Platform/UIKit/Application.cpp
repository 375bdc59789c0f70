/*
 * Models the phone's screen, windows, application life cycle and keyboard in one process, with the
 * shared objects looked up through the Registry. A window joins the application's weak list when
 * it is shown, and windows() sorts that list from bottom to top for layout and hit testing.
 * Application::hitTest finds the window under a screen point; sendTouches of a window picks the
 * receivers on Began and reuses them until Ended or Cancelled, so later phases without a Began are
 * dropped. Life cycle calls meet in setState, which tells the delegate before the observers.
 */
#include "Platform/UIKit/Application.h"

#include <algorithm>
#include <cstdlib>

#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/ViewController.h"

namespace platform::ui {

namespace {

// Reads the leading number of a setting. "375pt" gives 375, while "abc" (nothing parsed, so end
// stays at the start), "0" and "-5" give the fallback; sizes and scale therefore stay above zero.
double setting(const char* key, double fallback) {
    auto text = Settings::shared().get(key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    return end != text.c_str() && v > 0 ? v : fallback;
}

nlohmann::json rectJson(const Rect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// Hands touches of a phase to a view or a recogniser.
template <class Receiver>
void deliver(Receiver& r, Touch::Phase phase, const Touches& touches) {
    // Views and recognisers share these four method names, which is what lets one template serve
    // both. Stationary has no method of its own and is reported as a move.
    switch (phase) {
        case Touch::Phase::Began:
            r.touchesBegan(touches);
            break;
        case Touch::Phase::Moved:
        case Touch::Phase::Stationary:
            r.touchesMoved(touches);
            break;
        case Touch::Phase::Ended:
            r.touchesEnded(touches);
            break;
        case Touch::Phase::Cancelled:
            r.touchesCancelled(touches);
            break;
    }
}

}  // namespace

// --- Screen and device -----------------------------------------------------------------------

Rect Screen::bounds() {
    return {0, 0, setting("screenWidth", 320), setting("screenHeight", 568)};
}
double Screen::scale() {
    return setting("screenScale", 2);
}

std::string Device::systemVersion() {
    return Settings::shared().get("systemVersion", "8.0");
}

double Device::systemVersionNumber() {
    // As the phone's floatValue: the leading number, "8.1.2" → 8.1.
    return std::strtod(systemVersion().c_str(), nullptr);
}

// --- Window ----------------------------------------------------------------------------------

struct Window::Tracking {
    // Weak, so a view released in mid-sequence just stops getting touches while the recognisers go
    // on.
    std::weak_ptr<View> view;
    std::vector<GestureRecognizerPtr> recognizers;
    // Once set, the view gets nothing more from this sequence.
    bool viewCancelled = false;
    // The last touch delivered; its location becomes the previous location of the next phase.
    Touch touch;
};

Window::~Window() {
    // existing() rather than shared(), so that destroying a window does not bring an application
    // into being.
    if (auto* app = Application::existing()) app->windowGone(this);
}

void Window::setWindowLevel(WindowLevel level) {
    level_ = level;
}

// Swaps the roots in a fixed order: the old controller's view leaves between its begin and end of
// appearance, then the new one's view enters between its own pair. A hidden window moves the views
// without these calls; appearanceChanged makes them when it is shown.
void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (vc == root_) return;
    auto old = root_;
    bool visible = isVisible();
    if (old) {
        // What the old root presents goes with it: left behind, an alert's panel would cover the new
        // root with buttons whose controller has gone.
        if (old->presentedViewController()) old->dismiss(false);
        if (visible) old->beginAppearance(false, false);
        // Asking isViewLoaded first avoids loading a view just to remove it, and a view that has
        // since moved to another parent is left there.
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (visible) old->endAppearance();
    }
    root_ = std::move(vc);
    if (!root_) return;
    auto& v = root_->view();
    v->setFrame(bounds());
    v->autoresizingMask = FlexibleWidth | FlexibleHeight;
    if (visible) root_->beginAppearance(true, false);
    // Index 0 keeps the root's view beneath subviews added straight to the window.
    insertSubview(v, 0);
    if (visible) root_->endAppearance();
}

Window::Window() {
    // Calls the base version, so construction neither registers the window nor sends appearance
    // events.
    View::setHidden(true);
}

void Window::appearanceChanged(bool visible) {
    if (!root_) return;
    root_->beginAppearance(visible, false);
    root_->endAppearance();
}

// Shown on the screen (above the windows of its level shown before), or taken off it.
void Window::setHidden(bool hidden) {
    // Showing a window that is already shown does not raise it; it must be hidden and shown again
    // to get a new order number.
    if (hidden == isHidden()) return;
    View::setHidden(hidden);
    // Registered before the appearance calls, so that a controller asking for windows() during
    // them finds this one.
    if (!hidden) Application::shared().registerWindow(std::static_pointer_cast<Window>(shared_from_this()));
    appearanceChanged(!hidden);
    if (hidden && isKeyWindow()) resignKeyWindow();
}

void Window::makeKeyAndVisible() {
    // Key first: keyWindow() skips the window while it is hidden, and by the time the appearance
    // calls run it is already key.
    makeKeyWindow();
    setHidden(false);
}

void Window::makeKeyWindow() {
    auto& app = Application::shared();
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    // The last entry that is visible is the key window. Making A key in the history A, B removes
    // the old entry and appends it, giving B, A; expired entries go in the same pass.
    auto& h = app.keyHistory_;
    h.erase(std::remove_if(h.begin(), h.end(), [&](auto& w) { return w.lock() == self || w.expired(); }),
            h.end());
    h.push_back(self);
}

void Window::resignKeyWindow() {
    auto* app = Application::existing();
    if (!app) return;
    auto& h = app->keyHistory_;
    h.erase(
        std::remove_if(h.begin(), h.end(), [&](auto& w) { return w.lock().get() == this || w.expired(); }),
        h.end());
}

bool Window::isKeyWindow() const {
    auto* app = Application::existing();
    return app && app->keyWindow().get() == this;
}

ViewPtr Window::hitTest(Point p) {
    if (!acceptsTouches() || !pointInside(p)) return nullptr;
    return View::hitTest(p);
}

Responder* Window::nextResponder() const {
    // The responder chain ends at the window.
    return nullptr;
}

std::string Window::describe() const {
    return name.empty() ? "window" : name;
}

// Delivers one phase of a touch sequence, recognisers before the view. Only the front touch is
// filled in here; the others are passed on as they came.
void Window::sendTouches(Touch::Phase phase, Touches touches) {
    if (touches.empty()) return;
    // Also keeps the window alive should a handler release its last owner.
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    Touch& t = touches.front();
    t.phase = phase;
    t.window = self;
    t.timestamp = RunLoop::main().nowSeconds();
    if (phase == Touch::Phase::Began) {
        auto hit = hitTest(t.windowLocation);
        // A sequence that never ended is dropped here, even when the new touch hits nothing.
        tracking_.reset();
        if (!hit) return;
        tracking_ = std::make_shared<Tracking>();
        tracking_->view = hit;
        // Collected from the hit view up to the root, so the recognisers of deeper views get the
        // touch first. One enabled after this point waits for the next Began.
        for (auto v = hit; v; v = v->superview())
            for (auto& g : v->gestureRecognizers())
                if (g->enabled) tracking_->recognizers.push_back(g);
        // The tracking owns the recognisers and they own this closure, so a strong capture would
        // make a cycle and leak them.
        std::weak_ptr<Tracking> weakTracking = tracking_;
        for (auto& g : tracking_->recognizers) {
            g->reset();
            // Lets a candidate recognise when no other recogniser of the sequence is active, or
            // when for each active one either delegate agrees to both. With a pan active and no
            // delegates, a tap is refused.
            g->arbiter = [weakTracking](GestureRecognizer& candidate) {
                auto tr = weakTracking.lock();
                if (!tr) return true;
                for (auto& other : tr->recognizers) {
                    if (other.get() == &candidate || !other->isActive()) continue;
                    auto d1 = candidate.delegate.lock();
                    auto d2 = other->delegate.lock();
                    bool together = (d1 && d1->shouldRecognizeSimultaneously(candidate, *other)) ||
                                    (d2 && d2->shouldRecognizeSimultaneously(*other, candidate));
                    if (!together) return false;
                }
                return true;
            };
        }
        // Filled in before the delegates are asked below, so shouldReceiveTouch can look at the
        // view. Equal locations mean no movement yet.
        t.view = hit;
        t.previousWindowLocation = t.windowLocation;
        // Recognisers whose delegate refuses the touch sit this sequence out.
        auto& rs = tracking_->recognizers;
        rs.erase(std::remove_if(rs.begin(), rs.end(),
                                [&](auto& g) {
                                    auto d = g->delegate.lock();
                                    return d && !d->shouldReceiveTouch(*g, t);
                                }),
                 rs.end());
    }
    // A handler may start another sequence and replace tracking_; this copy keeps the current one
    // alive to its end.
    auto tracking = tracking_;
    if (!tracking) return;
    if (phase != Touch::Phase::Began) {
        // The view hit on Began stays the target even after the finger leaves it. After Began at x
        // 10, a move to 14 reports 10 as previous.
        t.view = tracking->view;
        t.previousWindowLocation = tracking->touch.windowLocation;
    }
    tracking->touch = t;
    // Iterated as a copy, so a change to the tracked list during delivery cannot break the loops.
    auto recognizers = tracking->recognizers;
    for (auto& g : recognizers)
        if (g->state() != GestureRecognizer::State::Failed) deliver(*g, phase, touches);
    auto view = tracking->view.lock();
    bool recognized = false;
    for (auto& g : recognizers)
        if (g->isActive() && g->cancelsTouchesInView) recognized = true;
    if (view && !tracking->viewCancelled) {
        // A recogniser that becomes active in a later phase turns that phase into a cancel for the
        // view: if it happens on Ended, the view gets touchesCancelled and no touchesEnded. On
        // Began the view gets the begin first and then the cancel, so a cancel does not reach it
        // without a begin.
        if (recognized && phase != Touch::Phase::Began) {
            tracking->viewCancelled = true;
            view->touchesCancelled(touches);
        } else {
            deliver(*view, phase, touches);
            if (recognized && phase == Touch::Phase::Began) {
                tracking->viewCancelled = true;
                view->touchesCancelled(touches);
            }
        }
    }
    if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) {
        for (auto& g : recognizers) g->arbiter = nullptr;
        // Compared first, so that a newer sequence started by a handler survives.
        if (tracking_ == tracking) tracking_.reset();
    }
}

// --- Application -----------------------------------------------------------------------------

Application* Application::existing() {
    return Registry::has<Application>() ? &Application::shared() : nullptr;
}

Application& Application::shared() {
    return *Registry::shared<Application>();
}

Application::Application() = default;
Application::~Application() = default;

bool Application::launch(const nlohmann::json& options) {
    // The delegate runs before activation. A false result is handed back to the caller but does
    // not stop the application from becoming active.
    bool ok = delegate_ ? delegate_->didFinishLaunching(options) : true;
    becomeActive();
    return ok;
}

// The state changes first, so the delegate and the observers already read the new one. The local
// copy keeps the delegate alive if it replaces itself during its own event.
void Application::setState(State s, const char* notification, void (ApplicationDelegate::*event)()) {
    state_ = s;
    auto d = delegate_;
    if (d) ((*d).*event)();
    NotificationCenter::defaultCenter().post(notification);
}

void Application::resignActive() {
    if (state_ != State::Active) return;
    setState(State::Inactive, kWillResignActiveNotification, &ApplicationDelegate::willResignActive);
}

void Application::enterBackground() {
    // From Active this gives two steps, Inactive and then Background, each with its own event.
    // From Inactive the first call does nothing.
    resignActive();
    if (state_ == State::Background) return;
    setState(State::Background, kDidEnterBackgroundNotification, &ApplicationDelegate::didEnterBackground);
}

void Application::enterForeground() {
    if (state_ == State::Background)
        setState(State::Inactive, kWillEnterForegroundNotification,
                 &ApplicationDelegate::willEnterForeground);
    becomeActive();
}

void Application::becomeActive() {
    if (state_ == State::Active) return;
    setState(State::Active, kDidBecomeActiveNotification, &ApplicationDelegate::didBecomeActive);
}

void Application::terminate() {
    setState(State::Background, kWillTerminateNotification, &ApplicationDelegate::willTerminate);
}

bool Application::openURL(const std::string& url) {
    if (url.empty()) return false;
    // Recorded whether or not the scheme can be opened: an unlisted scheme is added to
    // openedURLs() and still returns false.
    openedURLs_.push_back(url);
    return canOpenURL(url);
}

bool Application::canOpenURL(const std::string& url) const {
    // The scheme is the text before the first colon, "tel" in "tel:123". Without a colon the
    // answer is no.
    auto colon = url.find(':');
    return colon != std::string::npos && openableSchemes.count(url.substr(0, colon)) != 0;
}

// A window shown again gets a fresh number: with A as 1 and B as 2, showing A again makes it 3 and
// puts it above B within the same level.
void Application::registerWindow(const WindowPtr& w) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [&](auto& x) { return x.expired() || x.lock() == w; }),
                   windows_.end());
    w->order_ = nextWindowOrder_++;
    windows_.push_back(w);
}

void Application::windowGone(Window* w) {
    // Called from the window's destructor, when its weak pointers can no longer be locked; the
    // expired test is what matches it then.
    auto gone = [w](const std::weak_ptr<Window>& x) {
        auto locked = x.lock();
        return !locked || locked.get() == w;
    };
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(), gone), windows_.end());
    keyHistory_.erase(std::remove_if(keyHistory_.begin(), keyHistory_.end(), gone), keyHistory_.end());
}

std::vector<WindowPtr> Application::windows() const {
    std::vector<WindowPtr> out;
    for (auto& w : windows_)
        if (auto locked = w.lock(); locked && locked->isVisible()) out.push_back(locked);
    // By level, then by order of showing. A level 2000 window with order 1 comes after level 0
    // windows with orders 2 and 3.
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) {
        return a->windowLevel() != b->windowLevel() ? a->windowLevel() < b->windowLevel()
                                                    : a->order_ < b->order_;
    });
    return out;
}

WindowPtr Application::keyWindow() const {
    // From the newest entry back, so hiding or resigning the key window hands the role to the one
    // made key before it.
    for (auto it = keyHistory_.rbegin(); it != keyHistory_.rend(); ++it)
        if (auto w = it->lock(); w && w->isVisible()) return w;
    return nullptr;
}

ViewPtr Application::hitTest(Point screenPoint, WindowPtr* window) const {
    auto all = windows();
    // From the top down. A window that returns no view lets the touch fall through to the next one
    // below.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto& w = *it;
        Point local =
            w->convertPointFrom({screenPoint.x - w->frame().x(), screenPoint.y - w->frame().y()}, w.get());
        if (auto hit = w->hitTest(local)) {
            if (window) *window = w;
            return hit;
        }
    }
    return nullptr;
}

void Application::setNeedsLayout() {
    // Many requests in one turn share a single posted pass. Without a run loop nothing is posted,
    // and the caller has to use layoutIfNeeded.
    if (layoutScheduled_ || !Registry::has<RunLoop>()) return;
    layoutScheduled_ = true;
    RunLoop::main().post([] {
        // Looked up again because the application may be gone when the loop gets here.
        if (auto* app = Application::existing()) app->layoutIfNeeded();
    });
}

void Application::layoutIfNeeded() {
    // Cleared before the pass, so a request made during layout can schedule another one.
    layoutScheduled_ = false;
    for (auto& w : windows()) w->layoutIfNeeded();
}

// --- Keyboard --------------------------------------------------------------------------------

namespace {
struct KeyboardState {
    bool visible = false;
};
// On a 568 point high screen the top edge is 568 - 216 = 352 when visible and 568 when hidden.
Rect keyboardFrame(bool visible) {
    Rect s = Screen::bounds();
    return {0, visible ? s.height() - Keyboard::kHeight : s.height(), s.width(), Keyboard::kHeight};
}
// The begin frame is that of the opposite state: showing goes from y 568 to 352. Both
// notifications go out at once, without waiting for the duration they carry.
void postKeyboard(const char* will, const char* did, bool showing) {
    nlohmann::json info = {{"beginFrame", rectJson(keyboardFrame(!showing))},
                           {"endFrame", rectJson(keyboardFrame(showing))},
                           {"duration", 0.25}};
    NotificationCenter::defaultCenter().post(will, {}, info);
    NotificationCenter::defaultCenter().post(did, {}, info);
}
}  // namespace

bool Keyboard::isVisible() {
    return Registry::has<KeyboardState>() && Registry::shared<KeyboardState>()->visible;
}

Rect Keyboard::frame() {
    return keyboardFrame(isVisible());
}

void Keyboard::show() {
    auto state = Registry::shared<KeyboardState>();
    if (state->visible) return;
    // Set before posting, so observers that ask for isVisible() or frame() get the new state. A
    // repeated show posts nothing.
    state->visible = true;
    postKeyboard(kWillShowNotification, kDidShowNotification, true);
}

void Keyboard::hide() {
    if (!isVisible()) return;
    Registry::shared<KeyboardState>()->visible = false;
    postKeyboard(kWillHideNotification, kDidHideNotification, false);
}

}  // namespace platform::ui
