#pragma once
// Navigation controllers whose back gesture is a pan anywhere on the screen (driving the system's
// interactive pop) instead of the swipe from the left edge. Screens switch it: every base screen on
// at the end of viewDidAppear and off at viewWillDisappear; screens that must not be swiped away
// switch it off again after the base's viewDidAppear.
//
// HFBaseNavigationController adds the dark slate bar and starts with its bar hidden (the screens
// draw their own 64-point bars). The application window's root is one of these.

#include <memory>

#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/ViewController.h"

class BaseNavigationController : public platform::ui::NavigationController,
                                 public platform::ui::GestureRecognizerDelegate {
  public:
    // `initWithRootViewController:`: the pan-back gesture on.
    static std::shared_ptr<BaseNavigationController> create(const platform::ui::ViewControllerPtr& root);

    void setEnablePanBackPopGesture(bool enable);
    bool enablePanBackPopGesture() const { return enablePanBackPopGesture_; }
    void addPanBackPopGestureRecognizer();
    const std::shared_ptr<platform::ui::PanGestureRecognizer>& panBackPopGestureRecognizer() const {
        return panBackPopGestureRecognizer_;
    }
    // The system gesture's delegate before this controller took it over, while it is taken over.
    std::shared_ptr<platform::ui::GestureRecognizerDelegate> panGestureOriginDelegate() const {
        return panGestureOriginDelegate_.lock();
    }

    // Only the full-screen pan, and only with more than one screen on the stack.
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& recognizer) override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    LOCKAPP_SCREEN(BaseNavigationController);

    BaseNavigationController() = default;

  protected:
    template <class T>
    static std::shared_ptr<T> createNavigation(const platform::ui::ViewControllerPtr& root) {
        auto nav = createWith<T>(root);
        nav->setEnablePanBackPopGesture(true);
        return nav;
    }

  private:
    bool enablePanBackPopGesture_ = false;
    std::shared_ptr<platform::ui::PanGestureRecognizer> panBackPopGestureRecognizer_;
    std::weak_ptr<platform::ui::GestureRecognizerDelegate> panGestureOriginDelegate_;
    bool tookOverSystemGesture_ = false;
};

class HFBaseNavigationController : public BaseNavigationController {
  public:
    static std::shared_ptr<HFBaseNavigationController> create(const platform::ui::ViewControllerPtr& root);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(HFBaseNavigationController);
    // An image of the bar's size (the screen's width × 64, in pixels) filled with the colour.
    static platform::ui::ImagePtr navigationImageForColor(const platform::ui::Color& color);
};
