/*
 * Shows a content view in a window of its own and keeps a stack of such views with one on screen.
 * The manager builds a new controller for each showing, and the controller animates its window in
 * and out and runs the given block when the animation ends. Window and controller hold each other
 * while a pop-up shows, so each way down clears the window's root controller to break that ring.
 * The manager drops its controller inside the dismissal's completion, which is why the animation
 * blocks hold the controller themselves. Views hidden by a newer one stay in the stack and get a
 * fresh controller when they return.
 */
#include "Classes/Views/XTAlertController.h"

#include <algorithm>

#include "Classes/Core/Screens/AppScreenServices.h"
#include "Classes/Views/ViewCategories.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"

using namespace platform::ui;

namespace {

// The pop-ups on the screen. A pop-up's window holds its controller while it shows, and the
// controller its window, so one still up when the single instances go (the program ends, or a test)
// is taken down with them: its window lets the controller go and leaves the screen.
struct ShownPopUps {
    // Weak, so that being listed here does not keep a dismissed controller alive; showFinish
    // clears out the expired entries.
    std::vector<std::weak_ptr<XTAlertController>> popUps;
    ~ShownPopUps() {
        for (auto& weak : popUps)
            if (auto popUp = weak.lock()) popUp->takeDown();
    }
};

constexpr double kCornerRadius = 3;

// Reads as a grey level (red = green = blue) whose white and alpha are both at or below 0.
bool isClearColor(const Color& c) {
    // White counts as red once the three channels are equal. The default blank area, black at
    // alpha 0.5, is not clear because of its alpha, and white at alpha 0 is not clear because of
    // its red.
    bool grey = c.red == c.green && c.green == c.blue;
    return grey && c.red <= 0 && c.alpha <= 0;
}

// The screen size for an orientation: the landscape ones (3 and 4) put the longer side across.
Size screenSizeFor(long orientation) {
    // The sides are sorted first, so the result does not depend on whether Screen already reports
    // turned sizes: 375 by 667 and 667 by 375 both give 667 across for orientation 3.
    double a = Screen::width(), b = Screen::height();
    double shorter = std::min(a, b), longer = std::max(a, b);
    if (orientation == 3 || orientation == 4) return {longer, shorter};
    return {shorter, longer};
}

}  // namespace

// --- XTAlertController

std::shared_ptr<XTAlertController> XTAlertController::initWithContentView(const ViewPtr& content) {
    if (!content) return nullptr;
    auto c = ViewController::create<XTAlertController>();
    c->contentView_ = content;
    // Needs contentView_ set. The list is taken once here, so a text field added to the content
    // later does not make the pop-up move for the keyboard.
    c->findInputViewsForContentView();

    c->contentWindow_ = Window::create(Screen::bounds());
    c->contentWindow_->setBackgroundColor(Color::clear());
    c->contentWindow_->setWindowLevel(kWindowLevelAlert);

    auto& root = c->view();
    root->setFrame(Screen::bounds());
    Rect frame = content->frame();
    // The holder takes the content's size as it is now, so the content must be laid out before it
    // is passed in. The holder is what gets centred, scaled and moved; the content just sits
    // inside it.
    c->contentBgView_ = root->add<View>({0, 0, frame.width(), frame.height()});
    c->contentBgView_->setBackgroundColor(Color::clear());
    c->contentBgView_->setCenter(root->bounds().center());
    content->layer()->cornerRadius = kCornerRadius;
    content->setClipsToBounds(true);
    c->contentBgView_->addSubview(content);

    auto tap = GestureRecognizer::make<TapGestureRecognizer>();
    tap->addTarget(c, &XTAlertController::tgrClicked);
    tap->delegate = c->selfAs<GestureRecognizerDelegate>();
    root->addGestureRecognizer(tap);

    // The observer blocks hold the controller weakly. A strong hold would keep it from being
    // destroyed, and its destructor is where the observers are removed.
    std::weak_ptr<XTAlertController> weak = c;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(c, Keyboard::kWillShowNotification, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->keyboardWillShow(n);
    });
    center.addObserver(c, Keyboard::kWillHideNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->keyboardWillHide();
    });
    // Comes after the holder view exists, because the setter works on contentBgView_ as well as on
    // the root view.
    c->setBlankAreaBackgroundColor(Color::white(0, 0.5));
    return c;
}

XTAlertController::~XTAlertController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // initWithContentView creates the window after the controller, so the destructor allows for
    // none. This is also where the window is hidden after an animated dismissal, whose completion
    // does not hide it.
    if (contentWindow_) {
        contentWindow_->resignKeyWindow();
        contentWindow_->setHidden(true);
    }
}

void XTAlertController::findInputViewsForContentView() {
    inputViews_.clear();
    std::function<void(const ViewPtr&)> search = [&](const ViewPtr& v) {
        if (std::dynamic_pointer_cast<TextField>(v) || std::dynamic_pointer_cast<TextView>(v)) {
            inputViews_.push_back(v);
            // A text input is not searched further: its own subviews are not separate inputs for
            // the keyboard check.
            return;
        }
        for (auto& s : v->subviews()) search(s);
    };
    search(contentView_);
}

void XTAlertController::setBlankAreaBackgroundColor(Color color) {
    blankColor_ = color;
    view()->setBackgroundColor(color);
    if (isClearColor(color))
        addShadowLayerForClearBackgroundLayer();
    else
        contentBgView_->layer()->cornerRadius = kCornerRadius;
}

void XTAlertController::addShadowLayerForClearBackgroundLayer() {
    Rect b = contentBgView_->bounds();
    auto shadow = Layer::create();
    shadow->setFrame(b);
    shadow->shadowColor = Color::black().withAlpha(0.2);
    shadow->shadowOffset = {0, 1.5};
    shadow->shadowRadius = 3;
    shadow->shadowOpacity = 1;
    // Grown by 3 on each side: for content of 200 by 100 the path starts at -3, -3 and measures
    // 206 by 106.
    shadow->shadowPath = Path::roundedRect(b.insetBy(-3, -3), 4);
    // The shadow shows only outside the content: the mask is the whole area minus the content.
    auto mask = ShapeLayer::create();
    // The mask reaches 15 beyond the content on each side, so 200 by 100 gives 230 by 130. Inside
    // the mask's own coordinates the content therefore starts at 15, 15, which is where the second
    // rectangle is placed.
    mask->setFrame({-15, -15, b.width() + 30, b.height() + 30});
    Path p = Path::rect(mask->bounds());
    p.append(Path::roundedRect({15, 15, b.width(), b.height()}, 3));
    mask->path = p;
    mask->fillColor = Color::white();
    mask->strokeColor = Color::clear();
    mask->lineWidth = 1;
    mask->lineJoin = LineJoin::Round;
    mask->lineCap = LineCap::Round;
    shadow->setMask(mask);
    contentBgView_->layer()->addSublayer(shadow);
}

void XTAlertController::takeDown() {
    // An animation under way holds its block, and the block this controller: ended now, it lets go.
    std::vector<ViewPtr> views;
    forEachView(view(), [&](const ViewPtr& v) {
        views.push_back(v);
        return true;
    });
    for (const auto& v : views) v->layer()->removeAllAnimations();
    showing_ = false;
    // Lets go of the window's hold on this controller, so the caller must own a reference of its
    // own through the rest of the method, as closeAll and ShownPopUps do.
    contentWindow_->setRootViewController(nullptr);
    contentWindow_->resignKeyWindow();
    contentWindow_->setHidden(true);
}

void XTAlertController::showFinish(std::function<void()> finish) {
    showing_ = true;
    auto& shown = platform::Registry::shared<ShownPopUps>()->popUps;
    std::erase_if(shown, [](const std::weak_ptr<XTAlertController>& p) { return p.expired(); });
    // Listed before the window takes its hold, so a pop-up still up at the end of the program can
    // be found and taken down.
    shown.push_back(selfAs<XTAlertController>());
    contentWindow_->setRootViewController(shared_from_this());
    contentWindow_->makeKeyAndVisible();
    contentBgView_->setCenter(contentWindow_->bounds().center());
    // The starting state of the animation, set outside its block: the pop-up grows from 0.8 of its
    // size and fades in from 0.3.
    contentBgView_->setAlpha(0.3);
    contentBgView_->setTransform(AffineTransform::scale(0.8, 0.8));
    // Held until the animation ends: its completion finishes the show.
    auto self = selfAs<XTAlertController>();
    View::animate(
        kShowDuration,
        [self] {
            self->contentBgView_->setAlpha(1);
            self->contentBgView_->setTransform(AffineTransform::identity());
        },
        [self, finish = std::move(finish)](bool) {
            // The content may have come with an origin of its own; it is moved to the holder's
            // corner with its size kept.
            Rect f = self->contentView_->frame();
            self->contentView_->setFrame({0, 0, f.width(), f.height()});
            if (finish) finish();
        });
}

void XTAlertController::dismissFinish(std::function<void()> finish) {
    // Held until the animation ends: its completion takes the window down and tells the delegate.
    auto self = selfAs<XTAlertController>();
    View::animate(
        kHideDuration,
        [self] {
            self->contentBgView_->setAlpha(0);
            self->contentBgView_->setTransform(AffineTransform::scale(1.2, 1.2));
        },
        [self, finish = std::move(finish)](bool) {
            self->contentWindow_->setRootViewController(nullptr);
            self->contentWindow_->resignKeyWindow();
            // Cleared before `finish`, so that block already sees the pop-up as not showing.
            // `finish` may drop the owner's reference, as the manager's does; `self` keeps the
            // controller alive for the delegate call after it.
            self->showing_ = false;
            if (finish) finish();
            if (auto d = self->delegate.lock()) d->alertControllerDidDimiss();
        });
}

void XTAlertController::tgrClicked(GestureRecognizer&) {
    // The keyboard goes away on a blank tap even when the tap does not dismiss the pop-up.
    contentWindow_->endEditing(true);
    if (clickBlankAreaToDismiss) dismiss();
}

bool XTAlertController::shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
    Point p = touch.locationIn(contentWindow_.get());
    // Touches on the content are refused, so the tap recognizer does not act on them.
    return !contentBgView_->frame().contains(p);
}

void XTAlertController::keyboardWillShow(const platform::Notification& n) {
    bool editing = std::any_of(inputViews_.begin(), inputViews_.end(),
                               [](const ViewPtr& v) { return v->isFirstResponder(); });
    // The keyboard may be up for a text field outside this pop-up; then it stays where it is.
    if (!editing) return;
    double k = keyboardEndFrame(n).height();
    Size screen = screenSizeFor(currentInterfaceOrientation);
    Point c = contentBgView_->center();
    double h = contentBgView_->bounds().height();
    // Moves up just when the keyboard would cover the lower edge, and then rests that edge on the
    // keyboard. With a screen of 667, centre 333.5, height 300 and keyboard 260, the sum 743.5 is
    // over 667, so y becomes 257. A repeated notification then sums to exactly 667 and leaves it
    // there.
    double y = c.y + h / 2 + k > screen.height ? screen.height - k - h / 2 : c.y;
    auto bg = contentBgView_;
    View::animate(kShowDuration, [bg, x = screen.width / 2, y] { bg->setCenter({x, y}); });
}

void XTAlertController::keyboardWillHide() {
    auto bg = contentBgView_;
    View::animate(kShowDuration, [bg] { bg->setCenter(Screen::bounds().center()); });
}

// --- XTAlertControllerManager

std::shared_ptr<XTAlertControllerManager> XTAlertControllerManager::shareManager() {
    // The instance is shared, so observing_ keeps a second call from adding the observer again.
    auto manager = platform::Registry::shared<XTAlertControllerManager>();
    if (!manager->observing_) {
        // The pop-ups belong to the session's screens, which the way back to the login replaces.
        manager->observing_ = true;
        platform::NotificationCenter::defaultCenter().addObserver(
            manager, AppScreenServices::kBackToLoginNotification,
            [weak = std::weak_ptr<XTAlertControllerManager>(manager)](const platform::Notification&) {
                if (auto self = weak.lock()) self->closeAll();
            });
    }
    return manager;
}

XTAlertControllerManager::~XTAlertControllerManager() {
    if (alertController_) alertController_->contentWindow()->setRootViewController(nullptr);
}

void XTAlertControllerManager::showAlertView(const XTAlertViewPtr& view, std::function<void()> finish) {
    // Without a view nothing changes and `finish` is not run.
    if (!view) return;
    if (!alertController_) {
        showNewAlertView(view, std::move(finish));
        return;
    }
    auto old = std::dynamic_pointer_cast<XTAlertView>(alertController_->contentAlertView());
    // The view on screen is hidden, not closed: it stays in alertViews_ so that dismissFinish can
    // bring it back. The new view's window waits until the old dismissal has ended.
    if (old) old->viewWillDisAppear();
    auto self = shared_from_this();  // the shared manager: held only for the dismissal's end
    alertController_->dismissFinish([self, old, view, finish = std::move(finish)]() mutable {
        // The new view's viewWillAppear runs inside showNewAlertView, so it comes before the old
        // view's viewDidDisAppear.
        self->alertController_.reset();
        self->showNewAlertView(view, std::move(finish));
        if (old) old->viewDidDisAppear();
    });
}

void XTAlertControllerManager::showNewAlertView(const XTAlertViewPtr& view, std::function<void()> finish) {
    auto it = std::find(alertViews_.begin(), alertViews_.end(), view);
    // A view already in the stack comes back to the top and takes those above it out: showing A
    // over A, B, C leaves just A. `view` must not refer to an element of alertViews_, since this
    // erase would destroy it.
    if (it != alertViews_.end()) alertViews_.erase(it, alertViews_.end());
    alertViews_.push_back(view);
    view->viewWillAppear();
    alertController_ = XTAlertController::initWithContentView(view);
    alertController_->showFinish([view, finish = std::move(finish)] {
        view->viewDidAppear();
        if (finish) finish();
    });
}

void XTAlertControllerManager::closeAll() {
    if (alertController_) {
        auto current = std::dynamic_pointer_cast<XTAlertView>(alertController_->contentAlertView());
        // The views beneath get no hooks here; they were told when a newer one hid them.
        if (current) current->viewWillDisAppear();
        alertController_->takeDown();
        alertController_.reset();
        if (current) current->viewDidDisAppear();
    }
    alertViews_.clear();
}

void XTAlertControllerManager::dismissFinish(std::function<void()> finish) {
    // With nothing on screen `finish` is dropped without being run.
    if (!alertController_) return;
    auto current = std::dynamic_pointer_cast<XTAlertView>(alertController_->contentAlertView());
    if (current) current->viewWillDisAppear();
    auto self = shared_from_this();  // the shared manager: held only for the dismissal's end
    alertController_->dismissFinish([self, current, finish = std::move(finish)]() mutable {
        if (current) current->viewDidDisAppear();
        XTAlertViewPtr beneath;
        auto& stack = self->alertViews_;
        auto it = std::find(stack.begin(), stack.end(), current);
        if (it != stack.end()) {
            // Copied out before the erase, which invalidates the iterator. Closing B in the stack
            // A, B finds A here; closing the bottom view finds none.
            if (it != stack.begin()) beneath = *(it - 1);
            stack.erase(it);
        }
        self->alertController_.reset();
        // When a view returns, `finish` waits until it has fully come up; otherwise it runs at
        // once. The controller is reset first, so `finish` may show a new pop-up straight away.
        if (beneath)
            self->showNewAlertView(beneath, std::move(finish));
        else if (finish)
            finish();
    });
}
