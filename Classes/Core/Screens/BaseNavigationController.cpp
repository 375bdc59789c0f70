/*
 * Swaps the system's edge swipe for a pan recogniser that drives the same pop transition, and
 * paints the bar of the slate variant. setEnablePanBackPopGesture is the switch: it stores the
 * wish and touches recognisers only once the view is loaded, so viewDidLoad calls it again for a
 * wish stored earlier. While the pan is installed, the system recogniser is disabled and has this
 * controller as its delegate; switching off puts both back.
 */
#include "Classes/Core/Screens/BaseNavigationController.h"

#include "Classes/Core/Screens/FontHelper.h"
#include "Classes/Core/Screens/HFColorsHelper.h"
#include "Platform/UIKit/Application.h"

using namespace platform::ui;

std::shared_ptr<BaseNavigationController> BaseNavigationController::create(const ViewControllerPtr& root) {
    return createNavigation<BaseNavigationController>(root);
}

void BaseNavigationController::setEnablePanBackPopGesture(bool enable) {
    enablePanBackPopGesture_ = enable;
    // The recogniser lives on the view; a controller whose view is not loaded yet installs it then.
    if (!isViewLoaded()) return;
    auto& system = interactivePopGestureRecognizer();
    if (enable) {
        // Base screens switch this on at each appearance; without the return a second pan would be
        // added.
        if (panBackPopGestureRecognizer_) return;
        addPanBackPopGestureRecognizer();
        if (!tookOverSystemGesture_) {
            panGestureOriginDelegate_ = system->delegate;
            tookOverSystemGesture_ = true;
        }
        system->delegate = selfAs<GestureRecognizerDelegate>();
        return;
    }
    if (panBackPopGestureRecognizer_) {
        if (auto v = panBackPopGestureRecognizer_->view())
            v->removeGestureRecognizer(panBackPopGestureRecognizer_);
        panBackPopGestureRecognizer_.reset();
    }
    if (tookOverSystemGesture_) {
        // The former delegate was held weakly: if it has died meanwhile, the system gesture gets
        // none back.
        system->delegate = panGestureOriginDelegate_;
        panGestureOriginDelegate_.reset();
        tookOverSystemGesture_ = false;
    }
    // Runs even when no pan was installed, so switching off always leaves the edge swipe usable.
    system->enabled = true;
}

void BaseNavigationController::addPanBackPopGestureRecognizer() {
    auto& system = interactivePopGestureRecognizer();
    auto pan = std::make_shared<PanGestureRecognizer>();
    // The controller owns the recogniser, so the handler holds the controller weakly to avoid a
    // cycle.
    pan->addTarget([weak = weakAs<NavigationController>()](GestureRecognizer& g) {
        if (auto nav = weak.lock()) nav->handleNavigationTransition(g);
    });
    pan->delegate = selfAs<GestureRecognizerDelegate>();
    auto target = system->view() ? system->view() : view();
    target->addGestureRecognizer(pan);
    system->enabled = false;
    panBackPopGestureRecognizer_ = pan;
}

bool BaseNavigationController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // With one screen on the stack there is nothing to pop, so the pan starts from two upwards.
    // The system recogniser, which asks here too while taken over, is refused.
    return panBackPopGestureRecognizer_ && &recognizer == panBackPopGestureRecognizer_.get() &&
           viewControllers().size() > 1;
}

void BaseNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    setNavigationBarHidden(false);
    if (enablePanBackPopGesture_) setEnablePanBackPopGesture(true);
}

void BaseNavigationController::viewDidAppear(bool animated) {
    NavigationController::viewDidAppear(animated);
    FontHelper::resetSubViewsNewFontName(kAppFontName, navigationBar());
}

std::shared_ptr<HFBaseNavigationController> HFBaseNavigationController::create(
    const ViewControllerPtr& root) {
    return createNavigation<HFBaseNavigationController>(root);
}

void HFBaseNavigationController::viewDidLoad() {
    BaseNavigationController::viewDidLoad();
    auto& bar = navigationBar();
    const Color slate = HFColorsHelper::colorForType(1);
    bar->style.backgroundImage = navigationImageForColor(slate);
    bar->style.barTintColor = slate;
    bar->style.tintColor = slate;
    bar->setBackgroundColor(slate);
    bar->setTintColor(slate);
    NavigationBar::appearance().titleTextAttributes = {Color::lightGray(), std::nullopt};
    bar->style.translucent = true;
    Application::shared().statusBarStyle = 1;
    // Must follow the base's viewDidLoad, which shows the bar.
    setNavigationBarHidden(true);
}

void HFBaseNavigationController::viewWillAppear(bool animated) {
    BaseNavigationController::viewWillAppear(animated);
    // The bar's background is the slate image again at every appearance.
    navigationBar()->style.backgroundImage = navigationImageForColor(HFColorsHelper::colorForType(1));
}

ImagePtr HFBaseNavigationController::navigationImageForColor(const Color& color) {
    // Sized in pixels at image scale 1: a 375-point screen at scale 2 gives 750 × 128 for a
    // 64-point bar.
    return Image::filled(
        color, {Screen::width() * Screen::scale(), NavigationController::kBarHeight * Screen::scale()}, 1);
}
