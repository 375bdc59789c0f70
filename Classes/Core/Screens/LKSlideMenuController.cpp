/*
 * Keeps one front view above at most one side menu's view and moves the front view sideways to
 * uncover it. The show calls, the hide calls and the pan handler all position the front view
 * through layoutCurrentViewWithOffset, where a positive offset uncovers the left menu and a
 * negative one the right. Showing puts the menu's view in the tree before the slide, and hiding
 * takes it out only after the slide back has ended. The link from a screen to its container, the
 * shared container and the edge width live in registry state, outside any one container.
 */
#include "Classes/Core/Screens/LKSlideMenuController.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Registry.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

namespace {

constexpr float kSlideMenuClosedEdge = 40;
// On release the front view must stand more than this many points from rest for the menu to open.
constexpr double kSlideMenuOpenThreshold = 20;
constexpr double kSlideMenuMaxBeginVelocity = 600;
// With a height of 568 the scale reaches this floor at an offset of 113.6 points and stays there
// for larger ones.
constexpr double kSlideMenuMinScale = 0.8;
// Multiplied by 5 * (1 - s) in the layout, which is exactly 1 at the smallest scale of 0.8, so the
// full 20 points apply only there.
constexpr double kSlideMenuStatusBarBottom = 20;

// Process-wide state the tests reset with the registry: the shared container, the edge width and
// every screen's container.
struct SlideMenuState {
    // A strong reference: the shared container lives as long as this state does.
    std::shared_ptr<LKSlideMenuController> shared;
    float edge = kSlideMenuClosedEdge;
    struct Item {
        std::weak_ptr<ViewController> screen;
        std::weak_ptr<LKSlideMenuController> menu;
    };
    // The key serves only as an identity for lookups and is never dereferenced, as the screen may
    // be gone; Item::screen tells whether the address still belongs to the same object.
    std::map<const ViewController*, Item> items;
};

SlideMenuState& slideMenuState() {
    return *platform::Registry::shared<SlideMenuState>();
}

}  // namespace

// Gives null when the screen has no entry, when the entry belonged to an earlier screen, or when
// the container has been destroyed.
std::shared_ptr<LKSlideMenuController> sliderMenuController(const ViewController& vc) {
    auto& items = slideMenuState().items;
    auto it = items.find(&vc);
    if (it == items.end()) return nullptr;
    // An entry of a screen gone before, whose address came back, is not this screen's.
    if (it->second.screen.lock().get() != &vc) {
        items.erase(it);
        return nullptr;
    }
    return it->second.menu.lock();
}

// A null menu erases the entry; otherwise an earlier container is overwritten. The screen must
// already be owned by a shared pointer, because an entry whose weak pointer locks to nothing is
// dropped at the next lookup.
void setSliderMenuController(ViewController& vc, const std::shared_ptr<LKSlideMenuController>& menu) {
    auto& items = slideMenuState().items;
    if (!menu) {
        items.erase(&vc);
        return;
    }
    items[&vc] = {vc.weak_from_this(), menu};
}

std::shared_ptr<LKSlideMenuController> LKSlideMenuController::sharedInstance() {
    auto& state = slideMenuState();
    if (!state.shared) state.shared = ViewController::create<LKSlideMenuController>();
    return state.shared;
}

// Fills the fields directly instead of going through the setters, so the container's view is not
// needed yet; the main view is put in front at the first viewWillAppear. Any of the three screens
// may be null.
std::shared_ptr<LKSlideMenuController> LKSlideMenuController::create(const ViewControllerPtr& main,
                                                                     const ViewControllerPtr& left,
                                                                     const ViewControllerPtr& right,
                                                                     AnimationBlock animationBlock) {
    auto menu = ViewController::create<LKSlideMenuController>();
    menu->main_ = main;
    menu->left_ = left;
    menu->right_ = right;
    menu->mainViewAnimationBlock = std::move(animationBlock);
    for (auto* vc : {main.get(), left.get(), right.get()})
        if (vc) setSliderMenuController(*vc, menu);
    return menu;
}

// One value for the whole process: showing or hiding a menu in one container changes it for the
// others too.
float LKSlideMenuController::edgeWidth() {
    return slideMenuState().edge;
}

// The targets are attached in viewDidLoad and not here, because a shared pointer to this object
// cannot be had while it is still being constructed.
LKSlideMenuController::LKSlideMenuController() {
    pan_ = std::make_shared<PanGestureRecognizer>();
    coverButton_ = Button::create(Button::Type::Custom, Screen::bounds());
    coverButton_->name = "coverButton";
    coverButton_->setBackgroundColor(Color::clear());
}

void LKSlideMenuController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto self = selfAs<LKSlideMenuController>();
    pan_->addTarget(self, &LKSlideMenuController::pan);
    pan_->delegate = selfAs<GestureRecognizerDelegate>();
    coverButton_->addTarget(self, &LKSlideMenuController::hideSideViewControllerAction, TouchUpInside);
    setNeedSwipeShowMenu(true);
}

void LKSlideMenuController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // isInited_ stays true until the first appearance and is false from then on. While it is true,
    // setMainViewController only stores the screen and leaves the front view to this method.
    if (!isInited_) return;
    resetCurrentViewToMainViewController();
    isInited_ = false;
}

// The old screen of a place loses its container; the new one gains it and becomes a child.
void LKSlideMenuController::replaceScreen(ViewControllerPtr& place, const ViewControllerPtr& vc) {
    // place refers to main_, left_ or right_ itself, so the assignment below changes the field.
    // The setters skip an unchanged screen, which would otherwise be detached and added again. A
    // null vc just empties the place.
    if (place) {
        setSliderMenuController(*place, nullptr);
        place->removeFromParentViewController();
    }
    place = vc;
    if (!place) return;
    setSliderMenuController(*place, selfAs<LKSlideMenuController>());
    addChildViewController(place);
}

void LKSlideMenuController::setMainViewController(const ViewControllerPtr& vc) {
    if (vc == main_) return;
    replaceScreen(main_, vc);
    // After the first appearance the front view is swapped at once. With a null screen the reset
    // returns early and the present front view stays.
    if (!isInited_) resetCurrentViewToMainViewController();
}

void LKSlideMenuController::setLeftViewController(const ViewControllerPtr& vc) {
    if (vc != left_) replaceScreen(left_, vc);
}

void LKSlideMenuController::setRightViewController(const ViewControllerPtr& vc) {
    if (vc != right_) replaceScreen(right_, vc);
}

void LKSlideMenuController::setNeedSwipeShowMenu(bool need) {
    needSwipeShowMenu_ = need;
    if (need)
        view()->addGestureRecognizer(pan_);
    else
        view()->removeGestureRecognizer(pan_);
}

void LKSlideMenuController::setBackgroundImage(const ImagePtr& image) {
    backgroundImage_ = image;
    if (!image) return;
    if (!backgroundImageView_) {
        // Index 0 keeps the picture beneath the menu and front views, however late it is added.
        backgroundImageView_ = view()->addAt<ImageView>(0, view()->bounds());
        backgroundImageView_->setBackgroundColor(Color::white());
    }
    if (visualEffectBgImage_ && !visualEffectView_) setVisualEffectBgImage(true);
    backgroundImageView_->image = image;
}

void LKSlideMenuController::setVisualEffectBgImage(bool on) {
    visualEffectBgImage_ = on;
    if (!on || visualEffectView_) return;
    // Over the background image; on top when there is none yet.
    visualEffectView_ = view()->addAbove<VisualEffectView>(backgroundImageView_, view()->bounds());
    visualEffectView_->style = BlurEffectStyle::Dark;
    visualEffectView_->setAlpha(0.6);
}

// Asks isViewLoaded first, so that the mere question does not make the screen load its view.
bool LKSlideMenuController::inTree(const ViewControllerPtr& vc) const {
    return vc && vc->isViewLoaded() && vc->view()->superview() != nullptr;
}

// Callers set showMenu_ before posting, so an observer that reads showMenu() gets the new state. A
// show posts from within its animation block, a hide only once the slide has ended.
void LKSlideMenuController::postChange() {
    platform::NotificationCenter::defaultCenter().post(kSlideMenuChangeNotification,
                                                       selfAs<LKSlideMenuController>());
}

void LKSlideMenuController::resetCurrentViewToMainViewController() {
    if (!main_) return;
    auto& mainView = main_->view();
    // Already in front: this makes it cheap for showSide to call the reset every time.
    if (currentView_ == mainView) return;
    Rect frame = view()->bounds();
    AffineTransform transform;
    // The new front view takes over the old one's frame and transform, so a main screen replaced
    // while a menu shows appears at the same slid-away spot.
    if (currentView_) {
        frame = currentView_->frame();
        transform = currentView_->transform();
        currentView_->removeFromSuperview();
    }
    currentView_ = mainView;
    view()->addSubview(currentView_);
    // The transform goes first: a frame set under a transform describes the final, scaled
    // rectangle. In the other order the saved frame, already shrunken, would be scaled a second
    // time.
    currentView_->setTransform(transform);
    currentView_->setFrame(frame);
    currentView_->setClipsToBounds(false);
    // A menu lies underneath, so the new front view needs the cover button and the shadow that the
    // old one carried.
    if (inTree(left_) || inTree(right_)) {
        currentView_->addSubview(coverButton_);
        showShadow(needShowBoundsShadow);
    }
}

void LKSlideMenuController::willShowSide(bool left) {
    auto& menu = left ? left_ : right_;
    auto& other = left ? right_ : left_;
    if (!menu) return;
    // The menu goes directly below the front view, so it stays hidden until the front view moves.
    if (!inTree(menu)) {
        menu->view()->setFrame(view()->bounds());
        if (currentView_)
            view()->insertSubviewBelow(menu->view(), currentView_);
        else
            view()->addSubview(menu->view());
    }
    // Removes the opposite menu, so that only the side being opened can be seen behind the front
    // view.
    if (inTree(other)) other->view()->removeFromSuperview();
    // Called by hand on each pass, even if the view was already in the tree. A drag that opens a
    // menu gets here at its start and again on release, so the menu screen must cope with repeated
    // calls.
    menu->viewWillAppear(false);
}

void LKSlideMenuController::willShowLeftViewController() {
    willShowSide(true);
}

void LKSlideMenuController::willShowRightViewController() {
    willShowSide(false);
}

void LKSlideMenuController::showSide(bool left, bool animated) {
    auto& menu = left ? left_ : right_;
    if (!menu) return;
    resetCurrentViewToMainViewController();
    willShowSide(left);
    const double width = left ? leftViewShowWidth : rightViewShowWidth;
    const double target = left ? width : -width;
    Rect mf = menu->view()->frame();
    menu->view()->setFrame({mf.x(), mf.y(), width, mf.height()});
    const double frontX = currentView_ ? currentView_->frame().x() : 0;
    // The time is scaled by the distance left, to keep the speed even: from x = 50 to a target of
    // 200 with width 200 it is 0.35 * 150 / 200 = 0.2625 s. A width of 0 skips the division and
    // the animation.
    const double duration =
        animated && width != 0 ? animationDuration * std::abs(target - frontX) / width : 0;
    View::animate(
        duration,
        [&] {
            layoutCurrentViewWithOffset(target);
            if (currentView_) currentView_->addSubview(coverButton_);
            showShadow(needShowBoundsShadow);
            showMenu_ = true;
            postChange();
        },
        {}, 0, AnimationCurveEaseInOut);
    // Read after the layout, so it uses the shrunken width: a 320 point front view at scale 0.8 is
    // 256 wide, and a menu of 200 leaves an edge of 56.
    if (currentView_) slideMenuState().edge = static_cast<float>(currentView_->frame().width() - width);
}

void LKSlideMenuController::showLeftViewController(bool animated) {
    showSide(true, animated);
}

void LKSlideMenuController::showRightViewController(bool animated) {
    showSide(false, animated);
}

void LKSlideMenuController::hideSlideMenuViewController(bool animated) {
    const double x = currentView_ ? currentView_->frame().x() : 0;
    const double w = x > 0 ? leftViewShowWidth : rightViewShowWidth;
    // Scaled by the distance back to 0: from x = 50 with width 200 it takes 0.0875 s.
    const double duration = animated && w != 0 ? animationDuration * std::abs(x / w) : 0;
    // The completion can run after the container has gone, so it holds a weak reference and does
    // nothing then. The menu is removed there and not earlier, since it remains in view while the
    // front view slides back.
    std::weak_ptr<LKSlideMenuController> weak = weakAs<LKSlideMenuController>();
    View::animate(
        duration, [&] { layoutCurrentViewWithOffset(0); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->coverButton_->removeFromSuperview();
            for (auto* menu : {&self->left_, &self->right_})
                if (self->inTree(*menu)) (*menu)->view()->removeFromSuperview();
            self->showShadow(false);
            self->showMenu_ = false;
            self->postChange();
        },
        0, AnimationCurveEaseInOut);
    slideMenuState().edge = kSlideMenuClosedEdge;
}

void LKSlideMenuController::hideSideViewController() {
    hideSlideMenuViewController(true);
}

void LKSlideMenuController::hideSideViewControllerAction(Control&) {
    hideSideViewController();
}

void LKSlideMenuController::hideSlideMenuViewController(bool animated, const ViewControllerPtr& newMain) {
    // Swapping first puts the new screen in the slid-away position, so it is the new one that
    // slides back.
    if (newMain) setMainViewController(newMain);
    hideSlideMenuViewController(animated);
}

void LKSlideMenuController::layoutCurrentViewWithOffset(double x) {
    if (!currentView_) return;
    if (needShowBoundsShadow) currentView_->layer()->shadowPath = Path::rect(currentView_->bounds());
    const Rect bounds = view()->bounds();
    // A custom block replaces the whole built-in layout, including animationType and the status
    // bar shift; only the shadow path is still updated here.
    if (mainViewAnimationBlock) {
        mainViewAnimationBlock(currentView_, bounds, x);
        return;
    }
    const double w = view()->frame().width(), h = view()->frame().height();
    if (animationType == 1) {
        currentView_->setFrame({x, bounds.y(), w, h});
        return;
    }
    const double statusBar =
        addStatusBarOffset && !Application::shared().statusBarHidden ? kSlideMenuStatusBarBottom : 0;
    // The scale falls with the offset: for h = 568, x = 100 gives 468 / 568 = 0.82, while x = 200
    // would give 0.65 and is held at 0.8. A height of 0 keeps the scale at 1 and avoids the
    // division.
    const double s = h > 0 ? std::max(std::abs(h - std::abs(x)) / h, kSlideMenuMinScale) : 1;
    currentView_->setTransform(AffineTransform::scale(s, s));
    // For x > 0 the left edge sits at x; otherwise (1 - s) * w is added so that the right edge
    // sits at x + w. Half the lost height goes above, centring the view: 56.8 points for h = 568
    // at 0.8.
    currentView_->setFrame(
        {x > 0 ? x : x + (1 - s) * w, h * (1 - s) / 2 + 5 * (1 - s) * statusBar + bounds.y(), w * s, h * s});
}

// Each layer value set in one branch is reset in the other, so switching off also undoes the
// rounded corners and the clipping.
void LKSlideMenuController::showShadow(bool on) {
    if (!currentView_) return;
    auto& layer = *currentView_->layer();
    if (on) {
        layer.shadowOpacity = 0.8;
        layer.cornerRadius = 4;
        layer.shadowOffset = {0, 0};
        layer.shadowRadius = 4;
        layer.shadowPath = Path::rect(currentView_->bounds());
        layer.masksToBounds = true;
    } else {
        layer.shadowOpacity = 0;
        layer.cornerRadius = 0;
        layer.shadowOffset = {0, 0};
        layer.shadowRadius = 0;
        layer.shadowPath.reset();
        layer.masksToBounds = false;
    }
}

bool LKSlideMenuController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    if (&g != pan_.get() || !needPanFromViewBounds) return true;
    const float edge = edgeWidth();
    const double x = pan_->locationIn(currentView_.get()).x;
    const double width = currentView_ ? currentView_->frame().width() : view()->bounds().width();
    // With an edge of 40 and a front width of 320, a pan starting from 40 up to just under 280 is
    // refused.
    if (x >= edge && x < width - edge) return false;
    const Point v = pan_->velocityIn(view().get());
    const Point t = pan_->translationIn(view().get());
    // The movement must be more sideways than vertical: (30, 10) passes, (10, 30) does not. With
    // no vertical part the quotient is infinite and passes; with no movement at all it is not a
    // number and fails.
    return v.x < kSlideMenuMaxBeginVelocity && std::abs(t.x) / std::abs(t.y) > 1;
}

void LKSlideMenuController::pan(GestureRecognizer& g) {
    if (!currentView_) return;
    const Point velocity = pan_->velocityIn(view().get());
    switch (g.state()) {
        case GestureRecognizer::State::Began: {
            // Translations count from the start of the pan, so each later position is this origin
            // plus the whole translation.
            panStart_ = currentView_->frame().origin;
            const double x = panStart_.x;
            if (x == 0) showShadow(needShowBoundsShadow);
            // The sign of x matters as well as the direction: a rightward pan with the right menu
            // open is closing it and must not bring in the left menu.
            if (velocity.x > 0 && x >= 0 && !inTree(left_)) willShowLeftViewController();
            if (velocity.x < 0 && x <= 0 && !inTree(right_)) willShowRightViewController();
            return;
        }
        case GestureRecognizer::State::Ended: {
            // The last direction decides along with the distance: at x = 90 a release after moving
            // right opens the left menu, after moving left it closes.
            const double x = currentView_->frame().x();
            if (x == 0) {
                showShadow(false);
            } else if (panMovingLeftOrRight_) {
                if (x > kSlideMenuOpenThreshold)
                    showLeftViewController(true);
                else
                    hideSlideMenuViewController(true);
            } else {
                if (x < -kSlideMenuOpenThreshold)
                    showRightViewController(true);
                else
                    hideSlideMenuViewController(true);
            }
            return;
        }
        default:
            break;
    }
    if (g.state() == GestureRecognizer::State::Changed) {
        double x = panStart_.x + pan_->translationIn(view().get()).x;
        // Holds the front view between the two show widths: 250 becomes 200 with a left menu of
        // 200. A side with no menu in the tree is held at 0, so nothing empty is uncovered.
        if (x > 0) x = inTree(left_) ? std::min(x, leftViewShowWidth) : 0;
        if (x < 0) x = inTree(right_) ? std::max(x, -rightViewShowWidth) : 0;
        if (x != currentView_->frame().x()) layoutCurrentViewWithOffset(x);
    }
    // A velocity of 0 keeps the previous direction, so a pause before lifting the finger does not
    // change the outcome.
    if (velocity.x > 0) panMovingLeftOrRight_ = true;
    if (velocity.x < 0) panMovingLeftOrRight_ = false;
}
