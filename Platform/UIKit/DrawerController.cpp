/*
 * Slides a centre screen sideways over a left drawer's view, driven by calls, pans and taps.
 * Openings, closings and finger releases go through animateTo, which gives each animated move an
 * id and one application transition; moveCenter sets the position and reports progress. openSide_
 * and the centre's covered flag change as an opening starts, but on closing only when
 * finishClosing runs after an uninterrupted move. drawerAppearing_ pairs the drawer screen's
 * appearance calls. Both views must exist before anything moves, so the entry points call view()
 * first, which runs loadView.
 */
#include "Platform/UIKit/DrawerController.h"

#include <algorithm>
#include <cmath>

#include "Platform/UIKit/Application.h"

namespace platform::ui {

namespace {

// The centre's frame: while the drawer is open the centre screen takes no touches, so a tap on
// it reaches the container's tap recogniser instead.
class DrawerCenterView : public View {
  public:
    // Set by openDrawer as the slide starts and cleared by finishClosing, so the centre stays
    // blocked through both animations.
    bool covered = false;
    ViewPtr hitTest(Point p) override {
        if (covered) return acceptsTouches() && pointInside(p) ? shared_from_this() : nullptr;
        return View::hitTest(p);
    }
};

constexpr double kBarBottom = ViewController::kBarHeight;

}  // namespace

std::shared_ptr<DrawerController> DrawerController::create(const ViewControllerPtr& center,
                                                           const ViewControllerPtr& leftDrawer) {
    auto drawer = ViewController::create<DrawerController>();
    drawer->setCenterViewController(center);
    drawer->setLeftDrawerViewController(leftDrawer);
    return drawer;
}

DrawerController::~DrawerController() {
    // A move still under way ends with the container.
    if (moving_) Application::shared().endTransition();
}

// The search starts at the parent, so a container asked about itself finds an outer one or none;
// the nearest ancestor wins.
std::shared_ptr<DrawerController> ViewController::drawerController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto drawer = std::dynamic_pointer_cast<DrawerController>(p)) return drawer;
    return nullptr;
}

std::shared_ptr<NavigationController> drawerNavigationController(const ViewController& vc) {
    if (auto drawer = vc.drawerController()) return drawer->navigationController();
    return vc.navigationController();
}

const ViewPtr& DrawerController::centerContainerView() {
    // centerView_ is created in loadView, so the view is loaded first; otherwise the returned
    // pointer could be null.
    view();
    return centerView_;
}

void DrawerController::loadView() {
    auto v = View::create(Screen::bounds());
    v->setBackgroundColor(Color::black());
    setView(v);
    centerView_ = v->add<DrawerCenterView>(v->bounds());
    centerView_->autoresizingMask = FlexibleHeight;
    if (center_) {
        center_->view()->setFrame(centerView_->bounds());
        center_->view()->autoresizingMask = FlexibleWidth | FlexibleHeight;
        centerView_->addSubview(center_->view());
    }
    auto self = std::static_pointer_cast<DrawerController>(shared_from_this());
    pan_ = GestureRecognizer::make<PanGestureRecognizer>();
    pan_->addTarget(self, &DrawerController::pan);
    pan_->delegate = selfAs<GestureRecognizerDelegate>();
    // The pan sits on the whole container because a closing pan may start on the drawer; the tap
    // sits on the centre's frame alone.
    v->addGestureRecognizer(pan_);
    tap_ = GestureRecognizer::make<TapGestureRecognizer>();
    tap_->addTarget(self, &DrawerController::tap);
    tap_->delegate = selfAs<GestureRecognizerDelegate>();
    centerView_->addGestureRecognizer(tap_);
}

void DrawerController::viewWillLayoutSubviews() {
    Rect b = view()->bounds();
    Rect c = centerView_->frame();
    // The x is kept: a layout pass while the centre stands at 280 must not snap it back to 0.
    centerView_->setFrame({c.x(), 0, b.width(), b.height()});
    if (left_ && left_->isViewLoaded() && left_->view()->superview() == view())
        left_->view()->setFrame({0, 0, maximumLeftDrawerWidth, b.height()});
}

std::vector<ViewControllerPtr> DrawerController::appearanceChildren() const {
    std::vector<ViewControllerPtr> out;
    if (center_) out.push_back(center_);
    // The drawer's screen counts only between its appearance and disappearance calls, not merely
    // because it is a child.
    if (left_ && drawerAppearing_) out.push_back(left_);
    return out;
}

void DrawerController::setCenterViewController(const ViewControllerPtr& center) {
    if (center == center_) return;
    // Holds the container until return, as the appearance calls below run the screens' own code.
    auto keep = shared_from_this();
    auto old = center_;
    bool appeared = isAppeared();
    // The old screen begins disappearing before its view is removed and the new one begins
    // appearing before its view is added; both end once the swap is done. The container's state is
    // read once, so the begin and end calls stay paired.
    if (appeared && old) old->beginAppearance(false, false);
    if (old) {
        if (old->isViewLoaded() && old->view()->superview() == centerView_)
            old->view()->removeFromSuperview();
        old->removeFromParentViewController();
    }
    center_ = center;
    if (center_) {
        addChildViewController(center_);
        if (appeared) center_->beginAppearance(true, false);
        // With no view loaded yet, storing center_ is enough: loadView adds its view later.
        if (isViewLoaded()) {
            center_->view()->setFrame(centerView_->bounds());
            center_->view()->autoresizingMask = FlexibleWidth | FlexibleHeight;
            centerView_->addSubview(center_->view());
        }
    }
    if (appeared && old) old->endAppearance();
    if (appeared && center_) center_->endAppearance();
}

void DrawerController::setLeftDrawerViewController(const ViewControllerPtr& left) {
    if (left == left_) return;
    if (left_) {
        if (drawerAppearing_) {
            left_->beginAppearance(false, false);
            left_->endAppearance();
            drawerAppearing_ = false;
        }
        if (left_->isViewLoaded()) left_->view()->removeFromSuperview();
        left_->removeFromParentViewController();
    }
    left_ = left;
    if (left_) addChildViewController(left_);
    // left_ is already null here, so finishClosing just resets openSide_ and covered and returns.
    if (!left_ && openSide_ != DrawerSide::None) closeDrawer(false);
}

// The drawer's view goes behind the centre, and its screen is told it appears.
void DrawerController::showDrawerView() {
    if (!left_) return;
    view();
    auto& v = left_->view();
    // A pan calls this when it begins and again through openDrawer on release; this check and
    // drawerAppearing_ make the second call harmless.
    if (v->superview() != view()) {
        v->setFrame({0, 0, maximumLeftDrawerWidth, view()->bounds().height()});
        v->autoresizingMask = FlexibleHeight;
        view()->insertSubviewBelow(v, centerView_);
    }
    if (!drawerAppearing_ && isAppeared()) {
        drawerAppearing_ = true;
        left_->beginAppearance(true, false);
        left_->endAppearance();
    }
}

// Doesn't test openSide_, since a pan from the closed state shows the drawer's view while
// openSide_ is still None; letting go leftwards must still remove that view.
void DrawerController::finishClosing() {
    openSide_ = DrawerSide::None;
    static_cast<DrawerCenterView&>(*centerView_).covered = false;
    if (!left_) return;
    if (drawerAppearing_) {
        drawerAppearing_ = false;
        left_->beginAppearance(false, false);
        left_->endAppearance();
    }
    if (left_->isViewLoaded() && left_->view()->superview() == view()) left_->view()->removeFromSuperview();
}

void DrawerController::moveCenter(double x) {
    Rect c = centerView_->frame();
    centerView_->setFrame({x, c.y(), c.width(), c.height()});
    // The share shown is x over the width: 140 of 280 gives 0.5. The width test avoids dividing by
    // zero.
    if (drawerVisualStateBlock && maximumLeftDrawerWidth > 0)
        drawerVisualStateBlock(*this, DrawerSide::Left, std::clamp(x / maximumLeftDrawerWidth, 0.0, 1.0));
}

// Gives back the transition taken in animateTo exactly once; moving_ makes further calls do
// nothing. The new id marks the old animation's completion as outdated.
void DrawerController::endMove() {
    if (!moving_) return;
    moving_ = false;
    ++moveId_;
    Application::shared().endTransition();
}

void DrawerController::animateTo(double x, bool animated, std::function<void(bool)> done) {
    view();
    const double distance = std::abs(centerView_->frame().x() - x);
    endMove();
    if (!animated) {
        moveCenter(x);
        if (done) done(true);
        return;
    }
    moving_ = true;
    const unsigned move = ++moveId_;
    Application::shared().beginTransition();
    // Time follows distance: 280 points at 840 per second take about 0.33 s, while 84 points would
    // take 0.1 s and are raised to 0.15.
    const double duration = std::max(distance / kAnimationVelocity, kMinimumAnimationDuration);
    std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(shared_from_this());
    View::animate(
        duration, [&] { moveCenter(x); },
        [weak, move, done = std::move(done)](bool) {
            auto self = weak.lock();
            // If an opening has id 1 and a closing interrupts it, endMove makes the id 2 and the
            // closing takes 3. The opening's late completion then finds 3, leaves the new
            // transition alone and reports false.
            const bool current = self && self->moving_ && self->moveId_ == move;
            if (current) self->endMove();
            if (done) done(current);
        },
        0, AnimationCurveEaseInOut);
}

void DrawerController::openDrawer(DrawerSide side, bool animated, std::function<void(bool)> completion) {
    // A refused opening changes no state and answers false at once.
    if (side != DrawerSide::Left || !left_) {
        if (completion) completion(false);
        return;
    }
    showDrawerView();
    openSide_ = DrawerSide::Left;
    static_cast<DrawerCenterView&>(*centerView_).covered = true;
    animateTo(maximumLeftDrawerWidth, animated, std::move(completion));
}

void DrawerController::closeDrawer(bool animated, std::function<void(bool)> completion) {
    std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(shared_from_this());
    animateTo(0, animated, [weak, completion = std::move(completion)](bool finished) {
        auto self = weak.lock();
        // Clean-up is skipped when another move took over, as the drawer's view may be needed
        // again. It comes before the completion, which therefore sees the drawer closed.
        if (self && finished) self->finishClosing();
        if (completion) completion(finished);
    });
}

void DrawerController::toggleDrawer(DrawerSide side, bool animated, std::function<void(bool)> completion) {
    // openSide_ is set when an opening starts and reset when a closing ends, so a toggle during
    // either one closes.
    if (openSide_ == DrawerSide::None)
        openDrawer(side, animated, std::move(completion));
    else
        closeDrawer(animated, std::move(completion));
}

bool DrawerController::touchOnCenter(Point p) const {
    return centerView_->frame().contains(p);
}

bool DrawerController::touchOnBar(Point p) const {
    return touchOnCenter(p) && p.y - centerView_->frame().y() < kBarBottom;
}

bool DrawerController::shouldReceiveTouch(GestureRecognizer& g, const Touch& t) {
    Point p = t.locationIn(view().get());
    const bool open = openSide_ != DrawerSide::None;
    if (&g == tap_.get()) {
        if (!open) return false;
        return ((closeDrawerGestureMask & CloseDrawerGestureModeTapCenterView) && touchOnCenter(p)) ||
               ((closeDrawerGestureMask & CloseDrawerGestureModeTapNavigationBar) && touchOnBar(p)) ||
               ((closeDrawerGestureMask & CloseDrawerGestureModeCustom) && gestureShouldRecognizeTouchBlock &&
                gestureShouldRecognizeTouchBlock(*this, g, t));
    }
    if (&g != pan_.get()) return true;
    // The three pan bits have the same values in both enums, so the OpenDrawer names below test
    // either mask. The custom bits differ: 1 << 4 in the closing mask means a tap on the bar.
    const unsigned mask = open ? closeDrawerGestureMask : openDrawerGestureMask;
    if (!open && !left_) return false;
    // Measured from the centre's moving edge: with the centre at 280, a touch at 295 is 15 points
    // in and counts as bezel, one at 305 does not.
    const double edge = p.x - centerView_->frame().x();
    const bool bezel = touchOnCenter(p) && edge <= kBezelWidth;
    if ((mask & OpenDrawerGestureModePanningCenterView) && touchOnCenter(p)) return true;
    if ((mask & OpenDrawerGestureModePanningNavigationBar) && touchOnBar(p)) return true;
    if ((mask & OpenDrawerGestureModeBezelPanningCenterView) && bezel) return true;
    if (open && (mask & CloseDrawerGestureModePanningDrawerView) && !touchOnCenter(p)) return true;
    const unsigned custom =
        open ? unsigned(CloseDrawerGestureModeCustom) : unsigned(OpenDrawerGestureModeCustom);
    return (mask & custom) && gestureShouldRecognizeTouchBlock &&
           gestureShouldRecognizeTouchBlock(*this, g, t);
}

// Only a mostly sideways pan moves the centre; an upright one is left to the lists inside.
bool DrawerController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    if (&g != pan_.get()) return true;
    Point t = pan_->translationIn(view().get());
    // A tie is refused: a pan of 10 across and 10 down does not begin.
    return std::abs(t.x) > std::abs(t.y);
}

void DrawerController::pan(GestureRecognizer& g) {
    const double maxX = maximumLeftDrawerWidth;
    switch (g.state()) {
        case GestureRecognizer::State::Began:
            panStartX_ = centerView_->frame().x();
            // The move belongs to the finger now: an animation under way is taken over.
            endMove();
            showDrawerView();
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            // The translation is added to the fixed start, not to the current x: from 280, a
            // finger 100 points left gives 180, and 50 right is held at 280. Without a drawer the
            // centre stays at 0.
            double x = std::clamp(panStartX_ + pan_->translationIn(view().get()).x, 0.0, left_ ? maxX : 0.0);
            moveCenter(x);
            return;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            const double x = centerView_->frame().x();
            const double vx = pan_->velocityIn(view().get()).x;
            // Direction beats position: any rightward speed opens and any leftward one closes.
            // Only at zero speed does the halfway mark decide: with a width of 280, 150 opens and
            // 140 closes.
            const bool open = left_ && (vx > 0 || (vx == 0 && x > maxX / 2));
            std::weak_ptr<DrawerController> weak =
                std::static_pointer_cast<DrawerController>(shared_from_this());
            // The callback holds the recogniser strongly so it can be passed on after the
            // animation, but the container weakly. It ignores the flag, so gestureCompletionBlock
            // also runs when another move took over.
            auto gesture = g.shared_from_this();
            auto done = [weak, gesture](bool) {
                if (auto self = weak.lock(); self && self->gestureCompletionBlock)
                    self->gestureCompletionBlock(*self, *gesture);
            };
            if (open)
                openDrawer(DrawerSide::Left, true, done);
            else
                closeDrawer(true, done);
            return;
        }
        default:
            return;
    }
}

void DrawerController::tap(GestureRecognizer& g) {
    // The drawer may have closed since shouldReceiveTouch accepted the touch, so the state is
    // checked again.
    if (g.state() != GestureRecognizer::State::Ended || openSide_ == DrawerSide::None) return;
    std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(shared_from_this());
    auto gesture = g.shared_from_this();
    closeDrawer(true, [weak, gesture](bool) {
        if (auto self = weak.lock(); self && self->gestureCompletionBlock)
            self->gestureCompletionBlock(*self, *gesture);
    });
}

}  // namespace platform::ui
