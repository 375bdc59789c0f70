#pragma once
// The slide-menu container: a main screen in front of a left and a right menu screen. A sideways pan
// on the container (or a show call) slides the front screen away, by default shrinking it towards
// 80 %, and uncovers that side's menu; a tap on the slid-away front screen, or a pan back, returns
// it. No screen of the application makes one.
//
//   auto menu = ViewController::create<LKSlideMenuController>();
//   menu->setMainViewController(home);
//   menu->setLeftViewController(settings);   // sliderMenuController(*settings) == menu
//   menu->showLeftViewController(true);       // posts "SlideMenuChangeNotification"
//
// The container owns its three screens; a screen's sliderMenuController is a weak reference, so
// neither keeps the other alive.

#include <functional>
#include <memory>

#include "Platform/UIKit/Controls.h"
#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/VisualEffectView.h"

inline constexpr const char* kSlideMenuChangeNotification = "SlideMenuChangeNotification";

class LKSlideMenuController : public platform::ui::ViewController,
                              public platform::ui::GestureRecognizerDelegate {
  public:
    using AnimationBlock = std::function<void(const platform::ui::ViewPtr& front,
                                              const platform::ui::Rect& bounds, double offset)>;

    // The process-wide container, made on first use.
    static std::shared_ptr<LKSlideMenuController> sharedInstance();
    static std::shared_ptr<LKSlideMenuController> create(const platform::ui::ViewControllerPtr& main,
                                                         const platform::ui::ViewControllerPtr& left,
                                                         const platform::ui::ViewControllerPtr& right,
                                                         AnimationBlock animationBlock = {});
    // The edge width E: how near an edge of the front screen a pan must start when
    // needPanFromViewBounds is set; 40 while closed, front width − show width while a menu shows.
    static float edgeWidth();

    LKSlideMenuController();

    const platform::ui::ViewControllerPtr& mainViewController() const { return main_; }
    const platform::ui::ViewControllerPtr& leftViewController() const { return left_; }
    const platform::ui::ViewControllerPtr& rightViewController() const { return right_; }
    void setMainViewController(const platform::ui::ViewControllerPtr& vc);
    void setLeftViewController(const platform::ui::ViewControllerPtr& vc);
    void setRightViewController(const platform::ui::ViewControllerPtr& vc);

    double leftViewShowWidth = 200;
    double rightViewShowWidth = 200;
    double animationDuration = 0.35;
    bool needShowBoundsShadow = true;
    bool needPanFromViewBounds = false;
    // 1: the front screen only slides; any other value: it slides and shrinks.
    std::int64_t animationType = 0;
    AnimationBlock mainViewAnimationBlock;
    // The shrunken front screen moves down by the status bar.
    bool addStatusBarOffset = false;

    bool needSwipeShowMenu() const { return needSwipeShowMenu_; }
    void setNeedSwipeShowMenu(bool need);
    bool showMenu() const { return showMenu_; }
    const platform::ui::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(const platform::ui::ImagePtr& image);
    bool visualEffectBgImage() const { return visualEffectBgImage_; }
    void setVisualEffectBgImage(bool on);
    const platform::ui::ImageViewPtr& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<platform::ui::VisualEffectView>& visualEffectView() const {
        return visualEffectView_;
    }

    void showLeftViewController(bool animated);
    void showRightViewController(bool animated);
    void hideSlideMenuViewController(bool animated);
    // The cover button's action.
    void hideSideViewController();
    void hideSlideMenuViewController(bool animated, const platform::ui::ViewControllerPtr& newMain);
    void willShowLeftViewController();
    void willShowRightViewController();
    void layoutCurrentViewWithOffset(double x);
    void showShadow(bool on);
    // The view now in front, and the button that covers it while a menu shows.
    const platform::ui::ViewPtr& currentView() const { return currentView_; }
    const platform::ui::ButtonPtr& coverButton() const { return coverButton_; }
    const std::shared_ptr<platform::ui::PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    LOCKAPP_SCREEN(LKSlideMenuController);

    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;

  private:
    void pan(platform::ui::GestureRecognizer& g);
    void hideSideViewControllerAction(platform::ui::Control&);
    void replaceScreen(platform::ui::ViewControllerPtr& place, const platform::ui::ViewControllerPtr& vc);
    void resetCurrentViewToMainViewController();
    void showSide(bool left, bool animated);
    void willShowSide(bool left);
    bool inTree(const platform::ui::ViewControllerPtr& vc) const;
    void postChange();

    platform::ui::ViewControllerPtr main_, left_, right_;
    platform::ui::ViewPtr currentView_;
    std::shared_ptr<platform::ui::PanGestureRecognizer> pan_;
    platform::ui::ButtonPtr coverButton_;
    platform::ui::ImagePtr backgroundImage_;
    platform::ui::ImageViewPtr backgroundImageView_;
    std::shared_ptr<platform::ui::VisualEffectView> visualEffectView_;
    platform::ui::Point panStart_;
    bool panMovingLeftOrRight_ = false;  // true: the last movement went rightwards
    bool needSwipeShowMenu_ = false;
    bool showMenu_ = false;
    bool visualEffectBgImage_ = false;
    bool isInited_ = true;
};

// What every screen gains from the slide-menu family: its container, held weakly (none when the
// screen is in none, or the container is gone).
std::shared_ptr<LKSlideMenuController> sliderMenuController(const platform::ui::ViewController& vc);
void setSliderMenuController(platform::ui::ViewController& vc,
                             const std::shared_ptr<LKSlideMenuController>& menu);
