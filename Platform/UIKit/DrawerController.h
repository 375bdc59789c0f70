#pragma once
// The side-drawer container: a centre screen in front and a left drawer behind it that the centre
// slides away from, up to a maximum width. Its gesture masks choose which pans open the drawer and
// which pans and taps close it. A screen finds the container among its parents with
// `drawerController()` (ViewController.h); outside one it gets none.
//
//   auto drawer = DrawerController::create(centreNav, menu);
//   drawer->maximumLeftDrawerWidth = 0.8 * view()->bounds().width();
//   drawer->openDrawerGestureMask = OpenDrawerGestureModeAll;
//   drawer->closeDrawerGestureMask = CloseDrawerGestureModeAll;
//   drawer->toggleDrawer(DrawerSide::Left, true, [](bool finished) { ... });
//
// The container is the parent of both screens; the drawer's screen appears while the drawer is open
// and disappears when it closes. Openings and closings are transitions the driver waits for.

#include <functional>
#include <memory>

#include "Platform/UIKit/Gestures.h"
#include "Platform/UIKit/ViewController.h"

namespace platform::ui {

enum class DrawerSide { None, Left };

// Gestures that open the drawer.
enum OpenDrawerGestureMode : unsigned {
    OpenDrawerGestureModeNone = 0,
    OpenDrawerGestureModePanningNavigationBar = 1 << 1,    // a pan starting on the centre's top 64 points
    OpenDrawerGestureModePanningCenterView = 1 << 2,       // a pan anywhere on the centre
    OpenDrawerGestureModeBezelPanningCenterView = 1 << 3,  // a pan starting at the centre's left edge
    OpenDrawerGestureModeCustom = 1 << 4,                  // a pan the shouldOpen callback allows
    OpenDrawerGestureModeAll = 30,
};

// Gestures that close it.
enum CloseDrawerGestureMode : unsigned {
    CloseDrawerGestureModeNone = 0,
    CloseDrawerGestureModePanningNavigationBar = 1 << 1,
    CloseDrawerGestureModePanningCenterView = 1 << 2,
    CloseDrawerGestureModeBezelPanningCenterView = 1 << 3,
    CloseDrawerGestureModeTapNavigationBar = 1 << 4,
    CloseDrawerGestureModeTapCenterView = 1 << 5,
    CloseDrawerGestureModePanningDrawerView = 1 << 6,
    CloseDrawerGestureModeCustom = 1 << 7,
    CloseDrawerGestureModeAll = 254,
};

class DrawerController : public ViewController, public GestureRecognizerDelegate {
  public:
    // Points per second of an animated opening or closing.
    static constexpr double kAnimationVelocity = 840;
    // The shortest animated move, and the bezel's width.
    static constexpr double kMinimumAnimationDuration = 0.15;
    static constexpr double kBezelWidth = 20;

    static std::shared_ptr<DrawerController> create(const ViewControllerPtr& center,
                                                    const ViewControllerPtr& leftDrawer);
    ~DrawerController() override;

    const ViewControllerPtr& centerViewController() const { return center_; }
    const ViewControllerPtr& leftDrawerViewController() const { return left_; }
    // Puts a screen into the centre at once, the drawer's state unchanged.
    void setCenterViewController(const ViewControllerPtr& center);
    void setLeftDrawerViewController(const ViewControllerPtr& left);

    double maximumLeftDrawerWidth = 280;
    unsigned openDrawerGestureMask = OpenDrawerGestureModeNone;
    unsigned closeDrawerGestureMask = CloseDrawerGestureModeNone;
    // Told of every move of the centre: the side and how much of its width shows (0 to 1).
    std::function<void(DrawerController&, DrawerSide, double percentVisible)> drawerVisualStateBlock;
    // Told when a gesture of the container has ended and its animation finished.
    std::function<void(DrawerController&, GestureRecognizer&)> gestureCompletionBlock;
    // The custom masks' question: may this touch start that gesture?
    std::function<bool(DrawerController&, GestureRecognizer&, const Touch&)> gestureShouldRecognizeTouchBlock;

    DrawerSide openSide() const { return openSide_; }
    // The completions run once the move has ended (at once without animation), with true unless
    // another move took over.
    void openDrawer(DrawerSide side, bool animated, std::function<void(bool)> completion = {});
    void closeDrawer(bool animated, std::function<void(bool)> completion = {});
    void toggleDrawer(DrawerSide side, bool animated, std::function<void(bool)> completion = {});

    // The view the centre screen's view lies in; it slides.
    const ViewPtr& centerContainerView();

    void loadView() override;
    void viewWillLayoutSubviews() override;
    LOCKAPP_SCREEN(DrawerController);

    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;
    bool shouldReceiveTouch(GestureRecognizer& g, const Touch& t) override;

    DrawerController() = default;

  protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;

  private:
    void pan(GestureRecognizer& g);
    void tap(GestureRecognizer& g);
    void moveCenter(double x);
    void showDrawerView();
    void animateTo(double x, bool animated, std::function<void(bool)> done);
    void finishClosing();
    void endMove();
    bool touchOnCenter(Point inView) const;
    bool touchOnBar(Point inView) const;

    ViewControllerPtr center_, left_;
    ViewPtr centerView_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    DrawerSide openSide_ = DrawerSide::None;
    bool drawerAppearing_ = false;  // the drawer's screen has been told it appears
    double panStartX_ = 0;
    // An animated move under way holds one transition for the driver; its id tells an older move's
    // end that another took over.
    bool moving_ = false;
    unsigned moveId_ = 0;
};

// Where a screen inside a side-drawer container pushes: the navigation stack that holds the
// container; outside one, the screen's own.
std::shared_ptr<NavigationController> drawerNavigationController(const ViewController& vc);

}  // namespace platform::ui
